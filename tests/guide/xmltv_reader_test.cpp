/*
 * Tests the XMLTV time parser and the reader that streams a guide's channels and programmes into a
 * sink. Each document in a table comes with an interface language, the status expected and the
 * lines the recording sink should hold. The table is read from memory, then again from plain and
 * gzip-compressed files, and the file run also follows the progress callback. Further tests check
 * that external entities stay unloaded, that a missing file reports its reason, and that reading
 * stops on a cancel flag the sink itself raises.
 */
#include "guide/XmltvReader.h"
#include "guide/XmltvTime.h"

#include "GuideTestSupport.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

using test::Utc;

// Expected holds seconds relative to the Unix epoch, as the case 19691231235959 giving -1 shows,
// or nullopt where the text must be refused.
struct TimeCase {
    const char* Text;
    std::optional<std::int64_t> Expected;
};

TEST(XmltvTimeTest, ReadsZonesAndShortFormsAndRefusesNonsense) {
    // An offset gives local time ahead of UTC, so it is subtracted: 12:00 +0100 is 11:00 UTC and
    // 12:00 -0530 is 17:30 UTC, while 23:30:59 -0100 on the last day of 2026 rolls into 2027 at
    // 00:30:59. Missing seconds, minutes or the whole time of day read as zero, and the offset may
    // follow without a space. A 29 February in a non-leap year, month 13, hour 25, a 13-digit
    // stamp, a two-digit offset and a named zone are all refused.
    const TimeCase cases[] = {
        {"20261213120000 +0000", Utc(2026, 12, 13, 12)},
        {"20261213120000", Utc(2026, 12, 13, 12)},
        {"20261213120000 +0100", Utc(2026, 12, 13, 11)},
        {"20261213120000 -0530", Utc(2026, 12, 13, 17, 30)},
        {"20261213003000 +0200", Utc(2026, 12, 12, 22, 30)},
        {"20261231233059 -0100", Utc(2027, 1, 1, 0, 30, 59)},
        {"20280229120000", Utc(2028, 2, 29, 12)},
        {"202612131205", Utc(2026, 12, 13, 12, 5)},
        {"2026121312", Utc(2026, 12, 13, 12)},
        {"20261213", Utc(2026, 12, 13)},
        {"19691231235959", -1},
        {"20261213120000+0100", Utc(2026, 12, 13, 11)},
        {"20270229120000", std::nullopt},
        {"20261313120000", std::nullopt},
        {"20261213250000", std::nullopt},
        {"2026121312000", std::nullopt},
        {"20261213120000 +01", std::nullopt},
        {"20261213120000 CET", std::nullopt},
        {"", std::nullopt},
        {"tomorrow", std::nullopt},
    };
    for (const TimeCase& c : cases) {
        EXPECT_EQ(ParseXmltvTime(c.Text), c.Expected) << c.Text;
    }
}

// The prolog goes between the XML declaration and the tv root, where the cases put their DOCTYPE
// declarations.
std::string Doc(const std::string& body, const std::string& prolog = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prolog + "<tv generator-info-name=\"t\">\n" +
           body + "</tv>\n";
}

// The parser works ahead of the reader by up to half a kilobyte, which damage takes with it.
const std::string kPadding = "<!--" + std::string(1500, ' ') + "-->";

const std::string kChannelA =
    R"(<channel id="a.tv"><display-name>A One</display-name><icon src="http://logo/a.png"/></channel>)";

struct ReaderCase {
    const char* Name;
    std::string Bytes;
    std::string Language;
    TXmltvReadStatus Status;
    // Each line is what test::RecordingSink writes. A channel gives its id, its display names
    // joined by | and its icon. A programme gives its channel, start-stop, then title, sub-title
    // and description joined by |.
    std::vector<std::string> Lines;
};

// A stop of 0 marks a programme whose stop time was missing, unreadable or before its start, as
// the cases expect.
std::string Span(std::int64_t start, std::int64_t stop) {
    return std::to_string(start) + "-" + std::to_string(stop);
}

