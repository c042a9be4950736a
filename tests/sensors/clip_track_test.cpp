// A clip export with its track: the GPX beside the clip holds exactly the
// fixes of the exported stretch, and the creation time comes from the name.

#include "sensors/ClipWithTrack.h"
#include "tests/support/scratch.h"
#include "tools/recgen/RecordingWriter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

// The date and time in the name are read as camera time at UTC+9 and turned into Unix seconds:
// 2024-01-01 05:00 becomes 2023-12-31 20:00 UTC. Lower-case prefixes and extensions are accepted,
// and any malformed or missing date gives 0.
TEST(RecordingStartUtc, ReadsTheCameraClockFromTheName)
{
    const struct {
        const char* name;
        int64_t utc;
    } cases[] = {
        {"REC_20240512_093012_D.AVI", 1715473812},   // 09:30:12 at UTC+9
        {"event_20240101_050000_f.avi", 1704052800}, // crosses back into the old year
        {"REC_20241312_093012_D.AVI", 0},            // month 13
        {"REC_2024_093012_D.AVI", 0},                // short date field
        {"REC.AVI", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingStartUtc(c.name), c.utc) << c.name;
}

TEST(ClipWithTrack, GpxHoldsTheFixesOfTheStretch)
{
    const fs::path dir = ScratchDir();
    recgen::RecordingOptions options;
    options.durationMs = 8000;
    options.fps = 10;
    options.frontWidth = 160;
    options.frontHeight = 90;
    recgen::RecordingSummary summary;
    const std::string path = (dir / "REC_20240512_093012_F.AVI").string();
    std::string error;
    ASSERT_TRUE(recgen::writeRecording(path, options, &summary, &error)) << error;

    ClipRequest request;
    // One span of the recording, from 2000 ms up to 5500 ms.
    request.spans = {{path, 2000, 5500}};
    request.outStem = (dir / "clip").string();
    const ClipResult r = ExportClipWithTrack(request);
    ASSERT_TRUE(r.ok) << r.error;
    // Two files come back, and the second is the track, named from the stem plus ".gpx".
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files[1], (dir / "clip.gpx").string());

    size_t expected = 0;
    for (const recgen::GpsFix& fix : summary.gpsFixes) {
        // At 10 fps each front frame is 100 ms, so 25 frames before a fix puts it at 2500 ms.
        const int ms = fix.frontFramesBefore * 100;
        // The lower bound is r.startMs, the start the export reports, not the 2000 ms asked for.
        // The end at 5500 is exclusive, and invalid fixes never count.
        expected += fix.valid && ms >= r.startMs && ms < 5500 ? 1 : 0;
    }
    ASSERT_GT(expected, 0u);
    std::stringstream gpx;
    gpx << std::ifstream(dir / "clip.gpx").rdbuf();
    size_t points = 0;
    for (size_t at = gpx.str().find("<trkpt"); at != std::string::npos;
         at = gpx.str().find("<trkpt", at + 1))
        ++points;
    EXPECT_EQ(points, expected) << gpx.str();
    // The track is named after the source recording's file name.
    EXPECT_NE(gpx.str().find("<name>REC_20240512_093012_F.AVI</name>"), std::string::npos);
}

} // namespace
