#include "ui/ToolkitTexts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QString>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

QString ButtonText(const QMessageBox& box, QMessageBox::StandardButton which) {
    return box.button(which)->text().remove('&');
}

// The buttons Qt names itself in a message box, in the languages the toolkit's catalogues know;
// a language without one, and English, keep Qt's English texts.
TEST(ToolkitTextsTest, MessageBoxButtonsFollowTheInterfaceLanguage) {
    struct TCase {
        const char* code;
        const char* cancel;
    };
    for (const TCase& language : {TCase{"de", "Abbrechen"}, TCase{"fr", "Annuler"}, TCase{"en", "Cancel"},
                                  TCase{"xx", "Cancel"}, TCase{"pt_BR", "Cancelar"}, TCase{"", "Cancel"}}) {
        SCOPED_TRACE(language.code);
        UseToolkitLanguage(language.code);
        QMessageBox box(QMessageBox::Warning, "caption", "text", QMessageBox::Ok | QMessageBox::Cancel);
        box.setDetailedText("details");
        EXPECT_EQ(ButtonText(box, QMessageBox::Cancel), language.cancel);
    }
    UseToolkitLanguage("en");
}

// Choosing another language replaces the toolkit's catalogue rather than adding to it.
TEST(ToolkitTextsTest, AChangeOfLanguageReplacesTheEarlierCatalogue) {
    UseToolkitLanguage("de");
    UseToolkitLanguage("fr");
    QMessageBox box(QMessageBox::Warning, "caption", "text", QMessageBox::Cancel);
    EXPECT_EQ(ButtonText(box, QMessageBox::Cancel), "Annuler");
    UseToolkitLanguage("xx");
    QMessageBox english(QMessageBox::Warning, "caption", "text", QMessageBox::Cancel);
    EXPECT_EQ(ButtonText(english, QMessageBox::Cancel), "Cancel");
}

} // namespace
} // namespace vistrel
