/*
 * Decodes logo images and shrinks them to fit a square. Fetched bytes of any readable format
 * become PNG bytes at most kLogoCacheSize pixels each way, and kept PNG files are read back at a
 * requested side. Both paths use FitInSquare, which leaves alone any image that already fits.
 */
#include "ui/LogoImages.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace vistrel {

namespace {
QSize FitInSquare(QSize size, int side) {
    if (size.width() <= side && size.height() <= side) {
        return size;
    }
    // A larger image keeps its aspect ratio: 200x100 into a side of 64 gives 64x32. expandedTo
    // keeps a very thin image at least 1 pixel each way.
    return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}
} // namespace

std::string ScaleFetchedLogo(std::string_view bytes) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Vector logos are drawn straight at the kept size instead of at their own, often huge, one.
    const QSize own = reader.size();
    if (own.isValid() && reader.format() == "svg") {
        reader.setScaledSize(own.scaled(kLogoCacheSize, kLogoCacheSize, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return {};
    }
    const QSize fitted = FitInSquare(image.size(), kLogoCacheSize);
    if (fitted != image.size()) {
        image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    // A failed encode gives the same empty result as unreadable input.
    if (!image.save(&out, "PNG")) {
        return {};
    }
    return std::string(png.constData(), static_cast<size_t>(png.size()));
}

QImage ReadKeptLogo(const QString& path, int side) {
    QImageReader reader(path, "png");
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    const QSize fitted = FitInSquare(image.size(), side);
    if (fitted != image.size()) {
        image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace vistrel
