/*
 * Converts between UTF-8 and UTF-16 without failing. DecodeUtf8 reads one code point at a time,
 * and WideFromUtf8 splits those above U+FFFF into surrogate pairs. Utf8FromWide joins valid pairs
 * back before encoding. SameText compares case-insensitively for ASCII letters only.
 */
#include "threads/PCText.h"

#include "platform/Utf8.h"

namespace vistrel {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one code point at Text[Index]; advances Index past it, or by one byte when malformed.
char32_t DecodeUtf8(std::string_view text, std::size_t& index) {
    const auto lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    int length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    // The lead byte fixes the length and keeps its payload bits, and each continuation byte adds
    // six bits. For E2 82 AC, E2 gives length 3 and payload 2, which then grows 2 → 0x82 → 0x20AC.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++index;
        return ReplacementCharacter;
    }
    // A sequence cut off by the end of the text skips only its lead byte.
    if (index + length > text.size()) {
        ++index;
        return ReplacementCharacter;
    }
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[index + i]);
        if (!IsContinuation(byte)) {
            ++index;
            return ReplacementCharacter;
        }
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        // On any failure only the lead byte is consumed, so the following bytes are decoded
        // afresh. C0 80 thus gives two U+FFFD: one from the overlong check and one from the stray
        // 0x80.
        ++index;
        return ReplacementCharacter;
    }
    index += length;
    return codePoint;
}

} // namespace

std::u16string WideFromUtf8(std::string_view text) {
    std::u16string result;
    // Each input byte yields at most one UTF-16 unit (four bytes give two), so the text's size is
    // enough.
    result.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        const char32_t codePoint = DecodeUtf8(text, index);
        if (codePoint >= 0x10000) {
            // For U+1F600, offset 0xF600 gives 0xD83D and 0xDE00.
            const char32_t offset = codePoint - 0x10000;
            result += static_cast<char16_t>(0xD800 + (offset >> 10));
            result += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        } else {
            result += static_cast<char16_t>(codePoint);
        }
    }
    return result;
}

std::string Utf8FromWide(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins the pair: 0xD83D, 0xDE00 gives (0x3D << 10) + 0x200 + 0x10000, which is
            // U+1F600.
            platform::AppendUtf8(result, 0x10000 + ((char32_t(unit) - 0xD800) << 10) +
                                             (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            platform::AppendUtf8(result, ReplacementCharacter);
        } else {
            platform::AppendUtf8(result, unit);
        }
    }
    return result;
}

bool SameText(std::u16string_view left, std::u16string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    const auto fold = [](char16_t unit) {
        // Only a to z are folded, so non-ASCII letters must match exactly.
        return unit >= u'a' && unit <= u'z' ? char16_t(unit - u'a' + u'A') : unit;
    };
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (fold(left[i]) != fold(right[i])) {
            return false;
        }
    }
    return true;
}

} // namespace vistrel
