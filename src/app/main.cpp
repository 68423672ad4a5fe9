#include "app/Program.h"
#include "ui/MpvPlayerFactory.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Vistrel");
    QApplication::setApplicationVersion(VISTREL_VERSION);
    vistrel::TMpvPlayerFactory playerFactory;
    return vistrel::RunProgram(playerFactory);
}
