#pragma once

namespace vistrel {

// Errors that escape background work's completion handlers and synchronised calls are shown to
// the user in an error box owned by no window.
void InstallApplicationErrorBox();

} // namespace vistrel
