#pragma once

#include <string>
#include <vector>

namespace vistrel {

class IPlayerFactory;

// Runs the program from module start-up to shutdown on an existing QApplication and returns the
// process exit code: 0 once the main window was closed, 1 when the player cannot be made. While
// another copy runs on the same data folder, it only hands its command line to that copy and
// returns 0. The playlists (absolute file paths or addresses) are opened once the window is shown,
// or handed to the copy that runs.
int RunProgram(IPlayerFactory& playerFactory, const std::vector<std::string>& playlists = {});

} // namespace vistrel
