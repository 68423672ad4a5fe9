/*
 * Turns message text into forms that pass through SMTP. NormaliseLineBreaks makes every break CR
 * LF first; IsSevenBitText and EncodeQuotedPrintable rely on that to find hard line ends, and they
 * treat a lone CR or LF as an ordinary byte. Header values and display names that cannot go as
 * they are pass through EncodedWords. It cuts UTF-8 text into chunks at character boundaries and
 * base64-encodes each chunk as an encoded word, folding between them. Base64 and AppendEscaped are
 * the low-level helpers these share.
 */
#include "services/EmailEncoding.h"

#include <openssl/evp.h>

namespace vistrel {

namespace {
constexpr size_t kRecommendedLineLength = 78;
// SMTP's limit is 1000 octets including the CR LF.
constexpr size_t kMaxSmtpLineLength = 998;
constexpr size_t kQuotedPrintableLineLength = 76;
// 39 bytes give 52 base64 characters, so "Subject: " and one encoded word stay within 78.
constexpr size_t kEncodedWordBytes = 39;
// Uppercase, as quoted-printable escapes use.
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsPrintableAscii(char c) {
    return c >= 0x20 && c <= 0x7e;
}

bool IsUtf8Continuation(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

std::string Base64(std::string_view bytes) {
    // Room for 4 characters per started group of 3 bytes plus the terminating NUL that
    // EVP_EncodeBlock writes: 39 bytes need 52 + 1.
    std::string encoded(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // Drops the NUL by keeping only the length EVP_EncodeBlock returns.
    encoded.resize(static_cast<size_t>(length));
    return encoded;
}

// The byte 0xC3 becomes "=C3".
void AppendEscaped(std::string& out, unsigned char c) {
    out += '=';
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0x0f];
}

// Encoded words of at most kEncodedWordBytes bytes each, never splitting a UTF-8 character.
std::string EncodedWords(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        size_t take = std::min(text.size(), kEncodedWordBytes);
        // Moves the cut back while it would land on a continuation byte, so each word starts on a
        // lead byte. With 38 ASCII bytes followed by a two-byte character, text[39] is a
        // continuation byte and take drops to 38. take never falls below 1, so every pass consumes
        // something.
        while (take < text.size() && take > 1 && IsUtf8Continuation(static_cast<unsigned char>(text[take]))) {
            --take;
        }
        if (!out.empty()) {
            // CR LF plus a space folds the header, so every later word starts a continuation line.
            out += "\r\n ";
        }
        out += "=?UTF-8?B?" + Base64(text.substr(0, take)) + "?=";
        text.remove_prefix(take);
    }
    return out;
}
} // namespace

std::string NormaliseLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR LF pair stays one break, and a lone CR or LF each becomes one, so "a\r\r\nb" gives
        // "a\r\n\r\nb".
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += "\r\n";
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsSevenBitText(std::string_view text) {
    size_t lineLength = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Only a complete CR LF pair ends a line; a lone CR or LF fails the printable test below.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            lineLength = 0;
            continue;
        }
        if (!IsPrintableAscii(c) && c != '\t') {
            return false;
        }
        // The count excludes the CR LF, so the 999th character on a line fails.
        if (++lineLength > kMaxSmtpLineLength) {
            return false;
        }
    }
    return true;
}

std::string EncodeQuotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t lineLength = 0;
    auto put = [&](std::string_view piece) {
        // Leave room for the "=" of a soft line break.
        if (lineLength + piece.size() > kQuotedPrintableLineLength - 1) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            lineLength = 0;
            ++i;
            continue;
        }
        // True when this byte is the last of the text or comes just before a CR LF.
        bool lineEnds =
            i + 1 == text.size() || (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n');
        // '=' is always escaped, as "=3D", and so is any byte outside printable ASCII, including a
        // lone CR or LF. A space or tab is escaped only at a line end, so "a \r\n" gives
        // "a=20\r\n".
        bool literal = (c >= 0x21 && c <= 0x7e && c != '=') || ((c == ' ' || c == '\t') && !lineEnds);
        if (literal) {
            char one[1] = {static_cast<char>(c)};
            put(std::string_view(one, 1));
        } else {
            std::string escaped;
            AppendEscaped(escaped, c);
            put(escaped);
        }
    }
    return out;
}

std::string EncodeHeaderText(std::string_view text, size_t prefixLength) {
    // "Subject: " is 9 characters, so up to 69 characters of plain ASCII stay as they are; 70
    // become encoded words. Text holding "=?" is always encoded, because a reader could decode it.
    bool plain =
        prefixLength + text.size() <= kRecommendedLineLength && text.find("=?") == std::string_view::npos;
    for (char c : text) {
        plain = plain && (IsPrintableAscii(c) || c == '\t');
    }
    return plain ? std::string(text) : EncodedWords(text);
}

std::string EncodeDisplayName(std::string_view name) {
    bool ascii = true;
    bool special = false;
    for (char c : name) {
        // Unlike header text, a tab here counts as non-ASCII and leads to encoded words.
        ascii = ascii && IsPrintableAscii(c);
        special = special || std::string_view("()<>[]:;@\\,.\"").find(c) != std::string_view::npos;
    }
    if (!ascii || name.find("=?") != std::string_view::npos) {
        return EncodedWords(name);
    }
    if (!special) {
        return std::string(name);
    }
    // Special characters are kept by quoting, with a backslash before each quote and backslash:
    // Doe, John becomes "Doe, John" in quotes.
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace vistrel
