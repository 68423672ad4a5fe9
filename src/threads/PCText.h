#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD, so any byte string converts.
std::u16string WideFromUtf8(std::string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::u16string_view text);

// Equal when the texts differ at most in the letter case of ASCII letters.
bool SameText(std::u16string_view left, std::u16string_view right);

} // namespace vistrel
