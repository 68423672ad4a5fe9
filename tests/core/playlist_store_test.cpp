/*
 * Exercises TPlaylistStore and TPlaylistLibrary. The store keeps each opened playlist's bytes as a
 * copy named "<id>.m3u8" in a playlists folder under the data folder, and lists the copies in a
 * playlists.xml index. The library parses those copies into playlists, answers lookups across them
 * and calls OnChanged when its contents change. Each fixture test gets fresh CoreFolders, and the
 * store learns its data folder through a function. The tests check restarts, Replace and Remove,
 * staged copies, failed writes, damaged indexes, ids that point outside the folder, and copies
 * that no longer parse.
 */
#include "core/M3uReader.h"
#include "core/PlaylistLibrary.h"
#include "core/PlaylistStore.h"
#include "platform/MappedFile.h"

#include "CoreTestSupport.h"
#include "PlaylistText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <system_error>

namespace vistrel {
namespace {

using test::CoreFolders;
using test::Describe;
using test::FileSizeLimit;
using test::FixturePath;
using test::FolderEntries;
using test::ReadFileBytes;
using test::WriteFileBytes;

std::string Fixture(const std::string& name) {
    return ReadFileBytes(FixturePath("core/playlists/" + name));
}

class PlaylistStoreTest : public ::testing::Test {
protected:
    // Hands the store its data folder as a function; the lambda holds its own copy of the path,
    // taken when this is called.
    std::function<std::string()> DataFolder() const {
        return [folder = folders_.DataFolder()] { return folder; };
    }
    // The path where the store keeps the copy for an id. Tests read or overwrite these files
    // directly to see or damage what the store wrote.
    std::filesystem::path CopyFile(const std::string& id) const {
        return folders_.DataFile("playlists") / (id + ".m3u8");
    }

