/*
 * Checks how TSettings writes and reads its XML file, where its data folder lies, and how the same
 * storage handles another TPersistent class. SettingsValues mirrors every setting in one aggregate
 * whose defaults match a TSettings with no file. A case can therefore set only its leading fields
 * positionally and compare all of them at once. Each case builds its own CoreFolders before any
 * TSettings. A TSettings reads the file when constructed, which is how these tests read back what
 * SaveObject wrote. The layout cases pin exact bytes; the read cases pin what unusual or malformed
 * files yield.
 */
#include "core/Settings.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vistrel {
namespace {

using test::CoreFolders;
using test::ReadFileBytes;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFileBytes;

// Every written file starts with a UTF-8 byte-order mark and this declaration, and its lines end
// in CR LF.
const std::string kDeclaration = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Field order is the order of aggregate initialisation, so {true, true, false, "de"} sets the
// first four and leaves the rest at these defaults. The no-file case shows these defaults are a
// fresh TSettings's own.
struct SettingsValues {
    bool customChannelsVisible = true;
    bool favoriteChannelsVisible = true;
    bool searchBoxVisible = true;
    std::string language = "en";
    int channelPanelWidth = 0;
    int volume = 100;
    bool muted = false;
    int windowLeft = 0;
    int windowTop = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    bool windowMaximized = false;
    bool playLastChannelAtStart = false;
    std::string lastChannelName = "";
    std::string lastChannelLink = "";
    bool hideUnplayableChannels = false;
    bool guidePanelVisible = false;
    int guidePanelArea = 0;
    int guidePanelSize = 0;
    bool channelLogosVisible = true;

