#pragma once

#include "presenters/ChannelView.h"
#include "presenters/UpdateView.h"
#include "ui/ChannelBarTypes.h"
#include "ui/ImageLists.h"
#include "ui/MainToolBar.h"

#include <QMainWindow>
#include <deque>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QWidget;

namespace vistrel {

class ChannelBar;
class ChannelPanelSizer;
class IPlayerFactory;
class TChannelPresenter;
class TGuideWindowPart;
class TUpdatePresenter;
class TPlayerWidget;
class TSearchBox;

// The program's only top-level window: the channel bar with the search box on the left, the
// player box on the right, the menu bar and the tool bar. It holds no logic: user actions go to
// the channel presenter, which changes the window back through IChannelView.
class TMainForm : public QMainWindow, public IChannelView, public IUpdateView {
    Q_OBJECT

public:
    explicit TMainForm(IPlayerFactory& playerFactory, QWidget* parent = nullptr);
    ~TMainForm() override;

    // IChannelView
    TChannelGroup AddIconGroup(const std::string& caption, const TIconImage& icon, bool expanded) override;
    TChannelGroup AddGroup(const std::string& caption) override;
    void AddChannelLink(TChannelGroup group, const std::string& caption, TChannel& channel) override;
    void AddCustomChannelLink(const std::string& caption, TChannel& channel) override;
    void Play(const std::string& link) override;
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

    // IUpdateView
    void ShowDownloadDialog() override;
    void ShowUpdateNotice(const std::string& text) override;

    // The window's parts, named as the rest of the program and the tests know them.
    QAction* actAddChannel;
    QAction* actGroupBy;
    QAction* actAddGroup;
    QAction* actMakeFavorite;
    QAction* actSearchChannelView;
    QAction* actMyChannelsView;
    QAction* actFavoriteChannelsView;
    QAction* actExit;
    QAction* actReferenceFriend;
    TMainToolBar* barMainToolbar;
    QComboBox* cmbLanguage;
    QWidget* Panel1;
    QGroupBox* groupSearch;
    TSearchBox* cmbSearch;
    QPushButton* cxButton1;
    QGroupBox* cxGroupBox1;
    ChannelBar* ChannelsBar;
    QSplitter* cxSplitter1;
    QGroupBox* gbPlayer;
    QLineEdit* edtMediaSource;
    QMenu* menuChannel;
    QAction* Delete1;
    ChannelBarGroup groupMyChannels;
    ChannelBarGroup groupMyFavorites;
    TPlayerWidget* Player = nullptr;
    TGuideWindowPart* Guide = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateActions();
    void CreateBars();
    void CreatePanels();
    void CreatePlayerBox(QWidget* parent);
    void CreateGuide();
    void FillLanguages();
    void ApplyFirstSize();
    // The width of the left panel whose channel bar is the given width.
    int PanelWidthFor(int barWidth) const;
    void CreatePlayer();
    void ApplyViewSettings();
    void SetFixedGroupCaptions();
    void SetPlayerBoxCaption();
    void SetPaneWidths(int panelWidth, int playerWidth);
    void PlacePanes(bool rightToLeft);
    TChannelGroup KeepGroup(ChannelBarGroup group);
    void AddEntry(ChannelBarGroup group, const std::string& caption, TChannel& channel);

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
    void edtMediaSourcePropertiesButtonClick();
    void ChannelLinkClick(const void* channel);
    void PlayerMediaError(const QString& reason);

    IPlayerFactory& playerFactory_;
    ImageList toolbarImages_;
    std::unique_ptr<TChannelPresenter> ChannelPresenter;
    std::unique_ptr<TUpdatePresenter> UpdatePresenter;
    // The groups handed to the presenter during one fill; their addresses stay put in a deque.
    std::deque<ChannelBarGroup> filledGroups_;
    ChannelPanelSizer* panelSizer_ = nullptr;
    bool shown_ = false;
    bool groupedByCountry_ = true;
    std::string watchedChannel_;
    QString lastPlayerError_;
};

} // namespace vistrel
