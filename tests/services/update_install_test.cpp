#include "services/HttpService.h"
#include "services/Sha256.h"
#include "services/UpdateService.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using test::HttpResponse;
using test::LocalHttpServer;

std::string shutdownMarker;

// Runs only if the process goes through an ordinary exit.
void MarkShutdown() {
    int file = ::open(shutdownMarker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file >= 0) {
        ::close(file);
    }
}

// The real thing in a child process: the download replaces the program file, the new program is
// started, and the process that installed it ends at once with exit code 0.
TEST(UpdateServiceInstallProcess, StartsTheNewProgramAndEndsTheOldProcess) {
    test::TempDir dir;
    const fs::path program = dir / "program" / "vistrel";
    const fs::path started = dir / "started";
    shutdownMarker = (dir / "shutdown-ran").string();
    test::WriteFileBytes(program, "#!/bin/sh\nexit 3\n");
    fs::permissions(program, fs::perms(0755));
    // The new program says who it is and how many arguments it got.
    const std::string newProgram = "#!/bin/sh\necho \"$0 $#\" > '" + started.string() + ".part'\nmv '" +
                                   started.string() + ".part' '" + started.string() + "'\n";

    LocalHttpServer server;
    HttpResponse file;
    file.Body = newProgram;
    server.Serve("/vistrel-2.0.0.0", file);
    HttpResponse manifest;
    manifest.Body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update><version>2.0.0.0</version><url>" +
                    server.Url("/vistrel-2.0.0.0") + "</url><sha256>" + Sha256Hex(newProgram) +
                    "</sha256></update>\n";
    server.Serve("/update.xml", manifest);
    fs::create_directories(dir / "tmp");
    test::ScopedEnv tmpdir("TMPDIR", (dir / "tmp").string());

    TUpdateServiceOptions options = TUpdateServiceOptions::ForThisProgram();
    options.ManifestUrl = server.Url("/update.xml");
    options.ProgramFile = program.string();
    options.OwnVersion = "1.0.0.62";

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child never returns into the test framework; its exit code tells what happened.
        int code = 10;
        try {
            std::atexit(MarkShutdown);
            TUpdateService service(std::make_shared<THttpService>(), options);
            if (!service.CheckForUpdate()) {
                ::_exit(11);
            }
            service.DownloadUpdate(nullptr);
            code = 12;
        } catch (...) {
            code = 13;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(shutdownMarker));

    EXPECT_EQ(test::ReadFileBytes(program), newProgram);
    EXPECT_EQ(fs::status(program).permissions(), fs::perms(0755));
    EXPECT_EQ(test::ReadFileBytes(program.string() + ".old"), "#!/bin/sh\nexit 3\n");

    ASSERT_TRUE(test::WaitUntil([&] { return fs::exists(started); }, std::chrono::seconds(30)))
        << "the new program did not run";
    EXPECT_EQ(test::ReadFileBytes(started), program.string() + " 0\n");
}

} // namespace
} // namespace vistrel
