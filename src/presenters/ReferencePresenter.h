#pragma once

#include "presenters/ReferenceView.h"

#include <functional>
#include <memory>
#include <string>

namespace vistrel {

class TPCThreadedAction;

// Checks what the user typed in the send-to-a-friend dialog, composes the recommendation and sends
// it in the background; a failure is reported through the view and the dialog stays open.
class TReferencePresenter {
public:
    // Delivers one message (from, to, subject, body); raises with the reason when it cannot.
    using TSender = std::function<void(const std::u16string& from, const std::u16string& to,
                                       const std::u16string& subject, const std::u16string& body)>;

    // Sends through the e-mail service with the system's DNS servers.
    explicit TReferencePresenter(IReferenceView& view);
    TReferencePresenter(IReferenceView& view, TSender sender);
    // Waits for a send that is running; its outcome is not reported.
    ~TReferencePresenter();
    TReferencePresenter(const TReferencePresenter&) = delete;
    TReferencePresenter& operator=(const TReferencePresenter&) = delete;

    // On the main thread. Mail and FriendMail are sent as typed; only blank ones are refused.
    void SendRecommendation(const std::string& name, const std::string& mail, const std::string& friendName,
                            const std::string& friendMail, const std::string& message);

    std::string MakeSubject(const std::string& name) const;
    // The recommendation line, CR LF, then Message exactly as typed.
    std::string MakeBody(const std::string& name, const std::string& friendName,
                         const std::string& message) const;

private:
    void ReportError();

    // Written by the pool thread just before the waiting report, read only inside it.
    std::u16string ErrorText;
    IReferenceView& View;
    TSender sender_;
    bool sending_ = false;
    // Set first in the destructor, so nothing that is delivered while the send action stops reaches
    // a dialog that is going away.
    bool closing_ = false;
    std::unique_ptr<TPCThreadedAction> sendAction_;
};

} // namespace vistrel
