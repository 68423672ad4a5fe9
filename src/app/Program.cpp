#include "app/Program.h"

#include "app/Modules.h"
#include "ui/MainForm.h"
#include "ui/PlayerFactory.h"

#include <QApplication>
#include <QMessageBox>
#include <memory>

namespace vistrel {

namespace {

bool PlayerIsInstalled(IPlayerFactory& playerFactory) {
    try {
        playerFactory.TestPlayer();
        return true;
    } catch (...) {
        return false;
    }
}

void ShowPlayerMissing() {
    // Shown as it stands, without translation, and owned by no window.
    QMessageBox box(QMessageBox::Critical, "Vistrel Error",
                    "Windows Media Player is not installed! Vistrel will now exit.", QMessageBox::Ok);
    box.exec();
}

} // namespace

int RunProgram(IPlayerFactory& playerFactory) {
    TModules modules;
    modules.StartUp();

    if (!PlayerIsInstalled(playerFactory)) {
        ShowPlayerMissing();
    } else {
        QApplication::setQuitOnLastWindowClosed(true);
        auto mainForm = std::make_unique<TMainForm>(playerFactory);
        mainForm->show();
        QApplication::exec();
        mainForm.reset();
    }

    modules.ShutDown();
    return 0;
}

} // namespace vistrel
