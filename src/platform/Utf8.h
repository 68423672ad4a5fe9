#pragma once

#include <string>

namespace vistrel::platform {

// Appends the UTF-8 form of a code point up to U+10FFFF. Surrogate code points are written like
// any other three-byte one: callers that must not produce them check before.
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace vistrel::platform
