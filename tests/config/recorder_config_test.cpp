/*
 * Pins down how RecorderConfig turns profile text into dialog state and back. ReadRecorderConfig
 * maps each key to a list index, a check box or a slider position, clamping sliders and leaving
 * lists unselected for values they cannot show. WriteRecorderConfig writes that state into a
 * ProfileFile, changing only the bytes of values that differ, and returns SharesNot95 when the
 * four capacity shares do not total 95. LeadingInteger, ShareEntries, YearEntries and
 * SetTimeFromClock are checked at their edge values. One test sweeps every control to prove that
 * DialogValues equals the set of values the writer can produce.
 */
#include "config/Profile.h"
#include "config/RecorderConfig.h"
#include "tests/config/config_test_support.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
// Parses text in memory with no file on disk; only the filled RecorderConfig outlives the call.
RecorderConfig readFrom(const std::string& text)
{
    ProfileFile profile;
    profile.setText(text);
    RecorderConfig config;
    ReadRecorderConfig(profile, config);
    return config;
}

TEST(RecorderConfig, LeadingInteger)
{
    // Leading blanks are skipped, one sign is taken, digits stop at the first non-digit and values
    // past int's range saturate: "  -7x" gives -7, "1 2" gives 1, "- 3" gives 0 because a blank
    // follows the sign, eleven nines give INT_MAX.
    const std::pair<const char*, int> cases[] = {
        {"50", 50},
        {"  -7x", -7},
        {"+12", 12},
        {"", 0},
        {"abc", 0},
        {"0012", 12},
        {"1 2", 1},
        {"- 3", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(LeadingInteger(text), value) << text;
}

TEST(RecorderConfig, ShareIndexRule)
{
    // The cases place entry k at 5 * (k + 1): "50" selects 9 and "80" selects 15. "7" lands on
    // entry 0 like "5", while 0, 4, 85, negatives, text and INT_MAX select nothing.
    const std::pair<const char*, int> cases[] = {
        {"5", 0},
        {"7", 0},
        {"80", 15},
        {"50", 9},
        {"85", kNoSelection},
        {"0", kNoSelection},
        {"4", kNoSelection},
        {"-5", kNoSelection},
        {"x", kNoSelection},
        {"2147483647", kNoSelection},
    };
    for (const auto& [value, index] : cases) {
        // Bare LF lines are enough for reading, so each value gets its own one-key profile.
        const RecorderConfig config = readFrom(std::string("[capacity]\nconst=") + value + "\n");
        EXPECT_EQ(config.drivingShare, index) << value;
        // Keys that are missing read as "0": no selection.
        EXPECT_EQ(config.parkingShare, kNoSelection);
    }
}

TEST(RecorderConfig, VoltageRule)
{
    // Zero or below clears the box and keeps index 0; any positive value ticks it. Ticked, 11800,
    // 12000 and 12200 select 0, 1 and 2, 12100 selects 1 and 11700 selects 0, while 11500, 12400
    // and 1 select nothing.
    const struct {
        const char* value;
        bool checked;
        int index;
    } cases[] = {
        {"0", false, 0},
        {"-5", false, 0},
        {"11800", true, 0},
        {"12000", true, 1},
        {"12200", true, 2},
        {"12100", true, 1},
        {"11700", true, 0},
        {"11500", true, kNoSelection},
        {"12400", true, kNoSelection},
        {"1", true, kNoSelection},
    };
    for (const auto& c : cases) {
        const RecorderConfig config =
            readFrom(std::string("[blackbox]\npower_off_vlt=") + c.value + "\n");
        EXPECT_EQ(config.lowVoltageChecked, c.checked) << c.value;
        // The list's enabled state follows the box, so a ticked box enables it even with nothing
        // selected.
        EXPECT_EQ(config.voltageListEnabled(), c.checked) << c.value;
        EXPECT_EQ(config.voltage, c.index) << c.value;
    }
}

TEST(RecorderConfig, SlidersChecksAndLabels)
{
    // Raw values outside a slider's range are read clamped, not refused.
    const RecorderConfig config = readFrom("[blackbox]\n"
                                           "mic_in=1\nmic_volume=9\n"
                                           "voice_out=0\nvoice_volume=-3\n"
                                           "acc_level=3\nmotion_level=0\n"
                                           "contrast=11\n"
                                           "model=ABCDEFGHIJKL\n");
    EXPECT_TRUE(config.micChecked);
    EXPECT_TRUE(config.micSliderEnabled());
    // mic_volume 9 is cut to 5.
    EXPECT_EQ(config.micVolume.position, 5);
    EXPECT_FALSE(config.speakerChecked);
    EXPECT_FALSE(config.speakerSliderEnabled());
    // voice_volume -3 and motion_level 0 both read as 1, while a missing brightness reads 0 and
    // contrast 11 is cut to 10.
    EXPECT_EQ(config.speakerVolume.position, 1);
    EXPECT_EQ(config.gsensorLevel.position, 3);
    EXPECT_EQ(config.motionLevel.position, 1);
    EXPECT_EQ(config.brightness.position, 0); // missing
    EXPECT_EQ(config.contrast.position, 10);
    // Text labels keep nine characters; the missing version shows the default "0".
    EXPECT_EQ(config.modelText, "ABCDEFGHI");
    EXPECT_EQ(config.firmwareText, "0");
    // mic_in=2 does not tick the box.
    EXPECT_FALSE(readFrom("[blackbox]\nmic_in=2\n").micChecked);
}

// A full card file with every dialog key plus gps, a comment and blank lines; its shares total 50
// + 15 + 20 + 10 = 95, and mic_volume 9 is the one value the dialog reads differently.
const char* const kCard = "[capacity]\r\n"
                          "const=50\r\n"
                          "park=15\r\n"
                          "event=20\r\n"
                          "manual=10\r\n"
                          "\r\n"
                          "[blackbox]\r\n"
                          "; sound\r\n"
                          "mic_in=1\r\n"
                          "mic_volume=9\r\n"
                          "voice_out=0\r\n"
                          "voice_volume=2\r\n"
                          "acc_level=3\r\n"
                          "motion_level=4\r\n"
                          "brightness=5\r\n"
                          "contrast=6\r\n"
                          "power_off_vlt=12000\r\n"
                          "version=1.0.0\r\n"
                          "model=BB-100\r\n"
                          "gps=1\r\n"
                          "\r\n"
                          "[time]\r\n"
                          "set=0\r\n"
                          "year=2019\r\n"
                          "month=5\r\n"
                          "day=6\r\n"
                          "hour=7\r\n"
                          "min=8\r\n"
                          "sec=9\r\n";

TEST(RecorderConfig, RoundTripChangesOnlyClampedValues)
{
    ProfileFile profile;
    profile.setText(kCard);
    RecorderConfig config;
    ReadRecorderConfig(profile, config);
    ASSERT_EQ(ShareTotal(config), 95);
    // Writing the unchanged dialog state back keeps every byte, comments, blank lines and gps
    // included, except mic_volume, read as 5; the 12 replaced characters are "mic_volume=9".
    ASSERT_EQ(WriteRecorderConfig(config, profile), ConfigWriteResult::Written);
    std::string expected = kCard;
    expected.replace(expected.find("mic_volume=9"), 12, "mic_volume=5");
    EXPECT_EQ(profile.text(), expected);
}

TEST(RecorderConfig, WriteRules)
{
    ProfileFile profile;
    profile.setText(kCard);
    RecorderConfig config;
    ReadRecorderConfig(profile, config);

    // Shares totalling 100: nothing at all is written.
    RecorderConfig bad = config;
    // Parking at 20 makes 50 + 20 + 20 + 10 = 100; the ticked time box shows that even the time
    // keys stay unwritten when the shares fail.
    bad.parkingShare = ListIndexOf(ShareEntries(), "20");
    bad.timeChecked = true;
    EXPECT_EQ(WriteRecorderConfig(bad, profile), ConfigWriteResult::SharesNot95);
    EXPECT_EQ(profile.text(), kCard);
    // A share list without a selection counts as 0.
    bad = config;
    bad.userShare = kNoSelection;
    // 50 + 15 + 20 + 0 = 85.
    EXPECT_EQ(ShareTotal(bad), 85);
    EXPECT_EQ(WriteRecorderConfig(bad, profile), ConfigWriteResult::SharesNot95);

    // Voltage box cleared writes 0; ticked on the first entry writes 11800.
    config.lowVoltageChecked = false;
    ASSERT_EQ(WriteRecorderConfig(config, profile), ConfigWriteResult::Written);
    EXPECT_EQ(profile.get("blackbox", "power_off_vlt"), "0");
    config.lowVoltageChecked = true;
    config.voltage = 0;
    WriteRecorderConfig(config, profile);
    EXPECT_EQ(profile.get("blackbox", "power_off_vlt"), "11800");
    // Index 2 writes 12200, the inverse of the read rule in VoltageRule.
    config.voltage = 2;
    WriteRecorderConfig(config, profile);
    EXPECT_EQ(profile.get("blackbox", "power_off_vlt"), "12200");

    // Time box cleared: "set" = 0, the other time keys stay.
    EXPECT_EQ(profile.get("time", "set"), "0");
    EXPECT_EQ(profile.get("time", "year"), "2019");

    // Ticked at 00:30:15 on 1 Feb 2026: the hour list has no 0, which
    // writes 0; the year comes from the clock too.
    std::tm clock{};
    // tm_year counts from 1900 and tm_mon from 0; tm_hour stays 0 from the zeroed tm{}.
    clock.tm_year = 126;
    clock.tm_mon = 1;
    clock.tm_mday = 1;
    clock.tm_min = 30;
    clock.tm_sec = 15;
    SetTimeFromClock(config, clock);
    EXPECT_EQ(config.hour, kNoSelection);
    config.timeChecked = true;
    ASSERT_EQ(WriteRecorderConfig(config, profile), ConfigWriteResult::Written);
    const std::pair<const char*, const char*> time[] = {
        {"set", "1"},  {"year", "2026"}, {"month", "2"}, {"day", "1"},
        {"hour", "0"}, {"min", "30"},    {"sec", "15"},
    };
    for (const auto& [key, value] : time)
        EXPECT_EQ(profile.get("time", key), value) << key;
    // gps is no dialog control, so the writes leave the file's value alone.
    EXPECT_EQ(profile.get("blackbox", "gps"), "1");
}

TEST(RecorderConfig, YearListRunsFiveYearsPastTheClock)
{
    // The list starts at 2013 and ends five years past the clock year, or past 2013 for an earlier
    // clock; the selected index is the clock year minus 2013, e.g. 2026 - 2013 = 13 and 2099 -
    // 2013 = 86.
    const struct {
        int clockYear;
        const char* last;
        int selected; // the index SetTimeFromClock selects
    } cases[] = {
        {2026, "2031", 13},
        {2013, "2018", 0},
        {2099, "2104", 86},
        // A clock that was never set still offers the recorder's years.
        {1970, "2018", 0},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> years = YearEntries(c.clockYear);
        ASSERT_FALSE(years.empty());
        EXPECT_EQ(years.front(), "2013") << c.clockYear;
        EXPECT_EQ(years.back(), c.last) << c.clockYear;
        RecorderConfig config;
        std::tm clock{};
        clock.tm_year = c.clockYear - 1900;
        clock.tm_mday = 1;
        SetTimeFromClock(config, clock);
        EXPECT_EQ(config.year, c.selected) << c.clockYear;
        // config.clockYear after SetTimeFromClock rebuilds the same list, so the selected text
        // reads back as the clock year, or 2013 for 1970.
        EXPECT_EQ(ListText(YearEntries(config.clockYear), config.year),
                  std::to_string(std::max(c.clockYear, 2013)));
    }
}

// DialogValues is what the command line accepts: it must be exactly the set
// of values the dialog's controls can make WriteRecorderConfig write.
TEST(RecorderConfig, DialogValuesAreWhatTheDialogWrites)
{
    // A fixed clock year keeps the year list, and so DialogValues, the same whatever the real
    // date.
    constexpr int kClockYear = 2026;
    std::map<std::string, std::set<std::string>> written;
    // Writes one dialog state into an empty profile and records each value present; the "" default
    // skips keys the writer did not create instead of reading them as "0".
    auto write = [&](const RecorderConfig& config) {
        ProfileFile profile;
        ASSERT_EQ(WriteRecorderConfig(config, profile), ConfigWriteResult::Written);
        for (const char* section : {"capacity", "blackbox", "time"}) {
            for (const char* key :
                 {"const",        "event",      "manual",    "park",         "power_off_vlt",
                  "mic_in",       "mic_volume", "voice_out", "voice_volume", "acc_level",
                  "motion_level", "brightness", "contrast",  "set",          "year",
                  "month",        "day",        "hour",      "min",          "sec"}) {
                const std::string value = profile.get(section, key, "");
                if (!value.empty())
                    written[std::string(section) + "." + key].insert(value);
            }
        }
    };
    const int shareCount = static_cast<int>(ShareEntries().size());
    // Each of the four shares takes every list index in turn, so every share entry is written for
    // every capacity key.
    for (int share = 0; share < 4; ++share) {
        for (int i = 0; i < shareCount; ++i) {
            // This share sweeps its list; the next takes what makes 95 with
            // two shares of 5.
            int indexes[4] = {0, 0, 0, 0};
            indexes[share] = i;
            // Reading entry k as 5 * (k + 1): with i = 0 the sweeping share is 5, so the next gets
            // (95 - 5 - 10) / 5 - 1 = 15, that is 80, and 5 + 80 + 5 + 5 = 95; with i = 9 (50) it
            // gets 6 (35).
            indexes[(share + 1) % 4] = (95 - 5 * (i + 1) - 10) / 5 - 1;
            RecorderConfig config;
            config.drivingShare = indexes[0];
            config.parkingShare = indexes[1];
            config.eventShare = indexes[2];
            config.userShare = indexes[3];
            ASSERT_EQ(ShareTotal(config), 95) << share << " " << i;
            config.clockYear = kClockYear;
            // Every other control steps through its values with i.
            config.lowVoltageChecked = i % 4 != 0;
            config.voltage = i % 3;
            config.micChecked = config.speakerChecked = config.timeChecked = i % 2 == 1;
            for (SliderState* slider :
                 {&config.micVolume, &config.speakerVolume, &config.gsensorLevel,
                  &config.motionLevel, &config.brightness, &config.contrast})
                slider->setPosition(slider->minimum + i);
            // Each time list through its entries; the hour list also with
            // none selected (midnight).
            const int lastYear = static_cast<int>(YearEntries(kClockYear).size()) - 1;
            // t starts at kNoSelection; the clamps hold year, month and day inside their lists of
            // 12 months and 31 days, hour is only capped from above at 23, and minute and second
            // never go below 0.
            for (int t = kNoSelection; t < 60; ++t) {
                config.year = std::clamp(t, 0, lastYear);
                config.month = std::clamp(t, 0, 11);
                config.day = std::clamp(t, 0, 30);
                config.hour = std::min(t, 23);
                config.minute = config.second = std::max(t, 0);
                write(config);
            }
        }
    }
    // Each key's written set must equal what DialogValues lists for it, in both directions:
    // nothing accepted that the dialog cannot write, nothing written that is refused.
    for (const auto& [name, values] : written) {
        const size_t dot = name.find('.');
        const std::vector<std::string> accepted =
            DialogValues(name.substr(0, dot), name.substr(dot + 1), kClockYear);
        EXPECT_EQ(std::set<std::string>(accepted.begin(), accepted.end()), values) << name;
    }
    // The key list holds 20 names, so as many section.key pairs must have been written.
    EXPECT_EQ(written.size(), 20u);
    // model, version and gps, which the writer leaves alone, and capacity.total, which is no key,
    // accept nothing.
    for (const auto& [section, key] : {std::pair{"blackbox", "model"},
                                       {"blackbox", "version"},
                                       {"blackbox", "gps"},
                                       {"capacity", "total"}})
        EXPECT_TRUE(DialogValues(section, key, kClockYear).empty()) << key;
}

TEST(RecorderConfig, EmptyFileGetsEveryKey)
{
    const auto dir = ScratchDir();
    const std::string path = (dir / "blackbox.cfg").string();
    WriteText(path, "");
    RecorderConfig config;
    // An empty file reads successfully; the shares must then be chosen for the write to pass the
    // 95 rule.
    ASSERT_TRUE(ReadRecorderConfig(path, config));
    config.drivingShare = ListIndexOf(ShareEntries(), "50");
    config.parkingShare = ListIndexOf(ShareEntries(), "15");
    config.eventShare = ListIndexOf(ShareEntries(), "20");
    config.userShare = ListIndexOf(ShareEntries(), "10");
    std::string error;
    ASSERT_EQ(WriteRecorderConfig(path, config, &error), ConfigWriteResult::Written) << error;
    // The write creates each dialog key in the writer's order with CRLF: set=0 because the time
    // box is clear, and the sliders at their lowest positions.
    EXPECT_EQ(ReadText(path), "[capacity]\r\nconst=50\r\nevent=20\r\nmanual=10\r\npark=15\r\n"
                              "[blackbox]\r\npower_off_vlt=0\r\nmic_in=0\r\nmic_volume=1\r\n"
                              "voice_out=0\r\nvoice_volume=1\r\nacc_level=1\r\nmotion_level=1\r\n"
                              "brightness=0\r\ncontrast=0\r\n[time]\r\nset=0\r\n");

    // 50 + 15 + 20 + 15 = 100, and the error text carries that total.
    config.userShare = ListIndexOf(ShareEntries(), "15");
    EXPECT_EQ(WriteRecorderConfig(path, config, &error), ConfigWriteResult::SharesNot95);
    EXPECT_NE(error.find("100"), std::string::npos) << error;
    // Even a valid config fails with FileError when the file's folder does not exist.
    EXPECT_EQ(WriteRecorderConfig((dir / "missing/blackbox.cfg").string(),
                                  readFrom("[capacity]\nconst=50\npark=15\nevent=20\nmanual=10"),
                                  &error),
              ConfigWriteResult::FileError);
}
} // namespace
