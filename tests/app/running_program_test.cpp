#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

// The built program run as a user runs it, on the test command's X display, with folders of its
// own. xdotool, xwininfo and xprop look at its windows as the X server sees them.
namespace vistrel {
namespace {

constexpr int kBoundMs = 30000;

QString RunTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(kBoundMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Visible windows of the process, as decimal X window ids; only those with the title when one is
// given (the main window has native child windows and menus are windows of their own).
QStringList VisibleWindows(qint64 pid, const QString& title = {}) {
    QStringList arguments = {"search", "--onlyvisible", "--pid", QString::number(pid)};
    if (!title.isEmpty()) {
        arguments << "--name"
                  << "^" + title + "$";
    }
    return RunTool("xdotool", arguments).split('\n', Qt::SkipEmptyParts);
}

// The window that has the keyboard.
qulonglong FocusedWindow() {
    return RunTool("xdotool", {"getwindowfocus"}).toULongLong();
}

// Whether one of the process's windows is an open menu.
bool MenuIsOpen(qint64 pid) {
    for (const QString& window : VisibleWindows(pid)) {
        if (RunTool("xprop", {"-id", window, "_NET_WM_WINDOW_TYPE"}).contains("MENU")) {
            return true;
        }
    }
    return false;
}

// The top-level windows from the bottom of the stack to the top.
QList<qulonglong> StackingOrder() {
    QList<qulonglong> windows;
    // xwininfo lists the top first.
    static const QRegularExpression child(R"(^\s+(0x[0-9a-f]+) )");
    for (const QString& line : RunTool("xwininfo", {"-root", "-children"}).split('\n')) {
        QRegularExpressionMatch match = child.match(line);
        if (match.hasMatch()) {
            windows.prepend(match.captured(1).toULongLong(nullptr, 16));
        }
    }
    return windows;
}

bool IsAbove(qulonglong upper, qulonglong lower) {
    const QList<qulonglong> order = StackingOrder();
    return order.indexOf(upper) > order.indexOf(lower) && order.indexOf(lower) >= 0;
}

// One user's log-in: fresh data, settings and runtime folders.
class TUserSession {
public:
    TUserSession() {
        std::filesystem::create_directories(RuntimeFolder());
        std::filesystem::permissions(RuntimeFolder(), std::filesystem::perms::owner_all);
    }

    std::filesystem::path RuntimeFolder() const { return root_ / "run"; }
    std::filesystem::path DataFolder() const { return root_ / "share" / "Vistrel"; }

    std::unique_ptr<QProcess> Start(const QStringList& arguments = {}) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", QString::fromStdString((root_ / "share").string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((root_ / "config").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(RuntimeFolder().string()));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        // A closed port on this machine: the update check finds nothing and reaches no one.
        environment.insert("VISTREL_TEST_UPDATE_MANIFEST_URL", "http://127.0.0.1:1/update.xml");
        if (environment.contains("LSAN_OPTIONS")) {
            // In the sanitizer build the exit code must stay the program's own: a system library
            // the suppressions name leaks from a module that is unloaded before the leak check,
            // where its name no longer matches. Leaks are still reported in the output.
            environment.insert("LSAN_OPTIONS", environment.value("LSAN_OPTIONS") + ":exitcode=0");
        }
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QString::fromStdString((test::ProgramDir() / "vistrel").string()), arguments);
        EXPECT_TRUE(process->waitForStarted(kBoundMs));
        return process;
    }

    // The socket the running copy listens on, once it does.
    std::filesystem::path Socket() const {
        for (const auto& entry : std::filesystem::directory_iterator(RuntimeFolder())) {
            if (entry.is_socket()) {
                return entry.path();
            }
        }
        return {};
    }

private:
    test::TempDir root_;
};

// Ends what a failed test left running.
struct TStopped {
    std::unique_ptr<QProcess>& process;
    ~TStopped() {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(kBoundMs);
        }
    }
};

class RunningProgramTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"xdotool", "xwininfo", "xprop"}) {
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
                << tool << " is missing: scripts/bootstrap.sh installs it";
        }
    }

    // The id of the program's main window, once it is shown.
    static qulonglong WaitForWindow(const QProcess& process) {
        QStringList windows;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                windows = VisibleWindows(process.processId(), "Vistrel");
                return !windows.isEmpty() || process.state() == QProcess::NotRunning;
            },
            kBoundMs));
        return windows.isEmpty() ? 0 : windows.first().toULongLong();
    }

    static void ExpectCleanExit(QProcess& process) {
        ASSERT_TRUE(process.waitForFinished(kBoundMs)) << "still running";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    TUserSession session_;
};

