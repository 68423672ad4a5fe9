/*
 * Formats guide programmes as text. Times are shown in local 24-hour HH:mm and joined by an en
 * dash into a span. The Now and Next lines come from translated patterns, with the span as %1 and
 * the title as %2.
 */
#include "ui/GuideTexts.h"

#include "languages/Gettext.h"

#include <QDateTime>

namespace vistrel {

namespace {

QString LocalTime(std::int64_t time) {
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("HH:mm"));
}

QString Line(const char* label, const TGuideProgramme& programme) {
    // The pattern is translated at each call, so texts made after a language change follow it.
    // Both arguments are filled in one pass, so a title containing "%1" is not filled again.
    return QString::fromStdString(_(label)).arg(GuideTimeSpan(programme),
                                                QString::fromStdString(programme.Title));
}

} // namespace

QString GuideTimeSpan(const TGuideProgramme& programme) {
    QString span = LocalTime(programme.Start);
    if (programme.Stop > programme.Start) {
        span += QChar(0x2013) + LocalTime(programme.Stop);
    }
    return span;
}

QString GuideNowNextHint(const TGuideNowNext& nowNext) {
    QStringList lines;
    if (nowNext.Now) {
        lines << Line(N_("Now: %1 %2"), *nowNext.Now);
    }
    if (nowNext.Next) {
        lines << Line(N_("Next: %1 %2"), *nowNext.Next);
    }
    // With neither programme known, the list is empty and so is the text.
    return lines.join(QLatin1Char('\n'));
}

} // namespace vistrel
