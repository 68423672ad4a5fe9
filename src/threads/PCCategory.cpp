/*
 * Keeps each category's name unique within its list and gives each category a thread pool, created
 * with the list as owner and freed with the category. New categories take a free "Category<n>"
 * name. Renaming checks for an exact clash first, then renames the pool after the name's letters,
 * digits and underscores.
 */
#include "threads/PCCategory.h"

#include "threads/PCActionList.h"
#include "threads/PCActionListErrors.h"
#include "threads/PCCategories.h"
#include "threads/PCText.h"
#include "threads/PCThreadPool.h"

#include <string>

namespace vistrel {
namespace {

// Keeps only ASCII letters, digits and underscores: "My Cat-2" gives "MyCat2ThreadPool", and the
// empty default name gives "ThreadPool".
std::u16string PoolName(const std::u16string& categoryName) {
    std::u16string name;
    for (const char16_t c : categoryName) {
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool digit = c >= u'0' && c <= u'9';
        if (letter || digit || c == u'_') {
            name += c;
        }
    }
    return name + u"ThreadPool";
}

bool NameUsed(const TPCCategories& collection, const std::u16string& name) {
    for (int i = 0; i < collection.Count(); ++i) {
        if (SameText(collection.Item(i).Name(), name)) {
            return true;
        }
    }
    return false;
}

} // namespace

// The new category is not yet in the collection here, so it cannot clash with itself; with
// Category1 and Category3 present it becomes Category2.
TPCCategory::TPCCategory(TPCCategories& collection) : collection_(collection) {
    for (int number = 1;; ++number) {
        std::u16string candidate = u"Category" + WideFromUtf8(std::to_string(number));
        if (!NameUsed(collection_, candidate)) {
            name_ = std::move(candidate);
            break;
        }
    }
    TPCCustomThreadedActionList& list = collection_.List();
    pool_ = std::make_unique<TPCThreadPool>(&list);
    pool_->SetSubComponent(true);
    pool_->SetOnException(list.OnException());
    if (collection_.Count() == 0 || !name_.empty()) {
        pool_->SetName(name_ + u"ThreadPool");
    }
}

TPCCategory::~TPCCategory() {
    pool_.reset();
}

void TPCCategory::Removing() {
    collection_.List().CategoryRemoved(name_);
}

void TPCCategory::SetName(const std::u16string& name) {
    for (int i = 0; i < collection_.Count(); ++i) {
        const TPCCategory& other = collection_.Item(i);
        // The comparison is exact, so "category1" may sit beside "Category1". The check runs
        // before anything changes, so a clash leaves the name and the pool as they were.
        if (&other != this && other.Name() == name) {
            throw EPCThreadedActionCategoryAlreadyExists("Category [" + Utf8FromWide(name) +
                                                         "] already exists");
        }
    }
    name_ = name;
    pool_->SetName(PoolName(name_));
}

std::u16string TPCCategory::DisplayName() const {
    return name_.empty() ? u"(No Category)" : name_;
}

} // namespace vistrel