    // Reads every setting through its getter, in field order.
    static SettingsValues Of(const TSettings& settings) {
        return {settings.CustomChannelsVisible(),
                settings.FavoriteChannelsVisible(),
                settings.SearchBoxVisible(),
                settings.Language(),
                settings.ChannelPanelWidth(),
                settings.Volume(),
                settings.Muted(),
                settings.WindowLeft(),
                settings.WindowTop(),
                settings.WindowWidth(),
                settings.WindowHeight(),
                settings.WindowMaximized(),
                settings.PlayLastChannelAtStart(),
                settings.LastChannelName(),
                settings.LastChannelLink(),
                settings.HideUnplayableChannels(),
                settings.GuidePanelVisible(),
                settings.GuidePanelArea(),
                settings.GuidePanelSize(),
                settings.ChannelLogosVisible()};
    }
    // Calls every setter once, so a TSettings takes all twenty values of a case, defaults
    // included.
    void ApplyTo(TSettings& settings) const {
        settings.SetCustomChannelsVisible(customChannelsVisible);
        settings.SetFavoriteChannelsVisible(favoriteChannelsVisible);
        settings.SetSearchBoxVisible(searchBoxVisible);
        settings.SetLanguage(language);
        settings.SetChannelPanelWidth(channelPanelWidth);
        settings.SetHideUnplayableChannels(hideUnplayableChannels);
        settings.SetVolume(volume);
        settings.SetMuted(muted);
        settings.SetWindowLeft(windowLeft);
        settings.SetWindowTop(windowTop);
        settings.SetWindowWidth(windowWidth);
        settings.SetWindowHeight(windowHeight);
        settings.SetWindowMaximized(windowMaximized);
        settings.SetPlayLastChannelAtStart(playLastChannelAtStart);
        settings.SetLastChannelName(lastChannelName);
        settings.SetLastChannelLink(lastChannelLink);
        settings.SetGuidePanelVisible(guidePanelVisible);
        settings.SetGuidePanelArea(guidePanelArea);
        settings.SetGuidePanelSize(guidePanelSize);
        settings.SetChannelLogosVisible(channelLogosVisible);
    }
    // Compares all twenty fields at once.
    bool operator==(const SettingsValues&) const = default;
};

// Prints every field in declaration order so a failing case shows which value differs; Booleans
// print as 1 or 0.
void PrintTo(const SettingsValues& values, std::ostream* out) {
    *out << "{" << values.customChannelsVisible << ", " << values.favoriteChannelsVisible << ", "
         << values.searchBoxVisible << ", \"" << values.language << "\", " << values.channelPanelWidth << ", "
         << values.volume << ", " << values.muted << ", " << values.windowLeft << ", " << values.windowTop
         << ", " << values.windowWidth << ", " << values.windowHeight << ", " << values.windowMaximized
         << ", " << values.playLastChannelAtStart << ", \"" << values.lastChannelName << "\", \""
         << values.lastChannelLink << "\", " << values.hideUnplayableChannels << ", "
         << values.guidePanelVisible << ", " << values.guidePanelArea << ", " << values.guidePanelSize << ", "
         << values.channelLogosVisible << "}";
}

std::string Utf16LeWithByteOrderMark(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Where the settings file belongs under the test's own XDG_DATA_HOME.
std::string SettingsPath() {
    // Built here from the variable rather than asked of TSettings, so the tests check where the
    // file really lands.
    return std::string(std::getenv("XDG_DATA_HOME")) + "/Vistrel/TSettings.xml";
}

struct LayoutCase {
    const char* label;
    SettingsValues values;
    std::string lines; // after the declaration line
};

TEST(SettingsFile, IsWrittenInTheReadableLayout) {
    // Only values differing from the SettingsValues defaults are written. Language is the
    // exception: it is written whenever non-empty, even as "en", and dropped when empty. Elements
    // follow one fixed order, with newer properties after older ones. Booleans are True or False,
    // text escapes the five markup characters, and a file with nothing in it closes its root on
    // the same line.
    const LayoutCase cases[] = {
        {"defaults", {}, "<TSettings>\r\n  <Language>en</Language>\r\n</TSettings>\r\n"},
        {"search box hidden, German",
         {true, true, false, "de"},
         "<TSettings>\r\n  <SearchBoxVisible>False</SearchBoxVisible>\r\n  <Language>de</Language>\r\n"
         "</TSettings>\r\n"},
        {"everything hidden, in declaration order",
         {false, false, false, "fr"},
         "<TSettings>\r\n  <CustomChannelsVisible>False</CustomChannelsVisible>\r\n"
         "  <FavoriteChannelsVisible>False</FavoriteChannelsVisible>\r\n"
         "  <SearchBoxVisible>False</SearchBoxVisible>\r\n  <Language>fr</Language>\r\n</TSettings>\r\n"},
        {"nothing to write", {true, true, true, ""}, "<TSettings></TSettings>\r\n"},
        {"a panel width the user dragged, last",
         {true, true, true, "en", 262},
         "<TSettings>\r\n  <Language>en</Language>\r\n  <ChannelPanelWidth>262</ChannelPanelWidth>\r\n"
         "</TSettings>\r\n"},
        {"channels that do not play hidden, after the panel width",
         {true, true, true, "en", 262, 100, false, 0, 0, 0, 0, false, false, "", "", true},
         "<TSettings>\r\n  <Language>en</Language>\r\n  <ChannelPanelWidth>262</ChannelPanelWidth>\r\n"
         "  <HideUnplayableChannels>True</HideUnplayableChannels>\r\n</TSettings>\r\n"},
        {"the remembered state, after the older properties and in declaration order",
         {true, true, false, "de", 262, 35, true, -8, 40, 900, 700, true, true, "Arte & 3sat",
          "http://tv/a?b&c"},
         "<TSettings>\r\n  <SearchBoxVisible>False</SearchBoxVisible>\r\n  <Language>de</Language>\r\n"
         "  <ChannelPanelWidth>262</ChannelPanelWidth>\r\n  <Volume>35</Volume>\r\n  <Muted>True</Muted>\r\n"
         "  <WindowLeft>-8</WindowLeft>\r\n  <WindowTop>40</WindowTop>\r\n  "
         "<WindowWidth>900</WindowWidth>\r\n"
         "  <WindowHeight>700</WindowHeight>\r\n  <WindowMaximized>True</WindowMaximized>\r\n"
         "  <PlayLastChannelAtStart>True</PlayLastChannelAtStart>\r\n"
         "  <LastChannelName>Arte &amp; 3sat</LastChannelName>\r\n"
         "  <LastChannelLink>http://tv/a?b&amp;c</LastChannelLink>\r\n</TSettings>\r\n"},
        {"silence is remembered: a volume of 0 differs from the declared 100",
         {true, true, true, "en", 0, 0},
         "<TSettings>\r\n  <Language>en</Language>\r\n  <Volume>0</Volume>\r\n</TSettings>\r\n"},
        {"the Guide panel shown, after the panel width",
         {true, true, true, "en", 262, 100, false, 0, 0, 0, 0, false, false, "", "", false, true},
         "<TSettings>\r\n  <Language>en</Language>\r\n  <ChannelPanelWidth>262</ChannelPanelWidth>\r\n"
         "  <GuidePanelVisible>True</GuidePanelVisible>\r\n</TSettings>\r\n"},
        {"the Guide panel moved and resized, after its visibility",
         {true, true, true, "en", 0, 100, false, 0, 0, 0, 0, false, false, "", "", false, true, 2, 240},
         "<TSettings>\r\n  <Language>en</Language>\r\n  <GuidePanelVisible>True</GuidePanelVisible>\r\n"
         "  <GuidePanelArea>2</GuidePanelArea>\r\n  "
         "<GuidePanelSize>240</GuidePanelSize>\r\n</TSettings>\r\n"},
        {"channel logos turned off, last",
         {true, true, true, "en", 0, 100, false, 0, 0, 0, 0, false, false, "", "", false, true, 0, 0, false},
         "<TSettings>\r\n  <Language>en</Language>\r\n  <GuidePanelVisible>True</GuidePanelVisible>\r\n"
         "  <ChannelLogosVisible>False</ChannelLogosVisible>\r\n</TSettings>\r\n"},
        {"escaped text",
         {true, false, true, "a&b<\"c\">'"},
         "<TSettings>\r\n  <FavoriteChannelsVisible>False</FavoriteChannelsVisible>\r\n"
         "  <Language>a&amp;b&lt;&quot;c&quot;&gt;&apos;</Language>\r\n</TSettings>\r\n"},
    };
    for (const LayoutCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        // A fresh CoreFolders per case, so each case writes and reads its own settings file.
        CoreFolders folders;
        TSettings settings;
        entry.values.ApplyTo(settings);
        // TSettings saves itself through the same SaveObject used for any other object.
        ASSERT_TRUE(settings.SaveObject(settings));
        EXPECT_EQ(ReadFileBytes(SettingsPath()), kDeclaration + entry.lines);
        // And the file reads back as the same values; an empty Language is not written, so the
        // default stays in force.
        SettingsValues readBack = entry.values;
        if (readBack.language.empty()) {
            readBack.language = "en";
        }
        // A TSettings made afterwards reads the file just written.
        EXPECT_EQ(SettingsValues::Of(TSettings()), readBack);
    }
}

// A whole file and the values a TSettings must read from it.
struct ReadCase {
    const char* label;
    std::string file; // whole file; empty: no file
    SettingsValues expected;
};

TEST(SettingsFile, IsReadWithTheTolerantRules) {
    const SettingsValues defaults;
    // Names and Boolean values match in any letter case. The first of repeated elements counts,
    // unknown ones are skipped, and the root name is not checked. A Boolean other than True or
    // False, or a number that is no whole number, ends the reading there. What came before is kept
    // and the rest stays at defaults, so " False" with a leading space stops it as well. A file
    // that is not well-formed gives only defaults, and UTF-16 with a byte-order mark is read into
    // UTF-8.
    const ReadCase cases[] = {
        {"no file", "", defaults},
        {"letter case of names and values ignored",
         "<TSettings><searchboxvisible>FALSE</searchboxvisible><LANGUAGE>de</LANGUAGE>"
         "<customChannelsVisible>true</customChannelsVisible></TSettings>",
         {true, true, false, "de"}},
        {"a Boolean that is neither True nor False stops the reading there",
         "<TSettings><CustomChannelsVisible>yes</CustomChannelsVisible>"
         "<SearchBoxVisible>False</SearchBoxVisible><Language>de</Language></TSettings>",
         defaults},
        {"properties read before the stop are kept",
         "<TSettings><CustomChannelsVisible>False</CustomChannelsVisible>"
         "<FavoriteChannelsVisible>False</FavoriteChannelsVisible>"
         "<SearchBoxVisible> False</SearchBoxVisible><Language>de</Language></TSettings>",
         {false, false, true, "en"}},
        {"an empty Language gives the empty text",
         "<TSettings><Language></Language></TSettings>",
         {true, true, true, ""}},
        {"any root name, unknown elements ignored, the first match wins",
         "<?xml version=\"1.0\"?>\n<Einstellungen>\n  <Colour>red</Colour>\n"
         "  <FavoriteChannelsVisible>False</FavoriteChannelsVisible>\n"
         "  <FavoriteChannelsVisible>True</FavoriteChannelsVisible>\n  <Language>pt_BR</Language>\n"
         "  <Language>de</Language>\n</Einstellungen>\n",
         {true, false, true, "pt_BR"}},
        {"entities and character references",
         "<TSettings><Language>a&amp;&#98;&#x63;</Language></TSettings>",
         {true, true, true, "a&bc"}},
        {"a panel width",
         "<TSettings><Language>de</Language><channelpanelwidth>300</channelpanelwidth></TSettings>",
         {true, true, true, "de", 300}},
        {"a panel width that is no whole number stops the reading there",
         "<TSettings><SearchBoxVisible>False</SearchBoxVisible><Language>de</Language>"
         "<ChannelPanelWidth>300px</ChannelPanelWidth></TSettings>",
         {true, true, false, "de", 0}},
        {"channels that do not play hidden, in any letter case",
         "<TSettings><hideunplayablechannels>true</hideunplayablechannels></TSettings>",
         {true, true, true, "en", 0, 100, false, 0, 0, 0, 0, false, false, "", "", true}},
        {"a hiding setting that is neither True nor False stops the reading there",
         "<TSettings><SearchBoxVisible>False</SearchBoxVisible>"
         "<HideUnplayableChannels>1</HideUnplayableChannels></TSettings>",
         {true, true, false, "en", 0}},
        {"the remembered state in any letter case",
         "<TSettings><Language>de</Language><VOLUME>40</VOLUME><muted>true</muted><windowwidth>800</"
         "windowwidth>"
         "<WindowHeight>600</WindowHeight><WindowMaximized>TRUE</WindowMaximized>"
         "<LastChannelLink>http://x/y</LastChannelLink><LastChannelName>X</LastChannelName></TSettings>",
         {true, true, true, "de", 0, 40, true, 0, 0, 800, 600, true, false, "X", "http://x/y"}},
        {"a volume that is no whole number stops the reading there",
         "<TSettings><ChannelPanelWidth>300</ChannelPanelWidth><Volume>loud</Volume><Muted>True</Muted>"
         "</TSettings>",
         {true, true, true, "en", 300}},
        {"not well-formed", "<TSettings><SearchBoxVisible>False</SearchBoxVisible><Language>de</Lang",
         defaults},
        {"UTF-16 with byte-order mark",
         Utf16LeWithByteOrderMark(u"<T><Language>\u00e4</Language></T>"),
         {true, true, true, "\xC3\xA4"}},
    };
    for (const ReadCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        CoreFolders folders;
        // An empty file text means no file is written at all.
        if (!entry.file.empty()) {
            WriteFileBytes(SettingsPath(), entry.file);
        }
        EXPECT_EQ(SettingsValues::Of(TSettings()), entry.expected);
    }
}

TEST(SettingsFile, AnEmptyLanguageIsDroppedAndTheRunAfterStartsInEnglish) {
    CoreFolders folders;
    WriteFileBytes(SettingsPath(), "<TSettings><Language/></TSettings>");
    {
        TSettings second;
        // An element that is present but empty reads as the empty text, not as the default.
        EXPECT_EQ(second.Language(), "");
        // Saving drops the empty Language, which leaves an empty root.
        second.SaveObject(second);
    }
    EXPECT_EQ(ReadFileBytes(SettingsPath()), kDeclaration + "<TSettings></TSettings>\r\n");
    // The run after finds no Language and so falls back to "en".
    EXPECT_EQ(TSettings().Language(), "en");
}

// Files of the releases before the remembered state: read as they were, and written back byte for
// byte when nothing changed.
TEST(SettingsFile, OlderFilesAreWrittenBackUnchanged) {
    // Layouts with only the properties that existed before the remembered state.
    const std::string bodies[] = {
        "<TSettings>\r\n  <Language>en</Language>\r\n</TSettings>\r\n",
        "<TSettings>\r\n  <CustomChannelsVisible>False</CustomChannelsVisible>\r\n"
        "  <SearchBoxVisible>False</SearchBoxVisible>\r\n  <Language>pt_BR</Language>\r\n</TSettings>\r\n",
        "<TSettings>\r\n  <Language>de</Language>\r\n  <ChannelPanelWidth>262</ChannelPanelWidth>\r\n"
        "</TSettings>\r\n",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        CoreFolders folders;
        WriteFileBytes(SettingsPath(), kDeclaration + body);
        TSettings settings;
        // Properties missing from the file take their defaults.
        EXPECT_EQ(settings.Volume(), 100);
        EXPECT_FALSE(settings.Muted());
        EXPECT_EQ(settings.WindowWidth(), 0);
        EXPECT_FALSE(settings.PlayLastChannelAtStart());
        EXPECT_EQ(settings.LastChannelLink(), "");
        ASSERT_TRUE(settings.SaveObject(settings));
        // No value differs from its default except those already in the file, so the rewrite
        // matches the original bytes.
        EXPECT_EQ(ReadFileBytes(SettingsPath()), kDeclaration + body);
    }
}

// An XDG_DATA_HOME whose parents do not exist yet is created with them. Trailing slashes collapse,
// so DataFolder ends in exactly one slash.
TEST(DataFolder, IsVistrelInTheApplicationDataFolderCreatedWithItsParents) {
    TempDir temp;
    struct Case {
        std::string dataHome;
        std::filesystem::path expected;
    } cases[] = {
        {(temp / "a" / "b").string(), temp / "a" / "b" / "Vistrel"},
        {(temp / "c").string() + "//", temp / "c" / "Vistrel"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.dataHome);
        ScopedEnv dataHome("XDG_DATA_HOME", entry.dataHome);
        TSettings settings;
        // DataFolder is the Vistrel folder under XDG_DATA_HOME, with a trailing slash.
        EXPECT_EQ(settings.DataFolder(), entry.expected.string() + "/");
        // It exists on disk right after construction.
        EXPECT_TRUE(std::filesystem::is_directory(entry.expected));
    }
}

// An object of another class, stored through its own property table.
class TPlayerState : public TPersistent {
public:
    bool Muted() const { return muted_; }
    void SetMuted(bool value) { muted_ = value; }
    bool Looping() const { return looping_; }
    void SetLooping(bool value) { looping_ = value; }
    const std::string& Station() const { return station_; }
    void SetStation(std::string value) { station_ = std::move(value); }
    const std::string& Build() const { return build_; }

    std::string ClassName() const override { return "TPlayerState"; }
    const std::vector<TPublishedProperty>& PublishedProperties() const override {
        // The table sets element names, order and declared defaults. As a function-local static,
        // it is built once and shared by every TPlayerState. The nullptr setter makes Build
        // read-only.
        static const std::vector<TPublishedProperty> properties = {
            BooleanProperty("Muted", false, &TPlayerState::Muted, &TPlayerState::SetMuted),
            TextProperty<TPlayerState>("Build", &TPlayerState::Build, nullptr),
            TextProperty("Station", &TPlayerState::Station, &TPlayerState::SetStation),
            BooleanProperty("Looping", false, &TPlayerState::Looping, &TPlayerState::SetLooping),
        };
        return properties;
    }

private:
    bool muted_ = false;
    // Starts true although the table declares false, so loading a file that lacks Looping visibly
    // resets it.
    bool looping_ = true;
    std::string station_;
    // Never stored, since its table entry has no setter.
    std::string build_ = "read-only";
};

TEST(ObjectStorage, StoresAnyObjectThroughItsPropertyTable) {
    CoreFolders folders;
    TSettings settings;
    TPlayerState state;
    // Muted and Station differ from their declared defaults. Looping is set to its declared false,
    // though the object started true.
    state.SetMuted(true);
    state.SetStation("Arte");
    state.SetLooping(false);
    // The file is named after ClassName() and placed in the settings' DataFolder.
    ASSERT_TRUE(settings.SaveObject(state));
    // Declared default False: True is written, False (Looping) is not; the read-only Build is skipped.
    EXPECT_EQ(ReadFileBytes(settings.DataFolder() + "TPlayerState.xml"),
              kDeclaration + "<TPlayerState>\r\n  <Muted>True</Muted>\r\n  <Station>Arte</Station>\r\n"
                             "</TPlayerState>\r\n");

    TPlayerState loaded;
    // Confirms the starting value so the load below is seen to change it.
    ASSERT_TRUE(loaded.Looping());
    // Reads TPlayerState.xml back into the fresh object.
    settings.LoadObject(loaded);
    EXPECT_TRUE(loaded.Muted());
    EXPECT_EQ(loaded.Station(), "Arte");
    // Absent from the file, so it takes its declared default.
    EXPECT_FALSE(loaded.Looping());
}

} // namespace
} // namespace vistrel