// In the languages case with interface de_DE, the German name moves to the front of the channel's
// names and the title picks de over en. The sub-title has neither, so it takes the first. The
// description takes de-AT as a match for de_DE ahead of English. With interface ja, the English
// title wins.
std::vector<ReaderCase> ReaderCases() {
    // The zones case writes noon UTC three ways, 13:00 +0100, 06:30 -0530 and a bare 12:00, and
    // all three expect noonSpan.
    const std::int64_t noon = Utc(2026, 12, 13, 12);
    const std::string noonSpan = Span(noon, noon + 3600);
    // Programmes without start or channel are left out, while an empty programme element still
    // gives an empty title. A damaged tail, including an undeclared entity, turns the status to
    // Incomplete and keeps the records read before it. Nested entity declarations that would grow
    // to 3×10^9 bytes fail the whole read with nothing recorded. An internal entity is dropped
    // rather than expanded. A channel nested in an unknown element is ignored, and so is text
    // inside a child of display-name.
    return {
        {"zones",
         Doc(kChannelA +
             R"(<programme start="20261213130000 +0100" stop="20261213140000 +0100" channel="a.tv"><title>Plus</title></programme>
                <programme start="20261213063000 -0530" stop="20261213073000 -0530" channel="a.tv"><title>Minus</title></programme>
                <programme start="20261213120000" stop="20261213130000" channel="a.tv"><title>Bare</title></programme>)"),
         "en",
         TXmltvReadStatus::Complete,
         {"C a.tv [A One] [http://logo/a.png]", "P a.tv " + noonSpan + " Plus||",
          "P a.tv " + noonSpan + " Minus||", "P a.tv " + noonSpan + " Bare||"}},
        {"languages: interface, then English, then the first",
         Doc(R"(<channel id="b"><display-name lang="fr">Bé</display-name><display-name lang="de">Be DE</display-name><display-name>Bee</display-name></channel>
                <programme start="20261213120000" stop="20261213130000" channel="b">
                  <title lang="en">News</title><title lang="de">Nachrichten</title>
                  <sub-title lang="fr">Soir</sub-title><sub-title lang="it">Sera</sub-title>
                  <desc lang="en">English</desc><desc lang="de-AT">Österreich</desc></programme>)"),
         "de_DE",
         TXmltvReadStatus::Complete,
         {"C b [Be DE|Bé|Bee] []", "P b " + noonSpan + " Nachrichten|Soir|Österreich"}},
        {"languages: English when the interface's is missing",
         Doc(R"(<programme start="20261213120000" stop="20261213130000" channel="b"><title lang="de">Nachrichten</title><title lang="en">News</title></programme>)"),
         "ja",
         TXmltvReadStatus::Complete,
         {"P b " + noonSpan + " News||"}},
        {"missing and backward stop times, missing start or channel",
         Doc(R"(<programme start="20261213120000" channel="a"><title>Open end</title></programme>
                <programme start="20261213120000" stop="20261213110000" channel="a"><title>Backward</title></programme>
                <programme start="20261213120000" stop="junk" channel="a"><title>Junk stop</title></programme>
                <programme stop="20261213110000" channel="a"><title>No start</title></programme>
                <programme start="20261213120000"><title>No channel</title></programme>
                <programme start="20261213120000" channel="a"/>)"),
         "en",
         TXmltvReadStatus::Complete,
         {"P a " + Span(noon, 0) + " Open end||", "P a " + Span(noon, 0) + " Backward||",
          "P a " + Span(noon, 0) + " Junk stop||", "P a " + Span(noon, 0) + " ||"}},
        {"overlapping programmes are all handed over in file order",
         Doc(R"(<programme start="20261213120000" stop="20261213140000" channel="a"><title>Long</title></programme>
                <programme start="20261213123000" stop="20261213130000" channel="a"><title>Inside</title></programme>)"),
         "en",
         TXmltvReadStatus::Complete,
         {"P a " + Span(noon, noon + 7200) + " Long||",
          "P a " + Span(noon + 1800, noon + 3600) + " Inside||"}},
        {"damaged tail inside a programme keeps what came before",
         "<tv>" + kChannelA +
             R"(<programme start="20261213120000" stop="20261213130000" channel="a.tv"><title>Kept</title></programme>)" +
             kPadding +
             R"(<programme start="20261213130000" stop="20261213140000" channel="a.tv"><title>Lost</ti)",
         "en",
         TXmltvReadStatus::Incomplete,
         {"C a.tv [A One] [http://logo/a.png]", "P a.tv " + noonSpan + " Kept||"}},
        {"damaged tail: garbage after a programme",
         "<tv>" +
             std::string(
                 R"(<programme start="20261213120000" stop="20261213130000" channel="a"><title>Kept</title></programme>)") +
             kPadding + "<programme start=\"2026\" <<<\x01\x02",
         "en",
         TXmltvReadStatus::Incomplete,
         {"P a " + noonSpan + " Kept||"}},
        {"damaged tail: wrong end tag",
         "<tv>" + kChannelA + kPadding + "</channel></tv>",
         "en",
         TXmltvReadStatus::Incomplete,
         {"C a.tv [A One] [http://logo/a.png]"}},
        {"predefined, numeric and CDATA texts",
         Doc(R"(<programme start="20261213120000" stop="20261213130000" channel="a"><title>Tom &amp; Jerry &lt;3 &#233;&#x4E2D;</title><desc><![CDATA[<b>bold</b>]]></desc></programme>)"),
         "en",
         TXmltvReadStatus::Complete,
         {"P a " + noonSpan + " Tom & Jerry <3 é中||<b>bold</b>"}},
        {"internal entities are not expanded",
         Doc(R"(<programme start="20261213120000" stop="20261213130000" channel="a"><title>Hello &x; world</title></programme>)",
             "<!DOCTYPE tv [<!ENTITY x \"EXPANDED\">]>\n"),
         "en",
         TXmltvReadStatus::Complete,
         {"P a " + noonSpan + " Hello  world||"}},
        {"billion laughs",
         Doc(R"(<programme start="20261213120000" stop="20261213130000" channel="a"><title>&l9;</title></programme>)",
             R"(<!DOCTYPE tv [<!ENTITY l0 "lol"><!ENTITY l1 "&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;">
<!ENTITY l2 "&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;"><!ENTITY l3 "&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;">
<!ENTITY l4 "&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;"><!ENTITY l5 "&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;">
<!ENTITY l6 "&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;"><!ENTITY l7 "&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;">
<!ENTITY l8 "&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;"><!ENTITY l9 "&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;">]>
)"),
         "en",
         TXmltvReadStatus::Failed,
         {}},
        {"undeclared entity damages the file there",
         Doc(kChannelA + kPadding +
             R"(<programme start="20261213120000" channel="a"><title>&nbsp;</title></programme>)"),
         "en",
         TXmltvReadStatus::Incomplete,
         {"C a.tv [A One] [http://logo/a.png]"}},
        {"not a guide", "<html><body>Not found</body></html>", "en", TXmltvReadStatus::Failed, {}},
        {"empty file", "", "en", TXmltvReadStatus::Failed, {}},
        {"unknown elements and attributes are passed over",
         Doc(R"(<extra><channel id="deep"/></extra><channel id="c" foo="1"><display-name>C<b>x</b></display-name><url>http://c</url></channel>)"),
         "en",
         TXmltvReadStatus::Complete,
         {"C c [C] []"}},
    };
}

