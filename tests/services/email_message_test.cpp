/*
 * Checks how TEmailMessage::Compose turns sender, recipients, date, message id, subject and body
 * into the bytes of a MIME text message. Small helpers reverse the encodings on the test side:
 * CRLF line splitting, base64, UTF-8 "B" encoded words, quoted-printable and header lookup with
 * folded lines. With them, tests can compare decoded text instead of encoded bytes. The tests
 * cover exact output against stored fixtures, subjects that must stay one header with short lines,
 * bodies whose transfer encoding switches between 7bit and quoted-printable, folding of long
 * recipient lists, and the shape of new message ids.
 */
#include "services/EmailEncoding.h"
#include "services/EmailMessage.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace vistrel {
namespace {

using namespace std::chrono;

// Splits on CRLF only, so a lone CR or LF stays inside a line. A final CRLF yields no empty last
// line: "a\r\nb\r\n" and "a\r\nb" both give {"a", "b"}, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

// EVP_DecodeBlock decodes whole 4-character groups and counts padding as output, so the length is
// cut by one byte per trailing '='. For example, an 8-character input ending in "==" reports 6
// bytes and 4 are kept. The buffer is sized to the input, which is never smaller than the decoded
// output.
std::string DecodeBase64(const std::string& text) {
    std::string bytes(text.size(), '\0');
    int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    bytes.resize(static_cast<size_t>(length) - (text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0));
    return bytes;
}

// Undoes a header of UTF-8 "B" encoded words separated by folding white space.
std::string DecodeEncodedWords(const std::string& value) {
    std::string decoded;
    size_t at = 0;
    while ((at = value.find("=?UTF-8?B?", at)) != std::string::npos) {
        // The encoded text starts 10 characters after the word's start, the length of the
        // "=?UTF-8?B?" prefix, and stops at the next "?=". Anything between words, such as the
        // folding CRLF and blank, is dropped, so adjacent words join directly.
        size_t end = value.find("?=", at + 10);
        decoded += DecodeBase64(value.substr(at + 10, end - at - 10));
        at = end + 2;
    }
    return decoded;
}

// Handles the two quoted-printable escapes: '=' before CRLF is a soft break that joins two lines,
// and '=' before two hex digits is one byte, so "=C3" becomes 0xC3. Every other byte passes
// through unchanged.
std::string DecodeQuotedPrintable(const std::string& text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            decoded += text[i];
        } else if (text.compare(i + 1, 2, "\r\n") == 0) {
            // Skips the CR and LF; the loop's own increment then steps past the LF.
            i += 2;
        } else {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    return decoded;
}

// The value of a header, unfolded lines included.
std::string HeaderValue(const std::string& message, const std::string& name) {
    // Only the text before the first empty line is searched, so body lines shaped like headers
    // cannot match. A later header with the same name replaces an earlier one. Continuation lines
    // are kept with their CRLF so callers can still measure each line.
    std::vector<std::string> lines = Lines(message.substr(0, message.find("\r\n\r\n")));
    std::string value;
    bool inHeader = false;
    for (const std::string& line : lines) {
        if (line.starts_with(name + ": ")) {
            value = line.substr(name.size() + 2);
            inHeader = true;
        } else if (inHeader && (line.starts_with(" ") || line.starts_with("\t"))) {
            value += "\r\n" + line;
        } else {
            inHeader = false;
        }
    }
    return value;
}

// A fixed date and message id make Compose deterministic, which the byte-for-byte fixture
// comparison relies on. Each recipient's third string is the entry as it would be written in a
// list.
TEmailMessage SampleMessage() {
    TEmailMessage message;
    message.From = "ann@example.org";
    message.To = {{"", "friend@example.com", "friend@example.com"},
                  {"Smith, Bob", "bob@example.com", "\"Smith, Bob\" <bob@example.com>"}};
    message.Date = sys_days(2024y / May / 7) + 10h + 20min + 30s;
    message.MessageId = "0123456789abcdef@example.org";
    return message;
}

struct ComposeCase {
    const char* fixture;
    const char* subject;
    const char* body;
};

// The fixtures were checked with a separate MIME reader (Python's email package), which decodes
// them to the subject and body given here.
TEST(EmailMessage, ComposesTheMessageByteForByte) {
    const ComposeCase cases[] = {
        {"services/email/plain.eml", "Ann has recommended Vistrel",
         "Hello: Friend.\r\nSee you soon.\r\n--\r\nAnn"},
        {"services/email/utf8.eml", "Zoë has recommended Vistrel",
         "Grüße, Zoë!\r\n100% sure: %s and =3D stay as typed. \r\n"
         "A long line that goes on and on, well past the seventy-six characters a quoted-printable "
         "line may hold.\r\n"},
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        TEmailMessage message = SampleMessage();
        message.Subject = c.subject;
        message.Body = c.body;
        // Any change to header order, folding or encoding shows up here as a byte difference from
        // the fixture.
        EXPECT_EQ(message.Compose(), test::ReadFileBytes(test::FixturePath(c.fixture)));
    }
}

TEST(EmailMessage, SubjectStaysOneHeaderWhateverItHolds) {
    struct SubjectCase {
        const char* subject;
        const char* expected;
    };
    // The expected values show the rule: each run of CR and LF becomes one space, other control
    // characters are dropped, tabs stay, and long or non-ASCII subjects survive intact after
    // decoding.
    const SubjectCase cases[] = {
        {"Eve\r\nBcc: victim@example.org has recommended Vistrel",
         "Eve Bcc: victim@example.org has recommended Vistrel"},
        {"Eve\n\nX-Spam: no\rhas recommended Vistrel", "Eve X-Spam: no has recommended Vistrel"},
        {"Eve\x01\x1b has recommended\tVistrel", "Eve has recommended\tVistrel"},
        {" has recommended Vistrel", " has recommended Vistrel"},
        {"=?UTF-8?B?RXZl?= has recommended Vistrel", "=?UTF-8?B?RXZl?= has recommended Vistrel"},
        {"Ann-Kathrin Maximiliane von und zu Hohenberg-Schillingsfürst has recommended Vistrel",
         "Ann-Kathrin Maximiliane von und zu Hohenberg-Schillingsfürst has recommended Vistrel"},
        {"日本語の名前 has recommended Vistrel", "日本語の名前 has recommended Vistrel"},
    };
    for (const SubjectCase& c : cases) {
        SCOPED_TRACE(c.subject);
        TEmailMessage message = SampleMessage();
        message.Subject = c.subject;
        message.Body = "Body";
        std::string composed = message.Compose();
        // The +2 keeps the CRLF that ends the last header, so Lines sees that header as a complete
        // line.
        std::string head = composed.substr(0, composed.find("\r\n\r\n") + 2);
        for (const std::string& line : Lines(head)) {
            // 78 characters is the recommended header line limit of the message format standard,
            // so long or multibyte subjects must be folded.
            EXPECT_LE(line.size(), 78u) << line;
            EXPECT_FALSE(line.starts_with("Bcc:") || line.starts_with("X-Spam:")) << line;
        }
        std::string value = HeaderValue(composed, "Subject");
        // A raw subject that itself starts with "=?UTF-8?B?" would be decoded here and mangled, so
        // the case holding such text passes only if Compose encodes it as a whole.
        std::string decoded = value.starts_with("=?UTF-8?B?") ? DecodeEncodedWords(value) : value;
        EXPECT_EQ(decoded, c.expected);
    }
}

TEST(EmailMessage, BodyLinesArriveIntactWhateverTheirBreaksAndLength) {
    struct BodyCase {
        std::string body;
        std::string lines;
        bool sevenBit;
    };
    // The cases show the rule. Bare LF and CR become CRLF, and a final CRLF is added unless the
    // body is empty. The encoding is 7bit only while every line fits in 998 bytes and holds no NUL
    // or non-ASCII byte; otherwise quoted-printable is used with lines of at most 76 characters.
    const BodyCase cases[] = {
        {"one\ntwo\rthree\r\nfour", "one\r\ntwo\r\nthree\r\nfour\r\n", true},
        {"\r\n.\r\n..\r\nMAIL FROM:<x@example.net>\r\n", "\r\n.\r\n..\r\nMAIL FROM:<x@example.net>\r\n",
         true},
        {"", "", true},
        {std::string(998, 'a'), std::string(998, 'a') + "\r\n", true},
        {std::string(999, 'a'), std::string(999, 'a') + "\r\n", false},
        {"tab\tand trailing blanks \t\r\n= sign", "tab\tand trailing blanks \t\r\n= sign\r\n", true},
        {std::string("nul\0byte", 8), std::string("nul\0byte\r\n", 10), false},
        {"Grüße " + std::string(200, 'x') + " =41 end ", "Grüße " + std::string(200, 'x') + " =41 end \r\n",
         false},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40));
        TEmailMessage message = SampleMessage();
        message.Subject = "Subject";
        message.Body = c.body;
        std::string composed = message.Compose();
        // +4 skips the empty line, leaving only the body.
        std::string body = composed.substr(composed.find("\r\n\r\n") + 4);
        EXPECT_EQ(HeaderValue(composed, "Content-Transfer-Encoding"),
                  c.sevenBit ? "7bit" : "quoted-printable");
        for (const std::string& line : Lines(body)) {
            EXPECT_LE(line.size(), c.sevenBit ? 998u : 76u);
        }
        // A 7bit body must match byte for byte, dot lines and command-like text included; a
        // quoted-printable body must match once decoded.
        EXPECT_EQ(c.sevenBit ? body : DecodeQuotedPrintable(body), c.lines);
    }
}

