#include "app/ProgramFixture.h"
#include "core/ChannelManager.h"
#include "core/Settings.h"
#include "presenters/UpdatePresenter.h"
#include "support/LocalHttpServer.h"
#include "support/TestFiles.h"
#include "ui/AddCategoryDialog.h"
#include "ui/AddChannelDialog.h"
#include "ui/ChannelBar.h"
#include "ui/DownloadUpdateView.h"
#include "ui/SearchBox.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

using test::TProgramFixture;
using test::WhenReady;

class MainWindowTest : public testing::Test {
protected:
    MainWindowTest() : program_(std::make_unique<TProgramFixture>(home_.Path().string())) {}

    TMainForm& Window() { return *program_->window; }
    ChannelBar& Bar() { return *program_->window->ChannelsBar; }

    std::vector<QString> GroupCaptions() {
        Bar().Publish();
        std::vector<QString> captions;
        for (int position = 0; position < Bar().GroupCount(); ++position) {
            captions.push_back(Bar().GroupCaption(Bar().GroupAt(position)));
        }
        return captions;
    }

    // Shows the entry on the screen and returns where it is drawn in the bar's viewport.
    QPoint EntryPoint(ChannelBarGroup group, int entry) {
        Bar().SetGroupExpanded(group, true);
        Bar().Publish();
        QModelIndex index = Bar().EntryIndex(group, entry);
        Bar().scrollTo(index);
        return Bar().visualRect(index).center();
    }

    void ClickEntry(ChannelBarGroup group, int entry) {
        QTest::mouseClick(Bar().viewport(), Qt::LeftButton, Qt::NoModifier, EntryPoint(group, entry));
    }

    void AskForMenu(ChannelBarGroup group, int entry) {
        QPoint point = EntryPoint(group, entry);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, Bar().viewport()->mapToGlobal(point));
        QApplication::sendEvent(Bar().viewport(), &event);
    }

    void TypeInSearchBox(const QString& keys) {
        QLineEdit* edit = Window().cmbSearch->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, keys);
    }

    test::TempDir home_;
    std::unique_ptr<TProgramFixture> program_;
};

TEST_F(MainWindowTest, TheSearchBoxSearchesTheTextBeforeEachKeyAndKeepsAHistory) {
    QSignalSpy keys(Window().cmbSearch, &TSearchBox::KeyPressed);
    TypeInSearchBox("DW");
    QTest::keyClick(Window().cmbSearch->lineEdit(), Qt::Key_Return);
    QTest::keyClick(Window().cmbSearch->lineEdit(), Qt::Key_Return);

    std::vector<QString> searched;
    for (const QList<QVariant>& signal : keys) {
        searched.push_back(signal.at(0).toString());
    }
    EXPECT_EQ(searched, (std::vector<QString>{"", "D", "DW", "DW"}));
    EXPECT_EQ(Window().cmbSearch->History(), QStringList{"DW"});

    ASSERT_EQ(GroupCaptions().size(), 3u);
    ChannelBarGroup results = Bar().GroupAt(2);
    EXPECT_EQ(Bar().GroupCaption(results), "Search Results");
    ASSERT_GT(Bar().EntryCount(results), 0);
    for (int entry = 0; entry < Bar().EntryCount(results); ++entry) {
        EXPECT_TRUE(Bar().EntryCaption(results, entry).contains("DW"));
    }

    // Another letter case is the same history entry, but another search.
    Window().cmbSearch->lineEdit()->clear();
    TypeInSearchBox("dw");
    QTest::keyClick(Window().cmbSearch->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Window().cmbSearch->History(), QStringList{"DW"});
    Bar().Publish();
    EXPECT_EQ(Bar().EntryCount(Bar().GroupAt(2)), 0);
}

