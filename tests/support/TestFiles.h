#pragma once

#include <filesystem>
#include <string>

namespace vistrel::test {

// Path of a file under tests/fixtures.
std::filesystem::path FixturePath(const std::string& relative);

// The folder that holds the built program and the files placed beside it.
std::filesystem::path ProgramDir();

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

} // namespace vistrel::test
