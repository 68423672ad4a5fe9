#pragma once

#include <QIcon>
#include <QSize>

#include <string_view>
#include <vector>

class QPixmap;

namespace vistrel {

// Indices of the tool bar's pictures; the actions, the channel menu and the language box refer to
// them by number.
namespace ToolbarImage {
enum : int {
    AddChannel = 0,
    GroupByCategory = 1, // coloured shapes, shown while the channels are grouped by country
    GroupByCountry = 2,  // globe with arrows, shown while they are grouped by category
    AddFavorite = 3,
    RemoveChannel = 4,
    FlagSpanish = 5,
    FlagEnglish = 6,
    SendToFriend = 7,
    FirstLanguageFlag = 8,
    Count = 24
};
} // namespace ToolbarImage

// Indices of the channel bar's stored pictures; country flags are appended after them.
namespace ChannelBarImage {
enum : int { Monitor = 0, Binoculars = 1, Person = 2, Heart = 3, FirstCountryFlag = 4 };
} // namespace ChannelBarImage

// An ordered list of small pictures of one size, referred to by index. Each index holds one shared
// icon object, so thousands of entries showing the same picture cost nothing extra.
class TImageList {
public:
    explicit TImageList(QSize imageSize = QSize(16, 16));

    QSize ImageSize() const { return imageSize_; }
    int Count() const { return static_cast<int>(icons_.size()); }

    // Appends the icon and returns its index.
    int Add(const QIcon& icon);
    // Appends the picture, centred on a transparent square of the list's size when it is smaller
    // (flags are wider than high), scaled down when it is larger; returns its index.
    int Add(const QPixmap& pixmap);

    // The icon at the index; a null icon outside 0 to Count() - 1.
    const QIcon& Icon(int index) const;

    // Drops every picture from index count on; nothing happens when count is not below Count().
    void Truncate(int count);

private:
    QSize imageSize_;
    std::vector<QIcon> icons_;
};

// The channel bar's four stored pictures: monitor, binoculars, person, heart.
TImageList CreateChannelBarImages();

// The tool bar's 24 pictures in the order of ToolbarImage: actions, the channel menu and the flags
// of the interface languages.
TImageList CreateToolbarImages();

// The green arrow of the media source box's Go button.
QIcon GoArrowIcon();

// The program's icon at the sizes a desktop asks for.
QIcon ProgramIcon();

// The flag of an interface language code as a tool bar image index: the first text of a fixed table
// that occurs anywhere in the code (case significant) decides; -1 when none does.
int LanguageImageIndex(std::string_view code);

// An icon made from the bytes of a picture file (.ico, .png, .bmp...); null when they hold none.
QIcon IconFromImageBytes(std::string_view bytes);

} // namespace vistrel