    CoreFolders folders_;
};

// What is opened comes back, byte for byte and channel for channel, after the program starts
// again.
TEST_F(PlaylistStoreTest, OpenedPlaylistsComeBackAfterARestart) {
    const std::string sample = Fixture("sample.m3u8");
    const std::string relative = Fixture("relative_crlf.m3u");
    const std::string address = "http://127.0.0.1:1/lists/radio.m3u";
    std::string sampleText;
    std::string relativeText;
    {
        TPlaylistStore store(DataFolder());
        TPlaylistLibrary library(store);
        sampleText =
            Describe(library.Add(ReadM3u(sample, "sample", ""), "/home/me/sample.m3u8", sample, 1765000000));
        relativeText =
            Describe(library.Add(ReadM3u(relative, "127.0.0.1", address), address, relative, 1765000100));
    }
    // Ids are handed out from "1" in the order of adding, and each copy holds the bytes exactly as
    // given.
    EXPECT_EQ(ReadFileBytes(CopyFile("1")), sample);
    EXPECT_EQ(ReadFileBytes(CopyFile("2")), relative);
    // The index starts with a byte-order mark and a declaration. It has no indentation and leaves
    // out fetchedFrom when that is empty.
    EXPECT_EQ(ReadFileBytes(folders_.DataFile("playlists.xml")),
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Playlists>"
              "<playlist><id>1</id><name>sample</name><source>/home/me/sample.m3u8</source>"
              "<fetched>1765000000</fetched></playlist>"
              "<playlist><id>2</id><name>127.0.0.1</name><source>http://127.0.0.1:1/lists/radio.m3u</source>"
              "<fetched>1765000100</fetched></playlist></Playlists>\n");

    TPlaylistStore store(DataFolder());
    TPlaylistLibrary library(store);
    int changes = 0;
    library.OnChanged = [&changes] { ++changes; };
    library.LoadStored();
    // Loading all stored playlists raises OnChanged once, not once per playlist.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(library.Count(), 2);
    EXPECT_EQ(library.StoredOf(0), (TStoredPlaylist{"1", "sample", "/home/me/sample.m3u8", 1765000000, ""}));
    EXPECT_EQ(library.StoredOf(1), (TStoredPlaylist{"2", "127.0.0.1", address, 1765000100, ""}));
    EXPECT_EQ(Describe(library.Items(0)), sampleText);
    // Relative addresses are resolved against the address the copy came from, as when opened.
    EXPECT_EQ(Describe(library.Items(1)), relativeText);
    // One entry of the copy resolves relative to the stored address's folder, the other from its
    // host root.
    EXPECT_NE(relativeText.find("http://127.0.0.1:1/lists/relative/radio.aac"), std::string::npos);
    EXPECT_NE(relativeText.find("http://127.0.0.1:1/abs/stream.ts"), std::string::npos);
}

// Names and sources with the characters XML gives meaning to, spaces at the ends and line breaks
// are stored so that they read back exactly.
TEST_F(PlaylistStoreTest, IndexKeepsAnyTextExactly) {
    // Texts with XML markup characters, spaces at both ends, a line feed, a carriage return and a
    // tab, non-ASCII letters, and a single space.
    const std::string texts[] = {"Tom & Jerry <kids> \"quoted\" 'single'", "  spaced  ", "line\nbreak\r\ttab",
                                 "Ünïcödé 日本語", " "};
    TPlaylistStore store(DataFolder());
    for (const std::string& text : texts) {
        // Every entry also gets a negative fetch time, which must come back as -5.
        store.Add(text, "/tmp/" + text, "http://a/1\n", -5);
    }
    // A second store on the same folder has only the index file to go on, so this checks what was
    // written.
    std::vector<TStoredPlaylist> listed = TPlaylistStore(DataFolder()).List();
    ASSERT_EQ(listed.size(), std::size(texts));
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Entries list in the order they were added.
        EXPECT_EQ(listed[i].name, texts[i]);
        EXPECT_EQ(listed[i].source, "/tmp/" + texts[i]);
        EXPECT_EQ(listed[i].fetchedAt, -5);
    }
}

// Where a downloaded copy really came from is kept beside its source, and only an address's
// download resolves its relative entries there, however the index was edited.
TEST(PlaylistBaseAddress, IsWhereTheCopyCameFromForAnAddressOnly) {
    // The entry's source, the address its copy was downloaded from, and the base address
    // BaseAddressOf must give.
    struct Case {
        const char* source;
        const char* fetchedFrom;
        const char* base;
    };
    // Row by row: with no fetchedFrom, an address source is its own base. An http or https
    // fetchedFrom replaces it, whatever the letter case of the source's scheme. A file:
    // fetchedFrom is ignored. A local path source gives no base, even with a fetchedFrom.
    const Case cases[] = {
        {"http://short.example/tv", "", "http://short.example/tv"},
        {"http://short.example/tv", "https://cdn.example/de/tv.m3u", "https://cdn.example/de/tv.m3u"},
        {"HTTPS://short.example/tv", "http://cdn.example/tv.m3u", "http://cdn.example/tv.m3u"},
        {"http://short.example/tv", "file:///etc/passwd", "http://short.example/tv"},
        {"/home/me/tv.m3u", "http://cdn.example/tv.m3u", ""},
        {"/home/me/tv.m3u", "", ""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.source) + " from " + item.fetchedFrom);
        EXPECT_EQ(BaseAddressOf(TStoredPlaylist{"1", "tv", item.source, 0, item.fetchedFrom}), item.base);
    }
}

TEST_F(PlaylistStoreTest, WhereACopyCameFromIsKeptUntilAReplaceSaysOtherwise) {
    TPlaylistStore store(DataFolder());
    // The fifth argument of Add records where the copy came from; its & must reach the index
    // escaped as &amp; and read back unescaped.
    TStoredPlaylist added = store.Add("tv", "http://short.example/tv", "http://a/1\n", 1, "http://cdn.example/a&b");
    EXPECT_NE(ReadFileBytes(folders_.DataFile("playlists.xml")).find("<fetchedFrom>http://cdn.example/a&amp;b</fetchedFrom>"),
              std::string::npos);
    ASSERT_EQ(store.List().size(), 1u);
    EXPECT_EQ(store.List()[0], added);
    EXPECT_EQ(added.fetchedFrom, "http://cdn.example/a&b");

    // A Replace that names no fetchedFrom clears it, and the element then disappears from the
    // index altogether.
    TStoredPlaylist replaced = store.Replace(added.id, "http://a/2\n", 2);
    EXPECT_EQ(replaced.fetchedFrom, "");
    ASSERT_EQ(store.List().size(), 1u);
    EXPECT_EQ(store.List()[0], replaced);
    EXPECT_EQ(ReadFileBytes(folders_.DataFile("playlists.xml")).find("fetchedFrom"), std::string::npos);
}

