#pragma once

#include "core/Persistent.h"

#include <pugixml.hpp>

#include <string>

namespace vistrel {

// Stores the published properties of an object as an XML file in the readable layout: byte-order
// mark, declaration, CR LF after every line, one element per property indented by two spaces.

// The exact bytes of the object's file: a Boolean only when it differs from its declared default
// ("True" or "False"), a text only when it is not empty.
std::string FormatObjectFile(const TPersistent& object);

// Sets the object's properties from a parsed document, in declaration order, from the first
// child of the root whose name matches without regard to case. A Boolean element must hold "True"
// or "False" in any case; anything else stops the reading there and gives false, leaving the
// properties read before it set. A missing Boolean takes its declared default; a missing text is
// left as it is.
bool ReadObjectDocument(const pugi::xml_document& document, TPersistent& object);

// Reads the file into the object as above; false, with nothing changed, when the file cannot be
// read as XML.
bool LoadObjectFile(const std::string& path, TPersistent& object);

// Replaces the file atomically; false, with the old file whole, when it cannot be written.
bool SaveObjectFile(const std::string& path, const TPersistent& object);

} // namespace vistrel
