#pragma once

#include "platform/SystemQueries.h"

#include <string>

namespace vistrel {

// The steps that take a command line, as Windows stores references to programs, apart.

// Puts double quotes around the program part of an unquoted command line: up to and including the
// first of the extensions .exe, .dll, .ocx, .sys, .drv that occurs (tried in that order), or around
// the whole text when none occurs. A text that starts with a quote is returned as it is.
std::string QuoteCommandLine(const std::string& text);

// Drops the arguments: everything from the first space outside double quotes on, that space
// included. A trailing space is dropped too.
std::string RemoveArguments(const std::string& text);

// Removes the double quotes around a text that starts and ends with one.
std::string UnquoteSpaces(const std::string& text);

// Replaces every %NAME% whose variable is set by its value; other percent signs stay.
std::string ExpandEnvironmentVariables(const std::string& text, const platform::ISystemQueries& system);

// Replaces the device path at the start of a native path (such as \Device\HarddiskVolume1) by the
// drive name behind it (C:). The device path must end where a folder name ends, so that volume 1
// does not claim volume 10. Unchanged when no present drive matches.
std::string DeviceToDrivePath(const std::string& text, const platform::ISystemQueries& system);

} // namespace vistrel
