#include "app/Program.h"

#include "app/LaterStarts.h"
#include "app/Modules.h"
#include "app/SessionEnd.h"
#include "app/SingleInstance.h"
#include "core/DirectoryReadAhead.h"
#include "languages/Gettext.h"
#include "languages/TextDirection.h"
#include "platform/Folders.h"
#include "ui/FontPreparation.h"
#include "ui/LayoutDirection.h"
#include "ui/MainForm.h"
#include "ui/PlayerFactory.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace vistrel {

namespace {

// Why the player cannot be made; nothing when it can.
std::optional<std::string> PlayerProblem(IPlayerFactory& playerFactory) {
    try {
        playerFactory.TestPlayer();
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    } catch (...) {
        return std::string();
    }
}

void ShowPlayerMissing(const std::string& reason) {
    // Started from a terminal, the reason is there too; the box holds it in its details.
    if (!reason.empty()) {
        std::fprintf(stderr, "vistrel: %s\n", reason.c_str());
    }
    // The saved language is never read when the program refuses to run, so the box speaks the
    // language of the user's environment. It is owned by no window.
    UseLanguage("");
    UseRightToLeftLayout(IsRightToLeftLanguage(CurrentLanguage()));
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(_("Vistrel Error")),
                    // TRANSLATORS: libmpv is the name of the library; keep it as it is.
                    QString::fromStdString(_("The video player library (libmpv) is not installed or "
                                             "cannot be started! Vistrel will now exit.")),
                    QMessageBox::Ok);
    if (!reason.empty()) {
        box.setDetailedText(QString::fromStdString(reason));
    }
    box.exec();
}

} // namespace

int RunProgram(IPlayerFactory& playerFactory, const std::vector<std::string>& playlists) {
    QStringList handedOver;
    for (const std::string& playlist : playlists) {
        handedOver << QString::fromStdString(playlist);
    }
    // First of all, so that a later start hands over its command line quickly and reads nothing.
    std::unique_ptr<TSingleInstance> instance = TSingleInstance::ForThisUser();
    switch (instance->Claim(handedOver)) {
    case TSingleInstance::TClaim::Running:
        break;
    case TSingleInstance::TClaim::HandedOver:
        return 0;
    case TSingleInstance::TClaim::Unanswered:
        return 1;
    }
    // The directory's own files are read while the player test waits for the player library. If
    // the test fails, they are dropped unused; the user's files are touched only after it passed.
    StartReadingDirectoryAhead(platform::ProgramFolder());
    // The player library and its dependencies take long to open: that runs beside the start-up
    // until the player test needs it. It starts after the application object, which opens the
    // window system's plugins, and after the threads above: while a library opens, the making of
    // a thread (and the opening of any other library) waits for it to end.
    playerFactory.StartOpening();
    PrepareFonts();
    TSessionEnd sessionEnd;

    TModules modules;
    modules.StartUp();

    int exitCode = 0;
    if (std::optional<std::string> problem = PlayerProblem(playerFactory)) {
        ShowPlayerMissing(*problem);
        exitCode = 1;
    } else {
        QApplication::setQuitOnLastWindowClosed(true);
        auto mainForm = std::make_unique<TMainForm>(playerFactory);
        ConnectLaterStarts(*instance, *mainForm);
        mainForm->show();
        mainForm->OpenPlaylists(playlists);
        QApplication::exec();
        instance->StopAnswering();
        mainForm.reset();
    }

    modules.ShutDown();
    return exitCode;
}

} // namespace vistrel