// Error must be empty exactly for Complete reads, so Incomplete and Failed both carry a message.
TEST(XmltvReaderTest, TableOfGuides) {
    for (const ReaderCase& c : ReaderCases()) {
        SCOPED_TRACE(c.Name);
        test::RecordingSink sink;
        TXmltvReadOptions options;
        options.Language = c.Language;
        const TXmltvReadResult result = ReadXmltvMemory(c.Bytes, sink, options);
        EXPECT_EQ(result.Status, c.Status) << result.Error;
        EXPECT_EQ(result.Error.empty(), c.Status == TXmltvReadStatus::Complete) << result.Error;
        EXPECT_EQ(sink.Lines, c.Lines);
    }
}

TEST(XmltvReaderTest, GzipAndPlainFilesReadAlike) {
    test::TempDir folder;
    for (const ReaderCase& c : ReaderCases()) {
        SCOPED_TRACE(c.Name);
        for (bool compressed : {false, true}) {
            // Each case is written once plain and once gzip-compressed, and both copies must give
            // the same status and lines.
            const auto path = folder / (compressed ? "guide.xml.gz" : "guide.xml");
            test::WriteFileBytes(path, compressed ? test::Gzip(c.Bytes) : c.Bytes);
            test::RecordingSink sink;
            TXmltvReadOptions options;
            options.Language = c.Language;
            // -1 marks progress not yet reported; a complete read must end with its last report's
            // done equal to its total.
            std::int64_t lastDone = -1, lastTotal = -1;
            options.OnProgress = [&](std::int64_t done, std::int64_t total) {
                lastDone = done;
                lastTotal = total;
            };
            const TXmltvReadResult result = ReadXmltvFile(path.string(), sink, options);
            EXPECT_EQ(result.Status, c.Status) << compressed;
            EXPECT_EQ(sink.Lines, c.Lines) << compressed;
            if (c.Status == TXmltvReadStatus::Complete) {
                EXPECT_EQ(lastDone, lastTotal) << compressed;
            }
        }
    }
}

