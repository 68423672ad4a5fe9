#include "ui/PlayerCannotPlayBox.h"

#include <QEventLoop>
#include <QMessageBox>

namespace vistrel {

void ShowCannotPlayBox(const QString& caption, const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
    box.setObjectName("CannotPlayBox");
    if (!details.isEmpty()) {
        box.setDetailedText(details);
    }
    // exec() would make the box modal to the whole program; a box of its own that the caller
    // waits for leaves the main window working.
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec();
}

} // namespace vistrel
