/*
 * Builds the text that goes after the SMTP DATA command. Compose normalises the body and lets
 * IsSevenBitText choose between 7bit and quoted-printable. It then writes the headers in a fixed
 * order, each ended by CR LF, followed by a blank line and the body. The helpers format the date
 * in UTC, flatten the subject to one line, and fold the To list near 78 characters. NewMessageId
 * makes 32 hex digits from 16 random bytes.
 */
#include "services/EmailMessage.h"

#include "services/EmailEncoding.h"

#include <cstdio>
#include <openssl/rand.h>
#include <random>

namespace vistrel {

namespace {
constexpr size_t kRecommendedLineLength = 78;

// RFC 5322 date in UTC, with English names whatever the locale.
std::string FormatDate(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    static constexpr const char* Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Flooring to days gives midnight of the UTC day; the remainder is the time of day, cut to
    // whole seconds.
    sys_days day = floor<days>(time);
    year_month_day date(day);
    hh_mm_ss clock(floor<seconds>(time - day));
    char text[64];
    // c_encoding counts from Sunday as 0, matching Days; months run from 1 to 12, hence the minus
    // one.
    std::snprintf(text, sizeof text, "%s, %02u %s %d %02d:%02d:%02d +0000", Days[weekday(day).c_encoding()],
                  static_cast<unsigned>(date.day()), Months[static_cast<unsigned>(date.month()) - 1],
                  static_cast<int>(date.year()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    return text;
}

std::string CleanSubject(const std::string& subject) {
    std::string clean;
    // A run of CR and LF becomes a single space, written only when more text follows, so "a\r\nb"
    // gives "a b" and trailing breaks vanish.
    bool lineBreak = false;
    for (char c : subject) {
        if (c == '\r' || c == '\n') {
            lineBreak = true;
            continue;
        }
        if (lineBreak) {
            clean += ' ';
            lineBreak = false;
        }
        auto code = static_cast<unsigned char>(c);
        // Bytes from 0x80 up, such as UTF-8 sequences, are kept; other control characters are
        // dropped, except tab.
        if (code >= 0x20 && code != 0x7f) {
            clean += c;
        } else if (c == '\t') {
            clean += c;
        }
    }
    return clean;
}

std::string FormatRecipients(const std::vector<TEmailAddress>& recipients) {
    std::string value;
    // Counts the "To: " that Compose writes before the value.
    size_t lineLength = std::string_view("To: ").size();
    for (const TEmailAddress& recipient : recipients) {
        std::string item = recipient.Name.empty()
                               ? recipient.Address
                               : EncodeDisplayName(recipient.Name) + " <" + recipient.Address + ">";
        if (!value.empty()) {
            value += ',';
            ++lineLength;
            // When the space and the next item would pass 78, the line breaks before the space,
            // and the space then starts the continuation line.
            if (lineLength + 1 + item.size() > kRecommendedLineLength) {
                value += "\r\n";
                lineLength = 0;
            }
            value += ' ';
            ++lineLength;
        }
        value += item;
        // An encoded display name can itself hold folded lines, so the line length is then only
        // what follows its last line break.
        size_t lastBreak = item.rfind('\n');
        lineLength = lastBreak == std::string::npos ? lineLength + item.size() : item.size() - lastBreak - 1;
    }
    return value;
}
} // namespace

std::string TEmailMessage::Compose() const {
    std::string body = NormaliseLineBreaks(Body);
    // An empty body stays empty; otherwise it ends with CR LF.
    if (!body.empty() && !body.ends_with("\r\n")) {
        body += "\r\n";
    }
    bool sevenBit = IsSevenBitText(body);
    std::string message;
    message += "Date: " + FormatDate(Date) + "\r\n";
    message += "From: " + From + "\r\n";
    message += "To: " + FormatRecipients(To) + "\r\n";
    message +=
        "Subject: " + EncodeHeaderText(CleanSubject(Subject), std::string_view("Subject: ").size()) + "\r\n";
    message += "Message-ID: <" + MessageId + ">\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    message += std::string("Content-Transfer-Encoding: ") + (sevenBit ? "7bit" : "quoted-printable") + "\r\n";
    message += "\r\n";
    message += sevenBit ? body : EncodeQuotedPrintable(body);
    return message;
}

std::string TEmailMessage::NewMessageId(const std::string& domain) {
    unsigned char bytes[16];
    // RAND_bytes returns 1 on success; otherwise each byte takes the low eight bits of a
    // random_device result.
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device device;
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(device());
        }
    }
    std::string id;
    for (unsigned char byte : bytes) {
        constexpr char kHex[] = "0123456789abcdef";
        id += kHex[byte >> 4];
        id += kHex[byte & 0x0f];
    }
    // An empty domain gives an identifier ending in "@".
    return id + "@" + domain;
}

} // namespace vistrel
