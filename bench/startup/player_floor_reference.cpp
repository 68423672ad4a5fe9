// The floor of this program's start-up: an empty Qt main window that, as the program must before
// it makes any window, first opens the player library and passes the player test (a player session
// made and released). The library opens beside the start as in the program. bench/startup/run.sh
// compares the program's start-up with it: what the program takes beyond it is its own window,
// directory and channel bar.
#include "FirstPaintReport.h"
#include "ui/FontPreparation.h"
#include "ui/MpvLibrary.h"
#include "ui/MpvPlayerFactory.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    vistrel::MpvLoader().Start();
    vistrel::PrepareFonts();
    vistrel::TMpvPlayerFactory().TestPlayer();
    QMainWindow window;
    window.resize(1024, 700);
    vistrel::bench::TFirstPaintReport report;
    window.installEventFilter(&report);
    window.show();
    return QApplication::exec();
}
