/*
 * Runs the command-line tool's gps and gsensor commands on recordings written by the generator and
 * checks the printed rows against the summary the generator returns. Each test gets a fresh
 * directory named after the test, under TRAILVIEW_TEST_TMP or a /tmp default. The fixture's write
 * puts a recording there under a camera-style name, and RunCli gives back the exit status and
 * standard output. Rows are split by the lines helper and parsed field by field. Damaged, missing
 * and unknown-format inputs must end with status 2.
 */
#include "tests/support/cli_run.h"
#include "tools/recgen/RecordingWriter.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// getline drops each '\n', so text ending in a newline gives no empty last row: "a\nb\n" gives two
// rows.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class CliSensorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TRAILVIEW_TEST_TMP");
        m_dir = fs::path(tmp ? tmp : "/tmp/trailview-sensors-test") /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Removing before creating means files left by an earlier run of the same test cannot be
        // counted again.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }

    std::string write(const recgen::RecordingOptions& options, recgen::RecordingSummary& summary)
    {
        const std::string path = (m_dir / "REC_20240512_093012_F.AVI").string();
        std::string error;
        // EXPECT rather than ASSERT, because a gtest ASSERT needs a void function. The path is
        // returned even on failure, and the caller's later checks then fail.
        EXPECT_TRUE(recgen::writeRecording(path, options, &summary, &error)) << error;
        return path;
    }

    fs::path m_dir;
};

TEST_F(CliSensorTest, GpsMatchesWhatWasWritten)
{
    recgen::RecordingOptions options;
    options.durationMs = 4000;
    options.fps = 15;
    options.frontWidth = 320;
    options.frontHeight = 240;
    recgen::RecordingSummary summary;
    const std::string path = write(options, summary);
    // At least three fixes, so that several data rows are compared and not only the header.
    ASSERT_GE(summary.gpsFixes.size(), 3u);

    const CliResult csv = RunCli({"gps", path});
    ASSERT_EQ(csv.status, 0);
    const std::vector<std::string> rows = lines(csv.out);
    // One header row plus one row per fix, whether the fix is valid or not.
    ASSERT_EQ(rows.size(), summary.gpsFixes.size() + 1);
    EXPECT_EQ(rows[0], "position_ms,valid,latitude,longitude,speed_kmh,course,year,month,day,"
                       "hour,minute,second");
    for (size_t i = 0; i < summary.gpsFixes.size(); ++i) {
        const recgen::GpsFix& fix = summary.gpsFixes[i];
        long long positionMs;
        int valid, year, month, day, hour, minute, second;
        double lat, lon, speed, course;
        // All twelve fields must parse; the offending row is printed when they do not.
        ASSERT_EQ(std::sscanf(rows[i + 1].c_str(), "%lld,%d,%lf,%lf,%lf,%lf,%d,%d,%d,%d,%d,%d",
                              &positionMs, &valid, &lat, &lon, &speed, &course, &year, &month, &day,
                              &hour, &minute, &second),
                  12)
            << rows[i + 1];
        // The position is the time of the front frames written before the fix, with integer
        // division: 45 frames at 15 fps gives 45 * 1000 / 15 = 3000 ms. The long long product
        // keeps large frame counts from overflowing.
        EXPECT_EQ(positionMs, fix.frontFramesBefore * 1000LL / options.fps);
        EXPECT_EQ(valid, fix.valid ? 1 : 0);
        EXPECT_NEAR(lat, fix.latitudeDeg, 1e-6);
        EXPECT_NEAR(lon, fix.longitudeDeg, 1e-6);
        // The CSV gives speed in km/h: 10 knots prints as 18.52. The 2e-3 tolerance absorbs
        // rounding in the printed text.
        EXPECT_NEAR(speed, fix.speedKnots * 1.852, 2e-3);
        EXPECT_NEAR(course, fix.courseDeg, 0.01);
        // The printed clock is the UTC hour plus 9. Hour and day are compared without wrapping, so
        // this holds only while the generated UTC hour plus 9 stays in the same day.
        EXPECT_EQ(hour, fix.utcHour + 9);
        EXPECT_EQ(minute, fix.minute);
        EXPECT_EQ(second, fix.second);
        EXPECT_EQ(day, fix.day);
        EXPECT_EQ(month, fix.month);
        // The CSV year is the two-digit year as the generator stored it.
        EXPECT_EQ(year, fix.year2);
    }

    // GPX: the valid fixes as one track, in UTC.
    const CliResult gpx = RunCli({"gps", path, "--format", "gpx"});
    ASSERT_EQ(gpx.status, 0);
    size_t points = 0;
    // Only valid fixes become track points in the GPX.
    for (const recgen::GpsFix& fix : summary.gpsFixes)
        points += fix.valid ? 1 : 0;
    size_t found = 0;
    // Counts each "<trkpt" by searching again from one past the previous hit.
    for (size_t at = gpx.out.find("<trkpt"); at != std::string::npos;
         at = gpx.out.find("<trkpt", at + 1))
        ++found;
    EXPECT_EQ(found, points);
    const recgen::GpsFix& first = summary.gpsFixes.front();
    char utc[128];
    // GPX time is UTC, so it uses utcHour without the +9, and the two-digit year gets the "20"
    // century in front.
    std::snprintf(utc, sizeof utc, "<time>20%02d-%02d-%02dT%02d:%02d:%02dZ</time>", first.year2,
                  first.month, first.day, first.utcHour, first.minute, first.second);
    // An invalid first fix is not in the track, so its time is looked for only when it is valid.
    if (first.valid) {
        EXPECT_NE(gpx.out.find(utc), std::string::npos) << gpx.out;
    }

    const CliResult json = RunCli({"gps", path, "--format", "json"});
    ASSERT_EQ(json.status, 0);
    EXPECT_EQ(json.out.front(), '[');
    // The JSON is an array, and at least one latitude is printed as "latitude": followed by a
    // space and a value starting with 37.
    EXPECT_NE(json.out.find("\"latitude\": 37."), std::string::npos) << json.out;
}

