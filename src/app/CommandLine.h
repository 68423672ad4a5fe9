#pragma once

#include <string>
#include <vector>

namespace vistrel {

// What the program's command line asks for.
struct TCommandLine {
    enum class TAction {
        // Start the window and open the playlists given.
        Run,
        Help,
        Version,
        // An option the program does not know: the usage goes to standard error.
        Unknown,
    };
    TAction Action = TAction::Run;
    // Playlist files and addresses, in the order given.
    std::vector<std::string> Playlists;
    // The first option not understood.
    std::string UnknownOption;
};

// Reads the arguments after the program's name. "--" ends the options: what follows is a file
// even when it starts with a dash. A lone "-" is a file name too.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// A playlist argument as the running copy needs it, whatever its working folder: addresses as
// given, files with their absolute path.
std::string ResolvePlaylistArgument(const std::string& argument);

// The text --help prints, naming the program as it was started.
std::string UsageText(const std::string& programName);

// "Vistrel <version>".
std::string VersionText();

} // namespace vistrel
