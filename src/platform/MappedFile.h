#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vistrel::platform {

// A regular file's bytes, mapped read-only: reading them takes no copy and no new memory of the
// process. A file cut short by another program while it is mapped would end the program at the
// first byte past its new end; here the bytes past the end read as zeros instead, and CutShort()
// says so, so that the reader can read the file again the usual way.
class TMappedFile {
public:
    TMappedFile() = default;
    ~TMappedFile();
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    // False, with nothing mapped, when the path is no regular file, is empty, cannot be opened or
    // mapped, or too many files are mapped at once; the caller then reads the file the usual way.
    bool Map(const std::string& path);
    void Unmap();

    std::string_view Bytes() const { return {static_cast<const char*>(start_), size_}; }
    // A byte past the file's end was read since it was mapped.
    bool CutShort() const;
    // The bytes before `offset` leave the process's memory; they stay readable, from the system's
    // cache of the file. Keeps a long reading from holding the whole file in memory at its end.
    void Release(std::size_t offset);

private:
    void* start_ = nullptr;
    std::size_t size_ = 0;
    int slot_ = -1;
};

} // namespace vistrel::platform
