#include "threads/PCIndexedObjectList.h"

#include "threads/Exception.h"

#include <string>
#include <utility>

namespace vistrel {

TPCIndexedObjectList::~TPCIndexedObjectList() {
    Clear();
}

int TPCIndexedObjectList::IndexOf(const void* Key) const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == Key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::unique_ptr<TPCObject> TPCIndexedObjectList::Put(const void* Key, std::unique_ptr<TPCObject> Value) {
    const int index = IndexOf(Key);
    if (index >= 0) {
        std::swap(values_[static_cast<std::size_t>(index)], Value);
        return Value;
    }
    keys_.reserve(keys_.size() + 1);
    values_.reserve(values_.size() + 1);
    keys_.push_back(Key);
    values_.push_back(std::move(Value));
    return nullptr;
}

TPCObject* TPCIndexedObjectList::Find(const void* Key) const {
    const int index = IndexOf(Key);
    return index >= 0 ? values_[static_cast<std::size_t>(index)].get() : nullptr;
}

std::unique_ptr<TPCObject> TPCIndexedObjectList::Extract(const void* Key) {
    const int index = IndexOf(Key);
    return index >= 0 ? ExtractAt(index) : nullptr;
}

std::unique_ptr<TPCObject> TPCIndexedObjectList::ExtractAt(int Index) {
    if (Index < 0 || Index >= Count()) {
        throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
    }
    const auto position = static_cast<std::size_t>(Index);
    std::unique_ptr<TPCObject> value = std::move(values_[position]);
    keys_.erase(keys_.begin() + Index);
    values_.erase(values_.begin() + Index);
    return value;
}

void TPCIndexedObjectList::Clear() {
    while (!keys_.empty()) {
        ExtractAt(0);
    }
}

} // namespace vistrel
