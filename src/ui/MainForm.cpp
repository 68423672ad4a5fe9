#include "ui/MainForm.h"

#include "core/Channel.h"
#include "core/ChannelMarks.h"
#include "core/PlaylistLibrary.h"
#include "core/PlaylistStore.h"
#include "core/Settings.h"
#include "languages/Gettext.h"
#include "languages/LanguageStartup.h"
#include "presenters/ChannelCheckPresenter.h"
#include "presenters/ChannelPresenter.h"
#include "presenters/ChannelStepPresenter.h"
#include "presenters/LastChannelPresenter.h"
#include "presenters/PlaylistPresenter.h"
#include "services/PlaylistFetcher.h"
#include "presenters/UpdatePresenter.h"
#include "ui/AddCategoryDialog.h"
#include "ui/AddChannelDialog.h"
#include "ui/ChannelBar.h"
#include "ui/ChannelPanelSizer.h"
#include "ui/ContentSize.h"
#include "ui/DownloadUpdateView.h"
#include "ui/GuideWindowPart.h"
#include "ui/ImageLists.h"
#include "ui/LayoutDirection.h"
#include "ui/LogoWindowPart.h"
#include "ui/MainToolBar.h"
#include "ui/PlayerFactory.h"
#include "ui/PlayerWidget.h"
#include "ui/ReferenceDialog.h"
#include "ui/SearchBox.h"
#include "ui/Skin.h"
#include "ui/WindowTranslator.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vistrel {

namespace {
constexpr int kDesignedPanelWidth = 185;
constexpr int kDesignedPlayerWidth = 471;
} // namespace

TMainForm::TMainForm(IPlayerFactory& playerFactory, QWidget* parent)
    : QMainWindow(parent), playerFactory_(playerFactory), toolbarImages_(CreateToolbarImages()) {
    setObjectName("MainForm");
    setWindowTitle("Vistrel");
    setWindowIcon(ProgramIcon());
    resize(660, 518);
    // The bars cannot be hidden through a context menu of their own.
    setContextMenuPolicy(Qt::NoContextMenu);

    CreateActions();
    CreateChannelActions();
    CreateBars();
    CreatePanels();
    CreateStatusBar();
    CreateGuide();
    CreateLogos();

    // The stored layout names the skin "UserSkin"; the program draws itself as "Caramel".
    setProperty("skinName", kStoredSkinName);
    if (ApplySkin(*qApp, QString::fromLatin1(kCaramelSkinName))) {
        setProperty("skinName", kCaramelSkinName);
    }
    TranslateWindow(this);
    FillLanguages();

    ChannelPresenter = std::make_unique<TChannelPresenter>(*this);
    // The playlists kept from earlier runs are read before the first fill shows them.
    CreatePlaylistParts();
    ChannelPresenter->Initialize();
    CreateChannelCheck();
    ChannelStepPresenter = std::make_unique<TChannelStepPresenter>(*this);
    LastChannelPresenter = std::make_unique<TLastChannelPresenter>(*this, GetSettings());

    // The check runs in the background; an offer comes back through ShowDownloadDialog.
    UpdatePresenter = std::make_unique<TUpdatePresenter>(*this);
    UpdatePresenter->Start();
    Guide->Start();
    Logos->Start();

    ApplyFirstSize();
}

TMainForm::~TMainForm() {
    // Taking the window down moves the focus and commits edits; nothing may reach the presenter
    // from here on.
    for (QObject* child : findChildren<QObject*>()) {
        child->blockSignals(true);
    }
    if (shown_) {
        RememberPlacement();
        Guide->RememberPanelPlacement();
    }
    // The player goes first, then the presenters, then the window's own controls.
    delete Player;
    Player = nullptr;
    // Stops the logo fetches; the bar paints no logos from here on.
    delete Logos;
    Logos = nullptr;
    // The marks outlive the window: nothing may reach it from them any more.
    ChannelPresenter->Marks().OnChanged = nullptr;
    ChannelsBar->SetMarkLookup(nullptr);
    CheckPresenter.reset();
    // Cancels a download still running and waits for it.
    PlaylistPresenter.reset();
    ChannelPresenter.reset();
    // Waits for guide work still running; the guide looks at the playlists until then.
    delete Guide;
    Guide = nullptr;
    playlistLibrary_.reset();
    // Waits for a check still running, at most the HTTP client's time-out.
    UpdatePresenter.reset();
}

