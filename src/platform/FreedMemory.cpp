/*
 * Asks glibc's malloc_trim to return unused heap memory to the system.
 */
#include "platform/FreedMemory.h"

#include <malloc.h>

namespace vistrel::platform {

void ReturnFreedMemory() {
    ::malloc_trim(0);
}

} // namespace vistrel::platform
