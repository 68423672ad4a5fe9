#include "presenters/ChannelNameIndex.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vistrel {

namespace {
// Bytes after the last name, so that a look at several bytes at once can start at any byte of a
// name.
constexpr std::size_t kNamePadding = 16;

// Whether the name holds the text, which is not empty. Names are short: a plain look at each
// byte beats calling memchr and memcmp for every name, which a search over a million does.
bool Holds(std::string_view name, std::string_view text) {
    if (name.size() < text.size()) {
        return false;
    }
    const char first = text.front();
    const char* rest = text.data() + 1;
    const std::size_t restSize = text.size() - 1;
    const std::size_t lastStart = name.size() - text.size();
    for (std::size_t at = 0; at <= lastStart; ++at) {
        if (name[at] != first) {
            continue;
        }
        std::size_t same = 0;
        while (same < restSize && name[at + 1 + same] == rest[same]) {
            ++same;
        }
        if (same == restSize) {
            return true;
        }
    }
    return false;
}

// The text searched for, with what the look at a copied name needs of it prepared once.
struct TPattern {
    explicit TPattern(std::string_view searched) : text(searched) {
#if defined(__SSE2__)
        first = _mm_set1_epi8(text.front());
        last = _mm_set1_epi8(text.back());
        alignas(16) char bytes[16] = {};
        const std::size_t headSize = text.size() < 16 ? text.size() : 16;
        std::memcpy(bytes, text.data(), headSize);
        head = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
        headMask = headSize == 16 ? 0xFFFFu : (1u << headSize) - 1;
#endif
    }

    std::string_view text;
#if defined(__SSE2__)
    __m128i first;
    __m128i last;
    __m128i head; // the text's first 16 bytes
    unsigned headMask;
#endif
};

#if defined(__SSE2__)
// Whether a copied name, after which at least kNamePadding bytes can be read, holds the text.
// Sixteen starting places are looked at in one step: those where the text's first and last bytes
// both stand; only these are compared in full, most often in one step too.
inline bool HoldsCopied(const char* name, std::size_t size, const TPattern& pattern) {
    const std::size_t length = pattern.text.size();
    if (size < length) {
        return false;
    }
    const std::size_t starts = size - length + 1;
    for (std::size_t at = 0; at < starts; at += 16) {
        const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + at));
        const __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + at + length - 1));
        auto candidates = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(firsts, pattern.first), _mm_cmpeq_epi8(lasts, pattern.last))));
        if (starts - at < 16) {
            candidates &= (1u << (starts - at)) - 1;
        }
        while (candidates != 0) {
            const char* start = name + at + static_cast<std::size_t>(__builtin_ctz(candidates));
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
            const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern.head)));
            if ((same & pattern.headMask) == pattern.headMask &&
                (length <= 16 || std::memcmp(start + 16, pattern.text.data() + 16, length - 16) == 0)) {
                return true;
            }
            candidates &= candidates - 1;
        }
    }
    return false;
}
#else
inline bool HoldsCopied(const char* name, std::size_t size, const TPattern& pattern) {
    return Holds(std::string_view(name, size), pattern.text);
}
#endif

// Every position from 0 to the count.
struct TAllPositions {
    std::size_t count;
    std::size_t Size() const { return count; }
    std::uint32_t operator[](std::size_t index) const { return static_cast<std::uint32_t>(index); }
};

struct TGivenPositions {
    const std::vector<std::uint32_t>& positions;
    std::size_t Size() const { return positions.size(); }
    std::uint32_t operator[](std::size_t index) const { return positions[index]; }
};
} // namespace

void TChannelNameIndex::Add(TChannel& channel) {
    channels_.push_back(&channel);
    if (!copied_) {
        return;
    }
    const std::string_view name = channel.Name();
    const std::size_t start = ends_.empty() ? 0 : ends_.back();
    if (start + name.size() > copyLimit_) {
        copied_ = false;
        names_ = std::string();
        ends_ = std::vector<std::uint32_t>();
        return;
    }
    names_.resize(start);
    names_.append(name);
    ends_.push_back(static_cast<std::uint32_t>(names_.size()));
    names_.append(kNamePadding, '\0');
}

void TChannelNameIndex::Finish() {
    channels_.shrink_to_fit();
    ends_.shrink_to_fit();
    names_.shrink_to_fit();
}

void TChannelNameIndex::Clear() {
    *this = TChannelNameIndex(copyLimit_);
}

template <typename Positions>
std::vector<std::uint32_t> TChannelNameIndex::FindAt(std::string_view text, Positions positions) const {
    std::vector<std::uint32_t> found;
    if (text.empty()) {
        return found;
    }
    const std::size_t count = positions.Size();
    // Room for all is only address space: the pages no match reaches are never touched.
    found.reserve(count);
    if (copied_) {
        const TPattern pattern(text);
        const char* names = names_.data();
        const std::uint32_t* ends = ends_.data();
        for (std::size_t index = 0; index < count; ++index) {
            const std::uint32_t position = positions[index];
            const std::uint32_t start = position == 0 ? 0 : ends[position - 1];
            if (HoldsCopied(names + start, ends[position] - start, pattern)) {
                found.push_back(position);
            }
        }
        return found;
    }
    for (std::size_t index = 0; index < count; ++index) {
        const std::uint32_t position = positions[index];
        if (Holds(channels_[position]->Name(), text)) {
            found.push_back(position);
        }
    }
    return found;
}

std::vector<std::uint32_t> TChannelNameIndex::Find(std::string_view text) const {
    return FindAt(text, TAllPositions{channels_.size()});
}

std::vector<std::uint32_t> TChannelNameIndex::FindAmong(std::string_view text,
                                                        const std::vector<std::uint32_t>& among) const {
    return FindAt(text, TGivenPositions{among});
}

} // namespace vistrel
