// trailview-cli gps: every RMC fix of a recording, read from its text chunks.

#include "sensors/SensorRecords.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliText.h"
#include "tools/cli/TextChunks.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace
{

const char* const kUsage = "gps FILE [--format csv|gpx|json]";

struct Fix {
    int64_t positionMs;
    bool complete; // the sentence reached its date field
    CGPSData data;
};

// The fix's time in UTC, ISO 8601: the stored hour is UTC + 9.
std::string utcText(const CGPSData& fix)
{
    std::tm t{};
    t.tm_year = (fix.m_year + 30) % 100 + 70;
    t.tm_mon = fix.m_month - 1;
    t.tm_mday = fix.m_day;
    t.tm_hour = fix.m_hour - 9;
    t.tm_min = fix.m_minute;
    t.tm_sec = fix.m_second;
    const time_t seconds = timegm(&t);
    std::tm utc{};
    char text[32] = "";
    if (gmtime_r(&seconds, &utc))
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

void printCsv(const std::vector<Fix>& fixes)
{
    std::printf("position_ms,valid,latitude,longitude,speed_kmh,course,year,month,day,hour,"
                "minute,second\n");
    for (const Fix& f : fixes) {
        const CGPSData& d = f.data;
        std::printf("%lld,%d,%.7f,%.7f,%.3f,%.2f,%d,%d,%d,%d,%d,%d\n",
                    static_cast<long long>(f.positionMs), d.m_valid, d.GetLatitude(),
                    d.GetLongitude(), d.GetSpeed(), d.m_course, d.m_year, d.m_month, d.m_day,
                    d.m_hour, d.m_minute, d.m_second);
    }
}

void printJson(const std::vector<Fix>& fixes)
{
    std::printf("[");
    for (size_t i = 0; i < fixes.size(); ++i) {
        const CGPSData& d = fixes[i].data;
        std::printf("%s\n  {\"position_ms\": %lld, \"valid\": %s, \"latitude\": %.7f, "
                    "\"longitude\": %.7f, \"speed_kmh\": %.3f, \"course\": %.2f, \"year\": %d, "
                    "\"month\": %d, \"day\": %d, \"hour\": %d, \"minute\": %d, \"second\": %d}",
                    i ? "," : "", static_cast<long long>(fixes[i].positionMs),
                    d.m_valid ? "true" : "false", d.GetLatitude(), d.GetLongitude(), d.GetSpeed(),
                    d.m_course, d.m_year, d.m_month, d.m_day, d.m_hour, d.m_minute, d.m_second);
    }
    std::printf("%s]\n", fixes.empty() ? "" : "\n");
}

std::string xmlText(const std::string& s)
{
    std::string out;
    for (char c : s) {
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

// The valid, whole fixes as one track.
void printGpx(const std::vector<Fix>& fixes, const std::string& path)
{
    std::printf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<gpx version=\"1.1\" creator=\"trailview-cli\" "
                "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                "  <trk>\n    <name>%s</name>\n    <trkseg>\n",
                xmlText(displayText(path)).c_str());
    for (const Fix& f : fixes) {
        if (!f.data.m_valid || !f.complete)
            continue;
        std::printf("      <trkpt lat=\"%.7f\" lon=\"%.7f\"><time>%s</time></trkpt>\n",
                    f.data.GetLatitude(), f.data.GetLongitude(), utcText(f.data).c_str());
    }
    std::printf("    </trkseg>\n  </trk>\n</gpx>\n");
}

int runGps(const std::vector<std::string>& args)
{
    std::string path;
    std::string format;
    if (!fileAndFormat(args, {"csv", "gpx", "json"}, path, format)) {
        std::fprintf(stderr, "usage: trailview-cli %s\n", kUsage);
        return kExitBadInput;
    }

    std::vector<Fix> fixes;
    std::string error;
    const bool ok = forEachTextLine(path, error, [&](const char* text, int size, int64_t ms) {
        if (size < 7 || text[0] != 'G' || std::string_view(text + 2, 5) != "GPRMC")
            return;
        Fix fix{ms, false, CGPSData()};
        fix.complete = fix.data.Parse(std::string_view(text, static_cast<size_t>(size)));
        fixes.push_back(fix);
    });
    if (!ok) {
        std::fprintf(stderr, "trailview-cli: %s\n", error.c_str());
        return kExitBadInput;
    }
    if (format == "json")
        printJson(fixes);
    else if (format == "gpx")
        printGpx(fixes, path);
    else
        printCsv(fixes);
    return 0;
}

const CliCommand gpsCommand("gps", kUsage, runGps);

} // namespace
