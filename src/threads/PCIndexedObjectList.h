#pragma once

#include "threads/PCObject.h"

#include <memory>
#include <vector>

namespace vistrel {

// Pairs of key and object, in the order they were added; keys are compared by identity. The list
// owns its objects: what leaves it (Extract, a replaced value) goes to the caller, Clear frees the
// rest. It has no lock; its user serialises access.
class TPCIndexedObjectList {
public:
    TPCIndexedObjectList() = default;
    ~TPCIndexedObjectList();
    TPCIndexedObjectList(const TPCIndexedObjectList&) = delete;
    TPCIndexedObjectList& operator=(const TPCIndexedObjectList&) = delete;

    // Replaces the value of Key when present and returns the old one; otherwise appends the pair.
    std::unique_ptr<TPCObject> Put(const void* key, std::unique_ptr<TPCObject> value);
    TPCObject* Find(const void* key) const;
    // Removes the pair of Key and returns its value; null when Key is absent.
    std::unique_ptr<TPCObject> Extract(const void* key);
    // Removes pair Index; raises Exception when Index is outside the list.
    std::unique_ptr<TPCObject> ExtractAt(int index);
    // Frees every value, first pair first.
    void Clear();
    int Count() const { return static_cast<int>(keys_.size()); }

private:
    int IndexOf(const void* key) const;

    std::vector<const void*> keys_;
    std::vector<std::unique_ptr<TPCObject>> values_;
};

} // namespace vistrel
