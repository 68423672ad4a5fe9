/*
 * Tests the update check of TUpdateService against manifests served by a local HTTP server. Each
 * case serves a manifest fixture, builds a service with options that record a test failure if
 * anything would be installed, and compares the offer, the new version and the download address.
 * Versions are compared as text: a lower version and one with a leading zero are offered, while a
 * difference in letter case is not. Manifests that cannot be fetched or read offer nothing, and
 * the defaults for this program are checked last.
 */
#include "services/HttpService.h"
#include "services/UpdateService.h"
#include "support/LocalHttpServer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace vistrel {
namespace {

using test::HttpResponse;
using test::LocalHttpServer;

const char* const OfferedUrl = "http://downloads.vistrel.example/vistrel-2.0.0.0";

// Options that check against the local server and fail the test if anything is installed.
TUpdateServiceOptions CheckOnly(const std::string& manifestUrl, const std::string& ownVersion) {
    // ProgramFile points to a path that does not exist, and each process hook adds a failure if
    // called, so a check that tried to install would fail the test.
    TUpdateServiceOptions options;
    options.ManifestUrl = manifestUrl;
    options.ProgramFile = "/nonexistent/vistrel";
    options.OwnVersion = ownVersion;
    options.StartProgram = [](const std::string&) {
        ADD_FAILURE() << "a program was started";
        return std::error_code();
    };
    options.EndProcess = [] { ADD_FAILURE() << "the process was to end"; };
    options.MoveFile = [](const std::string&, const std::string&) {
        ADD_FAILURE() << "a file was moved";
        return std::make_error_code(std::errc::operation_not_permitted);
    };
    return options;
}

TEST(UpdateServiceCheck, ComparesTheManifestVersionAsText) {
    struct Case {
        const char* Fixture;
        const char* OwnVersion;
        bool Offered;
        const char* NewVersion;
        const char* DownloadUrl;
    };
    // A manifest without a version still offers its address with an empty version, while an empty
    // own version takes nothing; malformed XML and a text file offer nothing.
    const Case cases[] = {
        {"same_version.xml", "1.0.0.62", false, "1.0.0.62", ""},
        {"same_version_padded.xml", "1.0.0.62", false, "1.0.0.62", ""},
        {"prerelease.xml", "2.0.0.1-rc", false, "2.0.0.1-RC", ""}, // letter case does not count
        {"lower_version.xml", "1.0.0.62", true, "0.1.0.0",
         "http://downloads.vistrel.example/vistrel-0.1.0.0"},
        {"leading_zero.xml", "1.0.0.62", true, "1.0.0.062",
         "http://downloads.vistrel.example/vistrel-1.0.0.062"},
        {"other_root.xml", "1.0.0.62", true, "2.0.0.0", OfferedUrl},
        {"mixed_case_names.xml", "1.0.0.62", true, "2.0.0.0", OfferedUrl},
        {"no_version.xml", "1.0.0.62", true, "", OfferedUrl},
        {"duplicates.xml", "1.0.0.62", true, "2.0.0.0", OfferedUrl},
        {"with_bom.xml", "1.0.0.62", true, "2.0.0.0", OfferedUrl},
        {"lower_version.xml", "", false, "0.1.0.0", ""}, // a program without a version takes nothing
        {"malformed.xml", "1.0.0.62", false, "", ""},
        {"not_xml.txt", "1.0.0.62", false, "", ""},
    };
    // One server for all cases; each case replaces the /update.xml reply before it builds a fresh
    // service.
    LocalHttpServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fixture);
        HttpResponse manifest;
        manifest.Body = test::ReadFileBytes(test::FixturePath(std::string("services/update/") + c.Fixture));
        server.Serve("/update.xml", manifest);
        TUpdateService service(std::make_shared<THttpService>(),
                               CheckOnly(server.Url("/update.xml"), c.OwnVersion));

        // The return of CheckForUpdate and UpdateAvailable must agree.
        EXPECT_EQ(service.CheckForUpdate(), c.Offered);
        EXPECT_EQ(service.UpdateAvailable(), c.Offered);
        EXPECT_EQ(service.NewVersion(), c.NewVersion);
        EXPECT_EQ(service.DownloadUrl(), c.DownloadUrl);
    }
}

TEST(UpdateServiceCheck, ManifestThatCannotBeFetchedOffersNothing) {
    LocalHttpServer server;
    HttpResponse missing;
    missing.Status = 404;
    // A valid manifest behind a 404 status must not count.
    missing.Body = "<update><version>2.0.0.0</version></update>";
    server.Serve("/missing.xml", missing);
    server.Serve("/empty.xml", HttpResponse{});
    HttpResponse cut;
    cut.Body = test::ReadFileBytes(test::FixturePath("services/update/lower_version.xml"));
    // The last 10 bytes are withheld, so the manifest arrives cut short.
    cut.BodyBytesSent = cut.Body.size() - 10;
    server.Serve("/cut.xml", cut);
    std::string refused;
    {
        // The server is destroyed at the end of the block, leaving an address on which nothing
        // accepts connections.
        LocalHttpServer gone;
        refused = gone.Url("/update.xml");
    }

    // A 404, an empty body, a cut body, a refused connection and text that is no address each
    // offer nothing.
    for (const std::string& url : {server.Url("/missing.xml"), server.Url("/empty.xml"),
                                   server.Url("/cut.xml"), refused, std::string("not an address")}) {
        SCOPED_TRACE(url);
        TUpdateService service(std::make_shared<THttpService>(), CheckOnly(url, "1.0.0.62"));
        EXPECT_FALSE(service.CheckForUpdate());
        EXPECT_FALSE(service.UpdateAvailable());
        EXPECT_EQ(service.DownloadUrl(), "");
    }
}

// An unconfigured build asks the maker's host over verified https and compares its own version.
TEST(UpdateServiceCheck, ThisProgramsDefaults) {
    TUpdateServiceOptions options = TUpdateServiceOptions::ForThisProgram();
    EXPECT_EQ(options.ManifestUrl.rfind("https://", 0), 0u) << options.ManifestUrl;
    EXPECT_TRUE(options.ManifestUrl.ends_with("/update.xml")) << options.ManifestUrl;
    EXPECT_EQ(options.OwnVersion, "1.0.0.62");
    // ProgramFile must equal the running executable, resolved through /proc/self/exe.
    EXPECT_EQ(std::filesystem::path(options.ProgramFile), std::filesystem::read_symlink("/proc/self/exe"));
}

} // namespace
} // namespace vistrel
