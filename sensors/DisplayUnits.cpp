/*
 * Converts speeds between km/h and mph, turns units and clock zones to and from their stored
 * names, and formats GPS seconds as clock text. The default unit comes from the locale
 * environment, read in the order LC_ALL, LC_MEASUREMENT, LANG. The parse functions write their
 * output only when the text matches a known name.
 */
#include "sensors/DisplayUnits.h"

#include "sensors/RecordingSensors.h"

#include <cstdlib>
#include <ctime>
#include <initializer_list>

namespace
{
constexpr double kKmPerMile = 1.609344;
constexpr int64_t kCameraOffsetSeconds = kCameraUtcOffsetHours * 3600;

// Returns the first variable holding a non-empty value, so a variable set to nothing falls through
// to the next name.
const char* firstSet(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "";
}
} // namespace

SpeedUnit DefaultSpeedUnit(std::string_view localeName)
{
    // language[_TERRITORY][.codeset][@modifier]
    const size_t underscore = localeName.find('_');
    // A locale with no territory, such as "C" or "POSIX", gets km/h.
    if (underscore == std::string_view::npos)
        return SpeedUnit::Kmh;
    std::string_view territory = localeName.substr(underscore + 1);
    // The territory ends at the codeset or the modifier. For example, "en_GB.UTF-8" becomes
    // "GB.UTF-8", then "GB", which gives mph.
    territory = territory.substr(0, territory.find_first_of(".@"));
    return territory == "US" || territory == "GB" ? SpeedUnit::Mph : SpeedUnit::Kmh;
}

std::string SystemMeasurementLocale()
{
    return firstSet({"LC_ALL", "LC_MEASUREMENT", "LANG"});
}

double SpeedInUnit(double speedKmh, SpeedUnit unit)
{
    // For example, 100 km/h is shown as about 62.14 mph.
    return unit == SpeedUnit::Mph ? speedKmh / kKmPerMile : speedKmh;
}

const char* SpeedUnitLabel(SpeedUnit unit)
{
    return unit == SpeedUnit::Mph ? "mph" : "km/h";
}

const char* SpeedUnitName(SpeedUnit unit)
{
    return unit == SpeedUnit::Mph ? "mph" : "kmh";
}

bool ParseSpeedUnit(std::string_view text, SpeedUnit& unit)
{
    // Unknown text leaves unit as it was and returns false.
    if (text == "kmh")
        unit = SpeedUnit::Kmh;
    else if (text == "mph")
        unit = SpeedUnit::Mph;
    else
        return false;
    return true;
}

const char* ClockZoneName(ClockZone zone)
{
    return zone == ClockZone::Camera ? "camera" : "system";
}

bool ParseClockZone(std::string_view text, ClockZone& zone)
{
    if (text == "system")
        zone = ClockZone::System;
    else if (text == "camera")
        zone = ClockZone::Camera;
    else
        return false;
    return true;
}

std::string ClockText(int64_t utcSeconds, ClockZone zone)
{
    std::tm t{};
    bool ok;
    // The camera zone shifts the seconds by its fixed offset and then breaks them down as UTC, so
    // TZ has no effect on it. The system zone breaks them down with localtime_r, which follows TZ.
    if (zone == ClockZone::Camera) {
        const time_t shifted = static_cast<time_t>(utcSeconds + kCameraOffsetSeconds);
        ok = gmtime_r(&shifted, &t) != nullptr;
    } else {
        const time_t seconds = static_cast<time_t>(utcSeconds);
        ok = localtime_r(&seconds, &t) != nullptr;
    }
    char text[32] = "";
    // If the time cannot be broken down, the text stays empty.
    if (ok)
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    return text;
}
