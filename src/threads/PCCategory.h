#pragma once

#include <memory>
#include <string>

namespace vistrel {

class TPCCategories;
class TPCThreadPool;

// A named category of an action list with its own thread pool, which the list's actions of this
// category share when they ask for it. The empty name is the list's default category.
class TPCCategory {
public:
    // Named "Category<n>" with the lowest n from 1 that no other category of the collection uses.
    explicit TPCCategory(TPCCategories& collection);
    ~TPCCategory();
    TPCCategory(const TPCCategory&) = delete;
    TPCCategory& operator=(const TPCCategory&) = delete;

    const std::u16string& Name() const { return name_; }
    // Raises EPCThreadedActionCategoryAlreadyExists when another category has exactly this name;
    // a name differing only in letter case is accepted.
    void SetName(const std::u16string& name);
    // The name, or "(No Category)" for the default category.
    std::u16string DisplayName() const;

    TPCThreadPool* ThreadPool() const { return pool_.get(); }
    TPCCategories& Collection() const { return collection_; }

private:
    friend class TPCCategories;

    // Tells the list that the category goes, while it can still be found, so that its actions move
    // to the default category.
    void Removing();

    TPCCategories& collection_;
    std::u16string name_;
    std::unique_ptr<TPCThreadPool> pool_;
};

} // namespace vistrel
