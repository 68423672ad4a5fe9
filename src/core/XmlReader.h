#pragma once

#include <pugixml.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace vistrel {

// Loads one of the program's XML files with the tolerant reading its files allow: UTF-8 with or
// without byte-order mark, UTF-16 with byte-order mark, and 8-bit files in the encoding their
// declaration names. Whitespace-only text is dropped; text is kept in the element's value.
// False, with an empty document, when the file cannot be opened or read, its encoding is not
// supported (UTF-32, an unknown name), or it is not well-formed XML with a root element.
bool LoadXmlFile(const std::string& path, pugi::xml_document& document);

// Releases a buffer from malloc.
struct TFreeBuffer {
    void operator()(char* buffer) const { std::free(buffer); }
};
using XmlBytes = std::unique_ptr<char[], TFreeBuffer>;

// The whole file as LoadXmlFile reads it; null when it cannot be opened or read.
XmlBytes ReadXmlFileBytes(const std::string& path, size_t& length);

// Parses a file's bytes the way LoadXmlFile does; the document takes the buffer over.
bool ParseXmlBytes(XmlBytes bytes, size_t length, pugi::xml_document& document);

// Whether the parser reads the bytes as UTF-8 exactly as they stand: no UTF-16, no byte-order
// mark other than UTF-8's, no declared 8-bit encoding to convert from.
bool ReadsAsPlainUtf8(std::string_view bytes);

// The first child element whose name matches without regard to the case of A-Z; null when none.
pugi::xml_node FindChildNoCase(pugi::xml_node parent, std::string_view name);

// The value of the first attribute whose name matches without regard to case; empty when none.
std::string_view AttributeNoCase(pugi::xml_node element, std::string_view name);

// All text directly inside the element, CDATA included; empty for a null node.
std::string ElementText(pugi::xml_node element);

// The same text without a copy when the element holds one piece of text (the common case);
// otherwise the pieces are joined in `joined`, which the result then views.
std::string_view ElementTextView(pugi::xml_node element, std::string& joined);

} // namespace vistrel
