#include "threads/PCText.h"

#include "platform/Utf8.h"

namespace vistrel {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

bool IsContinuation(unsigned char Byte) {
    return (Byte & 0xC0) == 0x80;
}

// Decodes one code point at Text[Index]; advances Index past it, or by one byte when malformed.
char32_t DecodeUtf8(std::string_view Text, std::size_t& Index) {
    const auto lead = static_cast<unsigned char>(Text[Index]);
    if (lead < 0x80) {
        ++Index;
        return lead;
    }
    int length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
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
        ++Index;
        return ReplacementCharacter;
    }
    if (Index + length > Text.size()) {
        ++Index;
        return ReplacementCharacter;
    }
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(Text[Index + i]);
        if (!IsContinuation(byte)) {
            ++Index;
            return ReplacementCharacter;
        }
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++Index;
        return ReplacementCharacter;
    }
    Index += length;
    return codePoint;
}

} // namespace

std::u16string WideFromUtf8(std::string_view Text) {
    std::u16string result;
    result.reserve(Text.size());
    std::size_t index = 0;
    while (index < Text.size()) {
        const char32_t codePoint = DecodeUtf8(Text, index);
        if (codePoint >= 0x10000) {
            const char32_t offset = codePoint - 0x10000;
            result += static_cast<char16_t>(0xD800 + (offset >> 10));
            result += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        } else {
            result += static_cast<char16_t>(codePoint);
        }
    }
    return result;
}

std::string Utf8FromWide(std::u16string_view Text) {
    std::string result;
    result.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char16_t unit = Text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 &&
            Text[i + 1] <= 0xDFFF) {
            platform::AppendUtf8(result, 0x10000 + ((char32_t(unit) - 0xD800) << 10) +
                                             (char32_t(Text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            platform::AppendUtf8(result, ReplacementCharacter);
        } else {
            platform::AppendUtf8(result, unit);
        }
    }
    return result;
}

bool SameText(std::u16string_view Left, std::u16string_view Right) {
    if (Left.size() != Right.size()) {
        return false;
    }
    const auto fold = [](char16_t Unit) {
        return Unit >= u'a' && Unit <= u'z' ? char16_t(Unit - u'a' + u'A') : Unit;
    };
    for (std::size_t i = 0; i < Left.size(); ++i) {
        if (fold(Left[i]) != fold(Right[i])) {
            return false;
        }
    }
    return true;
}

} // namespace vistrel
