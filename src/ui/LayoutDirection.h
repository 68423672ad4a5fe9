#pragma once

class QLineEdit;

namespace vistrel {

// Turns every window, open or yet to open, to right-to-left layout or back. Widgets mirror: the
// bars, the tool bar, the dialogs, the player's control strip; what is drawn into a widget, such
// as the picture, is not.
void UseRightToLeftLayout(bool rightToLeft);

// Links and e-mail addresses read left to right in every language, so their boxes keep that
// direction when the windows mirror.
void KeepLeftToRight(QLineEdit& edit);

} // namespace vistrel
