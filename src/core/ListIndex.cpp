/*
 * Out-of-line message builder for the inline checks; an empty list gets its own wording, as count
 * - 1 would wrap.
 */
#include "core/ListIndex.h"

#include <stdexcept>

namespace vistrel {

void ThrowListIndex(int index, std::size_t count, const std::string& listName) {
    std::string range =
        count == 0 ? std::string("the list is empty") : "valid indices are 0 to " + std::to_string(count - 1);
    throw std::out_of_range("List index " + std::to_string(index) + " out of bounds in " + listName + ": " + range);
}

} // namespace vistrel
