/*
 * Formats times as local-time text through localtime_r and strftime, each function with its own
 * fixed format and a 32-byte buffer.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace vistrel::platform {

std::string LocalDateTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = {};
    if (::localtime_r(&now, &local) == nullptr ||
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local) == 0) {
        // The fallback has the same shape and length, so stamped names still line up and sort.
        return "00000000-000000";
    }
    return text;
}

std::string LocalDateTimeText(std::int64_t secondsSince1970) {
    const auto moment = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    char text[32] = {};
    if (::localtime_r(&moment, &local) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0) {
        return {};
    }
    return text;
}

} // namespace vistrel::platform
