#include "core/M3uReader.h"

#include "core/M3uLineScan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vistrel {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// Like most tools, judge a file binary by a zero byte near its start.
constexpr std::size_t kBinaryProbe = 8000;

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// Called for nearly every text read, almost always with nothing to trim.
[[gnu::always_inline]] inline std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// `lower` is written in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view lower) {
    if (text.size() < lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lower.size(); ++i) {
        if (LowerAscii(text[i]) != lower[i]) {
            return false;
        }
    }
    return true;
}

// Files almost always write directives in capitals, which one comparison of known length finds.
template <std::size_t Size>
bool IsDirective(std::string_view line, const char (&upper)[Size], const char (&lower)[Size]) {
    return line.size() >= Size - 1 && (std::memcmp(line.data(), upper, Size - 1) == 0 ||
                                       StartsWithNoCase(line, std::string_view(lower, Size - 1)));
}

template <std::size_t Size> bool IsNoCase(std::string_view text, const char (&lower)[Size]) {
    if (text.size() != Size - 1) {
        return false;
    }
    // Most files write attribute names in small letters: a comparison of known length, which the
    // compiler does in a few instructions.
    return std::memcmp(text.data(), lower, Size - 1) == 0 ||
           StartsWithNoCase(text, std::string_view(lower, Size - 1));
}

// The length of the well-formed UTF-8 sequence at the start, or 0 when it is not one; `valid`
// gets the length of its longest start that could still have become one (at least 1), which is
// what one replacement character stands for.
std::size_t SequenceLength(const unsigned char* p, const unsigned char* end, std::size_t& valid) {
    unsigned char lead = p[0];
    valid = 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (p + i >= end) {
            return 0;
        }
        unsigned char c = p[i];
        unsigned char min = i == 1 ? low : 0x80;
        unsigned char max = i == 1 ? high : 0xBF;
        if (c < min || c > max) {
            return 0;
        }
        valid = i + 1;
    }
    return length;
}

// The offset of the first byte that is not well-formed UTF-8; the size when there is none.
std::size_t FirstInvalidUtf8(std::string_view text) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    const auto* p = begin;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        std::size_t valid = 0;
        std::size_t length = SequenceLength(p, end, valid);
        if (length == 0) {
            return static_cast<std::size_t>(p - begin);
        }
        p += length;
    }
    return text.size();
}

std::string ReplaceInvalidUtf8(std::string_view text, std::size_t firstInvalid) {
    std::string out(text.substr(0, firstInvalid));
    out.reserve(text.size() + 16);
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    const auto* p = begin + firstInvalid;
    while (p < end) {
        if (*p < 0x80) {
            out += static_cast<char>(*p++);
            continue;
        }
        std::size_t valid = 0;
        std::size_t length = SequenceLength(p, end, valid);
        if (length == 0) {
            out += kReplacement;
            p += valid;
        } else {
            out.append(reinterpret_cast<const char*>(p), length);
            p += length;
        }
    }
    return out;
}

// The end of the line that starts at `p` (its first '\n' or '\r', or `end`), and whether it holds
// a byte outside ASCII, found in one pass over the line while it is in the cache.
const char* FindLineEnd(const char* p, const char* end, bool& beyondAscii) {
    unsigned high = 0;
#ifdef __SSE2__
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    auto isStop = [&](__m128i bytes) {
        return _mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn));
    };
    // Four chunks at a time while no line ends in them: most lines are longer than 64 bytes.
    __m128i seen = _mm_setzero_si128();
    while (end - p >= 64) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
        __m128i stops = _mm_or_si128(_mm_or_si128(isStop(a), isStop(b)), _mm_or_si128(isStop(c), isStop(d)));
        if (_mm_movemask_epi8(stops) != 0) {
            break;
        }
        seen = _mm_or_si128(seen, _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)));
        p += 64;
    }
    high = static_cast<unsigned>(_mm_movemask_epi8(seen));
    while (end - p >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto stops = static_cast<unsigned>(_mm_movemask_epi8(isStop(bytes)));
        auto nonAscii = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (stops != 0) {
            unsigned at = static_cast<unsigned>(__builtin_ctz(stops));
            beyondAscii = (high | (nonAscii & ((1u << at) - 1))) != 0;
            return p + at;
        }
        high |= nonAscii;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        char c = *p;
        if (c == '\n' || c == '\r') {
            break;
        }
        high |= static_cast<unsigned char>(c) & 0x80u;
    }
    beyondAscii = high != 0;
    return p;
}

