/*
 * Checks the logo path: ScaleFetchedLogo turns fetched bytes of any image format into PNG bytes
 * within the cache size, ReadKeptLogo reads such a file back scaled down to a painted size, and
 * TLogoPixmapCache holds pixmaps up to a fixed capacity. Images are made in memory, encoded with
 * Qt, and decoded again to compare size and centre colour.
 */
#include "ui/LogoImages.h"
#include "ui/LogoPixmapCache.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace vistrel {
namespace {

// Encodes through a QBuffer into a byte string; a failed save is reported but the empty or partial
// bytes are still returned.
std::string Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes.toStdString();
}

QImage Filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QImage Decoded(const std::string& png) {
    // Gives a null image when the bytes are not a PNG, which the test asserts against.
    return QImage::fromData(QByteArray::fromStdString(png), "PNG");
}

// Its 1000 by 500 size is a 2:1 shape, which the test expects drawn at 64 by 32.
const std::string kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"500\">"
    "<rect width=\"1000\" height=\"500\" fill=\"#00ff00\"/></svg>";

// The expected sizes fit each image into 64 by 64 with its shape kept: 300x150 becomes 64x32 and
// 100x400 becomes 16x64, while 32x20 and 48x48 already fit and keep their size.
TEST(ChannelLogoImagesTest, EveryLogoFormatIsKeptAsAPngThatFitsTheCacheSize) {
    struct Case {
        const char* name;
        std::string bytes;
        QSize expected;
        QColor colour;
    } cases[] = {
        {"small PNG kept at its size", Encoded(Filled(32, 20, Qt::red), "PNG"), QSize(32, 20), Qt::red},
        {"wide JPEG", Encoded(Filled(300, 150, Qt::blue), "JPEG"), QSize(64, 32), Qt::blue},
        {"tall PNG", Encoded(Filled(100, 400, Qt::red), "PNG"), QSize(16, 64), Qt::red},
        {"ICO", Encoded(Filled(48, 48, Qt::blue), "ICO"), QSize(48, 48), Qt::blue},
        {"SVG drawn at the cache size", kSvg, QSize(64, 32), Qt::green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage kept = Decoded(ScaleFetchedLogo(c.bytes));
        ASSERT_FALSE(kept.isNull());
        EXPECT_EQ(kept.size(), c.expected);
        const QColor centre = kept.pixelColor(kept.width() / 2, kept.height() / 2);
        // A margin of 8 per channel absorbs JPEG loss and scaling blur at the centre pixel.
        EXPECT_NEAR(centre.red(), c.colour.red(), 8);
        EXPECT_NEAR(centre.green(), c.colour.green(), 8);
        EXPECT_NEAR(centre.blue(), c.colour.blue(), 8);
    }
}

// An empty input, an HTML error page, half a PNG and an unclosed SVG must each give an empty
// string.
TEST(ChannelLogoImagesTest, BytesThatAreNoImageGiveNothing) {
    const std::string png = Encoded(Filled(32, 32, Qt::red), "PNG");
    for (const std::string& bytes :
         {std::string(), std::string("<html><body>Not found</body></html>"), png.substr(0, png.size() / 2),
          std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect")}) {
        SCOPED_TRACE(bytes.substr(0, 20));
        EXPECT_EQ(ScaleFetchedLogo(bytes), "");
    }
}

TEST(ChannelLogoImagesTest, AKeptLogoIsReadScaledToThePaintedSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("kept");
    ASSERT_TRUE(Filled(64, 32, Qt::red).save(path, "PNG"));
    // A 64x32 file read for 16 keeps its shape at 16x8; read for 100 it is not enlarged.
    EXPECT_EQ(ReadKeptLogo(path, 16).size(), QSize(16, 8));
    EXPECT_EQ(ReadKeptLogo(path, 100).size(), QSize(64, 32));
    EXPECT_TRUE(ReadKeptLogo(dir.filePath("missing"), 16).isNull());
}

// Find counts as painting: looking up a makes b the oldest, so inserting d drops b. Inserting an
// existing key replaces its pixmap without growing the count.
TEST(LogoPixmapCacheTest, HoldsAtMostItsCapacityDroppingTheLeastRecentlyPainted) {
    TLogoPixmapCache cache(3);
    auto pixmap = [] { return QPixmap::fromImage(Filled(4, 4, Qt::red)); };
    cache.Insert("a", pixmap());
    cache.Insert("b", pixmap());
    cache.Insert("c", pixmap());
    ASSERT_NE(cache.Find("a"), nullptr);
    cache.Insert("d", pixmap());
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_EQ(cache.Find("b"), nullptr) << "b was painted longest ago";
    EXPECT_NE(cache.Find("a"), nullptr);
    EXPECT_NE(cache.Find("c"), nullptr);
    EXPECT_NE(cache.Find("d"), nullptr);
    cache.Insert("d", QPixmap::fromImage(Filled(8, 8, Qt::blue)));
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_EQ(cache.Find("d")->width(), 8);
    cache.Remove("a");
    EXPECT_EQ(cache.Find("a"), nullptr);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
}

} // namespace
} // namespace vistrel
