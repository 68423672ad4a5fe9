#include "presenters/ReferencePresenter.h"

#include "core/Placeholders.h"
#include "languages/Gettext.h"
#include "services/EmailService.h"
#include "threads/IPCParams.h"
#include "threads/PCParam.h"
#include "threads/PCText.h"
#include "threads/PCThreadErrors.h"
#include "threads/PCThreadedAction.h"
#include "threads/Synchronizer.h"

#include <string_view>
#include <vector>

#ifndef VISTREL_MAKER_HOST
#define VISTREL_MAKER_HOST "vistrel.example"
#endif

namespace vistrel {
namespace {

// Blank means nothing but spaces and control characters.
bool IsBlank(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) > ' ') {
            return false;
        }
    }
    return true;
}

void SendByEmail(const std::u16string& from, const std::u16string& to, const std::u16string& subject,
                 const std::u16string& body) {
    TEmailService service;
    service.Send(from, to, subject, body);
}

} // namespace

TReferencePresenter::TReferencePresenter(IReferenceView& view) : TReferencePresenter(view, SendByEmail) {}

TReferencePresenter::TReferencePresenter(IReferenceView& view, TSender sender)
    : View(view), sender_(std::move(sender)), sendAction_(std::make_unique<TPCThreadedAction>()) {
    sendAction_->SetEnabled(false);
    // The presenter runs one send at a time. The second thread takes a send the user starts right
    // after an error report, while the first is still leaving its error handler.
    sendAction_->SetFanout(2);
    sendAction_->SetOnExecute([this](TPCObject*, const std::shared_ptr<IPCParams>& params) {
        sender_(params->Param(0).AsWideString(), params->Param(1).AsWideString(),
                params->Param(2).AsWideString(), params->Param(3).AsWideString());
    });
    sendAction_->SetOnAfterExecute([this](TPCObject*, const std::shared_ptr<IPCNotifyParams>&) {
        if (closing_) {
            return;
        }
        sending_ = false;
        this->View.SetControlsEnabled(true);
        this->View.Close();
    });
    sendAction_->SetOnException([this](TPCObject*, const std::exception& e, bool& handled) {
        ErrorText = WideFromUtf8(e.what());
        handled = true;
        try {
            Synchronizer().Synchronize(true, [this] { ReportError(); });
        } catch (const EPCThreadTerminated&) {
            // The dialog is closing and stops this thread: the error is no longer anyone's concern.
        }
    });
}

TReferencePresenter::~TReferencePresenter() {
    closing_ = true;
    sendAction_.reset();
}

void TReferencePresenter::SendRecommendation(const std::string& name, const std::string& mail,
                                             const std::string& friendName, const std::string& friendMail,
                                             const std::string& message) {
    // A click that reaches us while a send runs would send the message twice.
    if (sending_) {
        return;
    }
    if (IsBlank(mail)) {
        View.ShowError(_("Invalid my mail address."));
        return;
    }
    if (IsBlank(friendMail)) {
        View.ShowError(_("Invalid friend's mail address."));
        return;
    }
    View.SetControlsEnabled(false);
    sendAction_->SetEnabled(true);
    const std::string subject = MakeSubject(name);
    const std::string body = MakeBody(name, friendName, message);
    sending_ = true;
    if (!sendAction_->ExecuteWith(
            {WideFromUtf8(mail), WideFromUtf8(friendMail), WideFromUtf8(subject), WideFromUtf8(body)})) {
        // Not started: the user must be able to try again.
        sending_ = false;
        View.SetControlsEnabled(true);
    }
}

std::string TReferencePresenter::MakeSubject(const std::string& name) const {
    // TRANSLATORS: subject of the recommendation e-mail; %s is the sender's name.
    const std::string format = _("%s has recommended Vistrel");
    return FillPlaceholders(format, {name});
}

std::string TReferencePresenter::MakeBody(const std::string& name, const std::string& friendName,
                                          const std::string& message) const {
    // TRANSLATORS: first line of the recommendation e-mail; the first %s is the friend's name, the second the
    // sender's name; the host name of the web site follows directly after the last word.
    const std::string format = _(
        "Hello: %s. %s has recommended you the programm Vistrel. To download this, you only must to visit ");
    return FillPlaceholders(format, {friendName, name}) + VISTREL_MAKER_HOST + "\r\n" + message;
}

void TReferencePresenter::ReportError() {
    if (closing_) {
        return;
    }
    View.ShowError(Utf8FromWide(ErrorText) + "\r\n" + _("Please check all fields and try again."));
    sending_ = false;
    View.SetControlsEnabled(true);
}

} // namespace vistrel
