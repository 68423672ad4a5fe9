#pragma once

#include "core/Category.h"
#include "core/Country.h"

#include <future>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {

// The two read-only directory files, countries.xml and categories.xml, read on threads of their
// own while the start-up waits for the player library, which takes about as long to open. The
// directory takes them in when it is made; until then, or if it never is, they only sit in memory.
class TDirectoryReadAhead {
public:
    using CountryTable = std::vector<std::unique_ptr<TCountry>>;
    using CategoryTable = std::vector<std::unique_ptr<TCategory>>;

    // Reports both reads, in that order, and starts them. The folder ends with '/'.
    // Going away waits for a reading still going on (the futures of std::async do) and drops what
    // it read.
    explicit TDirectoryReadAhead(std::string programFolder);
    TDirectoryReadAhead(const TDirectoryReadAhead&) = delete;
    TDirectoryReadAhead& operator=(const TDirectoryReadAhead&) = delete;

    const std::string& ProgramFolder() const { return programFolder_; }

    // Each waits for its file and can be called once. The countries come sorted by name, as the
    // directory keeps them. A file that cannot be read gives an empty table; a failure of the
    // reading itself, such as running out of memory, is thrown here.
    CountryTable TakeCountries();
    CategoryTable TakeCategories();

private:
    std::string programFolder_;
    std::future<CountryTable> countries_;
    std::future<CategoryTable> categories_;
};

// The program's read-ahead: started once, after another running copy has had the chance to take
// over this start, and taken by the directory when it is made (GetChannelManager).
void StartReadingDirectoryAhead(const std::string& programFolder);
// The started read-ahead, now the caller's; none when none was started or it was taken before.
std::unique_ptr<TDirectoryReadAhead> TakeDirectoryReadAhead();

} // namespace vistrel
