/*
 * Translates between the recorder's configuration file and the dialog's RecorderConfig model:
 * profile values become list indexes, slider positions and check boxes, and are written back as
 * numbers. A list index is written as the leading number of its entry's text (listNumber) and read
 * back by arithmetic on the stored number, so list contents and those formulas must change
 * together. Writes touch nothing unless the four shares total kShareTotalPercent. DialogValues
 * lists the exact texts a write can produce, and ApplyConfigChanges checks direct key changes
 * against it on a copy that replaces the profile only when all pass.
 */
#include "config/RecorderConfig.h"

#include "config/Profile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace
{
// Decimal texts from first to last inclusive in steps of step, which must be positive; numbers(5,
// 80, 5) gives the 16 share entries "5" to "80", and first > last gives an empty list.
std::vector<std::string> numbers(int first, int last, int step = 1)
{
    std::vector<std::string> entries;
    for (int v = first; v <= last; v += step)
        entries.push_back(std::to_string(v));
    return entries;
}

// A missing section or key reads as the default "0" and so gives 0; the value is cut to nine
// characters before it is parsed.
int readInt(const ProfileFile& profile, std::string_view section, std::string_view key)
{
    return LeadingInteger(profile.get(section, key));
}

// Takes the index as long long so that a negative or very large result of arithmetic on a file
// value is rejected before it is narrowed; anything outside 0..count-1 becomes kNoSelection.
int indexOrNone(long long index, size_t count)
{
    return (index >= 0 && index < static_cast<long long>(count)) ? static_cast<int>(index)
                                                                 : kNoSelection;
}

// Leading decimal number of a list text such as "11.8v/23.8v".
double leadingDecimal(std::string_view text)
{
    // Only spaces and tabs are skipped by hand, because std::from_chars accepts neither leading
    // blanks nor a "+" sign.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    double value = 0.0;
    // from_chars stops at the first character it cannot use, so "12.0v/24.0v" gives 12.0; no
    // number at all, or an infinite or NaN result, gives 0.0.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return (result.ec == std::errc() && std::isfinite(value)) ? value : 0.0;
}

int listNumber(const std::vector<std::string>& entries, int index)
{
    // An index that selects none gives the text "", which reads as 0; this is how an unselected
    // list writes 0.
    return LeadingInteger(ListText(entries, index));
}

// The file value of a voltage list entry: its 12 V figure in millivolts.
long long voltageMillivolts(int index)
{
    // For "12.0v/24.0v" the leading 12.0 becomes 12000; the product is truncated, not rounded, to
    // a whole number, and an out-of-range index gives 0.
    return static_cast<long long>(
        std::trunc(leadingDecimal(ListText(VoltageEntries(), index)) * 1000.0));
}

// The "capacity" keys, in the order they are written.
constexpr const char* kShareKeys[] = {"const", "event", "manual", "park"};

std::string shareTotalError(int total)
{
    // With a total of 100 this gives "storage shares total 100%, not 95%".
    return "storage shares total " + std::to_string(total) + "%, not " +
           std::to_string(kShareTotalPercent) + "%";
}

// What a list writes: the number of each entry's text.
std::vector<std::string> listValues(const std::vector<std::string>& entries)
{
    std::vector<std::string> values;
    for (size_t i = 0; i < entries.size(); ++i)
        values.push_back(std::to_string(listNumber(entries, static_cast<int>(i))));
    return values;
}

// "a number from 1 to 5" for a run of whole numbers, else "one of a, b, c".
std::string describeValues(const std::vector<std::string>& values)
{
    // A run needs at least three values, each one above the previous: 1..5 reads "a number from 1
    // to 5" and the hour list with "0" in front reads "from 0 to 24", while {"0", "1"} and the
    // share steps of 5 are listed as "one of ...".
    bool run = values.size() > 2;
    for (size_t i = 1; run && i < values.size(); ++i)
        run = LeadingInteger(values[i]) == LeadingInteger(values[i - 1]) + 1;
    if (run)
        return "a number from " + values.front() + " to " + values.back();
    std::string text = "one of ";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + values[i];
    return text;
}
} // namespace