// The first byte from `p` on that is one of `Stops`, or `end`. Attribute names and values are
// mostly shorter than 16 bytes, so that one comparison of a whole chunk usually finds it.
template <char... Stops> [[gnu::always_inline]] inline const char* FindFirstOf(const char* p, const char* end) {
#ifdef __SSE2__
    auto hitsIn = [](const char* at) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Stops)))), ...);
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    };
    const char* const start = p;
    while (end - p >= 16) {
        unsigned mask = hitsIn(p);
        if (mask != 0) {
            return p + __builtin_ctz(mask);
        }
        p += 16;
    }
    if (p < end && end - start >= 16) {
        // The rest is shorter than a chunk: the last chunk of the range, without the bytes before p
        // that were looked at already.
        const char* last = end - 16;
        unsigned mask = hitsIn(last) >> (p - last);
        return mask != 0 ? p + __builtin_ctz(mask) : end;
    }
#endif
    for (; p < end; ++p) {
        const char c = *p;
        if (((c == Stops) || ...)) {
            return p;
        }
    }
    return end;
}

[[gnu::always_inline]] inline const char* FindByte(const char* p, const char* end, char wanted) {
    return wanted == '"' ? FindFirstOf<'"'>(p, end) : FindFirstOf<'\''>(p, end);
}

// What one #EXTINF, #EXTGRP and #EXTVLCOPT set for the next address.
struct TPending {
    bool hasInfo = false;
    std::string_view name;
    std::string_view groupTitle;
    std::string_view extGroup;
    std::string_view tvgId;
    std::string_view tvgName;
    std::string_view logo;
    std::string_view infoUserAgent;
    std::string_view infoReferrer;
    std::string_view optionUserAgent;
    std::string_view optionReferrer;
    std::string_view optionOrigin;

    // Each field on its own: a chained assignment makes the compiler copy an empty view through
    // memory in halves, and every entry then waits for those stores to land.
    void Clear() {
        ClearInfo();
        extGroup = {};
        optionUserAgent = {};
        optionReferrer = {};
        optionOrigin = {};
    }
    // A new #EXTINF replaces the one before; #EXTGRP and #EXTVLCOPT lines before it still count.
    void ClearInfo() {
        hasInfo = false;
        name = {};
        groupTitle = {};
        tvgId = {};
        tvgName = {};
        logo = {};
        infoUserAgent = {};
        infoReferrer = {};
    }
};

// Reads key=value attributes up to the first comma outside quotes; values are double-quoted,
// single-quoted or bare. Calls `take(key, value)` for each and returns what follows the comma (the
// entry's name), or nothing when there is no such comma.
template <typename Take> std::string_view ReadAttributes(std::string_view text, bool& hasComma, Take&& take) {
    const char* p = text.data();
    const char* end = p + text.size();
    hasComma = false;
    while (p < end) {
        while (p < end && IsSpace(*p)) {
            ++p;
        }
        if (p == end) {
            break;
        }
        if (*p == ',') {
            hasComma = true;
            return std::string_view(p + 1, static_cast<std::size_t>(end - p - 1));
        }
        const char* keyStart = p;
        p = FindFirstOf<'=', ',', '"', '\'', ' ', '\t'>(p, end);
        std::string_view key(keyStart, static_cast<std::size_t>(p - keyStart));
        if (p == end || *p != '=') {
            if (key.empty()) {
                // A stray quote.
                ++p;
            }
            continue;
        }
        ++p;
        std::string_view value;
        const char* close = nullptr;
        if (p < end && (*p == '"' || *p == '\'')) {
            close = FindByte(p + 1, end, *p);
        }
        if (close != nullptr && close != end) {
            value = std::string_view(p + 1, static_cast<std::size_t>(close - p - 1));
            p = close + 1;
        } else {
            // Bare, or a quote that is never closed: up to the next space or comma.
            if (p < end && (*p == '"' || *p == '\'')) {
                ++p;
            }
            const char* valueStart = p;
            p = FindFirstOf<',', ' ', '\t'>(p, end);
            value = std::string_view(valueStart, static_cast<std::size_t>(p - valueStart));
        }
        take(key, value);
    }
    return {};
}

