#pragma once

#include "services/EmailAddressList.h"
#include "services/EmailMessage.h"

#include <chrono>
#include <string>
#include <vector>

namespace vistrel {

// Delivers a message straight to the mail exchangers of each recipient's domain, as a mail server
// would: one DNS server for the MX and address look-ups, the exchangers tried in order of
// preference until one answers, one SMTP transfer and one status per domain.
class TEmailRelay {
public:
    struct TStatus {
        std::string Domain;
        bool Sent = false;
        std::string ExceptionMessage;
    };

    // Dotted IPv4 address of the DNS server to ask, and its port.
    std::string DNSServer;
    unsigned short DnsPort = 53;
    // The envelope sender.
    std::string RelaySender;
    unsigned short SmtpPort = 25;
    std::chrono::milliseconds DnsTimeout{30000};
    std::chrono::milliseconds ConnectTimeout{30000};
    std::chrono::milliseconds ReplyTimeout{120000};
    // The name this machine gives in its SMTP greeting.
    std::string GreetingName = "localhost";

    // Checks the sender and every recipient first and raises vistrel::Exception with
    // "Invalid Email Address ..." before any connection when one cannot be used. Then delivers to
    // each domain in order of first appearance and fills StatusList, one entry per domain.
    void Send(const TEmailMessage& message, const std::vector<TEmailAddress>& recipients);

    std::vector<TStatus> StatusList;
};

} // namespace vistrel