TEST_F(CliSensorTest, GsensorMatchesWhatWasWritten)
{
    recgen::RecordingOptions options;
    options.durationMs = 3000;
    options.fps = 10;
    options.frontWidth = 320;
    options.frontHeight = 240;
    recgen::RecordingSummary summary;
    const std::string path = write(options, summary);
    ASSERT_FALSE(summary.gsensorSamples.empty());

    const CliResult csv = RunCli({"gsensor", path});
    ASSERT_EQ(csv.status, 0);
    const std::vector<std::string> rows = lines(csv.out);
    ASSERT_EQ(rows.size(), summary.gsensorSamples.size() + 1);
    for (size_t i = 0; i < summary.gsensorSamples.size(); ++i) {
        const recgen::GSensorSample& s = summary.gsensorSamples[i];
        char expected[64];
        // Each G-sensor row is the position in ms, then 128 minus each stored byte: a byte of 120
        // prints as 8, a byte of 140 as -12.
        std::snprintf(expected, sizeof expected, "%d,%d,%d,%d",
                      s.frontFramesBefore * 1000 / options.fps, 128 - s.x, 128 - s.y, 128 - s.z);
        EXPECT_EQ(rows[i + 1], expected);
    }
}

TEST_F(CliSensorTest, DamagedInput)
{
    recgen::RecordingOptions options;
    options.durationMs = 2000;
    options.frontWidth = 320;
    options.frontHeight = 240;
    // Half the recording is kept and the index is cut short, so fewer fixes are readable than were
    // written.
    options.keepFraction = 0.5;
    options.index = recgen::IndexMode::CutShort;
    recgen::RecordingSummary summary;
    const std::string path = write(options, summary);
    const CliResult cut = RunCli({"gps", path});
    // A damaged but readable recording still succeeds and prints the rows it can reach.
    EXPECT_EQ(cut.status, 0);
    EXPECT_LT(lines(cut.out).size(), summary.gpsFixes.size() + 1);

    // junk.AVI is not a readable recording.
    const std::string junk = (m_dir / "junk.AVI").string();
    std::FILE* f = std::fopen(junk.c_str(), "wb");
    std::fputs("RIFF\x10\0\0\0AVI LIST", f);
    std::fclose(f);
    for (const char* command : {"gps", "gsensor"}) {
        const CliResult r = RunCli({command, junk}, true);
        EXPECT_EQ(r.status, 2) << command;
        // The failure produces exactly one line of output.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        // A file that does not exist fails with the same status as an unreadable one.
        EXPECT_EQ(RunCli({command, (m_dir / "missing.AVI").string()}).status, 2);
    }
    // An unknown --format value is rejected with status 2 as well.
    EXPECT_EQ(RunCli({"gps", path, "--format", "kml"}).status, 2);
}
} // namespace
