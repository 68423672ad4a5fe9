/*
 * Updates the program from a manifest on the web. CheckForUpdate fetches and parses the manifest,
 * storing its version, download URL and SHA-256 under manifestMutex_. DownloadUpdate relies on
 * that order: it writes the file named there to a temporary file and reports progress. It then
 * checks the file's hash and installs it. The current program file becomes ".old", the download
 * takes its place, the new program starts and this process ends. The program is put back if the
 * move or the start fails. A process-wide instance is built lazily by GetUpdateService, with
 * options set earlier through UseUpdateServiceOptions.
 */
#include "services/UpdateService.h"
#include "core/TextCompare.h"

#include "platform/FileOps.h"
#include "platform/Folders.h"
#include "platform/ProcessExit.h"
#include "platform/UpdateLaunch.h"
#include "services/HttpService.h"
#include "services/Sha256.h"
#include "services/UpdateException.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace vistrel {

namespace {
const char* const ManifestAddress = VISTREL_UPDATE_MANIFEST_URL;
const char* const TemporaryPrefix = "itv";
const char* const MismatchMessage = "The downloaded file does not match the update manifest.";


// Strips spaces, tabs, CR and LF at both ends. Example: " 1.5\r\n" gives "1.5", and a text of only
// blanks gives an empty string.
std::string Trimmed(std::string_view text) {
    const std::string_view blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// The text of the root's first child element of that name in any letter case; empty when missing.
std::string ChildText(const pugi::xml_node& root, std::string_view name) {
    // Looks only at direct children of the root and takes the first match; nested elements of the
    // same name are not found.
    for (const pugi::xml_node& child : root.children()) {
        if (child.type() == pugi::node_element && EqualsAsciiNoCase(child.name(), name)) {
            return Trimmed(child.text().get());
        }
    }
    return {};
}

std::string SystemMessage(int error) {
    // Turns an errno value into text; used where a stream operation gives no error code of its
    // own.
    return std::generic_category().message(error);
}
} // namespace

TUpdateServiceOptions TUpdateServiceOptions::ForThisProgram() {
    TUpdateServiceOptions options;
    options.ManifestUrl = ManifestAddress;
    options.ProgramFile = platform::ProgramFile();
    options.OwnVersion = VISTREL_VERSION;
    // The platform calls are wrapped in options so that a caller can replace starting, exiting and
    // moving, for example to install without ending the process.
    options.StartProgram = [](const std::string& programFile) {
        return platform::StartDetachedProgram(programFile);
    };
    options.EndProcess = [] { platform::EndProcessNow(0); };
    options.MoveFile = &platform::MoveFileNoReplace;
    return options;
}

TUpdateService::TUpdateService(std::shared_ptr<IHttpService> http, TUpdateServiceOptions options)
    : http_(std::move(http)), options_(std::move(options)) {}

TUpdateService::TUpdateService() : TUpdateService(std::make_shared<THttpService>()) {}

bool TUpdateService::UpdateAvailable() const {
    std::lock_guard lock(manifestMutex_);
    return updateAvailable_;
}

std::string TUpdateService::DownloadUrl() const {
    std::lock_guard lock(manifestMutex_);
    return downloadUrl_;
}

std::string TUpdateService::NewVersion() const {
    std::lock_guard lock(manifestMutex_);
    return newVersion_;
}

std::string TUpdateService::InstallFolder() const {
    // Parent folder of the program file; empty when ProgramFile is empty.
    return std::filesystem::path(options_.ProgramFile).parent_path().string();
}

std::error_code TUpdateService::CheckInstallFolder() const {
    if (options_.ProgramFile.empty()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    return platform::CheckFolderWritable(InstallFolder());
}

std::string TUpdateService::PreviousProgramFile() const {
    // Example: "vistrel.exe" becomes "vistrel.old", and a file with no extension gets ".old"
    // added.
    return std::filesystem::path(options_.ProgramFile).replace_extension(".old").string();
}

void TUpdateService::RemovePreviousProgram() const {
    // Only while the program file is in place: after a failed restore the ".old" file is the
    // only copy of the program.
    std::error_code error;
    if (options_.ProgramFile.empty() || !std::filesystem::is_regular_file(options_.ProgramFile, error)) {
        return;
    }
    // A folder the user may not change keeps the file; that is no reason to skip the check.
    platform::RemoveFile(PreviousProgramFile());
}

bool TUpdateService::CheckForUpdate() {
    RemovePreviousProgram();
    // No network, a missing manifest or a broken one must never bother the user.
    try {
        // A manifest that is not well-formed XML is ignored by ParseManifest. Earlier findings
        // then stay in place, and the answer is whatever the last parsed manifest said.
        ParseManifest(http_->Get(options_.ManifestUrl));
        return UpdateAvailable();
    } catch (...) {
        return false;
    }
}

void TUpdateService::ParseManifest(const std::string& text) {
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto)) {
        return;
    }
    pugi::xml_node root = document.document_element();
    if (!root) {
        return;
    }
    std::string version = ChildText(root, "version");
    // Computed outside the lock, since it reads only the options.
    bool available = IsNewVersion(version);
    std::lock_guard lock(manifestMutex_);
    newVersion_ = version;
    updateAvailable_ = available;
    // The URL and hash are replaced only when an update is offered; otherwise the earlier values
    // stay.
    if (available) {
        downloadUrl_ = ChildText(root, "url");
        sha256_ = ChildText(root, "sha256");
    }
}

