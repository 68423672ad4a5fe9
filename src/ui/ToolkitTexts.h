#pragma once

#include <string>

namespace vistrel {

// The toolkit's own texts (the buttons of message boxes, "Show Details...", the edit boxes'
// context menus) follow the interface language through the toolkit's installed catalogues, where
// the system has one for that language; otherwise they stay English.
void UseToolkitLanguage(const std::string& code);

} // namespace vistrel
