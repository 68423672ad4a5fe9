/*
 * Turns XMLTV time stamps into seconds since the Unix epoch in UTC. ParseXmltvTime counts the
 * leading digits and reads the fields, then checks them against the calendar. DaysFromCivil turns
 * the date into a day count, and the zone offset is then subtracted.
 */
#include "guide/XmltvTime.h"

namespace vistrel {

namespace {

// Reads count decimal digits starting at position at. It returns false as soon as one is missing
// or is not a digit, with value left partly built.
bool ReadDigits(std::string_view text, size_t at, size_t count, int& value) {
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(int year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12, because kDays is indexed from 0. February gets 29 days when year is
    // divisible by 4 and not by 100, or when it is divisible by 400.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

std::int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
    // Howard Hinnant's days_from_civil: eras of 400 years starting in March.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // Months are counted from March, so January and February become months 10 and 11 of the
    // previous year. (153*m+2)/5 gives the days before shifted month m, for example (153*10+2)/5 =
    // 306 for January.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the epoch's day count in this March-based scheme, so the epoch date comes out as
    // 0.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

std::optional<std::int64_t> ParseXmltvTime(std::string_view text) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        ++digits;
    }
    // Only a whole date with whole fields passes: 8, 10, 12 or 14 digits, so 9 or 13 digits fail.
    // The reads below cannot fail because these digits have already been counted.
    if (digits != 8 && digits != 10 && digits != 12 && digits != 14) {
        return std::nullopt;
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    ReadDigits(text, 0, 4, year);
    ReadDigits(text, 4, 2, month);
    ReadDigits(text, 6, 2, day);
    if (digits >= 10) {
        ReadDigits(text, 8, 2, hour);
    }
    if (digits >= 12) {
        ReadDigits(text, 10, 2, minute);
    }
    if (digits >= 14) {
        ReadDigits(text, 12, 2, second);
    }
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }

    std::string_view rest = text.substr(digits);
    // Blanks between the time and the zone are skipped. Whatever is left must be exactly a sign
    // and four digits, so for example a trailing "Z" gives nothing.
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
        rest.remove_prefix(1);
    }
    std::int64_t offset = 0;
    if (!rest.empty()) {
        int zoneHours = 0, zoneMinutes = 0;
        if (rest.size() != 5 || (rest[0] != '+' && rest[0] != '-') || !ReadDigits(rest, 1, 2, zoneHours) ||
            !ReadDigits(rest, 3, 2, zoneMinutes) || zoneHours > 23 || zoneMinutes > 59) {
            return std::nullopt;
        }
        offset = (zoneHours * 60 + zoneMinutes) * 60;
        if (rest[0] == '-') {
            offset = -offset;
        }
    }
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // A local 12:00 at +0100 gives an offset of 3600, so the result is 11:00 UTC.
    return days * 86400 + hour * 3600 + minute * 60 + second - offset;
}

} // namespace vistrel