TEST_F(PlaylistStoreTest, ReplaceAndRemoveKeepTheFolderTidy) {
    TPlaylistStore store(DataFolder());
    TStoredPlaylist first = store.Add("one", "/a/one.m3u", "http://a/1\n", 10);
    TStoredPlaylist second = store.Add("two", "/a/two.m3u", "http://a/2\n", 20);

    // Replace gives the entry a new id and copy instead of rewriting the old one. It keeps the
    // entry's name and its place before second, and takes the new fetch time.
    TStoredPlaylist replaced = store.Replace(first.id, "http://a/1b\n", 30);
    EXPECT_NE(replaced.id, first.id);
    EXPECT_EQ(replaced.name, "one");
    EXPECT_EQ(replaced.fetchedAt, 30);
    EXPECT_EQ(store.List(), (std::vector<TStoredPlaylist>{replaced, second}));
    EXPECT_EQ(store.ReadCopy(replaced), "http://a/1b\n");
    // Only two copies remain: first's old copy was deleted when Replace took in the new one.
    EXPECT_EQ(FolderEntries(folders_.DataFile("playlists").string() + "/"),
              (std::vector<std::string>{second.id + ".m3u8", replaced.id + ".m3u8"}));

    store.Remove(second.id);
    // Removing an id the index does not hold is ignored without an exception.
    store.Remove("no such id");
    EXPECT_EQ(store.List(), (std::vector<TStoredPlaylist>{replaced}));
    EXPECT_EQ(FolderEntries(folders_.DataFile("playlists").string() + "/"),
              (std::vector<std::string>{replaced.id + ".m3u8"}));
    // Once removed, an id is unknown to Replace, which throws out_of_range. Its copy is gone too,
    // so ReadCopy throws system_error.
    EXPECT_THROW(store.Replace(second.id, "x", 1), std::out_of_range);
    EXPECT_THROW(store.ReadCopy(second), std::system_error);
}

