#include "core/CaseFolding.h"
#include "core/TextCompare.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace vistrel {

std::string FoldCase(std::string_view text) {
    bool ascii = true;
    for (char character : text) {
        if (static_cast<unsigned char>(character) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Links are nearly always ASCII, whose folding is plain lower case; spare them ICU's round trip.
    if (ascii) {
        return AsciiLowered(text);
    }
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    std::string folded;
    unicode.toUTF8String(folded);
    return folded;
}

} // namespace vistrel
