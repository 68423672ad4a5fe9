// What the program writes to its own files reads back exactly as it was in memory: by the quick
// scan, by the reading through the document tree, and through the settings store.

#include "core/ChannelList.h"
#include "core/DirectoryFiles.h"
#include "core/DirectoryScanner.h"
#include "core/ObjectStorage.h"
#include "core/Settings.h"
#include "core/XmlReader.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <string>
#include <utility>
#include <vector>

namespace vistrel {
namespace {

using namespace std::string_literals;

// One text to push through a file and back, with the exact bytes its name element must take in the
// channels file; the byte check runs only when written is non-empty.
struct TextCase {
    const char* label;
    std::string text;
    std::string written; // the element's bytes in custom.xml; empty when not pinned
};

// Lets gtest name a failing parameter by its label instead of dumping raw bytes that may hold
// control characters.
void PrintTo(const TextCase& textCase, std::ostream* out) {
    *out << textCase.label;
}

// Tabs and carriage returns are always written as character references; spaces and line feeds are
// too when the whole text is white space, but stay literal next to visible text, as in "  a  " and
// "\na\n". Markup characters take the five named entities, so a text that already looks like a
// reference gets its & escaped.
const TextCase kTexts[] = {
    {"plain", "ARD", "<name>ARD</name>"},
    {"empty", "", "<name/>"},
    {"carriage return", "a\rb", "<name>a&#13;b</name>"},
    {"CR LF", "a\r\nb", "<name>a&#13;\nb</name>"},
    {"line feed inside text", "a\nb", "<name>a\nb</name>"},
    {"tab", "a\tb", "<name>a&#9;b</name>"},
    {"one space", " ", "<name>&#32;</name>"},
    {"only spaces", "   ", "<name>&#32;&#32;&#32;</name>"},
    {"only a line feed", "\n", "<name>&#10;</name>"},
    {"white space of every kind", " \t\r\n", "<name>&#32;&#9;&#13;&#10;</name>"},
    {"spaces around text", "  a  ", "<name>  a  </name>"},
    {"line feeds around text", "\na\n", "<name>\na\n</name>"},
    {"the five entities", "<&'\">", "<name>&lt;&amp;&apos;&quot;&gt;</name>"},
    {"a text that looks like a reference", "&#32;", "<name>&amp;#32;</name>"},
    {"CDATA end", "]]>", "<name>]]&gt;</name>"},
    {"non-ASCII", "Das Erste \xE2\x80\x93 \xC3\xA4", "<name>Das Erste \xE2\x80\x93 \xC3\xA4</name>"},
    {"a carriage return alone", "\r", "<name>&#13;</name>"},
};

class OwnFile : public ::testing::TestWithParam<TextCase> {};

// Flattens a list into name and link pairs so two lists compare with EXPECT_EQ and print readably
// on failure.
std::vector<std::pair<std::string, std::string>> Channels(const TChannelList& list) {
    std::vector<std::pair<std::string, std::string>> channels;
    for (int i = 0; i < list.Count(); ++i) {
        channels.emplace_back(list.Items(i).Name(), list.Items(i).Link());
    }
    return channels;
}

TEST_P(OwnFile, ChannelsReadBackTheTextsTheyWereWrittenWith) {
    const TextCase& textCase = GetParam();
    TChannelList written("custom");
    // The text goes into both fields, and a second channel follows whose link ends with it, so a
    // text that spilled into the next element would change that channel too.
    written.Add(textCase.text, textCase.text);
    written.Add("after", "http://example.invalid/" + textCase.text);
    const std::string bytes = FormatChannelsFile(written);
    if (!textCase.written.empty()) {
        // Anchoring the search at "<channel>" also checks that the name is the first element
        // inside the channel.
        EXPECT_NE(bytes.find("<channel>" + textCase.written), std::string::npos) << bytes;
    }

    TChannelList tree("custom");
    ASSERT_TRUE(ParseChannelsFile(bytes, tree));
    EXPECT_EQ(Channels(tree), Channels(written));

    TChannelList scanned("custom");
    ASSERT_EQ(ScanChannelsFile(bytes, scanned), ScanResult::Done) << "the program's own file is plain";
    EXPECT_EQ(Channels(scanned), Channels(written));
}

TEST_P(OwnFile, SettingsReadBackTheLanguageTheyWereWrittenWith) {
    const TextCase& textCase = GetParam();
    test::CoreFolders folders;
    TSettings written;
    written.SetLanguage(textCase.text);
    const std::string bytes = FormatObjectFile(written);

    pugi::xml_document document;
    size_t length = bytes.size();
    // ParseXmlBytes is handed an XmlBytes holding a malloc'd buffer plus a length, so the
    // formatted text is copied into a buffer of exactly its size.
    XmlBytes copy(static_cast<char*>(std::malloc(length)));
    std::memcpy(copy.get(), bytes.data(), length);
    ASSERT_TRUE(ParseXmlBytes(std::move(copy), length, document));
    TSettings read;
    ASSERT_TRUE(ReadObjectDocument(document, read));
    // An empty language is not written at all, so the next run starts in English.
    EXPECT_EQ(read.Language(), textCase.text.empty() ? "en" : textCase.text);
}

// gtest test names allow only letters, digits and underscores, so every other character of the
// label becomes an underscore: "CR LF" gives "CR_LF".
std::string LabelOf(const ::testing::TestParamInfo<TextCase>& info) {
    std::string label;
    for (const char* c = info.param.label; *c != '\0'; ++c) {
        bool alnum = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        label += alnum ? *c : '_';
    }
    return label;
}

INSTANTIATE_TEST_SUITE_P(Texts, OwnFile, ::testing::ValuesIn(kTexts), LabelOf);

} // namespace
} // namespace vistrel
