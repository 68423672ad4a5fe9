/*
 * Registers a handler that shows each escaped exception's message in a critical message box with
 * no parent window.
 */
#include "ui/ApplicationErrorBox.h"

#include "threads/ApplicationException.h"

#include <QMessageBox>

namespace vistrel {

void InstallApplicationErrorBox() {
    SetApplicationExceptionHandler([](const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Vistrel"), QString::fromUtf8(error.what()));
    });
}

} // namespace vistrel
