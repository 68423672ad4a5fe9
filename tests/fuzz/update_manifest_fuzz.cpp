// The update check with any bytes as the manifest that the HTTP service brings.

#include "FuzzCheck.h"

#include "core/TextCompare.h"
#include "services/UpdateService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

using namespace vistrel;

namespace {
// The program's own version; a run that reports an update must name a version that differs from
// it, compared without regard to case.
constexpr const char* kOwnVersion = "1.0.0.62";

// Answers every request with the manifest under test; a download never arrives.
class FakeHttpService : public IHttpService {
public:
    // Set from the input before the service is made; Get returns it whatever URL is asked for.
    std::string manifest;
    std::string Get(const std::string&) override { return manifest; }
    void Download(const std::string&, std::ostream&, const THttpProgressEvent&) override {
        // Download throws, so any attempt to fetch the update fails here instead of reaching the
        // network.
        throw std::runtime_error("no downloads here");
    }
};

// Path of a program file inside the scratch folder, set once by LLVMFuzzerInitialize and handed to
// every run's options.
std::string& ProgramFile() {
    static std::string file;
    return file;
}
} // namespace

static std::filesystem::path& ScratchFolder() {
    static std::filesystem::path folder;
    return folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A scratch program folder: the check tidies up beside the program file.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vistrel-fuzz-update-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ScratchFolder() = folder;
    // Removes the scratch folder at exit; the error_code overload keeps a failed removal from
    // throwing during shutdown.
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(ScratchFolder(), error);
    });
    ProgramFile() = (folder / "vistrel").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto http = std::make_shared<FakeHttpService>();
    http->manifest.assign(reinterpret_cast<const char*>(data), size);
    TUpdateServiceOptions options;
    options.ManifestUrl = "http://127.0.0.1/update.xml";
    options.ProgramFile = ProgramFile();
    options.OwnVersion = kOwnVersion;
    // Starting, moving and ending are refused or abort, so no run can replace or restart a
    // program, and an attempt to end the process shows up as a crash.
    options.StartProgram = [](const std::string&) { return std::make_error_code(std::errc::not_supported); };
    options.EndProcess = [] { std::abort(); };
    options.MoveFile = [](const std::string&, const std::string&) {
        return std::make_error_code(std::errc::not_supported);
    };
    TUpdateService service(http, options);
    const bool available = service.CheckForUpdate();
    // The returned flag and the stored state must agree; without an update the download URL must
    // stay empty.
    FUZZ_CHECK(available == service.UpdateAvailable());
    if (available) {
        FUZZ_CHECK(!EqualsAsciiNoCase(service.NewVersion(), kOwnVersion));
    } else {
        FUZZ_CHECK(service.DownloadUrl().empty());
    }
    return 0;
}
