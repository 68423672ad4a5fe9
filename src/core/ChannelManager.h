#pragma once

#include "core/Category.h"
#include "core/Channel.h"
#include "core/ChannelList.h"
#include "core/Country.h"
#include "core/DirectoryReadAhead.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {

// The channel directory: countries (sorted by name) and categories from the read-only files beside
// the program, the user's own channels and favourites from the data folder. The user's two files
// are rewritten after every change to their list; nothing is written when the directory goes away.
// Main thread only.
class TChannelManager {
public:
    using DataFolderSource = std::function<std::string()>;

    // Loads countries.xml, custom.xml, favorites.xml and categories.xml, in that order. The program
    // folder and the data folder end with '/'; the data folder is asked for anew at every read
    // and write of the user's files. The two files of the program folder are taken from a
    // read-ahead of that folder when one is given, and read here otherwise.
    TChannelManager(std::string programFolder, DataFolderSource dataFolder,
                    std::unique_ptr<TDirectoryReadAhead> readAhead = nullptr);
    TChannelManager(const TChannelManager&) = delete;
    TChannelManager& operator=(const TChannelManager&) = delete;

    // Indices are zero-based; one outside 0 to count - 1 throws std::out_of_range.
    int CountryCount() const { return static_cast<int>(countries_.size()); }
    TCountry& Countries(int index) const;
    int CategoryCount() const { return static_cast<int>(categories_.size()); }
    TCategory& Categories(int index) const;
    int CustomChannelCount() const { return customChannels_.Count(); }
    TChannel& CustomChannels(int index) const { return customChannels_.Items(index); }
    int FavoriteCount() const { return favorites_.Count(); }
    TChannel& Favorites(int index) const { return favorites_.Items(index); }

    // True when some favourite has the same link without regard to letter case; names are not
    // compared.
    bool IsFavorite(const TChannel& channel) const;

    // Appends an empty category and raises OnCategoryAdded; categories.xml is never written.
    void AddCategory(const std::string& name);
    // Appends the channel as given, raises OnChannelAdded, then rewrites custom.xml.
    void AddCustomChannel(const std::string& name, const std::string& link);
    // Appends a copy of the channel (no duplicate check), rewrites favorites.xml and returns the copy.
    TChannel& AddFavorite(const TChannel& channel);
    // Destroy that very object if it is listed, then rewrite the file in any case.
    void RemoveCustomChannel(TChannel& channel);
    void RemoveFavorite(TChannel& channel);

    // Raised synchronously inside AddCategory and AddCustomChannel; an empty handler is skipped.
    std::function<void(TChannelManager& sender, TCategory& category)> OnCategoryAdded;
    std::function<void(TChannelManager& sender, TChannel& channel)> OnChannelAdded;

private:
    std::string CustomChannelsPath() const;
    std::string FavoritesPath() const;
    // A file that cannot be written stays as it was and the change stays in memory, silently. A
    // file that could not be read is first copied aside, and stays untouched while that fails.
    void Save(const std::string& path, const TChannelList& channels, bool& keepBeforeWrite);

    std::string programFolder_;
    DataFolderSource dataFolder_;
    std::vector<std::unique_ptr<TCategory>> categories_;
    std::vector<std::unique_ptr<TCountry>> countries_;
    TChannelList customChannels_;
    TChannelList favorites_;
    // The favourites' links case-folded, in the order of favorites_.
    std::vector<std::string> foldedFavoriteLinks_;
    // The user's file was there but could not be read: its list started empty, and its first
    // rewrite would lose the channels it holds.
    bool keepCustomChannelsFile_ = false;
    bool keepFavoritesFile_ = false;
};

// The program's directory, created and loaded on the first call from the program folder and the
// settings' data folder, taking the started read-ahead of the program folder if there is one.
TChannelManager& GetChannelManager();
// Destroys the directory at program exit, and a read-ahead it never took; writes nothing. Safe when
// it was never created.
void DestroyChannelManager();
bool ChannelManagerExists();

} // namespace vistrel
