/*
 * Checks ReadM3u, which turns the bytes of an M3U playlist into a TPlaylist of channel groups,
 * along with ResolveAddress and PlaylistNameFor. Results are compared as text made by Describe:
 * optional skipped-count and guide lines, then each group as "[name]" followed by "name = address"
 * lines. Those lines carry the entry's extras, such as id, logo, tvg-name and agent, referrer and
 * origin headers. Several tests build the same lines at many lengths and vector levels, because
 * the reader scans in blocks of bytes and must give one result wherever a boundary falls. Bytes
 * that are no playlist make ReadM3u throw EPlaylistFormat with a reason.
 */
#include "core/M3uReader.h"

#include "PlaylistText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vistrel {
namespace {

using test::Describe;

// One case of the table below: a trace label, the playlist bytes, the base address, and the
// Describe text that must come of them.
struct ReadingCase {
    const char* label;
    std::string bytes;
    std::string base; // the address the bytes came from; empty for a local file
    std::string expected;
};

// Every reading rule, each case a small playlist and what must come of it. The playlist is named
// "list", which names the group of entries without one.
TEST(M3uReader, ReadsEveryRuleOfTheFormat) {
    // Long enough to pass 2,000 characters, to show that an address of that length is kept whole
    // rather than cut or refused.
    const std::string longPath(2100, 'p');
    // The table covers these rules. The #EXTM3U line is optional. group-title names the group and
    // may list several split at ';', putting the entry in each. Values may be double-quoted,
    // single-quoted or bare. The name starts after the first comma outside quotes. Headers may
    // come from the address's | suffix, #EXTVLCOPT lines or #EXTINF attributes, and the earlier
    // source wins when they disagree. Only the listed schemes are kept, and every other address is
    // counted as skipped.
    const ReadingCase cases[] = {
        {"a plain entry", "#EXTM3U\n#EXTINF:-1,One\nhttp://a/1\n", "", "[list]\nOne = http://a/1\n"},
        {"no #EXTM3U line", "#EXTINF:-1,One\nhttp://a/1\n", "", "[list]\nOne = http://a/1\n"},
        {"byte-order mark and CR LF",
         "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:-1,One\r\nhttp://a/1\r\n#EXTINF:-1,Two\r\nhttp://a/2", "",
         "[list]\nOne = http://a/1\nTwo = http://a/2\n"},
        {"carriage returns alone", "#EXTM3U\r#EXTINF:-1,One\rhttp://a/1\r#EXTINF:-1,Two\rhttp://a/2\r", "",
         "[list]\nOne = http://a/1\nTwo = http://a/2\n"},
        {"line endings mixed", "#EXTM3U\n#EXTINF:-1,One\r\nhttp://a/1\r#EXTINF:-1,Two\nhttp://a/2\r\n", "",
         "[list]\nOne = http://a/1\nTwo = http://a/2\n"},
        {"invalid UTF-8 replaced",
         "#EXTINF:-1,Caf\xE9 \xC3\xA9\xF0\x9F\x93\xBA \xE2\x82\nhttp://a/1\n#EXTINF:-1,\xED\xA0\x80 \xC0\xAF "
         "end\nhttp://a/2\n",
         "",
         "[list]\nCaf\xEF\xBF\xBD \xC3\xA9\xF0\x9F\x93\xBA \xEF\xBF\xBD = http://a/1\n"
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD end = http://a/2\n"},
        {"empty and unknown lines skipped",
         "#EXTM3U\n\n  \n#PLAYLIST:Mine\n# a comment\n#EXTINF:-1,One\n\n#EXT-X-FOO:1\nhttp://a/1\n\n", "",
         "[list]\nOne = http://a/1\n"},
        {"guide address from url-tvg",
         "#EXTM3U url-tvg=\"http://g/guide.xml\" tvg-shift=1\n#EXTINF:-1,One\nhttp://a/1\n", "",
         "guide http://g/guide.xml\n[list]\nOne = http://a/1\n"},
        {"guide address from x-tvg-url",
         "#EXTM3U x-tvg-url='http://g/x.xml.gz'\n#EXTINF:-1,One\nhttp://a/1\n", "",
         "guide http://g/x.xml.gz\n[list]\nOne = http://a/1\n"},
        {"several guide addresses, each once, and a comma inside one",
         "#EXTM3U x-tvg-url=\"http://g/a.xml, https://g/b.xml.gz,,http://g/a.xml,http://g/c?ids=1,2 ,\"\n"
         "#EXTINF:-1,One\nhttp://a/1\n",
         "",
         "guide http://g/a.xml\nguide https://g/b.xml.gz\nguide http://g/c?ids=1,2\n"
         "[list]\nOne = http://a/1\n"},
        {"durations present, -1, missing",
         "#EXTINF:0,A\nhttp://a/1\n#EXTINF:10.5 tvg-id=\"b\",B\nhttp://a/2\n"
         "#EXTINF:,C\nhttp://a/3\n#EXTINF:tvg-id=\"d\",D\nhttp://a/4\n#EXTINF: -1 ,E\nhttp://a/5\n",
         "",
         "[list]\nA = http://a/1\nB = http://a/2 id=b\nC = http://a/3\nD = http://a/4 id=d\nE = "
         "http://a/5\n"},
        {"attributes quoted three ways",
         "#EXTINF:-1 tvg-id=\"one.id\" tvg-name='One Name' tvg-logo=http://l/1.png "
         "group-title=News,One\nhttp://a/1\n",
         "", "[News]\nOne = http://a/1 id=one.id tvg-name=One Name logo=http://l/1.png\n"},
        {"attribute names in any case", "#EXTINF:-1 TVG-ID=\"x\" Group-Title=\"G\",One\nhttp://a/1\n", "",
         "[G]\nOne = http://a/1 id=x\n"},
        {"name after the first comma outside quotes",
         "#EXTINF:-1 tvg-name=\"A, B\" group-title=\"X, Y\",Name, with, commas\nhttp://a/1\n", "",
         "[X, Y]\nName, with, commas = http://a/1 tvg-name=A, B\n"},
        {"quotes of the other kind inside a value",
         "#EXTINF:-1 tvg-name=\"O'Brien TV\",O'Brien\nhttp://a/1\n", "",
         "[list]\nO'Brien = http://a/1 tvg-name=O'Brien TV\n"},
        {"a quote never closed", "#EXTINF:-1 tvg-id=\"broken group-title=G,Name\nhttp://a/1\n", "",
         "[G]\nName = http://a/1 id=broken\n"},
        {"without a name: tvg-name, then the address",
         "#EXTINF:-1 tvg-name=\"From Tvg\",\nhttp://a/1\n#EXTINF:-1 tvg-id=\"x\"\nhttp://a/2\n", "",
         "[list]\nFrom Tvg = http://a/1 tvg-name=From Tvg\nhttp://a/2 = http://a/2 id=x\n"},
        {"group-title split at ;",
         "#EXTINF:-1 group-title=\"News;Sport\",One\nhttp://a/1\n#EXTINF:-1 group-title=\"Sport ; "
         "News;News\",Two\nhttp://a/2\n"
         "#EXTINF:-1 group-title=\" ; ;\",Three\nhttp://a/3\n#EXTINF:-1 group-title=\"\",Four\nhttp://a/4\n",
         "",
         "[News]\nOne = http://a/1\nTwo = http://a/2\n[Sport]\nOne = http://a/1\nTwo = http://a/2\n"
         "[list]\nThree = http://a/3\nFour = http://a/4\n"},
        {"groups in order of first appearance, entries in file order",
         "#EXTINF:-1 group-title=\"B\",b1\nhttp://a/1\n#EXTINF:-1,n1\nhttp://a/2\n#EXTINF:-1 "
         "group-title=\"A\",a1\nhttp://a/3\n"
         "#EXTINF:-1 group-title=\"B\",b2\nhttp://a/4\n#EXTINF:-1 group-title=\"A\",a2\nhttp://a/5\n",
         "",
         "[B]\nb1 = http://a/1\nb2 = http://a/4\n[list]\nn1 = http://a/2\n[A]\na1 = http://a/3\na2 = "
         "http://a/5\n"},
        {"group names are exact",
         "#EXTINF:-1 group-title=\"News\",One\nhttp://a/1\n#EXTINF:-1 group-title=\"news\",Two\nhttp://a/2\n",
         "", "[News]\nOne = http://a/1\n[news]\nTwo = http://a/2\n"},
        {"#EXTGRP for the next entry when it has no group-title",
         "#EXTINF:-1,One\n#EXTGRP:Movies\nhttp://a/1\n#EXTGRP:Ignored\n#EXTINF:-1 "
         "group-title=\"Kids\",Two\nhttp://a/2\n"
         "#EXTINF:-1,Three\nhttp://a/3\n",
         "", "[Movies]\nOne = http://a/1\n[Kids]\nTwo = http://a/2\n[list]\nThree = http://a/3\n"},
        {"#EXTVLCOPT headers for the next address only",
         "#EXTINF:-1,One\n#EXTVLCOPT:http-user-agent=Agent/1.0 (X11; "
         "Linux)\n#EXTVLCOPT:http-referrer=http://r/\n"
         "#EXTVLCOPT:http-origin=http://o\n#EXTVLCOPT:network-caching=1000\nhttp://a/"
         "1\n#EXTINF:-1,Two\nhttp://a/2\n"
         "#EXTVLCOPT:http-user-agent=Before\n#EXTINF:-1,Three\nhttp://a/3\n",
         "",
         "[list]\nOne = http://a/1 agent=Agent/1.0 (X11; Linux) referrer=http://r/ origin=http://o\n"
         "Two = http://a/2\nThree = http://a/3 agent=Before\n"},
        {"| suffix headers for that address only",
         "#EXTINF:-1,One\nhttp://a/1.m3u8|User-Agent=Mozilla%2F5.0%20X&Referer=http://r/&Origin=http://o\n"
         "#EXTINF:-1,Two\nhttp://a/2 | user-agent=Plain Agent 100%\nhttp://a/3\n",
         "",
         "[list]\nOne = http://a/1.m3u8 agent=Mozilla/5.0 X referrer=http://r/ origin=http://o\n"
         "Two = http://a/2 agent=Plain Agent 100%\nhttp://a/3 = http://a/3\n"},
        {"| suffix headers each behind a | of their own, or mixed with &",
         "http://a/1|Referer=http://r/|User-Agent=UA%201\n"
         "http://a/2|User-Agent=UA2&Referer=http://r2/|Origin=http://o\n",
         "",
         "[list]\nhttp://a/1 = http://a/1 agent=UA 1 referrer=http://r/\n"
         "http://a/2 = http://a/2 agent=UA2 referrer=http://r2/ origin=http://o\n"},
        {"| suffix escapes of control characters and bad UTF-8 kept harmless",
         "http://a/1|User-Agent=A%0D%0AX-Injected: 1%00&Referer=http://r/%C3%A9%FF\n", "",
         "[list]\nhttp://a/1 = http://a/1 agent=A%0D%0AX-Injected: 1%00 "
         "referrer=http://r/\xC3\xA9\xEF\xBF\xBD\n"},
        {"control characters in headers become spaces",
         "#EXTVLCOPT:http-user-agent=A\x01"
         "B\tC\x7F\nhttp://a/1|Referer=http://r/\x1Fx\n",
         "", "[list]\nhttp://a/1 = http://a/1 agent=A B C  referrer=http://r/ x\n"},
        {"#EXTINF header attributes",
         "#EXTINF:-1 http-user-agent=\"UA1\" http-referrer=\"http://r1/\",One\nhttp://a/1\n"
         "#EXTINF:-1 user-agent=\"UA2\" referrer=\"http://r2/\",Two\nhttp://a/2\n",
         "",
         "[list]\nOne = http://a/1 agent=UA1 referrer=http://r1/\nTwo = http://a/2 agent=UA2 "
         "referrer=http://r2/\n"},
        {"the address's suffix before #EXTVLCOPT before #EXTINF",
         "#EXTINF:-1 http-user-agent=\"Info\" http-referrer=\"http://info/\" "
         ",One\n#EXTVLCOPT:http-user-agent=Option\n"
         "#EXTVLCOPT:http-origin=http://option\nhttp://a/1|User-Agent=Suffix\n",
         "", "[list]\nOne = http://a/1 agent=Suffix referrer=http://info/ origin=http://option\n"},
        {"address lines without #EXTINF", "http://a/1\n#EXTINF:-1,Two\nhttp://a/2\nrtsp://cam/live\n", "",
         "[list]\nhttp://a/1 = http://a/1\nTwo = http://a/2\nrtsp://cam/live = rtsp://cam/live\n"},
        {"an #EXTINF without address is replaced by the next",
         "#EXTINF:-1 tvg-id=\"lost\",Lost\n#EXTINF:-1,Kept\nhttp://a/1\n", "", "[list]\nKept = http://a/1\n"},
        {"spaces around addresses and names trimmed", "#EXTINF:-1 ,   Spaced Name \t\n \t http://a/1  \t\n",
         "", "[list]\nSpaced Name = http://a/1\n"},
        {"relative addresses against the playlist's address",
         "#EXTINF:-1,A\nstream/a.m3u8\n#EXTINF:-1,B\n/root/b.ts\n#EXTINF:-1,C\n../up/"
         "c.ts?x=1\n#EXTINF:-1,D\n//cdn.host/d.ts\n"
         "#EXTINF:-1,E\nhttp://other/e.ts\n",
         "https://host:8080/lists/tv/list.m3u?token=1",
         "[list]\nA = https://host:8080/lists/tv/stream/a.m3u8\nB = https://host:8080/root/b.ts\n"
         "C = https://host:8080/lists/up/c.ts?x=1\nD = https://cdn.host/d.ts\nE = http://other/e.ts\n"},
        {"relative addresses of a local file skipped",
         "#EXTINF:-1,A\nstream/a.m3u8\n#EXTINF:-1,B\nhttp://a/1\n", "",
         "skipped 1\n[list]\nB = http://a/1\n"},
        {"an address of 2,100 characters", "#EXTINF:-1,Long\nhttp://a/" + longPath + "\n", "",
         "[list]\nLong = http://a/" + longPath + "\n"},
        {"accepted schemes in any case, others skipped",
         "HTTP://a/1\nhttps://a/2\nrtmp://a/3\nRTSP://a/4\nudp://@239.0.0.1:1234\nrtp://239.0.0.2:5004\nmms:/"
         "/a/7\nmmsh://a/8\n"
         "file:///home/x.ts\nftp://a/9\nC:\\videos\\x.ts\njavascript:alert(1)\nhttpx://a/10\nhttp:/a/11\n",
         "",
         "skipped 6\n[list]\nHTTP://a/1 = HTTP://a/1\nhttps://a/2 = https://a/2\nrtmp://a/3 = rtmp://a/3\n"
         "RTSP://a/4 = RTSP://a/4\nudp://@239.0.0.1:1234 = udp://@239.0.0.1:1234\n"
         "rtp://239.0.0.2:5004 = rtp://239.0.0.2:5004\nmms://a/7 = mms://a/7\nmmsh://a/8 = mmsh://a/8\n"},
        {"a skipped entry takes its #EXTINF along",
         "#EXTINF:-1 group-title=\"G\",Gone\nfile:///x.ts\nhttp://a/1\n", "",
         "skipped 1\n[list]\nhttp://a/1 = http://a/1\n"},
    };
    // Each case is read on its own without choosing a vector level. ASSERT_NE ends a case before
    // Describe could dereference a null playlist.
    for (const ReadingCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        std::unique_ptr<TPlaylist> playlist = ReadM3u(entry.bytes, "list", entry.base);
        ASSERT_NE(playlist, nullptr);
        EXPECT_EQ(Describe(*playlist), entry.expected);
    }
}

// Line ends and bytes outside ASCII are found in blocks of several bytes at once: each must be
// found wherever it falls in a line, as first byte, last byte or across blocks.
TEST(M3uReader, FindsLineEndsAndBadBytesAtAnyPositionInALine) {
    // Each line is padded with 0 to 40 bytes of 'a', so every line end and every byte outside
    // ASCII falls at each position relative to the scanned blocks, including a block's first and
    // last byte.
    for (std::size_t length = 0; length <= 40; ++length) {
        SCOPED_TRACE("text of " + std::to_string(length) + " bytes");
        const std::string text(length, 'a');
        // Expected in place of each invalid sequence, as in the reading rules above.
        const std::string replaced = "\xEF\xBF\xBD";
        // Cases: carriage returns alone after name and address; a byte that is never valid UTF-8,
        // before CR LF; a valid two-byte sequence before LF, kept as is; a three-byte sequence cut
        // short by CR LF, giving a single replacement; and a valid sequence at the start of the
        // name.
        struct {
            std::string bytes;
            std::string expected;
        } cases[] = {
            {"#EXTINF:-1,N" + text + "\rhttp://a/" + text + "\r",
             "[list]\nN" + text + " = http://a/" + text + "\n"},
            {"#EXTINF:-1," + text + "\xFFz\r\nhttp://a/1", "[list]\n" + text + replaced + "z = http://a/1\n"},
            {"#EXTINF:-1," + text + "\xC3\xA9\nhttp://a/1\n", "[list]\n" + text + "\xC3\xA9 = http://a/1\n"},
            {"#EXTINF:-1," + text + "\xE2\x82\r\nhttp://a/1\n",
             "[list]\n" + text + replaced + " = http://a/1\n"},
            {"#EXTINF:-1,\xC3\xA9" + text + "\nhttp://a/" + text,
             "[list]\n\xC3\xA9" + text + " = http://a/" + text + "\n"},
        };
        for (const auto& entry : cases) {
            // The last case has no final line end, so its address must also be found at the very
            // end of the bytes.
            EXPECT_EQ(Describe(*ReadM3u(entry.bytes, "list", "")), entry.expected);
        }
    }
}

// Quotes, the ends of attribute names and values and the '|' before headers are also looked for in
// blocks, up to the last bytes of a line: each must be found wherever it falls.
TEST(M3uReader, FindsAttributesAndHeadersAtAnyPositionInALine) {
    // Lengths 0 to 40 shift every quote, '=', space, tab, comma and '|' across the positions of
    // the scanned blocks.
    for (std::size_t length = 0; length <= 40; ++length) {
        SCOPED_TRACE("text of " + std::to_string(length) + " bytes");
        const std::string text(length, 'a');
        // An empty tvg-id shows no id at all in Describe; length 3, for example, expects "
        // id=aaa".
        const std::string id = text.empty() ? "" : " id=" + text;
        // Cases: values double- and single-quoted; bare values ended by a space, tab or comma
        // after an unknown x attribute; an unclosed quote whose value ends at the comma; text
        // glued before group-title, which makes an unknown name and leaves the entry in list
        // unless the text is empty; a '|' right after a path of the text's length; and &-joined
        // headers, the last ending the bytes with no line end.
        struct {
            std::string bytes;
            std::string expected;
        } cases[] = {
            {"#EXTINF:-1 tvg-id=\"" + text + "\" group-title='G" + text + "',N\nhttp://a/1\n",
             "[G" + text + "]\nN = http://a/1" + id + "\n"},
            {"#EXTINF:-1 x=" + text + " tvg-id=" + text + "\ttvg-name=T,N\nhttp://a/1\n",
             "[list]\nN = http://a/1" + id + " tvg-name=T\n"},
            {"#EXTINF:-1 tvg-id=\"" + text + ",N\nhttp://a/1\n", "[list]\nN = http://a/1" + id + "\n"},
            {"#EXTINF:-1 " + text + "group-title=G,N\nhttp://a/1\n",
             text.empty() ? "[G]\nN = http://a/1\n" : "[list]\nN = http://a/1\n"},
            {"http://a/" + text + "|User-Agent=U\n",
             "[list]\nhttp://a/" + text + " = http://a/" + text + " agent=U\n"},
            {"http://a/1|Referer=" + text + "x&User-Agent=U" + text,
             "[list]\nhttp://a/1 = http://a/1 agent=U" + text + " referrer=" + text + "x\n"},
        };
        for (const auto& entry : cases) {
            EXPECT_EQ(Describe(*ReadM3u(entry.bytes, "list", "")), entry.expected);
        }
    }
}

// The usual #EXTINF line, where every value is double-quoted, is read from masks of 64-byte blocks,
// and every other shape byte by byte; a line of over 256 bytes is left to the byte-wise reading
// too. Each line is read as it stands and with a space before it, which also leaves it to the
// byte-wise reading, at every vector level, with a text stretched across the blocks' boundaries:
// all readings must agree.
TEST(M3uReader, ReadsAlikeWhicheverWayALineIsScanned) {
    // '@' stands for the stretched text.
    const std::string infos[] = {
        "#EXTINF:-1 tvg-id=\"@.tv\" tvg-name=\"Name\" tvg-logo=\"http://l/@.png\" "
        "group-title=\"News;Sport\",Shown, @",
        "#EXTINF:-1 tvg-name=\"Only @ name\"",
        "#EXTINF:-1 group-title=\"G@\"  ,  Spaced @  ",
        "#EXTINF:-1 user-agent=\"UA @\" referrer=\"http://r/@\" http-user-agent=\"H\" group-title=\"G\",N",
        "#EXTINF:-1 tvg-name=\"\xC3\x9Cn\xC3\xAF @\" group-title=\"Gr\xC3\xBC\xC3\x9F\x65\",\xC3\x9C@",
        "#EXTINF:-1 tvg-name=\"bad \xFF @\" group-title=\"G\",bad \xE2\x82 @",
        "#EXTINF:0 tvg-id='single @' group-title=\"G\",N",
        "#EXTINF:-1 tvg-id=bare@ group-title=\"G\",N",
        "#EXTINF:-1 group-title=\"unclosed@,N",
        "#EXTINF:-1 tvg-name\"x,@\" group-title=\"G\",N",
        "#EXTINF:-1 =\"empty key @\" group-title=\"G\",N",
        // A name cut short by each byte that ends it, before a known name.
        "#EXTINF:-1 group-title=\"G\" x@,tvg-name=\"T\",N",
        "#EXTINF:-1 x@ group-title=\"G\",N",
        "#EXTINF:-1 x@\tgroup-title=\"G\",N",
        "#EXTINF:-1 x@'group-title=\"G\",N",
        "#EXTINF:-1 x@\"group-title=\"G\",N",
        "#EXTINF:-1 tvg-id=\"a\"tvg-name=\"b@\"group-title=\"G\",N",
        "#EXTINF:-1 tvg-id=\"@\" group-title=",
        "#EXTINF:-1 tvg-id=\"@\"=\"x\",N",
        "#EXTINF:,@",
        "#EXTINF:@",
        "#extinf:-1 group-title=\"lower @\",N",
    };
    // Every level must reproduce the reference reading below, for the line as it stands and behind
    // a space.
    const TVectorLevel levels[] = {TVectorLevel::Baseline, TVectorLevel::Avx2, TVectorLevel::Avx512};
    // Lengths from 12 below to 12 above 0, 64, 128, 192 and 256, e.g. 52 to 76 around 64. The
    // stretched text thus puts a line's bytes on both sides of each 64-byte boundary and of the
    // 256-byte limit. Near 0 the range starts at 0, since around - 12 would wrap below zero in an
    // unsigned type.
    std::vector<std::size_t> lengths;
    for (std::size_t around : {0, 64, 128, 192, 256}) {
        for (std::size_t length = around < 12 ? 0 : around - 12; length <= around + 12; ++length) {
            lengths.push_back(length);
        }
    }
    for (std::size_t length : lengths) {
        const std::string text(length, 'x');
        for (const std::string& pattern : infos) {
            std::string info = pattern;
            // Searching again from at + length skips the inserted text. With length 0 the '@' is
            // simply removed, so searching from at finds the next one and the loop still ends.
            for (std::size_t at = info.find('@'); at != std::string::npos; at = info.find('@', at + length)) {
                info.replace(at, 1, text);
            }
            for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
                // The address after each line also grows with the text and carries a | header
                // suffix, so the address scan is stretched as well.
                const std::string bytes = info + lineEnd + "http://s/" + text + "|User-Agent=U" + lineEnd;
                SCOPED_TRACE(bytes);
                // The reference is the line behind a space read at Baseline, which leaves it to
                // the byte-wise reading. It is taken anew for each line end.
                const std::string expected =
                    Describe(*ReadM3u(" " + bytes, "list", "", TVectorLevel::Baseline));
                for (TVectorLevel level : levels) {
                    // Each level reads the line both as it stands and behind a space, and both
                    // must equal the reference.
                    EXPECT_EQ(Describe(*ReadM3u(bytes, "list", "", level)), expected);
                    EXPECT_EQ(Describe(*ReadM3u(" " + bytes, "list", "", level)), expected);
                }
            }
        }
    }
}

struct RefusalCase {
    // A refusal case: the bytes and the exact message EPlaylistFormat must carry.
    const char* label;
    std::string bytes;
    const char* reason;
};

// Bytes that are no playlist at all are refused with a reason, whatever else they hold.
TEST(M3uReader, RefusesWhatIsNoPlaylist) {
    // The reasons separate the checks. Only white space, line ends and a byte-order mark count as
    // empty. Markup opening the first non-blank line is refused even when addresses follow, and so
    // is binary data. Comments alone hold no address. When every line was skipped, the count joins
    // the message: the letter's two lines give (2 skipped).
    const RefusalCase cases[] = {
        {"nothing", "", "The file is empty."},
        {"white space and line ends", " \r\n\t\n\n", "The file is empty."},
        {"a byte-order mark alone", "\xEF\xBB\xBF", "The file is empty."},
        {"a web page", "<!DOCTYPE html>\n<html><body><a href=\"http://a/1\">x</a></body></html>\n",
         "The file is a web page or an XML document, not a playlist."},
        {"a web page after blank lines", "\r\n  <html>\nhttp://a/1\n",
         "The file is a web page or an XML document, not a playlist."},
        {"binary data", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "\nhttp://a/1\n",
         "The file holds binary data, not a playlist."},
        {"only comments", "#EXTM3U\n#EXTINF:-1,One\n", "The file holds no stream address."},
        {"text without addresses", "Dear user,\nthis is a letter.\n",
         "The file holds no stream address that can be played (2 skipped)."},
        {"only addresses that are not played", "#EXTM3U\nfile:///a.ts\nftp://b/c\n",
         "The file holds no stream address that can be played (2 skipped)."},
    };
    for (const RefusalCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        // ADD_FAILURE rather than FAIL, so a case that reads as a playlist does not end the loop
        // before the remaining cases.
        try {
            ReadM3u(entry.bytes, "list", "");
            ADD_FAILURE() << "read as a playlist";
        } catch (const EPlaylistFormat& error) {
            EXPECT_STREQ(error.what(), entry.reason);
        }
    }
}

TEST(M3uReader, CountsEntriesOnceWhateverTheirGroups) {
    // One lands in groups A, B and C and Two in the default list group, making 4 groups but only 2
    // entries. The ftp address is the 1 skipped.
    std::unique_ptr<TPlaylist> playlist =
        ReadM3u("#EXTINF:-1 group-title=\"A;B;C\",One\nhttp://a/1\n#EXTINF:-1,Two\nhttp://a/2\nftp://x/3\n",
                "list", "");
    EXPECT_EQ(playlist->EntryCount(), 2);
    EXPECT_EQ(playlist->SkippedCount(), 1);
    EXPECT_EQ(playlist->GroupCount(), 4);
}

// Channels of interleaved groups fill many storage blocks; each must still find its own entry's
// extras, and no other channel may pass for one of the playlist's. A large file keeps its texts in
// one block of about its size, which relative addresses made whole outgrow.
TEST(M3uReader, EveryChannelFindsItsOwnExtras) {
    // A size case: entries to write, the text before each address's number, the base for relative
    // addresses, and the prefix every resolved link must start with.
    struct SizeCase {
        const char* label;
        int entries;
        std::string linePrefix;
        std::string base;
        std::string linkPrefix;
    };
    // A 150-character folder makes each resolved link far longer than the bare number written in
    // the file.
    const std::string folder = "http://streams.example.org/" + std::string(150, 'p') + "/";
    const SizeCase cases[] = {
        {"small file", 20000, "http://a/", "", "http://a/"},
        {"large file", 70000, "http://a/", "", "http://a/"},
        {"large file, texts longer than it", 70000, "", folder + "list.m3u", folder},
    };
    for (const SizeCase& size : cases) {
        SCOPED_TRACE(size.label);
        std::string bytes = "#EXTM3U\n";
        for (int i = 0; i < size.entries; ++i) {
            std::string number = std::to_string(i);
            // Every seventh entry also joins All, so it appears as two channels while staying one
            // entry.
            std::string groups =
                i % 7 == 0 ? "G" + std::to_string(i % 5) + ";All" : "G" + std::to_string(i % 5);
            bytes += "#EXTINF:-1 tvg-id=\"id" + number + "\" group-title=\"" + groups + "\",Channel " +
                     number + "\n";
            // Every eleventh entry gets a user-agent header, which must reach that entry's
            // channels and no other.
            if (i % 11 == 0) {
                bytes += "#EXTVLCOPT:http-user-agent=Agent" + number + "\n";
            }
            bytes += size.linePrefix + number + "\n";
        }
        // Makes sure the large cases really exceed 4 MiB (4 << 20 bytes) of text.
        if (size.entries > 20000) {
            ASSERT_GT(bytes.size(), std::size_t{4} << 20);
        }
        std::unique_ptr<TPlaylist> playlist = ReadM3u(bytes, "list", size.base);
        ASSERT_EQ(playlist->EntryCount(), size.entries);
        int channels = 0;
        for (int group = 0; group < playlist->GroupCount(); ++group) {
            const TChannelList& list = playlist->Groups(group);
            for (int i = 0; i < list.Count(); ++i, ++channels) {
                const TChannel& channel = list.Items(i);
                ASSERT_TRUE(channel.Link().starts_with(size.linkPrefix)) << channel.Link();
                // The number after the prefix identifies the entry, so name, id and header can
                // each be checked against it.
                std::string number(channel.Link().substr(size.linkPrefix.size()));
                ASSERT_EQ(channel.Name(), "Channel " + number);
                // InfoOf looks up the entry's extras from the channel object held by this
                // playlist.
                std::optional<TPlaylistEntryInfo> info = playlist->InfoOf(channel);
                ASSERT_TRUE(info.has_value()) << channel.Link();
                ASSERT_EQ(info->tvgId, "id" + number);
                ASSERT_EQ(info->headers.userAgent, std::stoi(number) % 11 == 0 ? "Agent" + number : "");
            }
        }
        // Each entry appears once in its G group, and each seventh once more in All. For 20000
        // entries that is 20000 + (20000 + 6) / 7 = 20000 + 2858, the number of multiples of 7
        // from 0 to 19999.
        EXPECT_EQ(channels, size.entries + (size.entries + 6) / 7);

        // InfoOf goes by the channel object, not its contents. A copy of the first channel finds
        // nothing, and neither does a channel of another playlist read from the same bytes, in
        // either direction.
        TChannel copy = playlist->Groups(0).Items(0);
        EXPECT_FALSE(playlist->InfoOf(copy).has_value());
        std::unique_ptr<TPlaylist> other = ReadM3u(bytes, "list", size.base);
        EXPECT_FALSE(playlist->InfoOf(other->Groups(0).Items(5)).has_value());
        EXPECT_FALSE(other->InfoOf(playlist->Groups(1).Items(5)).has_value());
    }
}

// An address, the base it is resolved against, and the expected result.
struct AddressCase {
    const char* address;
    const char* base;
    const char* expected;
};

TEST(M3uReader, ResolvesRelativeAddressesAsBrowsersDo) {
    const AddressCase cases[] = {
        {"g", "http://a/b/c/d;p?q", "http://a/b/c/g"},
        {"./g", "http://a/b/c/d;p?q", "http://a/b/c/g"},
        {"g/", "http://a/b/c/d;p?q", "http://a/b/c/g/"},
        {"/g", "http://a/b/c/d;p?q", "http://a/g"},
        {"//g", "http://a/b/c/d;p?q", "http://g"},
        {"?y", "http://a/b/c/d;p?q", "http://a/b/c/d;p?y"},
        {"g?y#s", "http://a/b/c/d;p?q", "http://a/b/c/g?y#s"},
        {"#s", "http://a/b/c/d;p?q", "http://a/b/c/d;p?q#s"},
        {"..", "http://a/b/c/d;p?q", "http://a/b/"},
        {"../g", "http://a/b/c/d;p?q", "http://a/b/g"},
        {"../../g", "http://a/b/c/d;p?q", "http://a/g"},
        {"../../../g", "http://a/b/c/d;p?q", "http://a/g"},
        {"g/../h/./i", "http://a/b/c/d;p?q", "http://a/b/c/h/i"},
        {"x.ts", "https://host", "https://host/x.ts"},
        {"rtmp://other/x", "https://host/list.m3u", "rtmp://other/x"},
        {"x.ts", "", "x.ts"},
    };
    for (const AddressCase& entry : cases) {
        SCOPED_TRACE(std::string(entry.address) + " against " + entry.base);
        EXPECT_EQ(ResolveAddress(entry.address, entry.base), entry.expected);
    }
}

TEST(M3uReader, NamesPlaylistsAfterTheirFileOrHost) {
    // A file path gives its file name without the last extension, and a name starting with a dot
    // is kept whole. An address gives its host without user, password or port, with an IPv6
    // literal kept in brackets.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/me/TV/my list.m3u8", "my list"},
        {"/home/me/iptv.m3u", "iptv"},
        {"/home/me/.hidden", ".hidden"},
        {"/home/me/archive.tar.m3u", "archive.tar"},
        {"https://lists.example.org/tv/index.m3u?x=1", "lists.example.org"},
        {"http://user:pw@host.example:8080/a.m3u", "host.example"},
        {"HTTP://[::1]:8000/x", "[::1]"},
    };
    for (const auto& [source, expected] : cases) {
        EXPECT_EQ(PlaylistNameFor(source), expected) << source;
    }
}

} // namespace
} // namespace vistrel
