#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

// SHA-256 of a file's content as 64 lower-case hex digits; nothing when the file cannot be read.
std::optional<std::string> Sha256FileHex(const std::string& path);

} // namespace vistrel
