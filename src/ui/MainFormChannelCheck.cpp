// The main window's side of marks for channels that do not play and of Check Channels: the marks
// in the channel bar, the group menu and the progress in the status bar.
#include "core/Channel.h"
#include "core/ChannelMarks.h"
#include "core/Settings.h"
#include "languages/Gettext.h"
#include "presenters/ChannelCheckPresenter.h"
#include "presenters/ChannelPresenter.h"
#include "ui/ChannelBar.h"
#include "ui/MainForm.h"
#include "ui/QtMainThreadQueue.h"
#include "ui/StatusBarUsers.h"
#include "ui/WindowTranslator.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace vistrel {

namespace {
// How long the outcome of a check stays in the status bar.
constexpr int kOutcomeMilliseconds = 15000;
} // namespace

void TMainForm::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("barStatus");
    lblCheck = new QLabel(bar);
    lblCheck->setObjectName("lblCheck");
    // Its texts come translated from the presenter.
    ExcludeFromTranslation(lblCheck);
    pbCheck = new QProgressBar(bar);
    pbCheck->setObjectName("pbCheck");
    pbCheck->setMaximumWidth(160);
    pbCheck->setTextVisible(false);
    btnCancelCheck = new QPushButton(N_("Cancel"), bar);
    btnCancelCheck->setObjectName("btnCancelCheck");
    // The bar is there only while a check runs and while its outcome shows.
    statusUsers_ = new TStatusBarUsers(*bar);
    checkStatus_ = statusUsers_->Add({lblCheck, pbCheck, btnCancelCheck});
}

void TMainForm::CreateChannelCheck() {
    checkQueue_ = new TQtMainThreadQueue(this);
    CheckPresenter = std::make_unique<TChannelCheckPresenter>(*this, ChannelPresenter->Marks(), *checkQueue_);
    CheckPresenter->UsePlaylists(playlistLibrary_.get());
    connect(btnCancelCheck, &QPushButton::clicked, this, [this] { CheckPresenter->CancelCheck(); });

    ChannelsBar->SetMarkLookup([this](const TChannel* channel) {
        const std::string text = ChannelPresenter->MarkText(*channel);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    });
    ChannelPresenter->Marks().OnChanged = [this](const std::string&) { ScheduleMarksRefresh(); };
}

void TMainForm::ScheduleMarksRefresh() {
    if (marksRefreshPending_) {
        return;
    }
    marksRefreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        marksRefreshPending_ = false;
        ChannelsBar->MarksChanged();
    });
}

void TMainForm::ShowCheckProgress(const std::string& text, int done, int total) {
    QStatusBar* bar = statusBar();
    bar->clearMessage();
    lblCheck->setText(QString::fromStdString(text));
    pbCheck->setRange(0, total);
    pbCheck->setValue(done);
    statusUsers_->SetBusy(checkStatus_, true);
}

void TMainForm::ShowCheckFinished(const std::string& text) {
    statusBar()->showMessage(QString::fromStdString(text), kOutcomeMilliseconds);
    statusUsers_->SetBusy(checkStatus_, false);
}

void TMainForm::actCheckChannelsExecute() {
    // Only the addresses of the group asked for; a group that went meanwhile gives none.
    std::vector<const TChannel*> channels;
    const int count = ChannelsBar->EntryCount(menuGroup_);
    channels.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int entry = 0; entry < count; ++entry) {
        channels.push_back(ChannelsBar->EntryChannel(menuGroup_, entry));
    }
    if (!channels.empty()) {
        CheckPresenter->CheckChannels(channels);
    }
}

void TMainForm::actHideUnplayableViewExecute(bool checked) {
    GetSettings().SetHideUnplayableChannels(checked);
    ChannelsBar->SetHideMarked(checked);
}

} // namespace vistrel
