#include "core/Base64.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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
    // Room for every full group plus the slack of the eight-byte stores below.
    bytes.resize(text.size() / 4 * 3 + 8);
    char* out = bytes.data();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = in + text.size();

    std::uint32_t group = 0;
    int filled = 0;
    while (in != end) {
        // Runs of alphabet characters, the common case between line breaks: eight characters give
        // six bytes from one 48-bit value, stored with one eight-byte write whose last two bytes
        // the next write overwrites.
        while (end - in >= 8) {
            std::uint64_t a = kDecodeTable[in[0]], b = kDecodeTable[in[1]], c = kDecodeTable[in[2]],
                          d = kDecodeTable[in[3]], e = kDecodeTable[in[4]], f = kDecodeTable[in[5]],
                          g = kDecodeTable[in[6]], h = kDecodeTable[in[7]];
            if (((a | b | c | d | e | f | g | h) & 0x80) != 0) {
                break;
            }
            std::uint64_t value =
                (a << 58) | (b << 52) | (c << 46) | (d << 40) | (e << 34) | (f << 28) | (g << 22) | (h << 16);
            if constexpr (std::endian::native == std::endian::little) {
                value = __builtin_bswap64(value);
            }
            std::memcpy(out, &value, sizeof value);
            out += 6;
            in += 8;
        }
        // One character at a time across skipped characters and the tail, until a group of four
        // is complete again.
        while (in != end) {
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
                break;
            }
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
