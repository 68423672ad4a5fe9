#include "services/HttpService.h"
#include "services/Sha256.h"
#include "services/UpdateException.h"
#include "services/UpdateService.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using test::HttpResponse;
using test::LocalHttpServer;

const char* const Mismatch = "The downloaded file does not match the update manifest.";
const std::string OldProgram = "#!/bin/sh\necho old\n";
const std::string NewProgram = "#!/bin/sh\necho new\n";

std::string Manifest(const std::string& version, const std::optional<std::string>& url,
                     const std::optional<std::string>& sha256) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>\n  <version>" + version + "</version>\n";
    if (url) {
        text += "  <url>" + *url + "</url>\n";
    }
    if (sha256) {
        text += "  <sha256>" + *sha256 + "</sha256>\n";
    }
    return text + "</update>\n";
}

HttpResponse Reply(int status, const std::string& body) {
    HttpResponse response;
    response.Status = status;
    response.Body = body;
    return response;
}

std::set<std::string> FileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

unsigned Permissions(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A program folder with the running "program", a temporary folder, a local server and recorded
// process steps in place of starting a program and ending this process.
struct Scene {
    explicit Scene(const fs::path& temporaryFolder = {})
        : temporary(temporaryFolder.empty() ? dir / "tmp" : temporaryFolder),
          tmpdir("TMPDIR", temporary.string()) {
        fs::create_directories(temporary);
        test::WriteFileBytes(program, OldProgram);
        fs::permissions(program, fs::perms(0750));
    }

    TUpdateServiceOptions Options() {
        TUpdateServiceOptions options = TUpdateServiceOptions::ForThisProgram();
        options.ManifestUrl = server.Url("/update.xml");
        options.ProgramFile = program.string();
        options.OwnVersion = "1.0.0.62";
        options.StartProgram = [this](const std::string& file) { steps.push_back("start " + file); };
        options.EndProcess = [this] { steps.push_back("end"); };
        return options;
    }

    // Serves a manifest offering the file at /program.
    void Offer(const std::optional<std::string>& sha256, const std::string& url = "/program") {
        HttpResponse manifest;
        manifest.Body = Manifest("2.0.0.0", server.Url(url), sha256);
        server.Serve("/update.xml", manifest);
    }

    std::set<std::string> TemporaryFiles() const {
        std::set<std::string> names = FileNames(temporary);
        for (const std::string& name : names) {
            EXPECT_TRUE(std::regex_match(name, std::regex("itv[A-Za-z0-9]{6}\\.tmp"))) << name;
        }
        return names;
    }

    test::TempDir dir;
    fs::path programFolder = dir / "program";
    fs::path program = programFolder / "vistrel";
    fs::path temporary;
    test::ScopedEnv tmpdir;
    LocalHttpServer server;
    std::vector<std::string> steps;
};

struct FailureCase {
    const char* Name;
    std::function<void(Scene&, TUpdateServiceOptions&)> Arrange;
    const char* Message;
    bool ExactMessage;
    bool OldFileBefore;
    bool DownloadStarted;
};

TEST(UpdateServiceDownload, FailureLeavesTheProgramInPlace) {
    const std::string newHash = Sha256Hex(NewProgram);
    const FailureCase cases[] = {
        {"file altered on the way",
         [&](Scene& scene, TUpdateServiceOptions&) {
             scene.server.Serve("/program", Reply(200, NewProgram + "tail"));
             scene.Offer(newHash);
         },
         Mismatch, true, false, true},
        {"manifest without sha256",
         [&](Scene& scene, TUpdateServiceOptions&) {
             scene.server.Serve("/program", Reply(200, NewProgram));
             scene.Offer(std::nullopt);
         },
         Mismatch, true, false, true},
        {"error status",
         [&](Scene& scene, TUpdateServiceOptions&) {
             scene.server.Serve("/program", Reply(404, "missing"));
             scene.Offer(newHash);
         },
         "The requested URL returned error: 404", true, false, true},
        {"transfer stops half-way",
         [&](Scene& scene, TUpdateServiceOptions&) {
             HttpResponse cut = Reply(200, NewProgram);
             cut.BodyBytesSent = NewProgram.size() / 2;
             scene.server.Serve("/program", cut);
             scene.Offer(newHash);
         },
         "transfer closed", false, false, true},
        {"manifest without url",
         [&](Scene& scene, TUpdateServiceOptions&) {
             HttpResponse manifest;
             manifest.Body = Manifest("2.0.0.0", std::nullopt, newHash);
             scene.server.Serve("/update.xml", manifest);
         },
         "URL using bad/illegal format or missing URL", true, false, true},
        {"old file of an earlier update still there",
         [&](Scene& scene, TUpdateServiceOptions&) {
             scene.server.Serve("/program", Reply(200, NewProgram));
             scene.Offer(newHash);
             test::WriteFileBytes(scene.program.string() + ".old", "earlier program");
         },
         "File exists", true, true, true},
        {"move fails after the program was renamed",
         [&](Scene& scene, TUpdateServiceOptions& options) {
             scene.server.Serve("/program", Reply(200, NewProgram));
             scene.Offer(newHash);
             options.MoveFile = [](const std::string&, const std::string&) {
                 return std::make_error_code(std::errc::io_error);
             };
         },
         "Input/output error", true, false, true},
        {"no temporary folder",
         [&](Scene& scene, TUpdateServiceOptions&) {
             scene.server.Serve("/program", Reply(200, NewProgram));
             scene.Offer(newHash);
             fs::remove_all(scene.temporary);
         },
         "No such file or directory", false, false, false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Scene scene;
        TUpdateServiceOptions options = scene.Options();
        c.Arrange(scene, options);
        TUpdateService service(std::make_shared<THttpService>(), options);
        ASSERT_TRUE(service.CheckForUpdate());

        try {
            service.DownloadUpdate(nullptr);
            ADD_FAILURE() << "no error";
        } catch (const EUpdateException& error) {
            if (c.ExactMessage) {
                EXPECT_EQ(error.Message(), c.Message);
            } else {
                EXPECT_NE(error.Message().find(c.Message), std::string::npos) << error.Message();
            }
        }

        EXPECT_TRUE(scene.steps.empty());
        EXPECT_EQ(test::ReadFileBytes(scene.program), OldProgram);
        EXPECT_EQ(Permissions(scene.program), 0750u);
        if (c.OldFileBefore) {
            EXPECT_EQ(FileNames(scene.programFolder), (std::set<std::string>{"vistrel", "vistrel.old"}));
            EXPECT_EQ(test::ReadFileBytes(scene.program.string() + ".old"), "earlier program");
        } else {
            EXPECT_EQ(FileNames(scene.programFolder), std::set<std::string>{"vistrel"});
        }
        bool fetched = false;
        for (const test::HttpRequest& request : scene.server.Requests()) {
            fetched = fetched || request.Target == "/program";
        }
        EXPECT_EQ(fetched, c.DownloadStarted && std::string(c.Name) != "manifest without url");
        if (c.DownloadStarted) {
            // The download stays in the temporary folder.
            EXPECT_EQ(scene.TemporaryFiles().size(), 1u);
        }
    }
}

TEST(UpdateServiceDownload, ReportsEachPercentageOnceAndNothingWithoutATotal) {
    std::string body(500000, 'x');
    struct Case {
        const char* Name;
        bool SendContentLength;
    };
    for (const Case& c : {Case{"size known", true}, Case{"size not sent", false}}) {
        SCOPED_TRACE(c.Name);
        Scene scene;
        HttpResponse file = Reply(200, body);
        file.SendContentLength = c.SendContentLength;
        file.ChunkSize = 20000;
        scene.server.Serve("/program", file);
        // A wrong checksum stops the update after the download, so the progress can be looked at.
        scene.Offer(Sha256Hex("something else"));
        TUpdateService service(std::make_shared<THttpService>(), scene.Options());
        ASSERT_TRUE(service.CheckForUpdate());
        std::vector<std::int32_t> percents;
        EXPECT_THROW(service.DownloadUpdate([&](TUpdateService& sender, std::int32_t percent) {
            EXPECT_EQ(&sender, &service);
            percents.push_back(percent);
        }),
                     EUpdateException);

        if (!c.SendContentLength) {
            EXPECT_TRUE(percents.empty());
            continue;
        }
        ASSERT_GE(percents.size(), 2u);
        for (size_t i = 1; i < percents.size(); ++i) {
            EXPECT_GT(percents[i], percents[i - 1]);
        }
        EXPECT_GE(percents.front(), 0);
        EXPECT_EQ(percents.back(), 100);
    }
}

// Swaps the program file with a download that matches the manifest.
class UpdateServiceInstall : public ::testing::TestWithParam<bool> {};

TEST_P(UpdateServiceInstall, PutsTheNewProgramInPlaceAndKeepsTheOldOne) {
    const bool otherFileSystem = GetParam();
    std::optional<test::TempDir> otherFolder;
    if (otherFileSystem) {
        test::ScopedEnv shm("TMPDIR", "/dev/shm");
        otherFolder.emplace();
    }
    Scene scene(otherFileSystem ? otherFolder->Path() : fs::path());
    if (otherFileSystem) {
        struct stat program {
        }, temporary{};
        ASSERT_EQ(::stat(scene.programFolder.c_str(), &program), 0);
        ASSERT_EQ(::stat(scene.temporary.c_str(), &temporary), 0);
        if (program.st_dev == temporary.st_dev) {
            GTEST_SKIP() << "/dev/shm lies on the same file system as " << scene.dir.Path();
        }
    }
    scene.server.Serve("/program", Reply(200, NewProgram));
    std::string hash = Sha256Hex(NewProgram);
    for (char& c : hash) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    scene.Offer(hash);
    TUpdateService service(std::make_shared<THttpService>(), scene.Options());
    ASSERT_TRUE(service.CheckForUpdate());

    service.DownloadUpdate(nullptr);

    EXPECT_EQ(scene.steps, (std::vector<std::string>{"start " + scene.program.string(), "end"}));
    EXPECT_EQ(test::ReadFileBytes(scene.program), NewProgram);
    EXPECT_EQ(Permissions(scene.program), 0750u);
    EXPECT_EQ(test::ReadFileBytes(scene.program.string() + ".old"), OldProgram);
    EXPECT_EQ(FileNames(scene.programFolder), (std::set<std::string>{"vistrel", "vistrel.old"}));
    EXPECT_TRUE(scene.TemporaryFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(TemporaryFolder, UpdateServiceInstall, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "OnAnotherFileSystem" : "BesideTheProgram";
                         });

// Hands out a fixed manifest and file and reports a transfer of the given total size.
class FakeHttp : public IHttpService {
public:
    FakeHttp(std::string manifest, std::string file, std::int64_t total)
        : manifest_(std::move(manifest)), file_(std::move(file)), total_(total) {}

    std::string Get(const std::string&) override { return manifest_; }

    void Download(const std::string&, std::ostream& destination,
                  const THttpProgressEvent& onProgress) override {
        destination << file_;
        for (std::int64_t step = 1; step <= 1000; ++step) {
            onProgress(total_ == 0 ? step : total_ * step / 1000, total_);
        }
    }

private:
    std::string manifest_;
    std::string file_;
    std::int64_t total_;
};

TEST(UpdateServiceDownload, PercentOfTwoGigabytesDoesNotOverflow) {
    struct Case {
        std::int64_t Total;
        std::vector<std::int32_t> Expected;
    };
    std::vector<std::int32_t> everyPercent;
    for (std::int32_t percent = 0; percent <= 100; ++percent) {
        everyPercent.push_back(percent);
    }
    for (const Case& c : {Case{2147483647, everyPercent}, Case{0, {}}}) {
        SCOPED_TRACE(c.Total);
        Scene scene;
        auto http = std::make_shared<FakeHttp>(
            Manifest("2.0.0.0", "http://127.0.0.1/program", Sha256Hex(NewProgram)), NewProgram, c.Total);
        TUpdateService service(http, scene.Options());
        ASSERT_TRUE(service.CheckForUpdate());
        std::vector<std::int32_t> percents;
        service.DownloadUpdate([&](TUpdateService&, std::int32_t percent) { percents.push_back(percent); });
        EXPECT_EQ(percents, c.Expected);
        EXPECT_EQ(scene.steps.size(), 2u);
    }
}

} // namespace
} // namespace vistrel
