#include "../threads/ThreadsTesting.h"

#include "languages/Gettext.h"
#include "platform/Folders.h"
#include "presenters/DownloadPresenter.h"
#include "services/Sha256.h"
#include "services/UpdateService.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "threads/Synchronizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using test::WaitUntil;

const std::string kNewProgram = "#!/bin/sh\necho new\n";
const std::string kMissingInterpreter = "#!/nonexistent/interpreter\necho new\n";

// Records what the presenter asks of the dialog, and whether it asked on the main thread.
class TFakeDownloadView : public IDownloadView {
public:
    void LockControls() override { Record("LockControls"); }
    void Close() override { Record("Close"); }
    void ShowError(const std::string& text) override { Record("ShowError(" + text + ")"); }
    void SetProgress(std::int32_t percent) override {
        Record("SetProgress(" + std::to_string(percent) + ")");
    }

    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    bool Closed() {
        std::lock_guard lock(mutex_);
        return !calls_.empty() && calls_.back() == "Close";
    }
    std::atomic<bool> onMainThread{true};

private:
    void Record(std::string call) {
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread_;
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::thread::id mainThread_ = std::this_thread::get_id();
};

// An HTTP service with a manifest offering a file, whose download reports the given progress steps
// (bytes received, total) and then writes Body, or raises Failure when one is set. When Hold is set
// it blocks after its first progress report until the gate opens or the thread is stopped.
class TFakeHttp : public IHttpService {
public:
    std::string Body = kNewProgram;
    std::string ManifestHash;
    std::vector<std::pair<std::int64_t, std::int64_t>> Steps;
    std::string Failure;

    std::string Get(const std::string&) override {
        return "<update><version>2.0.0.0</version><url>http://127.0.0.1:1/program</url><sha256>" +
               (ManifestHash.empty() ? Sha256Hex(Body) : ManifestHash) + "</sha256></update>";
    }
    void Download(const std::string&, std::ostream& destination,
                  const THttpProgressEvent& onProgress) override {
        for (const auto& [received, total] : Steps) {
            onProgress(received, total);
        }
        if (!Failure.empty()) {
            throw std::runtime_error(Failure);
        }
        destination << Body;
    }
};

class DownloadPresenterTest : public test::ThreadsTest {
protected:
    void SetUp() override {
        test::ThreadsTest::SetUp();
        StartSynchronizer(loop);
        fs::create_directories(temporary);
        test::WriteFileBytes(program, "#!/bin/sh\necho old\n");
    }
    void TearDown() override {
        StopSynchronizer();
        test::ThreadsTest::TearDown();
    }

    // A service that has already found the offer, installing over a scratch program file and
    // recording the steps that would start the new program and end this process.
    // With realStart, the new program is really started (and the test's HTTP service hands out one
    // that cannot start).
    std::unique_ptr<TUpdateService> CheckedService(std::shared_ptr<IHttpService> http,
                                                   bool realStart = false) {
        TUpdateServiceOptions options = TUpdateServiceOptions::ForThisProgram();
        options.ManifestUrl = "http://127.0.0.1:1/update.xml";
        options.ProgramFile = program.string();
        options.OwnVersion = "1.0.0.62";
        options.StartProgram = [this](const std::string&) {
            steps.push_back("start");
            return std::error_code();
        };
        if (realStart) {
            options.StartProgram = nullptr;
        }
        options.EndProcess = [this] { steps.push_back("end"); };
        auto service = std::make_unique<TUpdateService>(std::move(http), options);
        EXPECT_TRUE(service->CheckForUpdate());
        return service;
    }

