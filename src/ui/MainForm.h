#pragma once

#include "presenters/ChannelCheckView.h"
#include "presenters/ChannelStepView.h"
#include "presenters/ChannelView.h"
#include "presenters/LastChannelView.h"
#include "presenters/PlaylistView.h"
#include "presenters/UpdateView.h"
#include "ui/ChannelBarTypes.h"
#include "ui/ImageLists.h"
#include "ui/MainToolBar.h"

#include <QMainWindow>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QWidget;

namespace vistrel {

class TStatusBarUsers;

class TChannelBar;
class TChannelPanelSizer;
class IPlayerFactory;
class TChannel;
class TChannelCheckPresenter;
class TChannelPresenter;
class TQtMainThreadQueue;
class TChannelStepPresenter;
class TLastChannelPresenter;
class TGuideWindowPart;
class TLogoWindowPart;
class TUpdatePresenter;
class TPlayerWidget;
class TPlaylistFetcher;
class TPlaylistLibrary;
class TPlaylistPresenter;
class TPlaylistStore;
class TSearchBox;

// The program's only top-level window: the channel bar with the search box on the left, the
// player box on the right, the menu bar and the tool bar. It holds no logic: user actions go to
// the channel presenter, which changes the window back through IChannelView.
class TMainForm : public QMainWindow,
                  public IChannelView,
                  public IUpdateView,
                  public IChannelCheckView,
                  public IChannelStepView,
                  public ILastChannelView,
                  public IPlaylistView {
    Q_OBJECT

public:
    explicit TMainForm(IPlayerFactory& playerFactory, QWidget* parent = nullptr);
    ~TMainForm() override;

    // IChannelView
    TChannelGroup AddIconGroup(const std::string& caption, const TIconImage& icon, bool expanded) override;
    TChannelGroup AddGroup(const std::string& caption) override;
    void AddChannelLink(TChannelGroup group, const std::string& caption, TChannel& channel) override;
    void ReserveChannelLinks(TChannelGroup group, int count) override;
    void AddCustomChannelLink(const std::string& caption, TChannel& channel) override;
    void Play(const std::string& link) override;
    void PlayWithHeaders(const std::string& link, const TStreamHeaders& headers) override;
    TChannelGroup AddPlaylistGroup(const std::string& caption, const std::string& playlistSource) override;
    void ClearChannelGroups() override;
    void ShowInformation(const std::string& text) override;
    void AddFavoriteLink(const std::string& caption, TChannel& channel) override;
    void Retranslate() override;
    TChannelGroup AddCategoryGroup(const std::string& caption, TCategory& category) override;
    void AddCategoryChannelLink(TChannelGroup group, const std::string& caption, TChannel& channel) override;
    TChannelGroup AddSearchGroup(const std::string& caption) override;
    std::string GetMediaSource() override;
    void SetLanguage(const std::string& code) override;
    void SetRightToLeft(bool rightToLeft) override;
    void SetGroupByCaption(bool byCountry) override;
    void SetMediaSource(const std::string& text) override;
    void ShowCannotPlay() override;
    void ShowSelectableInformation(const std::string& text) override;
    void ShowSearchResults(const std::string& caption, TSearchResults channels,
                           TEntryCaption captionOf) override;

    // IPlaylistView
    void ShowProgress(const std::string& caption, int percent) override;
    void HideProgress() override;
    void ShowPlaylistError(const std::string& text) override;
    void ShowPlaylistNote(const std::string& text) override;
    bool ConfirmRemovePlaylist(const std::string& name) override;

    // Opens playlist files (absolute paths) and addresses, one after the other.
    void OpenPlaylists(const std::vector<std::string>& sources);
    TPlaylistPresenter& Playlists() const { return *PlaylistPresenter; }

    // IUpdateView
    void ShowDownloadDialog() override;
    void ShowUpdateNotice(const std::string& text) override;

    // IChannelCheckView
    void ShowCheckProgress(const std::string& text, int done, int total) override;
    void ShowCheckFinished(const std::string& text) override;
    // IChannelStepView: the current group is the one of the channel watched, or else the one of
    // the bar's keyboard cursor.
    int CurrentGroupEntryCount() override;
    int CurrentGroupSelectedEntry() override;
    void PlayCurrentGroupEntry(int entry) override;

    // ILastChannelView
    void PlayRememberedChannel(const std::string& name, const std::string& link) override;

    // The window's parts, named as the rest of the program and the tests know them.
    QAction* actAddChannel;
    QAction* actGroupBy;
    QAction* actAddGroup;
    QAction* actMakeFavorite;
    QAction* actSearchChannelView;
    QAction* actMyChannelsView;
    QAction* actFavoriteChannelsView;
    QAction* actHideUnplayableView;
    QAction* actExit;
    QAction* actReferenceFriend;
    QAction* actPreviousChannel;
    QAction* actNextChannel;
    QAction* actPlayLastChannelAtStart;
    QMenu* mnuChannels;
    QAction* actOpenPlaylist;
    QAction* actOpenPlaylistAddress;
    QMenu* menuPlaylist = nullptr;
    QAction* actRemovePlaylist = nullptr;
    QAction* actRefreshPlaylist = nullptr;
    QLabel* lblPlaylistProgress = nullptr;
    QProgressBar* barPlaylistProgress = nullptr;
    QPushButton* btnCancelPlaylist = nullptr;
    TMainToolBar* barMainToolbar;
    QComboBox* cmbLanguage;
    QWidget* Panel1;
    QGroupBox* groupSearch;
    TSearchBox* cmbSearch;
    QPushButton* cxButton1;
    QGroupBox* cxGroupBox1;
    TChannelBar* ChannelsBar;
    QSplitter* cxSplitter1;
    QGroupBox* gbPlayer;
    QLineEdit* edtMediaSource;
    QMenu* menuChannel;
    QAction* Delete1;
    // A group header's menu.
    QMenu* menuGroup;
    QAction* actCheckChannels;
    // The progress of a channel check in the status bar.
    QLabel* lblCheck;
    QProgressBar* pbCheck;
    QPushButton* btnCancelCheck;
    TChannelBarGroup groupMyChannels;
    TChannelBarGroup groupMyFavorites;
    TPlayerWidget* Player = nullptr;
    TGuideWindowPart* Guide = nullptr;
    TLogoWindowPart* Logos = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateChannelActions();
    void CreatePlaylistParts();
    void actOpenPlaylistExecute();
    void actOpenPlaylistAddressExecute();
    // Offers Remove Playlist and Refresh Playlist on a playlist's group; false elsewhere.
    bool PlaylistContextPopup(TChannelBarGroup group, const QPoint& globalPosition);
    // Offers the guide that an opened playlist names (url-tvg), once per address.
    void OfferPlaylistGuides();
    void CreateBars();
    void CreateChannelMenu(QMenuBar& menuBar, QMenu& viewMenu);
    void CreatePanels();
    void CreatePlayerBox(QWidget* parent);
    // The status bar's widgets, made before the window is translated.
    void CreateStatusBar();
    void CreateChannelCheck();
    // Shows the marks as they are now, once for a burst of changes.
    void ScheduleMarksRefresh();
    void CreateGuide();
    void CreateLogos();
    // A playlist's own logo wins; channels without one take their guide's.
    std::string LogoOf(const TChannel& channel) const;
    // The player box's logo for the channel playing now; null for none.
    void ShowPlayingLogo(const TChannel* channel);
    void FillLanguages();
    void ApplyFirstSize();
    // The width of the left panel whose channel bar is the given width.
    int PanelWidthFor(int barWidth) const;
    void CreatePlayer();
    void ApplyViewSettings();
    // The window's place, size and maximised state of the last run, or the centre of the screen.
    void PlaceWindow();
    void RememberPlacement();
    // The sound and the start choice kept from the last run.
    void ApplyRememberedState();
    TChannelBarGroup CurrentStepGroup() const;
    void SetFixedGroupCaptions();
    void SetPlayerBoxCaption();
    void SetPaneWidths(int panelWidth, int playerWidth);
    void PlacePanes(bool rightToLeft);
    TChannelGroup KeepGroup(TChannelBarGroup group);
    void AddEntry(TChannelBarGroup group, const std::string& caption, TChannel& channel);
    // For the channels of a fill, which outlive their entries.
    void AddListedEntry(TChannelBarGroup group, const std::string& caption, TChannel& channel);

    // Handlers, named after their control and event.
    void FormShow();
    void actAddChannelExecute();
    void actAddGroupExecute();
    void actReferenceFriendExecute();
    void actSearchChannelViewExecute(bool checked);
    void actMyChannelsViewExecute(bool checked);
    void actFavoriteChannelsViewExecute(bool checked);
    void cmbLanguagePropertiesEditValueChanged(int index);
    void ChannelsBarContextPopup(const QPoint& viewportPosition, const QPoint& globalPosition);
    void Delete1Click();
    void actCheckChannelsExecute();
    void actHideUnplayableViewExecute(bool checked);
    void edtMediaSourcePropertiesButtonClick();
    void ChannelLinkClick(TChannel* channel);
    void PlayerMediaError(const QString& reason);

    IPlayerFactory& playerFactory_;
    TImageList toolbarImages_;
    std::unique_ptr<TPlaylistStore> playlistStore_;
    std::unique_ptr<TPlaylistLibrary> playlistLibrary_;
    std::unique_ptr<TPlaylistFetcher> playlistFetcher_;
    std::unique_ptr<TChannelPresenter> ChannelPresenter;
    std::unique_ptr<TPlaylistPresenter> PlaylistPresenter;
    // The playlist of each playlist group of the current fill, by the group's serial.
    std::map<quint64, std::string> playlistGroups_;
    // The source of the playlist whose group's context menu is open.
    std::string menuPlaylist_;
    std::unique_ptr<TUpdatePresenter> UpdatePresenter;
    TQtMainThreadQueue* checkQueue_ = nullptr;
    // The status bar's parts: the channel check's and the playlist's progress.
    TStatusBarUsers* statusUsers_ = nullptr;
    int checkStatus_ = -1;
    int playlistStatus_ = -1;
    std::unique_ptr<TChannelCheckPresenter> CheckPresenter;
    // The group whose menu was opened last.
    TChannelBarGroup menuGroup_;
    bool marksRefreshPending_ = false;
    std::unique_ptr<TChannelStepPresenter> ChannelStepPresenter;
    std::unique_ptr<TLastChannelPresenter> LastChannelPresenter;
    // The groups handed to the presenter during one fill; their addresses stay put in a deque.
    std::deque<TChannelBarGroup> filledGroups_;
    // The results group while the bar shows a search; typing on changes only its entries.
    TChannelBarGroup searchResults_;
    TChannelPanelSizer* panelSizer_ = nullptr;
    bool shown_ = false;
    // Where the window was put at its first show; a window left there has nothing new to remember.
    QRect startGeometry_;
    bool groupedByCountry_ = true;
    std::string watchedChannel_;
    // The playing channel as the guide matches it, while its logo is the guide's: a guide read
    // later may give it one.
    std::optional<std::pair<std::optional<std::string>, std::string>> playingGuideLogoKey_;
    QString lastPlayerError_;
};

} // namespace vistrel
