#pragma once

#include "presenters/LogoView.h"
#include "ui/LogoPixmapCache.h"

#include <QObject>
#include <QPixmap>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

class QAction;
class QGroupBox;
class QLabel;
class QMainWindow;
class QMenu;
class QTimer;

namespace vistrel {

class TChannel;
class TChannelBar;
class TLogoCache;
class TLogoFetcher;
class TLogoPresenter;

// The channel logos of the main window: painted in the channel bar in place of the entries'
// images and beside the player box's caption, with View > Show Channel Logos. Logos are decoded
// and scaled on threads of their own; painting only ever uses pixmaps already held.
class TLogoWindowPart : public QObject, public ILogoView {
    Q_OBJECT

public:
    // The logo address of a channel of the bar; empty for none.
    using TLogoOf = std::function<std::string(const TChannel* channel)>;

    TLogoWindowPart(QMainWindow& window, QMenu& viewMenu, TChannelBar& channels, QGroupBox& playerBox,
                    TLogoOf logoOf);
    // Cancels the fetches and waits for the threads; the bar paints no logos afterwards.
    ~TLogoWindowPart() override;

    // Starts with the settings as read; the cache folder may also be given (tests, benchmarks).
    void Start(const std::string& cacheFolder = {});
    void ApplyViewSettings();
    // The channel playing now, for the player box; null for none.
    void ShowPlaying(const TChannel* channel);
    void ShowPlayingAddress(const std::string& url);
    // Channels may have other logo addresses now: the bar asks again.
    void AddressesChanged();
    // The player box's caption changed: the logo moves along.
    void CaptionChanged() { PlaceCaptionLogo(); }

    // The logo painted for the channel now; null while there is none, it is on its way or logos
    // are off.
    QPixmap Logo(const TChannel* channel);
    QPixmap LogoOfAddress(const std::string& url);
    // How many decoded logos are held.
    std::size_t HeldCount() const { return pixmaps_.Count(); }
    // How many logo requests were sent so far.
    int RequestsStarted() const;

    // ILogoView
    void LogoChanged(const std::string& url) override;
    void LogosShown(bool shown) override;

    QAction* actChannelLogosView;

private:
    // The entries around the bar's view, for the presenter, once the bar has come to rest.
    void ScheduleWanted();
    void ReportWanted();
    // A read ended: the image, or null when the file was unreadable; skipped ones come back unread.
    void Loaded(const std::string& url, const QImage& image, bool skipped);
    void PlaceCaptionLogo();
    void actChannelLogosViewExecute(bool checked);
    bool eventFilter(QObject* watched, QEvent* event) override;

    TChannelBar& channels_;
    QGroupBox& playerBox_;
    TLogoOf logoOf_;
    QLabel* captionLogo_;
    QTimer* wantedTimer_;
    // The logo address of the channel playing; kept by value, as the channel may go with its list.
    std::string playingLogo_;
    TLogoPixmapCache pixmaps_;
    // Logos being read from the cache, and those whose kept file could not be read.
    std::unordered_set<std::string> loading_;
    std::unordered_set<std::string> unreadable_;
    QThreadPool decoders_;
    // Moves on with every scroll step; a read asked for before the bar moved on is skipped, so
    // rows that flew by cost no decoding.
    std::atomic<int> scrollStep_{0};
    std::unique_ptr<TLogoCache> cache_;
    std::unique_ptr<TLogoFetcher> fetcher_;
    std::unique_ptr<TLogoPresenter> presenter_;
};

} // namespace vistrel
