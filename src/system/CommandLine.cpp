/*
 * These are string steps on Windows command lines; only variable values and drive devices are
 * asked of the given system queries.
 */
#include "system/CommandLine.h"
#include "core/TextCompare.h"

#include "system/CaseInsensitive.h"

#include <string_view>

namespace vistrel {

namespace {

// Position of the first occurrence of an ASCII needle, letter case ignored.
std::size_t FindAsciiIgnoringCase(std::string_view text, std::string_view needle) {
    // Only the text is lowered, so the needle must already be lowercase; a needle longer than the
    // text finds nothing.
    for (std::size_t start = 0; start + needle.size() <= text.size(); ++start) {
        std::size_t i = 0;
        while (i < needle.size() && AsciiLower(text[start + i]) == needle[i]) {
            ++i;
        }
        if (i == needle.size()) {
            return start;
        }
    }
    return std::string_view::npos;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

std::string QuoteCommandLine(const std::string& text) {
    if (!text.empty() && text.front() == '"') {
        return text;
    }
    // The first extension in this list that occurs anywhere wins, not the earliest one in the
    // text: C:\Program Files\app.exe -x becomes "C:\Program Files\app.exe" -x.
    for (std::string_view extension : {".exe", ".dll", ".ocx", ".sys", ".drv"}) {
        std::size_t position = FindAsciiIgnoringCase(text, extension);
        if (position != std::string_view::npos) {
            std::size_t end = position + extension.size();
            return "\"" + text.substr(0, end) + "\"" + text.substr(end);
        }
    }
    return "\"" + text + "\"";
}

std::string RemoveArguments(const std::string& text) {
    bool inQuotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' && !inQuotes) {
            return text.substr(0, i);
        }
        // The quote toggles after the space test, so a space right after a closing quote ends the
        // program: "C:\a b\x.exe" /s keeps "C:\a b\x.exe".
        if (text[i] == '"') {
            inQuotes = !inQuotes;
        }
    }
    return text;
}

std::string UnquoteSpaces(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

std::string ExpandEnvironmentVariables(const std::string& text, const platform::ISystemQueries& system) {
    std::string result;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t open = text.find('%', position);
        if (open == std::string::npos) {
            break;
        }
        std::size_t close = text.find('%', open + 1);
        // A percent sign without a partner ends the search; the rest is appended unchanged below.
        if (close == std::string::npos) {
            break;
        }
        result.append(text, position, open - position);
        std::optional<std::string> value;
        // Two adjacent percent signs name nothing and are kept as %%.
        if (close > open + 1) {
            value = system.Environment(text.substr(open + 1, close - open - 1));
        }
        if (value) {
            result += *value;
        } else {
            // An unknown name stays with its percent signs, and the search goes on after them.
            result.append(text, open, close - open + 1);
        }
        // Example with A unset: %A%B% keeps %A%, then B% has no pair and is appended as it is.
        position = close + 1;
    }
    result.append(text, position, std::string::npos);
    return result;
}

std::string DeviceToDrivePath(const std::string& text, const platform::ISystemQueries& system) {
    std::uint32_t drives = system.LogicalDrives();
    // Bit 0 of the mask is A: and bit 25 is Z:; the first present drive in that order whose device
    // matches wins.
    for (int letter = 0; letter < 26; ++letter) {
        if ((drives & (1U << letter)) == 0) {
            continue;
        }
        std::string drive = {static_cast<char>('A' + letter), ':'};
        std::optional<std::string> device = system.DriveDevice(drive);
        if (!device || device->empty()) {
            continue;
        }
        std::optional<std::size_t> length = MatchPrefixIgnoringCase(text, *device);
        if (length && (*length == text.size() || IsSeparator(text[*length]) || IsSeparator(device->back()))) {
            // A device that ends in a separator has consumed it, so a backslash is put back:
            // \Device\HarddiskVolume1\x.sys becomes C:\x.sys.
            return drive + (IsSeparator(device->back()) ? "\\" : "") + text.substr(*length);
        }
    }
    return text;
}

} // namespace vistrel
