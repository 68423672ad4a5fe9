#include "core/XmlWriter.h"

namespace vistrel {

void AppendEscapedText(std::string& out, std::string_view text) {
    // Readers drop text that is white space alone as written; such a text keeps its characters
    // only as references.
    const bool whiteSpaceOnly = !text.empty() && text.find_first_not_of(" \t\n\r") == std::string_view::npos;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string_view entity;
        switch (text[i]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '\'':
            entity = "&apos;";
            break;
        case '"':
            entity = "&quot;";
            break;
        // A carriage return as written reads back as a line feed; a tab is kept out of the way of
        // any reader that folds white space.
        case '\r':
            entity = "&#13;";
            break;
        case '\t':
            entity = "&#9;";
            break;
        case ' ':
            if (!whiteSpaceOnly) {
                continue;
            }
            entity = "&#32;";
            break;
        case '\n':
            if (!whiteSpaceOnly) {
                continue;
            }
            entity = "&#10;";
            break;
        default:
            continue;
        }
        out.append(text.substr(start, i - start));
        out.append(entity);
        start = i + 1;
    }
    out.append(text.substr(start));
}

void AppendTextElement(std::string& out, std::string_view name, std::string_view text) {
    out += '<';
    out.append(name);
    if (text.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    AppendEscapedText(out, text);
    out += "</";
    out.append(name);
    out += '>';
}

} // namespace vistrel
