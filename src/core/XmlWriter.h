#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// Appends element text with & < > ' and " written as the five predefined entities, carriage
// return and tab as references, and a text of white space alone wholly as references, so that it
// reads back exactly; every other byte is copied unchanged.
void AppendEscapedText(std::string& out, std::string_view text);

// Appends <name>text</name>, or <name/> when the text is empty.
void AppendTextElement(std::string& out, std::string_view name, std::string_view text);

// The byte-order mark and the declaration every file of the program starts with.
inline constexpr std::string_view kXmlFileStart = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

} // namespace vistrel
