#pragma once

#include <optional>
#include <string>

namespace vistrel::platform {

// The command line of the desktop's default handler for the MIME type, from the XDG mimeapps.list
// files and the Exec line of the chosen desktop entry: its program as a quoted absolute path,
// followed by its other arguments with the field codes kept. None when no installed handler is
// set up.
std::optional<std::string> DefaultHandlerCommand(const std::string& mimeType);

// The default web browser's command line: the handler of x-scheme-handler/http.
std::optional<std::string> DefaultBrowserCommand();

} // namespace vistrel::platform
