#include "services/EmailService.h"

#include "platform/Exception.h"
#include "platform/ResolverConfiguration.h"
#include "services/DnsServers.h"
#include "services/EmailAddressList.h"
#include "services/EmailMessage.h"
#include "services/EmailRelay.h"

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

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// A lone surrogate becomes U+FFFD rather than an invalid byte sequence.
std::string ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 &&
            text[i + 1] <= 0xdfff) {
            code = 0x10000 + ((code - 0xd800) << 10) + (text[i + 1] - 0xdc00);
            ++i;
        } else if (code >= 0xd800 && code <= 0xdfff) {
            code = 0xfffd;
        }
        AppendUtf8(out, code);
    }
    return out;
}
} // namespace

TEmailService::TEmailService() : TEmailService(TOptions{}) {}

TEmailService::TEmailService(TOptions options) : options_(std::move(options)) {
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
    message.To = recipients;

    std::vector<std::string> dnsServers;
    options_.DnsServers(dnsServers);
    if (dnsServers.empty()) {
        throw Exception("Couldn't find default DNS server.");
    }
    // An empty list would otherwise deliver nothing and report success.
    if (recipients.empty()) {
        throw Exception("Invalid Email Address " + TrimBlanks(to));
    }

    TEmailRelay relay;
    relay.DNSServer = dnsServers.front();
    relay.DnsPort = options_.DnsPort;
    relay.RelaySender = sender;
    relay.SmtpPort = options_.SmtpPort;
    relay.DnsTimeout = options_.DnsTimeout;
    relay.ConnectTimeout = options_.ConnectTimeout;
    relay.ReplyTimeout = options_.ReplyTimeout;
    if (std::string host = platform::LocalHostName(); !host.empty()) {
        relay.GreetingName = host;
    }
    message.MessageId = TEmailMessage::NewMessageId(TEmailAddress{{}, sender, sender}.Domain());

    relay.Send(message, recipients);
    if (!relay.StatusList.empty() && !relay.StatusList.front().Sent) {
        throw Exception(relay.StatusList.front().ExceptionMessage);
    }
}

void TEmailService::Send(const std::u16string& from, const std::u16string& to, const std::u16string& subject,
                         const std::u16string& body) const {
    Send(ToUtf8(from), ToUtf8(to), ToUtf8(subject), ToUtf8(body));
}

} // namespace vistrel
