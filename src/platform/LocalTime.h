#pragma once

#include <string>

namespace vistrel::platform {

// The present local date and time as "YYYYMMDD-HHMMSS", for names that sort in time order.
std::string LocalDateTimeStamp();

} // namespace vistrel::platform
