/*
 * Resolves the fixture and program folders from environment variables and reads or writes whole
 * files in binary mode, throwing std::runtime_error on failure.
 */
#include "support/TestFiles.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vistrel::test {

namespace {
std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value is treated like a missing one, so a cleared variable also throws.
    if (value == nullptr || *value == '\0') {
        throw std::runtime_error(std::string(name) + " is not set; run the tests through ctest");
    }
    return value;
}
} // namespace

std::filesystem::path FixturePath(const std::string& relative) {
    return FromEnvironment("VISTREL_FIXTURES") / relative;
}

std::filesystem::path ProgramDir() {
    return FromEnvironment("VISTREL_PROGRAM_DIR");
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    // Parent folders are created first and the file is truncated. The stream state is checked only
    // after the write, so it covers both a failed open and a failed write.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace vistrel::test