// Keeps an attribute of #EXTINF that an entry uses.
[[gnu::always_inline]] inline void TakeInfoAttribute(std::string_view key, std::string_view value, TPending& next) {
    switch (key.size()) {
    case 6:
        if (IsNoCase(key, "tvg-id")) {
            next.tvgId = value;
        }
        break;
    case 7:
        if (IsNoCase(key, "referer")) {
            next.infoReferrer = value;
        }
        break;
    case 8:
        // One letter tells the three apart, which spares comparing with each.
        switch (LowerAscii(key[4])) {
        case 'n':
            if (IsNoCase(key, "tvg-name")) {
                next.tvgName = value;
            }
            break;
        case 'l':
            if (IsNoCase(key, "tvg-logo")) {
                next.logo = value;
            }
            break;
        case 'r':
            if (IsNoCase(key, "referrer")) {
                next.infoReferrer = value;
            }
            break;
        default:
            break;
        }
        break;
    case 10:
        if (IsNoCase(key, "user-agent")) {
            next.infoUserAgent = value;
        }
        break;
    case 11:
        if (IsNoCase(key, "group-title")) {
            next.groupTitle = value;
        }
        break;
    case 12:
        if (IsNoCase(key, "http-referer")) {
            next.infoReferrer = value;
        }
        break;
    case 13:
        if (IsNoCase(key, "http-referrer")) {
            next.infoReferrer = value;
        }
        break;
    case 15:
        if (IsNoCase(key, "http-user-agent")) {
            next.infoUserAgent = value;
        }
        break;
    default:
        break;
    }
}

// The length of the duration at the start of #EXTINF's text: a number, often -1, or nothing. Zero
// when there is none.
[[gnu::always_inline]] inline std::size_t DurationLength(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsSpace(text[start])) {
        ++start;
    }
    std::size_t after = start;
    while (after < text.size() && ((text[after] >= '0' && text[after] <= '9') || text[after] == '-' ||
                                   text[after] == '+' || text[after] == '.')) {
        ++after;
    }
    if (after > start && (after == text.size() || text[after] == ',' || IsSpace(text[after]))) {
        return after;
    }
    return 0;
}

void ReadInfoLine(std::string_view text, TPending& next) {
    next.ClearInfo();
    next.hasInfo = true;
    text.remove_prefix(DurationLength(text));
    bool hasComma = false;
    std::string_view name = ReadAttributes(
        text, hasComma, [&next](std::string_view key, std::string_view value) { TakeInfoAttribute(key, value, next); });
    next.name = Trim(name);
}

// ReadInfoLine for the line almost every playlist writes, where every value is double-quoted:
// `#EXTINF:-1 key="value" key="value",name`. Finds the attributes from the line's masks instead of
// looking at each byte. `from` is where #EXTINF's text starts in the line and `limit` where the line
// ends once trimmed. False, with nothing changed, for any other shape, which ReadInfoLine then
// reads the same way (it may have set some of `next`, which ReadInfoLine clears first).
[[gnu::always_inline]] inline bool ReadQuotedInfoLine(const char* line, std::size_t from, std::size_t limit,
                                                      const TLineMasks& masks, TPending& next) {
    std::size_t at = from + DurationLength(std::string_view(line + from, limit - from));
    next.ClearInfo();
    next.hasInfo = true;
    for (;;) {
        while (at < limit && IsSpace(line[at])) {
            ++at;
        }
        if (at == limit) {
            // No comma: no name.
            break;
        }
        if (line[at] == ',') {
            next.name = Trim(std::string_view(line + at + 1, limit - at - 1));
            break;
        }
        const std::size_t equals = NextBit(masks.punctuation, at, limit);
        if (equals == at || equals + 1 >= limit || line[equals] != '=' || line[equals + 1] != '"') {
            return false;
        }
        const std::size_t close = NextBit(masks.quote, equals + 2, limit);
        if (close == limit) {
            return false;
        }
        TakeInfoAttribute(std::string_view(line + at, equals - at),
                          std::string_view(line + equals + 2, close - equals - 2), next);
        at = close + 1;
    }
    return true;
}

