// The main window's keyboard routes (the Channels menu, zapping) and the state it keeps from one
// run to the next: its place and size, the sound, the channel played last.

#include "core/Channel.h"
#include "core/Settings.h"
#include "languages/Gettext.h"
#include "presenters/ChannelPresenter.h"
#include "presenters/ChannelStepPresenter.h"
#include "presenters/LastChannelPresenter.h"
#include "ui/ChannelBar.h"
#include "ui/LogoWindowPart.h"
#include "ui/MainForm.h"
#include "ui/PlayerWidget.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

namespace vistrel {

// Gives shortcuts to three existing tool bar actions and creates the actions for zapping and for
// the start option. Previous and Next only forward to ChannelStepPresenter. The start option
// writes its setting as soon as it is toggled, and ApplyRememberedState sets its first check mark.
void TMainForm::CreateChannelActions() {
    actAddChannel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    actMakeFavorite->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    actGroupBy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));

    actPreviousChannel = new QAction(N_("Previous Channel"), this);
    actPreviousChannel->setObjectName("actPreviousChannel");
    actPreviousChannel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    actNextChannel = new QAction(N_("Next Channel"), this);
    actNextChannel->setObjectName("actNextChannel");
    actNextChannel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    connect(actPreviousChannel, &QAction::triggered, this, [this] { ChannelStepPresenter->PlayPrevious(); });
    connect(actNextChannel, &QAction::triggered, this, [this] { ChannelStepPresenter->PlayNext(); });

    actPlayLastChannelAtStart = new QAction(N_("Play Last Channel At Start"), this);
    actPlayLastChannelAtStart->setObjectName("actPlayLastChannelAtStart");
    actPlayLastChannelAtStart->setCheckable(true);
    connect(actPlayLastChannelAtStart, &QAction::triggered, this,
            [](bool checked) { GetSettings().SetPlayLastChannelAtStart(checked); });
}

// Relies on CreateChannelActions having run, because the actions it adds are created there.
void TMainForm::CreateChannelMenu(QMenuBar& menuBar, QMenu& viewMenu) {
    viewMenu.addSeparator();
    viewMenu.addAction(actPlayLastChannelAtStart);

    // Every command of the tool bar, with its shortcut, for those who work from the keyboard.
    mnuChannels = menuBar.addMenu(N_("C&hannels"));
    mnuChannels->setObjectName("mnuChannels");
    mnuChannels->addAction(actAddChannel);
    mnuChannels->addAction(actMakeFavorite);
    mnuChannels->addAction(actGroupBy);
    mnuChannels->addSeparator();
    mnuChannels->addAction(actPreviousChannel);
    mnuChannels->addAction(actNextChannel);
}

// Prefers the active group and falls back to the current one, taking either only while it is
// visible. With neither, it returns a null group, and the two counters below turn that into 0
// entries and selection -1.
TChannelBarGroup TMainForm::CurrentStepGroup() const {
    const TChannelBarGroup active = ChannelsBar->ActiveGroup();
    if (!active.IsNull() && ChannelsBar->IsGroupVisible(active)) {
        return active;
    }
    const TChannelBarGroup current = ChannelsBar->CurrentGroup();
    if (!current.IsNull() && ChannelsBar->IsGroupVisible(current)) {
        return current;
    }
    return {};
}

int TMainForm::CurrentGroupEntryCount() {
    const TChannelBarGroup group = CurrentStepGroup();
    return group.IsNull() ? 0 : ChannelsBar->EntryCount(group);
}

int TMainForm::CurrentGroupSelectedEntry() {
    const TChannelBarGroup group = CurrentStepGroup();
    return group.IsNull() ? -1 : ChannelsBar->SelectedEntry(group);
}

// Passes on whatever CurrentStepGroup gives, including a null group.
void TMainForm::PlayCurrentGroupEntry(int entry) {
    ChannelsBar->ActivateEntry(CurrentStepGroup(), entry);
}

// Publish runs before the walk over the groups. Groups are tried in position order, hidden ones
// are skipped, and an entry counts only if both its name and its link match. The first match is
// played through the bar, which then shows it as playing.
void TMainForm::PlayRememberedChannel(const std::string& name, const std::string& link) {
    // The entry in the bar, where there is one, so that the bar shows what plays.
    ChannelsBar->Publish();
    for (int position = 0; position < ChannelsBar->GroupCount(); ++position) {
        const TChannelBarGroup group = ChannelsBar->GroupAt(position);
        if (!ChannelsBar->IsGroupVisible(group)) {
            continue;
        }
        for (int entry = 0; entry < ChannelsBar->EntryCount(group); ++entry) {
            const auto* channel = ChannelsBar->EntryChannel(group, entry);
            if (channel != nullptr && channel->Name() == name && channel->Link() == link) {
                ChannelsBar->ActivateEntry(group, entry);
                return;
            }
        }
    }
    // Removed from the directory since, or from a source the bar does not show: the link still plays.
    watchedChannel_ = name;
    ShowPlayingLogo(nullptr);
    SetPlayerBoxCaption();
    Play(link);
    SetMediaSource(link);
}

void TMainForm::PlaceWindow() {
    const TSettings& settings = GetSettings();
    QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen, the window is left where the toolkit put it.
    if (primary == nullptr) {
        return;
    }
    const QRect remembered(settings.WindowLeft(), settings.WindowTop(), settings.WindowWidth(),
                           settings.WindowHeight());
    // A rectangle with zero width or height means no size was stored yet.
    if (remembered.isEmpty()) {
        // The first start: the window with its frame in the middle of the screen.
        QRect frame = frameGeometry();
        frame.moveCenter(primary->availableGeometry().center());
        move(frame.topLeft());
    } else {
        // StartGeometry gets the usable area of every screen together with the remembered
        // rectangle, so a place on a second screen can still be checked.
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            screens.append(screen->availableGeometry());
        }
        setGeometry(StartGeometry(remembered, size(), screens, primary->availableGeometry()));
    }
    // This is recorded before maximising, so RememberPlacement can tell whether the user moved or
    // resized the window since the start.
    startGeometry_ = geometry();
    if (settings.WindowMaximized()) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void TMainForm::RememberPlacement() {
    TSettings& settings = GetSettings();
    const bool maximized = windowState().testFlag(Qt::WindowMaximized);
    // Maximised or on the whole screen, the window keeps the place it will go back to.
    const QRect normal = (maximized || isFullScreen()) ? normalGeometry() : geometry();
    settings.SetWindowMaximized(maximized);
    // The maximised flag is always saved. The rectangle is saved only when it differs from the
    // start one. For example, a window placed at 100,100 with size 800x600 and never touched
    // writes nothing, and the stored values stay.
    if (normal.isEmpty() || normal == startGeometry_) {
        return;
    }
    settings.SetWindowLeft(normal.x());
    settings.SetWindowTop(normal.y());
    settings.SetWindowWidth(normal.width());
    settings.SetWindowHeight(normal.height());
}

void TMainForm::ApplyRememberedState() {
    const TSettings& settings = GetSettings();
    actPlayLastChannelAtStart->setChecked(settings.PlayLastChannelAtStart());
    // Needs Player to exist. The stored volume is held to the range 0..100, so a stored 130 gives
    // 100.
    Player->SetSound(std::clamp(settings.Volume(), 0, 100), settings.Muted());
    // Connected after SetSound, so any SoundChanged that SetSound sends itself is not written
    // back.
    connect(Player, &TPlayerWidget::SoundChanged, this, [](int volume, bool muted) {
        GetSettings().SetVolume(volume);
        GetSettings().SetMuted(muted);
    });
}

} // namespace vistrel
