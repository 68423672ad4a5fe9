#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vistrel::platform {

// The command line of the desktop's default handler for the MIME type, from the XDG mimeapps.list
// files and the Exec line of the chosen desktop entry: its program as a quoted absolute path,
// followed by its other arguments, each written by QuoteCommandArgument, with the field codes kept. None when
// no installed handler is set up.
std::optional<std::string> DefaultHandlerCommand(const std::string& mimeType);

// The default web browser's command line: the handler of x-scheme-handler/http.
std::optional<std::string> DefaultBrowserCommand();

// One argument as the handler's command line writes it: as it is when it is not empty and holds no
// blank or double quote, else in double quotes with each double quote and backslash escaped by a
// backslash.
std::string QuoteCommandArgument(const std::string& argument);

// Reads back the arguments that follow the program in such a command line: blanks outside double
// quotes separate them; inside quotes \" and \\ stand for a quote and a backslash. An unclosed
// quote runs to the end of the text.
std::vector<std::string> SplitCommandArguments(const std::string& text);

} // namespace vistrel::platform
