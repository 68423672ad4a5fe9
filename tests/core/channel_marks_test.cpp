/*
 * Tests the store that ties a channel address to a reason and a time. Set and Clear change it in
 * memory and report each change through OnChanged. Save writes the file only when something has
 * changed since the last successful write, and Load reads a file back, skipping what it cannot
 * use. Each case works in its own CoreFolders, so no file carries over from one case to the next.
 * A store made without a path keeps its marks only in memory, and Save still reports success.
 */
#include "core/ChannelMarks.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using test::CoreFolders;
using test::ReadFileBytes;
using test::WriteFileBytes;

// The bytes every written file starts with, ahead of the root element, using the same CRLF line
// ends as the rest of the expected text.
const std::string kDeclaration = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

TEST(ChannelMarksFile, IsWrittenOrderedByAddressAndReadsBackTheSame) {
    CoreFolders folders;
    const std::string path = folders.DataFile("marks.xml").string();
    TChannelMarks marks(path);
    // The marks are set out of address order, yet the expected file lists a, then b, then c, so
    // Save sorts them by address.
    marks.Set("http://b.example/live", {"HTTP 404", 1765580000});
    // The ampersand and angle brackets in the address come out as entities, and so does the
    // apostrophe in the reason.
    marks.Set("http://a.example/tv?x=1&y=<2>", {"Couldn't connect to server", 1765580123});
    // An empty reason is written as a self-closing element, and a time of zero is still written.
    marks.Set("http://c.example/", {"", 0});
    ASSERT_TRUE(marks.Save());

    EXPECT_EQ(ReadFileBytes(path),
              kDeclaration +
                  "<marks>\r\n"
                  "  <mark>\r\n    <link>http://a.example/tv?x=1&amp;y=&lt;2&gt;</link>\r\n"
                  "    <reason>Couldn&apos;t connect to server</reason>\r\n    <time>1765580123</time>\r\n"
                  "  </mark>\r\n"
                  "  <mark>\r\n    <link>http://b.example/live</link>\r\n    <reason>HTTP 404</reason>\r\n"
                  "    <time>1765580000</time>\r\n  </mark>\r\n"
                  "  <mark>\r\n    <link>http://c.example/</link>\r\n    <reason/>\r\n    <time>0</time>\r\n"
                  "  </mark>\r\n"
                  "</marks>\r\n");

    // A fresh store on the same path must turn the entities back into the exact address and
    // reason.
    TChannelMarks again(path);
    again.Load();
    ASSERT_EQ(again.Count(), 3u);
    ASSERT_NE(again.Find("http://a.example/tv?x=1&y=<2>"), nullptr);
    EXPECT_EQ(*again.Find("http://a.example/tv?x=1&y=<2>"),
              (TChannelMark{"Couldn't connect to server", 1765580123}));
    EXPECT_EQ(*again.Find("http://b.example/live"), (TChannelMark{"HTTP 404", 1765580000}));
    EXPECT_EQ(*again.Find("http://c.example/"), (TChannelMark{"", 0}));
    // Addresses are told apart exactly.
    EXPECT_EQ(again.Find("http://B.example/live"), nullptr);

    // The last mark cleared leaves an empty file, not a missing one.
    for (const char* link : {"http://a.example/tv?x=1&y=<2>", "http://b.example/live", "http://c.example/"}) {
        EXPECT_TRUE(again.Clear(link));
    }
    // Clearing an address that holds no mark returns false, and as the next test shows, it counts
    // as no change.
    EXPECT_FALSE(again.Clear("http://b.example/live"));
    ASSERT_TRUE(again.Save());
    // With every mark cleared, the root element stays and is written empty on one line.
    EXPECT_EQ(ReadFileBytes(path), kDeclaration + "<marks></marks>\r\n");
}

// Loading a missing file and then saving writes nothing; the file appears only after a Set.
TEST(ChannelMarksFile, IsWrittenOnlyWhenSomethingChanged) {
    CoreFolders folders;
    const std::filesystem::path path = folders.DataFile("marks.xml");
    TChannelMarks marks(path.string());
    marks.Load();
    ASSERT_TRUE(marks.Save());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(marks.Clear("http://never.example/"));
    ASSERT_TRUE(marks.Save());
    EXPECT_FALSE(std::filesystem::exists(path));
    marks.Set("http://a.example/", {"gone", 5});
    ASSERT_TRUE(marks.Save());
    EXPECT_TRUE(std::filesystem::exists(path));
}

