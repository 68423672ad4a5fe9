#pragma once

#include "guide/XmltvReader.h"
#include "support/Gzip.h"

#include <ctime>
#include <string>
#include <vector>

namespace vistrel::test {

// Writes what the reader hands over as one line per channel or programme.
class RecordingSink : public IXmltvSink {
public:
    void Channel(TXmltvChannel&& channel) override {
        std::string line = "C " + channel.Id + " [";
        for (size_t i = 0; i < channel.DisplayNames.size(); ++i) {
            line += (i ? "|" : "") + channel.DisplayNames[i];
        }
        line += "] [";
        for (size_t i = 0; i < channel.Icons.size(); ++i) {
            line += (i ? "|" : "") + channel.Icons[i];
        }
        Lines.push_back(line + "]");
    }
    void Programme(TXmltvProgramme&& programme) override {
        Lines.push_back("P " + programme.Channel + " " + std::to_string(programme.Start) + "-" +
                        std::to_string(programme.Stop) + " " + programme.Title + "|" + programme.SubTitle +
                        "|" + programme.Description);
    }
    std::vector<std::string> Lines;
};

// Seconds since 1970 of a UTC date and time, by the C library.
inline std::int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&time));
}

} // namespace vistrel::test
