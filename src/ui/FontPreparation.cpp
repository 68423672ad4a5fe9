#include "ui/FontPreparation.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

namespace vistrel {

void PrepareFonts() {
    // Measuring a text makes Qt read the font configuration and load the font; the bold face is
    // the one of the channel bar's group captions.
    QFont bold = QApplication::font();
    bold.setBold(true);
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Vistrel"));
    QFontMetrics(bold).horizontalAdvance(QStringLiteral("Vistrel"));
}

} // namespace vistrel
