/*
 * Starts reading countries.xml and categories.xml on two std::async threads as soon as the object
 * is built, and hands each table over through its future. The program's instance sits in a
 * function-local static: StartReadingDirectoryAhead creates one only when none is held, and
 * TakeDirectoryReadAhead moves it out.
 */
#include "core/DirectoryReadAhead.h"

#include "core/DirectoryFiles.h"
#include "core/FileAccessLog.h"

#include <utility>

namespace vistrel {

namespace {
std::unique_ptr<TDirectoryReadAhead>& Started() {
    static std::unique_ptr<TDirectoryReadAhead> readAhead;
    return readAhead;
}
} // namespace

TDirectoryReadAhead::TDirectoryReadAhead(std::string programFolder) : programFolder_(std::move(programFolder)) {
    std::string countriesPath = programFolder_ + kCountriesFileName;
    std::string categoriesPath = programFolder_ + kCategoriesFileName;
    ReportFileAccess(FileAccess::Read, countriesPath);
    ReportFileAccess(FileAccess::Read, categoriesPath);
    // The threads hold nothing of this object but their results.
    countries_ = std::async(std::launch::async, [countriesPath] {
        CountryTable countries;
        ReadCountriesFile(countriesPath, countries);
        // Sorting happens on the reading thread, so the caller gets a sorted table.
        SortCountries(countries);
        return countries;
    });
    categories_ = std::async(std::launch::async, [categoriesPath] {
        CategoryTable categories;
        ReadCategoriesFile(categoriesPath, categories);
        return categories;
    });
}

TDirectoryReadAhead::CountryTable TDirectoryReadAhead::TakeCountries() {
    return countries_.get();
}

TDirectoryReadAhead::CategoryTable TDirectoryReadAhead::TakeCategories() {
    return categories_.get();
}

void StartReadingDirectoryAhead(const std::string& programFolder) {
    if (!Started()) {
        Started() = std::make_unique<TDirectoryReadAhead>(programFolder);
    }
}

std::unique_ptr<TDirectoryReadAhead> TakeDirectoryReadAhead() {
    // Moving out leaves the slot null, so a second take returns nothing and a later start may
    // create a fresh one.
    return std::move(Started());
}

} // namespace vistrel
