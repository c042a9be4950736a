// trailview-cli gps: every RMC fix of a recording, read from its text chunks.

#include "sensors/RecordingSensors.h"
#include "sensors/TrackWriters.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliText.h"

#include <cstdio>
#include <string>

namespace
{

// Reads a recording's sensor data and prints its GPS fixes, each with its position in the
// recording. The output is either CSV or GPX text built by the track writers, or a JSON array
// written here.
const char* const kUsage = "gps FILE [--format csv|gpx|json]";

void printJson(const std::vector<TimedFix>& fixes)
{
    std::printf("[");
    for (size_t i = 0; i < fixes.size(); ++i) {
        const CGPSData& d = fixes[i].fix;
        // Each element after the first is preceded by a comma. Latitude, longitude and the rest
        // are printed even when valid is false.
        std::printf("%s\n  {\"position_ms\": %lld, \"valid\": %s, \"latitude\": %.7f, "
                    "\"longitude\": %.7f, \"speed_kmh\": %.3f, \"course\": %.2f, \"year\": %d, "
                    "\"month\": %d, \"day\": %d, \"hour\": %d, \"minute\": %d, \"second\": %d}",
                    i ? "," : "", static_cast<long long>(fixes[i].positionMs),
                    d.m_valid ? "true" : "false", d.GetLatitude(), d.GetLongitude(), d.GetSpeed(),
                    d.m_course, d.m_year, d.m_month, d.m_day, d.m_hour, d.m_minute, d.m_second);
    }
    // An empty list prints "[]"; otherwise the bracket closes on its own line.
    std::printf("%s]\n", fixes.empty() ? "" : "\n");
}

int runGps(const std::vector<std::string>& args)
{
    std::string path;
    std::string format;
    if (!fileAndFormat(args, {"csv", "gpx", "json"}, path, format))
        return usageError(kUsage);

    RecordingSensors track;
    std::string error;
    // A failed read exits with kExitBadInput before anything is printed.
    const bool ok = ReadRecordingSensors(path, track, error);
    if (!ok) {
        std::fprintf(stderr, "trailview-cli: %s\n", error.c_str());
        return kExitBadInput;
    }
    if (format == "json")
        printJson(track.fixes);
    else
        std::fputs((format == "gpx" ? GpsGpx(track.fixes, path) : GpsCsv(track.fixes)).c_str(),
                   stdout);
    return 0;
}

const CliCommand gpsCommand("gps", kUsage, runGps);

} // namespace