// A copy written ahead on another thread is renamed into place; whatever happens to it, no staged
// file stays behind.
TEST_F(PlaylistStoreTest, StagedCopiesAreTakenInByARenameAndNeverLeftBehind) {
    TPlaylistStore store(DataFolder());
    const std::string folder = store.CopyFolder();
    auto entries = [&folder] { return FolderEntries(folder); };

    // Write puts the bytes into a hidden file in the copy folder, named ".staged.m3u8." plus six
    // letters or digits.
    TStagedPlaylistCopy staged = TStagedPlaylistCopy::Write(folder, "http://a/1\n");
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_TRUE(std::regex_match(entries()[0], std::regex(R"(\.staged\.m3u8\.[A-Za-z0-9]{6})")))
        << entries()[0];
    // Add takes the staged copy by move and renames it into place, so afterwards only the id's
    // copy is in the folder.
    const TStoredPlaylist added = store.Add("one", "/a/one.m3u", std::move(staged), 10);
    EXPECT_EQ(store.List(), (std::vector<TStoredPlaylist>{added}));
    EXPECT_EQ(store.ReadCopy(added), "http://a/1\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{added.id + ".m3u8"}));

    const TStoredPlaylist replaced =
        store.Replace(added.id, TStagedPlaylistCopy::Write(folder, "http://a/2\n"), 20);
    EXPECT_EQ(store.ReadCopy(replaced), "http://a/2\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{replaced.id + ".m3u8"}));

    // Dropped unused, refused for an unknown id, and gone before the store took it in.
    { TStagedPlaylistCopy unused = TStagedPlaylistCopy::Write(folder, "x"); }
    // A Replace refused for an unknown id still removes its staged file, as the entries check
    // below shows.
    EXPECT_THROW(store.Replace("404", TStagedPlaylistCopy::Write(folder, "x"), 1), std::out_of_range);
    TStagedPlaylistCopy vanished = TStagedPlaylistCopy::Write(folder, "http://a/3\n");
    std::filesystem::remove(vanished.Path());
    // A staged file that vanished before Add makes Add throw and leaves the index and folder as
    // they were.
    EXPECT_THROW(store.Add("three", "/a/three.m3u", std::move(vanished), 30), std::system_error);
    EXPECT_EQ(store.List(), (std::vector<TStoredPlaylist>{replaced}));
    EXPECT_EQ(entries(), (std::vector<std::string>{replaced.id + ".m3u8"}));

    // A full disk leaves nothing.
    {
        // With FileSizeLimit(1000), the 5000-byte Write fails as on a full disk; it must throw and
        // leave no partial file.
        FileSizeLimit limit(1000);
        EXPECT_THROW(TStagedPlaylistCopy::Write(folder, std::string(5000, 'x')), std::system_error);
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{replaced.id + ".m3u8"}));

    // What a run that stopped left behind goes at the next start once it is a minute old; a copy
    // still being staged stays.
    TStagedPlaylistCopy fresh = TStagedPlaylistCopy::Write(folder, "fresh");
    // A file named like a staged copy, as a stopped run would leave it, dated five minutes back.
    const std::string left = folder + "/.staged.m3u8.Ab12Cd";
    WriteFileBytes(left, "left");
    std::filesystem::last_write_time(left,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    // LoadStored deletes the staged file older than a minute but keeps fresh, which was written
    // just now.
    TPlaylistLibrary(store).LoadStored();
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(fresh.Path()));
}

// A copy left behind by a run that stopped between the copy and the index is not taken over.
TEST_F(PlaylistStoreTest, ACopyNoIndexNamesIsNotReused) {
    // A copy for id 1 exists on disk while no index names it.
    std::filesystem::create_directories(folders_.DataFile("playlists"));
    WriteFileBytes(CopyFile("1"), "left over");
    TPlaylistStore store(DataFolder());
    TStoredPlaylist added = store.Add("new", "/a/new.m3u", "http://a/1\n", 1);
    // The store passes over the id whose file already exists instead of overwriting it.
    EXPECT_EQ(added.id, "2");
    EXPECT_EQ(ReadFileBytes(CopyFile("1")), "left over");
}

// A disk that is full leaves every earlier file as it was, and no new file behind.
TEST_F(PlaylistStoreTest, AFailedWriteChangesNothing) {
    TPlaylistStore store(DataFolder());
    TPlaylistLibrary library(store);
    const std::string small = "#EXTINF:-1,Small\nhttp://a/1\n";
    library.Add(ReadM3u(small, "small", ""), "/a/small.m3u", small, 100);
    const std::string index = ReadFileBytes(folders_.DataFile("playlists.xml"));
    // About 200 KB, far larger than the small copy and the index.
    const std::string large = "#EXTINF:-1,Large\nhttp://a/" + std::string(200000, 'x') + "\n";

    struct FailingCase {
        const char* label;
        rlim_t limit;
    };
    // The copy fails; the copy is written but the index fails.
    const FailingCase cases[] = {{"copy", 1000}, {"index", large.size() + 10}};
    for (const FailingCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        // The source alone holds limit characters, so an index naming it is always larger than the
        // limit.
        std::string longSource = "/a/" + std::string(entry.limit, 's') + ".m3u";
        int changes = 0;
        library.OnChanged = [&changes] { ++changes; };
        {
            FileSizeLimit limit(entry.limit);
            // Both Add and Replace must throw system_error and leave the library as it was.
            EXPECT_THROW(library.Add(ReadM3u(large, "large", ""), longSource, large, 200), std::system_error);
            EXPECT_THROW(
                library.Replace(0, ReadM3u(large, "large", ""), large + std::string(entry.limit, '#'), 200),
                std::system_error);
        }
        // Nothing changed. OnChanged did not fire, and the small playlist is still loaded with its
        // old fetch time. The index bytes are unchanged, and only its copy is in the folder.
        EXPECT_EQ(changes, 0);
        ASSERT_EQ(library.Count(), 1);
        EXPECT_EQ(library.Items(0).Groups(0).Items(0).Name(), "Small");
        EXPECT_EQ(library.StoredOf(0).fetchedAt, 100);
        EXPECT_EQ(ReadFileBytes(folders_.DataFile("playlists.xml")), index);
        EXPECT_EQ(FolderEntries(folders_.DataFile("playlists").string() + "/"),
                  (std::vector<std::string>{"1.m3u8"}));
        EXPECT_EQ(ReadFileBytes(CopyFile("1")), small);
    }
}

// An index the program cannot read is copied aside before the next write replaces it, like the
// user's other files; reading it gives nothing rather than a guess.
TEST_F(PlaylistStoreTest, AnUnreadableIndexIsKeptAside) {
    const std::string damaged = "<Playlists><playlist><id>1</id><name>cut off";
    WriteFileBytes(folders_.DataFile("playlists.xml"), damaged);
    TPlaylistStore store(DataFolder());
    // A damaged index lists nothing rather than the entries it might have held.
    EXPECT_TRUE(store.List().empty());
    // This Add writes the first new index, so the damaged file has to be kept aside before that.
    store.Add("new", "/a/new.m3u", "http://a/1\n", 1);
    ASSERT_EQ(store.List().size(), 1u);

    std::vector<std::string> entries = FolderEntries(folders_.DataFolder());
    // Exactly three entries: the copy folder, the new index, and the damaged file under a name
    // ending in eight digits, a dash and six digits.
    ASSERT_EQ(entries.size(), 3u) << ::testing::PrintToString(entries);
    EXPECT_EQ(entries[0], "playlists");
    EXPECT_EQ(entries[1], "playlists.xml");
    EXPECT_TRUE(std::regex_match(entries[2], std::regex(R"(playlists\.xml\.unreadable-[0-9]{8}-[0-9]{6})")))
        << entries[2];
    EXPECT_EQ(ReadFileBytes(folders_.DataFile(entries[2])), damaged);
}

// Entries whose id could name a file outside the folder are not followed.
TEST_F(PlaylistStoreTest, IdsFromTheIndexNeverLeaveTheFolder) {
    // A copy in the data folder, one level above the playlists folder, which the id "../secret"
    // would reach.
    WriteFileBytes(folders_.DataFile("secret.m3u8"), "http://a/secret\n");
    WriteFileBytes(
        folders_.DataFile("playlists.xml"),
        "<Playlists><playlist><id>../secret</id><name>x</name><source>/a/x.m3u</source>"
        "<fetched>1</fetched></playlist><playlist><id>7</id><name>ok</name><source>/a/ok.m3u</source>"
        "<fetched>2</fetched></playlist></Playlists>");
    TPlaylistStore store(DataFolder());
    // List drops the entry with that id and keeps the ordinary one.
    EXPECT_EQ(store.List(), (std::vector<TStoredPlaylist>{{"7", "ok", "/a/ok.m3u", 2, ""}}));
    // Reading or mapping the copy for that id fails even when asked for directly, and the mapping
    // stays empty.
    EXPECT_THROW(store.ReadCopy(TStoredPlaylist{"../secret", "x", "/a/x.m3u", 1, ""}), std::system_error);
    platform::TMappedFile mapped;
    EXPECT_FALSE(store.MapCopy(TStoredPlaylist{"../secret", "x", "/a/x.m3u", 1, ""}, mapped));
    EXPECT_TRUE(mapped.Bytes().empty());
}

TEST_F(PlaylistStoreTest, OpeningASourceAgainReplacesItInPlace) {
    TPlaylistStore store(DataFolder());
    TPlaylistLibrary library(store);
    const std::string first = "#EXTINF:-1,First\nhttp://a/1\n";
    const std::string other = "#EXTINF:-1,Other\nhttp://a/9\n";
    const std::string second = "#EXTINF:-1,Second\nhttp://a/2\n";
    library.Add(ReadM3u(first, "list", ""), "/a/list.m3u", first, 1);
    library.Add(ReadM3u(other, "other", ""), "/a/other.m3u", other, 1);
    int changes = 0;
    library.OnChanged = [&changes] { ++changes; };
    // A second Add with the source "/a/list.m3u" replaces entry 0 in place. The same object comes
    // back, OnChanged fires once and the count stays two.
    TPlaylist& again = library.Add(ReadM3u(second, "list", ""), "/a/list.m3u", second, 2);

    EXPECT_EQ(changes, 1);
    ASSERT_EQ(library.Count(), 2);
    EXPECT_EQ(&library.Items(0), &again);
    EXPECT_EQ(library.IndexOfSource("/a/list.m3u"), 0);
    EXPECT_EQ(again.Groups(0).Items(0).Name(), "Second");
    EXPECT_EQ(library.StoredOf(0).fetchedAt, 2);
    std::vector<TStoredPlaylist> stored = store.List();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], library.StoredOf(0));
    EXPECT_EQ(store.ReadCopy(stored[0]), second);
    // Still two copies: the replaced entry's old copy was removed.
    EXPECT_EQ(FolderEntries(folders_.DataFile("playlists").string() + "/").size(), 2u);
}

