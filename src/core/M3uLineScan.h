#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#define VISTREL_M3U_VECTORS 1
#endif

namespace vistrel {

// The playlist reader looks at a line 64 bytes at a time: bit i of a mask stands for byte i of the
// block. What it looks for in every line, and in the #EXTINF lines that it reads attributes from.
struct TLineBlock {
    // '\n' or '\r'.
    std::uint64_t stop = 0;
    // Bytes outside ASCII.
    std::uint64_t high = 0;
    // '|', before a stream address's headers (address lines only).
    std::uint64_t bar = 0;
    // '"' (#EXTINF lines only).
    std::uint64_t quote = 0;
    // What ends an attribute's name: = , " ' space and tab (#EXTINF lines only).
    std::uint64_t punctuation = 0;
};

// The masks of one line of up to kMaxLength bytes.
struct TLineMasks {
    static constexpr std::size_t kBlocks = 4;
    static constexpr std::size_t kMaxLength = kBlocks * 64;

    std::uint64_t bar[kBlocks];
    std::uint64_t quote[kBlocks];
    std::uint64_t punctuation[kBlocks];
    // Up to the first '\n' or '\r', or the end of the bytes.
    std::size_t length = 0;
    bool beyondAscii = false;
    // False when no line end came within kMaxLength bytes; nothing else is then set.
    bool complete = false;
};

// The position of the first set bit from `from` on, or `limit` when there is none before it.
// `from` < `limit` <= the bits the masks cover.
[[gnu::always_inline]] inline std::size_t NextBit(const std::uint64_t* words, std::size_t from,
                                                  std::size_t limit) {
    std::size_t word = from >> 6;
    std::uint64_t bits = words[word] & (~std::uint64_t{0} << (from & 63));
    while (bits == 0) {
        ++word;
        if (word * 64 >= limit) {
            return limit;
        }
        bits = words[word];
    }
    std::size_t at = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
    return at < limit ? at : limit;
}

// How one block is scanned, for every line or for an #EXTINF line. Handed around as values, not
// types, so that the compiler inlines them only where their vector instructions are allowed.
using TScanBlock = TLineBlock (*)(const char* at);
struct TBlockScans {
    TScanBlock address;
    TScanBlock info;
};

// Scans the line that starts at `p`, never reading at or beyond `end`: the last block of the bytes
// is copied to a buffer padded with line ends. `info` asks for the quote and punctuation masks,
// otherwise the bar's.
[[gnu::always_inline]] inline void ScanLine(const char* p, const char* end, bool info, TBlockScans scans,
                                            TLineMasks& masks) {
    std::uint64_t high = 0;
    for (std::size_t block = 0; block < TLineMasks::kBlocks; ++block) {
        const char* at = p + block * 64;
        TLineBlock bits;
        if (end - at >= 64) {
            bits = info ? scans.info(at) : scans.address(at);
        } else {
            alignas(64) char padded[64];
            std::memset(padded, '\n', sizeof padded);
            if (end > at) {
                std::memcpy(padded, at, static_cast<std::size_t>(end - at));
            }
            bits = info ? scans.info(padded) : scans.address(padded);
        }
        masks.bar[block] = bits.bar;
        masks.quote[block] = bits.quote;
        masks.punctuation[block] = bits.punctuation;
        if (bits.stop != 0) {
            const auto offset = static_cast<unsigned>(__builtin_ctzll(bits.stop));
            const std::uint64_t before = offset == 0 ? 0 : (~std::uint64_t{0} >> (64 - offset));
            masks.length = block * 64 + offset;
            masks.beyondAscii = (high | (bits.high & before)) != 0;
            masks.complete = true;
            return;
        }
        high |= bits.high;
    }
    masks.complete = false;
}

#ifdef VISTREL_M3U_VECTORS
// 16 bytes at a time, which every x86-64 processor has.
struct TScanSse2 {
    [[gnu::always_inline]] static std::uint64_t Mask(__m128i hits, int shift) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << shift;
    }
    [[gnu::always_inline]] static __m128i Is(__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }
    [[gnu::always_inline]] static __m128i Load(const char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    [[gnu::always_inline]] static TLineBlock Address(const char* at) {
        TLineBlock bits;
        for (int part = 0; part < 4; ++part) {
            __m128i bytes = Load(at + part * 16);
            bits.stop |= Mask(_mm_or_si128(Is(bytes, '\n'), Is(bytes, '\r')), part * 16);
            bits.high |= Mask(bytes, part * 16);
            bits.bar |= Mask(Is(bytes, '|'), part * 16);
        }
        return bits;
    }
    [[gnu::always_inline]] static TLineBlock Info(const char* at) {
        TLineBlock bits;
        for (int part = 0; part < 4; ++part) {
            __m128i bytes = Load(at + part * 16);
            __m128i quote = Is(bytes, '"');
            bits.stop |= Mask(_mm_or_si128(Is(bytes, '\n'), Is(bytes, '\r')), part * 16);
            bits.high |= Mask(bytes, part * 16);
            bits.quote |= Mask(quote, part * 16);
            bits.punctuation |=
                Mask(_mm_or_si128(_mm_or_si128(_mm_or_si128(quote, Is(bytes, '=')), _mm_or_si128(Is(bytes, ','), Is(bytes, '\''))),
                                  _mm_or_si128(Is(bytes, ' '), Is(bytes, '\t'))),
                     part * 16);
        }
        return bits;
    }
};

struct TScanAvx2 {
    [[gnu::target("avx2"), gnu::always_inline]] static std::uint64_t Mask(__m256i hits, int shift) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hits))) << shift;
    }
    [[gnu::target("avx2"), gnu::always_inline]] static __m256i Is(__m256i bytes, char c) {
        return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
    }
    [[gnu::target("avx2"), gnu::always_inline]] static __m256i Load(const char* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    [[gnu::target("avx2"), gnu::always_inline]] static TLineBlock Address(const char* at) {
        TLineBlock bits;
        for (int part = 0; part < 2; ++part) {
            __m256i bytes = Load(at + part * 32);
            bits.stop |= Mask(_mm256_or_si256(Is(bytes, '\n'), Is(bytes, '\r')), part * 32);
            bits.high |= Mask(bytes, part * 32);
            bits.bar |= Mask(Is(bytes, '|'), part * 32);
        }
        return bits;
    }
    [[gnu::target("avx2"), gnu::always_inline]] static TLineBlock Info(const char* at) {
        TLineBlock bits;
        for (int part = 0; part < 2; ++part) {
            __m256i bytes = Load(at + part * 32);
            __m256i quote = Is(bytes, '"');
            bits.stop |= Mask(_mm256_or_si256(Is(bytes, '\n'), Is(bytes, '\r')), part * 32);
            bits.high |= Mask(bytes, part * 32);
            bits.quote |= Mask(quote, part * 32);
            bits.punctuation |= Mask(
                _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(quote, Is(bytes, '=')),
                                                _mm256_or_si256(Is(bytes, ','), Is(bytes, '\''))),
                                _mm256_or_si256(Is(bytes, ' '), Is(bytes, '\t'))),
                part * 32);
        }
        return bits;
    }
};

