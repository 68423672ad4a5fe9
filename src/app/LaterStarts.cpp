/*
 * Wires a later start's handed-over arguments to the main window. Each ArgumentsReceived brings
 * the window forward and passes its non-empty arguments to OpenPlaylists.
 */
#include "app/LaterStarts.h"

#include "app/SingleInstance.h"

#include "ui/MainForm.h"

#include <string>
#include <vector>

namespace vistrel {

void ConnectLaterStarts(TSingleInstance& instance, TMainForm& window) {
    QObject::connect(&instance, &TSingleInstance::ArgumentsReceived, &window,
                     [&window](const QStringList& arguments) {
                         // Only the minimized flag is cleared, so a maximized or full-screen
                         // window keeps that state.
                         window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
                         window.raise();
                         window.activateWindow();
                         std::vector<std::string> playlists;
                         for (const QString& argument : arguments) {
                             if (!argument.isEmpty()) {
                                 playlists.push_back(argument.toStdString());
                             }
                         }
                         window.OpenPlaylists(playlists);
                     });
}

} // namespace vistrel
