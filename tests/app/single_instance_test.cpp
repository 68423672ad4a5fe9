#include "app/SingleInstance.h"

#include "support/TempDir.h"

#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vistrel {
namespace {

using TClaim = TSingleInstance::TClaim;

// A later start runs on a thread of its own, as it would in its own process: it waits for the
// running copy's answer, which comes from this thread's event loop.
std::future<TClaim> StartLater(const std::string& folder, const QStringList& arguments) {
    return std::async(std::launch::async, [folder, arguments] {
        TSingleInstance later(folder, "copy");
        return later.Claim(arguments);
    });
}

TClaim WaitForClaim(std::future<TClaim>& claim) {
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return claim.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    return claim.get();
}

class SingleInstanceTest : public testing::Test {
protected:
    std::string Folder() const { return folder_.Path().string(); }
    test::TempDir folder_;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsArgumentsOverIntact) {
    TSingleInstance running(Folder(), "copy");
    ASSERT_EQ(running.Claim({"own"}), TClaim::Running);
    QSignalSpy received(&running, &TSingleInstance::ArgumentsReceived);

    const std::vector<QStringList> commandLines = {
        {QString::fromUtf8("/home/me/My Lists/Fernsehen – Süd.m3u"), "http://host/a b?c=d&e",
         QString::fromUtf8("Каналы 電視 📺"), "", "--not-an-option", "trailing space "},
        {},
    };
    for (const QStringList& arguments : commandLines) {
        std::future<TClaim> claim = StartLater(Folder(), arguments);
        EXPECT_EQ(WaitForClaim(claim), TClaim::HandedOver);
        ASSERT_EQ(received.size(), 1);
        EXPECT_EQ(received.takeFirst().at(0).toStringList(), arguments);
    }
}

TEST_F(SingleInstanceTest, CopiesOfOtherDataFoldersRunSideBySide) {
    TSingleInstance first(Folder(), "copy-a");
    TSingleInstance second(Folder(), "copy-b");
    EXPECT_EQ(first.Claim({}), TClaim::Running);
    EXPECT_EQ(second.Claim({}), TClaim::Running);
}

// A copy that was killed leaves its socket file; the next start removes it and runs, and answers
// the start after it.
TEST_F(SingleInstanceTest, ASocketLeftByAKilledCopyDoesNotStopTheNextStart) {
    const std::string socketPath = Folder() + "/copy";
    {
        // Bound and closed without removing the file, as by a copy ended with SIGKILL.
        const int killed = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(killed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(killed, 1), 0);
        ::close(killed);
    }
    ASSERT_TRUE(std::filesystem::is_socket(socketPath));

    TSingleInstance next(Folder(), "copy");
    ASSERT_EQ(next.Claim({}), TClaim::Running);
    QSignalSpy received(&next, &TSingleInstance::ArgumentsReceived);
    std::future<TClaim> claim = StartLater(Folder(), {"x"});
    EXPECT_EQ(WaitForClaim(claim), TClaim::HandedOver);
    EXPECT_EQ(received.size(), 1);
}

// A copy that has ended its run loop takes no more command lines: the later start waits until the
// copy is gone and then runs itself, so nothing handed over is lost.
TEST_F(SingleInstanceTest, ALaterStartDuringShutdownRunsOnceTheCopyHasGone) {
    auto ending = std::make_unique<TSingleInstance>(Folder(), "copy");
    ASSERT_EQ(ending->Claim({}), TClaim::Running);
    ending->StopAnswering();
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/copy"));

    std::future<TClaim> claim = StartLater(Folder(), {"x"});
    // Still waiting while the copy holds on; a bounded look, not a wait for something to happen.
    EXPECT_EQ(claim.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    ending.reset();
    EXPECT_EQ(WaitForClaim(claim), TClaim::Running);
}

TEST_F(SingleInstanceTest, WithNowhereToMeetEveryStartRuns) {
    TSingleInstance first("", "copy");
    TSingleInstance second("", "copy");
    EXPECT_EQ(first.Claim({}), TClaim::Running);
    EXPECT_EQ(second.Claim({}), TClaim::Running);
}

} // namespace
} // namespace vistrel
