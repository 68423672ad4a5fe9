#pragma once

#include <QString>

namespace vistrel {

// The warning that a channel cannot be played: a message box owned by no window, with the
// warning icon and an OK button, the player's reason under "Show Details...". Returns when the
// user closes it; meanwhile the main window stays usable (the box blocks no other window).
// The caption and text come translated.
void ShowCannotPlayBox(const QString& caption, const QString& text, const QString& details);

} // namespace vistrel
