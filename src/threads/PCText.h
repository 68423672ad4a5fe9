#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD, so any byte string converts.
std::u16string WideFromUtf8(std::string_view Text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::u16string_view Text);

// Equal when the texts differ at most in the letter case of ASCII letters.
bool SameText(std::u16string_view Left, std::u16string_view Right);

} // namespace vistrel
