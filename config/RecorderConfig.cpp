#include "config/RecorderConfig.h"

#include "config/Profile.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace
{
std::vector<std::string> numbers(int first, int last, int step = 1)
{
    std::vector<std::string> entries;
    for (int v = first; v <= last; v += step)
        entries.push_back(std::to_string(v));
    return entries;
}

int readInt(const ProfileFile& profile, std::string_view section, std::string_view key)
{
    return LeadingInteger(profile.get(section, key));
}

int indexOrNone(long long index, size_t count)
{
    return (index >= 0 && index < static_cast<long long>(count)) ? static_cast<int>(index)
                                                                 : kNoSelection;
}

// Leading decimal number of a list text such as "11.8v/23.8v".
double leadingDecimal(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return (result.ec == std::errc() && std::isfinite(value)) ? value : 0.0;
}

int listNumber(const std::vector<std::string>& entries, int index)
{
    return LeadingInteger(ListText(entries, index));
}
} // namespace

const std::vector<std::string>& ShareEntries()
{
    static const std::vector<std::string> entries = numbers(5, 80, 5);
    return entries;
}

const std::vector<std::string>& VoltageEntries()
{
    static const std::vector<std::string> entries = {"11.8v/23.8v", "12.0v/24.0v", "12.2v/24.2v"};
    return entries;
}

const std::vector<std::string>& YearEntries()
{
    static const std::vector<std::string> entries = numbers(2013, 2024);
    return entries;
}

const std::vector<std::string>& MonthEntries()
{
    static const std::vector<std::string> entries = numbers(1, 12);
    return entries;
}

const std::vector<std::string>& DayEntries()
{
    static const std::vector<std::string> entries = numbers(1, 31);
    return entries;
}

const std::vector<std::string>& HourEntries()
{
    static const std::vector<std::string> entries = numbers(1, 24);
    return entries;
}

const std::vector<std::string>& MinuteEntries()
{
    static const std::vector<std::string> entries = numbers(0, 59);
    return entries;
}

std::string ListText(const std::vector<std::string>& entries, int index)
{
    return (index >= 0 && index < static_cast<int>(entries.size())) ? entries[index]
                                                                    : std::string();
}

int ListIndexOf(const std::vector<std::string>& entries, std::string_view text)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == text)
            return static_cast<int>(i);
    }
    return kNoSelection;
}

int LeadingInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

void ReadRecorderConfig(const ProfileFile& profile, RecorderConfig& config)
{
    auto shareIndex = [&](const char* key) {
        return indexOrNone(readInt(profile, "capacity", key) / 5 - 1, ShareEntries().size());
    };
    config.drivingShare = shareIndex("const");
    config.eventShare = shareIndex("event");
    config.userShare = shareIndex("manual");
    config.parkingShare = shareIndex("park");

    const int volts = readInt(profile, "blackbox", "power_off_vlt");
    if (volts < 1) {
        config.lowVoltageChecked = false;
        config.voltage = 0;
    } else {
        config.lowVoltageChecked = true;
        config.voltage =
            indexOrNone((static_cast<long long>(volts) - 11800) / 200, VoltageEntries().size());
    }

    config.speakerVolume.setPosition(readInt(profile, "blackbox", "voice_volume"));
    config.micVolume.setPosition(readInt(profile, "blackbox", "mic_volume"));
    config.micChecked = readInt(profile, "blackbox", "mic_in") == 1;
    config.speakerChecked = readInt(profile, "blackbox", "voice_out") == 1;
    config.motionLevel.setPosition(readInt(profile, "blackbox", "motion_level"));
    config.gsensorLevel.setPosition(readInt(profile, "blackbox", "acc_level"));
    config.brightness.setPosition(readInt(profile, "blackbox", "brightness"));
    config.contrast.setPosition(readInt(profile, "blackbox", "contrast"));

    config.firmwareText = profile.get("blackbox", "version");
    config.modelText = profile.get("blackbox", "model");
}

bool ReadRecorderConfig(const std::string& path, RecorderConfig& config, std::string* error)
{
    ProfileFile profile;
    const bool ok = profile.load(path, error);
    ReadRecorderConfig(profile, config);
    return ok;
}

void SetTimeFromClock(RecorderConfig& config, const std::tm& localTime)
{
    config.month = ListIndexOf(MonthEntries(), std::to_string(localTime.tm_mon + 1));
    config.day = ListIndexOf(DayEntries(), std::to_string(localTime.tm_mday));
    config.hour = ListIndexOf(HourEntries(), std::to_string(localTime.tm_hour));
    config.minute = ListIndexOf(MinuteEntries(), std::to_string(localTime.tm_min));
    config.second = ListIndexOf(MinuteEntries(), std::to_string(localTime.tm_sec));
}

int ShareTotal(const RecorderConfig& config)
{
    return listNumber(ShareEntries(), config.drivingShare) +
           listNumber(ShareEntries(), config.parkingShare) +
           listNumber(ShareEntries(), config.eventShare) +
           listNumber(ShareEntries(), config.userShare);
}

ConfigWriteResult WriteRecorderConfig(const RecorderConfig& config, ProfileFile& profile)
{
    if (ShareTotal(config) != 95)
        return ConfigWriteResult::SharesNot95;

    auto put = [&](const char* section, const char* key, long long value) {
        profile.set(section, key, std::to_string(value));
    };
    put("capacity", "const", listNumber(ShareEntries(), config.drivingShare));
    put("capacity", "event", listNumber(ShareEntries(), config.eventShare));
    put("capacity", "manual", listNumber(ShareEntries(), config.userShare));
    put("capacity", "park", listNumber(ShareEntries(), config.parkingShare));

    long long millivolts = 0;
    if (config.lowVoltageChecked)
        millivolts = static_cast<long long>(
            std::trunc(leadingDecimal(ListText(VoltageEntries(), config.voltage)) * 1000.0));
    put("blackbox", "power_off_vlt", millivolts);

    put("blackbox", "mic_in", config.micChecked ? 1 : 0);
    put("blackbox", "mic_volume", config.micVolume.position);
    put("blackbox", "voice_out", config.speakerChecked ? 1 : 0);
    put("blackbox", "voice_volume", config.speakerVolume.position);
    put("blackbox", "acc_level", config.gsensorLevel.position);
    put("blackbox", "motion_level", config.motionLevel.position);
    put("blackbox", "brightness", config.brightness.position);
    put("blackbox", "contrast", config.contrast.position);

    if (config.timeChecked) {
        put("time", "set", 1);
        put("time", "year", listNumber(YearEntries(), config.year));
        put("time", "month", listNumber(MonthEntries(), config.month));
        put("time", "day", listNumber(DayEntries(), config.day));
        put("time", "hour", listNumber(HourEntries(), config.hour));
        put("time", "min", listNumber(MinuteEntries(), config.minute));
        put("time", "sec", listNumber(MinuteEntries(), config.second));
    } else {
        put("time", "set", 0);
    }
    return ConfigWriteResult::Written;
}

ConfigWriteResult WriteRecorderConfig(const std::string& path, const RecorderConfig& config,
                                      std::string* error)
{
    if (ShareTotal(config) != 95) {
        if (error)
            *error = "storage shares total " + std::to_string(ShareTotal(config)) + "%, not 95%";
        return ConfigWriteResult::SharesNot95;
    }
    ProfileFile profile;
    if (!profile.load(path, error))
        return ConfigWriteResult::FileError;
    WriteRecorderConfig(config, profile);
    if (!profile.save(path, error))
        return ConfigWriteResult::FileError;
    return ConfigWriteResult::Written;
}
