#pragma once

#include <string>

namespace vistrel::platform {

// The well-known folders the file element's folder table asks for, named after the Windows
// special folders they stand for so that another platform layer can answer each of them.
enum class SpecialFolder {
    DesktopDirectory,
    System,
    Fonts,
    Windows,
    AppData,
    Favorites,
    ProgramFiles,
    CommonStartup,
    CommonPrograms,
    CommonStartMenu,
    Startup,
    Programs,
    StartMenu,
    LocalAppData,
    Recent,
    InternetCache,
    Temporary,
    CommonTemplates,
    CommonVideo,
    CommonMusic,
    CommonPictures,
    CommonDocuments,
    CommonDesktopDirectory,
    CommonAppData,
    CommonFavorites,
    MyMusic,
    MyPictures,
    MyVideo,
    NetHood,
    PrintHood,
    SendTo,
    Templates,
    Profile,
    Profiles,
};

// The folder on this system that plays the part of the given one, without a trailing '/'; empty
// when the system has no such folder. Read from the XDG base and user directories, $HOME and
// $TMPDIR at the moment of the call.
std::string SpecialFolderPath(SpecialFolder folder);

} // namespace vistrel::platform