TEST(EmailMessage, RecipientHeaderFoldsLongListsAndEncodesNames) {
    TEmailMessage message = SampleMessage();
    message.Subject = "Subject";
    message.To.clear();
    // Each address is 22 characters, so six of them with separators far exceed one 78-character
    // line and force folding.
    for (int i = 0; i < 6; ++i) {
        std::string address = "recipient" + std::to_string(i) + "@example.com";
        message.To.push_back({"", address, address});
    }
    message.To.push_back({"Zoë", "zoe@example.com", "Zoë <zoe@example.com>"});
    std::string composed = message.Compose();
    std::string value = HeaderValue(composed, "To");
    // "To: " is put back in front so the first line is measured at its full length as sent.
    for (const std::string& line : Lines("To: " + value)) {
        EXPECT_LE(line.size(), 78u);
    }
    std::string unfolded;
    // Joining drops only the CRLFs, so the single space after each comma in the expected text
    // requires each fold to sit between a comma and that space.
    for (const std::string& line : Lines(value)) {
        unfolded += line;
    }
    EXPECT_EQ(unfolded, "recipient0@example.com, recipient1@example.com, recipient2@example.com, "
                        "recipient3@example.com, recipient4@example.com, recipient5@example.com, "
                        "=?UTF-8?B?Wm/Dqw==?= <zoe@example.com>");
}

TEST(EmailMessage, NewMessageIdsAreUniqueUnderTheSendersDomain) {
    std::string first = TEmailMessage::NewMessageId("example.org");
    std::string second = TEmailMessage::NewMessageId("example.org");
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.ends_with("@example.org"));
    // Only the length of the 32-character part is checked here; the service test checks that it is
    // lowercase hex.
    EXPECT_EQ(first.size(), 32u + std::string("@example.org").size());
}

} // namespace
} // namespace vistrel
