/*
 * Wraps _exit, which skips atexit handlers and stdio flushing.
 */
#include "platform/ProcessExit.h"

#include <unistd.h>

namespace vistrel::platform {

void EndProcessNow(int exitCode) {
    ::_exit(exitCode);
}

} // namespace vistrel::platform
