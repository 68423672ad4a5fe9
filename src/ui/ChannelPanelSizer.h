#pragma once

#include <QObject>

#include <functional>

class QSplitter;
class QWidget;

namespace vistrel {

// Keeps the width of the side panel, which stands first or last in the splitter as the reading
// direction puts it. Until the user drags the splitter the panel follows its captions: never
// narrower than its first width, it grows with the window up to the width its widest caption needs, at most 40% of the window, and only as far as
// the player keeps its first width. Once dragged, the panel keeps the user's width.
class TChannelPanelSizer : public QObject {
    Q_OBJECT

public:
    // wholeCaptionsWidth: the panel width that shows every caption whole.
    TChannelPanelSizer(QSplitter& splitter, QWidget& panel, std::function<int()> wholeCaptionsWidth);

    // firstWidth: the panel's width at the window's first size; userWidth: the width the user
    // dragged it to in an earlier run, 0 for none.
    void Start(int firstWidth, int firstPlayerWidth, int userWidth);
    // 0 while the panel follows its captions.
    int UserWidth() const { return userWidth_; }
    // The panel's width while it follows its captions, in a splitter of the given width.
    int FollowingWidth(int splitterWidth) const;

public slots:
    // The captions changed: the panel may want another width.
    void CaptionsChanged();

signals:
    void UserWidthChanged(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fit();
    int PanelWidth() const;
    void SetPanelWidth(int width);

    QSplitter& splitter_;
    QWidget& panel_;
    std::function<int()> wholeCaptionsWidth_;
    int firstWidth_ = 0;
    int firstPlayerWidth_ = 0;
    int userWidth_ = 0;
    bool started_ = false;
    bool fitPending_ = false;
};

} // namespace vistrel