bool TUpdateService::IsNewVersion(const std::string& version) const {
    // Any other text counts as new, a lower version too: the maker decides what is offered.
    return !options_.OwnVersion.empty() && !EqualsAsciiNoCase(options_.OwnVersion, version);
}

void TUpdateService::DownloadUpdate(TUpdateProgressEvent onProgress) {
    // The install folder is checked before anything is downloaded, so a folder that cannot be
    // written fails before the download starts.
    if (std::error_code error = CheckInstallFolder()) {
        throw EUpdateException(kUpdateNotInstallableText, {NewVersion(), InstallFolder(), error.message()});
    }
    std::string folder = platform::TemporaryFolder();
    std::error_code error;
    std::string fileName = platform::CreateTemporaryFile(folder, TemporaryPrefix, error);
    if (fileName.empty()) {
        throw EUpdateException("Cannot create a temporary file in \"" + folder + "\": " + error.message());
    }
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        throw EUpdateException("Cannot open \"" + fileName + "\": " + SystemMessage(errno));
    }

    onProgress_ = std::move(onProgress);
    // -1 matches no percentage, so the first report, even 0, always reaches the handler.
    lastPercent_ = -1;
    try {
        http_->Download(DownloadUrl(), file, [this](std::int64_t received, std::int64_t total) {
            ReportProgress(received, total);
        });
        // Closing flushes the buffered bytes, and a write that fails only then shows up in fail().
        file.close();
        if (file.fail()) {
            throw EUpdateException("Cannot write \"" + fileName + "\": " + SystemMessage(errno));
        }
        VerifyDownload(fileName);
        InstallUpdate(fileName);
    } catch (const EUpdateException&) {
        throw;
    } catch (const std::exception& exception) {
        throw EUpdateException(exception.what());
    }
}

void TUpdateService::ReportProgress(std::int64_t bytesReceived, std::int64_t totalBytes) {
    // Unknown totals report nothing; equal percentages are reported once, so a large file does not
    // make the main thread redraw the bar for every block.
    if (totalBytes <= 0 || !onProgress_) {
        return;
    }
    // Example: 512 of 2048 bytes gives 25. Received bytes beyond the total are clamped to 100.
    std::int64_t percent = std::clamp<std::int64_t>(bytesReceived * 100 / totalBytes, 0, 100);
    if (percent == lastPercent_) {
        return;
    }
    lastPercent_ = static_cast<std::int32_t>(percent);
    onProgress_(*this, lastPercent_);
}

