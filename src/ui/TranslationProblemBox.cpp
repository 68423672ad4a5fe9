/*
 * Registers a handler with the translator that turns each reported problem into a warning box. The
 * box is shown directly on the main thread, or queued to it from any other thread.
 */
#include "ui/TranslationProblemBox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QString>
#include <QThread>

#include "languages/Gettext.h"

namespace vistrel {

void InstallLocalizationProblemBox() {
    GetTranslator().SetProblemHandler([](const std::string& title, const std::string& text) {
        // Both texts are converted here and captured by value, so a queued call still has them
        // after the handler has returned.
        auto show = [title = QString::fromStdString(title), text = QString::fromStdString(text)] {
            QMessageBox::warning(nullptr, title, text);
        };
        QCoreApplication* application = QCoreApplication::instance();
        // With no application object there is no main thread to show the box on, so the problem is
        // dropped.
        if (application == nullptr) {
            return;
        }
        if (QThread::currentThread() == application->thread()) {
            show();
        } else {
            // Not waited for: the main thread may itself be waiting for this thread.
            QMetaObject::invokeMethod(application, show, Qt::QueuedConnection);
        }
    });
}

} // namespace vistrel
