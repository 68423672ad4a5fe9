/*
 * Tests the update-offer dialog: its fixed size, picture and texts, the ways it can be dismissed
 * with and without a download under way, and how a failed download is reported. The fixture starts
 * the threads module and then the synchronizer on a Qt main-thread queue before each test, and
 * stops them in the reverse order afterwards. A fake HTTP service offers a newer version and fails
 * its download after reporting 37 of 100. This lets the failure test check the bar, the locked
 * buttons and the error box while that box is open. A timer answers the box, because the box runs
 * its own event loop.
 */
#include "services/HttpServiceInterface.h"
#include "services/UpdateService.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/WindowInput.h"
#include "threads/Synchronizer.h"
#include "threads/ThreadsModule.h"
#include "ui/DownloadUpdateView.h"
#include "ui/QtMainThreadQueue.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// Handles Qt events until Condition holds; false when the generous bound passed first.
bool ProcessUntil(const std::function<bool()>& condition) {
    // The condition is checked before any events are handled, so one that already holds returns
    // true at once.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // The bound is 20000 ms; each round handles events for at most 10 ms, so the condition is
        // checked again often.
        if (timer.elapsed() > 20000) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Offers a new version whose download fails with the given message.
class TFailingHttp : public IHttpService {
public:
    std::string Get(const std::string&) override {
        return "<update><version>2.0.0.0</version><url>http://127.0.0.1:1/program</url></update>";
    }
    void Download(const std::string&, std::ostream&, const THttpProgressEvent& onProgress) override {
        // Progress is reported before the throw, so the bar holds 37 while the error box is shown,
        // as the failure test expects.
        onProgress(37, 100);
        throw std::runtime_error("The requested URL returned error: 404");
    }
};

class DownloadDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // The threads module is started before the synchronizer, and TearDown stops them in the
        // opposite order.
        StartThreadsModule(queue);
        StartSynchronizer(queue);
    }
    void TearDown() override {
        StopSynchronizer();
        StopThreadsModule();
    }

    // As a member, the queue is built before SetUp and outlives TearDown, so both modules have it
    // for their whole run.
    TQtMainThreadQueue queue;
};

TEST_F(DownloadDialogTest, ShowsTheOfferWithItsPictureTextsAndAnEmptyBar) {
    TDownloadUpdateView dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Updated Version Available");
    // The designed size is the least the dialog shows.
    EXPECT_GE(dialog.width(), 354);
    EXPECT_GE(dialog.height(), 155);
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.cxImage1->pixmap().size(), QSize(48, 48));
    EXPECT_TRUE(dialog.cxImage1->pixmap().hasAlphaChannel());
    EXPECT_EQ(
        dialog.cxLabel1->text(),
        "New application version is available. Would you like to download it now?  You can download and "
        "install new version right now, or postpone this action until the later.");
    EXPECT_EQ(dialog.cxLabel2->text(), "Download progress:");
    // In Qt button text, "&&" shows a literal ampersand and "&D" makes D the mnemonic.
    EXPECT_EQ(dialog.btnDownload->text(), "&Download && Install");
    EXPECT_EQ(dialog.btnLater->text(), "Remind me &later");
    EXPECT_EQ(dialog.barDownloadProgress->minimum(), 0);
    EXPECT_EQ(dialog.barDownloadProgress->maximum(), 100);
    EXPECT_EQ(dialog.barDownloadProgress->value(), 0);
    EXPECT_FALSE(dialog.Busy());
    // 0 and 100 are the ends of the bar's range, and 37 is the value the failing fake reports.
    for (int percent : {0, 37, 100}) {
        dialog.SetProgress(percent);
        EXPECT_EQ(dialog.barDownloadProgress->value(), percent);
    }
}

