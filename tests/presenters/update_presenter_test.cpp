#include "../threads/ThreadsTesting.h"

#include "presenters/UpdatePresenter.h"
#include "services/HttpService.h"
#include "services/UpdateService.h"
#include "support/LocalHttpServer.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

using test::HttpResponse;
using test::LocalHttpServer;
using test::WaitUntil;

std::string Manifest(const std::string& version) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update><version>" + version +
           "</version><url>http://127.0.0.1:1/program</url></update>\n";
}

class TFakeUpdateView : public IUpdateView {
public:
    void ShowDownloadDialog() override {
        ++shown;
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    }
    void ShowUpdateNotice(const std::string& text) override {
        notices.push_back(text);
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    }
    int shown = 0;
    std::vector<std::string> notices;
    bool onMainThread = true;
    std::thread::id mainThread = std::this_thread::get_id();
};

// An HTTP service that answers the manifest only once the test opens its gate.
class TGatedHttp : public IHttpService {
public:
    explicit TGatedHttp(std::string body) : body_(std::move(body)) {}
    std::string Get(const std::string&) override {
        entered = true;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
        returned = true;
        return body_;
    }
    void Download(const std::string&, std::ostream&, const THttpProgressEvent&) override {
        throw std::runtime_error("not offered");
    }
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> returned{false};

private:
    std::string body_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// The checks below are made also in builds that leave them out by default.
constexpr bool kCheck = true;

class UpdatePresenterTest : public test::ThreadsTest {
protected:
    UpdatePresenterTest() { std::filesystem::create_directories(programFolder); }

    // Checks against the manifest for a scratch program file in a folder of the test's own.
    TUpdateServiceOptions Options(const std::string& manifestUrl) {
        TUpdateServiceOptions options = TUpdateServiceOptions::ForThisProgram();
        options.ManifestUrl = manifestUrl;
        options.ProgramFile = program.string();
        options.OwnVersion = "1.0.0.62";
        options.StartProgram = [](const std::string&) {
            ADD_FAILURE() << "a program was started";
            return std::error_code();
        };
        options.EndProcess = [] { ADD_FAILURE() << "the process was to end"; };
        return options;
    }

    // Starts the check and handles main-thread events until its result has been handled.
    void RunCheck(TUpdatePresenter& presenter) {
        const std::uint64_t handledBefore = loop.HandledCount();
        presenter.Start();
        // Nothing else posts to the loop here: the first call it handles is the check's result.
        ASSERT_TRUE(RunUntil([&] { return loop.HandledCount() > handledBefore; }));
    }

