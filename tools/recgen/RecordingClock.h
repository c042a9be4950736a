#pragma once

// The wall clock of a generated recording: its start time plus an offset,
// shown in the pictures and written in the GPS sentences.

#include "tools/recgen/RecordingWriter.h"

#include <ctime>

namespace recgen
{

struct Clock {
    int year, month, day, hour, minute, second;
};

// Local start time plus an offset in seconds, normalised by the C library;
// utcShiftHours turns local time into UTC.
inline Clock addSeconds(const RecordingOptions& o, int64_t seconds, int utcShiftHours = 0)
{
    std::tm tm{};
    tm.tm_year = o.year - 1900;
    tm.tm_mon = o.month - 1;
    tm.tm_mday = o.day;
    tm.tm_hour = o.hour - utcShiftHours;
    tm.tm_min = o.minute;
    tm.tm_sec = static_cast<int>(o.second + seconds);
    const time_t t = timegm(&tm);
    std::tm out{};
    gmtime_r(&t, &out);
    return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec};
}

} // namespace recgen
