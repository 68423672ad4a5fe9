/*
 * Decides when the main window's status bar is shown. Each part registers its widgets with Add and
 * gets back an index. SetBusy and every change of the bar's message both end in Update, which
 * recomputes the bar's visibility from all parts at once.
 */
#include "ui/StatusBarUsers.h"

#include <QStatusBar>
#include <QWidget>

#include <algorithm>

namespace vistrel {

TStatusBarUsers::TStatusBarUsers(QStatusBar& bar) : QObject(&bar), bar_(bar) {
    bar_.hide();
    // Without this, a message that is cleared while no part is busy would leave an empty bar on
    // screen.
    connect(&bar_, &QStatusBar::messageChanged, this, [this] { Update(); });
}

int TStatusBarUsers::Add(const std::vector<QWidget*>& widgets) {
    for (QWidget* widget : widgets) {
        bar_.addPermanentWidget(widget);
        widget->hide();
    }
    parts_.push_back(TPart{widgets, false});
    return static_cast<int>(parts_.size()) - 1;
}

void TStatusBarUsers::SetBusy(int part, bool busy) {
    // at throws std::out_of_range for a number that Add never returned.
    TPart& shown = parts_.at(static_cast<size_t>(part));
    shown.busy = busy;
    for (QWidget* widget : shown.widgets) {
        widget->setVisible(busy);
    }
    Update();
}

bool TStatusBarUsers::IsBusy(int part) const {
    return parts_.at(static_cast<size_t>(part)).busy;
}

void TStatusBarUsers::Update() {
    const bool anyBusy = std::any_of(parts_.begin(), parts_.end(), [](const TPart& part) { return part.busy; });
    bar_.setVisible(anyBusy || !bar_.currentMessage().isEmpty());
}

} // namespace vistrel
