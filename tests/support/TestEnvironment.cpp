/*
 * Sets the test environment variables from build-time macros: the XDG folders are always replaced,
 * while the fixture and program folders are set only when unset (overwrite 0).
 */
#include "support/TestEnvironment.h"

#include <cstdlib>

namespace vistrel::test {

void PrepareTestEnvironment() {
    const int replace = 1;
    const int keep = 0;
    setenv("XDG_DATA_HOME", VISTREL_TEST_HOME "/share", replace);
    setenv("XDG_CONFIG_HOME", VISTREL_TEST_HOME "/config", replace);
    setenv("XDG_CACHE_HOME", VISTREL_TEST_HOME "/cache", replace);
    setenv("VISTREL_FIXTURES", VISTREL_TEST_FIXTURES, keep);
    setenv("VISTREL_PROGRAM_DIR", VISTREL_TEST_PROGRAM_DIR, keep);
}

} // namespace vistrel::test
