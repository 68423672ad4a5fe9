/*
 * Keeps one item per case-folded path; each lookup of a known path reads the file's attributes
 * again and reloads the item only when its spelling, size or last-write time has changed.
 */
#include "system/FileElementDataCache.h"

#include "system/CaseInsensitive.h"

#include <cmath>

namespace vistrel {

namespace {

constexpr double kUnixEpochDays = 25569.0; // 1 January 1970 counted from 30 December 1899
constexpr double kNanosecondsPerDay = 86400.0 * 1e9;
constexpr double kMillisecondsPerDay = 86400.0 * 1e3;

double ToDays(std::int64_t nanoseconds) {
    // Whole seconds and the rest apart, so that the fraction keeps its precision.
    std::int64_t seconds = nanoseconds / 1'000'000'000;
    // Both parts truncate toward zero, so for times before 1970 they are negative together and
    // still add up; 1.5 s after the epoch gives 25569 + 1/86400 + 0.5/86400 days.
    std::int64_t rest = nanoseconds % 1'000'000'000;
    return kUnixEpochDays + static_cast<double>(seconds) / 86400.0 +
           static_cast<double>(rest) / kNanosecondsPerDay;
}

} // namespace

TFileElementDataCache::TFileElementDataCache(const platform::ISystemQueries& system,
                                             const TFolderTable& folders)
    : system_(system), folders_(folders), byPath_(512) {}

const TFileElementData& TFileElementDataCache::Lookup(const std::string& path) {
    if (path.empty()) {
        return blank_;
    }
    std::string key = FoldCaseKey(path);
    if (auto found = byPath_.find(key); found != byPath_.end()) {
        TFileElementData& item = *found->second;
        std::optional<platform::TFileAttributes> attributes = system_.ReadFileAttributes(path);
        // When the attributes cannot be read, the stored values are returned as they are.
        if (!attributes) {
            return item;
        }
        // On a file system that tells letter case apart, the other spelling may be another file.
        if (item.Path != path || attributes->Size != item.Size ||
            std::fabs(ToDays(attributes->LastWriteNanoseconds) - item.LastWriteTime) * kMillisecondsPerDay >=
                1.0) {
            // The item is refilled in place, so references handed out earlier see the new values.
            Load(item, path, attributes);
        }
        return item;
    }
    TFileElementData& item = items_.emplace_back();
    Load(item, path, system_.ReadFileAttributes(path));
    byPath_.emplace(std::move(key), &item);
    return item;
}

void TFileElementDataCache::Load(TFileElementData& item, const std::string& path,
                                 const std::optional<platform::TFileAttributes>& attributes) {
    item.Path = path;
    // Display paths are collapsed with the folder table as it is now; before the table is filled
    // they stay unchanged.
    item.DisplayPath = folders_.Collapse(path);
    // Without attributes the size is -1 and LastWriteTime keeps its previous value, which is 0 for
    // a new item.
    item.Size = attributes ? attributes->Size : -1;
    if (attributes) {
        item.LastWriteTime = ToDays(attributes->LastWriteNanoseconds);
    }
    if (std::optional<platform::TVersionTexts> texts = system_.ReadVersionTexts(path)) {
        item.FileDescription = texts->FileDescription;
        item.FileVersion = texts->FileVersion;
        item.CompanyName = texts->CompanyName;
    }
}

TFileElementDataCache& GetFileDataCache() {
    static TFileElementDataCache cache(platform::GetSystemQueries(), GetFolderTable());
    return cache;
}

} // namespace vistrel
