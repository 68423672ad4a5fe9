/*
 * Replaces the leading well-known folder of a path by a placeholder for display. The constructor
 * makes rows with placeholders and empty folders, Fill asks the system for each folder, Clear
 * empties them again, and Collapse tries the rows in order. A row with an empty folder never
 * matches, so before Fill or after Clear paths come back unchanged.
 */
#include "system/FolderTable.h"

#include "system/CaseInsensitive.h"

#include <array>

namespace vistrel {

namespace {

using platform::SpecialFolder;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Where a row's folder comes from: a special folder as it is, or one of the two temporary
// folders computed from a special folder.
enum class Source { Special, WindowsTemp, ProfileTemp };

// One row of the fixed table: the placeholder, how its folder is derived, and the special folder
// asked for.
struct TRowSource {
    const char* Placeholder;
    Source Kind;
    SpecialFolder Folder;
};

// Row i here becomes row i of the table, which Fill relies on. The order is the search order, so a
// folder that lies inside another, as %system% and %temp% lie inside %windows%, must come before
// it.
constexpr std::array<TRowSource, 36> kRows = {{
    {"%desktopdirectory%", Source::Special, SpecialFolder::DesktopDirectory},
    {"%system%", Source::Special, SpecialFolder::System},
    {"%fonts%", Source::Special, SpecialFolder::Fonts},
    {"%temp%", Source::WindowsTemp, SpecialFolder::Windows},
    {"%windows%", Source::Special, SpecialFolder::Windows},
    {"%appdata%", Source::Special, SpecialFolder::AppData},
    {"%favorites%", Source::Special, SpecialFolder::Favorites},
    // The all-users programs menu, like "%common_programs%": searched before it, so that row and
    // "%common_startup%" below it never apply.
    {"%cmnprogfiles%", Source::Special, SpecialFolder::CommonPrograms},
    {"%program_files%", Source::Special, SpecialFolder::ProgramFiles},
    {"%common_startup%", Source::Special, SpecialFolder::CommonStartup},
    {"%common_programs%", Source::Special, SpecialFolder::CommonPrograms},
    {"%cmnstartmenu%", Source::Special, SpecialFolder::CommonStartMenu},
    {"%startupmenu%", Source::Special, SpecialFolder::Startup},
    {"%programsmenu%", Source::Special, SpecialFolder::Programs},
    {"%startmenu%", Source::Special, SpecialFolder::StartMenu},
    {"%localappdata%", Source::Special, SpecialFolder::LocalAppData},
    {"%recent%", Source::Special, SpecialFolder::Recent},
    {"%inetcache%", Source::Special, SpecialFolder::InternetCache},
    {"%profiletemp%", Source::ProfileTemp, SpecialFolder::Temporary},
    {"%cmntempl%", Source::Special, SpecialFolder::CommonTemplates},
    {"%cmnvideo%", Source::Special, SpecialFolder::CommonVideo},
    {"%cmnmusic%", Source::Special, SpecialFolder::CommonMusic},
    {"%cmnpics%", Source::Special, SpecialFolder::CommonPictures},
    {"%cmndocs%", Source::Special, SpecialFolder::CommonDocuments},
    {"%cmndesktop%", Source::Special, SpecialFolder::CommonDesktopDirectory},
    {"%cmnappdata%", Source::Special, SpecialFolder::CommonAppData},
    {"%cmnfavorites%", Source::Special, SpecialFolder::CommonFavorites},
    {"%music%", Source::Special, SpecialFolder::MyMusic},
    {"%pics%", Source::Special, SpecialFolder::MyPictures},
    {"%video%", Source::Special, SpecialFolder::MyVideo},
    {"%nethood%", Source::Special, SpecialFolder::NetHood},
    {"%printhood%", Source::Special, SpecialFolder::PrintHood},
    {"%sendto%", Source::Special, SpecialFolder::SendTo},
    {"%templ%", Source::Special, SpecialFolder::Templates},
    {"%profile%", Source::Special, SpecialFolder::Profile},
    {"%profiles%", Source::Special, SpecialFolder::Profiles},
}};

// A folder is matched as a whole folder name, so trailing separators are dropped. A root folder
// would claim every path and is left out.
std::string Normalized(std::string folder) {
    while (!folder.empty() && IsSeparator(folder.back())) {
        folder.pop_back();
    }
    return folder;
}

} // namespace

TFolderTable::TFolderTable() {
    rows_.reserve(kRows.size());
    for (const TRowSource& source : kRows) {
        rows_.push_back({source.Placeholder, {}});
    }
}

void TFolderTable::Fill(const platform::ISystemQueries& system) {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        // Every kind asks the system first; the two temporary kinds use the answer as their base
        // folder.
        std::string folder = system.SpecialFolderPath(kRows[i].Folder);
        switch (kRows[i].Kind) {
        case Source::Special:
            break;
        case Source::WindowsTemp:
            if (!folder.empty()) {
                // A Windows folder of C:\Windows gives C:\Windows\Temp; an unknown Windows folder
                // leaves the row empty rather than yielding a bare \Temp.
                folder = Normalized(folder) + "\\Temp";
            }
            break;
        case Source::ProfileTemp:
            if (std::string trimmed = Normalized(folder); !trimmed.empty()) {
                // The temporary folder is expanded to its long form so that it can match the long
                // paths that file names are resolved to; if that fails, the trimmed form is kept.
                folder = system.LongPathName(trimmed).value_or(trimmed);
            }
            break;
        }
        // Trailing separators are dropped once here, so that the boundary test in Collapse
        // compares whole folder names.
        rows_[i].Folder = Normalized(folder);
    }
}

void TFolderTable::Clear() {
    for (TRow& row : rows_) {
        row.Folder.clear();
    }
}

std::string TFolderTable::Collapse(std::string_view path) const {
    for (const TRow& row : rows_) {
        if (row.Folder.empty()) {
            continue;
        }
        // Example: with %system% at C:\Windows\System32, c:\windows\system32\drivers\x.sys becomes
        // %system%\drivers\x.sys; the rest keeps its leading separator.
        std::optional<std::size_t> length = MatchPrefixIgnoringCase(path, row.Folder);
        // The folder must end where a folder name ends: the home folder /home/ann does not
        // start /home/anne/x.
        if (length && (*length == path.size() || IsSeparator(path[*length]))) {
            return row.Placeholder + std::string(path.substr(*length));
        }
    }
    return std::string(path);
}

TFolderTable& GetFolderTable() {
    // A function-local static, created on the first call; Fill and Clear change this one table.
    static TFolderTable table;
    return table;
}

void InitializeFolderTable() {
    GetFolderTable().Fill(platform::GetSystemQueries());
}

void FinalizeFolderTable() {
    GetFolderTable().Clear();
}

std::string CollapseFolders(std::string_view path) {
    return GetFolderTable().Collapse(path);
}

} // namespace vistrel
