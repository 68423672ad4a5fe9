/*
 * Joins the channel bar and the player box to the logo presenter, fetcher and disk cache. Start
 * creates all three and gives the bar a callback for each entry's logo. Once scrolling or model
 * changes have rested for kRestMilliseconds, it reports the rows around the view. LogoOfAddress
 * returns only pixmaps already in pixmaps_; otherwise it starts one background read whose result
 * comes back through a queued call to Loaded, which stores it and repaints. Fetch completions are
 * also queued to the presenter, which answers through LogoChanged and LogosShown.
 */
#include "ui/LogoWindowPart.h"

#include "core/LogoCache.h"
#include "core/Settings.h"
#include "languages/Gettext.h"
#include "presenters/LogoPresenter.h"
#include "services/LogoFetcher.h"
#include "ui/ChannelBar.h"
#include "ui/ChannelBarDelegate.h"
#include "ui/LogoImages.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTimer>

#include <vector>

namespace vistrel {

namespace {
// How long the bar must rest before the logos around its view are asked for.
constexpr int kRestMilliseconds = 120;

// Painted at the bar's image size, in device pixels on high-density screens.
int LogoSide(const QWidget& widget) {
    // Rounded to the nearest pixel: a side of 20 at a ratio of 1.25 gives 25.
    return static_cast<int>(TChannelBarDelegate::kImageSize * widget.devicePixelRatioF() + 0.5);
}
} // namespace

TLogoWindowPart::TLogoWindowPart(QMainWindow& window, QMenu& viewMenu, TChannelBar& channels,
                                 QGroupBox& playerBox, TLogoOf logoOf)
    : QObject(&window), channels_(channels), playerBox_(playerBox), logoOf_(std::move(logoOf)) {
    setObjectName("LogoWindowPart");
    actChannelLogosView = new QAction(N_("Show Channel Logos"), &window);
    actChannelLogosView->setObjectName("actChannelLogosView");
    actChannelLogosView->setCheckable(true);
    actChannelLogosView->setChecked(true);
    viewMenu.addAction(actChannelLogosView);
    connect(actChannelLogosView, &QAction::triggered, this, &TLogoWindowPart::actChannelLogosViewExecute);

    captionLogo_ = new QLabel(&playerBox);
    captionLogo_->setObjectName("imgPlayingLogo");
    // Stays hidden until PlaceCaptionLogo has a logo to show.
    captionLogo_->hide();
    // Lets eventFilter move the logo when the box is resized or changes direction or font.
    playerBox.installEventFilter(this);

    wantedTimer_ = new QTimer(this);
    wantedTimer_->setSingleShot(true);
    wantedTimer_->setInterval(kRestMilliseconds);
    connect(wantedTimer_, &QTimer::timeout, this, &TLogoWindowPart::ReportWanted);
    // One decoder is enough for the few logos of a screen; it yields to the window's own work.
    decoders_.setMaxThreadCount(1);
    decoders_.setThreadPriority(QThread::LowPriority);
}

TLogoWindowPart::~TLogoWindowPart() {
    // The bar must stop calling Logo first. The presenter goes before the fetcher and the fetcher
    // before the cache, because each was built holding references to the next. waitForDone lets
    // running reads finish, since they touch scrollStep_.
    channels_.SetEntryLogo(nullptr);
    presenter_.reset();
    fetcher_.reset();
    decoders_.waitForDone();
    cache_.reset();
}

void TLogoWindowPart::Start(const std::string& cacheFolder) {
    // An empty folder means the default cache folder.
    const std::string folder = cacheFolder.empty() ? TLogoCache::DefaultFolder() : cacheFolder;
    cache_ = std::make_unique<TLogoCache>(folder);
    fetcher_ = std::make_unique<TLogoFetcher>(*cache_, &ScaleFetchedLogo, [this](const std::string& url) {
        // The completion is queued onto this object's thread, so the presenter is only reached
        // there, whichever thread the fetcher reports from.
        QMetaObject::invokeMethod(this, [this, url] { presenter_->Fetched(url); }, Qt::QueuedConnection);
    });
    presenter_ = std::make_unique<TLogoPresenter>(*this, *cache_, *fetcher_, GetSettings().ChannelLogosVisible());
    // The menu check follows the presenter's starting state.
    actChannelLogosView->setChecked(presenter_->Enabled());
    channels_.SetEntryLogo([this](const TChannel* channel) { return Logo(channel); });

    QScrollBar* scroll = channels_.verticalScrollBar();
    connect(scroll, &QScrollBar::valueChanged, this, &TLogoWindowPart::ScheduleWanted);
    // Each scroll move bumps scrollStep_; queued reads compare against it and skip work for rows
    // that scrolled away.
    connect(scroll, &QScrollBar::valueChanged, this, [this] { scrollStep_.fetch_add(1); });
    // Any change to what is visible restarts the rest timer.
    connect(scroll, &QScrollBar::rangeChanged, this, &TLogoWindowPart::ScheduleWanted);
    connect(&channels_, &QTreeView::expanded, this, &TLogoWindowPart::ScheduleWanted);
    connect(&channels_, &QTreeView::collapsed, this, &TLogoWindowPart::ScheduleWanted);
    QAbstractItemModel* rows = channels_.model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &TLogoWindowPart::ScheduleWanted);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &TLogoWindowPart::ScheduleWanted);
    connect(rows, &QAbstractItemModel::modelReset, this, &TLogoWindowPart::ScheduleWanted);
    connect(rows, &QAbstractItemModel::layoutChanged, this, &TLogoWindowPart::ScheduleWanted);
    // A viewport resize also restarts it, through eventFilter.
    channels_.viewport()->installEventFilter(this);
    ScheduleWanted();
}

