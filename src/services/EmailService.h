#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vistrel {

// Sends one message straight to the mail exchangers of the recipients' domains, found through the
// system's first DNS server. Creates everything it uses on each call, so it may run on any thread.
class TEmailService {
public:
    struct TOptions {
        // Where the DNS servers come from; the first one is asked.
        std::function<void(std::vector<std::string>&)> DnsServers;
        unsigned short DnsPort = 53;
        unsigned short SmtpPort = 25;
        std::chrono::milliseconds DnsTimeout{30000};
        std::chrono::milliseconds ConnectTimeout{30000};
        std::chrono::milliseconds ReplyTimeout{120000};
    };

    // Asks the system's DNS servers on the standard ports.
    TEmailService();
    explicit TEmailService(TOptions options);

    // from is the sender's bare address; to one or more addresses separated by commas, each with an
    // optional display name; subject one line; body lines separated by CR LF. Returns when the first
    // domain's delivery is done; raises vistrel::Exception with the reason otherwise.
    void Send(const std::string& from, const std::string& to, const std::string& subject,
              const std::string& body) const;
    void Send(const std::u16string& from, const std::u16string& to, const std::u16string& subject,
              const std::u16string& body) const;

private:
    TOptions options_;
};

} // namespace vistrel