void ReadOptionLine(std::string_view text, TPending& pending) {
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return;
    }
    std::string_view key = Trim(text.substr(0, equals));
    std::string_view value = Trim(text.substr(equals + 1));
    if (IsNoCase(key, "http-user-agent")) {
        pending.optionUserAgent = value;
    } else if (IsNoCase(key, "http-referrer") || IsNoCase(key, "http-referer")) {
        pending.optionReferrer = value;
    } else if (IsNoCase(key, "http-origin")) {
        pending.optionOrigin = value;
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Percent escapes decoded. An escape of a control character stays as written, so that a header
// cannot be made to end early or carry another; a % not followed by two hexadecimal digits stays
// too, and bytes that do not form UTF-8 are replaced.
std::string_view PercentDecoded(std::string_view text, std::string& scratch) {
    if (text.find('%') == std::string_view::npos) {
        return text;
    }
    scratch.clear();
    bool beyondAscii = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            int value = HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]);
            if (value >= 0x20 && value != 0x7F) {
                scratch += static_cast<char>(value);
                beyondAscii = beyondAscii || value >= 0x80;
                i += 2;
                continue;
            }
        }
        scratch += text[i];
    }
    if (beyondAscii) {
        std::size_t firstInvalid = FirstInvalidUtf8(scratch);
        if (firstInvalid != scratch.size()) {
            scratch = ReplaceInvalidUtf8(scratch, firstInvalid);
        }
    }
    return scratch;
}

struct TSuffixHeaders {
    std::string_view userAgent;
    std::string_view referrer;
    std::string_view origin;
    std::string userAgentText;
    std::string referrerText;
    std::string originText;
};

// The "|User-Agent=...&Referer=..." part after an address. Some players write a '|' before every
// header instead ("|Referer=...|User-Agent=..."); values are percent-encoded either way, so that
// neither separator is part of one.
void ReadHeaderSuffix(std::string_view suffix, TSuffixHeaders& headers) {
    while (!suffix.empty()) {
        std::size_t separator = suffix.find_first_of("&|");
        std::string_view pair = suffix.substr(0, separator);
        suffix = separator == std::string_view::npos ? std::string_view() : suffix.substr(separator + 1);
        std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        std::string_view key = Trim(pair.substr(0, equals));
        std::string_view value = Trim(pair.substr(equals + 1));
        if (IsNoCase(key, "user-agent")) {
            headers.userAgent = PercentDecoded(value, headers.userAgentText);
        } else if (IsNoCase(key, "referer") || IsNoCase(key, "referrer")) {
            headers.referrer = PercentDecoded(value, headers.referrerText);
        } else if (IsNoCase(key, "origin")) {
            headers.origin = PercentDecoded(value, headers.originText);
        }
    }
}

std::string_view FirstOf(std::string_view first, std::string_view second, std::string_view third) {
    return !first.empty() ? first : !second.empty() ? second : third;
}


void CheckIsPlaylistAtAll(std::string_view bytes) {
    std::string_view content = bytes;
    while (!content.empty() &&
           (IsSpace(content.front()) || content.front() == '\r' || content.front() == '\n')) {
        content.remove_prefix(1);
    }
    if (content.empty()) {
        throw EPlaylistFormat("The file is empty.");
    }
    if (std::memchr(bytes.data(), '\0', std::min(bytes.size(), kBinaryProbe)) != nullptr) {
        throw EPlaylistFormat("The file holds binary data, not a playlist.");
    }
    if (content.front() == '<') {
        throw EPlaylistFormat("The file is a web page or an XML document, not a playlist.");
    }
}
} // namespace