void TMainForm::ShowDownloadDialog() {
    // Owned by the window while it is open, freed when it closes, also when an error escapes it.
    auto dialog = std::make_unique<TDownloadUpdateView>(this);
    dialog->exec();
}

void TMainForm::ShowUpdateNotice(const std::string& text) {
    ShowUpdateNoticeBox(this, text);
}

void TMainForm::CreateActions() {
    auto makeAction = [this](const char* name, const char* caption, int image) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(name);
        if (image >= 0) {
            action->setIcon(toolbarImages_.Icon(image));
        }
        return action;
    };
    actAddChannel = makeAction("actAddChannel", N_("&Add Channel"), ToolbarImage::AddChannel);
    actGroupBy = makeAction("actGroupBy", N_("Group Channels By Country"), ToolbarImage::GroupByCategory);
    actAddGroup = makeAction("actAddGroup", "actAddGroup", -1);
    actAddGroup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    // Offered by no menu or bar: only its shortcut reaches it.
    addAction(actAddGroup);
    actMakeFavorite =
        makeAction("actMakeFavorite", N_("Add To Favorite Channels"), ToolbarImage::AddFavorite);
    actSearchChannelView = makeAction("actSearchChannelView", N_("Search Channel"), -1);
    actMyChannelsView = makeAction("actMyChannelsView", N_("My Channels"), -1);
    actFavoriteChannelsView = makeAction("actFavoriteChannelsView", N_("Favorite Channels"), -1);
    actHideUnplayableView = makeAction("actHideUnplayableView", N_("Hide Channels That Do Not Play"), -1);
    for (QAction* check :
         {actSearchChannelView, actMyChannelsView, actFavoriteChannelsView, actHideUnplayableView}) {
        check->setCheckable(true);
    }
    actExit = makeAction("actExit", N_("&Exit"), -1);
    actReferenceFriend = makeAction("actReferenceFriend", N_("Send To A Friend"), ToolbarImage::SendToFriend);
    actReferenceFriend->setVisible(false);
    actOpenPlaylist = makeAction("actOpenPlaylist", N_("&Open Playlist..."), -1);
    actOpenPlaylist->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    actOpenPlaylistAddress = makeAction("actOpenPlaylistAddress", N_("Open Playlist &Address..."), -1);
    actOpenPlaylistAddress->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));

    connect(actAddChannel, &QAction::triggered, this, &TMainForm::actAddChannelExecute);
    connect(actGroupBy, &QAction::triggered, this, [this] { ChannelPresenter->ToggleGrouping(); });
    connect(actAddGroup, &QAction::triggered, this, &TMainForm::actAddGroupExecute);
    connect(actMakeFavorite, &QAction::triggered, this,
            [this] { ChannelPresenter->AddSelectedToFavorites(); });
    connect(actSearchChannelView, &QAction::triggered, this, &TMainForm::actSearchChannelViewExecute);
    connect(actMyChannelsView, &QAction::triggered, this, &TMainForm::actMyChannelsViewExecute);
    connect(actFavoriteChannelsView, &QAction::triggered, this, &TMainForm::actFavoriteChannelsViewExecute);
    connect(actHideUnplayableView, &QAction::triggered, this, &TMainForm::actHideUnplayableViewExecute);
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(actReferenceFriend, &QAction::triggered, this, &TMainForm::actReferenceFriendExecute);
    connect(actOpenPlaylist, &QAction::triggered, this, &TMainForm::actOpenPlaylistExecute);
    connect(actOpenPlaylistAddress, &QAction::triggered, this, &TMainForm::actOpenPlaylistAddressExecute);
}

