/*
 * Tests downloading and installing an update with TUpdateService. Scene builds a program folder
 * holding a small shell script as the running program with mode 0750, points TMPDIR at a temporary
 * folder, serves the manifest and file from a local server, and records the start and end hooks as
 * steps. Each test runs CheckForUpdate and then DownloadUpdate, then looks at the program file,
 * its permissions, the folder's entries, the server's requests and any download left behind. A
 * successful install leaves the new file in place, the old one as "vistrel.old", and the steps
 * "start" then "end"; a failure throws EUpdateException and leaves the program the user runs
 * unchanged.
 */
#include "services/HttpService.h"
#include "services/Sha256.h"
#include "services/UpdateException.h"
#include "services/UpdateService.h"
#include "support/LocalHttpServer.h"
#include "support/OrdinaryUser.h"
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

// The exact message expected both when the file's hash differs and when the manifest gives no
// sha256.
const char* const Mismatch = "The downloaded file does not match the update manifest.";
const std::string kOldProgram = "#!/bin/sh\necho old\n";
const std::string kNewProgram = "#!/bin/sh\necho new\n";

// Leaves out the url or sha256 element when its argument is nullopt, so tests can build manifests
// that lack either.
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

// Returns the permission bits including setuid, setgid and sticky (mask 07777), and records a test
// failure if stat fails; the scene's program gives 0750.
unsigned Permissions(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A program folder with the running "program", a temporary folder, a local server and recorded
// process steps in place of starting a program and ending this process.
struct Scene {
    // temporary and tmpdir are declared after dir, so dir exists when these initializers use it;
    // by default the temporary folder lies inside the test folder and so on the same file system
    // as the program.
    explicit Scene(const fs::path& temporaryFolder = {})
        : temporary(temporaryFolder.empty() ? dir / "tmp" : temporaryFolder),
          tmpdir("TMPDIR", temporary.string()) {
        fs::create_directories(temporary);
        test::WriteFileBytes(program, kOldProgram);
        fs::permissions(program, fs::perms(0750));
    }

    TUpdateServiceOptions Options() {
        // Starts from this program's defaults and overrides the manifest address, program file and
        // version; the start hook reports success without starting anything, so a complete install
        // records "start <program>" then "end".
        TUpdateServiceOptions options = TUpdateServiceOptions::ForThisProgram();
        options.ManifestUrl = server.Url("/update.xml");
        options.ProgramFile = program.string();
        options.OwnVersion = "1.0.0.62";
        options.StartProgram = [this](const std::string& file) {
            steps.push_back("start " + file);
            return std::error_code();
        };
        options.EndProcess = [this] { steps.push_back("end"); };
        return options;
    }

    // Serves a manifest offering the file at /program.
    void Offer(const std::optional<std::string>& sha256, const std::string& url = "/program",
               const std::string& version = "2.0.0.0") {
        HttpResponse manifest;
        manifest.Body = Manifest(version, server.Url(url), sha256);
        server.Serve("/update.xml", manifest);
    }

    // Serves the file at /program and a manifest that offers it with its checksum.
    void OfferFile(const std::string& body, const std::string& version = "2.0.0.0") {
        // The manifest's checksum is computed from the very body served, so the download matches
        // unless a case changes one of them.
        server.Serve("/program", Reply(200, body));
        Offer(Sha256Hex(body), "/program", version);
    }

    // True if any request, of any method, asked for this path.
    bool Fetched(const std::string& target) const {
        for (const test::HttpRequest& request : server.Requests()) {
            if (request.Target == target) {
                return true;
            }
        }
        return false;
    }

    std::set<std::string> TemporaryFiles() const {
        std::set<std::string> names = FileNames(temporary);
        for (const std::string& name : names) {
            // Every file left in the temporary folder must be named "itv", six letters or digits,
            // then ".tmp".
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
    std::string Message;
    // Chooses between comparing the whole message and looking for it as a substring.
    bool ExactMessage;
    // Whether a download file is expected in the temporary folder after the failure.
    bool DownloadStarted;
    // The download is left in the temporary folder, unless it was moved into place before the
    // failure.
    bool DownloadKept = true;
};

// Neither a program nor a script the system can run.
const std::string kNotAProgram = "\x01\x02 not a program\n";
// A script whose interpreter does not exist.
const std::string kMissingInterpreter = "#!/nonexistent/interpreter\necho new\n";

TEST(UpdateServiceDownload, FailureLeavesTheProgramInPlace) {
    const std::string newHash = Sha256Hex(kNewProgram);
    const FailureCase cases[] = {
        {"file altered on the way",
         [&](Scene& scene, TUpdateServiceOptions&) {
             // The extra "tail" makes the file's hash differ from the one the manifest gives.
             scene.server.Serve("/program", Reply(200, kNewProgram + "tail"));
             scene.Offer(newHash);
         },
         Mismatch, true, true},
        {"manifest without sha256",
         [&](Scene& scene, TUpdateServiceOptions&) {
             scene.server.Serve("/program", Reply(200, kNewProgram));
             scene.Offer(std::nullopt);
         },
         Mismatch, true, true},
        {"error status",
         [&](Scene& scene, TUpdateServiceOptions&) {
             scene.server.Serve("/program", Reply(404, "missing"));
             scene.Offer(newHash);
         },
         "The requested URL returned error: 404", true, true},
        {"transfer stops half-way",
         [&](Scene& scene, TUpdateServiceOptions&) {
             HttpResponse cut = Reply(200, kNewProgram);
             // Half the body is sent and the connection closes, so the transfer ends early.
             cut.BodyBytesSent = kNewProgram.size() / 2;
             scene.server.Serve("/program", cut);
             scene.Offer(newHash);
         },
         "transfer closed", false, true},
        {"manifest without url",
         [&](Scene& scene, TUpdateServiceOptions&) {
             HttpResponse manifest;
             manifest.Body = Manifest("2.0.0.0", std::nullopt, newHash);
             scene.server.Serve("/update.xml", manifest);
         },
         "URL using bad/illegal format or missing URL", true, true},
        {"move fails after the program was renamed",
         [&](Scene& scene, TUpdateServiceOptions& options) {
             scene.server.Serve("/program", Reply(200, kNewProgram));
             scene.Offer(newHash);
             // Moving the download into place fails with EIO after the program was renamed, so the
             // old program must be renamed back.
             options.MoveFile = [](const std::string&, const std::string&) {
                 return std::make_error_code(std::errc::io_error);
             };
         },
         "Input/output error", true, true},
        {"no temporary folder",
         [&](Scene& scene, TUpdateServiceOptions&) {
             scene.server.Serve("/program", Reply(200, kNewProgram));
             scene.Offer(newHash);
             // Without the temporary folder the download file cannot be created, so none is
             // expected.
             fs::remove_all(scene.temporary);
         },
         "No such file or directory", false, false},
        // The real start of the new program fails; this process must go on with the old one.
        {"new program is no program",
         [&](Scene& scene, TUpdateServiceOptions& options) {
             scene.OfferFile(kNotAProgram);
             // With no start hook the new program is really started, and the start fails; the
             // download was already moved into place, so none is left in the temporary folder.
             options.StartProgram = nullptr;
         },
         "The new version could not be started (Exec format error). The previous version has been put back.",
         true, true, false},
        {"new program's interpreter is missing",
         [&](Scene& scene, TUpdateServiceOptions& options) {
             scene.OfferFile(kMissingInterpreter);
             options.StartProgram = nullptr;
         },
         "The new version could not be started (No such file or directory). The previous version has been "
         "put back.",
         true, true, false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh scene per case, so no file or request from an earlier case counts.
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

        // Neither a start nor the end of the process was recorded.
        EXPECT_TRUE(scene.steps.empty());
        EXPECT_EQ(test::ReadFileBytes(scene.program), kOldProgram);
        EXPECT_EQ(Permissions(scene.program), 0750u);
        // Only the program remains: no "vistrel.old" and no partial download beside it.
        EXPECT_EQ(FileNames(scene.programFolder), std::set<std::string>{"vistrel"});
        EXPECT_EQ(scene.Fetched("/program"),
                  c.DownloadStarted && std::string(c.Name) != "manifest without url");
        if (c.DownloadStarted) {
            // One download remains in the temporary folder, or none where it had been moved into
            // place before the failure.
            EXPECT_EQ(scene.TemporaryFiles().size(), c.DownloadKept ? 1u : 0u);
        }
    }
}

// Each update keeps the version it replaces as "vistrel.old"; the next update must not trip over
// it, whether the start after the update removed it or it is still there when the update installs.
TEST(UpdateServiceDownload, UpdatesInARowEachReplaceTheProgram) {
    struct Run {
        std::string OwnVersion;
        std::string Offered;
        std::string Body;
        // A previous version appears beside the program between the check and the installation.
        bool OldFileAtInstall;
    };
    // Three updates in a row on one scene; in the third an unrelated "vistrel.old" is written
    // after the check and before the install.
    const Run runs[] = {
        {"1.0.0.62", "2.0.0.0", "#!/bin/sh\necho 2\n", false},
        {"2.0.0.0", "3.0.0.0", "#!/bin/sh\necho 3\n", false},
        {"3.0.0.0", "4.0.0.0", "#!/bin/sh\necho 4\n", true},
    };
    Scene scene;
    // The name the replaced version is kept under, beside the program.
    const std::string oldFile = scene.program.string() + ".old";
    std::string running = kOldProgram;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.Offered);
        scene.steps.clear();
        scene.OfferFile(run.Body, run.Offered);
        TUpdateServiceOptions options = scene.Options();
        options.OwnVersion = run.OwnVersion;
        TUpdateService service(std::make_shared<THttpService>(), options);
        ASSERT_TRUE(service.CheckForUpdate());
        // The start of the version the last update installed has removed the one before it.
        EXPECT_FALSE(fs::exists(oldFile));
        if (run.OldFileAtInstall) {
            test::WriteFileBytes(oldFile, "an earlier program");
        }

        service.DownloadUpdate(nullptr);

        // Each run starts the program at its own path and then ends the process.
        EXPECT_EQ(scene.steps, (std::vector<std::string>{"start " + scene.program.string(), "end"}));
        EXPECT_EQ(test::ReadFileBytes(scene.program), run.Body);
        // "vistrel.old" holds the version that ran before this update; in the third run the
        // earlier file written there has been replaced.
        EXPECT_EQ(test::ReadFileBytes(oldFile), running);
        EXPECT_EQ(FileNames(scene.programFolder), (std::set<std::string>{"vistrel", "vistrel.old"}));
        // The body just installed is what the next run replaces.
        running = run.Body;
    }
}

TEST(UpdateServiceDownload, TheCheckRemovesThePreviousProgramOnlyBesideAProgramFile) {
    struct Case {
        const char* Name;
        bool ProgramThere;
        bool OldFileKept;
    };
    // With the program present, the check removes "vistrel.old"; without it, that file is the only
    // copy and stays.
    const Case cases[] = {
        {"after a finished update", true, false},
        // A restore that failed left the program only under the ".old" name.
        {"program file missing", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scene scene;
        if (!c.ProgramThere) {
            fs::remove(scene.program);
        }
        test::WriteFileBytes(scene.program.string() + ".old", kOldProgram);
        // Nothing new is offered: the removal does not depend on an offer.
        scene.Offer(Sha256Hex(kNewProgram), "/program", "1.0.0.62");
        TUpdateService service(std::make_shared<THttpService>(), scene.Options());
        EXPECT_FALSE(service.CheckForUpdate());
        EXPECT_EQ(fs::exists(scene.program.string() + ".old"), c.OldFileKept);
        EXPECT_EQ(fs::exists(scene.program), c.ProgramThere);
    }
}

// A program installed where its user may not change files (under /usr without administrator
// rights, on a read-only file system): the system's own reason is reported, never "File exists",
// and the program the user runs stays as it is.
TEST(UpdateServiceDownload, AFolderTheUserMayNotChangeGivesTheSystemsReason) {
    struct Case {
        const char* Name;
        // When the folder becomes read-only: "check" after the check, before the download;
        // "download" while the file arrives; "start" when the new program fails to start, so that
        // the previous one cannot be put back.
        std::string ReadOnlyFrom;
        // "{folder}" stands for the program's folder.
        std::string Message;
        bool Fetched;
        std::string ProgramAfter;
        std::set<std::string> FilesAfter;
    };
    const Case cases[] = {
        {"folder read-only before the download",
         "check",
         "Vistrel 2.0.0.0 is available, but this copy cannot update itself, because its folder \"{folder}\" "
         "cannot be changed by you (Permission denied). Please install the new version with your system's "
         "package manager or with administrator rights.",
         false,
         kOldProgram,
         {"vistrel"}},
        {"folder read-only during the download",
         "download",
         "Permission denied",
         true,
         kOldProgram,
         {"vistrel"}},
        {"folder read-only when the new program cannot start",
         "start",
         "The new version could not be started (Exec format error), and the previous version could not "
         "be put back (Permission denied). It is kept as \"{folder}/vistrel.old\".",
         true,
         kNewProgram,
         {"vistrel", "vistrel.old"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Scene scene;
        // Mode 0555 takes away write permission, so no entry in the folder can be created, renamed
        // or removed.
        auto makeReadOnly = [&] { fs::permissions(scene.programFolder, fs::perms(0555)); };
        // In the "download" case the folder turns read-only while the file is being served.
        scene.server.Serve("/program", [&](const test::HttpRequest&) {
            if (c.ReadOnlyFrom == "download") {
                makeReadOnly();
            }
            return Reply(200, kNewProgram);
        });
        scene.Offer(Sha256Hex(kNewProgram));
        TUpdateServiceOptions options = scene.Options();
        // Making the folder read-only before reporting a failed start means the previous program
        // cannot be renamed back; in the other cases this hook is not reached.
        options.StartProgram = [&](const std::string&) {
            makeReadOnly();
            return std::make_error_code(std::errc::executable_format_error);
        };
        std::string message = c.Message;
        if (size_t at = message.find("{folder}"); at != std::string::npos) {
            // 8 is the length of "{folder}".
            message.replace(at, 8, scene.programFolder.string());
        }
        {
            // Runs as an ordinary user, since root would still be able to change a folder with
            // mode 0555.
            test::ScopedOrdinaryUser user({scene.dir.Path()});
            ASSERT_TRUE(user.Active());
            TUpdateService service(std::make_shared<THttpService>(), options);
            ASSERT_TRUE(service.CheckForUpdate());
            // CheckInstallFolder returns an error code; false means the folder can still be
            // changed at this point.
            EXPECT_FALSE(service.CheckInstallFolder());
            if (c.ReadOnlyFrom == "check") {
                makeReadOnly();
                // Once the folder is read-only, the same check reports permission_denied.
                EXPECT_EQ(service.CheckInstallFolder(), std::errc::permission_denied);
            }
            try {
                service.DownloadUpdate(nullptr);
                ADD_FAILURE() << "no error";
            } catch (const EUpdateException& error) {
                EXPECT_EQ(error.Message(), message);
            }
            // The folder's owner may open it again, so that the test can clear it.
            fs::permissions(scene.programFolder, fs::perms(0755));
        }
        // The file is fetched only when the folder turned read-only after the check.
        EXPECT_EQ(scene.Fetched("/program"), c.Fetched);
        EXPECT_TRUE(scene.steps.empty());
        // When the start fails, the new program stays in place and the old one stays as
        // "vistrel.old".
        EXPECT_EQ(test::ReadFileBytes(scene.program), c.ProgramAfter);
        EXPECT_EQ(FileNames(scene.programFolder), c.FilesAfter);
    }
}

TEST(UpdateServiceDownload, ReportsEachPercentageOnceAndNothingWithoutATotal) {
    // 500000 bytes sent in 20000-byte chunks make 25 chunks, enough for several distinct
    // percentages.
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
        // The callback receives the service that raised it along with the percentage.
        EXPECT_THROW(service.DownloadUpdate([&](TUpdateService& sender, std::int32_t percent) {
            EXPECT_EQ(&sender, &service);
            percents.push_back(percent);
        }),
                     EUpdateException);

        if (!c.SendContentLength) {
            // Without Content-Length there is no total, so no percentage is reported.
            EXPECT_TRUE(percents.empty());
            continue;
        }
        ASSERT_GE(percents.size(), 2u);
        // Strictly rising values mean no percentage is reported twice.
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
    // true places the temporary folder on another file system, so the new program cannot just be
    // renamed into place.
    const bool otherFileSystem = GetParam();
    std::optional<test::TempDir> otherFolder;
    if (otherFileSystem) {
        // otherFolder is created while TMPDIR points at /dev/shm; the variable is restored at the
        // end of this block.
        test::ScopedEnv shm("TMPDIR", "/dev/shm");
        otherFolder.emplace();
    }
    Scene scene(otherFileSystem ? otherFolder->Path() : fs::path());
    if (otherFileSystem) {
        struct stat program {
        }, temporary{};
        ASSERT_EQ(::stat(scene.programFolder.c_str(), &program), 0);
        ASSERT_EQ(::stat(scene.temporary.c_str(), &temporary), 0);
        // If both folders share a device, the move between file systems is not exercised, so the
        // case is skipped.
        if (program.st_dev == temporary.st_dev) {
            GTEST_SKIP() << "/dev/shm lies on the same file system as " << scene.dir.Path();
        }
    }
    scene.server.Serve("/program", Reply(200, kNewProgram));
    std::string hash = Sha256Hex(kNewProgram);
    // The manifest gives the checksum in upper case; it must still match the lower-case hash of
    // the download.
    for (char& c : hash) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    scene.Offer(hash);
    TUpdateService service(std::make_shared<THttpService>(), scene.Options());
    ASSERT_TRUE(service.CheckForUpdate());

    service.DownloadUpdate(nullptr);

    EXPECT_EQ(scene.steps, (std::vector<std::string>{"start " + scene.program.string(), "end"}));
    EXPECT_EQ(test::ReadFileBytes(scene.program), kNewProgram);
    // The new program gets the 0750 mode of the program it replaces.
    EXPECT_EQ(Permissions(scene.program), 0750u);
    EXPECT_EQ(test::ReadFileBytes(scene.program.string() + ".old"), kOldProgram);
    EXPECT_EQ(FileNames(scene.programFolder), (std::set<std::string>{"vistrel", "vistrel.old"}));
    // After a successful install no download is left in the temporary folder.
    EXPECT_TRUE(scene.TemporaryFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(TemporaryFolder, UpdateServiceInstall, ::testing::Values(false, true),
                         [](const auto& param) {
                             return param.param ? "OnAnotherFileSystem" : "BesideTheProgram";
                         });

// Hands out a fixed manifest and file and reports a transfer of the given total size.
class FakeHttp : public IHttpService {
public:
    FakeHttp(std::string manifest, std::string file, std::int64_t total)
        : manifest_(std::move(manifest)), file_(std::move(file)), total_(total) {}

    // Every Get returns the manifest, whatever address is asked for.
    std::string Get(const std::string&) override { return manifest_; }

    void Download(const std::string&, std::ostream& destination,
                  const THttpProgressEvent& onProgress) override {
        destination << file_;
        // Writes the whole file, then reports 1000 progress steps; with a total of 0 it reports
        // the step as the count received and 0 as the total.
        for (std::int64_t step = 1; step <= 1000; ++step) {
            // For 2147483647 the product total_ * step reaches about 2.1e12, which fits in int64;
            // step 1 gives 2147483 bytes (0 %) and step 1000 gives the total (100 %).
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
    // A total just below 2^31 must yield each percentage from 0 to 100 once; a total of 0 must
    // yield none.
    for (const Case& c : {Case{2147483647, everyPercent}, Case{0, {}}}) {
        SCOPED_TRACE(c.Total);
        Scene scene;
        auto http = std::make_shared<FakeHttp>(
            Manifest("2.0.0.0", "http://127.0.0.1/program", Sha256Hex(kNewProgram)), kNewProgram, c.Total);
        TUpdateService service(http, scene.Options());
        ASSERT_TRUE(service.CheckForUpdate());
        std::vector<std::int32_t> percents;
        service.DownloadUpdate([&](TUpdateService&, std::int32_t percent) { percents.push_back(percent); });
        EXPECT_EQ(percents, c.Expected);
        // Both steps, start and end, were recorded, so the install finished after the progress
        // reports.
        EXPECT_EQ(scene.steps.size(), 2u);
    }
}

} // namespace
} // namespace vistrel
