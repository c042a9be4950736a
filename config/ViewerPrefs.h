#pragma once

// The viewer's display choices kept beside brightness and volume in its own
// config.cfg (section "config"): speed unit, clock zone for GPS time, the
// event-mark threshold and whether the seek bar spans the whole trip. A key
// that is missing or unreadable takes its default, so an old file still works.

#include "sensors/DisplayUnits.h"
#include "sensors/EventMarks.h"

#include <string>

struct ViewerPrefs {
    SpeedUnit speedUnit = SpeedUnit::Kmh;
    ClockZone clockZone = ClockZone::System;
    int eventThresholdCounts = kDefaultEventThresholdCounts;
    bool tripSeekBar = false;
};

// Reads the keys without creating the file; the speed unit's default comes
// from localeName (see DefaultSpeedUnit).
ViewerPrefs ReadViewerPrefs(const std::string& path, const std::string& localeName);
// Writes every key; other sections and keys stay as they were.
bool WriteViewerPrefs(const std::string& path, const ViewerPrefs& prefs,
                      std::string* error = nullptr);
