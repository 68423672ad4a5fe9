#include "platform/LocalTime.h"

#include <ctime>

namespace vistrel::platform {

std::string LocalDateTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = {};
    if (::localtime_r(&now, &local) == nullptr ||
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local) == 0) {
        return "00000000-000000";
    }
    return text;
}

} // namespace vistrel::platform
