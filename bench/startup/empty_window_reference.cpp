// The floor of any Qt 6 widgets program on this machine: an empty main window, timed from process
// start to its first painting. bench/startup/run.sh compares the program's start-up with it.
#include "FirstPaintReport.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(1024, 700);
    vistrel::bench::TFirstPaintReport report;
    window.installEventFilter(&report);
    window.show();
    return QApplication::exec();
}
