#include "system/WebBrowser.h"

#include "platform/BrowserCommand.h"
#include "system/CommandLine.h"
#include "system/FileElement.h"

#include <optional>
#include <vector>

namespace vistrel {

namespace {

// Expands the desktop entry field codes of one argument; none when the argument is dropped. The
// link is inserted as it is and never read for codes itself, so its own %20 or %u stay, and an
// argument that is just %u is exactly the link, blanks and all.
std::optional<std::string> ExpandFieldCodes(const std::string& argument, const std::string& link,
                                            bool& linkGiven) {
    if (argument == "%i" || argument == "%c" || argument == "%k") {
        return std::nullopt;
    }
    std::string expanded;
    bool hadCode = false;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] != '%' || i + 1 == argument.size()) {
            expanded += argument[i];
            continue;
        }
        char code = argument[++i];
        if (code == '%') {
            expanded += '%';
        } else if (code == 'u' || code == 'U' || code == 'f' || code == 'F') {
            expanded += link;
            linkGiven = true;
        } else {
            hadCode = true;
        }
    }
    // An argument made of unknown codes alone would reach the browser as an empty link.
    if (expanded.empty() && hadCode) {
        return std::nullopt;
    }
    return expanded;
}

// The browser's arguments: those of its command line after the program, where the file element
// ends it, with the field codes expanded; the link goes last when no code asks for it.
std::vector<std::string> BrowserArguments(const std::string& command, const std::string& link) {
    std::string quoted = QuoteCommandLine(command);
    std::vector<std::string> arguments;
    bool linkGiven = false;
    for (const std::string& argument :
         platform::SplitCommandArguments(quoted.substr(RemoveArguments(quoted).size()))) {
        if (auto expanded = ExpandFieldCodes(argument, link, linkGiven)) {
            arguments.push_back(std::move(*expanded));
        }
    }
    if (!linkGiven) {
        arguments.push_back(link);
    }
    return arguments;
}

} // namespace

TBrowserStart OpenInBrowser(const std::string& link) {
    return OpenInBrowser(link, platform::GetSystemQueries(), GetFileDataCache());
}

TBrowserStart OpenInBrowser(const std::string& link, const platform::ISystemQueries& system,
                            TFileElementDataCache& cache) {
    if (!link.empty() && link.front() == '-') {
        return TBrowserStart::Refused;
    }
    if (std::optional<std::string> command = system.DefaultBrowserCommand()) {
        TFileElement browser(*command, system, cache);
        if (!browser.FileName().empty() &&
            system.StartDetached(browser.FileName(), BrowserArguments(*command, link))) {
            return TBrowserStart::Started;
        }
    }
    if (std::optional<std::string> opener = system.SearchPath("xdg-open")) {
        if (system.StartDetached(*opener, {link})) {
            return TBrowserStart::Started;
        }
    }
    return TBrowserStart::NoBrowser;
}

} // namespace vistrel
