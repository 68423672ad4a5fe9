#pragma once

#include "platform/SystemQueries.h"
#include "system/FileElementDataCache.h"

#include <string>

namespace vistrel {

// Starts the default web browser with the arguments of its command line, the link in place of
// its field codes (or last, when it has none). Nothing happens when no browser is set up, and a
// text starting with '-' is refused, because the browser would read it as one of its own options.
// Returns whether a browser was started.
bool OpenInBrowser(const std::string& link);
bool OpenInBrowser(const std::string& link, const platform::ISystemQueries& system,
                   TFileElementDataCache& cache);

} // namespace vistrel
