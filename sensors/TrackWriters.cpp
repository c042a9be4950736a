/*
 * Turns a recording's fixes and samples into CSV and GPX text, each built in one string by a
 * printf-style appender that measures before writing. The GPX track keeps only fixes that are
 * marked valid and reached their date field, escapes the track name for XML, and stamps each point
 * with FixUtcText, which formats FixUtcSeconds as UTC.
 */
#include "sensors/TrackWriters.h"

#include "res/Utf8Text.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace
{

// printf onto the end of a string; a damaged sentence can hold a number
// hundreds of digits long, so nothing is cut.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // The first call only measures; it consumes args, so the copy made above serves the second
    // call.
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const size_t at = out.size();
        // Room for vsnprintf's terminator, trimmed off again below; a zero or negative count
        // appends nothing.
        out.resize(at + static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, again);
        out.resize(at + static_cast<size_t>(n));
    }
    va_end(again);
}

std::string xmlText(std::string_view s)
{
    std::string out;
    // Only these four characters are replaced, which is enough for text inside an element.
    for (char c : displayText(s)) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string FixUtcText(const CGPSData& fix)
{
    const time_t seconds = static_cast<time_t>(FixUtcSeconds(fix));
    std::tm utc{};
    char text[32] = "";
    // If the seconds make no calendar time, text stays empty and so does the result.
    if (gmtime_r(&seconds, &utc))
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string GpsCsv(const std::vector<TimedFix>& fixes)
{
    std::string out = "position_ms,valid,latitude,longitude,speed_kmh,course,year,month,day,hour,"
                      "minute,second\n";
    for (const TimedFix& f : fixes) {
        const CGPSData& d = f.fix;
        // Columns follow the header's order; latitude and longitude go through the getters, so
        // 3733.99 (37 degrees 33.99 minutes) prints as 37.5665000, and the hour printed is the
        // stored camera hour, not UTC.
        appendf(out, "%lld,%d,%.7f,%.7f,%.3f,%.2f,%d,%d,%d,%d,%d,%d\n",
                static_cast<long long>(f.positionMs), d.m_valid, d.GetLatitude(), d.GetLongitude(),
                d.GetSpeed(), d.m_course, d.m_year, d.m_month, d.m_day, d.m_hour, d.m_minute,
                d.m_second);
    }
    return out;
}

std::string GpsGpx(const std::vector<TimedFix>& fixes, std::string_view trackName)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"trailview\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                      "  <trk>\n    <name>" +
                      xmlText(trackName) + "</name>\n    <trkseg>\n";
    for (const TimedFix& f : fixes) {
        // An invalid fix or one without a date would give a bad point or a wrong time.
        if (!f.fix.m_valid || !f.complete)
            continue;
        appendf(out, "      <trkpt lat=\"%.7f\" lon=\"%.7f\"><time>%s</time></trkpt>\n",
                f.fix.GetLatitude(), f.fix.GetLongitude(), FixUtcText(f.fix).c_str());
    }
    // Closes the elements opened in the header, even when no point was written.
    return out + "    </trkseg>\n  </trk>\n</gpx>\n";
}

std::string GsensorCsv(const std::vector<TimedSample>& samples)
{
    // The axes are written as stored, 128 minus each raw byte.
    std::string out = "position_ms,x,y,z\n";
    for (const TimedSample& s : samples)
        appendf(out, "%lld,%d,%d,%d\n", static_cast<long long>(s.positionMs), s.sample.m_x,
                s.sample.m_y, s.sample.m_z);
    return out;
}
