/*
 * Builds a channel directory inside a temporary folder. It writes the given countries and
 * categories XML into program/ and points XDG_DATA_HOME at data/ while the fixture lives. It then
 * creates settings and a channel manager whose data folder is read from those settings on each
 * call. Helper functions build the XML texts that tests pass in.
 */
#pragma once

#include "core/ChannelManager.h"
#include "core/Settings.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <memory>
#include <string>

namespace vistrel::test {

// A channel directory made from the given countries.xml and categories.xml texts, with its own
// data folder and settings, away from the user's files.
class TDirectoryFixture {
public:
    // folder_ is declared before dataHome_, so the temporary folder exists before its path goes
    // into the variable. settings is created only after XDG_DATA_HOME has been changed.
    TDirectoryFixture(const std::string& countries, const std::string& categories)
        : dataHome_("XDG_DATA_HOME", (folder_ / "data").string()) {
        WriteFileBytes(folder_ / "program" / "countries.xml", countries);
        WriteFileBytes(folder_ / "program" / "categories.xml", categories);
        settings = std::make_unique<TSettings>();
        // The program folder is handed over with a trailing slash. The callback reads settings
        // each time it is called, so it needs settings to still exist then.
        manager = std::make_unique<TChannelManager>((folder_ / "program").string() + "/",
                                                    [this] { return settings->DataFolder(); });
    }

    // Reads a file written by the manager under the data folder's Vistrel subfolder.
    std::string DataFile(const std::string& name) const {
        return ReadFileBytes(folder_ / "data" / "Vistrel" / name);
    }

    std::unique_ptr<TSettings> settings;
    // Declared after settings, so the manager is destroyed first, while the settings its callback
    // reads still exist.
    std::unique_ptr<TChannelManager> manager;

private:
    TempDir folder_;
    ScopedEnv dataHome_;
};

// One country element of countries.xml with the given channels ("name|link" each).
inline std::string CountryXml(const std::string& name, std::initializer_list<std::string> channels,
                              const std::string& iconBase64 = {}) {
    std::string xml = "<country name=\"" + name + "\">";
    // The icon element is written only when base64 text is given.
    if (!iconBase64.empty()) {
        xml += "<icon><data>" + iconBase64 + "</data></icon>";
    }
    for (const std::string& channel : channels) {
        size_t bar = channel.find('|');
        xml += "<channel><name>" + channel.substr(0, bar) + "</name><link>" + channel.substr(bar + 1) +
               "</link></channel>";
    }
    return xml + "</country>";
}

inline std::string CategoryXml(const std::string& name, std::initializer_list<std::string> channels) {
    std::string xml = "<category name=\"" + name + "\">";
    for (const std::string& channel : channels) {
        size_t bar = channel.find('|');
        xml += "<channel><name>" + channel.substr(0, bar) + "</name><link>" + channel.substr(bar + 1) +
               "</link></channel>";
    }
    return xml + "</category>";
}

// Wraps the children in a root element after the XML declaration; Document("") is an empty root.
inline std::string Document(const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>" + children + "</root>";
}

} // namespace vistrel::test