const std::vector<std::string>& ShareEntries()
{
    // Built once on first use; the returned reference stays valid for the rest of the program, as
    // do those of the other fixed lists below.
    static const std::vector<std::string> entries = numbers(5, 80, 5);
    return entries;
}

const std::vector<std::string>& VoltageEntries()
{
    static const std::vector<std::string> entries = {"11.8v/23.8v", "12.0v/24.0v", "12.2v/24.2v"};
    return entries;
}

std::vector<std::string> YearEntries(int clockYear)
{
    // Rebuilt on each call because its length depends on clockYear: 2024 gives "2013" to "2029",
    // and a clock before 2013 counts as 2013, giving "2013" to "2018".
    return numbers(kFirstRecorderYear, std::max(clockYear, kFirstRecorderYear) + 5);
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
    // Starts at 1, so hour 0 of a clock finds no entry and selects none.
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
    // Any index outside the list, kNoSelection included, gives the empty text.
    return (index >= 0 && index < static_cast<int>(entries.size())) ? entries[index]
                                                                    : std::string();
}

int ListIndexOf(const std::vector<std::string>& entries, std::string_view text)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        // Exact, case-sensitive comparison; the first equal entry wins.
        if (entries[i] == text)
            return static_cast<int>(i);
    }
    return kNoSelection;
}

int LeadingInteger(std::string_view text)
{
    size_t i = 0;
    // Skips the space and the characters from tab to carriage return, the blanks isspace accepts
    // in the C locale.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 keeps the long long from overflowing on long digit runs and still
        // lets the most negative int be reached exactly after negation; a capped positive value
        // saturates to INT_MAX below.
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
        // A share is stored as its percent: 20 gives 20 / 5 - 1 = 3, the entry "20"; 7 rounds down
        // to entry "5"; 0 or a missing key gives -1 and 85 gives 16, both kNoSelection.
        return indexOrNone(readInt(profile, "capacity", key) / 5 - 1, ShareEntries().size());
    };
    config.drivingShare = shareIndex("const");
    config.eventShare = shareIndex("event");
    config.userShare = shareIndex("manual");
    config.parkingShare = shareIndex("park");

    const int volts = readInt(profile, "blackbox", "power_off_vlt");
    // Zero, a missing key or a negative value means the cut-off is off; the list index is then set
    // to the first entry rather than derived from the number.
    if (volts < 1) {
        config.lowVoltageChecked = false;
        config.voltage = 0;
    } else {
        config.lowVoltageChecked = true;
        // Each 200 mV step is one entry: 12000 gives (12000 - 11800) / 200 = 1, "12.0v/24.0v";
        // 12600 gives 4 and 11000 gives -4, both kNoSelection; division truncates toward zero, so
        // 11700 gives 0.
        config.voltage =
            indexOrNone((static_cast<long long>(volts) - 11800) / 200, VoltageEntries().size());
    }

    // setPosition clamps to the slider's range, so a missing key (0) shows as 1 on the 1..5
    // sliders and 0 on the 0..10 ones.
    config.speakerVolume.setPosition(readInt(profile, "blackbox", "voice_volume"));
    config.micVolume.setPosition(readInt(profile, "blackbox", "mic_volume"));
    // Only the exact value 1 turns a check box on; 2 or any other number reads as off.
    config.micChecked = readInt(profile, "blackbox", "mic_in") == 1;
    config.speakerChecked = readInt(profile, "blackbox", "voice_out") == 1;
    config.motionLevel.setPosition(readInt(profile, "blackbox", "motion_level"));
    config.gsensorLevel.setPosition(readInt(profile, "blackbox", "acc_level"));
    config.brightness.setPosition(readInt(profile, "blackbox", "brightness"));
    config.contrast.setPosition(readInt(profile, "blackbox", "contrast"));

    // Labels keep the stored text, cut to nine characters, and show "0" when the key is missing.
    config.firmwareText = profile.get("blackbox", "version");
    config.modelText = profile.get("blackbox", "model");
}

