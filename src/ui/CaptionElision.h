#pragma once

#include <QFontMetrics>
#include <QString>

namespace vistrel {

// A group caption that does not fit the width, shortened in the middle of its name so that its
// count, the last part in parentheses that starts with a digit, always shows whole:
// "Netherlands (samsung) (12)" becomes "Netherl…sung) (12)". A caption that fits is returned as it
// is; one without a count is shortened in the middle as a whole.
QString ElideGroupCaption(const QString& caption, const QFontMetrics& metrics, int width);

// Where the count of a group caption starts (its space before the parenthesis), or the caption's
// length when it has none.
qsizetype GroupCaptionCountStart(const QString& caption);

} // namespace vistrel
