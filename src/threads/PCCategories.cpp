#include "threads/PCCategories.h"

#include "threads/PCCategory.h"

namespace vistrel {

TPCCategories::TPCCategories(TPCCustomThreadedActionList& list) : list_(list) {}

TPCCategories::~TPCCategories() {
    Clear();
}

TPCCategory& TPCCategories::Add() {
    items_.push_back(std::make_unique<TPCCategory>(*this));
    return *items_.back();
}

void TPCCategories::Delete(int index) {
    // Still listed while its actions move away, so that they can find it to release its pool.
    items_.at(static_cast<std::size_t>(index))->Removing();
    items_.erase(items_.begin() + index);
}

void TPCCategories::Clear() {
    while (!items_.empty()) {
        Delete(Count() - 1);
    }
}

} // namespace vistrel
