/*
 * Sends one message for a caller that supplies plain strings. It trims the sender, parses the
 * recipient list and builds a TEmailMessage from them. DNS servers come from the options hook,
 * which by default reads the system resolver configuration. A TEmailRelay is filled from the
 * options and the local host name, and only the first domain's failure is turned into an
 * exception. The UTF-16 overload converts every argument to UTF-8 and delegates.
 */
#include "services/EmailService.h"

#include "platform/Exception.h"
#include "platform/ResolverConfiguration.h"
#include "services/DnsServers.h"
#include "services/EmailAddressList.h"
#include "services/EmailMessage.h"
#include "services/EmailRelay.h"
#include "threads/PCText.h"

#include <string_view>

namespace vistrel {

namespace {
std::string TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

} // namespace

TEmailService::TEmailService() : TEmailService(TOptions{}) {}

TEmailService::TEmailService(TOptions options) : options_(std::move(options)) {
    // An empty hook falls back to the system list, so TOptions{} works as it stands.
    if (!options_.DnsServers) {
        options_.DnsServers = [](std::vector<std::string>& list) { GetDnsServers(list); };
    }
}

void TEmailService::Send(const std::string& from, const std::string& to, const std::string& subject,
                         const std::string& body) const {
    const std::string sender = TrimBlanks(from);
    TEmailMessage message;
    message.From = sender;
    message.Subject = subject;
    message.Body = body;
    message.Date = std::chrono::system_clock::now();

    std::vector<TEmailAddress> recipients = ParseEmailAddressList(to);
    // Every parsed recipient appears in the To header, whichever domain it belongs to.
    message.To = recipients;

    std::vector<std::string> dnsServers;
    options_.DnsServers(dnsServers);
    // Checked before the recipients, so a missing DNS server is reported even when the list is
    // also empty.
    if (dnsServers.empty()) {
        throw Exception("Couldn't find default DNS server.");
    }
    // An empty list would otherwise deliver nothing and report success.
    if (recipients.empty()) {
        // A list such as " , " parses to no entries and is reported as "Invalid Email Address ,".
        throw Exception("Invalid Email Address " + TrimBlanks(to));
    }

    TEmailRelay relay;
    // Only the first server is asked; the others are not tried.
    relay.DNSServer = dnsServers.front();
    relay.DnsPort = options_.DnsPort;
    relay.RelaySender = sender;
    relay.SmtpPort = options_.SmtpPort;
    relay.DnsTimeout = options_.DnsTimeout;
    relay.ConnectTimeout = options_.ConnectTimeout;
    relay.ReplyTimeout = options_.ReplyTimeout;
    // The greeting stays "localhost" when no host name is found.
    if (std::string host = platform::LocalHostName(); !host.empty()) {
        relay.GreetingName = host;
    }
    // Uses the text after the sender's last at sign. An invalid sender is refused afterwards by
    // relay.Send, before any connection.
    message.MessageId = TEmailMessage::NewMessageId(TEmailAddress{{}, sender, sender}.Domain());

    relay.Send(message, recipients);
    // A non-empty list always yields at least one status, so a failure raises here only for the
    // first domain; failures for later domains go unreported.
    if (!relay.StatusList.empty() && !relay.StatusList.front().Sent) {
        throw Exception(relay.StatusList.front().ExceptionMessage);
    }
}

void TEmailService::Send(const std::u16string& from, const std::u16string& to, const std::u16string& subject,
                         const std::u16string& body) const {
    Send(Utf8FromWide(from), Utf8FromWide(to), Utf8FromWide(subject), Utf8FromWide(body));
}

} // namespace vistrel
