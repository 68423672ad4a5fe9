/*
 * Small text helpers for the channel bar and its dialogs, each returning a new string built from
 * the view it is given.
 */
#include "presenters/ChannelCaptions.h"

namespace vistrel {

std::string GroupCaption(std::string_view name, int count) {
    std::string caption;
    // Room for " (", up to eleven characters of an int such as -2147483648, and ")".
    caption.reserve(name.size() + 16);
    caption.append(name);
    caption.append(" (");
    caption.append(std::to_string(count));
    caption.push_back(')');
    return caption;
}

std::string DoubleAmpersands(std::string_view text) {
    std::string doubled;
    doubled.reserve(text.size() + 4);
    for (char character : text) {
        doubled.push_back(character);
        if (character == '&') {
            doubled.push_back('&');
        }
    }
    return doubled;
}

namespace {
bool IsBlankOrControl(unsigned char character) {
    // Bytes 0 to 32 and DEL (127) count; the unsigned cast keeps bytes from 128 up, as in UTF-8
    // text, from counting as controls.
    return character <= ' ' || character == 0x7F;
}
} // namespace

std::string TrimBlanksAndControls(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlankOrControl(static_cast<unsigned char>(text[first]))) {
        ++first;
    }
    while (last > first && IsBlankOrControl(static_cast<unsigned char>(text[last - 1]))) {
        --last;
    }
    return std::string(text.substr(first, last - first));
}

} // namespace vistrel