std::string_view SchemeOf(std::string_view address) {
    if (address.empty() ||
        !((address[0] >= 'a' && address[0] <= 'z') || (address[0] >= 'A' && address[0] <= 'Z'))) {
        return {};
    }
    for (std::size_t i = 1; i < address.size(); ++i) {
        char c = address[i];
        if (c == ':') {
            return address.substr(0, i);
        }
        bool schemeChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '+' || c == '-' || c == '.';
        if (!schemeChar) {
            return {};
        }
    }
    return {};
}

bool IsPlayableAddress(std::string_view address) {
    // Nearly every address of a playlist, in the letter case nearly every file writes.
    if (address.starts_with("https://") || address.starts_with("http://")) {
        return true;
    }
    std::string_view scheme = SchemeOf(address);
    if (scheme.empty() || address.substr(scheme.size(), 3) != "://") {
        return false;
    }
    switch (scheme.size()) {
    case 3:
        return IsNoCase(scheme, "udp") || IsNoCase(scheme, "rtp") || IsNoCase(scheme, "mms");
    case 4:
        return IsNoCase(scheme, "http") || IsNoCase(scheme, "rtmp") || IsNoCase(scheme, "rtsp") ||
               IsNoCase(scheme, "mmsh");
    case 5:
        return IsNoCase(scheme, "https");
    default:
        return false;
    }
}

namespace {
// RFC 3986's removal of "." and ".." segments from a path.
std::string RemoveDotSegments(std::string_view path) {
    std::string out;
    while (!path.empty()) {
        if (path.starts_with("../")) {
            path.remove_prefix(3);
        } else if (path.starts_with("./")) {
            path.remove_prefix(2);
        } else if (path.starts_with("/./")) {
            path.remove_prefix(2);
        } else if (path == "/.") {
            path = "/";
        } else if (path.starts_with("/../") || path == "/..") {
            path = path.size() == 3 ? std::string_view("/") : path.substr(3);
            std::size_t slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (path == "." || path == "..") {
            path = {};
        } else {
            std::size_t next = path.find('/', 1);
            out += path.substr(0, next);
            path = next == std::string_view::npos ? std::string_view() : path.substr(next);
        }
    }
    return out;
}
} // namespace

std::string ResolveAddress(std::string_view address, std::string_view base) {
    if (base.empty() || !SchemeOf(address).empty()) {
        return std::string(address);
    }
    std::string_view scheme = SchemeOf(base);
    if (scheme.empty()) {
        return std::string(address);
    }
    std::string_view rest = base.substr(scheme.size() + 1);
    std::string_view authority;
    if (rest.starts_with("//")) {
        std::size_t stop = rest.find_first_of("/?#", 2);
        authority = rest.substr(0, stop);
        rest = stop == std::string_view::npos ? std::string_view() : rest.substr(stop);
    }
    std::string_view basePath = rest.substr(0, rest.find_first_of("?#"));
    std::string_view baseWithQuery = rest.substr(0, rest.find('#'));
    std::string prefix = std::string(scheme) + ":" + std::string(authority);
    if (address.starts_with("//")) {
        return std::string(scheme) + ":" + std::string(address);
    }
    if (address.empty()) {
        return prefix + std::string(baseWithQuery);
    }
    if (address[0] == '#') {
        return prefix + std::string(baseWithQuery) + std::string(address);
    }
    if (address[0] == '?') {
        return prefix + std::string(basePath) + std::string(address);
    }
    std::size_t tail = address.find_first_of("?#");
    std::string_view path = address.substr(0, tail);
    std::string_view query = tail == std::string_view::npos ? std::string_view() : address.substr(tail);
    std::string merged;
    if (path.starts_with("/")) {
        merged = std::string(path);
    } else if (!authority.empty() && basePath.empty()) {
        merged = "/" + std::string(path);
    } else {
        std::size_t slash = basePath.rfind('/');
        merged =
            (slash == std::string_view::npos ? std::string() : std::string(basePath.substr(0, slash + 1))) +
            std::string(path);
    }
    return prefix + RemoveDotSegments(merged) + std::string(query);
}

std::string PlaylistNameFor(const std::string& source) {
    std::string_view text = source;
    std::string_view scheme = SchemeOf(text);
    if (!scheme.empty() && text.substr(scheme.size(), 3) == "://") {
        std::string_view host = text.substr(scheme.size() + 3);
        host = host.substr(0, host.find_first_of("/?#"));
        std::size_t at = host.rfind('@');
        if (at != std::string_view::npos) {
            host.remove_prefix(at + 1);
        }
        if (host.starts_with("[")) {
            host = host.substr(0, host.find(']') + 1);
        } else {
            host = host.substr(0, host.find(':'));
        }
        if (!host.empty()) {
            return std::string(host);
        }
        return source;
    }
    std::size_t slash = text.rfind('/');
    std::string_view file = slash == std::string_view::npos ? text : text.substr(slash + 1);
    std::size_t dot = file.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        file = file.substr(0, dot);
    }
    return file.empty() ? source : std::string(file);
}

