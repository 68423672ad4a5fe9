#pragma once

#include <QString>

class QApplication;

namespace vistrel {

// The skin the window's stored layout names, and the one the program draws itself with.
inline constexpr char kStoredSkinName[] = "UserSkin";
inline constexpr char kCaramelSkinName[] = "Caramel";

// The Caramel style sheet, compiled into the program.
QString CaramelStyleSheet();

// The style sheet of a skin by its name; empty for a skin the program does not carry, which leaves
// the platform's own look.
QString SkinStyleSheet(const QString& skinName);

// Draws the whole program with the named skin: every window, dialog and message box. Returns false
// (and leaves the platform's look) for a skin the program does not carry.
bool ApplySkin(QApplication& application, const QString& skinName);

} // namespace vistrel
