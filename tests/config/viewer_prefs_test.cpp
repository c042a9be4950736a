/*
 * Tests reading and writing the viewer's preferences file: defaults when it is absent, which
 * stored values are accepted, and that a write keeps keys it does not own. ReadViewerPrefs takes
 * the file path and a locale name. The locale supplies the default speed unit, mph for en_US and
 * en_GB. Invalid values fall back to their defaults one key at a time, and keys outside a [config]
 * section are ignored.
 */
#include "config/ViewerPrefs.h"
#include "tests/config/config_test_support.h"

namespace
{

TEST(ViewerPrefs, DefaultsBadValuesAndRoundTrip)
{
    const std::filesystem::path dir = ScratchDir();
    const std::string path = (dir / "config.cfg").string();

    // No file: defaults, the unit from the locale, and nothing created.
    ViewerPrefs prefs = ReadViewerPrefs(path, "en_US.UTF-8");
    EXPECT_EQ(prefs.speedUnit, SpeedUnit::Mph);
    EXPECT_EQ(prefs.clockZone, ClockZone::System);
    EXPECT_EQ(prefs.eventThresholdCounts, kDefaultEventThresholdCounts);
    EXPECT_FALSE(prefs.tripSeekBar);
    EXPECT_FALSE(std::filesystem::exists(path));

    // An unknown word, zero, trailing letters or 256 each give the default threshold or choice.
    // trip_seek_bar accepts 1 but not yes.
    const struct {
        const char* file;
        SpeedUnit unit;
        ClockZone zone;
        int threshold;
        bool trip;
    } cases[] = {
        {"[config]\nspeed_unit=kmh\nclock_zone=camera\nevent_threshold=35\ntrip_seek_bar=1\n",
         SpeedUnit::Kmh, ClockZone::Camera, 35, true},
        {"[config]\nspeed_unit=knots\nclock_zone=utc\nevent_threshold=0\ntrip_seek_bar=yes\n",
         SpeedUnit::Mph, ClockZone::System, kDefaultEventThresholdCounts, false},
        {"[config]\nevent_threshold=12abc\n", SpeedUnit::Mph, ClockZone::System,
         kDefaultEventThresholdCounts, false},
        {"[config]\nevent_threshold=256\n", SpeedUnit::Mph, ClockZone::System,
         kDefaultEventThresholdCounts, false},
        {"[other]\nspeed_unit=kmh\n", SpeedUnit::Mph, ClockZone::System,
         kDefaultEventThresholdCounts, false},
    };
    for (const auto& c : cases) {
        WriteText(path, c.file);
        prefs = ReadViewerPrefs(path, "en_GB");
        EXPECT_EQ(prefs.speedUnit, c.unit) << c.file;
        EXPECT_EQ(prefs.clockZone, c.zone) << c.file;
        EXPECT_EQ(prefs.eventThresholdCounts, c.threshold) << c.file;
        EXPECT_EQ(prefs.tripSeekBar, c.trip) << c.file;
    }

    // A write keeps the viewer's other keys and comes back as written.
    WriteText(path, "[config]\r\nbrightness=3\r\nvolume=70\r\n");
    // Fields in order: speed unit, clock zone, event threshold, trip seek bar.
    const ViewerPrefs chosen{SpeedUnit::Mph, ClockZone::Camera, 42, true};
    ASSERT_TRUE(WriteViewerPrefs(path, chosen));
    prefs = ReadViewerPrefs(path, "ko_KR.UTF-8");
    EXPECT_EQ(prefs.speedUnit, SpeedUnit::Mph);
    EXPECT_EQ(prefs.clockZone, ClockZone::Camera);
    EXPECT_EQ(prefs.eventThresholdCounts, 42);
    EXPECT_TRUE(prefs.tripSeekBar);
    // rfind at position 0 checks that the other keys still open the file, CRLF endings intact.
    EXPECT_EQ(ReadText(path).rfind("[config]\r\nbrightness=3\r\nvolume=70\r\n", 0), 0u);
}

} // namespace