TEST_F(MainWindowTest, EscapeInTheSearchBoxChangesNothing) {
    TypeInSearchBox("News");
    std::vector<QString> before = GroupCaptions();
    QTest::keyClick(Window().cmbSearch->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(Window().cmbSearch->currentText(), "News");
    EXPECT_EQ(GroupCaptions(), before);
}

TEST_F(MainWindowTest, ClearingAndLeavingTheSearchBoxBringsTheDirectoryBack) {
    std::vector<QString> directory = GroupCaptions();
    ASSERT_GT(directory.size(), 2u);
    TypeInSearchBox("DW");
    EXPECT_EQ(GroupCaptions().size(), 3u);

    QTest::keyClick(Window().cmbSearch->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Window().cmbSearch->lineEdit(), Qt::Key_Backspace);
    Window().edtMediaSource->setFocus();
    EXPECT_EQ(GroupCaptions(), directory);
}

TEST_F(MainWindowTest, OnlyTheUsersOwnEntriesOfferRemoveChannel) {
    ChannelBarGroup country = Bar().GroupAt(2);
    const void* channel = Bar().EntryChannel(country, 0);
    ClickEntry(country, 0);
    Window().actMakeFavorite->trigger();
    ASSERT_EQ(Bar().EntryCount(Window().groupMyFavorites), 1);
    const std::string favorites = (home_ / "Vistrel" / "favorites.xml").string();
    EXPECT_NE(test::ReadFileBytes(favorites).find("<channel>"), std::string::npos);

    AskForMenu(country, 0);
    EXPECT_FALSE(Window().menuChannel->isVisible());

    AskForMenu(Window().groupMyFavorites, 0);
    EXPECT_TRUE(Window().menuChannel->isVisible());
    EXPECT_EQ(Bar().ActiveGroup(), Window().groupMyFavorites);
    Window().menuChannel->hide();
    Window().Delete1->trigger();

    EXPECT_EQ(Bar().EntryCount(Window().groupMyFavorites), 0);
    EXPECT_EQ(test::ReadFileBytes(favorites).find("<channel>"), std::string::npos);
    EXPECT_EQ(Bar().EntryChannel(country, 0), channel);
}

TEST_F(MainWindowTest, RemoveChannelWithNothingSelectedDoesNothing) {
    GetChannelManager().AddCustomChannel("Mine", "http://mine");
    ASSERT_EQ(Bar().EntryCount(Window().groupMyChannels), 1);
    Bar().SetActiveGroup(Window().groupMyChannels);
    Bar().SelectEntry(Window().groupMyChannels, -1);
    Window().Delete1->trigger();
    EXPECT_EQ(Bar().EntryCount(Window().groupMyChannels), 1);
    EXPECT_EQ(GetChannelManager().CustomChannelCount(), 1);
}

TEST_F(MainWindowTest, ClickingAnEntryNamesTheChannelInThePlayerBoxAndPlaysIt) {
    EXPECT_EQ(Window().gbPlayer->title(), "Now Watching:");
    ChannelBarGroup country = Bar().GroupAt(2);
    auto* channel = static_cast<const TChannel*>(Bar().EntryChannel(country, 0));
    ClickEntry(country, 0);
    EXPECT_EQ(Window().gbPlayer->title().toStdString(), "Now Watching: " + std::string(channel->Name()));
    EXPECT_EQ(program_->players.player->played, std::vector<std::string>{std::string(channel->Link())});
    EXPECT_EQ(Window().edtMediaSource->text().toStdString(), channel->Link());

    // A typed link plays without touching the caption.
    Window().edtMediaSource->setText("  http://typed/stream  ");
    QTest::keyClick(Window().edtMediaSource, Qt::Key_Return);
    EXPECT_EQ(program_->players.player->played.back(), "http://typed/stream");
    EXPECT_EQ(Window().gbPlayer->title().toStdString(), "Now Watching: " + std::string(channel->Name()));
}

TEST_F(MainWindowTest, AViewToggleTakesEffectAtOnceAndIsKeptAfterARestart) {
    EXPECT_TRUE(Window().actMyChannelsView->isChecked());
    EXPECT_TRUE(Bar().IsGroupVisible(Window().groupMyChannels));
    Window().actMyChannelsView->trigger();
    Window().actSearchChannelView->trigger();
    EXPECT_FALSE(Bar().IsGroupVisible(Window().groupMyChannels));
    EXPECT_FALSE(Window().groupSearch->isVisible());

    program_.reset();
    program_ = std::make_unique<TProgramFixture>(home_.Path().string());
    EXPECT_FALSE(Window().actMyChannelsView->isChecked());
    EXPECT_FALSE(Bar().IsGroupVisible(Window().groupMyChannels));
    EXPECT_FALSE(Window().actSearchChannelView->isChecked());
    EXPECT_FALSE(Window().groupSearch->isVisible());
    EXPECT_TRUE(Window().actFavoriteChannelsView->isChecked());
    EXPECT_TRUE(Bar().IsGroupVisible(Window().groupMyFavorites));
}

TEST_F(MainWindowTest, CtrlGOpensAddCategoryAndSendToAFriendIsNeverVisible) {
    QString opened;
    auto answering = WhenReady([&opened] {
        auto* dialog = qobject_cast<TfrmAddCategory*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return false;
        }
        opened = dialog->windowTitle();
        dialog->reject();
        return true;
    });
    QTest::keyClick(&Window(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(opened, "Add Category");

    EXPECT_FALSE(Window().actReferenceFriend->isVisible());
    QWidget* button = Window().barMainToolbar->widgetForAction(Window().actReferenceFriend);
    EXPECT_TRUE(button == nullptr || !button->isVisible());
}

TEST_F(MainWindowTest, AddChannelChecksItsFieldsAndEnterDoesNotAdd) {
    std::vector<QString> warnings;
    bool keysChecked = false;
    auto answering = WhenReady([&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warnings.push_back(box->text());
            box->accept();
            return false;
        }
        auto* dialog = qobject_cast<TfrmAddChannel*>(QApplication::activeModalWidget());
        if (dialog == nullptr || keysChecked) {
            // Done once the dialog has closed.
            return keysChecked && dialog == nullptr;
        }
        keysChecked = true;
        // Accelerators reach the active window only.
        QApplication::setActiveWindow(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        QTest::keyClick(dialog, Qt::Key_L, Qt::AltModifier);
        EXPECT_TRUE(dialog->edtLink->hasFocus());
        QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);
        EXPECT_TRUE(dialog->edtName->hasFocus());
        QTest::keyClicks(dialog->edtName, "My TV");
        QTest::keyClick(dialog->edtName, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        // The link is missing: a warning, and the dialog stays.
        QTimer::singleShot(0, dialog->btnAdd, &QPushButton::click);
        QTimer::singleShot(200, [dialog] {
            dialog->edtLink->setText("rtsp://host/x");
            dialog->btnAdd->click();
        });
        return false;
    });
    Window().actAddChannel->trigger();

    EXPECT_EQ(warnings, std::vector<QString>{"Channel link should not be empty."});
    ASSERT_EQ(Bar().EntryCount(Window().groupMyChannels), 1);
    EXPECT_EQ(Bar().EntryCaption(Window().groupMyChannels, 0), "My TV");
}

TEST_F(MainWindowTest, EscapeClosesAddChannelWithoutAdding) {
    auto answering = WhenReady([] {
        auto* dialog = qobject_cast<TfrmAddChannel*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return false;
        }
        dialog->edtName->setText("Name");
        dialog->edtLink->setText("http://link");
        QTest::keyClick(dialog->edtLink, Qt::Key_Escape);
        return true;
    });
    Window().actAddChannel->trigger();
    EXPECT_EQ(Bar().EntryCount(Window().groupMyChannels), 0);
    EXPECT_EQ(GetChannelManager().CustomChannelCount(), 0);
}

TEST_F(MainWindowTest, EnterInAddCategoryAddsTheGroupAtTheEnd) {
    auto answering = WhenReady([] {
        auto* dialog = qobject_cast<TfrmAddCategory*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return false;
        }
        QTest::keyClicks(dialog->edtName, "Music");
        QTest::keyClick(dialog->edtName, Qt::Key_Return);
        return true;
    });
    Window().actAddGroup->trigger();
    EXPECT_EQ(GroupCaptions().back(), "Music");
}

