#pragma once

namespace vistrel {

class IPlayerFactory;

// Runs the program from module start-up to shutdown on an existing QApplication and returns the
// process exit code.
int RunProgram(IPlayerFactory& playerFactory);

} // namespace vistrel
