/*
 * Converts a persistent object's published properties to its XML file text and back, and loads or
 * saves that file. FormatObjectFile walks the property table in order and skips a property that
 * lacks its getter or setter, or whose value is at its default or empty. It then wraps the lines
 * in an element named after the class. ReadObjectDocument walks the same table and finds each
 * property's element under the parsed root by name. Loading parses first and reads only after
 * that, and saving hands the whole formatted text to one atomic write.
 */
#include "core/ObjectStorage.h"

#include "core/TextCompare.h"
#include "core/XmlReader.h"
#include "core/XmlWriter.h"
#include "platform/AtomicFile.h"

#include <charconv>
#include <optional>
#include <string>

namespace vistrel {

namespace {
// Every line ends with CR LF, the last one included.
constexpr std::string_view kLineEnd = "\r\n";

// Appends one line "  <Name>text</Name>"; only the text is escaped, and the name goes in as it is.
void AppendPropertyLine(std::string& out, const std::string& name, std::string_view text) {
    out += "  <";
    out += name;
    out += '>';
    AppendEscapedText(out, text);
    out += "</";
    out += name;
    out += '>';
    out += kLineEnd;
}
// An optional minus sign and decimal digits, nothing else, within the range of int.
std::optional<int> ParseInteger(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars takes no leading plus or space and stops at the first non-digit, so "+5", " 5"
    // and "5x" all fail, as does a value beyond the range of int.
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}
} // namespace

std::string FormatObjectFile(const TPersistent& object) {
    std::string body;
    for (const TPublishedProperty& property : object.PublishedProperties()) {
        if (!property.CanReadAndWrite()) {
            continue;
        }
        if (property.Type == TPropertyType::Boolean) {
            bool value = property.GetBoolean(object);
            if (value != property.BooleanDefault) {
                AppendPropertyLine(body, property.Name, value ? "True" : "False");
            }
        } else if (property.Type == TPropertyType::Integer) {
            int value = property.GetInteger(object);
            if (value != property.IntegerDefault) {
                AppendPropertyLine(body, property.Name, std::to_string(value));
            }
        } else {
            std::string value = property.GetText(object);
            if (!value.empty()) {
                AppendPropertyLine(body, property.Name, value);
            }
        }
    }
    std::string className = object.ClassName();
    std::string out(kXmlFileStart);
    out += kLineEnd;
    // With every property at its default or empty, the root element still appears, opened and
    // closed on one line.
    if (body.empty()) {
        out += "<" + className + "></" + className + ">";
        out += kLineEnd;
        return out;
    }
    out += "<" + className + ">";
    out += kLineEnd;
    out += body;
    out += "</" + className + ">";
    out += kLineEnd;
    return out;
}

bool ReadObjectDocument(const pugi::xml_document& document, TPersistent& object) {
    pugi::xml_node root = document.document_element();
    // A document without a root element fails before any property is set.
    if (!root) {
        return false;
    }
    for (const TPublishedProperty& property : object.PublishedProperties()) {
        if (!property.CanReadAndWrite()) {
            continue;
        }
        pugi::xml_node element = FindChildNoCase(root, property.Name);
        if (property.Type == TPropertyType::Boolean) {
            if (!element) {
                property.SetBoolean(object, property.BooleanDefault);
                continue;
            }
            std::string text = ElementText(element);
            if (EqualsAsciiNoCase(text, "True")) {
                property.SetBoolean(object, true);
            } else if (EqualsAsciiNoCase(text, "False")) {
                property.SetBoolean(object, false);
            } else {
                return false;
            }
        } else if (property.Type == TPropertyType::Integer) {
            if (!element) {
                property.SetInteger(object, property.IntegerDefault);
                continue;
            }
            // Any text that is not exactly an int ends the reading, with the earlier properties
            // already set.
            std::optional<int> value = ParseInteger(ElementText(element));
            if (!value) {
                return false;
            }
            property.SetInteger(object, *value);
        } else if (element) {
            property.SetText(object, ElementText(element));
        }
    }
    return true;
}

bool LoadObjectFile(const std::string& path, TPersistent& object) {
    pugi::xml_document document;
    // When parsing fails the document is never read, so the object keeps every value.
    return LoadXmlFile(path, document) && ReadObjectDocument(document, object);
}

bool SaveObjectFile(const std::string& path, const TPersistent& object) {
    return platform::WriteFileAtomically(path, FormatObjectFile(object));
}

} // namespace vistrel