void TMainForm::CreateBars() {
    QMenuBar* barMainMenu = menuBar();
    barMainMenu->setObjectName("barMainMenu");
    QMenu* dxBarSubItem1 = barMainMenu->addMenu(N_("&File"));
    dxBarSubItem1->setObjectName("dxBarSubItem1");
    dxBarSubItem1->addAction(actOpenPlaylist);
    dxBarSubItem1->addAction(actOpenPlaylistAddress);
    dxBarSubItem1->addSeparator();
    dxBarSubItem1->addAction(actExit);
    QMenu* dxBarSubItem2 = barMainMenu->addMenu(N_("&View"));
    dxBarSubItem2->setObjectName("dxBarSubItem2");
    dxBarSubItem2->addAction(actSearchChannelView);
    dxBarSubItem2->addAction(actMyChannelsView);
    dxBarSubItem2->addAction(actFavoriteChannelsView);
    dxBarSubItem2->addSeparator();
    dxBarSubItem2->addAction(actHideUnplayableView);
    CreateChannelMenu(*barMainMenu, *dxBarSubItem2);

    barMainToolbar = new TMainToolBar("barMainToolbar", this);
    barMainToolbar->setObjectName("barMainToolbar");
    addToolBar(barMainToolbar);
    barMainToolbar->setMovable(false);
    barMainToolbar->setFloatable(false);
    barMainToolbar->toggleViewAction()->setEnabled(false);
    barMainToolbar->setIconSize(QSize(16, 16));
    barMainToolbar->addAction(actAddChannel);
    barMainToolbar->addAction(actMakeFavorite);
    barMainToolbar->addAction(actGroupBy);
    barMainToolbar->addSeparator();

    auto* languageCaption = new QLabel(N_("&Language"), barMainToolbar);
    languageCaption->setObjectName("cmbLanguageCaption");
    languageCaption->setContentsMargins(4, 0, 4, 0);
    cmbLanguage = new QComboBox(barMainToolbar);
    cmbLanguage->setObjectName("cmbLanguage");
    // The designed width, or more where the longest language name needs it.
    SetDesignedSize(*cmbLanguage, QSize(174, 0));
    cmbLanguage->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbLanguage->setToolTip(N_("Language"));
    cmbLanguage->setAccessibleName(N_("Language"));
    languageCaption->setBuddy(cmbLanguage);
    barMainToolbar->addWidget(languageCaption);
    barMainToolbar->addWidget(cmbLanguage);
    barMainToolbar->addSeparator();
    // The button of the hidden action is never shown.
    barMainToolbar->addAction(actReferenceFriend);
    connect(cmbLanguage, &QComboBox::currentIndexChanged, this,
            &TMainForm::cmbLanguagePropertiesEditValueChanged);
}

