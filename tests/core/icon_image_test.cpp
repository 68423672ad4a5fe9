/*
 * Checks TIconImage::Parse on bytes built by MakeIconBytes. A valid icon yields its directory
 * entries and each image's bytes, while any malformed header, directory or image placement yields
 * null. Also checks TCountry: it keeps its own copy of the icon bytes, and asking for an icon with
 * no data throws a logic_error carrying the country's name.
 */
#include "core/Country.h"
#include "core/IconImage.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vistrel {
namespace {

using test::MakeIconBytes;

// Returns a copy with the single byte at position at set to value, so each invalid case differs
// from the valid icon in one place only.
std::string WithByte(std::string bytes, size_t at, char value) {
    bytes.replace(at, 1, 1, value);
    return bytes;
}

TEST(IconImage, ParsesTheDirectoryOfAValidIcon) {
    // Two images of 12 bytes each. The expectations below show the helper fills the first with 'a'
    // and the second with 'b'.
    std::string bytes = MakeIconBytes({16, 256}, 12);
    std::unique_ptr<TIconImage> icon = TIconImage::Parse(bytes);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Bytes(), bytes);
    ASSERT_EQ(icon->Count(), 2);
    EXPECT_EQ(icon->Entries(0).Width, 16);
    EXPECT_EQ(icon->Entries(1).Width, 256);
    EXPECT_EQ(icon->Entries(1).Height, 256);
    EXPECT_EQ(icon->Entries(0).BitCount, 32);
    // The first image starts right after the 6-byte header and two 16-byte directory entries: 6 +
    // 2 * 16 = 38.
    EXPECT_EQ(icon->Entries(0).Offset, 6u + 2 * 16);
    EXPECT_EQ(icon->EntryBytes(0), std::string(12, 'a'));
    EXPECT_EQ(icon->EntryBytes(1), std::string(12, 'b'));
    EXPECT_THROW(icon->Entries(2), std::out_of_range);
}

struct InvalidIconCase {
    const char* label;
    std::string bytes;
};

TEST(IconImage, RejectsBytesThatAreNotAnIcon) {
    const std::string valid = MakeIconBytes({16});
    // Header bytes 0, 2 and 4 hold the reserved word, the type and the entry count. The first
    // directory entry starts at 6, with the image size at 6 + 8 and the image offset at 6 + 12.
    // Setting all four offset bytes to 0xff makes offset plus size overflow.
    const InvalidIconCase cases[] = {
        {"no bytes", ""},
        {"header cut short", valid.substr(0, 5)},
        {"reserved word not zero", WithByte(valid, 0, 1)},
        {"cursor, not icon", WithByte(valid, 2, 2)},
        {"zero entries", WithByte(valid, 4, 0)},
        {"directory longer than the bytes", WithByte(valid, 4, 9)},
        {"image reaches past the end", valid.substr(0, valid.size() - 1)},
        {"empty image", WithByte(valid, 6 + 8, 0)},
        {"image inside the directory", WithByte(valid, 6 + 12, 4)},
        {"offset that wraps around",
         WithByte(WithByte(WithByte(WithByte(valid, 6 + 12, '\xff'), 6 + 13, '\xff'), 6 + 14, '\xff'), 6 + 15,
                  '\xff')},
        {"text", "!!not an icon!!"},
    };
    // Guards the table: the unmodified bytes must parse, so each null below comes from the one
    // change made to them.
    ASSERT_NE(TIconImage::Parse(valid), nullptr);
    for (const InvalidIconCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(TIconImage::Parse(entry.bytes), nullptr);
    }
}

TEST(IconImage, CountryBuildsItsIconFromItsOwnCopyOfTheBytes) {
    std::string bytes = MakeIconBytes({32});
    TCountry country("Chile", bytes);
    // Clearing the caller's string after construction shows the country parses from bytes it holds
    // itself.
    bytes.clear();
    ASSERT_TRUE(country.HasIcon());
    std::unique_ptr<TIconImage> icon = country.CreateIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Entries(0).Width, 32);

    // HasIcon only reports that icon data is present. Whether the data parses shows only when
    // CreateIcon returns null.
    TCountry broken("Peru", "not an icon");
    EXPECT_TRUE(broken.HasIcon());
    EXPECT_EQ(broken.CreateIcon(), nullptr);
}

TEST(IconImage, CreatingAnIconWithoutIconDataFailsWithTheCountrysName) {
    TCountry country("Tuvalu");
    EXPECT_FALSE(country.HasIcon());
    EXPECT_TRUE(country.IconData().empty());
    try {
        country.CreateIcon();
        FAIL() << "CreateIcon without icon data must fail";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Tuvalu");
    }
}

} // namespace
} // namespace vistrel
