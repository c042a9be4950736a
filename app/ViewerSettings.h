#pragma once

#include <string>

// The viewer's own two settings, kept in "./config.cfg" (section "config",
// keys "brightness" and "volume") in the current directory.
inline constexpr const char* kViewerSettingsPath = "./config.cfg";

struct ViewerSettings {
    int brightness = 0;
    int volume = 50;
};

// Opens folder + name for reading; creates it empty when that fails.
void EnsureFileExists(const std::string& folder, const std::string& name);

// Creates the file when missing, then reads both keys. A key that is
// missing, or that reads as -200, takes its default; other text converts
// the way atoi does ("abc" gives 0).
ViewerSettings ReadViewerSettings(const std::string& path);

// Writes both keys, each through an atomic replace of the file; other
// sections and keys stay as they were. False when a write failed.
bool WriteViewerSettings(const std::string& path, const ViewerSettings& settings);