// A copy that no longer reads as a playlist, is empty, is a folder or is gone, is skipped at start
// and left where it is.
TEST_F(PlaylistStoreTest, CopiesThatNoLongerReadAreSkippedNotDeleted) {
    {
        TPlaylistStore store(DataFolder());
        // These get ids 1 to 5 in order, which the CopyFile calls below rely on.
        store.Add("broken", "/a/broken.m3u", "http://a/1\n", 1);
        store.Add("gone", "/a/gone.m3u", "http://a/2\n", 1);
        store.Add("good", "/a/good.m3u", "#EXTINF:-1,Good\nhttp://a/3\n", 1);
        store.Add("empty", "/a/empty.m3u", "http://a/4\n", 1);
        store.Add("folder", "/a/folder.m3u", "http://a/5\n", 1);
    }
    // Copy 1 becomes a page that is no playlist, copy 2 is deleted, copy 4 is emptied and copy 5
    // becomes a folder.
    WriteFileBytes(CopyFile("1"), "<html>error page</html>");
    std::filesystem::remove(CopyFile("2"));
    WriteFileBytes(CopyFile("4"), "");
    std::filesystem::remove(CopyFile("5"));
    std::filesystem::create_directory(CopyFile("5"));
    TPlaylistStore store(DataFolder());
    TPlaylistLibrary library(store);
    library.LoadStored();
    // Only good loads, yet the index still lists all five entries and the broken copy keeps its
    // bytes.
    ASSERT_EQ(library.Count(), 1);
    EXPECT_EQ(library.StoredOf(0).name, "good");
    EXPECT_EQ(Describe(library.Items(0)), Describe(*ReadM3u("#EXTINF:-1,Good\nhttp://a/3\n", "good", "")));
    EXPECT_EQ(store.List().size(), 5u);
    EXPECT_EQ(ReadFileBytes(CopyFile("1")), "<html>error page</html>");
}

