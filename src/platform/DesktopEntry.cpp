/*
 * Splits a desktop entry's Exec value into words. Blanks end a word, and double quotes group text
 * in which a backslash escapes a quote, backtick, dollar or backslash. Each finished word is
 * checked with IsDeprecatedFieldCode both at a blank and at the end of the text, so deprecated
 * codes never reach the result.
 */
#include "platform/DesktopEntry.h"

#include <string_view>

namespace vistrel::platform {

namespace {

// Only a whole two-character word counts, so "%d" is dropped but "x%d" or "%dd" is kept.
bool IsDeprecatedFieldCode(std::string_view argument) {
    return argument.size() == 2 && argument[0] == '%' &&
           std::string_view("dDnNvm").find(argument[1]) != std::string_view::npos;
}

} // namespace

std::optional<std::vector<std::string>> SplitExecLine(const std::string& exec) {
    std::vector<std::string> arguments;
    std::string argument;
    bool inArgument = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inArgument && !IsDeprecatedFieldCode(argument)) {
                arguments.push_back(argument);
            }
            argument.clear();
            inArgument = false;
        } else if (c == '"') {
            inArgument = true;
            // The inner loop consumes up to and including the closing quote, so the outer loop
            // resumes after it; blanks inside are kept, and reaching the end first returns none.
            for (++i;; ++i) {
                if (i == exec.size()) {
                    return std::nullopt;
                }
                if (exec[i] == '"') {
                    break;
                }
                // A backslash before any other character is kept as it is; "a\"b" inside quotes
                // gives a"b.
                if (exec[i] == '\\' && i + 1 < exec.size() &&
                    std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                    ++i;
                }
                argument += exec[i];
            }
        } else {
            argument += c;
            inArgument = true;
        }
    }
    if (inArgument && !IsDeprecatedFieldCode(argument)) {
        arguments.push_back(argument);
    }
    if (arguments.empty()) {
        return std::nullopt;
    }
    return arguments;
}

} // namespace vistrel::platform
