#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// Decodes Base64 (RFC 4648 alphabet with '+' and '/') the lenient way the directory files need:
// every character outside the alphabet is skipped, padding '=' included; each full group of four
// characters gives three bytes, a trailing group of three gives two, of two gives one, of one
// gives nothing.
std::string DecodeBase64Lenient(std::string_view text);

} // namespace vistrel