struct DamageCase {
    const char* label;
    std::string file;
    // Only membership is checked, so the order of this list does not matter.
    std::vector<std::string> links; // the marks read, in any order
};

TEST(ChannelMarksFile, IsReadTolerantly) {
    // A file that fails to parse gives no marks at all, even when a whole mark came before the
    // cut.
    const DamageCase cases[] = {
        {"no file", "", {}},
        {"not XML at all", "\x01\x02garbage", {}},
        {"cut off in the middle",
         "<marks><mark><link>http://a/</link><reason>x</reason></mark><mark><li",
         {}},
        {"letter case of names ignored, any root",
         "<Zeichen><MARK><Link>http://a/</Link><Reason>r</Reason><TIME>7</TIME></MARK></Zeichen>",
         {"http://a/"}},
        {"a mark without an address is skipped",
         "<marks><mark><reason>r</reason></mark><mark><link></link></mark>"
         "<mark><link>http://b/</link></mark></marks>",
         {"http://b/"}},
        {"a time that is no number reads as none",
         "<marks><mark><link>http://c/</link><time>yesterday</time></mark></marks>",
         {"http://c/"}},
        {"the first mark of an address counts",
         "<marks><mark><link>http://d/</link><reason>first</reason></mark>"
         "<mark><link>http://d/</link><reason>second</reason></mark></marks>",
         {"http://d/"}},
    };
    for (const DamageCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        CoreFolders folders;
        const std::string path = folders.DataFile("marks.xml").string();
        // An empty text stands for the file not being created at all, which is the "no file" case.
        if (!entry.file.empty()) {
            WriteFileBytes(path, entry.file);
        }
        TChannelMarks marks(path);
        marks.Load();
        EXPECT_EQ(marks.Count(), entry.links.size());
        for (const std::string& link : entry.links) {
            EXPECT_NE(marks.Find(link), nullptr) << link;
        }
    }

    CoreFolders folders;
    const std::string path = folders.DataFile("marks.xml").string();
    WriteFileBytes(path, "<marks><mark><link>http://c/</link><reason>r</reason><time>-5</time></mark>"
                         "<mark><link>http://d/</link><reason>first</reason><time>9</time></mark>"
                         "<mark><link>http://d/</link><reason>second</reason></mark></marks>");
    TChannelMarks marks(path);
    marks.Load();
    EXPECT_EQ(*marks.Find("http://c/"), (TChannelMark{"r", 0}));
    EXPECT_EQ(*marks.Find("http://d/"), (TChannelMark{"first", 9}));
}

TEST(ChannelMarksFile, AFailedWriteKeepsTheOldFileAndTheChangeForLater) {
    CoreFolders folders;
    const std::string path = folders.DataFile("marks.xml").string();
    TChannelMarks marks(path);
    marks.Set("http://a/", {"first", 1});
    ASSERT_TRUE(marks.Save());
    const std::string before = ReadFileBytes(path);

    marks.Set("http://b/", {"second", 2});
    {
        // While `full` lives, a write may not exceed the old file's size plus 10 bytes, which the
        // file with two marks does, so Save fails.
        test::FileSizeLimit full(before.size() + 10);
        EXPECT_FALSE(marks.Save());
    }
    // The failed Save must leave the old bytes on disk.
    EXPECT_EQ(ReadFileBytes(path), before);
    // The change is still to be written.
    ASSERT_TRUE(marks.Save());
    TChannelMarks again(path);
    again.Load();
    EXPECT_EQ(again.Count(), 2u);
}

TEST(ChannelMarks, TellEveryChangeOfAnAddress) {
    TChannelMarks marks;
    std::vector<std::string> changed;
    // OnChanged fires for each Set, even a repeat on the same address, and for a Clear that
    // removed a mark, but not for a Clear that found nothing: three calls in all.
    marks.OnChanged = [&changed](const std::string& link) { changed.push_back(link); };
    marks.Set("http://a/", {"r", 1});
    marks.Set("http://a/", {"s", 2});
    EXPECT_TRUE(marks.Clear("http://a/"));
    EXPECT_FALSE(marks.Clear("http://a/"));
    EXPECT_EQ(changed, (std::vector<std::string>{"http://a/", "http://a/", "http://a/"}));
    // In memory only: nothing to write, and saving succeeds.
    marks.Set("http://b/", {"r", 1});
    EXPECT_TRUE(marks.Save());
}

} // namespace
} // namespace vistrel
