/*
 * Reads and writes the viewer's two integer settings through the profile helpers, creating the
 * settings file first when it cannot be opened.
 */
#include "app/ViewerSettings.h"

#include "config/Profile.h"

#include <cstdio>
#include <cstdlib>

namespace
{

constexpr int kMissing = -200;

int readKey(const std::string& path, const char* key, int fallback)
{
    // The key's default text is the sentinel, so a missing key and a stored "-200" both turn into
    // fallback.
    const std::string text = GetProfileString(path, "config", key, "-200");
    const int value = std::atoi(text.c_str());
    return value == kMissing ? fallback : value;
}

} // namespace

void EnsureFileExists(const std::string& folder, const std::string& name)
{
    const std::string path = folder + name;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return;
    }
    // Reached only when opening for reading failed; a failure here too is ignored.
    if (std::FILE* file = std::fopen(path.c_str(), "wb"))
        std::fclose(file);
}

ViewerSettings ReadViewerSettings(const std::string& path)
{
    EnsureFileExists("", path);
    ViewerSettings settings;
    settings.brightness = readKey(path, "brightness", 0);
    settings.volume = readKey(path, "volume", 50);
    return settings;
}

bool WriteViewerSettings(const std::string& path, const ViewerSettings& settings)
{
    // Both writes run before the results are combined, so a failed brightness write does not skip
    // the volume write.
    const bool brightness =
        WriteProfileString(path, "config", "brightness", std::to_string(settings.brightness));
    const bool volume =
        WriteProfileString(path, "config", "volume", std::to_string(settings.volume));
    return brightness && volume;
}
