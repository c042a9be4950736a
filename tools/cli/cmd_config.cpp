// trailview-cli config: shows or changes the recorder's configuration file on
// a card, through the same model and rules as the settings dialog.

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

std::string listChoices(const std::vector<std::string>& entries)
{
    std::string text;
    for (const std::string& e : entries)
        text += (text.empty() ? "" : ", ") + e;
    return text;
}

bool wholeNumber(const std::string& text, int& value)
{
    if (text.empty() || text.size() > 9)
        return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    value = LeadingInteger(text);
    return true;
}

// One "section.key=value" into the model; false with the reason.
bool apply(RecorderConfig& config, const std::string& assignment, std::string& error)
{
    const size_t dot = assignment.find('.');
    const size_t eq = assignment.find('=');
    if (dot == std::string::npos || eq == std::string::npos || dot > eq) {
        error = "'" + assignment + "' is not SECTION.KEY=VALUE";
        return false;
    }
    const std::string name = assignment.substr(0, eq);
    const std::string value = assignment.substr(eq + 1);
    auto pick = [&](const std::vector<std::string>& entries, int& index) {
        const int found = ListIndexOf(entries, value);
        if (found == kNoSelection) {
            error = name + " must be one of " + listChoices(entries);
            return false;
        }
        index = found;
        return true;
    };
    auto check = [&](bool& box) {
        if (value != "0" && value != "1") {
            error = name + " must be 0 or 1";
            return false;
        }
        box = value == "1";
        return true;
    };
    auto slide = [&](SliderState& slider) {
        int v = 0;
        if (!wholeNumber(value, v)) {
            error = name + " must be a number from " + std::to_string(slider.minimum) + " to " +
                    std::to_string(slider.maximum);
            return false;
        }
        slider.setPosition(v);
        return true;
    };

    if (name == "capacity.const")
        return pick(ShareEntries(), config.drivingShare);
    if (name == "capacity.park")
        return pick(ShareEntries(), config.parkingShare);
    if (name == "capacity.event")
        return pick(ShareEntries(), config.eventShare);
    if (name == "capacity.manual")
        return pick(ShareEntries(), config.userShare);
    if (name == "blackbox.power_off_vlt") {
        if (value == "0") {
            config.lowVoltageChecked = false;
            return true;
        }
        const int index = value == "11800"   ? 0
                          : value == "12000" ? 1
                          : value == "12200" ? 2
                                             : kNoSelection;
        if (index == kNoSelection) {
            error = name + " must be one of 0, 11800, 12000, 12200";
            return false;
        }
        config.lowVoltageChecked = true;
        config.voltage = index;
        return true;
    }
    if (name == "blackbox.mic_in")
        return check(config.micChecked);
    if (name == "blackbox.voice_out")
        return check(config.speakerChecked);
    if (name == "blackbox.mic_volume")
        return slide(config.micVolume);
    if (name == "blackbox.voice_volume")
        return slide(config.speakerVolume);
    if (name == "blackbox.acc_level")
        return slide(config.gsensorLevel);
    if (name == "blackbox.motion_level")
        return slide(config.motionLevel);
    if (name == "blackbox.brightness")
        return slide(config.brightness);
    if (name == "blackbox.contrast")
        return slide(config.contrast);
    if (name == "blackbox.version" || name == "blackbox.model") {
        error = name + " is the recorder's own and cannot be changed";
        return false;
    }
    if (name == "time.set")
        return check(config.timeChecked);
    if (name == "time.year")
        return pick(YearEntries(), config.year);
    if (name == "time.month")
        return pick(MonthEntries(), config.month);
    if (name == "time.day")
        return pick(DayEntries(), config.day);
    if (name == "time.hour") {
        // The hour list runs 1 to 24; midnight is no selection, written as 0.
        if (value == "0") {
            config.hour = kNoSelection;
            return true;
        }
        return pick(HourEntries(), config.hour);
    }
    if (name == "time.min")
        return pick(MinuteEntries(), config.minute);
    if (name == "time.sec")
        return pick(MinuteEntries(), config.second);
    error = "unknown key " + name;
    return false;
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
    int roots = 0;
    std::vector<std::string> sets;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--set") {
            if (!optionValue(args, i, value)) {
                std::fprintf(stderr, "usage: trailview-cli %s\n", kUsage);
                return kExitBadInput;
            }
            sets.push_back(value);
        } else {
            root = args[i];
            ++roots;
        }
    }
    if (roots != 1 || root.empty()) {
        std::fprintf(stderr, "usage: trailview-cli %s\n", kUsage);
        return kExitBadInput;
    }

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

    if (!sets.empty()) {
        // The time lists start from the clock, as in the dialog; explicit
        // time keys then override them.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        SetTimeFromClock(config, local);
        for (const std::string& assignment : sets) {
            if (!apply(config, assignment, error)) {
                std::fprintf(stderr, "trailview-cli: %s\n", error.c_str());
                return kExitBadInput;
            }
        }
        const ConfigWriteResult result = WriteRecorderConfig(path, config, &error);
        if (result == ConfigWriteResult::SharesNot95) {
            std::fprintf(stderr, "trailview-cli: refused, nothing written: %s\n", error.c_str());
            return kExitBadInput;
        }
        if (result != ConfigWriteResult::Written) {
            std::fprintf(stderr, "trailview-cli: %s\n", error.c_str());
            return kExitBadInput;
        }
        profile.load(path);
    }
    print(entries(config, profile), json);
    return 0;
}

const CliCommand configCommand("config", kUsage, runConfig);

} // namespace