void TLogoWindowPart::ApplyViewSettings() {
    const bool visible = GetSettings().ChannelLogosVisible();
    actChannelLogosView->setChecked(visible);
    // Before Start there is no presenter, so only the setting and the check change.
    if (presenter_) {
        presenter_->SetEnabled(visible);
    }
}

void TLogoWindowPart::actChannelLogosViewExecute(bool checked) {
    GetSettings().SetChannelLogosVisible(checked);
    if (presenter_) {
        presenter_->SetEnabled(checked);
    }
}

// 0 before Start.
int TLogoWindowPart::RequestsStarted() const { return fetcher_ ? fetcher_->RequestsStarted() : 0; }

void TLogoWindowPart::ScheduleWanted() {
    // Every move starts the wait again, so rows that only fly by while scrolling are never asked for.
    wantedTimer_->start();
}

void TLogoWindowPart::ReportWanted() {
    if (!presenter_) {
        return;
    }
    // The rows in view, and as many before and after them for the presenter to choose from.
    // The tree's own row lookup: the bar's leaves out its margins and the gaps between groups.
    const QModelIndex top = channels_.QTreeView::indexAt(QPoint(0, 0));
    std::vector<std::string> logos;
    std::size_t firstVisible = 0;
    std::size_t visibleCount = 0;
    int screenRows = 0;
    if (top.isValid()) {
        // max guards the division below against a zero-height row.
        const int rowHeight = std::max(1, channels_.visualRect(top).height());
        // Counting the top row that is partly scrolled out.
        screenRows = (channels_.viewport()->height() - channels_.visualRect(top).top() - 1) / rowHeight + 1;
        std::vector<std::string> above;
        QModelIndex index = channels_.indexAbove(top);
        // Rows without a channel are skipped but still count toward the limit; the upward walk
        // collects logos in reverse, so 732 flips them into top-to-bottom order.
        for (int row = 0; row < screenRows && index.isValid(); ++row, index = channels_.indexAbove(index)) {
            if (const TChannel* channel = channels_.ChannelAt(index)) {
                above.push_back(logoOf_(channel));
            }
        }
        logos.assign(above.rbegin(), above.rend());
        firstVisible = logos.size();
        index = top;
        // Walks two screens down: the first screenRows rows are in view and counted in
        // visibleCount; the rest cover the screen below.
        for (int row = 0; row < 2 * screenRows && index.isValid(); ++row, index = channels_.indexBelow(index)) {
            if (const TChannel* channel = channels_.ChannelAt(index)) {
                logos.push_back(logoOf_(channel));
                visibleCount += row < screenRows ? 1 : 0;
            }
        }
    }
    // With no valid top row, an empty list and zeros are sent.
    presenter_->ShowRows(logos, firstVisible, visibleCount, static_cast<std::size_t>(screenRows));
}

QPixmap TLogoWindowPart::Logo(const TChannel* channel) {
    return channel != nullptr ? LogoOfAddress(logoOf_(channel)) : QPixmap();
}

QPixmap TLogoWindowPart::LogoOfAddress(const std::string& url) {
    // Null when logos are off, before Start, or when the channel has no address.
    if (!presenter_ || !presenter_->Enabled() || url.empty()) {
        return {};
    }
    if (const QPixmap* held = pixmaps_.Find(url)) {
        return *held;
    }
    // A logo is never read twice at once, and an unreadable one is not retried until LogoChanged
    // or LogosShown clears the mark.
    if (loading_.count(url) != 0 || unreadable_.count(url) != 0) {
        return {};
    }
    const std::string file = presenter_->ImageFile(url);
    if (file.empty()) {
        return {};
    }
    loading_.insert(url);
    const QString path = QString::fromStdString(file);
    const int side = LogoSide(channels_);
    // A snapshot of the scroll position; the task compares it when it runs.
    const int step = scrollStep_.load();
    decoders_.start([this, url, path, side, step] {
        // If the bar scrolled between the request and the start of the task, the file is not read
        // and Loaded gets skipped set to true.
        const bool skipped = scrollStep_.load() != step;
        QImage image = skipped ? QImage() : ReadKeptLogo(path, side);
        QMetaObject::invokeMethod(
            this, [this, url, image, skipped] { Loaded(url, image, skipped); }, Qt::QueuedConnection);
    });
    // Null for now; Loaded repaints the bar when the read ends.
    return {};
}

