/*
 * Keeps the pairs in two parallel vectors, keys_ and values_, always of equal length and order.
 * Lookups scan linearly through IndexOf, and every removal, Clear included, goes through
 * ExtractAt.
 */
#include "threads/PCIndexedObjectList.h"

#include "threads/Exception.h"

#include <string>
#include <utility>

namespace vistrel {

TPCIndexedObjectList::~TPCIndexedObjectList() {
    Clear();
}

// Compares pointers only. The first match is the only one, since Put never appends a key that is
// already present.
int TPCIndexedObjectList::IndexOf(const void* key) const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::unique_ptr<TPCObject> TPCIndexedObjectList::Put(const void* key, std::unique_ptr<TPCObject> value) {
    const int index = IndexOf(key);
    if (index >= 0) {
        std::swap(values_[static_cast<std::size_t>(index)], value);
        return value;
    }
    // Both vectors grow before either push_back, so an allocation failure throws before anything
    // is added and the two vectors never differ in length.
    keys_.reserve(keys_.size() + 1);
    values_.reserve(values_.size() + 1);
    keys_.push_back(key);
    values_.push_back(std::move(value));
    return nullptr;
}

TPCObject* TPCIndexedObjectList::Find(const void* key) const {
    const int index = IndexOf(key);
    return index >= 0 ? values_[static_cast<std::size_t>(index)].get() : nullptr;
}

std::unique_ptr<TPCObject> TPCIndexedObjectList::Extract(const void* key) {
    const int index = IndexOf(key);
    return index >= 0 ? ExtractAt(index) : nullptr;
}

std::unique_ptr<TPCObject> TPCIndexedObjectList::ExtractAt(int index) {
    if (index < 0 || index >= Count()) {
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    }
    const auto position = static_cast<std::size_t>(index);
    // The object is moved out before the erase, which would otherwise destroy it.
    std::unique_ptr<TPCObject> value = std::move(values_[position]);
    keys_.erase(keys_.begin() + index);
    values_.erase(values_.begin() + index);
    return value;
}

void TPCIndexedObjectList::Clear() {
    while (!keys_.empty()) {
        ExtractAt(0);
    }
}

} // namespace vistrel