namespace {
// The reading of the lines into the playlist, with one kind of vector scan (see ScanLine).
[[gnu::always_inline]] inline void ReadLines(TPlaylist& playlist, std::string_view bytes,
                                             const std::string& baseAddress, TBlockScans scans) {
    TPending pending;
    std::string resolved;
    TSuffixHeaders suffix;
    // Lines with invalid UTF-8, made whole; kept until the entry they belong to is added.
    std::deque<std::string> repairedLines;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    TLineMasks masks;
    while (p < end) {
        const char* const lineStart = p;
        ScanLine(p, end, *p == '#', scans, masks);
        bool beyondAscii = masks.beyondAscii;
        const char* const lineEnd = masks.complete ? p + masks.length : FindLineEnd(p, end, beyondAscii);
        std::string_view line = Trim(std::string_view(p, static_cast<std::size_t>(lineEnd - p)));
        p = lineEnd;
        if (p < end) {
            p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
        }
        if (line.empty()) {
            continue;
        }
        // The masks describe the line from its first byte.
        bool masked = masks.complete && line.data() == lineStart;
        if (beyondAscii) {
            std::size_t firstInvalid = FirstInvalidUtf8(line);
            if (firstInvalid != line.size()) {
                repairedLines.push_back(ReplaceInvalidUtf8(line, firstInvalid));
                line = repairedLines.back();
                masked = false;
            }
        }
        if (line[0] == '#') {
            if (masked && line.size() >= 8 && std::memcmp(line.data(), "#EXTINF:", 8) == 0 &&
                ReadQuotedInfoLine(line.data(), 8, line.size(), masks, pending)) {
                continue;
            }
            if (IsDirective(line, "#EXTINF:", "#extinf:")) {
                ReadInfoLine(line.substr(8), pending);
            } else if (IsDirective(line, "#EXTGRP:", "#extgrp:")) {
                pending.extGroup = Trim(line.substr(8));
            } else if (IsDirective(line, "#EXTVLCOPT:", "#extvlcopt:")) {
                ReadOptionLine(line.substr(11), pending);
            } else if (IsDirective(line, "#EXTM3U", "#extm3u") && playlist.GuideAddress().empty()) {
                bool hasComma = false;
                std::string_view guide;
                ReadAttributes(
                    line.substr(7), hasComma, [&guide](std::string_view key, std::string_view value) {
                        if (guide.empty() && (IsNoCase(key, "url-tvg") || IsNoCase(key, "x-tvg-url"))) {
                            guide = Trim(value);
                        }
                    });
                playlist.SetGuideAddress(std::string(guide));
            }
            continue;
        }

        std::size_t bar = std::string_view::npos;
        if (masked) {
            const std::size_t found = NextBit(masks.bar, 0, line.size());
            bar = found == line.size() ? std::string_view::npos : found;
        } else {
            const char* barAt = FindFirstOf<'|'>(line.data(), line.data() + line.size());
            bar = barAt == line.data() + line.size() ? std::string_view::npos
                                                      : static_cast<std::size_t>(barAt - line.data());
        }
        std::string_view link = Trim(line.substr(0, bar));
        suffix.userAgent = {};
        suffix.referrer = {};
        suffix.origin = {};
        if (bar != std::string_view::npos) {
            ReadHeaderSuffix(line.substr(bar + 1), suffix);
        }
        if (!baseAddress.empty() && SchemeOf(link).empty()) {
            resolved = ResolveAddress(link, baseAddress);
            link = resolved;
        }
        if (link.empty() || !IsPlayableAddress(link)) {
            playlist.CountSkipped();
            pending.Clear();
            if (!repairedLines.empty()) {
                repairedLines.clear();
            }
            continue;
        }
        TPlaylistEntry entry;
        entry.link = link;
        entry.name = FirstOf(pending.name, pending.tvgName, link);
        entry.groups = Trim(!pending.groupTitle.empty() ? pending.groupTitle : pending.extGroup);
        entry.tvgId = pending.tvgId;
        entry.tvgName = pending.tvgName;
        entry.logo = pending.logo;
        // The address's own suffix is the most specific, then #EXTVLCOPT, then the #EXTINF's.
        entry.userAgent = FirstOf(suffix.userAgent, pending.optionUserAgent, pending.infoUserAgent);
        entry.referrer = FirstOf(suffix.referrer, pending.optionReferrer, pending.infoReferrer);
        entry.origin = FirstOf(suffix.origin, pending.optionOrigin, {});
        playlist.AddEntry(entry);
        pending.Clear();
        if (!repairedLines.empty()) {
            repairedLines.clear();
        }
    }
}

#ifdef VISTREL_M3U_VECTORS
void ReadLinesBaseline(TPlaylist& playlist, std::string_view bytes, const std::string& baseAddress) {
    ReadLines(playlist, bytes, baseAddress, TBlockScans{TScanSse2::Address, TScanSse2::Info});
}

[[gnu::target("avx2")]] void ReadLinesAvx2(TPlaylist& playlist, std::string_view bytes,
                                           const std::string& baseAddress) {
    ReadLines(playlist, bytes, baseAddress, TBlockScans{TScanAvx2::Address, TScanAvx2::Info});
}

[[gnu::target(VISTREL_AVX512)]] void ReadLinesAvx512(TPlaylist& playlist, std::string_view bytes,
                                                      const std::string& baseAddress) {
    ReadLines(playlist, bytes, baseAddress, TBlockScans{TScanAvx512::Address, TScanAvx512::Info});
}
#else
void ReadLinesBaseline(TPlaylist& playlist, std::string_view bytes, const std::string& baseAddress) {
    ReadLines(playlist, bytes, baseAddress, TBlockScans{TScanBytes::Address, TScanBytes::Info});
}
#endif
} // namespace

