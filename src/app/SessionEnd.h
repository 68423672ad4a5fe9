#pragma once

#include "platform/SignalPipe.h"

#include <QObject>

class QSocketNotifier;

namespace vistrel {

// Turns SIGTERM (log-out, shutdown, kill) and SIGINT into closing the program's windows, so the run
// loop ends and the normal shutdown writes the settings, instead of the process dying on the spot.
class TSessionEnd : public QObject {
    Q_OBJECT

public:
    TSessionEnd();
    ~TSessionEnd() override;

private:
    void SignalArrived();

    platform::TSignalPipe signals_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace vistrel
