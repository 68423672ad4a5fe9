/*
 * Tests the program's picture lists and icons. The windows' two lists must hold distinct,
 * non-empty 16x16 pictures, and drawn pictures must carry larger sizes. Flags must sit centred on
 * their square, and language codes must map to flag indexes. Pictures appended to a list can be
 * truncated away, and icons must decode from ICO or PNG bytes. Helpers render an icon at device
 * ratio 1.0 into ARGB32 so pixels compare by value, count opaque pixels, test whether a row is
 * fully transparent, encode images into memory, and make solid squares.
 */
#include "ui/ImageLists.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace vistrel;

namespace {

// A device ratio of 1.0 makes the image exactly size by size pixels on any screen. The conversion
// gives every image one format, so QImage equality and qAlpha compare like with like.
QImage ImageOf(const QIcon& icon, int size = 16) {
    return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

int OpaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only alpha above 128 counts, so faint anti-aliased edge pixels do not add to the
            // count.
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return count;
}

bool RowIsTransparent(const QImage& image, int y) {
    for (int x = 0; x < image.width(); ++x) {
        // Any alpha other than 0, however faint, makes the row count as drawn.
        if (qAlpha(image.pixel(x, y)) != 0) {
            return false;
        }
    }
    return true;
}

// The test that uses this asserts that both encodings are non-empty before relying on them.
std::string Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // The EXPECT records a failure with the writer's error text but lets the helper return.
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes.toStdString();
}

QImage Square(int size, QColor color) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(ImageListsTest, TheWindowsListsHoldTheirPicturesInOrder) {
    struct Case {
        const char* name;
        std::function<TImageList()> create;
        int count;
    };
    // The channel bar holds 4 pictures; the tool bar's count comes from its enum's Count value.
    const Case cases[] = {
        {"channel bar", CreateChannelBarImages, 4},
        {"tool bar", CreateToolbarImages, ToolbarImage::Count},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TImageList images = c.create();
        ASSERT_EQ(images.Count(), c.count);
        EXPECT_EQ(images.ImageSize(), QSize(16, 16));
        std::vector<QImage> drawn;
        for (int i = 0; i < images.Count(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_FALSE(images.Icon(i).isNull());
            const QImage image = ImageOf(images.Icon(i));
            ASSERT_EQ(image.size(), QSize(16, 16));
            // More than 40 of the 256 pixels must be opaque.
            EXPECT_GT(OpaquePixels(image), 40) << "a picture, not an empty square";
            // Each picture is compared with every earlier one in the same list, so a repeated
            // picture is reported together with the index it repeats.
            for (size_t j = 0; j < drawn.size(); ++j) {
                EXPECT_NE(image, drawn[j]) << "the same picture as index " << j;
            }
            drawn.push_back(image);
        }
    }
}

TEST(ImageListsTest, DrawnPicturesAreSharpOnDenseScreens) {
    const TImageList images = CreateToolbarImages();
    for (int i :
         {int(ToolbarImage::AddChannel), int(ToolbarImage::RemoveChannel), int(ToolbarImage::SendToFriend)}) {
        SCOPED_TRACE(i);
        // A 32x32 size serves screens with two device pixels per logical pixel.
        EXPECT_TRUE(images.Icon(i).availableSizes().contains(QSize(32, 32)));
    }
    EXPECT_TRUE(GoArrowIcon().availableSizes().contains(QSize(16, 16)));
    EXPECT_GT(OpaquePixels(ImageOf(GoArrowIcon())), 40);
    const QList<QSize> programSizes = ProgramIcon().availableSizes();
    for (int size : {16, 32, 48, 256}) {
        EXPECT_TRUE(programSizes.contains(QSize(size, size))) << size;
    }
    // More than half of the 2304 pixels, that is over 1152, must be opaque at 48x48.
    EXPECT_GT(OpaquePixels(ImageOf(ProgramIcon(), 48)), 48 * 48 / 2);
}

TEST(ImageListsTest, FlagsSitCentredOnTheSquare) {
    const TImageList images = CreateToolbarImages();
    // By the language table below, the raw indexes 8, 13, 22 and 23 are the flags for fr, pt, ar
    // and pl.
    for (int i : {int(ToolbarImage::FlagSpanish), int(ToolbarImage::FlagEnglish), 8, 13, 22, 23}) {
        SCOPED_TRACE(i);
        const QImage image = ImageOf(images.Icon(i));
        // 16x11 flags leave two transparent rows above and three below.
        EXPECT_TRUE(RowIsTransparent(image, 0));
        EXPECT_TRUE(RowIsTransparent(image, 1));
        // Rows 2 and 12 are the first and last of the 11 flag rows, since 2 + 11 + 3 = 16.
        EXPECT_FALSE(RowIsTransparent(image, 2));
        EXPECT_FALSE(RowIsTransparent(image, 12));
        EXPECT_TRUE(RowIsTransparent(image, 13));
        EXPECT_TRUE(RowIsTransparent(image, 15));
    }
}

TEST(ImageListsTest, LanguageCodesFindTheirFlag) {
    struct Case {
        const char* code;
        int index;
    };
    // Matching is case-sensitive: "EN" and "nb_NO" find nothing, while "en" and "nb_no" do.
    // "en_GB" falls back to "en", "de_en" gives English's 6, and "sr", "no" and the empty code
    // give -1.
    const Case cases[] = {
        {"en", 6},    {"en_GB", 6}, {"es", 5},     {"pt_br", 13}, {"pt", 13}, {"fr", 8},     {"de", 9},
        {"ru", 10},   {"sv", 11},   {"nb_no", 12}, {"nn_no", 12}, {"ja", 14}, {"it", 15},    {"nl", 16},
        {"el", 17},   {"ko", 18},   {"fi", 19},    {"zh_cn", 20}, {"da", 21}, {"ar", 22},    {"pl", 23},
        {"de_en", 6}, {"sr", -1},   {"no", -1},    {"", -1},      {"EN", -1}, {"nb_NO", -1},
    };
    const TImageList images = CreateToolbarImages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const int index = LanguageImageIndex(c.code);
        EXPECT_EQ(index, c.index);
        // Only found indexes are checked for a picture; -1 means no flag.
        if (index >= 0) {
            EXPECT_FALSE(images.Icon(index).isNull());
        }
    }
}