void TMainForm::CreatePanels() {
    cxSplitter1 = new QSplitter(Qt::Horizontal, this);
    cxSplitter1->setObjectName("cxSplitter1");
    cxSplitter1->setHandleWidth(4);
    cxSplitter1->setChildrenCollapsible(false);
    // A right-to-left splitter places its panes a pixel over its handle; this one stays left to
    // right and takes its panes in reading order instead.
    cxSplitter1->setLayoutDirection(Qt::LeftToRight);
    setCentralWidget(cxSplitter1);

    Panel1 = new QWidget(cxSplitter1);
    Panel1->setObjectName("Panel1");
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(2);

    groupSearch = new QGroupBox(N_("Search Channel"), Panel1);
    groupSearch->setObjectName("groupSearch");
    // The designed height, or more where the font needs it; never squashed by the bar below.
    SetDesignedSize(*groupSearch, QSize(0, 105));
    groupSearch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* searchLayout = new QVBoxLayout(groupSearch);
    auto* cxLabel2 = new QLabel(N_("Enter &keyword:"), groupSearch);
    cxLabel2->setObjectName("cxLabel2");
    cmbSearch = new TSearchBox(groupSearch);
    cmbSearch->setObjectName("cmbSearch");
    cmbSearch->setAccessibleName(N_("Enter keyword"));
    cxLabel2->setBuddy(cmbSearch);
    cxButton1 = new QPushButton(N_("&Clear Results"), groupSearch);
    cxButton1->setObjectName("cxButton1");
    SetDesignedSize(*cxButton1, QSize(0, 25));
    searchLayout->addWidget(cxLabel2);
    searchLayout->addWidget(cmbSearch);
    searchLayout->addWidget(cxButton1);
    panelLayout->addWidget(groupSearch);

    cxGroupBox1 = new QGroupBox(N_("Select Channel"), Panel1);
    cxGroupBox1->setObjectName("cxGroupBox1");
    auto* barLayout = new QVBoxLayout(cxGroupBox1);
    barLayout->setContentsMargins(2, 2, 2, 2);
    ChannelsBar = new TChannelBar(cxGroupBox1);
    ChannelsBar->setObjectName("ChannelsBar");
    ChannelsBar->setAccessibleName(N_("Channels"));
    barLayout->addWidget(ChannelsBar);
    panelLayout->addWidget(cxGroupBox1, 1);
    // The designed width is the least the user can narrow the panel to.
    panelLayout->addSpacerItem(
        new QSpacerItem(kDesignedPanelWidth, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));

    groupMyChannels = ChannelsBar->AddGroup(QString(), ChannelBarImage::Person);
    groupMyFavorites = ChannelsBar->AddGroup(QString(), ChannelBarImage::Heart);
    SetFixedGroupCaptions();

    menuChannel = new QMenu(this);
    menuChannel->setObjectName("menuChannel");
    Delete1 = menuChannel->addAction(toolbarImages_.Icon(ToolbarImage::RemoveChannel), N_("Remove Channel"));
    Delete1->setObjectName("Delete1");

    menuGroup = new QMenu(this);
    menuGroup->setObjectName("menuGroup");
    actCheckChannels = menuGroup->addAction(N_("Check Channels"));
    actCheckChannels->setObjectName("actCheckChannels");

    CreatePlayerBox(cxSplitter1);
    cxSplitter1->setStretchFactor(0, 0);
    cxSplitter1->setStretchFactor(1, 1);

    connect(cmbSearch, &TSearchBox::KeyPressed, this,
            [this](const QString& text) { ChannelPresenter->Search(text.toStdString()); });
    connect(cmbSearch, &TSearchBox::ValueCommitted, this, [this](const QString& text) {
        if (text.isEmpty()) {
            ChannelPresenter->ClearSearch();
        } else {
            ChannelPresenter->Search(text.toStdString());
        }
    });
    connect(cxButton1, &QPushButton::clicked, this, [this] { ChannelPresenter->ClearSearch(); });
    connect(ChannelsBar, &TChannelBar::EntryClicked, this, &TMainForm::ChannelLinkClick);
    connect(ChannelsBar, &TChannelBar::ContextMenuRequested, this, &TMainForm::ChannelsBarContextPopup);
    connect(Delete1, &QAction::triggered, this, &TMainForm::Delete1Click);
    connect(actCheckChannels, &QAction::triggered, this, &TMainForm::actCheckChannelsExecute);
}

