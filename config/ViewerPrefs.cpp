/*
 * Reads and writes the viewer's display preferences in section "config" of a profile file. Reading
 * starts from defaults and replaces a value only when its key parses. Writing loads the existing
 * file first, sets all four keys and saves the file whole.
 */
#include "config/ViewerPrefs.h"

#include "config/Profile.h"

#include <charconv>

namespace
{
constexpr const char* kSection = "config";
// The threshold is in sensor counts; the axis range is 255.
constexpr int kMaxThreshold = 255;
} // namespace

ViewerPrefs ReadViewerPrefs(const std::string& path, const std::string& localeName)
{
    ViewerPrefs prefs;
    prefs.speedUnit = DefaultSpeedUnit(localeName);
    ProfileFile file;
    if (!file.load(path))
        return prefs;
    ParseSpeedUnit(file.get(kSection, "speed_unit", ""), prefs.speedUnit);
    ParseClockZone(file.get(kSection, "clock_zone", ""), prefs.clockZone);
    const std::string threshold = file.get(kSection, "event_threshold", "");
    int value = 0;
    const auto parsed =
        std::from_chars(threshold.data(), threshold.data() + threshold.size(), value);
    // The whole text must be a number from 1 to 255, so "40x" (parsing stops before the x) and
    // "300" (out of range) both keep the default.
    if (parsed.ec == std::errc() && parsed.ptr == threshold.data() + threshold.size() &&
        value >= 1 && value <= kMaxThreshold)
        prefs.eventThresholdCounts = value;
    // Only the exact text "1" turns the option on; a missing key reads as "0".
    prefs.tripSeekBar = file.get(kSection, "trip_seek_bar", "0") == "1";
    return prefs;
}

bool WriteViewerPrefs(const std::string& path, const ViewerPrefs& prefs, std::string* error)
{
    ProfileFile file;
    // When the file cannot be loaded, nothing is set or saved and the call returns false.
    if (!file.load(path, error))
        return false;
    file.set(kSection, "speed_unit", SpeedUnitName(prefs.speedUnit));
    file.set(kSection, "clock_zone", ClockZoneName(prefs.clockZone));
    file.set(kSection, "event_threshold", std::to_string(prefs.eventThresholdCounts));
    file.set(kSection, "trip_seek_bar", prefs.tripSeekBar ? "1" : "0");
    return file.save(path, error);
}
