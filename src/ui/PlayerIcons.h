#pragma once

#include <QColor>
#include <QIcon>

namespace vistrel {

enum class PlayerIconKind { Play, Pause, Stop, Volume, Muted, FullScreen, LeaveFullScreen };

// The pictures of the player's control strip, drawn in the given colour (the strip's own text
// colour), so that they stay readable on a light and on a dark background alike.
QIcon PlayerIcon(PlayerIconKind kind, const QColor& color);

} // namespace vistrel
