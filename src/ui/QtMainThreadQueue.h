#pragma once

#include "threads/IMainThreadQueue.h"

#include <QObject>

#include <atomic>

namespace vistrel {

// The main-thread queue of the Qt program: calls posted from any thread run in Qt's event loop, and
// a wait of the background-work library on the main thread keeps Qt's events flowing. Create it on
// the main thread after the QApplication.
class TQtMainThreadQueue : public QObject, public IMainThreadQueue {
    Q_OBJECT

public:
    explicit TQtMainThreadQueue(QObject* parent = nullptr);
    ~TQtMainThreadQueue() override;

    void Post(std::function<void()> call) override;
    // Waits for Qt events at most Milliseconds and handles all that are there. A quit request taken
    // meanwhile is posted again for the main loop, and reported.
    TMainThreadEvents ProcessEvents(std::int64_t milliseconds) override;
    void Wake() override;
    std::uint64_t HandledCount() const override { return handled_.load(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::atomic<std::uint64_t> handled_{0};
    std::atomic<bool> woken_{false};
    bool quitTaken_ = false;
    int waits_ = 0;
};

} // namespace vistrel
