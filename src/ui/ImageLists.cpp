#include "ui/ImageLists.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include <algorithm>
#include <array>

namespace vistrel {

namespace {

// A picture drawn for the program, rendered at 16 and 32 pixels from its SVG source.
QIcon DrawnIcon(const char* name) {
    QIcon icon;
    for (int size : {16, 32}) {
        icon.addFile(QStringLiteral(":/vistrel/icons/%1/%2.png").arg(size).arg(QLatin1String(name)),
                     QSize(size, size));
    }
    return icon;
}

// A country flag from the compiled-in flag collection, named by its ISO 3166 code.
QPixmap FlagPixmap(const char* country) {
    return QPixmap(QStringLiteral(":/vistrel/flags/%1.png").arg(QLatin1String(country)));
}

QPixmap FitIntoSquare(const QPixmap& pixmap, QSize size) {
    if (pixmap.isNull() || pixmap.size() == size) {
        return pixmap;
    }
    QPixmap scaled = pixmap;
    if (pixmap.width() > size.width() || pixmap.height() > size.height()) {
        scaled = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap square(size);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawPixmap((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    return square;
}

struct TLanguageFlag {
    const char* text;
    int index;
};

// Tried in this order; the first text found anywhere in the code wins, so "en" beats "de".
constexpr std::array<TLanguageFlag, 19> kLanguageFlags{{
    {"en", 6},     {"es", 5},  {"fr", 8},  {"de", 9},  {"ru", 10}, {"sv", 11}, {"nb_no", 12},
    {"nn_no", 12}, {"pt", 13}, {"ja", 14}, {"it", 15}, {"nl", 16}, {"el", 17}, {"ko", 18},
    {"fi", 19},    {"zh", 20}, {"da", 21}, {"ar", 22}, {"pl", 23},
}};

// The flag shown for each language image from index 8 on, as ISO 3166 country codes. Portuguese
// shows Portugal's flag and Arabic shows Egypt's, the most widely spoken Arabic's home.
constexpr std::array<const char*, 16> kLanguageFlagCountries{
    "fr", "de", "ru", "se", "no", "pt", "jp", "it", "nl", "gr", "kr", "fi", "cn", "dk", "eg", "pl",
};

} // namespace

TImageList::TImageList(QSize imageSize) : imageSize_(imageSize) {}

int TImageList::Add(const QIcon& icon) {
    icons_.push_back(icon);
    return Count() - 1;
}

int TImageList::Add(const QPixmap& pixmap) {
    return Add(pixmap.isNull() ? QIcon() : QIcon(FitIntoSquare(pixmap, imageSize_)));
}

const QIcon& TImageList::Icon(int index) const {
    static const QIcon none;
    if (index < 0 || index >= Count()) {
        return none;
    }
    return icons_[static_cast<size_t>(index)];
}

void TImageList::Truncate(int count) {
    if (count >= 0 && count < Count()) {
        icons_.resize(static_cast<size_t>(count));
    }
}

TImageList CreateChannelBarImages() {
    TImageList images;
    images.Add(DrawnIcon("monitor"));
    images.Add(DrawnIcon("binoculars"));
    images.Add(DrawnIcon("person"));
    images.Add(DrawnIcon("heart"));
    return images;
}

TImageList CreateToolbarImages() {
    TImageList images;
    images.Add(DrawnIcon("add"));
    images.Add(DrawnIcon("shapes"));
    images.Add(DrawnIcon("globe"));
    images.Add(DrawnIcon("favorite-add"));
    images.Add(DrawnIcon("remove"));
    images.Add(FlagPixmap("es"));
    images.Add(FlagPixmap("us"));
    images.Add(DrawnIcon("envelope"));
    for (const char* country : kLanguageFlagCountries) {
        images.Add(FlagPixmap(country));
    }
    return images;
}

QIcon GoArrowIcon() {
    return DrawnIcon("go");
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/vistrel/program/vistrel-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

int LanguageImageIndex(std::string_view code) {
    for (const TLanguageFlag& flag : kLanguageFlags) {
        if (code.find(flag.text) != std::string_view::npos) {
            return flag.index;
        }
    }
    return -1;
}

QIcon IconFromImageBytes(std::string_view bytes) {
    if (bytes.empty()) {
        return QIcon();
    }
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QIcon icon;
    // An .ico file may hold several sizes; keep each one so that the sharpest is drawn.
    const int count = std::clamp(reader.imageCount(), 1, 64);
    for (int number = 0; number < count; ++number) {
        if (number > 0 && !reader.jumpToImage(number)) {
            break;
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            break;
        }
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace vistrel
