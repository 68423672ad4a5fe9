#include "app/SessionEnd.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>

namespace vistrel {

TSessionEnd::TSessionEnd() : signals_({SIGTERM, SIGINT}) {
    if (signals_.ReadEnd() < 0) {
        return;
    }
    notifier_ = new QSocketNotifier(signals_.ReadEnd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TSessionEnd::SignalArrived);
}

TSessionEnd::~TSessionEnd() {
    // The notifier must stop watching before the pipe closes.
    delete notifier_;
}

void TSessionEnd::SignalArrived() {
    if (signals_.TakeSignals().empty()) {
        return;
    }
    // Closing every window ends open dialogs and message boxes as well as the main window; the
    // last one closed ends the run loop, as when the user closes the window.
    QApplication::closeAllWindows();
}

} // namespace vistrel
