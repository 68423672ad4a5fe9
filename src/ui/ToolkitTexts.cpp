#include "ui/ToolkitTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

#include <memory>

namespace vistrel {

namespace {
// The one toolkit catalogue in use; replaced at every change of language.
std::unique_ptr<QTranslator>& InstalledCatalogue() {
    static std::unique_ptr<QTranslator> catalogue;
    return catalogue;
}
} // namespace

void UseToolkitLanguage(const std::string& code) {
    std::unique_ptr<QTranslator>& installed = InstalledCatalogue();
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (code.empty() || code == "en") {
        return;
    }
    auto catalogue = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "pt_BR" finds qtbase_pt_BR.qm, and a country variant without its own file finds the language's.
    if (catalogue->load(QString::fromStdString("qtbase_" + code), folder, QStringLiteral("_"))) {
        QCoreApplication::installTranslator(catalogue.get());
        installed = std::move(catalogue);
    }
}

} // namespace vistrel