TEST_F(RunningProgramTest, ASecondStartHandsOverRaisesTheRunningCopyAndEnds) {
    std::unique_ptr<QProcess> first = session_.Start();
    TStopped stopFirst{first};
    const qulonglong window = WaitForWindow(*first);
    ASSERT_NE(window, 0u);

    // Another window comes over the program's and takes the keyboard.
    QWidget other;
    other.setWindowTitle("Another program");
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsAbove(other.winId(), window); }, kBoundMs));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FocusedWindow() == other.winId(); }, kBoundMs));

    // Playlists named on the later start's command line are opened by the running copy, which
    // keeps them in its data folder.
    test::TempDir lists;
    const std::filesystem::path first_list = lists.Path() / "My List.m3u";
    const std::filesystem::path second_list = lists.Path() / "Каналы.m3u8";
    test::WriteFileBytes(first_list, "#EXTINF:-1,One\nhttp://127.0.0.1:1/one\n");
    test::WriteFileBytes(second_list, "#EXTINF:-1,Two\nhttp://127.0.0.1:1/two\n");
    std::unique_ptr<QProcess> second = session_.Start(
        {QString::fromStdString(first_list.string()), QString::fromStdString(second_list.string())});
    TStopped stopSecond{second};
    ExpectCleanExit(*second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsAbove(window, other.winId()); }, kBoundMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return FocusedWindow() == window; }, kBoundMs));
    EXPECT_EQ(first->state(), QProcess::Running);
    const std::filesystem::path index = session_.DataFolder() / "playlists.xml";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::string kept = std::filesystem::exists(index) ? test::ReadFileBytes(index) : "";
            return kept.find(first_list.string()) != std::string::npos &&
                   kept.find(second_list.string()) != std::string::npos;
        },
        kBoundMs));
}

TEST_F(RunningProgramTest, ASocketLeftByAKilledCopyDoesNotStopTheNextStart) {
    std::unique_ptr<QProcess> killed = session_.Start();
    TStopped stopKilled{killed};
    ASSERT_NE(WaitForWindow(*killed), 0u);
    const std::filesystem::path socket = session_.Socket();
    ASSERT_FALSE(socket.empty());
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(kBoundMs));
    ASSERT_TRUE(std::filesystem::is_socket(socket));

    std::unique_ptr<QProcess> next = session_.Start();
    TStopped stopNext{next};
    ASSERT_NE(WaitForWindow(*next), 0u);
    std::unique_ptr<QProcess> later = session_.Start();
    TStopped stopLater{later};
    ExpectCleanExit(*later);
    EXPECT_EQ(next->state(), QProcess::Running);
}

// Log-out, shutdown and kill send SIGTERM, Ctrl+C in a terminal SIGINT: either ends the program
// as closing its window does, also while a dialog is open, and the changed setting is kept.
TEST_F(RunningProgramTest, SigtermAndSigintCloseTheProgramAndKeepTheSettings) {
    struct TCase {
        int signalNumber;
        bool dialogOpen;
    };
    for (const TCase& ending : {TCase{SIGTERM, false}, TCase{SIGINT, false}, TCase{SIGTERM, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "signal " << ending.signalNumber << " dialog " << ending.dialogOpen);
        TUserSession session;
        std::unique_ptr<QProcess> program = session.Start();
        TStopped stopProgram{program};
        const qulonglong window = WaitForWindow(*program);
        ASSERT_NE(window, 0u);
        const qint64 pid = program->processId();

        // View > Search Channel, the menu's first entry, hides the search panel.
        RunTool("xdotool", {"windowfocus", "--sync", QString::number(window)});
        RunTool("xdotool", {"key", "--clearmodifiers", "alt+v"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return MenuIsOpen(pid); }, kBoundMs))
            << "the View menu did not open";
        RunTool("xdotool", {"key", "--clearmodifiers", "Return"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !MenuIsOpen(pid); }, kBoundMs))
            << "the View menu did not close";
        if (ending.dialogOpen) {
            RunTool("xdotool", {"key", "--clearmodifiers", "ctrl+g"});
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return !VisibleWindows(pid, "Add Category").isEmpty(); }, kBoundMs))
                << "the Add Category dialog did not open";
        }

        ASSERT_EQ(::kill(static_cast<pid_t>(pid), ending.signalNumber), 0);
        ExpectCleanExit(*program);
        const std::filesystem::path settings = session.DataFolder() / "TSettings.xml";
        ASSERT_TRUE(std::filesystem::exists(settings));
        EXPECT_NE(test::ReadFileBytes(settings).find("<SearchBoxVisible>False</SearchBoxVisible>"),
                  std::string::npos);
    }
}

} // namespace
} // namespace vistrel
