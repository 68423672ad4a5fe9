#pragma once

#include "languages/Gettext.h"

#include <QString>
#include <string>

namespace vistrel {

// A text looked up with _() as Qt shows it; the player's texts are looked up when they are shown,
// so that a language change reaches them with the next Retranslate.
inline QString QtText(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace vistrel
