/*
 * Copies format up to each "%s", then the next value; once either runs out the rest is copied as
 * is, so "a%sb%s" with the one value "X" gives "aXb%s".
 */
#include "core/Placeholders.h"

namespace vistrel {

std::string FillPlaceholders(std::string_view format, const std::vector<std::string_view>& values) {
    std::string text;
    size_t next = 0;
    size_t from = 0;
    for (;;) {
        const size_t at = format.find("%s", from);
        if (at == std::string_view::npos || next == values.size()) {
            break;
        }
        text.append(format.substr(from, at - from));
        text.append(values[next++]);
        from = at + 2;
    }
    text.append(format.substr(from));
    return text;
}

} // namespace vistrel
