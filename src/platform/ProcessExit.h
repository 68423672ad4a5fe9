#pragma once

namespace vistrel::platform {

// Ends the process at once with the exit code: no destructors, exit handlers or buffered output
// run, so nothing of the program's state is saved.
[[noreturn]] void EndProcessNow(int exitCode);

} // namespace vistrel::platform
