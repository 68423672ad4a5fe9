#include "app/Program.h"

#include "app/LaterStarts.h"
#include "app/Modules.h"
#include "app/SessionEnd.h"
#include "app/SingleInstance.h"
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
    // First of all, so that a later start hands over its command line quickly and reads nothing.
    std::unique_ptr<TSingleInstance> instance = TSingleInstance::ForThisUser();
    switch (instance->Claim(QCoreApplication::arguments().mid(1))) {
    case TSingleInstance::TClaim::Running:
        break;
    case TSingleInstance::TClaim::HandedOver:
        return 0;
    case TSingleInstance::TClaim::Unanswered:
        return 1;
    }
    TSessionEnd sessionEnd;

    TModules modules;
    modules.StartUp();

    if (!PlayerIsInstalled(playerFactory)) {
        ShowPlayerMissing();
    } else {
        QApplication::setQuitOnLastWindowClosed(true);
        auto mainForm = std::make_unique<TMainForm>(playerFactory);
        ConnectLaterStarts(*instance, *mainForm);
        mainForm->show();
        QApplication::exec();
        instance->StopAnswering();
        mainForm.reset();
    }

    modules.ShutDown();
    return 0;
}

} // namespace vistrel