// The background check that starts with the window finds a newer version: the download dialog
// opens over the main window, and Later closes it without fetching anything.
TEST(MainWindowUpdateTest, ANewerVersionOpensTheDownloadDialogOverTheWindow) {
    if (!kSelfUpdateBuilt) {
        GTEST_SKIP() << "this build leaves the update check out";
    }
    test::LocalHttpServer server;
    std::atomic<int> downloads{0};
    test::HttpResponse manifest;
    manifest.Body = "<update><version>99.0.0.0</version><url>" + server.Url("/vistrel") +
                    "</url><sha256>00</sha256></update>";
    server.Serve("/update.xml", manifest);
    server.Serve("/vistrel", [&downloads](const test::HttpRequest&) {
        ++downloads;
        test::HttpResponse program;
        program.Body = "program";
        return program;
    });
    struct {
        QString title;
        QWidget* owner = nullptr;
    } seen;
    auto answering = WhenReady([&seen] {
        auto* dialog = qobject_cast<TDownloadUpdateView*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return false;
        }
        seen = {dialog->windowTitle(), dialog->parentWidget()};
        dialog->btnLater->click();
        return true;
    });
    test::TempDir home;
    TProgramFixture program(home.Path().string(), server.Url("/update.xml"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.owner != nullptr; }, 20000));
    EXPECT_EQ(seen.title, "Updated Version Available");
    EXPECT_EQ(seen.owner, program.window.get());
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 20000));
    EXPECT_EQ(downloads, 0);
}

// Pictures of the window for people to look at, in the build tree.
TEST_F(MainWindowTest, ScreenshotsOfTheWindow) {
    const std::filesystem::path folder = test::ProgramDir().parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    Window().resize(900, 640);
    auto save = [&](const char* name) {
        Bar().Publish();
        QTest::qWait(100);
        EXPECT_TRUE(Window().grab().save(QString::fromStdString((folder / name).string())));
    };
    GetChannelManager().AddCustomChannel("My camera", "rtsp://camera.local/stream");
    Bar().SetGroupExpanded(Bar().GroupAt(3), true);
    Bar().SetGroupExpanded(Bar().GroupAt(5), true);
    save("main-window-by-country.png");
    Window().actGroupBy->trigger();
    Bar().SetGroupExpanded(Bar().GroupAt(2), true);
    save("main-window-by-category.png");
    TypeInSearchBox("News");
    save("main-window-search.png");
    EXPECT_TRUE(std::filesystem::exists(folder / "main-window-search.png"));
}

} // namespace
} // namespace vistrel
