#pragma once

#include "presenters/GuideView.h"

#include <QObject>
#include <QString>
#include <Qt>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QAction;
class QDockWidget;
class QLabel;
class QMainWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTimer;
class QVBoxLayout;

namespace vistrel {

class TStatusBarUsers;

class TChannelBar;
class TChannel;
class TGuideNowNextBox;
class TGuidePresenter;
class TGuidesDialog;
class TPlaylistLibrary;

// The TV guide's share of the main window: File > Add TV Guide... and TV Guides..., the Guide
// panel and its View menu item, now and next in the player box and in the channels' tooltips,
// and the guide work's progress with Cancel in the status bar.
class TGuideWindowPart : public QObject, public IGuideView {
    Q_OBJECT

signals:
    // An import or a removal may have changed the channels' guide logos.
    void LogosChanged();

public:
    TGuideWindowPart(QMainWindow& window, QMenu& fileMenu, QMenu& viewMenu, QVBoxLayout& playerBox,
                     TChannelBar& channels, TStatusBarUsers& status);
    ~TGuideWindowPart() override;

    // Opens the database and updates what is due; the timers start here. Before it, nothing
    // else may be called.
    void Start();
    // Shows and hides the panel as the settings say, where and as large as the user left it.
    void ApplyViewSettings();
    // Keeps the panel's place, and its size where the user changed it, for the next start.
    void RememberPanelPlacement();
    // The channel whose programmes the player box and the Guide panel show; null for none.
    void ChannelSelected(const TChannel* channel);
    // Playlist channels are matched by their tvg-id first.
    void SetPlaylistLibrary(const TPlaylistLibrary* library) { playlists_ = library; }
    // A playlist names its guide (url-tvg): asks the user the first time whether to add it.
    void OfferGuide(const std::string& address);
    void Retranslate();
    // The guide's logo address of the channel; empty for none. Answered from memory, for painting.
    std::string LogoOf(const TChannel& channel);
    std::string LogoOf(const std::optional<std::string>& tvgId, std::string_view name);
    std::optional<std::string> TvgIdOf(const TChannel& channel) const;

    // IGuideView
    void ShowGuideProgress(int percent) override;
    void HideGuideProgress() override;
    void GuideChanged() override;
    void ShowGuideError(const std::string& text) override;
    bool AskToAddGuide(const std::string& address) override;

    QAction* actAddGuide;
    QAction* actGuides;
    QAction* actGuidePanelView;
    TGuideNowNextBox* guideNowNext;
    QDockWidget* dockGuide;
    QTextBrowser* txtGuide;
    QLabel* lblGuideProgress;
    QProgressBar* barGuideProgress;
    QPushButton* btnGuideCancel;

private:
    void actAddGuideExecute();
    void actGuidesExecute();
    void actGuidePanelViewExecute(bool checked);
    QString EntryHint(const TChannel* channel);
    void ShowNowNext();
    void FillPanel();
    void ShowPanel(bool visible);
    int DefaultPanelSize(Qt::DockWidgetArea area) const;

    QMainWindow& window_;
    TStatusBarUsers& status_;
    int progressStatus_ = -1;
    std::unique_ptr<TGuidePresenter> presenter_;
    const TPlaylistLibrary* playlists_ = nullptr;
    // Copies, not the channel: lists are filled anew under the window.
    std::optional<std::string> selectedTvgId_;
    std::optional<std::string> selectedName_;
    TGuidesDialog* guidesDialog_ = nullptr;
    QTimer* refreshTimer_;
    QTimer* updateTimer_;
    // The size the panel was given when first shown, so that only the user's own is remembered.
    std::optional<int> givenPanelSize_;
};

} // namespace vistrel
