/*
 * Collects every GPS fix and G-sensor sample of a recording with its play position, fed line by
 * line by ForEachTextLine through addLine, and turns a fix's camera-clock fields into UTC epoch
 * seconds.
 */
#include "sensors/RecordingSensors.h"

#include "sensors/TextChunks.h"

#include <ctime>

void RecordingSensors::addLine(const char* text, int size, int64_t positionMs)
{
    switch (ClassifySensorLine(text, size)) {
    case SensorLineKind::Fix: {
        TimedFix timed;
        timed.positionMs = positionMs;
        // The fix is kept even when Parse stops before the date field; complete records which case
        // it was.
        timed.complete = timed.fix.Parse(std::string_view(text, static_cast<size_t>(size)));
        fixes.push_back(timed);
        break;
    }
    case SensorLineKind::Sample: {
        // The Sample kind guarantees at least four bytes, so bytes 1 to 3 are the axes; reading
        // them unsigned keeps raw values above 127 from going negative.
        const auto* b = reinterpret_cast<const unsigned char*>(text);
        samples.push_back({positionMs, CGSensorData(b[1], b[2], b[3])});
        break;
    }
    case SensorLineKind::Other:
        break;
    }
}

bool ReadRecordingSensors(const std::string& path, RecordingSensors& out, std::string& error)
{
    // Emptied first, so out never mixes lines from two recordings.
    out = RecordingSensors{};
    return ForEachTextLine(path, error, [&out](const char* text, int size, int64_t positionMs) {
        out.addLine(text, size, positionMs);
    });
}

int64_t FixUtcSeconds(const CGPSData& fix)
{
    std::tm t{};
    // Two-digit year to years since 1900: 24 gives 54 % 100 + 70 = 124 (2024), 70 gives 70 (1970),
    // 69 gives 169 (2069).
    t.tm_year = (fix.m_year + 30) % 100 + 70;
    t.tm_mon = fix.m_month - 1;
    t.tm_mday = fix.m_day;
    // Removes the offset Parse added to the hour, and timegm reads the fields as UTC.
    t.tm_hour = fix.m_hour - kCameraUtcOffsetHours;
    t.tm_min = fix.m_minute;
    t.tm_sec = fix.m_second;
    return static_cast<int64_t>(timegm(&t));
}
