#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vistrel::platform {

// The groups of a freedesktop key file (desktop entries, mimeapps.list), each a map from key to
// raw value. A key given twice in a group keeps its first value.
using KeyFileGroups = std::map<std::string, std::map<std::string, std::string>>;

// Reads a key file; none when it cannot be opened. Lines that are neither a group header nor a
// key=value pair are ignored, as are comments.
std::optional<KeyFileGroups> ReadKeyFile(const std::string& path);

// Undoes the escapes of a string value: \s, \n, \t, \r and \\.
std::string UnescapeKeyFileString(const std::string& value);

// Splits a list value at its unescaped semicolons, dropping empty items.
std::vector<std::string> SplitKeyFileList(const std::string& value);

// Splits an Exec value (already unescaped as a string) into the program and its arguments by the
// desktop entry quoting rules. Field codes stay as they are except the deprecated ones (%d %D %n
// %N %v %m), which are dropped. None for an unterminated quote or an empty line.
std::optional<std::vector<std::string>> SplitExecLine(const std::string& exec);

} // namespace vistrel::platform
