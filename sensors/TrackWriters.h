#pragma once

// The sensor data of one recording as files other programs read: the GPS
// track as GPX 1.1 or CSV, the G-sensor series as CSV. The command line and
// the window both write through these, so their files are the same.

#include "sensors/RecordingSensors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The fix's time in UTC, ISO 8601 ("2024-05-12T00:30:12Z"); the stored hour
// is UTC + 9. Empty when the fields make no date.
std::string FixUtcText(const CGPSData& fix);

// One row per fix, header first.
std::string GpsCsv(const std::vector<TimedFix>& fixes);
// The valid, whole fixes as one track named trackName.
std::string GpsGpx(const std::vector<TimedFix>& fixes, std::string_view trackName);
// One row per sample, header first.
std::string GsensorCsv(const std::vector<TimedSample>& samples);