#define VISTREL_AVX512 "avx512f,avx512bw"
struct TScanAvx512 {
    [[gnu::target(VISTREL_AVX512), gnu::always_inline]] static std::uint64_t Is(__m512i bytes, char c) {
        return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c));
    }
    [[gnu::target(VISTREL_AVX512), gnu::always_inline]] static TLineBlock Address(const char* at) {
        __m512i bytes = _mm512_loadu_si512(at);
        TLineBlock bits;
        bits.stop = Is(bytes, '\n') | Is(bytes, '\r');
        bits.high = _mm512_movepi8_mask(bytes);
        bits.bar = Is(bytes, '|');
        return bits;
    }
    [[gnu::target(VISTREL_AVX512), gnu::always_inline]] static TLineBlock Info(const char* at) {
        __m512i bytes = _mm512_loadu_si512(at);
        TLineBlock bits;
        bits.stop = Is(bytes, '\n') | Is(bytes, '\r');
        bits.high = _mm512_movepi8_mask(bytes);
        bits.quote = Is(bytes, '"');
        bits.punctuation =
            bits.quote | Is(bytes, '=') | Is(bytes, ',') | Is(bytes, '\'') | Is(bytes, ' ') | Is(bytes, '\t');
        return bits;
    }
};
#else
// A byte at a time where there are no known vectors.
struct TScanBytes {
    static TLineBlock Scan(const char* at, bool info) {
        TLineBlock bits;
        for (unsigned i = 0; i < 64; ++i) {
            const char c = at[i];
            const std::uint64_t bit = std::uint64_t{1} << i;
            bits.stop |= (c == '\n' || c == '\r') ? bit : 0;
            bits.high |= (static_cast<unsigned char>(c) & 0x80u) != 0 ? bit : 0;
            if (info) {
                bits.quote |= c == '"' ? bit : 0;
                bits.punctuation |= (c == '"' || c == '=' || c == ',' || c == '\'' || c == ' ' || c == '\t') ? bit : 0;
            } else {
                bits.bar |= c == '|' ? bit : 0;
            }
        }
        return bits;
    }
    static TLineBlock Address(const char* at) { return Scan(at, false); }
    static TLineBlock Info(const char* at) { return Scan(at, true); }
};
#endif

} // namespace vistrel
