#pragma once

#include <QString>

class QWidget;

namespace vistrel {

// An information box with an OK button whose text, shown as plain text, the user can select with
// the mouse or the keyboard and copy. Modal to the parent; returns when it is closed.
void ShowSelectableMessageBox(QWidget* parent, const QString& caption, const QString& text);

} // namespace vistrel