TEST_F(DownloadDialogTest, EscapeTheCloseBoxAndLaterCloseTheOfferButNotADownload) {
    enum class Way { Escape, CloseBox, Later };
    struct Case {
        const char* Name;
        Way How;
        bool Busy;
    };
    // There is no Later case while downloading, because LockControls disables that button, as
    // checked below.
    const Case cases[] = {
        {"Escape while offered", Way::Escape, false},
        {"close box while offered", Way::CloseBox, false},
        {"Later while offered", Way::Later, false},
        {"Escape while downloading", Way::Escape, true},
        {"close box while downloading", Way::CloseBox, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDownloadUpdateView dialog(nullptr);
        // activateWindow follows open so that the Escape key click reaches the dialog.
        dialog.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        if (c.Busy) {
            // LockControls puts the dialog in its download state, in which Escape and the close
            // box must not close it.
            dialog.LockControls();
            EXPECT_FALSE(dialog.btnDownload->isEnabled());
            EXPECT_FALSE(dialog.btnLater->isEnabled());
        }
        switch (c.How) {
        case Way::Escape:
            test::KeyClick(dialog, Qt::Key_Escape);
            break;
        case Way::CloseBox: {
            // What the window manager's close request becomes.
            QCloseEvent request;
            // The event is sent to the dialog's QWindow, so it arrives the way a platform close
            // request does, not as a direct widget close.
            QApplication::sendEvent(dialog.windowHandle(), &request);
            break;
        }
        case Way::Later:
            test::MouseClick(*dialog.btnLater);
            break;
        }
        // Letting pending events run before the check gives any reject or close the chance to take
        // effect.
        QApplication::processEvents();
        // The dialog stays visible only in the busy cases.
        EXPECT_EQ(dialog.isVisible(), c.Busy);
        if (c.Busy) {
            // Only the presenter can end a download's dialog.
            dialog.Close();
            EXPECT_FALSE(dialog.isVisible());
        }
        // All five cases end Rejected, including the busy ones closed through Close.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

TEST_F(DownloadDialogTest, AFailedDownloadIsReportedThenTheDialogCloses) {
    test::TempDir dir;
    // TMPDIR points at the test's folder, so temporary files made during the download land there.
    test::ScopedEnv tmpdir("TMPDIR", dir.Path().string());
    TUpdateServiceOptions options = TUpdateServiceOptions::ForThisProgram();
    options.ManifestUrl = "http://127.0.0.1:1/update.xml";
    options.ProgramFile = (dir.Path() / "vistrel").string();
    options.OwnVersion = "1.0.0.62";
    // A failed download must not end the process; a call here fails the test instead.
    options.EndProcess = [] { ADD_FAILURE() << "the process would have ended"; };
    TUpdateService service(std::make_shared<TFailingHttp>(), options);
    // The check reads the fake manifest through Get, so the service holds an offer before the
    // dialog is built.
    ASSERT_TRUE(service.CheckForUpdate());

    // The dialog reaches the service through a callback returning a reference; the service is
    // declared first, so it outlives the dialog.
    TDownloadUpdateView dialog(nullptr, [&]() -> TUpdateService& { return service; });
    QString caption, text;
    int progressShown = -1;
    bool busyMeanwhile = false;
    // The error box runs its own loop; answer it from a timer.
    QTimer answer;
    // The timer fires every 10 ms but acts only when the active modal widget is a QMessageBox
    // owned by this dialog. It records what the box shows and the dialog's state at that moment,
    // then clicks Ok.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->parent() == &dialog) {
            caption = box->windowTitle();
            text = box->text();
            progressShown = dialog.barDownloadProgress->value();
            busyMeanwhile =
                dialog.Busy() && !dialog.btnDownload->isEnabled() && !dialog.btnLater->isEnabled();
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            test::MouseClick(*box->button(QMessageBox::Ok));
        }
    });
    answer.start(10);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The click starts the download, which fails in the fake and leads to the error box that the
    // timer answers.
    test::MouseClick(*dialog.btnDownload);
    // The dialog hides only after the box has been answered, so the recorded values are filled in
    // when this wait ends.
    ASSERT_TRUE(ProcessUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(caption, "Update Failed");
    EXPECT_EQ(text, "The requested URL returned error: 404");
    EXPECT_EQ(progressShown, 37);
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
} // namespace vistrel
