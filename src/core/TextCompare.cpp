/*
 * Provides case-insensitive comparisons that fold only the ASCII letters and compare every other
 * byte by its value. Equality, prefix tests and ordering all fold to upper case through FoldAscii,
 * while AsciiLowered lowers a whole copy of the text.
 */
#include "core/TextCompare.h"

#include <algorithm>

namespace vistrel {

namespace {
// Folding to upper case puts the characters between 'Z' and 'a' ("[\]^_`") after the letters.
constexpr unsigned char FoldAscii(unsigned char character) {
    // For example, 'q' becomes 'Q', and a byte of 0x80 or above passes through unchanged.
    return (character >= 'a' && character <= 'z') ? static_cast<unsigned char>(character - ('a' - 'A'))
                                                  : character;
}
} // namespace

std::string AsciiLowered(std::string_view text) {
    std::string lowered(text);
    for (char& character : lowered) {
        character = AsciiLower(character);
    }
    return lowered;
}

bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
    // A prefix longer than the text is false, and an empty prefix is always true.
    return text.size() >= prefix.size() && EqualsAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

bool EqualsAsciiNoCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (size_t i = 0; i < left.size(); ++i) {
        if (FoldAscii(static_cast<unsigned char>(left[i])) !=
            FoldAscii(static_cast<unsigned char>(right[i]))) {
            return false;
        }
    }
    return true;
}

bool EqualsAsciiNoCase(const char* name, std::string_view expected) {
    // The loop stops at the first byte that differs, so "Chan" tested against "channel" fails when
    // it reaches the terminator.
    for (char wanted : expected) {
        // The terminating zero never equals a character of the expected name, so it stops here.
        if (FoldAscii(static_cast<unsigned char>(*name)) != FoldAscii(static_cast<unsigned char>(wanted))) {
            return false;
        }
        ++name;
    }
    // True only when the name ends exactly where the expected text does, so "Channels" against
    // "channel" fails here.
    return *name == '\0';
}

int CompareAsciiNoCase(std::string_view left, std::string_view right) {
    size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        unsigned char a = FoldAscii(static_cast<unsigned char>(left[i]));
        unsigned char b = FoldAscii(static_cast<unsigned char>(right[i]));
        if (a != b) {
            // "abc" against "ABD" gives -1, because 'C' is below 'D'; "a_" against "aB" gives 1,
            // because '_' (0x5F) is above 'B'.
            return a < b ? -1 : 1;
        }
    }
    if (left.size() == right.size()) {
        return 0;
    }
    // When the shorter text is a prefix of the longer, the shorter one sorts first: "ab" against
    // "abc" gives -1.
    return left.size() < right.size() ? -1 : 1;
}

} // namespace vistrel
