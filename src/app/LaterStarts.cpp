#include "app/LaterStarts.h"

#include "app/SingleInstance.h"

#include <QMainWindow>

namespace vistrel {

void ConnectLaterStarts(TSingleInstance& instance, QMainWindow& window) {
    QObject::connect(&instance, &TSingleInstance::ArgumentsReceived, &window, [&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.raise();
        window.activateWindow();
    });
}

} // namespace vistrel
