/*
 * Turns a skin name into a style sheet and puts it on the whole application. Only the Caramel name
 * maps to a sheet, read from the program's Qt resources; any other name gives an empty sheet.
 * ApplySkin sets an empty sheet too, which clears whatever sheet was set before.
 */
#include "ui/Skin.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>

namespace vistrel {

QString CaramelStyleSheet() {
    QFile file(QStringLiteral(":/vistrel/skins/caramel.qss"));
    // A resource that cannot be opened yields an empty sheet, so ApplySkin then reports false just
    // as for an unknown name.
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

QString SkinStyleSheet(const QString& skinName) {
    if (skinName == QLatin1String(kCaramelSkinName)) {
        return CaramelStyleSheet();
    }
    return QString();
}

bool ApplySkin(QApplication& application, const QString& skinName) {
    const QString sheet = SkinStyleSheet(skinName);
    // The sheet is written for Fusion, so it looks the same on every desktop.
    if (!sheet.isEmpty() &&
        application.style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
            application.setStyle(fusion);
        }
    }
    application.setStyleSheet(sheet);
    return !sheet.isEmpty();
}

} // namespace vistrel
