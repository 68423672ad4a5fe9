/*
 * Turns the program's arguments into a TCommandLine and prepares the texts and paths that main
 * needs. ParseCommandLine makes one pass, treating dash-led arguments as options until "--".
 * ResolvePlaylistArgument is then applied to each playlist the parse kept.
 */
#include "app/CommandLine.h"

#include <filesystem>
#include <system_error>

namespace vistrel {

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    TCommandLine result;
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            if (argument == "--help" || argument == "-h") {
                // The first of --help and --version wins, as most programs do.
                if (result.Action == TCommandLine::TAction::Run) {
                    result.Action = TCommandLine::TAction::Help;
                }
            } else if (argument == "--version") {
                if (result.Action == TCommandLine::TAction::Run) {
                    result.Action = TCommandLine::TAction::Version;
                }
            } else {
                // An unknown option makes the whole line wrong, whatever else it asks.
                result.Action = TCommandLine::TAction::Unknown;
                result.UnknownOption = argument;
                result.Playlists.clear();
                return result;
            }
        } else if (!argument.empty()) {
            result.Playlists.push_back(argument);
        }
    }
    // Help and Version keep no playlists: "a.m3u --help b.m3u" gives Help and an empty list.
    if (result.Action != TCommandLine::TAction::Run) {
        result.Playlists.clear();
    }
    return result;
}

std::string ResolvePlaylistArgument(const std::string& argument) {
    // Anything containing "://" is taken as an address and passed through untouched.
    if (argument.find("://") != std::string::npos) {
        return argument;
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    // If making the path absolute fails, the argument comes back as given. Otherwise
    // lexically_normal drops "." and ".." parts without looking at the disk, so "x/../a.m3u" in
    // the working folder /w becomes "/w/a.m3u".
    return error ? argument : absolute.lexically_normal().string();
}

std::string UsageText(const std::string& programName) {
    return "Usage: " + programName + " [OPTION]... [PLAYLIST]...\n"
           "Find and watch television channels broadcast over the internet.\n"
           "\n"
           "Each PLAYLIST is an M3U or M3U8 file, or an http:// or https:// address of one;\n"
           "the window opens them when it is shown. While the program runs, starting it again\n"
           "opens the playlists in the running window.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n";
}

std::string VersionText() {
    return std::string("Vistrel ") + VISTREL_VERSION + "\n";
}

} // namespace vistrel