bool ReadRecorderConfig(const std::string& path, RecorderConfig& config, std::string* error)
{
    ProfileFile profile;
    const bool ok = profile.load(path, error);
    // The model is filled whether or not the load succeeded, so a failed read still resets config
    // as an empty file would; the result only reports the failure.
    ReadRecorderConfig(profile, config);
    return ok;
}

void SetTimeFromClock(RecorderConfig& config, const std::tm& localTime)
{
    config.clockYear = localTime.tm_year + 1900;
    // A clock older than the list (never set) leaves its first entry, as
    // writing no year would give the recorder year 0.
    config.year =
        std::max(0, ListIndexOf(YearEntries(config.clockYear), std::to_string(config.clockYear)));
    // tm_mon counts from 0, hence + 1; every value is matched by its text, so a value absent from
    // its list, such as hour 0, gives kNoSelection.
    config.month = ListIndexOf(MonthEntries(), std::to_string(localTime.tm_mon + 1));
    config.day = ListIndexOf(DayEntries(), std::to_string(localTime.tm_mday));
    config.hour = ListIndexOf(HourEntries(), std::to_string(localTime.tm_hour));
    config.minute = ListIndexOf(MinuteEntries(), std::to_string(localTime.tm_min));
    // Seconds use the minute list too; a leap second of 60 finds no entry.
    config.second = ListIndexOf(MinuteEntries(), std::to_string(localTime.tm_sec));
}

int ShareTotal(const RecorderConfig& config)
{
    // An unselected share counts as 0 in the sum.
    return listNumber(ShareEntries(), config.drivingShare) +
           listNumber(ShareEntries(), config.parkingShare) +
           listNumber(ShareEntries(), config.eventShare) +
           listNumber(ShareEntries(), config.userShare);
}

