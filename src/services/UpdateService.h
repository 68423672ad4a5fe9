#pragma once

#include "services/HttpServiceInterface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

namespace vistrel {

class TUpdateService;

// The service's own texts that carry values in "%s" placeholders (EUpdateException); they are
// shown translated.
inline constexpr const char* kUpdateNotInstallableText =
    "Vistrel %s is available, but this copy cannot update itself, because its folder \"%s\" cannot be "
    "changed by you (%s). Please install the new version with your system's package manager or "
    "with administrator rights.";
inline constexpr const char* kUpdateStartFailedText =
    "The new version could not be started (%s). The previous version has been put back.";
inline constexpr const char* kUpdateRestoreFailedText =
    "The new version could not be started (%s), and the previous version could not be put back "
    "(%s). It is kept as \"%s\".";

// Download progress in percent, called on the downloading thread.
using TUpdateProgressEvent = std::function<void(TUpdateService& sender, std::int32_t percent)>;

// Where the service looks for updates and what it replaces. The running program's own values by
// default; tests put a local server, a scratch program file and recorded process steps in place.
// An empty StartProgram, EndProcess or MoveFile does the platform's own step.
struct TUpdateServiceOptions {
    std::string ManifestUrl;
    std::string ProgramFile;
    // The running program's version text; empty means the program carries none and no update is
    // ever offered.
    std::string OwnVersion;
    // Starts the installed program; the system's error when it could not be started.
    std::function<std::error_code(const std::string& programFile)> StartProgram;
    // Ends the process at once with exit code 0, skipping every shutdown step.
    std::function<void()> EndProcess;
    // Moves the checked download into place without replacing an existing file.
    std::function<std::error_code(const std::string& from, const std::string& to)> MoveFile;

    static TUpdateServiceOptions ForThisProgram();
};

// Reads the update manifest, tells whether it offers another version than the program's own,
// downloads that version and puts it in place of the program file. The check and the download run
// one after the other on pool threads.
//
// The manifest is an XML document whose root (any name) has the children version, url and sha256
// (names in any letter case; the first of each counts). A download is installed only when its
// SHA-256 equals the manifest's, so a file altered on the way is never run.
class TUpdateService {
public:
    explicit TUpdateService(std::shared_ptr<IHttpService> http,
                            TUpdateServiceOptions options = TUpdateServiceOptions::ForThisProgram());
    TUpdateService();

    // True when the manifest offers a version other than the program's own. Never raises: a
    // manifest that cannot be fetched or read offers nothing. First removes the previous program
    // file that an earlier, finished update kept beside the program file.
    bool CheckForUpdate();

    // The folder of the program file, which an update changes.
    std::string InstallFolder() const;
    // No error when this user may replace the program file; otherwise the system's reason. An
    // update that cannot be installed is not worth downloading.
    std::error_code CheckInstallFolder() const;

    // Downloads the offered file into a temporary file, checks it, replaces the program file with
    // it, starts it and ends the process. Raises EUpdateException when any step fails, also when
    // the new program cannot be started; the previous program file is then back in place.
    void DownloadUpdate(TUpdateProgressEvent onProgress);

    bool UpdateAvailable() const;
    std::string DownloadUrl() const;
    std::string NewVersion() const;

private:
    void ParseManifest(const std::string& text);
    bool IsNewVersion(const std::string& version) const;
    void VerifyDownload(const std::string& fileName) const;
    void InstallUpdate(const std::string& fileName);
    std::string PreviousProgramFile() const;
    void RemovePreviousProgram() const;
    void ReportProgress(std::int64_t bytesReceived, std::int64_t totalBytes);

    std::shared_ptr<IHttpService> http_;
    TUpdateProgressEvent onProgress_;
    std::int32_t lastPercent_ = -1;
    TUpdateServiceOptions options_;

    // The check writes the manifest's values on one pool thread, the download reads them on another.
    mutable std::mutex manifestMutex_;
    bool updateAvailable_ = false;
    std::string downloadUrl_;
    std::string newVersion_;
    std::string sha256_;
};

// The process-wide update service, created on the first call.
TUpdateService& GetUpdateService();

// The options the process-wide service is made with from now on, instead of the program's own:
// for tests and measurements that run the program's windows and must not reach the maker's site.
// The program itself calls it only for a test that names its own manifest address (see main.cpp).
void UseUpdateServiceOptions(TUpdateServiceOptions options);

// Destroys the process-wide update service at shutdown, if it was created.
void ReleaseUpdateService();

} // namespace vistrel
