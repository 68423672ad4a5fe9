#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vistrel {

// Hands one message to one mail exchanger over SMTP (libcurl), with STARTTLS when the exchanger
// offers it.
class TSmtpClient {
public:
    enum class TOutcome {
        // No reply came from the exchanger: the caller may try the next one.
        NotConnected,
        Sent,
        // The exchanger refused (Error is the text of its reply) or the dialogue failed.
        Failed,
    };
    struct TResult {
        TOutcome Outcome = TOutcome::NotConnected;
        std::string Error;
    };

    // greetingName is the name given in EHLO; replyTimeout bounds the wait for each reply, in whole
    // seconds.
    TSmtpClient(std::string greetingName, std::chrono::milliseconds connectTimeout,
                std::chrono::milliseconds replyTimeout);

    // address is a dotted IPv4 address; message is the composed message with CR LF line breaks.
    TResult Send(const std::string& address, unsigned short port, const std::string& sender,
                 const std::vector<std::string>& recipients, const std::string& message) const;

private:
    std::string greetingName_;
    std::chrono::milliseconds connectTimeout_;
    std::chrono::milliseconds replyTimeout_;
};

} // namespace vistrel