void TMainForm::CreatePlayerBox(QWidget* parent) {
    gbPlayer = new QGroupBox(N_("Now Watching:"), parent);
    gbPlayer->setObjectName("gbPlayer");
    auto* playerLayout = new QVBoxLayout(gbPlayer);
    playerLayout->setContentsMargins(2, 2, 2, 2);
    playerLayout->setSpacing(2);

    auto* Panel2 = new QWidget(gbPlayer);
    Panel2->setObjectName("Panel2");
    SetDesignedSize(*Panel2, QSize(0, 23));
    Panel2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* stripLayout = new QVBoxLayout(Panel2);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    edtMediaSource = new QLineEdit(Panel2);
    edtMediaSource->setObjectName("edtMediaSource");
    edtMediaSource->setAccessibleName(N_("Media source"));
    KeepLeftToRight(*edtMediaSource);
    QAction* go = edtMediaSource->addAction(GoArrowIcon(), QLineEdit::TrailingPosition);
    go->setObjectName("edtMediaSourceGo");
    go->setToolTip(N_("Go!"));
    go->setText(N_("Go!"));
    stripLayout->addWidget(edtMediaSource);
    playerLayout->addWidget(Panel2);
    playerLayout->addStretch(1);

    connect(go, &QAction::triggered, this, &TMainForm::edtMediaSourcePropertiesButtonClick);
    connect(edtMediaSource, &QLineEdit::returnPressed, this, &TMainForm::edtMediaSourcePropertiesButtonClick);
}

void TMainForm::ApplyFirstSize() {
    // The designed sizes suit a small font; a larger font or a longer translation widens the left
    // panel and the window, so that no text is cut and the whole tool bar shows.
    const QSize designed(660, 518);
    // The bar's wish follows the captions of the first fill, which its layout has not seen yet.
    ChannelsBar->updateGeometry();
    RefreshLayouts(*this);
    const int panelWidth = std::max(
        {kDesignedPanelWidth, Panel1->sizeHint().width(), PanelWidthFor(ChannelsBar->sizeHint().width())});
    const int splitterWidth = panelWidth + cxSplitter1->handleWidth() + kDesignedPlayerWidth;
    int width = std::max({designed.width(), barMainToolbar->CaptionedWidth(), splitterWidth});
    int height = std::max(designed.height(), minimumSizeHint().height());
    if (const QScreen* screen = this->screen()) {
        // Where the screen is too small, the tool bar drops captions instead.
        width = std::min(width, screen->availableGeometry().width());
        height = std::min(height, screen->availableGeometry().height());
    }
    // The window keeps the least width it had before the panel could be narrowed below its first
    // width: room for that panel and the player's least width.
    cxSplitter1->setMinimumWidth(panelWidth + cxSplitter1->handleWidth() +
                                 gbPlayer->minimumSizeHint().width());
    resize(width, height);
    SetPaneWidths(panelWidth, width - panelWidth - cxSplitter1->handleWidth());

    // From here on the panel follows the window and its captions, or keeps the width the user gave it.
    panelSizer_ = new TChannelPanelSizer(*cxSplitter1, *Panel1,
                                        [this] { return PanelWidthFor(ChannelsBar->WholeCaptionsWidth()); });
    connect(ChannelsBar, &TChannelBar::GroupCaptionsChanged, panelSizer_, &TChannelPanelSizer::CaptionsChanged);
    connect(panelSizer_, &TChannelPanelSizer::UserWidthChanged, this,
            [](int userWidth) { GetSettings().SetChannelPanelWidth(userWidth); });
    panelSizer_->Start(panelWidth, width - panelWidth - cxSplitter1->handleWidth(),
                       GetSettings().ChannelPanelWidth());
}

int TMainForm::PanelWidthFor(int barWidth) const {
    const QMargins box = cxGroupBox1->contentsMargins() + cxGroupBox1->layout()->contentsMargins() +
                         Panel1->layout()->contentsMargins();
    return barWidth + box.left() + box.right();
}

void TMainForm::SetPaneWidths(int panelWidth, int playerWidth) {
    QList<int> sizes(2);
    sizes[cxSplitter1->indexOf(Panel1)] = panelWidth;
    sizes[cxSplitter1->indexOf(gbPlayer)] = playerWidth;
    cxSplitter1->setSizes(sizes);
}

