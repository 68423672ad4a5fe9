#include "core/XmlWriter.h"

namespace vistrel {

void AppendEscapedText(std::string& out, std::string_view text) {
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
