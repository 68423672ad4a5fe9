/*
 * Send checks every address before any network work and composes the message once. It then groups
 * recipients by domain and, for each group, looks up the MX hosts and their IPv4 addresses, trying
 * SMTP on each address until one answers. Every group ends as one TStatus appended to StatusList:
 * failures inside a group are caught there and do not stop the later groups. StatusList is never
 * cleared, so a relay used twice keeps the earlier entries.
 */
#include "services/EmailRelay.h"
#include "core/TextCompare.h"

#include "platform/Exception.h"
#include "services/DnsLookup.h"
#include "services/SmtpClient.h"

#include <algorithm>

namespace vistrel {

namespace {
// Domain is the spelling first seen, Key its lowered form used for matching, and Addresses the
// bare addresses that go as envelope recipients.
struct TDomainGroup {
    std::string Domain;
    std::string Key;
    std::vector<std::string> Addresses;
};

void CheckAddress(const TEmailAddress& address) {
    if (!address.IsValid()) {
        // Name the part at fault: the address, or the whole entry when its display name is.
        bool nameAtFault = TEmailAddress{{}, address.Address, address.Address}.IsValid();
        throw Exception("Invalid Email Address " + (nameAtFault ? address.Text : address.Address));
    }
}

// Domains compare without regard to letter case; groups keep the order of first appearance.
std::vector<TDomainGroup> GroupByDomain(const std::vector<TEmailAddress>& recipients) {
    std::vector<TDomainGroup> groups;
    for (const TEmailAddress& recipient : recipients) {
        std::string key = AsciiLowered(recipient.Domain());
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const TDomainGroup& g) { return g.Key == key; });
        if (group == groups.end()) {
            groups.push_back({recipient.Domain(), key, {}});
            // Taken again after push_back, which may move the elements.
            group = groups.end() - 1;
        }
        group->Addresses.push_back(recipient.Address);
    }
    return groups;
}
} // namespace

void TEmailRelay::Send(const TEmailMessage& message, const std::vector<TEmailAddress>& recipients) {
    // Bare addresses are checked with Text equal to the address, so only the address itself can
    // fail.
    CheckAddress({{}, RelaySender, RelaySender});
    CheckAddress({{}, message.From, message.From});
    for (const TEmailAddress& recipient : recipients) {
        CheckAddress(recipient);
    }
    const std::string composed = message.Compose();
    // Built only after all checks pass, so invalid input raises before any connection. Both are
    // shared by every group.
    TDnsLookup lookup(DNSServer, DnsPort, DnsTimeout);
    TSmtpClient client(GreetingName, ConnectTimeout, ReplyTimeout);

    for (const TDomainGroup& group : GroupByDomain(recipients)) {
        TStatus status;
        status.Domain = group.Domain;
        try {
            std::vector<TDnsLookup::TMailExchanger> exchangers = lookup.MailExchangers(group.Domain);
            if (exchangers.empty()) {
                throw Exception("No MX records for the domain " + group.Domain);
            }
            bool answered = false;
            // Exchangers are tried in the order MailExchangers returns.
            for (size_t i = 0; i < exchangers.size() && !answered; ++i) {
                std::vector<std::string> addresses;
                try {
                    addresses = lookup.Addresses(exchangers[i].Host);
                } catch (const Exception&) {
                    // An exchanger whose address cannot be found is one that cannot be reached.
                    continue;
                }
                for (size_t j = 0; j < addresses.size() && !answered; ++j) {
                    TSmtpClient::TResult result =
                        client.Send(addresses[j], SmtpPort, RelaySender, group.Addresses, composed);
                    // Any outcome other than NotConnected ends the search, so an exchanger that
                    // refuses the message is final and the next one is not tried. Its error text
                    // becomes the status.
                    if (result.Outcome != TSmtpClient::TOutcome::NotConnected) {
                        answered = true;
                        status.Sent = result.Outcome == TSmtpClient::TOutcome::Sent;
                        status.ExceptionMessage = result.Error;
                    }
                }
            }
            if (!answered) {
                // The message names the group's first recipient.
                throw Exception("Can not connect to MX servers for address " + group.Addresses.front());
            }
        } catch (const Exception& error) {
            status.Sent = false;
            status.ExceptionMessage = error.Message();
        }
        StatusList.push_back(std::move(status));
    }
}

} // namespace vistrel
