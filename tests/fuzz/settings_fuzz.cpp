// The settings file's reading of any bytes. What it reads, written by the program and read again,
// is the same.

#include "FuzzCheck.h"

#include "core/ObjectStorage.h"
#include "core/Settings.h"
#include "core/XmlReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <unistd.h>

using namespace vistrel;

namespace {
bool Parse(std::string_view bytes, pugi::xml_document& document) {
    XmlBytes copy(static_cast<char*>(std::malloc(bytes.size() + 1)));
    if (!bytes.empty()) {
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    }
    return ParseXmlBytes(std::move(copy), bytes.size(), document);
}

auto Values(const TSettings& settings) {
    return std::make_tuple(settings.CustomChannelsVisible(), settings.FavoriteChannelsVisible(),
                           settings.SearchBoxVisible(), settings.Language());
}

TSettings& Settings() {
    // Made once: making settings reads the settings file of the data folder, which is private
    // to this run (see LLVMFuzzerInitialize).
    static TSettings settings;
    return settings;
}
} // namespace

static std::filesystem::path& ScratchFolder() {
    static std::filesystem::path folder;
    return folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("vistrel-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ScratchFolder() = home;
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(ScratchFolder(), error);
    });
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSettings& settings = Settings();
    settings.SetDefaults();
    pugi::xml_document document;
    if (!Parse(std::string_view(reinterpret_cast<const char*>(data), size), document) ||
        !ReadObjectDocument(document, settings)) {
        return 0;
    }
    const auto read = Values(settings);
    const std::string written = FormatObjectFile(settings);
    pugi::xml_document again;
    FUZZ_CHECK(Parse(written, again));
    settings.SetDefaults();
    FUZZ_CHECK(ReadObjectDocument(again, settings));
    // An empty language is not written and so reads back as the default.
    if (std::get<3>(read).empty()) {
        FUZZ_CHECK(settings.Language() == "en");
        settings.SetLanguage("");
    }
    FUZZ_CHECK(Values(settings) == read);
    return 0;
}
