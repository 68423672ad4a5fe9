#pragma once

#include <string_view>

namespace vistrel {

// True when the language of a catalogue code (ar, he, fa_IR...) is written right to left, as
// ICU knows it from the language's usual script; false for an empty or unknown code.
bool IsRightToLeftLanguage(std::string_view code);

} // namespace vistrel
