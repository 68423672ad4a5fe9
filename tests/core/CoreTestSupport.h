/*
 * Support for the core tests: a private folder tree per test with XDG_DATA_HOME pointed inside it,
 * copying of fixture files into the program or data folder, a scoped file size limit that makes
 * writes fail as on a full disk, a sorted folder listing, and a builder for small .ico files whose
 * entries and image bytes are easy to tell apart.
 */
#pragma once

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace vistrel::test {

// A private XDG_DATA_HOME, program folder and data folder for one test, removed at its end.
class CoreFolders {
public:
    // The initializer reads temp_, which is declared before dataHome_ and so is already
    // constructed here; reordering the two members would break this.
    CoreFolders() : dataHome_("XDG_DATA_HOME", (temp_ / "share").string()) {
        std::filesystem::create_directories(temp_ / "program");
        std::filesystem::create_directories(temp_ / "data");
    }

    std::filesystem::path Root() const { return temp_.Path(); }
    std::string ProgramFolder() const { return (temp_ / "program").string() + "/"; }
    std::string DataFolder() const { return (temp_ / "data").string() + "/"; }
    std::filesystem::path DataFile(const std::string& name) const { return temp_ / "data" / name; }

    // copy_file with default options fails with an exception if the target exists, so each file
    // name can be put only once per CoreFolders.
    void PutProgramFile(const std::string& name, const std::string& fixture) const {
        std::filesystem::copy_file(FixturePath("core/" + fixture), temp_ / "program" / name);
    }
    void PutDataFile(const std::string& name, const std::string& fixture) const {
        std::filesystem::copy_file(FixturePath("core/" + fixture), temp_ / "data" / name);
    }

private:
    TempDir temp_;
    ScopedEnv dataHome_;
};

// Makes every write past `bytes` fail with EFBIG, as a full disk would, until the object goes away.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of ending the
    // process; only the soft limit changes, the hard limit keeps its old value.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the old limit first, then the old signal handler.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// The names in a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes of an .ico file with one 32-bit entry per size, each image a stub of `imageSize` bytes.
inline std::string MakeIconBytes(const std::vector<int>& sizes, std::uint32_t imageSize = 8) {
    auto put16 = [](std::string& out, unsigned value) {
        out += static_cast<char>(value & 0xFF);
        out += static_cast<char>((value >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& out, std::uint32_t value) {
        put16(out, value & 0xFFFF);
        put16(out, value >> 16);
    };
    std::string out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<unsigned>(sizes.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(sizes.size());
    for (int size : sizes) {
        out += static_cast<char>(size == 256 ? 0 : size);
        out += static_cast<char>(size == 256 ? 0 : size);
        out += '\0';
        out += '\0';
        put16(out, 1);
        put16(out, 32);
        put32(out, imageSize);
        put32(out, offset);
        offset += imageSize;
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
        out.append(imageSize, static_cast<char>('a' + i));
    }
    return out;
}

} // namespace vistrel::test
