// libFuzzer target: sensor lines through the dispatcher and the RMC parse.

#include "sensors/SensorRecords.h"

#include <cmath>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The player hands out the payload followed by a zero byte.
    const std::string line(reinterpret_cast<const char*>(data), size);
    CGPSData fix;
    const bool complete = fix.Parse(line);
    if ((fix.m_valid != 0 && fix.m_valid != 1) || (!complete && fix.m_time != 0) ||
        !std::isfinite(fix.GetLatitude()) || !std::isfinite(fix.GetLongitude()) ||
        !std::isfinite(fix.GetSpeed()) || !std::isfinite(fix.m_course))
        std::abort();

    CTextData text;
    const int positionMs = size > 0 ? data[0] * 100 : 0;
    text.OnSensorLine(line.c_str(), static_cast<int>(size), positionMs);
    text.OnSensorLine(line.c_str(), static_cast<int>(size), positionMs + 1000);
    if (text.gsensorCount() > 2 || text.gpsCount() > 2)
        std::abort();
    return 0;
}
