/*
 * Wraps a clip export so the GPS track of the same stretch is written beside it as STEM.gpx.
 * Sensor text lines go into one shared RecordingSensors as well as to any callback the caller set,
 * and the GPX is built from the fixes gathered by the time the exporter asks for side files.
 */
#include "sensors/ClipWithTrack.h"

#include "library/CardLayout.h"
#include "sensors/TrackWriters.h"

#include <cstdio>
#include <ctime>
#include <memory>

int64_t RecordingStartUtc(std::string_view fileName)
{
    const std::string date = ParseRecordingName(fileName).dateText;
    std::tm t{};
    char tail = 0;
    // Exactly six fields must match; any trailing character fills %c, makes the count 7 and
    // rejects the name.
    if (std::sscanf(date.c_str(), "%4d.%2d.%2d %2d:%2d:%2d%c", &t.tm_year, &t.tm_mon, &t.tm_mday,
                    &t.tm_hour, &t.tm_min, &t.tm_sec, &tail) != 6 ||
        t.tm_year < 1970 || t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 || t.tm_mday > 31 ||
        t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 59)
        return 0;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // timegm normalises a negative hour, so 08:30:00 camera time becomes 23:30:00 UTC on the day
    // before.
    t.tm_hour -= kCameraUtcOffsetHours;
    return static_cast<int64_t>(timegm(&t));
}

ClipResult ExportClipWithTrack(ClipRequest request)
{
    if (request.spans.empty())
        return ExportClip(request);
    const std::string& first = request.spans.front().path;
    // With no slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    const std::string name = first.substr(first.rfind('/') + 1);
    if (request.recordingStartUtcSec == 0)
        request.recordingStartUtcSec = RecordingStartUtc(name);

    auto track = std::make_shared<RecordingSensors>();
    auto alsoTo = request.onTextLine;
    request.onTextLine = [track, alsoTo](const char* text, int size, int64_t clipMs) {
        track->addLine(text, size, clipMs);
        if (alsoTo)
            alsoTo(text, size, clipMs);
    };
    const std::string gpxPath = request.outStem + ".gpx";
    request.sideFiles = [track, gpxPath, name] {
        return std::vector<ClipSideFile>{{gpxPath, GpsGpx(track->fixes, name)}};
    };
    return ExportClip(request);
}
