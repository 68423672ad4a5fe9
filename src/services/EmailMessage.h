#pragma once

#include "services/EmailAddressList.h"

#include <chrono>
#include <string>
#include <vector>

namespace vistrel {

// A plain-text message in the form mail exchangers expect: Date, From, To, Subject, Message-ID and
// MIME headers, the body in UTF-8 with CR LF line breaks.
struct TEmailMessage {
    // The sender's bare address.
    std::string From;
    std::vector<TEmailAddress> To;
    // One line; line breaks in it become spaces, other control characters are dropped.
    std::string Subject;
    // Lines separated by CR LF, CR or LF.
    std::string Body;
    std::chrono::system_clock::time_point Date;
    // Without the angle brackets.
    std::string MessageId;

    // The whole message as it goes after the SMTP DATA command (before dot-stuffing).
    std::string Compose() const;

    // A new, globally unique message identifier under the given domain.
    static std::string NewMessageId(const std::string& domain);
};

} // namespace vistrel
