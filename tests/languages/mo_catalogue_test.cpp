/*
 * Checks TMoCatalogue, the reader of GNU MO catalogues. The tests cover reading msgfmt output in
 * both byte orders, exact-text lookups and context entries, and refusing damaged bytes. They also
 * cover telling whether the header declares UTF-8, skipping empty translations and duplicates, and
 * reading only regular files. Corruptions are made by patching 32-bit words of a good
 * little-endian file at their header offsets.
 */
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "languages/MoBytes.h"
#include "languages/MoCatalogue.h"
#include "support/TestFiles.h"

namespace vistrel {
namespace {

using test::FixturePath;
using test::MoBytes;
using test::ReadFileBytes;

struct TLookup {
    std::string Text;
    std::optional<std::string> Expected;
};

// Shared by both byte orders. An entry with no expected value must not be found at all, not even
// as an empty string.
const std::vector<TLookup> kSampleLookups = {
    {"Hello", "Hallo"},
    {"&File", "&Datei"},
    {"Greetings", "Grüße"},
    {"%d channel", "%d Sender"},   // a plural entry answers its first form
    {"%d channels", std::nullopt}, // the plural original is no key of its own
    {"menu\x04Open", "Öffnen"},    // a context entry is found under context and text
    {"Open", std::nullopt},
    {"hello", std::nullopt}, // exact text only
    {"Hello ", std::nullopt},
    {"Missing", std::nullopt},
    {"", std::nullopt}, // the header is no translation
};

// The parameter is a fixture file name under "languages/". Both fixtures hold the same messages in
// opposite byte orders.
class MoFixture : public testing::TestWithParam<const char*> {};

TEST_P(MoFixture, ReadsMsgfmtOutputInItsByteOrder) {
    auto catalogue = TMoCatalogue::Parse(ReadFileBytes(FixturePath(std::string("languages/") + GetParam())));
    ASSERT_NE(catalogue, nullptr);
    EXPECT_TRUE(catalogue->DeclaresUtf8());
    // Header() is the translation of the empty original, which carries the catalogue's metadata
    // lines.
    EXPECT_NE(catalogue->Header().find("Language: de"), std::string_view::npos);
    for (const TLookup& lookup : kSampleLookups) {
        SCOPED_TRACE(lookup.Text);
        std::optional<std::string_view> found = catalogue->Find(lookup.Text);
        // Compares presence first, so a missing or unexpected entry stops the case before it is
        // dereferenced.
        ASSERT_EQ(found.has_value(), lookup.Expected.has_value());
        if (found) {
            EXPECT_EQ(*found, *lookup.Expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, MoFixture, testing::Values("sample-le.mo", "sample-be.mo"));

// Reads a little-endian 32-bit word, starting from the highest byte. The bytes 01 02 00 00 give
// 0x0201. There is no bounds check, so the offset must leave four bytes.
std::uint32_t WordAt(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

// Writes value as four little-endian bytes, the inverse of WordAt.
void SetWord(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// Damage edits a copy of the good catalogue in place.
struct TCorruption {
    const char* Name;
    std::function<void(std::string&)> Damage;
};

// Each case damages a good little-endian catalogue; none may be read, and under the address
// sanitizer none may lead to a read outside the data.
const std::vector<TCorruption> kCorruptions = {
    {"empty file", [](std::string& b) { b.clear(); }},
    {"shorter than the header", [](std::string& b) { b.resize(20); }},
    {"bad magic", [](std::string& b) { b[0] = 'x'; }},
    {"unknown major revision", [](std::string& b) { SetWord(b, 4, 2u << 16); }},
    {"message count past the end", [](std::string& b) { SetWord(b, 8, 0xffffffffu); }},
    {"original table past the end",
     [](std::string& b) { SetWord(b, 12, static_cast<std::uint32_t>(b.size() - 4)); }},
    {"translation table past the end", [](std::string& b) { SetWord(b, 16, 0xfffffff0u); }},
    {"string offset past the end",
     [](std::string& b) { SetWord(b, WordAt(b, 12) + 4, static_cast<std::uint32_t>(b.size())); }},
    {"string length past the end", [](std::string& b) { SetWord(b, WordAt(b, 16) + 8, 0xfffffffeu); }},
    {"string without its NUL",
     [](std::string& b) {
         // The translation table starts at the word at offset 16. Each descriptor there is a
         // length followed by an offset, so adding 8 selects the second entry.
         std::size_t descriptor = WordAt(b, 16) + 8;
         // offset + length is the position of the string's NUL terminator, which is overwritten
         // here.
         b[WordAt(b, descriptor + 4) + WordAt(b, descriptor)] = 'x';
     }},
    {"truncated in the strings", [](std::string& b) { b.resize(b.size() - 10); }},
};

TEST(MoCatalogue, RefusesDamagedCatalogues) {
    const std::string good = ReadFileBytes(FixturePath("languages/sample-le.mo"));
    // Checks first that the undamaged bytes parse, so each later null result can be put down to
    // the damage.
    ASSERT_NE(TMoCatalogue::Parse(good), nullptr);
    for (const TCorruption& corruption : kCorruptions) {
        SCOPED_TRACE(corruption.Name);
        // A fresh copy per case, so the corruptions never pile up.
        std::string bytes = good;
        corruption.Damage(bytes);
        EXPECT_EQ(TMoCatalogue::Parse(bytes), nullptr);
    }
}

TEST(MoCatalogue, TellsWhetherTheHeaderDeclaresUtf8) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Messages;
        bool Utf8;
    };
    // "charset=UTF-8" counts only on a Content-Type line, in any letter case, with no spaces
    // around "=", and also on a last line without a newline. A catalogue with no empty-original
    // entry declares nothing.
    const std::vector<TCase> cases = {
        {"UTF-8", {{"", "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"}}, true},
        {"letter case ignored", {{"", "content-type: text/plain; CHARSET=utf-8\n"}}, true},
        {"last line without newline", {{"", "Language: de\nContent-Type: text/plain; charset=UTF-8"}}, true},
        {"Latin-1", {{"", "Content-Type: text/plain; charset=ISO-8859-1\n"}}, false},
        {"no Content-Type line", {{"", "Language: de\nX-Note: charset=UTF-8\n"}}, false},
        {"charset spelt apart", {{"", "Content-Type: text/plain; charset = UTF-8\n"}}, false},
        {"no header entry", {{"Hello", "Hallo"}}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto catalogue = TMoCatalogue::Parse(MoBytes(c.Messages));
        ASSERT_NE(catalogue, nullptr);
        EXPECT_EQ(catalogue->DeclaresUtf8(), c.Utf8);
    }
    auto latin1 = TMoCatalogue::Parse(ReadFileBytes(FixturePath("languages/latin1.mo")));
    ASSERT_NE(latin1, nullptr);
    EXPECT_FALSE(latin1->DeclaresUtf8());
}

TEST(MoCatalogue, SkipsEmptyTranslationsAndKeepsTheFirstOfTwins) {
    // Message order matters: of the two "Twin" entries the first is kept.
    auto catalogue = TMoCatalogue::Parse(MoBytes({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                                                  {"Empty", ""},
                                                  {"Twin", "first"},
                                                  {"Twin", "second"}}));
    ASSERT_NE(catalogue, nullptr);
    EXPECT_FALSE(catalogue->Find("Empty").has_value());
    EXPECT_EQ(catalogue->Find("Twin").value_or(""), "first");
    // The header, the empty translation and the second twin are not counted, which leaves one
    // message.
    EXPECT_EQ(catalogue->MessageCount(), 1u);
}

TEST(MoCatalogue, ReadsOnlyRegularFiles) {
    EXPECT_NE(TMoCatalogue::ReadFile(FixturePath("languages/sample-le.mo").string()), nullptr);
    // A folder and a missing path both give null.
    EXPECT_EQ(TMoCatalogue::ReadFile(FixturePath("languages").string()), nullptr);
    EXPECT_EQ(TMoCatalogue::ReadFile(FixturePath("languages/no-such-file.mo").string()), nullptr);
}

} // namespace
} // namespace vistrel
