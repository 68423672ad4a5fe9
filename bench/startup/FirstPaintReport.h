#pragma once

// The reference programs' report, in the same lines as the program's probe prints: the time from
// process start to the first painting of the watched widget and the memory then, after which the
// program ends.
#include "StartupClock.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdio>

namespace vistrel::bench {

class TFirstPaintReport : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!reported_ && event->type() == QEvent::Paint) {
            reported_ = true;
            // After the painting has finished, as the probe reads it.
            QTimer::singleShot(0, [] {
                std::printf("painted after %.3f s\n%s\n%s\n", SecondsSinceProcessStart(),
                            MemoryLine("VmRSS").c_str(), MemoryLine("VmHWM").c_str());
                std::fflush(stdout);
                QApplication::closeAllWindows();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool reported_ = false;
};

} // namespace vistrel::bench