TEST(ImageListsTest, AppendedPicturesCanBeDroppedAgain) {
    TImageList images = CreateChannelBarImages();
    const QImage monitor = ImageOf(images.Icon(ChannelBarImage::Monitor));
    // Add returns the new entry's index, which follows the four built-in pictures. An empty QIcon
    // still takes a slot, at 6.
    EXPECT_EQ(images.Add(QPixmap(":/vistrel/flags/fr.png")), 4);
    EXPECT_EQ(images.Add(QPixmap::fromImage(Square(32, Qt::red))), 5);
    EXPECT_EQ(images.Add(QIcon()), 6);
    EXPECT_EQ(images.Count(), 7);
    // The red square is 32 pixels, yet its 16-pixel rendering is still red at the centre.
    EXPECT_EQ(ImageOf(images.Icon(5)).pixelColor(8, 8), QColor(Qt::red)) << "larger pictures are scaled down";
    EXPECT_TRUE(images.Icon(6).isNull());

    struct Case {
        int truncateTo;
        int count;
    };
    // Each case runs on the list the previous case left. 10 and 7 are not below the count, so 7
    // entries stay. -1 also leaves 7. The first 4 drops three entries, the second 4 changes
    // nothing, and 0 empties the list.
    const Case cases[] = {{10, 7}, {7, 7}, {-1, 7}, {4, 4}, {4, 4}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.truncateTo);
        images.Truncate(c.truncateTo);
        EXPECT_EQ(images.Count(), c.count);
    }
    // On an empty list, index 0 and index -1 both give a null icon.
    EXPECT_TRUE(images.Icon(0).isNull());
    EXPECT_TRUE(images.Icon(-1).isNull());

    // A fresh list with one appended picture, truncated back to 4, must still hold the built-in
    // pictures unchanged.
    images = CreateChannelBarImages();
    images.Add(QPixmap(":/vistrel/flags/fr.png"));
    images.Truncate(4);
    EXPECT_EQ(ImageOf(images.Icon(ChannelBarImage::Monitor)), monitor) << "the stored pictures stay";
    EXPECT_TRUE(images.Icon(4).isNull());
}

TEST(ImageListsTest, IconsAreReadFromPictureFileBytes) {
    // A single yellow corner pixel on blue shows that decoding keeps both row order and colours.
    QImage twoColours = Square(16, Qt::blue);
    twoColours.setPixelColor(0, 0, Qt::yellow);
    const std::string ico = Encode(twoColours, "ico");
    const std::string png = Encode(Square(16, Qt::green), "png");
    ASSERT_FALSE(ico.empty());
    ASSERT_FALSE(png.empty());
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
    };
    // The ICO header is 6 bytes, so both cut-short cases hold a header but no complete picture.
    const Case cases[] = {
        {"icon file", ico, true},
        {"PNG file", png, true},
        {"empty", "", false},
        {"text", "this is not a picture", false},
        {"icon file cut short", ico.substr(0, 30), false},
        {"icon header only", ico.substr(0, 6), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QIcon icon = IconFromImageBytes(c.bytes);
        // A readable input must give a non-null icon, and an unreadable one a null icon.
        EXPECT_EQ(!icon.isNull(), c.readable);
        if (c.readable) {
            EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
        }
    }
    const QImage fromIco = ImageOf(IconFromImageBytes(ico));
    EXPECT_EQ(fromIco.pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(fromIco.pixelColor(8, 8), QColor(Qt::blue));
}
