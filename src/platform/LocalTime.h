#pragma once

#include <cstdint>
#include <string>

namespace vistrel::platform {

// The present local date and time as "YYYYMMDD-HHMMSS", for names that sort in time order.
std::string LocalDateTimeStamp();

// A moment (seconds since 1970, UTC) in local time as "YYYY-MM-DD HH:MM", for people to read.
std::string LocalDateTimeText(std::int64_t secondsSince1970);

} // namespace vistrel::platform