TVectorLevel SupportedVectorLevel() {
#ifdef VISTREL_M3U_VECTORS
    static const TVectorLevel supported = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
            return TVectorLevel::Avx512;
        }
        return __builtin_cpu_supports("avx2") ? TVectorLevel::Avx2 : TVectorLevel::Baseline;
    }();
    return supported;
#else
    return TVectorLevel::Baseline;
#endif
}

std::unique_ptr<TPlaylist> ReadM3u(std::string_view bytes, const std::string& name, const std::string& baseAddress,
                                   TVectorLevel level) {
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    CheckIsPlaylistAtAll(bytes);

    auto playlist = std::make_unique<TPlaylist>(name);
    playlist->ExpectTextSize(bytes.size());
    // A level this processor does not run would stop the program.
    switch (std::min(level, SupportedVectorLevel())) {
#ifdef VISTREL_M3U_VECTORS
    case TVectorLevel::Avx512:
        ReadLinesAvx512(*playlist, bytes, baseAddress);
        break;
    case TVectorLevel::Avx2:
        ReadLinesAvx2(*playlist, bytes, baseAddress);
        break;
#endif
    default:
        ReadLinesBaseline(*playlist, bytes, baseAddress);
        break;
    }
    playlist->Finish();
    if (playlist->EntryCount() == 0) {
        if (playlist->SkippedCount() > 0) {
            throw EPlaylistFormat("The file holds no stream address that can be played (" +
                                  std::to_string(playlist->SkippedCount()) + " skipped).");
        }
        throw EPlaylistFormat("The file holds no stream address.");
    }
    return playlist;
}

} // namespace vistrel
