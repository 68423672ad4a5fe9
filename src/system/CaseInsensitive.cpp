/*
 * Compares and keys UTF-8 texts without regard to letter case: ICU decodes one character at a time
 * and folds it, and the folded code points are then compared or encoded again.
 */
#include "system/CaseInsensitive.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace vistrel {

namespace {

// One character of a text: its folded code point, or -1 with its bytes for an invalid sequence.
struct TUnit {
    UChar32 folded;
    std::string_view bytes;
};

TUnit NextUnit(std::string_view text, std::size_t& index) {
    std::size_t start = index;
    UChar32 c = 0;
    // U8_NEXT moves index past one character; for an invalid sequence it sets c negative and still
    // moves on, so the skipped bytes are kept to be matched as they are.
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, text.size(), c);
    return {c < 0 ? -1 : u_foldCase(c, U_FOLD_CASE_DEFAULT), text.substr(start, index - start)};
}

} // namespace

std::optional<std::size_t> MatchPrefixIgnoringCase(std::string_view text, std::string_view prefix) {
    std::size_t textIndex = 0;
    std::size_t prefixIndex = 0;
    while (prefixIndex < prefix.size()) {
        if (textIndex == text.size()) {
            return std::nullopt;
        }
        TUnit expected = NextUnit(prefix, prefixIndex);
        TUnit actual = NextUnit(text, textIndex);
        // An invalid sequence on either side compares by bytes, so it never equals a valid
        // character.
        bool same = expected.folded < 0 || actual.folded < 0 ? expected.bytes == actual.bytes
                                                             : expected.folded == actual.folded;
        if (!same) {
            return std::nullopt;
        }
    }
    // The count is of the text's own bytes, not the prefix's: "ÄB" against "äbc" gives 3, the two
    // bytes of ä plus b.
    return textIndex;
}

std::string FoldCaseKey(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        TUnit unit = NextUnit(text, index);
        if (unit.folded < 0) {
            key.append(unit.bytes);
            continue;
        }
        char buffer[U8_MAX_LENGTH];
        std::size_t length = 0;
        [[maybe_unused]] UBool failed = false;
        U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, sizeof buffer, unit.folded, failed);
        key.append(buffer, length);
    }
    return key;
}

} // namespace vistrel
