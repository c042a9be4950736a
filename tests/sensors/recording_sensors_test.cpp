// The whole-recording sensor pass (route and samples without decoding), the
// event detector, and the unit and clock rules.

#include "sensors/DisplayUnits.h"
#include "sensors/EventMarks.h"
#include "sensors/MapRoute.h"
#include "sensors/RecordingSensors.h"
#include "tests/support/scratch.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Rear frames, sound and other writers' chunks between the lines must not
// shift the positions; the fixes come out exactly as written.
TEST(RecordingSensors, RouteMatchesTheWrittenFixes)
{
    recgen::RecordingOptions o = SmallRecording(5000, 15);
    o.audio = true;
    o.rear = true;
    o.rearWidth = 96;
    o.rearHeight = 64;
    o.foreignChunks = true;
    // Leaving the index out means the route and samples must come out of a file that has no index
    // at all, among the rear, sound and foreign chunks set above.
    o.index = recgen::IndexMode::Missing;
    recgen::RecordingSummary summary;
    std::string error;
    const fs::path dir = ScratchDir();
    const std::string path = (dir / "REC_20240512_093012_D.AVI").string();
    ASSERT_TRUE(recgen::writeRecording(path, o, &summary, &error)) << error;

    RecordingSensors sensors;
    ASSERT_TRUE(ReadRecordingSensors(path, sensors, error)) << error;
    ASSERT_EQ(sensors.fixes.size(), summary.gpsFixes.size());
    for (size_t i = 0; i < sensors.fixes.size(); ++i) {
        const TimedFix& got = sensors.fixes[i];
        const recgen::GpsFix& want = summary.gpsFixes[i];
        // A fix's position is the time of the front frames written before it, in integer
        // milliseconds: at 15 fps, 7 frames before gives 7000 / 15 = 466 ms.
        EXPECT_EQ(got.positionMs, want.frontFramesBefore * 1000LL / o.fps) << i;
        EXPECT_TRUE(got.complete);
        EXPECT_EQ(got.fix.m_valid, 1);
        EXPECT_NEAR(got.fix.GetLatitude(), want.latitudeDeg, 1e-6) << i;
        EXPECT_NEAR(got.fix.GetLongitude(), want.longitudeDeg, 1e-6) << i;
        // The fix's time is broken down with gmtime_r, so the hour and second compare with the
        // written UTC values whatever TZ the test runs under.
        struct tm utc {
        };
        const time_t seconds = static_cast<time_t>(FixUtcSeconds(got.fix));
        gmtime_r(&seconds, &utc);
        EXPECT_EQ(utc.tm_hour, want.utcHour);
        EXPECT_EQ(utc.tm_sec, want.second);
    }
    ASSERT_EQ(sensors.samples.size(), summary.gsensorSamples.size());
    // The y axis reads as 128 minus the written byte, so a written 200 comes back as -72 and a
    // written 128 as 0.
    EXPECT_EQ(sensors.samples.back().sample.m_y, 128 - summary.gsensorSamples.back().y);

    // The same sensors and error objects are reused: a missing file must fail and leave a message
    // naming the open failure.
    EXPECT_FALSE(ReadRecordingSensors((dir / "none.AVI").string(), sensors, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// Whole degrees times 100 give minutes of zero, so 37 is stored as 3700 and GetLatitude reads back
// exactly 37.0. Speed is set from the position (1000 ms gives 10.0), so each route point's speed
// shows which fix it came from.
TimedFix timedFix(int64_t positionMs, double latitude, double longitude, bool valid, bool complete)
{
    TimedFix f;
    f.positionMs = positionMs;
    f.complete = complete;
    // Stored as the sentence has them: degrees x 100 + minutes.
    f.fix.m_latitude = latitude * 100;
    f.fix.m_longitude = longitude * 100;
    f.fix.m_valid = valid ? 1 : 0;
    f.fix.m_speed = static_cast<double>(positionMs) / 100;
    return f;
}

TEST(MapRoute, KeepsOnlyValidWholeFixesInPlayOrder)
{
    // Only the 1000 ms and 3000 ms fixes are both valid and complete. The route must drop the
    // other two and keep the survivors in their original order.
    const std::vector<TimedFix> fixes = {
        timedFix(0, 37, 126, false, true),    // no satellite lock yet
        timedFix(1000, 37, 127, true, true),  //
        timedFix(2000, 38, 127, true, false), // cut before its date
        timedFix(3000, 38, 128, true, true),
    };
    const std::vector<RoutePoint> route = RouteOf(fixes);
    ASSERT_EQ(route.size(), 2u);
    EXPECT_EQ(route[0].positionMs, 1000);
    EXPECT_DOUBLE_EQ(route[0].latitude, 37.0);
    EXPECT_DOUBLE_EQ(route[0].longitude, 127.0);
    EXPECT_DOUBLE_EQ(route[0].speedKmh, 10.0);
    EXPECT_EQ(route[1].positionMs, 3000);
    EXPECT_DOUBLE_EQ(route[1].longitude, 128.0);

    EXPECT_TRUE(RouteOf({}).empty());
    // A list holding only an invalid fix and an incomplete one gives an empty route, not a
    // one-point line.
    EXPECT_TRUE(RouteOf({fixes[0], fixes[2]}).empty()) << "no valid fix: no line";
}

TEST(MapRoute, ClickFindsTheNearestFix)
{
    // East along 60 degrees north, where a degree of longitude is half a
    // degree of latitude long, back west a little further north, and to
    // the start again.
    const std::vector<RoutePoint> route = {
        {0, 60.0, 10.0, 0},       {1000, 60.0, 10.01, 0},   {2000, 60.0, 10.02, 0},
        {3000, 60.005, 10.02, 0}, {4000, 60.005, 10.01, 0}, {5000, 60.0, 10.0, 0},
    };
    // Each case is a click position, the index of the route point expected nearest, and the reason
    // for the check. The halfway cases sit either side of 10.005, between points 0 and 1.
    const struct {
        double latitude, longitude;
        int nearest;
        const char* why;
    } cases[] = {
        {60.0, 10.0, 0, "on a place passed twice: the earlier fix"},
        {60.0, 10.01, 1, "on a fix"},
        {60.0, 10.0049, 0, "just short of halfway along"},
        {60.0, 10.0051, 1, "just past halfway"},
        {59.0, 10.02, 2, "far off the route"},
        // Unscaled degrees would pick the start, 0.003 of longitude west.
        {60.0045, 10.003, 4, "longitude shrinks with latitude"},
    };
    // In the last case, with longitude differences halved, point 4 is at 0.0005² + 0.0035² =
    // 0.0000125 and the start at 0.0045² + 0.0015² = 0.0000225, so point 4 wins. Unhalved, the
    // start's 0.00002925 would beat point 4's 0.00004925.
    for (const auto& c : cases)
        EXPECT_EQ(NearestRoutePoint(route, c.latitude, c.longitude), c.nearest) << c.why;
    // An empty route has no nearest point and gives -1.
    EXPECT_EQ(NearestRoutePoint({}, 60.0, 10.0), -1);
}

// Samples are spaced stepMs apart starting at 0, so sample i sits at i × 200 ms, and the expected
// marks use those times.
std::vector<TimedSample> series(std::initializer_list<std::array<int, 3>> values, int stepMs = 200)
{
    std::vector<TimedSample> out;
    int64_t at = 0;
    for (const auto& v : values) {
        TimedSample s;
        s.positionMs = at;
        s.sample.m_x = v[0];
        s.sample.m_y = v[1];
        s.sample.m_z = v[2];
        out.push_back(s);
        at += stepMs;
    }
    return out;
}

TEST(EventMarks, ChangesPastTheThresholdBecomeOneMarkPerBurst)
{
    // In the brake case y steps by +38 at 400 ms and -45 at 1000 ms. Both belong to one mark at
    // the first crossing, whose peak is the larger absolute step. In the pothole case z steps -30
    // then +35, and the x step of -60 at 2000 ms is far enough away to be a separate mark. A
    // threshold of 0 acts as 1, so unchanged samples give no mark.
    const struct {
        const char* what;
        std::vector<TimedSample> samples;
        int threshold;
        std::vector<EventMark> marks;
    } cases[] = {
        {"road vibration alone",
         series({{0, 3, -2}, {2, -3, 1}, {-3, 4, -2}, {3, -3, 0}, {0, 2, 2}}),
         20,
         {}},
        {"a brake: on and off within the merge window is one mark, peak on the larger step",
         series({{0, 1, 0}, {0, 2, 0}, {1, 40, 0}, {0, 46, 0}, {0, 45, 0}, {0, 0, 0}}),
         20,
         {{400, 45, 'y'}}},
        {"a pothole on z, then a knock on x seconds later",
         series({{0, 0, 0},
                 {0, 0, -30},
                 {0, 0, 5},
                 {0, 0, 0},
                 {0, 0, 0},
                 {0, 0, 0},
                 {0, 0, 0},
                 {0, 0, 0},
                 {0, 0, 0},
                 {0, 0, 0},
                 {-60, 0, 0}}),
         20,
         {{200, 35, 'z'}, {2000, 60, 'x'}}},
        {"exactly at the threshold counts", series({{0, 0, 0}, {20, 0, 0}}), 20, {{200, 20, 'x'}}},
        {"a lower threshold finds the vibration",
         series({{0, 3, 0}, {0, -3, 0}}),
         5,
         {{200, 6, 'y'}}},
        {"a single sample has no change", series({{100, 100, 100}}), 1, {}},
        {"a threshold under 1 is 1, not every sample", series({{0, 0, 0}, {0, 0, 0}}), 0, {}},
    };
    // The mark count is asserted first so that indexing the expected list cannot run past its end.
    for (const auto& c : cases) {
        const std::vector<EventMark> got = DetectEventMarks(c.samples, c.threshold);
        ASSERT_EQ(got.size(), c.marks.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].positionMs, c.marks[i].positionMs) << c.what;
            EXPECT_EQ(got[i].peakCounts, c.marks[i].peakCounts) << c.what;
            EXPECT_EQ(got[i].axis, c.marks[i].axis) << c.what;
        }
    }
}

TEST(DisplayUnits, SpeedUnitFollowsTheLocalesTerritory)
{
    const struct {
        const char* locale;
        SpeedUnit unit;
    } cases[] = {
        {"en_US.UTF-8", SpeedUnit::Mph},
        {"en_GB", SpeedUnit::Mph},
        {"cy_GB.UTF-8@euro", SpeedUnit::Mph},
        {"es_US", SpeedUnit::Mph},
        {"en_AU.UTF-8", SpeedUnit::Kmh},
        {"ko_KR.UTF-8", SpeedUnit::Kmh},
        {"en_IE", SpeedUnit::Kmh},
        {"C", SpeedUnit::Kmh},
        {"C.UTF-8", SpeedUnit::Kmh},
        {"POSIX", SpeedUnit::Kmh},
        {"", SpeedUnit::Kmh},
        {"en_USA", SpeedUnit::Kmh},
    };
    // The territory must be exactly US or GB between the underscore and any '.' or '@'. "en_USA",
    // "C", "POSIX" and the empty name all fall back to km/h.
    for (const auto& c : cases)
        EXPECT_EQ(DefaultSpeedUnit(c.locale), c.unit) << c.locale;
    // 100 km/h divided by 1.609344 km per mile is about 62.137 mph. Km/h passes through unchanged.
    EXPECT_NEAR(SpeedInUnit(100.0, SpeedUnit::Mph), 62.137, 1e-3);
    EXPECT_DOUBLE_EQ(SpeedInUnit(100.0, SpeedUnit::Kmh), 100.0);
}

TEST(DisplayUnits, GpsTimeInTheChosenZone)
{
    // 2024-05-12 00:30:12 UTC, as the camera writes it: hour 9.
    const CGPSData fix("G$GPRMC,003012.00,A,3733.9629,N,12658.6758,E,0.0,0.0,120524");
    const int64_t utc = FixUtcSeconds(fix);
    EXPECT_EQ(utc, 1715473812);
    // The old TZ is copied into a string before the loop, because setenv may invalidate the
    // pointer that getenv returned.
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    const struct {
        const char* tz;
        ClockZone zone;
        const char* text;
    } cases[] = {
        {"UTC0", ClockZone::System, "2024-05-12 00:30:12"},
        {"America/New_York", ClockZone::System, "2024-05-11 20:30:12"}, // summer time
        {"Europe/London", ClockZone::System, "2024-05-12 01:30:12"},
        {"America/New_York", ClockZone::Camera, "2024-05-12 09:30:12"},
        {"UTC0", ClockZone::Camera, "2024-05-12 09:30:12"},
    };
    // tzset after each setenv makes the local-time conversion use the new zone. System text
    // follows TZ (New York in May is UTC-4, giving the previous evening), while Camera text stays
    // at 09:30:12 under every TZ.
    for (const auto& c : cases) {
        setenv("TZ", c.tz, 1);
        tzset();
        EXPECT_EQ(ClockText(utc, c.zone), c.text) << c.tz;
    }
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    // TZ is restored, or removed if it was unset, and tzset is run again so later tests see the
    // original zone.
    tzset();

    ClockZone zone = ClockZone::System;
    SpeedUnit unit = SpeedUnit::Kmh;
    // Each parser accepts the string its Name function returns. The last two checks show that
    // "Camera" and "km/h" are not accepted spellings.
    EXPECT_TRUE(ParseClockZone(ClockZoneName(ClockZone::Camera), zone));
    EXPECT_EQ(zone, ClockZone::Camera);
    EXPECT_TRUE(ParseSpeedUnit(SpeedUnitName(SpeedUnit::Mph), unit));
    EXPECT_EQ(unit, SpeedUnit::Mph);
    EXPECT_FALSE(ParseClockZone("Camera", zone));
    EXPECT_FALSE(ParseSpeedUnit("km/h", unit));
}

} // namespace
