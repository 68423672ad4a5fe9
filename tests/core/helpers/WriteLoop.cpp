// Changes one of the user's files step after step until it is killed, the way the program rewrites
// them: write-loop custom|favorites|settings <data folder> <program folder> <first step>. The data
// folder of the settings is the one under XDG_DATA_HOME. Writes one byte to its output once the
// files are read and the loop begins.

#include "../WriteSequence.h"

#include "core/ChannelManager.h"
#include "core/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace vistrel;

namespace {
void SignalStarted() {
    char started = 's';
    if (::write(STDOUT_FILENO, &started, 1) != 1) {
        std::_Exit(3);
    }
}

[[noreturn]] void LoopChannels(bool favorites, const std::string& dataFolder,
                               const std::string& programFolder, long step) {
    TChannelManager manager(programFolder, [dataFolder] { return dataFolder; });
    // The loop goes on from the state the files hold; anything else is a fault to report.
    test::ChannelSteps expected;
    while (expected.Step() < step) {
        expected.Next();
    }
    bool holds = favorites ? expected.Holds(manager.FavoriteCount(),
                                            [&](int i) -> const TChannel& { return manager.Favorites(i); })
                           : expected.Holds(manager.CustomChannelCount(), [&](int i) -> const TChannel& {
                                 return manager.CustomChannels(i);
                             });
    if (!holds) {
        std::fprintf(stderr, "the file does not hold step %ld\n", step);
        std::_Exit(2);
    }
    SignalStarted();
    for (;;) {
        ++step;
        if (test::StepRemovesChannel(step)) {
            if (favorites && manager.FavoriteCount() > 0) {
                manager.RemoveFavorite(manager.Favorites(0));
            } else if (!favorites && manager.CustomChannelCount() > 0) {
                manager.RemoveCustomChannel(manager.CustomChannels(0));
            }
        } else if (favorites) {
            manager.AddFavorite(TChannel(std::to_string(step), test::StepLink(step)));
        } else {
            manager.AddCustomChannel(std::to_string(step), test::StepLink(step));
        }
    }
}

[[noreturn]] void LoopSettings(long step) {
    TSettings settings;
    SignalStarted();
    for (;;) {
        test::ApplySettingsStep(++step, settings);
        settings.SaveObject(settings);
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s custom|favorites|settings DATA PROGRAM STEP\n", argv[0]);
        return 1;
    }
    const std::string kind = argv[1];
    const long step = std::strtol(argv[4], nullptr, 10);
    if (kind == "settings") {
        LoopSettings(step);
    }
    LoopChannels(kind == "favorites", argv[2], argv[3], step);
}
