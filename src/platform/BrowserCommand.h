#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vistrel::platform {

// The default web browser's command line: the handler of x-scheme-handler/http as GIO finds it by
// the XDG rules (the mimeapps.list files of every config and data folder, desktop-specific ones
// first, the older defaults.list, then the mimeinfo.cache of the application folders), written by
// CommandFromExecLine from its desktop entry's Exec line. None when no installed browser is set up.
std::optional<std::string> DefaultBrowserCommand();

// The command line of a desktop entry's Exec value (string escapes already undone): its program as
// a quoted absolute path (a bare name is looked up on the PATH), followed by its other arguments,
// each written by QuoteCommandArgument, with the field codes kept. None when the line cannot be
// split or its program is not found.
std::optional<std::string> CommandFromExecLine(const std::string& exec);

// One argument as the handler's command line writes it: as it is when it is not empty and holds no
// blank or double quote, else in double quotes with each double quote and backslash escaped by a
// backslash.
std::string QuoteCommandArgument(const std::string& argument);

// Reads back the arguments that follow the program in such a command line: blanks outside double
// quotes separate them; inside quotes \" and \\ stand for a quote and a backslash. An unclosed
// quote runs to the end of the text.
std::vector<std::string> SplitCommandArguments(const std::string& text);

} // namespace vistrel::platform
