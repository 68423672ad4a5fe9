#include "presenters/ChannelMarkText.h"

#include "core/ChannelMarks.h"
#include "languages/Gettext.h"
#include "platform/LocalTime.h"

namespace vistrel {

namespace {
std::string Fill(const std::string& format, const std::string& value) {
    std::string text = format;
    if (size_t at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, value);
    }
    return text;
}
} // namespace

std::string ChannelMarkText(const TChannelMark& mark) {
    // TRANSLATORS: %s is the player's or the server's own account of the failure, in English.
    std::string text = Fill(_("Does not play: %s"), mark.Reason);
    if (mark.Time > 0) {
        // TRANSLATORS: %s is a date and time such as 2026-12-13 14:05.
        text += '\n' + Fill(_("Last tried: %s"), platform::LocalDateTimeText(mark.Time));
    }
    return text;
}

} // namespace vistrel
