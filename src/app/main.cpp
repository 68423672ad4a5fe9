#include "app/Program.h"
#include "services/UpdateService.h"
#include "ui/MpvPlayerFactory.h"

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Vistrel");
    QApplication::setApplicationVersion(VISTREL_VERSION);
    // Tests that run the built program point its update check at a server of their own on this
    // machine; a program started by a user never has it set.
    if (const char* manifestUrl = std::getenv("VISTREL_TEST_UPDATE_MANIFEST_URL")) {
        vistrel::TUpdateServiceOptions options = vistrel::TUpdateServiceOptions::ForThisProgram();
        options.ManifestUrl = manifestUrl;
        vistrel::UseUpdateServiceOptions(std::move(options));
    }
    vistrel::TMpvPlayerFactory playerFactory;
    return vistrel::RunProgram(playerFactory);
}
