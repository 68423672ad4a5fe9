/*
 * Sizes a side panel in a two-pane splitter: Start sets its first width, then each splitter resize
 * and each batched captions change refits it through Fit. Fitting stops once userWidth_ is
 * nonzero, which a user's drag sets and announces through UserWidthChanged.
 */
#include "ui/ChannelPanelSizer.h"

#include <QEvent>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

namespace vistrel {

namespace {
constexpr double kLargestShare = 0.4;
}

TChannelPanelSizer::TChannelPanelSizer(QSplitter& splitter, QWidget& panel, std::function<int()> wholeCaptionsWidth)
    : QObject(&splitter), splitter_(splitter), panel_(panel), wholeCaptionsWidth_(std::move(wholeCaptionsWidth)) {
    splitter_.installEventFilter(this);
    // Only the user's drags move the splitter this way; setSizes() does not report here.
    connect(&splitter_, &QSplitter::splitterMoved, this, [this] {
        userWidth_ = PanelWidth();
        emit UserWidthChanged(userWidth_);
    });
}

void TChannelPanelSizer::Start(int firstWidth, int firstPlayerWidth, int userWidth) {
    firstWidth_ = firstWidth;
    firstPlayerWidth_ = firstPlayerWidth;
    userWidth_ = std::max(0, userWidth);
    started_ = true;
    // A remembered user width never goes below the first width: a user width of 150 with a first
    // width of 200 gives 200.
    const int width = userWidth_ > 0 ? std::max(userWidth_, firstWidth_) : firstWidth_;
    SetPanelWidth(width);
    Fit();
}

int TChannelPanelSizer::FollowingWidth(int splitterWidth) const {
    const int share = static_cast<int>(splitterWidth * kLargestShare);
    const int besidePlayer = splitterWidth - splitter_.handleWidth() - firstPlayerWidth_;
    // E.g. splitter 1000, handle 5, first player width 700, captions needing 500: min(500, 400,
    // 295) is 295, raised to firstWidth_ if that is larger.
    return std::max(firstWidth_, std::min({wholeCaptionsWidth_(), share, besidePlayer}));
}

void TChannelPanelSizer::CaptionsChanged() {
    // A fill adds many groups in a row; one fit after them is enough.
    if (fitPending_) {
        return;
    }
    // The flag and a zero-delay timer fold every call made in one turn of the event loop into one
    // Fit.
    fitPending_ = true;
    QTimer::singleShot(0, this, [this] {
        fitPending_ = false;
        Fit();
    });
}

bool TChannelPanelSizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &splitter_ && event->type() == QEvent::Resize) {
        Fit();
    }
    return QObject::eventFilter(watched, event);
}

void TChannelPanelSizer::Fit() {
    // Fit needs Start to have run, stops once the user has chosen a width, and needs both panes.
    if (!started_ || userWidth_ > 0 || splitter_.count() < 2) {
        return;
    }
    const int total = splitter_.width();
    const int panel = FollowingWidth(total);
    if (PanelWidth() != panel) {
        SetPanelWidth(panel);
    }
}

// The panel stands first or last in the splitter, as the reading direction puts it.
int TChannelPanelSizer::PanelWidth() const {
    return splitter_.sizes().value(splitter_.indexOf(&panel_));
}

void TChannelPanelSizer::SetPanelWidth(int width) {
    const int rest = std::max(0, splitter_.width() - splitter_.handleWidth() - width);
    // The other pane gets whatever the handle and the panel leave, never less than zero.
    QList<int> sizes(2, rest);
    sizes[splitter_.indexOf(&panel_) == 0 ? 0 : 1] = width;
    splitter_.setSizes(sizes);
}

} // namespace vistrel
