/*
 * Checks that the translation catalogues match the sources. A small line-based reader turns PO
 * files into entries keyed by context and id. One test runs xgettext over the sources and extra
 * templates and compares the keys both ways with po/vistrel.pot. Another requires every .po to
 * translate each template entry, and its compiled .mo beside the program to hold each context-free
 * id. The last two tie po/language-names.pot to the locale names ICU gives.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "languages/GTLanguagesEx.h"
#include "languages/MoCatalogue.h"
#include "platform/Folders.h"
#include "support/TempDir.h"

// Every text the sources pass through _() (and the language names, and the country and category
// names of the shipped directory files) must be translated in every catalogue under po/, and
// po/vistrel.pot must be the template of the sources and the directory files as they are.

namespace vistrel {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = VISTREL_SOURCE_DIR;
const fs::path kPoDir = kSourceDir / "po";

// Strings holds one text per msgstr line, so a plural entry has one per form; Fuzzy comes from a
// #, flag line before the entry.
struct TPoEntry {
    std::string Context;
    std::string Id;
    std::string IdPlural;
    std::vector<std::string> Strings;
    bool Fuzzy = false;

    // Joining with \x04, as gettext does, keeps the same id under different contexts as separate
    // keys.
    std::string Key() const { return Context.empty() ? Id : Context + '\x04' + Id; }
};

// Takes the text between the first quote at or after from and the last quote on the line. The \n,
// \t and \r escapes become their characters, and any other escaped character, such as a quote or
// backslash, becomes itself. A line without two quotes gives an empty string.
std::string Unquote(const std::string& line, std::size_t from) {
    std::size_t open = line.find('"', from);
    std::size_t close = line.rfind('"');
    std::string text;
    if (open == std::string::npos || close <= open) {
        return text;
    }
    for (std::size_t i = open + 1; i < close; ++i) {
        if (line[i] == '\\' && i + 1 < close) {
            char next = line[++i];
            text += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            text += line[i];
        }
    }
    return text;
}

// Reads the live entries of a PO file (obsolete "#~" entries are left out).
std::vector<TPoEntry> ReadPo(const fs::path& path) {
    std::ifstream in(path);
    std::vector<TPoEntry> entries;
    TPoEntry entry;
    bool started = false;
    bool fuzzyNext = false;
    // target is the field that a following continuation line starting with a quote is appended to.
    std::string* target = nullptr;
    // begin stores the entry being built, if any, and starts a fresh one carrying the fuzzy flag
    // seen since the last entry.
    auto begin = [&] {
        if (started) {
            entries.push_back(entry);
        }
        entry = TPoEntry{};
        entry.Fuzzy = fuzzyNext;
        fuzzyNext = false;
        started = true;
    };
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.rfind("#,", 0) == 0) {
            fuzzyNext = fuzzyNext || line.find("fuzzy") != std::string::npos;
        } else if (line.rfind("msgctxt ", 0) == 0) {
            begin();
            entry.Context = Unquote(line, 7);
            target = &entry.Context;
        } else if (line.rfind("msgid ", 0) == 0) {
            // A msgid starts a new entry unless it comes right after the msgctxt of a fresh one,
            // which must keep that context.
            if (!started || !entry.Id.empty() || !entry.Strings.empty() || entry.Context.empty()) {
                begin();
            }
            entry.Id = Unquote(line, 5);
            target = &entry.Id;
        } else if (line.rfind("msgid_plural ", 0) == 0) {
            entry.IdPlural = Unquote(line, 12);
            target = &entry.IdPlural;
        } else if (line.rfind("msgstr", 0) == 0) {
            entry.Strings.push_back(Unquote(line, 6));
            target = &entry.Strings.back();
        } else if (!line.empty() && line[0] == '"' && target != nullptr) {
            *target += Unquote(line, 0);
        }
    }
    // No later msgid closes the last entry, so it is stored here.
    if (started) {
        entries.push_back(entry);
    }
    return entries;
}

std::set<std::string> KeysOf(const std::vector<TPoEntry>& entries) {
    std::set<std::string> keys;
    for (const TPoEntry& entry : entries) {
        // The entry with an empty id is the PO header, not a text to translate.
        if (!entry.Id.empty()) {
            keys.insert(entry.Key());
        }
    }
    return keys;
}

std::vector<fs::path> Catalogues() {
    std::vector<fs::path> catalogues;
    for (const auto& entry : fs::directory_iterator(kPoDir)) {
        if (entry.path().extension() == ".po") {
            catalogues.push_back(entry.path());
        }
    }
    // directory_iterator gives no set order, so sorting keeps the catalogues and their failures in
    // a fixed order.
    std::sort(catalogues.begin(), catalogues.end());
    return catalogues;
}

std::string Listed(const std::set<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) {
        text += "\n  \"" + key + "\"";
    }
    return text;
}

TEST(CatalogueCompleteness, TemplateHoldsTheTextsOfTheSources) {
    test::TempDir work;
    std::ofstream list(work / "sources.txt");
    std::vector<std::string> sources;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / "src")) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) {
            sources.push_back(entry.path().string());
        }
    }
    std::sort(sources.begin(), sources.end());
    sources.push_back((kPoDir / "language-names.pot").string());
    // The build extracts these from data/countries.xml and data/categories.xml.
    sources.push_back(VISTREL_DIRECTORY_NAMES_POT);
    // The list goes to a file, one path per line, which xgettext reads through --files-from.
    for (const std::string& source : sources) {
        list << source << '\n';
    }
    list.close();

    const fs::path extracted = work / "extracted.pot";
    std::string command = std::string(VISTREL_XGETTEXT) + " " + VISTREL_XGETTEXT_OPTIONS + " --files-from='" +
                          (work / "sources.txt").string() + "' -o '" + extracted.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::set<std::string> fromSources = KeysOf(ReadPo(extracted));
    const std::set<std::string> inTemplate = KeysOf(ReadPo(kPoDir / "vistrel.pot"));
    std::set<std::string> missing;
    std::set<std::string> stale;
    // missing holds texts the sources use but the template lacks, stale the reverse; either fails
    // the test.
    std::set_difference(fromSources.begin(), fromSources.end(), inTemplate.begin(), inTemplate.end(),
                        std::inserter(missing, missing.end()));
    std::set_difference(inTemplate.begin(), inTemplate.end(), fromSources.begin(), fromSources.end(),
                        std::inserter(stale, stale.end()));
    EXPECT_TRUE(missing.empty() && stale.empty())
        << "po/vistrel.pot is out of date; build the target vistrel_pot, then vistrel_update_po.\nMissing:"
        << Listed(missing) << "\nNo longer in the sources:" << Listed(stale);
    // An extraction that found nothing would still match an empty template.
    EXPECT_FALSE(fromSources.empty());
}

TEST(CatalogueCompleteness, EveryCatalogueTranslatesEveryText) {
    const std::vector<TPoEntry> templateEntries = ReadPo(kPoDir / "vistrel.pot");
    ASSERT_FALSE(Catalogues().empty());
    for (const fs::path& po : Catalogues()) {
        SCOPED_TRACE(po.filename().string());
        std::map<std::string, TPoEntry> translated;
        for (const TPoEntry& entry : ReadPo(po)) {
            // emplace keeps the first entry when a key repeats.
            translated.emplace(entry.Key(), entry);
        }
        for (const TPoEntry& wanted : templateEntries) {
            // Skips the header entry.
            if (wanted.Id.empty()) {
                continue;
            }
            auto found = translated.find(wanted.Key());
            if (found == translated.end()) {
                ADD_FAILURE() << "missing \"" << wanted.Id << "\"";
                continue;
            }
            const TPoEntry& entry = found->second;
            EXPECT_FALSE(entry.Fuzzy) << "fuzzy \"" << wanted.Id << "\"";
            EXPECT_FALSE(entry.Strings.empty()) << "no translation of \"" << wanted.Id << "\"";
            // Every plural form must be filled, not just the first.
            for (const std::string& text : entry.Strings) {
                EXPECT_FALSE(text.empty()) << "empty translation of \"" << wanted.Id << "\"";
            }
        }

        // What the program reads is the compiled catalogue beside it (the test programs are built
        // into the same folder).
        const std::string code = po.stem().string();
        // The compiled file is named vistrel plus the catalogue's code, the stem of the .po.
        auto catalogue = TMoCatalogue::ReadFile(platform::ProgramFolder() + "vistrel" + code + ".mo");
        ASSERT_NE(catalogue, nullptr) << "vistrel" << code << ".mo was not built";
        EXPECT_TRUE(catalogue->DeclaresUtf8());
        for (const TPoEntry& wanted : templateEntries) {
            // Only context-free ids are checked, since Find is given just an id.
            if (!wanted.Id.empty() && wanted.Context.empty()) {
                EXPECT_TRUE(catalogue->Find(wanted.Id).has_value())
                    << "not compiled: \"" << wanted.Id << "\"";
            }
        }
    }
}

TEST(CatalogueCompleteness, TemplateNamesTheLanguageOfEveryCatalogue) {
    // The language list shows the locale name of each catalogue's code, translated.
    const TLanguagesEx systemLanguages;
    const std::set<std::string> inTemplate = KeysOf(ReadPo(kPoDir / "vistrel.pot"));
    // English has no catalogue but is still listed, so its name must be in the template as well;
    // catalogue codes are lowercased before LocaleIdOf.
    std::vector<std::string> codes{"en"};
    for (const fs::path& po : Catalogues()) {
        std::string code = po.stem().string();
        std::transform(code.begin(), code.end(), code.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        codes.push_back(code);
    }
    for (const std::string& code : codes) {
        const std::string name = systemLanguages.NameOfLocale(systemLanguages.LocaleIdOf(code));
        EXPECT_NE(name, "<unknown>") << code;
        EXPECT_TRUE(inTemplate.count(name)) << "po/language-names.pot lacks \"" << name << "\" for " << code;
    }
}

TEST(CatalogueCompleteness, LanguageNamesAreTheOnesIcuGives) {
    // A name that ICU gives for no locale would never be looked up, and the language box would
    // show the English name of that catalogue's language.
    const TLanguagesEx systemLanguages;
    std::set<std::string> icuNames;
    // Ids are read upward from 1 until the first one NameOfLocale calls <unknown>.
    for (int id = 1;; ++id) {
        std::string name = systemLanguages.NameOfLocale(id);
        if (name == "<unknown>") {
            break;
        }
        icuNames.insert(std::move(name));
    }
    // More than 100 names guards against an enumeration that stopped early and would flag valid
    // names as unknown.
    ASSERT_GT(icuNames.size(), 100u);
    for (const std::string& name : KeysOf(ReadPo(kPoDir / "language-names.pot"))) {
        // The empty header key is no language name.
        if (!name.empty()) {
            EXPECT_TRUE(icuNames.count(name)) << "\"" << name << "\" is no locale name ICU gives";
        }
    }
}

} // namespace
} // namespace vistrel
