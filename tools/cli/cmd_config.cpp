// trailview-cli config: shows the recorder's configuration file on a card as
// the settings dialog shows it, or changes the values it names by the rules
// the dialog follows.

#include "config/Profile.h"
#include "config/RecorderConfig.h"
#include "library/CardLayout.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliText.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

namespace
{

const char* const kUsage = "config CARD_ROOT [--json] [--set SECTION.KEY=VALUE ...]";

struct Entry {
    std::string section;
    std::string key;
    std::string value;
    bool number;
};

// "section.key=value" as a change; false when it is not that shape.
bool parseAssignment(const std::string& text, ConfigChange& change)
{
    const size_t dot = text.find('.');
    const size_t eq = text.find('=');
    if (dot == std::string::npos || eq == std::string::npos || dot > eq)
        return false;
    change = {text.substr(0, dot), text.substr(dot + 1, eq - dot - 1), text.substr(eq + 1)};
    return true;
}

int thisYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// What the model holds, as the file keys it writes; the time keys as the
// file has them (the model never reads them).
std::vector<Entry> entries(const RecorderConfig& c, const ProfileFile& profile)
{
    auto share = [](int index) {
        return ListText(ShareEntries(), index);
    };
    std::string volts = "0";
    if (c.lowVoltageChecked)
        volts = c.voltage == kNoSelection ? "" : std::to_string(11800 + 200 * c.voltage);
    std::vector<Entry> list = {
        {"capacity", "const", share(c.drivingShare), true},
        {"capacity", "park", share(c.parkingShare), true},
        {"capacity", "event", share(c.eventShare), true},
        {"capacity", "manual", share(c.userShare), true},
        {"blackbox", "power_off_vlt", volts, true},
        {"blackbox", "mic_in", c.micChecked ? "1" : "0", true},
        {"blackbox", "mic_volume", std::to_string(c.micVolume.position), true},
        {"blackbox", "voice_out", c.speakerChecked ? "1" : "0", true},
        {"blackbox", "voice_volume", std::to_string(c.speakerVolume.position), true},
        {"blackbox", "acc_level", std::to_string(c.gsensorLevel.position), true},
        {"blackbox", "motion_level", std::to_string(c.motionLevel.position), true},
        {"blackbox", "brightness", std::to_string(c.brightness.position), true},
        {"blackbox", "contrast", std::to_string(c.contrast.position), true},
        {"blackbox", "version", c.firmwareText, false},
        {"blackbox", "model", c.modelText, false},
    };
    for (const char* key : {"set", "year", "month", "day", "hour", "min", "sec"})
        list.push_back({"time", key, profile.get("time", key), false});
    return list;
}

void print(const std::vector<Entry>& list, bool json)
{
    if (!json) {
        for (const Entry& e : list)
            std::printf("%s.%s=%s\n", e.section.c_str(), e.key.c_str(), e.value.c_str());
        return;
    }
    std::printf("{");
    std::string section;
    for (const Entry& e : list) {
        if (e.section != section) {
            std::printf("%s\n  %s: {", section.empty() ? "" : "},", jsonText(e.section).c_str());
            section = e.section;
        } else {
            std::printf(", ");
        }
        // Numbers as numbers; an empty list selection as null.
        const std::string value = !e.number         ? jsonText(e.value)
                                  : e.value.empty() ? "null"
                                                    : e.value;
        std::printf("%s: %s", jsonText(e.key).c_str(), value.c_str());
    }
    std::printf("}\n}\n");
}

int runConfig(const std::vector<std::string>& args)
{
    std::string root;
    bool json = false;
    std::vector<ConfigChange> changes;
    const bool ok =
        operandAndOptions(args, root, json, [&](const std::string& name, const std::string& value) {
            ConfigChange change;
            if (name != "--set" || !parseAssignment(value, change))
                return false;
            changes.push_back(change);
            return true;
        });
    if (!ok)
        return usageError(kUsage);

    const std::string path = ConfigFilePath(CardRootOfEntry(root));
    std::string bytes;
    std::string error;
    // Like the settings dialog: only an existing, readable file is edited.
    if (!ReadWholeFile(path, bytes, &error)) {
        std::fprintf(stderr, "trailview-cli: %s\n", error.c_str());
        return kExitBadInput;
    }
    ProfileFile profile;
    profile.setText(bytes);
    RecorderConfig config;
    ReadRecorderConfig(profile, config);

    if (!changes.empty()) {
        // Only the named values change; the rest of the file stays byte for byte.
        if (!ApplyConfigChanges(profile, changes, thisYear(), error)) {
            std::fprintf(stderr, "trailview-cli: refused, nothing written: %s\n", error.c_str());
            return kExitBadInput;
        }
        if (profile.text() != bytes && !profile.save(path, &error)) {
            std::fprintf(stderr, "trailview-cli: %s\n", error.c_str());
            return kExitBadInput;
        }
        ReadRecorderConfig(profile, config);
    }
    print(entries(config, profile), json);
    return 0;
}

const CliCommand configCommand("config", kUsage, runConfig);

} // namespace
