/*
 * Builds the default browser's command line as one string and reads its arguments back.
 * DefaultBrowserCommand asks GIO for the http handler's Exec line. CommandFromExecLine splits that
 * line with SplitExecLine, resolves the program through AbsoluteProgram, and writes each further
 * argument with QuoteCommandArgument. SplitCommandArguments undoes that quoting, so the two must
 * keep the same escape rules.
 */
#include "platform/BrowserCommand.h"

#include "platform/DesktopEntry.h"
#include "platform/PathSearch.h"

#include <gio/gio.h>
#include <memory>

namespace vistrel::platform {

namespace {

// A leading '%' means the first word is a field code rather than a program. An absolute path is
// returned without checking that it exists; a bare name depends on the PATH search, which may give
// none.
std::optional<std::string> AbsoluteProgram(const std::string& program) {
    if (program.empty() || program.front() == '%') {
        return std::nullopt;
    }
    if (program.front() == '/') {
        return program;
    }
    return FindProgramOnPath(program);
}

// Releases a GObject reference when the scope ends.
struct TGObjectRelease {
    // unique_ptr calls this only for a non-null pointer, so a missing handler needs no unref.
    void operator()(gpointer object) const { g_object_unref(object); }
};

} // namespace

std::optional<std::string> DefaultBrowserCommand() {
    std::unique_ptr<GAppInfo, TGObjectRelease> browser(g_app_info_get_default_for_uri_scheme("http"));
    if (!browser) {
        return std::nullopt;
    }
    // The text belongs to the GAppInfo; it is copied into CommandFromExecLine's std::string
    // argument before the unique_ptr releases the object.
    const char* exec = g_app_info_get_commandline(browser.get());
    return exec == nullptr ? std::nullopt : CommandFromExecLine(exec);
}

std::optional<std::string> CommandFromExecLine(const std::string& exec) {
    auto arguments = SplitExecLine(exec);
    if (!arguments) {
        return std::nullopt;
    }
    // front() relies on SplitExecLine returning none instead of an empty list.
    auto program = AbsoluteProgram(arguments->front());
    // A quote inside the program's path could not be told apart from the end of its quoting.
    if (!program || program->find('"') != std::string::npos) {
        return std::nullopt;
    }
    // The program is always quoted, blanks or not: /usr/bin/browser becomes "/usr/bin/browser" in
    // quotes.
    std::string command = "\"" + *program + "\"";
    for (std::size_t i = 1; i < arguments->size(); ++i) {
        command += " " + QuoteCommandArgument((*arguments)[i]);
    }
    return command;
}

std::string QuoteCommandArgument(const std::string& argument) {
    // "%u" stays as it is; "a b" becomes "a b" in quotes; an empty argument becomes a pair of
    // quotes, so it survives a round trip through SplitCommandArguments.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
        return argument;
    }
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::vector<std::string> SplitCommandArguments(const std::string& text) {
    std::vector<std::string> arguments;
    std::string argument;
    bool inArgument = false;
    bool inQuotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inQuotes) {
            if (c == '"') {
                inQuotes = false;
            } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                argument += text[++i];
            } else {
                argument += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inArgument) {
                arguments.push_back(std::move(argument));
                argument.clear();
            }
            inArgument = false;
        } else if (c == '"') {
            inQuotes = true;
            inArgument = true;
        } else {
            argument += c;
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

} // namespace vistrel::platform
