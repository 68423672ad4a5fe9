#pragma once

#include <cstddef>
#include <string>

namespace vistrel {

// Throws std::out_of_range naming the list and the valid range when the index lies outside it.
void CheckListIndex(int index, std::size_t count, const std::string& listName);

} // namespace vistrel
