#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace vistrel {

// Where the main window goes at start: the place and size remembered from the last run, as long
// as enough of its title shows on one of today's screens (a screen may have gone since) and it
// fits there; otherwise its size, centred on the primary screen. With nothing remembered (an
// empty rectangle) the first size is centred there.
QRect StartGeometry(const QRect& remembered, const QSize& firstSize, const QList<QRect>& screens,
                    const QRect& primaryScreen);

} // namespace vistrel