void TUpdateService::VerifyDownload(const std::string& fileName) const {
    std::string expected;
    {
        std::lock_guard lock(manifestMutex_);
        // The hash is copied under the lock and the file is hashed outside it. Without a prior
        // manifest the expected value is empty, and verification always fails. Hex digits are
        // compared without regard to case.
        expected = sha256_;
    }
    std::optional<std::string> actual = Sha256FileHex(fileName);
    if (expected.empty() || !actual || !EqualsAsciiNoCase(*actual, expected)) {
        throw EUpdateException(MismatchMessage);
    }
}

void TUpdateService::InstallUpdate(const std::string& fileName) {
    const std::string& programFile = options_.ProgramFile;
    // 0755 stands if GetFilePermissions leaves the value unchanged.
    unsigned permissions = 0755;
    platform::GetFilePermissions(programFile, permissions);
    // The new file gets the old one's permissions, and its owner may always read, write and run it.
    if (std::error_code error = platform::SetFilePermissions(fileName, (permissions & 0777) | 0700)) {
        throw EUpdateException(error.message());
    }

    // The previous version kept by an earlier update would block keeping this one.
    std::string oldFile = PreviousProgramFile();
    if (std::error_code error = platform::RemoveFile(oldFile)) {
        throw EUpdateException(error.message());
    }
    // The order matters: clear any old ".old", move the program aside without replacing anything,
    // then move the download into its place. A failure in one of the first two steps leaves the
    // program file untouched.
    if (std::error_code error = platform::RenameNoReplace(programFile, oldFile)) {
        throw EUpdateException(error.message());
    }
    std::error_code error = options_.MoveFile ? options_.MoveFile(fileName, programFile)
                                              : platform::MoveFileNoReplace(fileName, programFile);
    if (error) {
        // The program file must never be left missing.
        platform::RenameReplacing(oldFile, programFile);
        throw EUpdateException(error.message());
    }
    error = options_.StartProgram ? options_.StartProgram(programFile)
                                  : platform::StartDetachedProgram(programFile);
    if (error) {
        // A version that cannot run must not replace one that does; this process goes on.
        if (std::error_code restore = platform::RenameReplacing(oldFile, programFile)) {
            throw EUpdateException(kUpdateRestoreFailedText, {error.message(), restore.message(), oldFile});
        }
        throw EUpdateException(kUpdateStartFailedText, {error.message()});
    }
    // Without an EndProcess option the process exits here with code 0, and DownloadUpdate does not
    // return.
    if (options_.EndProcess) {
        options_.EndProcess();
    } else {
        platform::EndProcessNow(0);
    }
}

namespace {
std::mutex serviceMutex;
std::unique_ptr<TUpdateService> service;
std::unique_ptr<TUpdateServiceOptions> replacedOptions;
} // namespace

TUpdateService& GetUpdateService() {
    std::lock_guard lock(serviceMutex);
    // Options set through UseUpdateServiceOptions apply only to an instance created afterwards. An
    // existing one keeps its options until ReleaseUpdateService drops it.
    if (!service) {
        service = replacedOptions
                      ? std::make_unique<TUpdateService>(std::make_shared<THttpService>(), *replacedOptions)
                      : std::make_unique<TUpdateService>();
    }
    return *service;
}

void UseUpdateServiceOptions(TUpdateServiceOptions options) {
    std::lock_guard lock(serviceMutex);
    replacedOptions = std::make_unique<TUpdateServiceOptions>(std::move(options));
}

void ReleaseUpdateService() {
    std::lock_guard lock(serviceMutex);
    // The next GetUpdateService call builds a new instance, with the replaced options if any were
    // set.
    service.reset();
}

} // namespace vistrel
