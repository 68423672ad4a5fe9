#pragma once

#include "platform/SystemQueries.h"
#include "system/FileElementData.h"
#include "system/FolderTable.h"

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

namespace vistrel {

// Size, last-write time, version texts and display path of the files seen so far, so that the
// version information of a file is read again only when the file has changed.
class TFileElementDataCache {
public:
    TFileElementDataCache(const platform::ISystemQueries& system, const TFolderTable& folders);
    TFileElementDataCache(const TFileElementDataCache&) = delete;
    TFileElementDataCache& operator=(const TFileElementDataCache&) = delete;

    // The item for the path, created or refreshed; the cache keeps it until it is destroyed.
    // Paths that differ only in letter case share one item. The empty path gives a blank item.
    const TFileElementData& Lookup(const std::string& path);

private:
    void Load(TFileElementData& item, const std::string& path,
              const std::optional<platform::TFileAttributes>& attributes);

    const platform::ISystemQueries& system_;
    const TFolderTable& folders_;
    std::deque<TFileElementData> items_; // a deque keeps the items where they are as it grows
    std::unordered_map<std::string, TFileElementData*> byPath_;
    TFileElementData blank_;
};

// The process-wide cache on this machine's system and folder table, created on first use.
TFileElementDataCache& GetFileDataCache();

} // namespace vistrel
