#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vistrel {

// Seconds since 1970-01-01 00:00 UTC of an XMLTV time "YYYYMMDDhhmmss ±hhmm". Seconds, minutes and
// hours may be left off from the right (they count as zero); a missing zone means UTC. Nothing for
// anything else, also for dates and times that do not exist (month 13, 25 o'clock).
std::optional<std::int64_t> ParseXmltvTime(std::string_view text);

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, unsigned month, unsigned day);

} // namespace vistrel
