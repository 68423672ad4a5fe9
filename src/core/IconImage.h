#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// A Windows icon file (.ico) whose directory has been checked: every entry's image lies inside the
// bytes. The user interface turns the bytes (or one entry's image, BMP or PNG) into a picture.
class TIconImage {
public:
    struct TEntry {
        int Width = 0;  // in pixels; the file's 0 stands for 256
        int Height = 0; // in pixels; the file's 0 stands for 256
        int ColorCount = 0;
        int Planes = 0;
        int BitCount = 0;
        std::uint32_t Size = 0;   // bytes of the entry's image
        std::uint32_t Offset = 0; // from the start of the file
    };

    // nullptr when the bytes are not a valid icon file: a short or wrong header, no entries, a
    // directory longer than the bytes, or an entry that is empty or reaches past the end.
    static std::unique_ptr<TIconImage> Parse(std::string_view bytes);

    const std::string& Bytes() const { return bytes_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    // Throws std::out_of_range when the index is outside 0 to Count() - 1.
    const TEntry& Entries(int index) const;
    std::string_view EntryBytes(int index) const;

private:
    TIconImage(std::string bytes, std::vector<TEntry> entries);

    std::string bytes_;
    std::vector<TEntry> entries_;
};

} // namespace vistrel
