#pragma once

#include <QSize>

class QWidget;

namespace vistrel {

// The designed sizes of the windows come from a small font. A control keeps its designed size as
// the least it shows and grows beyond it where its content (a larger font, a longer translation)
// needs more. A zero side is left to the content alone.
void SetDesignedSize(QWidget& control, QSize designed);

// Brings the controls of a window up to what their contents need now, and makes the window's
// layouts measure them anew: texts changed while a window was never shown leave its layouts with
// the old sizes.
void RefreshLayouts(QWidget& window);

// Fixes the size of a dialog laid out by a layout: its designed size, or more where its controls
// need it.
void FixDialogSize(QWidget& dialog, QSize designed);

} // namespace vistrel
