/*
 * Tests DecodeBase64Lenient, which skips every character outside the base64 alphabet, padding
 * included, wherever it appears. A trailing group of three characters gives two bytes, two
 * characters give one byte, and a single character gives nothing. The second test encodes 3000
 * bytes with its own encoder and checks that the plain text and a version broken into CRLF lines
 * decode to the same bytes.
 */
#include "core/Base64.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

struct Base64Case {
    const char* label;
    std::string text;
    std::string bytes;
};

TEST(Base64, DecodesWithTheLenientRule) {
    // With '=' skipped, "TQ==TWFu" decodes as "TQTWFu": one full group of four characters giving
    // three bytes, then a trailing group of two giving one byte, four bytes in all.
    const Base64Case cases[] = {
        {"empty", "", ""},
        {"full groups", "TWFuTWFu", "ManMan"},
        {"padding skipped", "TWE=", "Ma"},
        {"trailing group of three gives two bytes", "TWE", "Ma"},
        {"trailing group of two gives one byte", "TQ", "M"},
        {"trailing single character gives nothing", "TWFuT", "Man"},
        {"line breaks and spaces skipped", "TW\r\nFu\n  TW\tFu", "ManMan"},
        {"padding inside the text is skipped too", "TQ==TWFu", std::string("M\x04\xd6\x16", 4)},
        {"other characters skipped", "T!W*F-u_", "Man"},
        {"plus and slash", "+/+/", std::string("\xfb\xff\xbf", 3)},
        {"all bits", "AAEC/w==", std::string("\x00\x01\x02\xff", 4)},
        {"only characters outside the alphabet", "=\n- *", ""},
    };
    for (const Base64Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(DecodeBase64Lenient(entry.text), entry.bytes);
    }
}

TEST(Base64, FastAndSlowPathsAgreeOnLongText) {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) {
        // Stepping by 37 modulo 256 spreads the values over many different bytes across the 3000
        // positions.
        bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    }
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string plain;
    // 3000 is a multiple of three, so this loop encodes every byte and the text needs no padding.
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
        unsigned value = (static_cast<unsigned char>(bytes[i]) << 16) |
                         (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                         static_cast<unsigned char>(bytes[i + 2]);
        plain += alphabet[(value >> 18) & 63];
        plain += alphabet[(value >> 12) & 63];
        plain += alphabet[(value >> 6) & 63];
        plain += alphabet[value & 63];
    }
    // Breaks at every odd column, so groups straddle line ends.
    std::string broken;
    // A break after every 75 characters falls inside four-character groups, because 75 is not a
    // multiple of four.
    for (size_t i = 0; i < plain.size(); ++i) {
        broken += plain[i];
        if (i % 75 == 74) {
            broken += "\r\n";
        }
    }
    EXPECT_EQ(DecodeBase64Lenient(plain), bytes);
    EXPECT_EQ(DecodeBase64Lenient(broken), bytes);
}

} // namespace
} // namespace vistrel
