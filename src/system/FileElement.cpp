/*
 * Resolves a text that names a file to a full path and copies the file's size and version texts
 * from the file data cache.
 */
#include "system/FileElement.h"

#include "system/CaseInsensitive.h"
#include "system/CommandLine.h"

#include <string_view>

namespace vistrel {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return MatchPrefixIgnoringCase(text, prefix).has_value();
}

// The command-line form: a program path, perhaps quoted, perhaps followed by arguments, perhaps in
// one of the native or environment forms of driver and service paths.
std::string ResolveCommandLine(const std::string& text, const platform::ISystemQueries& system) {
    // Quoting comes first so that RemoveArguments does not cut at a space inside an unquoted
    // program path; the quotes are then taken off.
    std::string path = UnquoteSpaces(RemoveArguments(QuoteCommandLine(text)));
    if (StartsWith(path, "\\??\\")) {
        path[1] = '\\';
    }
    if (StartsWith(path, "\\\\?\\")) {
        path.erase(0, 4);
    }
    if (StartsWith(path, "\\SystemRoot\\")) {
        path.replace(0, 12, "%SystemRoot%\\");
    }
    // A path relative to the Windows folder gets the variable, which the next line expands.
    if (StartsWithIgnoringCase(path, "System32\\")) {
        path.insert(0, "%SystemRoot%\\");
    }
    path = ExpandEnvironmentVariables(path, system);
    std::optional<std::string> longPath =
        path.find("::") != std::string::npos ? system.ShellNamespacePath(path) : system.LongPathName(path);
    return longPath.value_or(path);
}

} // namespace

TFileElement::TFileElement(const std::string& text)
    : TFileElement(text, platform::GetSystemQueries(), GetFileDataCache()) {}

TFileElement::TFileElement(const std::string& text, const platform::ISystemQueries& system,
                           TFileElementDataCache& cache) {
    if (text.empty()) {
        return;
    }
    // A bare name without a separator or colon is looked up on the search path, falling back to
    // the name itself.
    if (text.find_first_of("\\/:") == std::string::npos) {
        fileName_ = system.SearchPath(text).value_or(text);
    } else if (StartsWithIgnoringCase(text, "\\Device\\Harddisk")) {
        fileName_ = DeviceToDrivePath(text, system);
    } else {
        fileName_ = ResolveCommandLine(text, system);
    }
    const TFileElementData& data = cache.Lookup(fileName_);
    size_ = data.Size;
    description_ = data.FileDescription;
    fileVersion_ = data.FileVersion;
    companyName_ = data.CompanyName;
}

} // namespace vistrel
