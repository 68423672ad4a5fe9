/*
 * Checks WideFromUtf8 and Utf8FromWide against tables of input and expected output. Each case runs
 * under SCOPED_TRACE, so a failing comparison names its case.
 */
#include "threads/PCText.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// The expected outputs give one U+FFFD for each rejected byte, not one for each rejected sequence.
// A truncated sequence of two bytes gives two replacements, an encoded surrogate of three bytes
// gives three, and the four bytes past U+10FFFF give four. Valid bytes next to them pass through
// unchanged.
TEST(TextTest, Utf8ConvertsToUtf16WithMalformedBytesReplaced) {
    struct Case {
        const char* Name;
        std::string Utf8;
        std::u16string Utf16;
    };
    const Case cases[] = {
        {"ascii", "TV 1", u"TV 1"},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", u"é€"},
        {"four bytes become a surrogate pair", "\xF0\x9F\x93\xBA", u"\xD83D\xDCFA"},
        {"lone continuation byte", "a\x80z", u"a\xFFFDz"},
        {"truncated sequence", "a\xE2\x82", u"a\xFFFD\xFFFD"},
        {"overlong slash", "\xC0\xAF", u"\xFFFD\xFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"invalid lead byte", "\xFF", u"\xFFFD"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // The input is converted afresh for every case, so each row is checked on its own.
        EXPECT_EQ(WideFromUtf8(test.Utf8), test.Utf16);
    }
}

// An unpaired surrogate becomes one replacement sequence in the UTF-8 output. This holds whether
// it is a high surrogate at the end or a low surrogate before other text. A proper pair becomes a
// single four-byte sequence.
TEST(TextTest, Utf16ConvertsToUtf8WithUnpairedSurrogatesReplaced) {
    struct Case {
        const char* Name;
        std::u16string Utf16;
        std::string Utf8;
    };
    const Case cases[] = {
        {"plain", u"Grüße €",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC"},
        {"pair", u"\xD83D\xDCFA", "\xF0\x9F\x93\xBA"},
        {"lone high surrogate at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"lone low surrogate",
         u"\xDCFA"
         u"b",
         "\xEF\xBF\xBD"
         "b"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(Utf8FromWide(test.Utf16), test.Utf8);
    }
}

} // namespace
} // namespace vistrel
