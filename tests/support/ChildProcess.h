#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vistrel::test {

// Runs the work in a forked copy of this test process and returns the text it returned; none when
// the child failed (an exception, a crash). For libraries that read their environment once per
// process, such as GIO with the XDG folders: each call starts from this process, which never uses
// them itself, so every case sees the environment it set up. The work must not use test
// assertions, whose results would stay in the child.
std::optional<std::string> RunInChildProcess(const std::function<std::string()>& work);

} // namespace vistrel::test
