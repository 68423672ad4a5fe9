#include "ui/QtMainThreadQueue.h"

#include "threads/ApplicationException.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace vistrel {

TQtMainThreadQueue::TQtMainThreadQueue(QObject* parent) : QObject(parent) {}

TQtMainThreadQueue::~TQtMainThreadQueue() = default;

void TQtMainThreadQueue::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            ++handled_;
            // Qt's event loop must never see an exception.
            try {
                call();
            } catch (...) {
                HandleApplicationException(std::current_exception());
            }
        },
        Qt::QueuedConnection);
}

void TQtMainThreadQueue::Wake() {
    woken_ = true;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        dispatcher->wakeUp();
    }
}

bool TQtMainThreadQueue::eventFilter(QObject* watched, QEvent* event) {
    // While the library waits on the main thread, a quit request ends the wait instead of the loop
    // the wait runs in; it is posted again afterwards for the program's own loop.
    if (waits_ > 0 && watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        quitTaken_ = true;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

TMainThreadEvents TQtMainThreadQueue::ProcessEvents(std::int64_t milliseconds) {
    QCoreApplication* application = QCoreApplication::instance();
    const std::uint64_t handledBefore = handled_.load();
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&timedOut] { timedOut = true; });
    timer.start(static_cast<int>(std::clamp<std::int64_t>(milliseconds, 0, std::numeric_limits<int>::max())));

    if (waits_++ == 0 && application != nullptr) {
        application->installEventFilter(this);
    }
    const bool wokenBefore = woken_.exchange(false);
    if (!wokenBefore) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // Everything else that is there now, so a burst is handled in one wait.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (--waits_ == 0 && application != nullptr) {
        application->removeEventFilter(this);
    }
    if (std::exchange(quitTaken_, false)) {
        // An outer wait, if any, takes it again; the program's loop gets it in the end.
        QCoreApplication::postEvent(application, new QEvent(QEvent::Quit));
        return TMainThreadEvents::Quit;
    }
    if (handled_.load() != handledBefore) {
        return TMainThreadEvents::Handled;
    }
    if (wokenBefore || woken_.exchange(false)) {
        return TMainThreadEvents::Woken;
    }
    return timedOut ? TMainThreadEvents::Timeout : TMainThreadEvents::Handled;
}

} // namespace vistrel
