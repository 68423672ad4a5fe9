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

TReferencePresenter::TReferencePresenter(IReferenceView& view, TSender Sender)
    : View(view), sender_(std::move(Sender)), sendAction_(std::make_unique<TPCThreadedAction>()) {
    sendAction_->SetEnabled(false);
    // The presenter runs one send at a time. The second thread takes a send the user starts right
    // after an error report, while the first is still leaving its error handler.
    sendAction_->SetFanout(2);
    sendAction_->SetOnExecute([this](TPCObject*, const std::shared_ptr<IPCParams>& Params) {
        sender_(Params->Param(0).AsWideString(), Params->Param(1).AsWideString(),
                Params->Param(2).AsWideString(), Params->Param(3).AsWideString());
    });
    sendAction_->SetOnAfterExecute([this](TPCObject*, const std::shared_ptr<IPCNotifyParams>&) {
        if (closing_) {
            return;
        }
        sending_ = false;
        this->View.SetControlsEnabled(true);
        this->View.Close();
    });
    sendAction_->SetOnException([this](TPCObject*, const std::exception& E, bool& Handled) {
        ErrorText = WideFromUtf8(E.what());
        Handled = true;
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

void TReferencePresenter::SendRecommendation(const std::string& Name, const std::string& Mail,
                                             const std::string& FriendName, const std::string& FriendMail,
                                             const std::string& Message) {
    // A click that reaches us while a send runs would send the message twice.
    if (sending_) {
        return;
    }
    if (IsBlank(Mail)) {
        View.ShowError(_("Invalid my mail address."));
        return;
    }
    if (IsBlank(FriendMail)) {
        View.ShowError(_("Invalid friend's mail address."));
        return;
    }
    View.SetControlsEnabled(false);
    sendAction_->SetEnabled(true);
    const std::string subject = MakeSubject(Name);
    const std::string body = MakeBody(Name, FriendName, Message);
    sending_ = true;
    if (!sendAction_->ExecuteWith(
            {WideFromUtf8(Mail), WideFromUtf8(FriendMail), WideFromUtf8(subject), WideFromUtf8(body)})) {
        // Not started: the user must be able to try again.
        sending_ = false;
        View.SetControlsEnabled(true);
    }
}

std::string TReferencePresenter::MakeSubject(const std::string& Name) const {
    // TRANSLATORS: subject of the recommendation e-mail; %s is the sender's name.
    const std::string format = _("%s has recommended Vistrel");
    return FillPlaceholders(format, {Name});
}

std::string TReferencePresenter::MakeBody(const std::string& Name, const std::string& FriendName,
                                          const std::string& Message) const {
    // TRANSLATORS: first line of the recommendation e-mail; the first %s is the friend's name, the second the
    // sender's name; the host name of the web site follows directly after the last word.
    const std::string format = _(
        "Hello: %s. %s has recommended you the programm Vistrel. To download this, you only must to visit ");
    return FillPlaceholders(format, {FriendName, Name}) + VISTREL_MAKER_HOST + "\r\n" + Message;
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
