/*
 * Finds where a trailing count in parentheses begins in a group caption, and elides only the name
 * before it.
 */
#include "ui/CaptionElision.h"

namespace vistrel {

qsizetype GroupCaptionCountStart(const QString& caption) {
    if (!caption.endsWith(QLatin1Char(')'))) {
        return caption.size();
    }
    const qsizetype open = caption.lastIndexOf(QLatin1Char('('));
    // The caption has no count if its '(' is missing or first, the parentheses are empty, or the
    // count does not start with a digit. For "Samsung (12)", open is 8 and caption[7] is a space,
    // so the count starts at 7.
    if (open <= 0 || open + 1 >= caption.size() - 1 || !caption[open + 1].isDigit()) {
        return caption.size();
    }
    // The space before the count goes with it, so the name's ellipsis never touches the parenthesis.
    return caption[open - 1].isSpace() ? open - 1 : open;
}

QString ElideGroupCaption(const QString& caption, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(caption) <= width) {
        return caption;
    }
    const qsizetype countStart = GroupCaptionCountStart(caption);
    const QString count = caption.mid(countStart);
    // A count wider than the whole width leaves the name zero width, and the count is still
    // appended whole.
    const int nameWidth = width - metrics.horizontalAdvance(count);
    return metrics.elidedText(caption.left(countStart), Qt::ElideMiddle, std::max(0, nameWidth)) + count;
}

} // namespace vistrel
