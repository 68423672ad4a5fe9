#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vistrel {

[[noreturn]] void ThrowListIndex(int index, std::size_t count, const std::string& listName);

// Throws std::out_of_range naming the list and the valid range when the index lies outside it.
// Inline and without building the name first: lists are read by index on every paint and search.
inline void CheckListIndex(int index, std::size_t count, std::string_view listName) {
    if (index < 0 || static_cast<std::size_t>(index) >= count) [[unlikely]] {
        ThrowListIndex(index, count, std::string(listName));
    }
}

// The same for a list with a name of its own, named as `kind "name"`.
inline void CheckListIndex(int index, std::size_t count, std::string_view kind, const std::string& name) {
    if (index < 0 || static_cast<std::size_t>(index) >= count) [[unlikely]] {
        ThrowListIndex(index, count, std::string(kind) + " \"" + name + "\"");
    }
}

} // namespace vistrel
