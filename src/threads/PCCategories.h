#pragma once

#include <memory>
#include <vector>

namespace vistrel {

class TPCCategory;
class TPCCustomThreadedActionList;

// The categories of an action list, in the order they were added; owned by the list.
class TPCCategories {
public:
    explicit TPCCategories(TPCCustomThreadedActionList& list);
    // Removes every category, last first.
    ~TPCCategories();
    TPCCategories(const TPCCategories&) = delete;
    TPCCategories& operator=(const TPCCategories&) = delete;

    TPCCategory& Add();
    // Moves the category's actions to the default category, then frees it and its pool.
    void Delete(int index);
    void Clear();

    int Count() const { return static_cast<int>(items_.size()); }
    TPCCategory& Item(int index) const { return *items_.at(static_cast<std::size_t>(index)); }
    TPCCustomThreadedActionList& List() const { return list_; }

private:
    TPCCustomThreadedActionList& list_;
    std::vector<std::unique_ptr<TPCCategory>> items_;
};

} // namespace vistrel