TEST_F(PlaylistStoreTest, LibraryFindsExtrasAndHeadersAcrossPlaylists) {
    TPlaylistStore store(DataFolder());
    TPlaylistLibrary library(store);
    const std::string sample = Fixture("sample.m3u8");
    // Its second link also appears in the sample fixture, which shows whose headers win for a link
    // both playlists hold.
    const std::string second =
        "#EXTINF:-1 tvg-id=\"x\",X\nhttp://127.0.0.1:1/live/x.ts\n"
        "#EXTINF:-1 user-agent=\"Later\",Same link\nhttp://127.0.0.1:1/live/sport-two.m3u8\n";
    library.Add(ReadM3u(sample, "sample", ""), "/a/sample.m3u8", sample, 1);
    library.Add(ReadM3u(second, "second", ""), "/a/second.m3u", second, 1);

    const TChannel& x = library.Items(1).Groups(0).Items(0);
    // InfoOf finds the channel object the library holds, but not a TChannel built separately with
    // the same name and link.
    ASSERT_TRUE(library.InfoOf(x).has_value());
    EXPECT_EQ(library.InfoOf(x)->tvgId, "x");
    EXPECT_FALSE(library.InfoOf(TChannel("X", "http://127.0.0.1:1/live/x.ts")).has_value());

    const TStreamHeaders sport{"TestAgent/2.0", "http://127.0.0.1:1/sport/", ""};
    const TStreamHeaders suffix{"Suffix Agent", "http://127.0.0.1:1/", ""};
    // The playlist added first supplies the headers for a shared link. A link known with no
    // headers gives empty headers, and an unknown link gives nullopt.
    EXPECT_EQ(library.HeadersForLink("http://127.0.0.1:1/live/sport-two.m3u8"), sport);
    EXPECT_EQ(library.HeadersForLink("http://127.0.0.1:1/live/ungrouped.ts"), suffix);
    EXPECT_EQ(library.HeadersForLink("http://127.0.0.1:1/live/x.ts"), TStreamHeaders{});
    EXPECT_EQ(library.HeadersForLink("http://127.0.0.1:1/live/nowhere.ts"), std::nullopt);

    // With sample removed, the second playlist's user agent applies to the shared link, and the
    // store forgets the removed entry as well.
    library.Remove(0);
    EXPECT_EQ(library.HeadersForLink("http://127.0.0.1:1/live/sport-two.m3u8"),
              (TStreamHeaders{"Later", "", ""}));
    ASSERT_EQ(store.List().size(), 1u);
    EXPECT_EQ(store.List()[0].name, "second");
}

} // namespace
} // namespace vistrel
