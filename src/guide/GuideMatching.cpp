/*
 * Reduces a channel name to a key by case folding it and keeping only the characters that are not
 * white space, punctuation, control or format characters.
 */
#include "guide/GuideMatching.h"

#include "core/CaseFolding.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace vistrel {

std::string GuideMatchKey(std::string_view name) {
    const std::string folded = FoldCase(name);
    std::string key;
    key.reserve(folded.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(folded.data());
    const auto length = static_cast<int32_t>(folded.size());
    int32_t at = 0;
    while (at < length) {
        const int32_t begin = at;
        UChar32 character = 0;
        U8_NEXT(bytes, at, length, character);
        // U8_NEXT yields a negative value for an ill-formed byte sequence, which is dropped.
        if (character < 0) {
            continue;
        }
        if (u_isUWhiteSpace(character) || u_ispunct(character) || u_charType(character) == U_CONTROL_CHAR ||
            u_charType(character) == U_FORMAT_CHAR) {
            continue;
        }
        // Each kept character is copied as its original folded bytes.
        key.append(folded, static_cast<size_t>(begin), static_cast<size_t>(at - begin));
    }
    return key;
}

} // namespace vistrel