ConfigWriteResult WriteRecorderConfig(const RecorderConfig& config, ProfileFile& profile)
{
    // Checked before any set call, so a refused write leaves profile byte for byte as it was.
    if (ShareTotal(config) != kShareTotalPercent)
        return ConfigWriteResult::SharesNot95;

    auto put = [&](const char* section, const char* key, long long value) {
        profile.set(section, key, std::to_string(value));
    };
    // Keys are set in the file's key order, so keys missing from the file are added in that order
    // at the end of their sections.
    put("capacity", "const", listNumber(ShareEntries(), config.drivingShare));
    put("capacity", "event", listNumber(ShareEntries(), config.eventShare));
    put("capacity", "manual", listNumber(ShareEntries(), config.userShare));
    put("capacity", "park", listNumber(ShareEntries(), config.parkingShare));

    // Unchecked writes 0, which reading treats as off; checked writes the entry's millivolts, for
    // example 12000.
    put("blackbox", "power_off_vlt",
        config.lowVoltageChecked ? voltageMillivolts(config.voltage) : 0);

    put("blackbox", "mic_in", config.micChecked ? 1 : 0);
    // Volumes are written even while their check boxes are cleared, so the level survives in the
    // file.
    put("blackbox", "mic_volume", config.micVolume.position);
    put("blackbox", "voice_out", config.speakerChecked ? 1 : 0);
    put("blackbox", "voice_volume", config.speakerVolume.position);
    put("blackbox", "acc_level", config.gsensorLevel.position);
    put("blackbox", "motion_level", config.motionLevel.position);
    put("blackbox", "brightness", config.brightness.position);
    put("blackbox", "contrast", config.contrast.position);

    // With the box cleared only set=0 is written and the time keys already in the file keep their
    // values; an unselected list, as for hour 0, writes 0.
    if (config.timeChecked) {
        put("time", "set", 1);
        put("time", "year", listNumber(YearEntries(config.clockYear), config.year));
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
    // Checked before the file is opened, so a refused write neither reads nor touches the file.
    if (ShareTotal(config) != kShareTotalPercent) {
        if (error)
            *error = shareTotalError(ShareTotal(config));
        return ConfigWriteResult::SharesNot95;
    }
    ProfileFile profile;
    // A missing file loads as empty and the save below creates it with every key; a file that
    // exists but cannot be read is left alone.
    if (!profile.load(path, error))
        return ConfigWriteResult::FileError;
    WriteRecorderConfig(config, profile);
    if (!profile.save(path, error))
        return ConfigWriteResult::FileError;
    return ConfigWriteResult::Written;
}

std::vector<std::string> DialogValues(std::string_view section, std::string_view key, int clockYear)
{
    // The lists mirror what WriteRecorderConfig can produce, so ApplyConfigChanges accepts no
    // value the dialog could not have saved.
    const std::vector<std::string> checkBox = {"0", "1"};
    if (section == "capacity") {
        for (const char* share : kShareKeys) {
            if (key == share)
                return listValues(ShareEntries());
        }
        return {};
    }
    if (section == "blackbox") {
        if (key == "power_off_vlt") {
            std::vector<std::string> values = {"0"}; // the check box cleared
            for (size_t i = 0; i < VoltageEntries().size(); ++i)
                values.push_back(std::to_string(voltageMillivolts(static_cast<int>(i))));
            return values;
        }
        if (key == "mic_in" || key == "voice_out")
            return checkBox;
        // A default RecorderConfig supplies the slider ranges, the same ones the dialog's sliders
        // are built from: 1..5 for sound and sensors, 0..10 for picture.
        const RecorderConfig defaults;
        const std::pair<const char*, const SliderState*> sliders[] = {
            {"mic_volume", &defaults.micVolume},   {"voice_volume", &defaults.speakerVolume},
            {"acc_level", &defaults.gsensorLevel}, {"motion_level", &defaults.motionLevel},
            {"brightness", &defaults.brightness},  {"contrast", &defaults.contrast},
        };
        for (const auto& [name, slider] : sliders) {
            if (key == name)
                return numbers(slider->minimum, slider->maximum);
        }
        return {};
    }
    // Unknown time keys fall through to the empty list at the end.
    if (section == "time") {
        if (key == "set")
            return checkBox;
        if (key == "year")
            return listValues(YearEntries(clockYear));
        if (key == "month")
            return listValues(MonthEntries());
        if (key == "day")
            return listValues(DayEntries());
        if (key == "hour") {
            // The list has no midnight: no selection writes 0.
            std::vector<std::string> values = listValues(HourEntries());
            values.insert(values.begin(), "0");
            return values;
        }
        if (key == "min" || key == "sec")
            return listValues(MinuteEntries());
    }
    return {};
}

bool ApplyConfigChanges(ProfileFile& profile, const std::vector<ConfigChange>& changes,
                        int clockYear, std::string& error)
{
    // Changes are made on a copy, so a refusal at any change leaves profile untouched; the copy
    // replaces it only when every change and the total pass.
    ProfileFile changed = profile;
    bool sharesChanged = false;
    for (const ConfigChange& c : changes) {
        const std::string name = c.section + "." + c.key;
        const std::vector<std::string> values = DialogValues(c.section, c.key, clockYear);
        // Labels, unknown keys and unknown sections have no values and are refused by name.
        if (values.empty()) {
            error = name + " is not a setting the viewer changes";
            return false;
        }
        // Values match as exact text: "05" or " 5" is refused for a share even though either would
        // read as 5.
        if (std::find(values.begin(), values.end(), c.value) == values.end()) {
            error = name + " must be " + describeValues(values) + ", not '" + c.value + "'";
            return false;
        }
        // Only a share whose stored text actually changes starts the total check, so rewriting a
        // share with its current value, or changing other keys, passes whatever the file's shares
        // total.
        sharesChanged |= c.section == "capacity" && changed.get(c.section, c.key) != c.value;
        changed.set(c.section, c.key, c.value);
    }
    if (sharesChanged) {
        int total = 0;
        // The total uses the text after all changes, so several shares can move together even when
        // a step between them would not add up; a missing share counts as 0.
        for (const char* share : kShareKeys)
            total += LeadingInteger(changed.get("capacity", share));
        if (total != kShareTotalPercent) {
            error = shareTotalError(total);
            return false;
        }
    }
    profile = std::move(changed);
    return true;
}