    test::TempDir dir;
    fs::path temporary = dir.Path() / "tmp";
    test::ScopedEnv tmpdir{"TMPDIR", temporary.string()};
    fs::path program = dir.Path() / "vistrel";
    std::vector<std::string> steps;
};

TEST_F(DownloadPresenterTest, ShowsEachProgressStepThenClosesOrReportsTheFailure) {
    using Calls = std::vector<std::string>;
    struct Case {
        const char* Name;
        std::vector<std::pair<std::int64_t, std::int64_t>> Steps;
        std::string Failure;
        bool BadHash;
        Calls Expected;
        bool Installed;
        // The download is a script whose interpreter is missing, and it is really started.
        bool CannotStart = false;
    };
    const Case cases[] = {
        {"installed",
         {{0, 1000}, {370, 1000}, {1000, 1000}},
         "",
         false,
         {"LockControls", "SetProgress(0)", "SetProgress(37)", "SetProgress(100)", "Close"},
         true},
        {"no total size", {{100, 0}, {200, 0}}, "", false, {"LockControls", "Close"}, true},
        {"transfer fails",
         {{0, 1000}},
         "HTTP error 404",
         false,
         {"LockControls", "SetProgress(0)", "ShowError(HTTP error 404)", "Close"},
         false},
        {"altered file",
         {},
         "",
         true,
         {"LockControls", "ShowError(The downloaded file does not match the update manifest.)", "Close"},
         false},
        // The old program goes on running, and its file is back in place.
        {"new version cannot start",
         {{1000, 1000}},
         "",
         false,
         {"LockControls", "SetProgress(100)",
          "ShowError(The new version could not be started (No such file or directory). The previous version "
          "has been put back.)",
          "Close"},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        steps.clear();
        fs::remove(dir.Path() / "vistrel.old");
        test::WriteFileBytes(program, "#!/bin/sh\necho old\n");
        auto http = std::make_shared<TFakeHttp>();
        http->Steps = c.Steps;
        http->Failure = c.Failure;
        if (c.BadHash) {
            http->ManifestHash = std::string(64, '0');
        }
        if (c.CannotStart) {
            http->Body = kMissingInterpreter;
        }
        std::unique_ptr<TUpdateService> service = CheckedService(http, c.CannotStart);
        TFakeDownloadView view;
        TDownloadPresenter presenter(view, [&]() -> TUpdateService& { return *service; });
        presenter.StartDownload();
        ASSERT_TRUE(RunUntil([&] { return view.Closed(); }));
        EXPECT_EQ(view.Calls(), c.Expected);
        EXPECT_TRUE(view.onMainThread.load());
        const std::vector<std::string> installSteps = {"start", "end"};
        EXPECT_EQ(steps, c.Installed ? installSteps : std::vector<std::string>());
        EXPECT_EQ(test::ReadFileBytes(program), c.Installed ? kNewProgram : "#!/bin/sh\necho old\n");
        EXPECT_EQ(fs::exists(dir.Path() / "vistrel.old"), c.Installed);
        EXPECT_TRUE(Shown().empty());
    }
}

// The service's own texts are translated; the system's reason inside one stays as it is.
TEST_F(DownloadPresenterTest, ShowsTheServiceOwnFailureTextInTheCurrentLanguage) {
    GetTranslator().SetCatalogueLocation(platform::ProgramFolder(), "vistrel");
    ASSERT_TRUE(fs::exists(platform::ProgramFolder() + "vistrelde.mo")) << "build the catalogues first";
    UseLanguage("de");
    struct ReleaseAtEnd {
        ~ReleaseAtEnd() { ReleaseTranslator(); }
    } release;
    struct Case {
        const char* Name;
        bool CannotStart;
        std::string Expected;
    };
    const Case cases[] = {
        {"altered file", false,
         "ShowError(Die heruntergeladene Datei entspricht nicht dem Aktualisierungsmanifest.)"},
        {"new version cannot start", true,
         "ShowError(Die neue Version konnte nicht gestartet werden (No such file or directory). "
         "Die vorherige Version wurde wiederhergestellt.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto http = std::make_shared<TFakeHttp>();
        if (c.CannotStart) {
            http->Body = kMissingInterpreter;
        } else {
            http->ManifestHash = std::string(64, '0');
        }
        std::unique_ptr<TUpdateService> service = CheckedService(http, c.CannotStart);
        TFakeDownloadView view;
        TDownloadPresenter presenter(view, [&]() -> TUpdateService& { return *service; });
        presenter.StartDownload();
        ASSERT_TRUE(RunUntil([&] { return view.Closed(); }));
        ASSERT_EQ(view.Calls().size(), 3u);
        EXPECT_EQ(view.Calls()[1], c.Expected);
    }
}

// A download whose progress report waits for a main thread that is busy destroying the presenter.
class TBlockedProgressHttp : public TFakeHttp {
public:
    void Download(const std::string&, std::ostream&, const THttpProgressEvent& onProgress) override {
        reporting = true;
        onProgress(10, 100);
        onProgress(20, 100);
        throw std::runtime_error("should have been stopped");
    }
    std::atomic<bool> reporting{false};
};

TEST_F(DownloadPresenterTest, DestroyingDuringADownloadDropsWhatItStillHadToShow) {
    auto http = std::make_shared<TBlockedProgressHttp>();
    std::unique_ptr<TUpdateService> service = CheckedService(http);
    TFakeDownloadView view;
    auto presenter =
        std::make_unique<TDownloadPresenter>(view, [&]() -> TUpdateService& { return *service; });
    presenter->StartDownload();
    ASSERT_TRUE(WaitUntil([&] { return http->reporting.load(); }));
    presenter.reset();
    ASSERT_TRUE(RunUntil([&] { return loop.PendingCount() == 0; }));
    // A late delivery would come within the notifier's next rounds; give it a few.
    loop.ProcessEvents(50);
    EXPECT_EQ(view.Calls(), std::vector<std::string>{"LockControls"});
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(Shown().empty());
}

} // namespace
} // namespace vistrel
