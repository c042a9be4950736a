#pragma once

// How speed and GPS time are shown: the unit and clock the user chose, and
// the defaults taken from the system when nothing was chosen.

#include "sensors/SensorRecords.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class SpeedUnit { Kmh, Mph };
// System: the computer's own zone; Camera: the recorder's fixed UTC+9.
enum class ClockZone { System, Camera };

// mph where the locale's territory is the United States or the United
// Kingdom ("en_US.UTF-8", "en_GB"), km/h for any other or no territory.
SpeedUnit DefaultSpeedUnit(std::string_view localeName);
// The locale that decides units: LC_ALL, else LC_MEASUREMENT, else LANG.
std::string SystemMeasurementLocale();

double SpeedInUnit(double speedKmh, SpeedUnit unit);
const char* SpeedUnitLabel(SpeedUnit unit); // "km/h" or "mph"

// Names as config.cfg keeps them; parse gives false for anything else.
const char* SpeedUnitName(SpeedUnit unit); // "kmh", "mph"
bool ParseSpeedUnit(std::string_view text, SpeedUnit& unit);
const char* ClockZoneName(ClockZone zone); // "system", "camera"
bool ParseClockZone(std::string_view text, ClockZone& zone);

// "YYYY-MM-DD hh:mm:ss" of a moment in the zone (System follows TZ).
std::string ClockText(int64_t utcSeconds, ClockZone zone);
