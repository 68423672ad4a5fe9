#pragma once

namespace vistrel {

class IPlayerFactory;

// Runs the program from module start-up to shutdown on an existing QApplication and returns the
// process exit code: 0 once the main window was closed, 1 when the player cannot be made.
int RunProgram(IPlayerFactory& playerFactory);

} // namespace vistrel
