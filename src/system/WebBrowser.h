#pragma once

#include "platform/SystemQueries.h"
#include "system/FileElementDataCache.h"

#include <string>

namespace vistrel {

// What became of a link handed to the web browser.
enum class TBrowserStart {
    Started,   // a browser, or xdg-open, runs with the link
    Refused,   // the link starts with '-': a browser would read it as one of its own options
    NoBrowser, // neither a default browser nor xdg-open could be started
};

// Starts the default web browser with the arguments of its command line, the link in place of
// its field codes (or last, when it has none). When the desktop names no browser, or the one it
// names cannot be started, the link goes to xdg-open, which knows the desktops that keep their
// default elsewhere.
TBrowserStart OpenInBrowser(const std::string& link);
TBrowserStart OpenInBrowser(const std::string& link, const platform::ISystemQueries& system,
                            TFileElementDataCache& cache);

} // namespace vistrel
