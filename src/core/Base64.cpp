#include "core/Base64.h"

#include <array>
#include <cstdint>

namespace vistrel {

namespace {
// Alphabet values fit in six bits, so a set top bit marks a character to skip.
constexpr std::uint8_t kSkip = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) {
        entry = kSkip;
    }
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecodeTable = MakeDecodeTable();
} // namespace

std::string DecodeBase64Lenient(std::string_view text) {
    std::string bytes;
    bytes.resize(text.size() / 4 * 3 + 3);
    char* out = bytes.data();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = in + text.size();

    std::uint32_t group = 0;
    int filled = 0;
    while (in != end) {
        // Fast path: four alphabet characters in a row, the common case between line breaks.
        if (filled == 0 && end - in >= 4) {
            std::uint8_t a = kDecodeTable[in[0]], b = kDecodeTable[in[1]], c = kDecodeTable[in[2]],
                         d = kDecodeTable[in[3]];
            if (((a | b | c | d) & 0x80) == 0) {
                std::uint32_t value = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) |
                                      (std::uint32_t{c} << 6) | std::uint32_t{d};
                out[0] = static_cast<char>(value >> 16);
                out[1] = static_cast<char>(value >> 8);
                out[2] = static_cast<char>(value);
                out += 3;
                in += 4;
                continue;
            }
        }
        std::uint8_t digit = kDecodeTable[*in++];
        if (digit == kSkip) {
            continue;
        }
        group = (group << 6) | digit;
        if (++filled == 4) {
            out[0] = static_cast<char>(group >> 16);
            out[1] = static_cast<char>(group >> 8);
            out[2] = static_cast<char>(group);
            out += 3;
            group = 0;
            filled = 0;
        }
    }
    if (filled == 3) {
        out[0] = static_cast<char>(group >> 10);
        out[1] = static_cast<char>(group >> 2);
        out += 2;
    } else if (filled == 2) {
        out[0] = static_cast<char>(group >> 4);
        out += 1;
    }
    bytes.resize(static_cast<size_t>(out - bytes.data()));
    return bytes;
}

} // namespace vistrel
