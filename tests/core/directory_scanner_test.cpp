// The quick scan of the directory files against the reading through the XML parser's document
// tree: on every input the scan either declines (NotSure, appending nothing) or gives exactly what
// the tree reading gives.

#include "../../tools/DirectoryGenerator.h"
#include "../fuzz/ListContents.h"
#include "core/DirectoryFiles.h"
#include "core/DirectoryScanner.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vistrel {

namespace fuzz {
// Google Test finds this PrintTo by argument lookup in ListContent's namespace, so a failed
// comparison of lists prints readable contents instead of raw bytes.
void PrintTo(const ListContent& list, std::ostream* out) {
    *out << "{\"" << list.name << "\" icon=" << list.hasIcon << "/" << list.iconData.size() << " [";
    for (const auto& [name, link] : list.channels) {
        *out << "(\"" << name << "\", \"" << link << "\")";
    }
    *out << "]}";
}
} // namespace fuzz

namespace {

using test::FixturePath;
using test::ReadFileBytes;
using namespace std::string_literals;

using fuzz::ContentOf;
using fuzz::ContentsOf;
using fuzz::ListContent;

// The three directory files share one XML layout, but each kind fills a different container and
// follows its own rules.
enum class FileKind { Countries, Categories, Channels };
const FileKind kAllKinds[] = {FileKind::Countries, FileKind::Categories, FileKind::Channels};

// Used in SCOPED_TRACE and to build file names such as "countries.xml" in the large-file test.
const char* KindName(FileKind kind) {
    return kind == FileKind::Countries    ? "countries"
           : kind == FileKind::Categories ? "categories"
                                          : "channels";
}

// The outcome of one reading of the bytes as the given kind of file. Every reading appends to a
// list that already holds an entry, so that an answer of NotSure can be seen to append nothing.
struct Reading {
    // For the tree reading this is the parser's own result. For the scan it is true only when the
    // result is ScanResult::Done.
    bool ok = false;
    // The seed entry always comes first, followed by whatever the reading appended.
    std::vector<ListContent> lists;
};

// Each container is seeded with one entry before parsing, so the comparison also shows whether the
// reader appends after existing entries. The containers are then flattened into ListContent
// values.
Reading ReadThroughTree(std::string_view bytes, FileKind kind) {
    Reading reading;
    if (kind == FileKind::Countries) {
        std::vector<std::unique_ptr<TCountry>> countries;
        countries.push_back(std::make_unique<TCountry>("already there"));
        reading.ok = ParseCountriesFile(bytes, countries);
        reading.lists = ContentsOf(countries);
    } else if (kind == FileKind::Categories) {
        std::vector<std::unique_ptr<TCategory>> categories;
        categories.push_back(std::make_unique<TCategory>("already there"));
        reading.ok = ParseCategoriesFile(bytes, categories);
        reading.lists = ContentsOf(categories);
    } else {
        // A channel file fills one list, so this kind always yields exactly one ListContent, named
        // "custom".
        TChannelList channels("custom");
        channels.Add("already there", "http://example.invalid/");
        reading.ok = ParseChannelsFile(bytes, channels);
        reading.lists.push_back(ContentOf(channels));
    }
    return reading;
}

// Mirrors ReadThroughTree step for step with the same seeds, so the two Readings compare equal
// only when both readings appended the same entries.
Reading Scan(std::string_view bytes, FileKind kind) {
    Reading reading;
    if (kind == FileKind::Countries) {
        std::vector<std::unique_ptr<TCountry>> countries;
        countries.push_back(std::make_unique<TCountry>("already there"));
        // Any ScanResult other than Done counts as not sure here.
        reading.ok = ScanCountriesFile(bytes, countries) == ScanResult::Done;
        reading.lists = ContentsOf(countries);
    } else if (kind == FileKind::Categories) {
        std::vector<std::unique_ptr<TCategory>> categories;
        categories.push_back(std::make_unique<TCategory>("already there"));
        reading.ok = ScanCategoriesFile(bytes, categories) == ScanResult::Done;
        reading.lists = ContentsOf(categories);
    } else {
        TChannelList channels("custom");
        channels.Add("already there", "http://example.invalid/");
        reading.ok = ScanChannelsFile(bytes, channels) == ScanResult::Done;
        reading.lists.push_back(ContentOf(channels));
    }
    return reading;
}

// Gives the seeded contents exactly as ReadThroughTree and Scan build them. A declined scan must
// leave its container equal to this.
const std::vector<ListContent>& Untouched(FileKind kind) {
    // The vectors are static so the returned reference stays valid after the call.
    static const std::vector<ListContent> countriesOrCategories = {
        ListContent{"already there", false, "", {}}};
    static const std::vector<ListContent> channels = {
        ListContent{"custom", false, "", {{"already there", "http://example.invalid/"}}}};
    // Countries and categories share one seed shape; only the channel list carries a seeded
    // channel.
    return kind == FileKind::Channels ? channels : countriesOrCategories;
}

// Either checks only agreement and leaves open whether the scan reads the file itself.
enum class Expect { Done, NotSure, Either };

// Checks the scan against the tree reading for one kind of file; true when the scan was sure.
bool CheckAgreement(std::string_view bytes, FileKind kind, Expect expect) {
    // Callers loop over the kinds, so the trace names the kind in each failure message.
    SCOPED_TRACE(KindName(kind));
    // Both readings run on the same bytes with fresh seeded containers, so neither reading sees
    // the other's result.
    Reading tree = ReadThroughTree(bytes, kind);
    Reading scan = Scan(bytes, kind);
    // A sure scan must match the tree reading entry for entry, seed included. When the scan is not
    // sure, the tree reading may accept or reject the bytes; only the untouched seed is required.
    if (scan.ok) {
        EXPECT_TRUE(tree.ok) << "the scan read what the parser rejects";
        EXPECT_EQ(scan.lists, tree.lists);
    } else {
        EXPECT_EQ(scan.lists, Untouched(kind)) << "a scan that was not sure appended something";
    }
    // The expectation is checked apart from agreement, so a document may agree and still fail
    // because the scan declined a plain file.
    if (expect == Expect::Done) {
        EXPECT_TRUE(scan.ok) << "the scan was not sure of a plain file";
    } else if (expect == Expect::NotSure) {
        EXPECT_FALSE(scan.ok);
    }
    // The result lets callers count how often the scan read a document itself.
    return scan.ok;
}

void CheckAgreementForEveryKind(std::string_view bytes, Expect expect) {
    for (FileKind kind : kAllKinds) {
        CheckAgreement(bytes, kind, expect);
    }
}

// The UTF-8 byte-order mark, an XML declaration and a line end, used to start documents the way
// the program's files start.
const std::string kStart = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// One parameter of the document test: a readable label, the bytes, and what the scan must answer.
struct Document {
    // Printed in place of the bytes and turned by LabelOf into the test name.
    const char* label;
    std::string bytes;
    // Applies to every kind of file unless asCountriesOnly is set.
    Expect expect;
    // Whether the expectation holds for every kind of file, or only for the reading as countries,
    // whose rules read the text in question (the other kinds skip it).
    bool asCountriesOnly = false;
};

// Without this, Google Test would print the whole byte string of each parameter.
void PrintTo(const Document& document, std::ostream* out) {
    *out << document.label;
}

// Documents the scan must read itself, each giving exactly the tree reading's result.
const Document kPlainDocuments[] = {
    {"bare", "<r><c name=\"A\"><channel><name>N</name><link>L</link></channel></c></r>", Expect::Done},
    {"byte-order mark and declaration",
     kStart + "<r>\n  <c name=\"A\">\n    <channel><name>N</name><link>L</link></channel>\n  </c>\n</r>\n",
     Expect::Done},
    {"declaration in single quotes, no mark",
     "<?xml version='1.0' encoding='utf-8' ?>\r\n<r><c name='A'><channel><name>N</name></channel></c></r>",
     Expect::Done},
    {"the five entities",
     "<r><c name=\"&lt;A&amp;B&gt;\"><channel><name>a &amp; b &lt;&gt; &quot;&apos;</name>"
     "<link>http://x/?a=1&amp;b=2</link></channel></c></r>",
     Expect::Done},
    {"numeric references at their edges",
     "<r><c name=\"&#65;&#x42;\"><channel><name>&#1;&#65;&#x41;&#xe9;&#xE9;&#233;&#x7F;&#x80;&#x7FF;&#x800;"
     "&#x20AC;&#xFFFF;&#x10000;&#x1F600;&#1114111;&#x10FFFF;&#xD800;&#xDFFF;&#0065;&#x0000041;&#13;&#9;"
     "</name></channel></c></r>",
     Expect::Done},
    {"a reference to a space is text",
     "<r><c><channel><name>&#32;</name><link> &#x20; </link></channel></c></r>", Expect::Done},
    {"text split by CDATA sections",
     "<r><c><channel><name>a<![CDATA[ b ]]>c<![CDATA[]]>  <![CDATA[d<&amp;]]></name>"
     "<link><![CDATA[]]></link></channel></c></r>",
     Expect::Done},
    {"line ends in text, CDATA and attributes",
     "<r>\r\n<c name=\"x\r\ny\rz\tw\n.\"><channel><name>a\r\nb\rc\n\r</name>"
     "<link>u<![CDATA[1\r\n2\r3]]></link></channel><channel><name><![CDATA[b]]>\r\nc</name><link>\rx</link>"
     "</channel></c></r>\r\n",
     Expect::Done},
    {"white space only text is dropped, other text kept whole",
     "<r><c><channel><name> \r\n\t </name><link>  x  </link></channel>"
     "<channel><name>  <![CDATA[ y ]]>  </name></channel></c></r>",
     Expect::Done},
    {"nested elements do not count to a name",
     "<r><c><channel><name>a<b>skip<name>no</name></b>c<d/></name><x><link>deep</link></x></channel></c></r>",
     Expect::Done},
    {"attribute names in any case, the first one counts",
     "<r><c id='7' NaMe = 'First' name=\"Second\" ><channel/></c><c NAME=\"\"/><c/></r>", Expect::Done},
    {"icon rules",
     "<r><c name=\"text only\"><icon>AAAA</icon></c>"
     "<c name=\"no data\"><ICON><Other/></ICON></c>"
     "<c name=\"data\"><channel><name>before</name></channel><Icon><x/><DATA>\n  QUJD\n  REVG\n</DATA>"
     "<data>R0hJ</data></Icon><icon><data>SktM</data></icon></c>"
     "<c name=\"first icon empty\"><icon/><icon><data>QUJD</data></icon></c>"
     "<c name=\"cdata\"><icon><data>QU<![CDATA[JD]]>&#82;EVG</data></icon></c>"
     "<c name=\"empty data\"><icon><data/></icon></c></r>",
     Expect::Done},
    {"comments everywhere",
     "<!-- before -->\n<r><!-- a -- b --><c name=\"A\"><!----><channel><name>a<!-- x -->b</name>"
     "<link>  <!-- y -->l<!-- -> --></link></channel></c><!---></r>--></r><!-- after -->\n",
     Expect::Done},
    {"end tags with white space and empty elements",
     "<r ><c name=\"A\" ><channel ><name >N</name\n><link/></channel\t></c \r\n></r  >", Expect::Done},
    {"element names in other case are no channels of a country",
     "<r><c><Channel><name>no</name></Channel><CHANNEL/><channel><NAME>yes</NAME><LiNk>l</LiNk>"
     "<names>no</names><Link>second</Link></channel></c></r>",
     Expect::Done},
    {"the first name wins even when empty",
     "<r><c><channel><name/><name>later</name><link></link><link>later</link></channel></c></r>",
     Expect::Done},
    {"text and unknown references outside names are ignored",
     "<r>junk &bogus;<c x=\"&nope; > ]]>\" name=\"A\">text &#0; &#X41;<channel>in &channel;<name>N</name>"
     "</channel>]]></c>more</r>",
     Expect::Done},
    {"name characters", "<r:x><c-1.a_b name=\"A\"><channel><name>N</name></channel></c-1.a_b></r:x>",
     Expect::Done},
    {"deep nesting",
     "<r><c><channel><name>N<a><b><c><d><e><f><g>x</g></f></e></d></c></b></a></name></channel></c></r>",
     Expect::Done},
    {"channels in the common spelling and near it",
     "<r><c><channel><name>N</name><link>L</link></channel><channel><name> \t</name><link>L2</link></channel>"
     "<channel><name>N3</name><link>L3</link><x/></channel><channel><name>N4</name><link>L4</link></channel >"
     "<channel><name>N5</name><link>L5&amp;</link></channel><channel><name>N6</name><name>X</name><link>L6"
     "</link></channel><channel><name>N7</name></channel><channel><link>L8</link><name>N8</name></channel>"
     "<channel><name>N9</name><link></link></channel></c><item><name>I</name><link>J</link></item></r>",
     Expect::Done},
    {"a repeated name after another element: the first one wins",
     "<Channels><channel><name>a</name><x/><name>b</name><link>c</link></channel></Channels>", Expect::Done},
    {"an empty first name before a full one: the empty one wins",
     "<Sender><channel><name/><name>b</name><link></link></channel></Sender>", Expect::Done},
    {"an empty root", kStart + "<Channels></Channels>\n", Expect::Done},
    {"a self-closed root", "<Channels/>", Expect::Done},
};

// Documents the scan must leave to the parser: constructs it does not read, and broken files.
const Document kOtherDocuments[] = {
    {"document type", "<!DOCTYPE r><r><c><channel><name>N</name></channel></c></r>", Expect::NotSure},
    {"processing instruction inside", "<r><?pi x?><c/></r>", Expect::NotSure},
    {"processing instruction at the start", "<?pi x?><r/>", Expect::NotSure},
    {"declaration not at the start", " <?xml version=\"1.0\"?><r/>", Expect::NotSure},
    {"mismatched end tag", "<r><c><channel></chanel></c></r>", Expect::NotSure},
    {"mismatched end tag after a plain channel",
     "<r><c><channel><name>N</name><link>L</link></chanel></c></r>", Expect::NotSure},
    {"end tag of a longer name", "<r><c></cc></c></r>", Expect::NotSure},
    {"end tag without its '>'", "<r><c></c</r>", Expect::NotSure},
    {"truncated inside an element", "<r><c><channel><name>N", Expect::NotSure},
    {"truncated start tag", "<r><c name=\"A", Expect::NotSure},
    {"truncated comment", "<r><!-- c", Expect::NotSure},
    {"truncated CDATA", "<r><c><channel><name><![CDATA[x", Expect::NotSure},
    {"unclosed root", "<r>", Expect::NotSure},
    {"stray '<' at the end", "<r/><", Expect::NotSure},
    {"text after the root", "<r/>x", Expect::NotSure},
    {"text before the root", "x<r/>", Expect::NotSure},
    {"a second root element", "<r/><s><c><channel><name>N</name></channel></c></s>", Expect::NotSure},
    {"CDATA at document level", "<r/><![CDATA[x]]>", Expect::NotSure},
    {"a NUL byte in text", "<r><c><channel><name>a\0b</name></channel></c></r>"s, Expect::NotSure},
    {"a NUL byte after the root", "<r/>\0<x"s, Expect::NotSure},
    // A NUL byte is declined wherever it stands, whichever search passes over it.
    {"a NUL byte in the declaration", "<?xml version=\"1.0\"\0?><r/>"s, Expect::NotSure},
    {"a NUL byte in a comment before the root", "<!-- a\0b --><r/>"s, Expect::NotSure},
    {"a NUL byte in a comment inside", "<r><c><!-- a\0b --><channel/></c></r>"s, Expect::NotSure},
    {"a NUL byte in CDATA of a name", "<r><c><channel><name><![CDATA[a\0b]]></name></channel></c></r>"s,
     Expect::NotSure},
    {"a NUL byte in CDATA outside a field", "<r><c><![CDATA[a\0b]]><channel/></c></r>"s, Expect::NotSure},
    {"a NUL byte in the name attribute", "<r><c name=\"a\0b\"/></r>"s, Expect::NotSure},
    {"a NUL byte in another attribute", "<r><c id=\"a\0b\" name=\"A\"/></r>"s, Expect::NotSure},
    {"a NUL byte in a start tag", "<r><c\0name=\"A\"/></r>"s, Expect::NotSure},
    {"a NUL byte in an end tag", "<r><c></c\0></r>"s, Expect::NotSure},
    {"a NUL byte in text between channels", "<r><c>x\0y<channel/></c></r>"s, Expect::NotSure},
    {"a NUL byte in a plainly written link",
     "<r><c><channel><name>N</name><link>a\0b</link></channel></c></r>"s, Expect::NotSure},
    {"a NUL byte after a reference", "<r><c><channel><name>a&amp;b\0c</name></channel></c></r>"s,
     Expect::NotSure},
    {"a NUL byte in icon data", "<r><c name=\"A\"><icon><data>AA\0AA</data></icon></c></r>"s,
     Expect::NotSure},
    {"unknown entity in a name", "<r><c><channel><name>&nbsp;</name></channel></c></r>", Expect::NotSure,
     true},
    {"entity without semicolon", "<r><c><channel><name>&amp x</name></channel></c></r>", Expect::NotSure,
     true},
    {"entity in capitals", "<r><c name=\"&AMP;\"/></r>", Expect::NotSure, true},
    {"reference to NUL", "<r><c><channel><name>a&#0;b</name></channel></c></r>", Expect::NotSure, true},
    {"reference with capital X", "<r><c><channel><name>&#X41;</name></channel></c></r>", Expect::NotSure,
     true},
    {"empty references", "<r><c><channel><name>&#;&#x;</name></channel></c></r>", Expect::NotSure, true},
    {"reference past Unicode", "<r><c><channel><link>&#1114112;</link></channel></c></r>", Expect::NotSure,
     true},
    {"reference that overflows", "<r><c name=\"&#x100000041;\"/></r>", Expect::NotSure, true},
    {"lone ampersand", "<r><c><channel><name>a & b</name></channel></c></r>", Expect::NotSure, true},
    {"'<' in an attribute value", "<r><c name=\"a<b\"/></r>", Expect::NotSure, true},
    {"attribute right after a value", "<r><c name=\"a\"id=\"b\"/></r>", Expect::NotSure},
    {"attribute without value", "<r><c name/></r>", Expect::NotSure},
    {"unquoted attribute", "<r><c name=a/></r>", Expect::NotSure},
    {"space inside '/>'", "<r><c / ></r>", Expect::NotSure},
    {"non-ASCII element name", "<r><c><canal\xC3\xA9><name>N</name></canal\xC3\xA9></c></r>",
     Expect::NotSure},
    {"non-ASCII attribute name", "<r><c n\xC3\xA4me=\"x\" name=\"A\"/></r>", Expect::NotSure},
    {"name starting with a digit", "<r><1c/></r>", Expect::NotSure},
    {"empty file", "", Expect::NotSure},
    {"white space only", " \r\n", Expect::NotSure},
    {"declaration only", kStart, Expect::NotSure},
    {"UTF-16 with byte-order mark", "\xFF\xFE<\0r\0/\0>\0"s, Expect::NotSure},
    {"declared 8-bit encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><c name=\"\xE9\"/></r>",
     Expect::NotSure},
    {"declared other encoding", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r/>", Expect::NotSure},
    {"UTF-8 that declares UTF-16 reads as UTF-8",
     "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><c name=\"A\"/></r>", Expect::Done},
};

// An empty fixture, needed only so TEST_P can take Document parameters.
class ScanOfDocument : public ::testing::TestWithParam<Document> {};

TEST_P(ScanOfDocument, AgreesWithTheTreeReadingForEveryKindOfFile) {
    const Document& document = GetParam();
    for (FileKind kind : kAllKinds) {
        // For example, "unknown entity in a name" sets asCountriesOnly, so the countries reading
        // must decline it, while categories and channels are only checked for agreement.
        bool expected = !document.asCountriesOnly || kind == FileKind::Countries;
        CheckAgreement(document.bytes, kind, expected ? document.expect : Expect::Either);
    }
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
// The index keeps names unique, e.g. "a NUL byte in text" at index 18 becomes
// "a_NUL_byte_in_text_18".
std::string LabelOf(const ::testing::TestParamInfo<Document>& info) {
    std::string label;
    for (const char* c = info.param.label; *c != '\0'; ++c) {
        bool alnum = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        label += alnum ? *c : '_';
    }
    return label + "_" + std::to_string(info.index);
}

// Plain documents run under the prefix Plain and the others under Other, both from the same
// TEST_P.
INSTANTIATE_TEST_SUITE_P(Plain, ScanOfDocument, ::testing::ValuesIn(kPlainDocuments), LabelOf);
INSTANTIATE_TEST_SUITE_P(Other, ScanOfDocument, ::testing::ValuesIn(kOtherDocuments), LabelOf);

// The name holds 100 levels of nesting, which the scan does not follow, so it must decline; the
// seven-level "deep nesting" document above is read by the scan itself.
TEST(ScanOfDocument, NestingDeeperThanItFollowsIsLeftToTheParser) {
    std::string deep = "<r><c><channel><name>";
    for (int i = 0; i < 100; ++i) {
        deep += "<e>";
    }
    for (int i = 0; i < 100; ++i) {
        deep += "</e>";
    }
    // The text N follows the nested elements, so the name's value depends on reading past them.
    deep += "N</name></channel></c></r>";
    CheckAgreementForEveryKind(deep, Expect::NotSure);
}

// The program's own files and the generator's must take the quick path.
TEST(ScanOfProgramFiles, ReadsTheFixturesTheWrittenFilesAndGeneratedDirectories) {
    // These six fixtures must be read by the scan itself as any of the three kinds.
    for (const char* fixture : {"countries_rules.xml", "categories_rules.xml", "custom_rules.xml",
                                "enc_utf8_bom.xml", "enc_utf8_declared.xml", "enc_utf8_undeclared.xml"}) {
        SCOPED_TRACE(fixture);
        CheckAgreementForEveryKind(ReadFileBytes(FixturePath(std::string("core/") + fixture)), Expect::Done);
    }
    // Other encodings and broken files must be declined for every kind, leaving them to the
    // parser.
    for (const char* fixture : {"enc_latin1.xml", "enc_utf16le_bom.xml", "enc_utf16be_bom.xml",
                                "enc_windows1252.xml", "bad_mismatched.xml", "bad_truncated.xml"}) {
        SCOPED_TRACE(fixture);
        CheckAgreementForEveryKind(ReadFileBytes(FixturePath(std::string("core/") + fixture)),
                                   Expect::NotSure);
    }

    // The list holds characters that need escaping, an empty channel, leading and trailing spaces
    // with a line end, and multi-byte UTF-8. The formatter's output must come out in the form the
    // scan reads.
    TChannelList written("custom");
    written.Add("Plain", "http://example.invalid/1");
    written.Add("A & B <\"quoted\"> 'it'", "mms://example.invalid/?a=1&b=2");
    written.Add("", "");
    written.Add("  spaced  \n", "\xC3\xA4\xE2\x82\xAC");
    CheckAgreementForEveryKind(FormatChannelsFile(written), Expect::Done);

    // A generated directory with 600 channels, 7 countries and 4 categories; the folder is passed
    // with a trailing '/'.
    test::TempDir folder;
    tools::DirectoryShape shape;
    shape.channels = 600;
    shape.countries = 7;
    shape.categories = 4;
    tools::WriteSyntheticDirectory(folder.Path().string() + "/", shape);
    std::string countries = ReadFileBytes(folder / "countries.xml");
    std::string categories = ReadFileBytes(folder / "categories.xml");
    // Each generated file is checked only as the kind it is written for.
    EXPECT_TRUE(CheckAgreement(countries, FileKind::Countries, Expect::Done));
    EXPECT_TRUE(CheckAgreement(categories, FileKind::Categories, Expect::Done));
    // A separate scan into an empty vector shows the objects themselves: seven countries, as in
    // the shape, and a first country whose icon can be created.
    std::vector<std::unique_ptr<TCountry>> scanned;
    ASSERT_EQ(ScanCountriesFile(countries, scanned), ScanResult::Done);
    ASSERT_EQ(scanned.size(), 7u);
    EXPECT_TRUE(scanned[0]->HasIcon());
    EXPECT_NE(scanned[0]->CreateIcon(), nullptr);
}

// The file readers take the scan where it is sure and the parser where it is not; both ways give
// the tree reading's result.
TEST(ScanOfProgramFiles, FileReadersGiveTheTreeReadingEitherWay) {
    // One country "Q" with one channel, behind the byte-order mark and declaration.
    const std::string quick =
        kStart + "<r><c name=\"Q\"><channel><name>N</name><link>L</link></channel></c></r>";
    // substr(3) drops the three-byte mark, so the document type stands first. The scan declines a
    // document type, so the file readers must fall back to the parser.
    const std::string declined = "<!DOCTYPE r>" + quick.substr(3);
    test::TempDir folder;
    // Both variants are written to the same path, and each must give the same contents through the
    // file readers.
    for (const std::string& bytes : {quick, declined}) {
        test::WriteFileBytes(folder / "file.xml", bytes);
        std::string path = (folder / "file.xml").string();

        std::vector<std::unique_ptr<TCountry>> countries;
        std::vector<std::unique_ptr<TCountry>> countriesThroughTree;
        ASSERT_TRUE(ReadCountriesFile(path, countries));
        // The tree parse of the same bytes is the reference for the file reader's countries.
        ASSERT_TRUE(ParseCountriesFile(bytes, countriesThroughTree));
        EXPECT_EQ(ContentsOf(countries), ContentsOf(countriesThroughTree));
        ASSERT_EQ(countries.size(), 1u);
        EXPECT_EQ(countries[0]->Count(), 1);

        // Read as categories, the same layout gives one category "Q" holding the channel N with
        // link L.
        std::vector<std::unique_ptr<TCategory>> categories;
        ASSERT_TRUE(ReadCategoriesFile(path, categories));
        ASSERT_EQ(categories.size(), 1u);
        EXPECT_EQ(ContentOf(*categories[0]), (ListContent{"Q", false, "", {{"N", "L"}}}));

        // This list is not seeded, so the single channel with empty name and link is the only
        // thing the channels reading of this layout produced.
        TChannelList channels("custom");
        ASSERT_TRUE(ReadChannelsFile(path, channels));
        EXPECT_EQ(ContentOf(channels), (ListContent{"custom", false, "", {{"", ""}}}));
    }
    std::vector<std::unique_ptr<TCountry>> none;
    // The root holds an unclosed element, so the file is broken.
    test::WriteFileBytes(folder / "broken.xml", "<r><c name=\"Q\"></r>");
    // The failed read must leave the vector empty, with nothing kept of the country it began.
    EXPECT_FALSE(ReadCountriesFile((folder / "broken.xml").string(), none));
    EXPECT_TRUE(none.empty());
}

// A large file tells its reader now and then how far the scan has come, which lets the reader
// release what lies behind; the mapped file readers do, and still give the tree reading's result.
TEST(ScanOfProgramFiles, ALargeFileReportsItsProgressAndReadsTheSameWithItsPassedBytesReleased) {
    test::TempDir folder;
    tools::DirectoryShape shape;
    // 40000 channels make each file larger than 3 MiB (3u << 20 is 3,145,728 bytes), so progress
    // is reported more than once.
    shape.channels = 40000;
    shape.countries = 30;
    shape.categories = 12;
    tools::WriteSyntheticDirectory(folder.Path().string() + "/", shape);
    for (FileKind kind : {FileKind::Countries, FileKind::Categories}) {
        SCOPED_TRACE(KindName(kind));
        const std::string path = (folder / (KindName(kind) + ".xml"s)).string();
        const std::string bytes = ReadFileBytes(path);
        ASSERT_GT(bytes.size(), 3u << 20);

        std::vector<size_t> reports;
        // Records every offset that the scan reports as passed.
        const TBytesRead record = [&reports](size_t passed) { reports.push_back(passed); };
        std::vector<ListContent> reported;
        std::vector<ListContent> plain;
        std::vector<ListContent> mapped;
        std::vector<ListContent> tree;
        // Four readings of the same file: a scan with progress reports, a scan without them, the
        // mapped file reader on the path, and the tree parse. All four must agree.
        if (kind == FileKind::Countries) {
            std::vector<std::unique_ptr<TCountry>> lists[4];
            ASSERT_EQ(ScanCountriesFile(bytes, lists[0], record), ScanResult::Done);
            ASSERT_EQ(ScanCountriesFile(bytes, lists[1]), ScanResult::Done);
            ASSERT_TRUE(ReadCountriesFile(path, lists[2]));
            ASSERT_TRUE(ParseCountriesFile(bytes, lists[3]));
            // The comma operator makes both assignments in one statement.
            reported = ContentsOf(lists[0]), plain = ContentsOf(lists[1]);
            mapped = ContentsOf(lists[2]), tree = ContentsOf(lists[3]);
        } else {
            std::vector<std::unique_ptr<TCategory>> lists[4];
            ASSERT_EQ(ScanCategoriesFile(bytes, lists[0], record), ScanResult::Done);
            ASSERT_EQ(ScanCategoriesFile(bytes, lists[1]), ScanResult::Done);
            ASSERT_TRUE(ReadCategoriesFile(path, lists[2]));
            ASSERT_TRUE(ParseCategoriesFile(bytes, lists[3]));
            reported = ContentsOf(lists[0]), plain = ContentsOf(lists[1]);
            mapped = ContentsOf(lists[2]), tree = ContentsOf(lists[3]);
        }
        EXPECT_EQ(reported, tree);
        EXPECT_EQ(plain, tree);
        EXPECT_EQ(mapped, tree);
        // Each report must lie inside the file and at least 1 MiB past the previous one, the first
        // counted from 0. A 3.5 MiB file can therefore give at most three reports.
        ASSERT_GE(reports.size(), 2u);
        for (size_t i = 0; i < reports.size(); ++i) {
            EXPECT_LT(reports[i], bytes.size());
            EXPECT_GE(reports[i] - (i == 0 ? 0 : reports[i - 1]), size_t{1} << 20);
        }
    }
}

// A document that holds every construct the scan reads.
const std::string kEveryConstruct =
    kStart +
    "<!-- list -->\n<r>\n <c NAME='A &amp; B'>\n  <icon><x/><data>QUJD\r\nREVG</data></icon>\n"
    "  <channel><name>One &#233; <![CDATA[two]]> three</name><link>http://x/?a&amp;b</link></channel>\n"
    "  <channel><NAME> </NAME><link>l<b>no</b>k</link><name>late</name></channel>\n"
    "  <Channel x=\"1\"><name>skipped</name></Channel><e/>\n"
    "  <channel><name>Plain</name><link>http://p/</link></channel>\n </c>\n <c name=\"Z\"/>\n</r>\n";

// Whatever search of the scan passes over a NUL byte, the scan declines.
TEST(ScanOfDocumentsWithNul, DeclinesWithANulByteAtAnyPlace) {
    // Without one, every kind of file is read by the scan to its end.
    for (FileKind kind : kAllKinds) {
        // ASSERT stops the test here, so the NUL variants below are only judged against a document
        // that every kind reads in full.
        ASSERT_TRUE(CheckAgreement(kEveryConstruct, kind, Expect::Done));
    }
    // `at` runs to the size itself, so a NUL is also inserted after the last byte. Replacement
    // skips that position because there is no byte to replace.
    for (size_t at = 0; at <= kEveryConstruct.size(); ++at) {
        for (bool replace : {false, true}) {
            if (replace && at == kEveryConstruct.size()) {
                continue;
            }
            std::string bytes = kEveryConstruct;
            if (replace) {
                bytes[at] = '\0';
            } else {
                bytes.insert(at, 1, '\0');
            }
            SCOPED_TRACE((replace ? "replaced at " : "inserted at ") + std::to_string(at));
            // Every variant must be declined by every kind, wherever the NUL lands.
            CheckAgreementForEveryKind(bytes, Expect::NotSure);
            // HasFailure reports any failure in the test so far, so the loop stops at the first
            // failing variant instead of printing hundreds.
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

// Random damage to that document: insertions, deletions and replacements drawn from the
// characters that matter to XML.
TEST(ScanOfDamagedDocuments, EitherDeclinesOrAgreesWithTheTreeReading) {
    const std::string& seed = kEveryConstruct;
    // Mostly characters that are significant in XML, plus letters of the element names and one
    // non-ASCII byte that stands alone.
    const std::string alphabet = "<>/!?-[]&#;x\"'= \r\n\tanmeiodlkch0A\xC3";
    // A fixed seed makes mt19937 give the same sequence each run, so a failing round can be
    // reproduced.
    std::mt19937 random(20240611);
    int done = 0;
    int accepted = 0;
    const int kRounds = 5000;
    for (int round = 0; round < kRounds; ++round) {
        std::string bytes = seed;
        // Each round makes one or two edits to a fresh copy of the document.
        int edits = 1 + static_cast<int>(random() % 2);
        for (int edit = 0; edit < edits; ++edit) {
            // `at` may equal the size. Insertion there appends, while deletion and replacement
            // there do nothing, so an edit can leave the bytes unchanged.
            size_t at = random() % (bytes.size() + 1);
            char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            case 1:
                if (at < bytes.size()) {
                    bytes.erase(at, 1);
                }
                break;
            default:
                if (at < bytes.size()) {
                    bytes[at] = c;
                }
                break;
            }
        }
        // The trace carries the damaged bytes, so a failure shows the exact input.
        SCOPED_TRACE("round " + std::to_string(round) + ": " + bytes);
        for (FileKind kind : kAllKinds) {
            // Both counters cover three kinds per round, so each can reach 15000 over 5000 rounds.
            done += CheckAgreement(bytes, kind, Expect::Either) ? 1 : 0;
            accepted += ReadThroughTree(bytes, kind).ok ? 1 : 0;
        }
        // Ends the rounds after the first one with a failure.
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    // Most damaged documents the parser still reads are in the plain form the scan reads itself, so
    // the comparison exercises the scan rather than the fallback.
    EXPECT_GT(done, accepted / 2) << done << " read by the scan of " << accepted << " read by the parser";
}

} // namespace
} // namespace vistrel
