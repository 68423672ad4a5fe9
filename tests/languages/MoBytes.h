/*
 * Builds .mo catalogue bytes in memory so a test can set the catalogue's layout exactly.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vistrel::test {

// The bytes of a little-endian .mo catalogue holding these (original, translation) pairs in the
// order given, without a hash table. For tests that need a catalogue msgfmt would refuse.
inline std::string MoBytes(const std::vector<std::pair<std::string, std::string>>& messages) {
    // Appends a 32-bit value least significant byte first.
    auto word = [](std::string& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    const auto count = static_cast<std::uint32_t>(messages.size());
    // The header is seven 32-bit words, 28 bytes, and each table entry is a length and an offset,
    // 8 bytes.
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + count * 8;
    // String data follows both tables: with two messages, the originals' table is at 28, the
    // translations' at 44 and the strings at 60.
    std::uint32_t offset = translations + count * 8;
    std::string tables;
    std::string strings;
    std::string originalTable;
    std::string translationTable;
    for (const auto& [original, translation] : messages) {
        word(originalTable, static_cast<std::uint32_t>(original.size()));
        word(originalTable, offset + static_cast<std::uint32_t>(strings.size()));
        strings += original;
        // Recorded lengths leave out the NUL written after each string.
        strings.push_back('\0');
    }
    for (const auto& [original, translation] : messages) {
        word(translationTable, static_cast<std::uint32_t>(translation.size()));
        word(translationTable, offset + static_cast<std::uint32_t>(strings.size()));
        strings += translation;
        strings.push_back('\0');
    }
    std::string bytes;
    word(bytes, 0x950412de);
    word(bytes, 0);
    word(bytes, count);
    word(bytes, originals);
    word(bytes, translations);
    // A hash table size of 0 leaves the catalogue without a hash table.
    word(bytes, 0);
    word(bytes, offset);
    return bytes + originalTable + translationTable + strings;
}

} // namespace vistrel::test
