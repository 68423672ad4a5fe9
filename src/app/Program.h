#pragma once

namespace vistrel {

class IPlayerFactory;

// Runs the program from module start-up to shutdown on an existing QApplication and returns the
// process exit code: 0 once the main window was closed, 1 when the player cannot be made. While
// another copy runs on the same data folder, it only hands its command line to that copy and
// returns 0.
int RunProgram(IPlayerFactory& playerFactory);

} // namespace vistrel
