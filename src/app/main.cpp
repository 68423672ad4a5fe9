#include "app/CommandLine.h"
#include "app/Program.h"
#include "services/UpdateService.h"
#include "ui/MpvPlayerFactory.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Before any window-system object: --help and --version work without a display.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const vistrel::TCommandLine commandLine = vistrel::ParseCommandLine(arguments);
    std::string programName = argc > 0 && argv[0][0] != '\0' ? argv[0] : "vistrel";
    programName.erase(0, programName.rfind('/') + 1);
    switch (commandLine.Action) {
    case vistrel::TCommandLine::TAction::Help:
        std::fputs(vistrel::UsageText(programName).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case vistrel::TCommandLine::TAction::Version:
        std::fputs(vistrel::VersionText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case vistrel::TCommandLine::TAction::Unknown:
        std::fprintf(stderr, "%s: unknown option '%s'\n%s", programName.c_str(),
                     commandLine.UnknownOption.c_str(), vistrel::UsageText(programName).c_str());
        return 2;
    case vistrel::TCommandLine::TAction::Run:
        break;
    }
    std::vector<std::string> playlists;
    for (const std::string& playlist : commandLine.Playlists) {
        playlists.push_back(vistrel::ResolvePlaylistArgument(playlist));
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName("Vistrel");
    QApplication::setApplicationVersion(VISTREL_VERSION);
    // Tests that run the built program point its update check at a server of their own on this
    // machine; a program started by a user never has it set.
    if (const char* manifestUrl = std::getenv("VISTREL_TEST_UPDATE_MANIFEST_URL")) {
        vistrel::TUpdateServiceOptions options = vistrel::TUpdateServiceOptions::ForThisProgram();
        options.ManifestUrl = manifestUrl;
        vistrel::UseUpdateServiceOptions(std::move(options));
    }
    vistrel::TMpvPlayerFactory playerFactory;
    return vistrel::RunProgram(playerFactory, playlists);
}
