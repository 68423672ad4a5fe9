/*
 * Checks a Windows icon file's header and directory and keeps a copy of the bytes with the decoded
 * entries, so EntryBytes can hand out views of each image without further bounds checks.
 */
#include "core/IconImage.h"

#include "core/ListIndex.h"

#include <utility>

namespace vistrel {

namespace {
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr int kIconType = 1;

// Assembles length bytes little-endian, starting from the highest; bytes 0x10 0x01 give 0x0110.
// The caller must ensure offset plus length lies inside bytes.
std::uint32_t ReadLittleEndian(std::string_view bytes, std::size_t offset, int length) {
    std::uint32_t value = 0;
    for (int i = length - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

// The one-byte width and height store 256 as 0.
int PixelsFromByte(std::uint32_t value) {
    return value == 0 ? 256 : static_cast<int>(value);
}
} // namespace

TIconImage::TIconImage(std::string bytes, std::vector<TEntry> entries)
    : bytes_(std::move(bytes)), entries_(std::move(entries)) {}

std::unique_ptr<TIconImage> TIconImage::Parse(std::string_view bytes) {
    if (bytes.size() < kHeaderSize || ReadLittleEndian(bytes, 0, 2) != 0 ||
        ReadLittleEndian(bytes, 2, 2) != kIconType) {
        return nullptr;
    }
    std::size_t count = ReadLittleEndian(bytes, 4, 2);
    // count is at most 65535, so this cannot overflow; the check below makes every later directory
    // read lie inside the bytes.
    std::size_t directoryEnd = kHeaderSize + count * kEntrySize;
    if (count == 0 || directoryEnd > bytes.size()) {
        return nullptr;
    }
    std::vector<TEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = kHeaderSize + i * kEntrySize;
        TEntry entry;
        entry.Width = PixelsFromByte(ReadLittleEndian(bytes, at, 1));
        entry.Height = PixelsFromByte(ReadLittleEndian(bytes, at + 1, 1));
        entry.ColorCount = static_cast<int>(ReadLittleEndian(bytes, at + 2, 1));
        entry.Planes = static_cast<int>(ReadLittleEndian(bytes, at + 4, 2));
        entry.BitCount = static_cast<int>(ReadLittleEndian(bytes, at + 6, 2));
        entry.Size = ReadLittleEndian(bytes, at + 8, 4);
        entry.Offset = ReadLittleEndian(bytes, at + 12, 4);
        // 64-bit sum: a huge size or offset must not wrap around and pass the check.
        std::uint64_t end = std::uint64_t{entry.Offset} + entry.Size;
        // An image starting before directoryEnd would overlap the header or directory and is
        // rejected.
        if (entry.Size == 0 || entry.Offset < directoryEnd || end > bytes.size()) {
            return nullptr;
        }
        entries.push_back(entry);
    }
    // The bytes are copied so the object owns what EntryBytes views point into.
    return std::unique_ptr<TIconImage>(new TIconImage(std::string(bytes), std::move(entries)));
}

const TIconImage::TEntry& TIconImage::Entries(int index) const {
    CheckListIndex(index, entries_.size(), "icon directory");
    return entries_[static_cast<std::size_t>(index)];
}

std::string_view TIconImage::EntryBytes(int index) const {
    const TEntry& entry = Entries(index);
    // Parse proved Offset plus Size lies within the bytes, so substr never clips.
    return std::string_view(bytes_).substr(entry.Offset, entry.Size);
}

} // namespace vistrel
