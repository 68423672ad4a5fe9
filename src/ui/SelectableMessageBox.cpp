#include "ui/SelectableMessageBox.h"

#include <QMessageBox>

namespace vistrel {

void ShowSelectableMessageBox(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    box.setObjectName("SelectableMessageBox");
    // A link holds characters that rich text would read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

} // namespace vistrel