void TMainForm::PlacePanes(bool rightToLeft) {
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    Panel1->setLayoutDirection(direction);
    gbPlayer->setLayoutDirection(direction);
    QWidget* first = rightToLeft ? static_cast<QWidget*>(gbPlayer) : Panel1;
    if (cxSplitter1->widget(0) == first) {
        return;
    }
    const QList<int> sizes = cxSplitter1->sizes();
    const int panelWidth = sizes[cxSplitter1->indexOf(Panel1)];
    const int playerWidth = sizes[cxSplitter1->indexOf(gbPlayer)];
    cxSplitter1->insertWidget(0, first);
    // The player box takes what the window gains.
    cxSplitter1->setStretchFactor(cxSplitter1->indexOf(Panel1), 0);
    cxSplitter1->setStretchFactor(cxSplitter1->indexOf(gbPlayer), 1);
    SetPaneWidths(panelWidth, playerWidth);
}

void TMainForm::FillLanguages() {
    QSignalBlocker blocker(cmbLanguage);
    cmbLanguage->clear();
    const TGTLanguageList& languages = LanguageList();
    for (size_t index = 0; index < languages.Codes().size(); ++index) {
        const std::string& code = languages.Codes()[index];
        cmbLanguage->addItem(toolbarImages_.Icon(LanguageImageIndex(code)),
                             QString::fromStdString(languages.Names()[index]), QString::fromStdString(code));
    }
    cmbLanguage->setCurrentIndex(-1);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

namespace {
// After the first painting of the window, with time to spare.
constexpr int kPrepareSearchMs = 100;
} // namespace

void TMainForm::FormShow() {
    PlaceWindow();
    CreatePlayer();
    ApplyViewSettings();
    ApplyRememberedState();
    // From the event loop, once the window is on the screen: a message about a channel that
    // cannot play must not open inside the show.
    QTimer::singleShot(0, this, [this] { LastChannelPresenter->WindowShown(); });
    // Once the window is painted, so that the first letter typed is searched as fast as the next.
    QTimer::singleShot(kPrepareSearchMs, this, [this] { ChannelPresenter->PrepareSearch(); });
}

void TMainForm::CreatePlayer() {
    Player = playerFactory_.CreatePlayer(gbPlayer);
    Player->setObjectName("Player");
    auto* playerLayout = static_cast<QVBoxLayout*>(gbPlayer->layout());
    // The player takes the place of the stretch under the media source strip.
    delete playerLayout->takeAt(playerLayout->count() - 1);
    playerLayout->addWidget(Player, 1);
    connect(Player, &TPlayerWidget::MediaError, this, &TMainForm::PlayerMediaError);
    connect(Player, &TPlayerWidget::FirstFrame, this, [this] {
        ChannelPresenter->PlayStarted();
        LastChannelPresenter->PlayStarted();
    });
    connect(Player, &TPlayerWidget::NextChannelRequested, this, [this] { ChannelStepPresenter->PlayNext(); });
    connect(Player, &TPlayerWidget::PreviousChannelRequested, this,
            [this] { ChannelStepPresenter->PlayPrevious(); });
}

void TMainForm::ApplyViewSettings() {
    TSettings& settings = GetSettings();
    actSearchChannelView->setChecked(settings.SearchBoxVisible());
    groupSearch->setVisible(settings.SearchBoxVisible());
    actMyChannelsView->setChecked(settings.CustomChannelsVisible());
    ChannelsBar->SetGroupVisible(groupMyChannels, settings.CustomChannelsVisible());
    actFavoriteChannelsView->setChecked(settings.FavoriteChannelsVisible());
    ChannelsBar->SetGroupVisible(groupMyFavorites, settings.FavoriteChannelsVisible());
    actHideUnplayableView->setChecked(settings.HideUnplayableChannels());
    ChannelsBar->SetHideMarked(settings.HideUnplayableChannels());
    Guide->ApplyViewSettings();
    Logos->ApplyViewSettings();
}

void TMainForm::actAddChannelExecute() {
    TfrmAddChannel dialog(this);
    dialog.exec();
}

void TMainForm::actAddGroupExecute() {
    TfrmAddCategory dialog(this);
    dialog.exec();
}

void TMainForm::actReferenceFriendExecute() {
    TfrmReference dialog(this);
    dialog.exec();
}

void TMainForm::actSearchChannelViewExecute(bool checked) {
    groupSearch->setVisible(checked);
    GetSettings().SetSearchBoxVisible(checked);
}

void TMainForm::actMyChannelsViewExecute(bool checked) {
    GetSettings().SetCustomChannelsVisible(checked);
    ChannelsBar->SetGroupVisible(groupMyChannels, checked);
}

void TMainForm::actFavoriteChannelsViewExecute(bool checked) {
    GetSettings().SetFavoriteChannelsVisible(checked);
    ChannelsBar->SetGroupVisible(groupMyFavorites, checked);
}

void TMainForm::cmbLanguagePropertiesEditValueChanged(int index) {
    if (index >= 0) {
        ChannelPresenter->ChangeLanguage(cmbLanguage->itemData(index).toString().toStdString());
    }
}

void TMainForm::ChannelsBarContextPopup(const QPoint& viewportPosition, const QPoint& globalPosition) {
    TChannelBarHit hit = ChannelsBar->HitTest(viewportPosition);
    if (hit.IsGroupHeader()) {
        menuGroup_ = hit.group;
        // One check at a time, and only of a group that has channels.
        actCheckChannels->setEnabled(!CheckPresenter->IsChecking() && ChannelsBar->EntryCount(hit.group) > 0);
        // A playlist's group offers its own commands besides the check.
        if (!PlaylistContextPopup(hit.group, globalPosition)) {
            menuGroup->popup(globalPosition);
        }
        return;
    }
    // Only the user's own entries can be removed, so only they offer the menu.
    if (!hit.IsEntry() || (hit.group != groupMyChannels && hit.group != groupMyFavorites)) {
        return;
    }
    ChannelsBar->SetActiveGroup(hit.group);
    ChannelsBar->SelectEntry(hit.group, hit.entry);
    menuChannel->popup(globalPosition);
}

void TMainForm::Delete1Click() {
    TChannelBarGroup group = ChannelsBar->ActiveGroup();
    int entry = ChannelsBar->SelectedEntry(group);
    if (group.IsNull() || entry < 0) {
        return;
    }
    TChannel* channel = ChannelsBar->EntryChannel(group, entry);
    if (group == groupMyChannels) {
        ChannelPresenter->RemoveCustomChannel(*channel);
    } else if (group == groupMyFavorites) {
        ChannelPresenter->RemoveFavorite(*channel);
    } else {
        return;
    }
    ChannelsBar->RemoveEntry(group, entry);
}

void TMainForm::edtMediaSourcePropertiesButtonClick() {
    const std::string typed = GetMediaSource();
    LastChannelPresenter->LinkTyped(typed);
    ChannelPresenter->PlayLink(typed);
}

void TMainForm::ChannelLinkClick(TChannel* selected) {
    watchedChannel_ = selected->Name();
    ShowPlayingLogo(selected);
    SetPlayerBoxCaption();
    Guide->ChannelSelected(selected);
    ChannelPresenter->ChannelSelected(*selected);
    LastChannelPresenter->ChannelChosen(std::string(selected->Name()), std::string(selected->Link()));
}

void TMainForm::PlayerMediaError(const QString& reason) {
    lastPlayerError_ = reason;
    ChannelPresenter->MediaError(reason.toStdString());
}

} // namespace vistrel