    test::TempDir dir;
    std::filesystem::path programFolder = dir / "program";
    std::filesystem::path program = programFolder / "vistrel";
};

TEST_F(UpdatePresenterTest, OffersTheDialogOnlyWhenTheManifestNamesAnotherVersion) {
    struct Case {
        const char* Name;
        int Status;
        std::string Body;
        bool ServerDown;
        int Dialogs;
    };
    const Case cases[] = {
        {"newer version", 200, Manifest("1.0.0.63"), false, 1},
        {"lower version", 200, Manifest("0.1.0.0"), false, 1},
        {"own version", 200, Manifest("1.0.0.62"), false, 0},
        {"not a manifest", 200, "<update><version>", false, 0},
        {"error status", 404, "gone", false, 0},
        {"no server", 200, "", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LocalHttpServer server;
        HttpResponse reply;
        reply.Status = c.Status;
        reply.Body = c.Body;
        server.Serve("/update.xml", reply);
        // Nothing listens on port 1: the connection is refused at once.
        const std::string url = c.ServerDown ? "http://127.0.0.1:1/update.xml" : server.Url("/update.xml");
        TUpdateService service(std::make_shared<THttpService>(), Options(url));
        TFakeUpdateView view;
        {
            TUpdatePresenter presenter(view, [&]() -> TUpdateService& { return service; }, kCheck);
            RunCheck(presenter);
        }
        EXPECT_EQ(view.shown, c.Dialogs);
        EXPECT_TRUE(view.notices.empty());
        EXPECT_TRUE(view.onMainThread);
        if (!c.ServerDown) {
            EXPECT_EQ(server.Requests().size(), 1u);
        }
        EXPECT_TRUE(Shown().empty());
    }
}

// Where the user may not change the program's folder, the download is not offered: it could not be
// installed. The user learns instead how the new version can be installed.
TEST_F(UpdatePresenterTest, AnUpdateTheUserCannotInstallIsExplainedInsteadOfOffered) {
    LocalHttpServer server;
    HttpResponse reply;
    reply.Body = Manifest("2.0.0.0");
    server.Serve("/update.xml", reply);
    test::WriteFileBytes(program, "#!/bin/sh\necho old\n");
    TUpdateService service(std::make_shared<THttpService>(), Options(server.Url("/update.xml")));
    TFakeUpdateView view;
    {
        test::ScopedOrdinaryUser user({dir.Path()});
        ASSERT_TRUE(user.Active());
        std::filesystem::permissions(programFolder, std::filesystem::perms(0555));
        TUpdatePresenter presenter(view, [&]() -> TUpdateService& { return service; }, kCheck);
        RunCheck(presenter);
        std::filesystem::permissions(programFolder, std::filesystem::perms(0755));
    }
    EXPECT_EQ(view.shown, 0);
    EXPECT_EQ(view.notices, std::vector<std::string>{
                                "Vistrel 2.0.0.0 is available, but this copy cannot update itself, because "
                                "its folder \"" +
                                programFolder.string() +
                                "\" cannot be changed by you (Permission denied). Please install the new "
                                "version with your system's package manager or with administrator rights."});
    EXPECT_TRUE(view.onMainThread);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(Shown().empty());
}

// Builds for distribution packages leave updating to the package manager: no check is made.
TEST_F(UpdatePresenterTest, ABuildWithoutSelfUpdateChecksNothing) {
    EXPECT_EQ(kSelfUpdateBuilt, VISTREL_SELF_UPDATE_OPTION != 0);
    struct Case {
        const char* Name;
        std::optional<bool> SelfUpdate;
    };
    for (const Case& c : {Case{"self-update left out", false}, Case{"self-update built in", true},
                          Case{"as this build was configured", std::nullopt}}) {
        SCOPED_TRACE(c.Name);
        const bool checks = c.SelfUpdate.value_or(kSelfUpdateBuilt);
        LocalHttpServer server;
        HttpResponse reply;
        reply.Body = Manifest("2.0.0.0");
        server.Serve("/update.xml", reply);
        TUpdateService service(std::make_shared<THttpService>(), Options(server.Url("/update.xml")));
        std::atomic<int> asked{0};
        TUpdateServiceAccessor accessor = [&]() -> TUpdateService& {
            ++asked;
            return service;
        };
        TFakeUpdateView view;
        {
            auto presenter = c.SelfUpdate ? std::make_unique<TUpdatePresenter>(view, accessor, *c.SelfUpdate)
                                          : std::make_unique<TUpdatePresenter>(view, accessor);
            if (checks) {
                RunCheck(*presenter);
            } else {
                presenter->Start();
                ASSERT_TRUE(RunUntil([&] { return loop.PendingCount() == 0; }));
                // A check would report within the notifier's next rounds; give it a few.
                loop.ProcessEvents(50);
            }
        }
        EXPECT_EQ(asked.load(), checks ? 1 : 0);
        EXPECT_EQ(server.Requests().size(), checks ? 1u : 0u);
        EXPECT_EQ(view.shown, checks ? 1 : 0);
    }
}

TEST_F(UpdatePresenterTest, ChecksNothingBeforeStartAndShowsAnErrorOutsideTheCheck) {
    TFakeUpdateView view;
    std::atomic<int> asked{0};
    TUpdatePresenter presenter(
        view,
        [&]() -> TUpdateService& {
            ++asked;
            throw std::runtime_error("no update service");
        },
        kCheck);
    ASSERT_TRUE(RunUntil([&] { return loop.PendingCount() == 0; }));
    EXPECT_EQ(asked.load(), 0);

    presenter.Start();
    // Left unhandled by the presenter, the error reaches the application's handler on the main thread.
    ASSERT_TRUE(RunUntil([&] { return !Shown().empty(); }));
    EXPECT_EQ(Shown(), std::vector<std::string>{"no update service"});
    EXPECT_TRUE(ShownOnMainThread());
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(view.shown, 0);
}

TEST_F(UpdatePresenterTest, DestroyingWaitsForARunningCheckAndDropsItsOffer) {
    auto http = std::make_shared<TGatedHttp>(Manifest("2.0.0.0"));
    TUpdateService service(http, Options("http://127.0.0.1:1/update.xml"));
    TFakeUpdateView view;
    auto presenter =
        std::make_unique<TUpdatePresenter>(view, [&]() -> TUpdateService& { return service; }, kCheck);
    presenter->Start();
    ASSERT_TRUE(WaitUntil([&] { return http->entered.load(); }));

    std::atomic<bool> destroying{false};
    std::thread opener([&] {
        WaitUntil([&] { return destroying.load(); });
        std::this_thread::yield();
        http->Open();
    });
    destroying = true;
    presenter.reset();
    // The check had to end before the presenter was gone.
    EXPECT_TRUE(http->returned.load());
    opener.join();

    // Whatever the finished check still had on its way to the main thread finds no presenter.
    ASSERT_TRUE(RunUntil([&] { return loop.PendingCount() == 0; }));
    // A late delivery would come within the notifier's next rounds; give it a few.
    loop.ProcessEvents(50);
    EXPECT_EQ(view.shown, 0);
    EXPECT_TRUE(Shown().empty());
}

} // namespace
} // namespace vistrel
