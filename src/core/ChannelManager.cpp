/*
 * Loads the directory's four lists at construction and keeps the favourites' links case-folded in
 * a parallel vector, so a lookup need not fold every favourite again. Countries and categories
 * come from a read-ahead made for the same program folder, or else from reading the files here.
 * The user's two files are read from the data folder after their temporary leftovers are removed.
 * Each change to custom channels or favourites is followed by Save, which copies an unreadable
 * file aside once before its first rewrite. One instance lives in a function-local static, created
 * on demand by GetChannelManager and dropped by DestroyChannelManager.
 */
#include "core/ChannelManager.h"
#include "core/TextCompare.h"

#include "core/CaseFolding.h"
#include "core/DirectoryFiles.h"
#include "core/DirectoryReadAhead.h"
#include "core/FileAccessLog.h"
#include "core/ListIndex.h"
#include "core/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/FileCopy.h"
#include "platform/Folders.h"
#include "platform/LocalTime.h"

#include <string_view>
#include <utility>

namespace vistrel {

namespace {
constexpr const char* kCustomChannelsFile = "custom.xml";
constexpr const char* kFavoritesFile = "favorites.xml";

// A byte of 0x80 or above starts or continues a multi-byte UTF-8 sequence, so text without such a
// byte is plain ASCII.
bool IsAscii(std::string_view text) {
    for (char character : text) {
        if (static_cast<unsigned char>(character) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Whether ASCII text, lower-cased, equals the already folded text.
bool EqualsAsciiLowerCase(std::string_view text, std::string_view folded) {
    // Lower-casing ASCII keeps one byte per byte, so a difference in length already means no
    // match.
    if (text.size() != folded.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (AsciiLower(text[i]) != folded[i]) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<TChannelManager>& Instance() {
    static std::unique_ptr<TChannelManager> instance;
    return instance;
}
} // namespace

TChannelManager::TChannelManager(std::string programFolder, DataFolderSource dataFolder,
                                 std::unique_ptr<TDirectoryReadAhead> readAhead)
    : programFolder_(std::move(programFolder)), dataFolder_(std::move(dataFolder)),
      customChannels_("custom channels"), favorites_("favorites") {
    // A read-ahead made for another program folder holds that folder's lists, so it is dropped and
    // the files are read here instead.
    if (readAhead && readAhead->ProgramFolder() != programFolder_) {
        readAhead.reset();
    }
    if (readAhead) {
        // Taken as they are: only the branch that reads the file calls SortCountries.
        countries_ = readAhead->TakeCountries();
    } else {
        std::string countriesPath = programFolder_ + kCountriesFileName;
        ReportFileAccess(FileAccess::Read, countriesPath);
        ReadCountriesFile(countriesPath, countries_);
        SortCountries(countries_);
    }

    std::string customPath = CustomChannelsPath();
    // What a write killed half-way left behind; a whole file is always in place of the old one.
    platform::RemoveLeftoverTemporaryFiles(customPath);
    ReportFileAccess(FileAccess::Read, customPath);
    // True only when ReadChannelsFile returns false and a regular file is there. A missing file
    // loses nothing, but an unreadable one is copied aside by Save before its first rewrite.
    keepCustomChannelsFile_ =
        !ReadChannelsFile(customPath, customChannels_) && platform::IsRegularFile(customPath);

    std::string favoritesPath = FavoritesPath();
    platform::RemoveLeftoverTemporaryFiles(favoritesPath);
    ReportFileAccess(FileAccess::Read, favoritesPath);
    keepFavoritesFile_ =
        !ReadChannelsFile(favoritesPath, favorites_) && platform::IsRegularFile(favoritesPath);
    // Built right after the favourites load, so that index i refers to the same favourite in both
    // lists; IsFavorite and RemoveFavorite rely on that.
    foldedFavoriteLinks_.reserve(static_cast<size_t>(favorites_.Count()));
    for (int i = 0; i < favorites_.Count(); ++i) {
        foldedFavoriteLinks_.push_back(FoldCase(favorites_.Items(i).Link()));
    }

    if (readAhead) {
        categories_ = readAhead->TakeCategories();
    } else {
        std::string categoriesPath = programFolder_ + kCategoriesFileName;
        ReportFileAccess(FileAccess::Read, categoriesPath);
        ReadCategoriesFile(categoriesPath, categories_);
    }
}

TCountry& TChannelManager::Countries(int index) const {
    CheckListIndex(index, countries_.size(), "countries");
    return *countries_[static_cast<size_t>(index)];
}

TCategory& TChannelManager::Categories(int index) const {
    CheckListIndex(index, categories_.size(), "categories");
    return *categories_[static_cast<size_t>(index)];
}

bool TChannelManager::IsFavorite(const TChannel& channel) const {
    if (foldedFavoriteLinks_.empty()) {
        return false;
    }
    std::string_view link = channel.Link();
    // The channel bar asks this for every channel it shows: an ASCII link, the usual case, is
    // compared in place instead of being folded into a new string first.
    if (IsAscii(link)) {
        for (const std::string& favorite : foldedFavoriteLinks_) {
            if (EqualsAsciiLowerCase(link, favorite)) {
                return true;
            }
        }
        return false;
    }
    // Non-ASCII links are folded once and compared as whole strings, because full folding can
    // change the byte count.
    std::string folded = FoldCase(link);
    for (const std::string& favorite : foldedFavoriteLinks_) {
        if (favorite == folded) {
            return true;
        }
    }
    return false;
}

void TChannelManager::AddCategory(const std::string& name) {
    categories_.push_back(std::make_unique<TCategory>(name));
    TCategory& category = *categories_.back();
    if (OnCategoryAdded) {
        OnCategoryAdded(*this, category);
    }
}

void TChannelManager::AddCustomChannel(const std::string& name, const std::string& link) {
    TChannel& channel = customChannels_.Add(name, link);
    if (OnChannelAdded) {
        OnChannelAdded(*this, channel);
    }
    // Rewritten only after the handler returns. If the handler throws, the channel stays in the
    // list and the file is not rewritten.
    Save(CustomChannelsPath(), customChannels_, keepCustomChannelsFile_);
}

TChannel& TChannelManager::AddFavorite(const TChannel& channel) {
    // Fold first: if it throws, the two lists stay in step.
    std::string folded = FoldCase(channel.Link());
    // Reserved before the channel is added, so the later push_back cannot throw and leave
    // favorites_ one entry longer than the folded links.
    foldedFavoriteLinks_.reserve(foldedFavoriteLinks_.size() + 1);
    TChannel& favorite = favorites_.Add(channel.Name(), channel.Link());
    foldedFavoriteLinks_.push_back(std::move(folded));
    Save(FavoritesPath(), favorites_, keepFavoritesFile_);
    return favorite;
}

void TChannelManager::RemoveCustomChannel(TChannel& channel) {
    customChannels_.Remove(channel);
    Save(CustomChannelsPath(), customChannels_, keepCustomChannelsFile_);
}

void TChannelManager::RemoveFavorite(TChannel& channel) {
    // Searched by address to find the index into foldedFavoriteLinks_. A channel that is not a
    // favourite changes nothing but still causes a rewrite.
    for (int i = 0; i < favorites_.Count(); ++i) {
        if (&favorites_.Items(i) == &channel) {
            foldedFavoriteLinks_.erase(foldedFavoriteLinks_.begin() + i);
            favorites_.Remove(channel);
            break;
        }
    }
    Save(FavoritesPath(), favorites_, keepFavoritesFile_);
}

std::string TChannelManager::CustomChannelsPath() const {
    // The data folder is asked for each time, so a changed setting takes effect at the next read
    // or write.
    return dataFolder_() + kCustomChannelsFile;
}

std::string TChannelManager::FavoritesPath() const {
    return dataFolder_() + kFavoritesFile;
}

void TChannelManager::Save(const std::string& path, const TChannelList& channels, bool& keepBeforeWrite) {
    if (keepBeforeWrite) {
        // When the copy aside fails, the file is left alone and the flag stays set, so the next
        // Save tries the copy again.
        if (!KeepUnreadableFile(path, platform::LocalDateTimeStamp())) {
            return;
        }
        keepBeforeWrite = false;
    }
    ReportFileAccess(FileAccess::Write, path);
    WriteChannelsFile(path, channels);
}

TChannelManager& GetChannelManager() {
    std::unique_ptr<TChannelManager>& instance = Instance();
    if (!instance) {
        instance = std::make_unique<TChannelManager>(
            platform::ProgramFolder(), [] { return GetSettings().DataFolder(); }, TakeDirectoryReadAhead());
    }
    return *instance;
}

void DestroyChannelManager() {
    Instance().reset();
    TakeDirectoryReadAhead().reset();
}

bool ChannelManagerExists() {
    return Instance() != nullptr;
}

} // namespace vistrel
