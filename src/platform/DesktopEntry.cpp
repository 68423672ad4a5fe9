#include "platform/DesktopEntry.h"

#include <fstream>
#include <string_view>

namespace vistrel::platform {

namespace {

std::string_view Trimmed(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) {
        return {};
    }
    std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

bool IsDeprecatedFieldCode(std::string_view argument) {
    return argument.size() == 2 && argument[0] == '%' &&
           std::string_view("dDnNvm").find(argument[1]) != std::string_view::npos;
}

} // namespace

std::optional<KeyFileGroups> ReadKeyFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    KeyFileGroups groups;
    std::map<std::string, std::string>* group = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::string_view text = Trimmed(line);
        if (text.empty() || text.front() == '#') {
            continue;
        }
        if (text.front() == '[') {
            std::size_t close = text.find(']');
            group =
                close == std::string_view::npos ? nullptr : &groups[std::string(text.substr(1, close - 1))];
            continue;
        }
        std::size_t equals = text.find('=');
        if (group == nullptr || equals == std::string_view::npos) {
            continue;
        }
        group->emplace(std::string(Trimmed(text.substr(0, equals))),
                       std::string(Trimmed(text.substr(equals + 1))));
    }
    return groups;
}

std::string UnescapeKeyFileString(const std::string& value) {
    std::string result;
    result.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            result += ' ';
            break;
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case 'r':
            result += '\r';
            break;
        case '\\':
            result += '\\';
            break;
        default:
            // Not a string escape: it belongs to a later reading (a list or the Exec quoting).
            result += '\\';
            result += value[i];
            break;
        }
    }
    return result;
}

std::vector<std::string> SplitKeyFileList(const std::string& value) {
    std::vector<std::string> items;
    std::string item;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
            item += ';';
            ++i;
        } else if (value[i] == ';') {
            if (!item.empty()) {
                items.push_back(std::move(item));
            }
            item.clear();
        } else {
            item += value[i];
        }
    }
    if (!item.empty()) {
        items.push_back(std::move(item));
    }
    return items;
}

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
            for (++i;; ++i) {
                if (i == exec.size()) {
                    return std::nullopt;
                }
                if (exec[i] == '"') {
                    break;
                }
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