// The DOCTYPE declares a general and a parameter entity, both pointing at a file holding SECRET.
// Only the absence of that text in the recorded lines is checked, not the status.
TEST(XmltvReaderTest, ExternalEntitiesAreNeverLoaded) {
    test::TempDir folder;
    test::WriteFileBytes(folder / "secret.txt", "SECRET");
    const std::string bytes = Doc(
        R"(<programme start="20261213120000" stop="20261213130000" channel="a"><title>&ext;</title><desc>&param;</desc></programme>)",
        "<!DOCTYPE tv [<!ENTITY ext SYSTEM \"file://" + (folder / "secret.txt").string() +
            "\"><!ENTITY % p SYSTEM \"file://" + (folder / "secret.txt").string() + "\"> %p;]>\n");
    test::WriteFileBytes(folder / "guide.xml", bytes);
    test::RecordingSink sink;
    ReadXmltvFile((folder / "guide.xml").string(), sink);
    for (const std::string& line : sink.Lines) {
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    }
}

TEST(XmltvReaderTest, MissingFileFailsWithTheSystemsReason) {
    test::RecordingSink sink;
    const TXmltvReadResult result = ReadXmltvFile("/nonexistent/guide.xml", sink);
    EXPECT_EQ(result.Status, TXmltvReadStatus::Failed);
    EXPECT_FALSE(result.Error.empty());
}

TEST(XmltvReaderTest, CancelStopsTheReading) {
    std::string body;
    // Twenty thousand programmes give the reader room to notice the flag well before the end.
    for (int i = 0; i < 20000; ++i) {
        body += R"(<programme start="20261213120000" channel="a"><title>T</title></programme>)";
    }
    std::atomic<bool> cancel{false};
    struct CancellingSink : test::RecordingSink {
        std::atomic<bool>* Flag;
        // The sink raises the cancel flag on the first programme it receives, so the read must
        // stop and report Cancelled before all 20000 are recorded.
        void Programme(TXmltvProgramme&& programme) override {
            test::RecordingSink::Programme(std::move(programme));
            Flag->store(true);
        }
    } sink;
    sink.Flag = &cancel;
    TXmltvReadOptions options;
    options.Cancel = &cancel;
    const TXmltvReadResult result = ReadXmltvMemory(Doc(body), sink, options);
    EXPECT_EQ(result.Status, TXmltvReadStatus::Cancelled);
    EXPECT_LT(sink.Lines.size(), 20000u);
}

} // namespace
} // namespace vistrel