void TLogoWindowPart::Loaded(const std::string& url, const QImage& image, bool skipped) {
    // Cleared in every case, so the address can be asked for again.
    loading_.erase(url);
    if (skipped) {
        // Read again when the bar paints the entry once more.
        if (loading_.empty()) {
            // One repaint after the last outstanding read, rather than one for each skipped read.
            channels_.viewport()->update();
        }
        if (url == playingLogo_) {
            PlaceCaptionLogo();
        }
        return;
    }
    if (image.isNull()) {
        // Marks the address so painting stops reading it.
        unreadable_.insert(url);
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // The image was read in device pixels (LogoSide), so this ratio makes it draw at the bar's
    // logical image size.
    pixmap.setDevicePixelRatio(channels_.devicePixelRatioF());
    pixmaps_.Insert(url, std::move(pixmap));
    channels_.viewport()->update();
    if (playingLogo_ == url) {
        PlaceCaptionLogo();
    }
}

void TLogoWindowPart::LogoChanged(const std::string& url) {
    // The next paint reads the new file instead of the held or unreadable state.
    pixmaps_.Remove(url);
    unreadable_.erase(url);
    channels_.viewport()->update();
    PlaceCaptionLogo();
}

void TLogoWindowPart::LogosShown(bool) {
    // Whether logos were switched on or off, every held logo and mark is dropped and the rows are
    // reported again.
    pixmaps_.Clear();
    unreadable_.clear();
    channels_.viewport()->update();
    PlaceCaptionLogo();
    ScheduleWanted();
}

void TLogoWindowPart::ShowPlaying(const TChannel* channel) {
    ShowPlayingAddress(channel != nullptr ? logoOf_(channel) : std::string());
}

void TLogoWindowPart::ShowPlayingAddress(const std::string& url) {
    playingLogo_ = url;
    PlaceCaptionLogo();
}

void TLogoWindowPart::AddressesChanged() {
    channels_.viewport()->update();
    ScheduleWanted();
}

// Right after the caption's text, or before it in a right-to-left window. A skin that draws the
// caption on a plate of its own makes the plate wider on that side (the box's captionLogo property
// names the side), so that the logo sits on the plate.
void TLogoWindowPart::PlaceCaptionLogo() {
    // This may start a read; Loaded calls PlaceCaptionLogo again once the read ends.
    const QPixmap logo = LogoOfAddress(playingLogo_);
    const bool rightToLeft = playerBox_.layoutDirection() == Qt::RightToLeft;
    // Empty when there is no logo, so the skin draws the caption plate unwidened.
    const QString side = logo.isNull() ? QString() : rightToLeft ? QStringLiteral("left") : QStringLiteral("right");
    if (playerBox_.property("captionLogo").toString() != side) {
        playerBox_.setProperty("captionLogo", side);
        // Re-polishing applies style rules that depend on the property; it runs only when the
        // value changes, to avoid restyling on every call.
        playerBox_.style()->unpolish(&playerBox_);
        playerBox_.style()->polish(&playerBox_);
        playerBox_.update();
    }
    if (logo.isNull()) {
        captionLogo_->hide();
        return;
    }
    QStyleOptionGroupBox option;
    option.initFrom(&playerBox_);
    option.text = playerBox_.title();
    option.textAlignment = playerBox_.alignment();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    const QRect caption =
        playerBox_.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &playerBox_);
    constexpr int kSide = TChannelBarDelegate::kImageSize;
    constexpr int kGap = 4;
    // With the caption spanning x 10 to 89 and a gap of 4, the logo starts at 94, or at 10 - 4 -
    // kSide in a right-to-left box.
    const int left = rightToLeft ? caption.left() - kGap - kSide : caption.right() + 1 + kGap;
    captionLogo_->setPixmap(logo);
    // Centred vertically on the caption.
    captionLogo_->setGeometry(left, caption.center().y() - kSide / 2, kSide, kSide);
    captionLogo_->show();
    // Kept above the box's other children.
    captionLogo_->raise();
}

bool TLogoWindowPart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &playerBox_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange ||
                                   event->type() == QEvent::FontChange)) {
        PlaceCaptionLogo();
    } else if (watched == channels_.viewport() && event->type() == QEvent::Resize) {
        ScheduleWanted();
    }
    // The event always passes on unchanged.
    return QObject::eventFilter(watched, event);
}

} // namespace vistrel
