#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// A-Z to a-z; every other byte as it is (so UTF-8 stays intact). The program's one ASCII case
// helper: names in its files, language codes, host names and hashes are compared with it.
constexpr char AsciiLower(char character) {
    return (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a') : character;
}
std::string AsciiLowered(std::string_view text);
bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix);

// Element and attribute names of the program's XML files are matched without regard to the letter
// case of A-Z; every other character must match exactly.
bool EqualsAsciiNoCase(std::string_view left, std::string_view right);
// The same for a zero-terminated name, without measuring it first: the directory walk asks this
// for every element.
bool EqualsAsciiNoCase(const char* name, std::string_view expected);

// Ordinal comparison that folds a-z to A-Z and compares every other byte by its value (which, for
// UTF-8, is code point order). Negative, zero or positive like strcmp.
int CompareAsciiNoCase(std::string_view left, std::string_view right);

} // namespace vistrel
