#pragma once

#include <QObject>

#include <vector>

class QStatusBar;
class QWidget;

namespace vistrel {

// The main window's status bar serves several parts at once: a channel check, a playlist being
// opened and the guide being updated each show their progress in it, and the outcome of a check or
// of an opening shows as a message. Each part's widgets show only while that part is busy; the bar
// is there while any part is busy or a message shows, and goes when neither is so.
class TStatusBarUsers : public QObject {
public:
    explicit TStatusBarUsers(QStatusBar& bar);

    // Puts a part's widgets at the bar's right end, where a message never hides them, hidden until
    // the part is busy. The number returned stands for the part.
    int Add(const std::vector<QWidget*>& widgets);
    // Shows or hides the part's widgets, and the bar with them as needed.
    void SetBusy(int part, bool busy);
    bool IsBusy(int part) const;

private:
    struct TPart {
        std::vector<QWidget*> widgets;
        bool busy = false;
    };

    void Update();

    QStatusBar& bar_;
    std::vector<TPart> parts_;
};

} // namespace vistrel
