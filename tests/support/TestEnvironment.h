#pragma once

namespace vistrel::test {

// Points every test program at folders of the build tree before any test runs: the user's data and
// configuration folders (so no test can touch the real user's files), the fixtures and the folder
// of the built program. The fixture and program folders a caller set
// already are kept.
void PrepareTestEnvironment();

} // namespace vistrel::test
