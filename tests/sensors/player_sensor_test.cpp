// A generated recording played through the player with the sensor-line
// handler registered: the fixes and samples collected must be what the
// generator wrote.

#include "media/AviExtractor.h"
#include "media/ESVMediaPlayer.h"
#include "media/NullFrameTarget.h"
#include "sensors/SensorRecords.h"
#include "tools/recgen/RecordingWriter.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace
{
// Forwards every line to the sensor data, as the main window does, and notes
// what was delivered so the one-per-second rule can be checked.
struct Window {
    CTextData textData;
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> delivered;

    static void onText(void* context, const char* text, int size, int positionMs)
    {
        auto* self = static_cast<Window*>(context);
        CTextData::OnTextLine(&self->textData, text, size, positionMs);
        std::lock_guard lock(self->mutex);
        self->delivered.emplace_back(std::string(text, static_cast<size_t>(size)), positionMs);
    }
};

TEST(PlayerSensorLines, FixesAndSamplesMatchTheGenerator)
{
    const char* tmp = std::getenv("TRAILVIEW_TEST_TMP");
    const std::filesystem::path dir = tmp ? tmp : "/tmp/trailview-sensors-test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "REC_20240512_093012_F.AVI").string();
    recgen::RecordingOptions options;
    options.durationMs = 4000;
    options.frontWidth = 320;
    options.frontHeight = 180;
    recgen::RecordingSummary summary;
    std::string error;
    ASSERT_TRUE(recgen::writeRecording(path, options, &summary, &error)) << error;
    ASSERT_GE(summary.gpsFixes.size(), 3u);
    ASSERT_FALSE(summary.gsensorSamples.empty());

    NullFrameTarget pane; // 0 x 0: a hidden pane, nothing is decoded for it
    Window window;
    CESVMediaPlayer player;
    ASSERT_TRUE(player.Init(&pane, nullptr));
    player.SetTextCallback(&window, &Window::onText);
    MediaInfo info;
    ASSERT_TRUE(player.ReadIndex(path, &info));
    ASSERT_TRUE(player.Open(path, &info));
    player.Resume();
    // The player reports stopped until its worker has started: wait for the
    // start first, then for the end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto waitUntil = [&](auto done) {
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    const bool started =
        waitUntil([&] { return player.GetState() == kStatePlaying || player.currentFrame() > 0; });
    const bool ended = started && waitUntil([&] { return player.GetState() == kStateStopped; });
    player.Uninit();
    ASSERT_TRUE(ended) << "the recording did not play to its end";

    // Every text line arrives once, in file order.
    ASSERT_EQ(window.delivered.size(), summary.textLines.size());
    for (size_t i = 0; i < summary.textLines.size(); ++i)
        EXPECT_EQ(window.delivered[i].first, summary.textLines[i].text) << i;

    // Every fix is kept, with the values the generator put in its sentence.
    const CTextData::Snapshot data = window.textData.snapshot();
    ASSERT_EQ(data.gps.size(), summary.gpsFixes.size());
    for (size_t i = 0; i < data.gps.size(); ++i) {
        SCOPED_TRACE(summary.gpsFixes[i].sentence);
        const CGPSData& got = data.gps[i];
        const recgen::GpsFix& want = summary.gpsFixes[i];
        EXPECT_EQ(got.m_valid, want.valid ? 1 : 0);
        EXPECT_NEAR(got.GetLatitude(), want.latitudeDeg, 1e-6);
        EXPECT_NEAR(got.GetLongitude(), want.longitudeDeg, 1e-6);
        EXPECT_NEAR(got.GetSpeed(), want.speedKnots * 1.852, 1e-3);
        EXPECT_NEAR(got.m_course, want.courseDeg, 1e-3);
        EXPECT_EQ(got.m_hour, want.utcHour + 9);
        EXPECT_EQ(got.m_minute, want.minute);
        EXPECT_EQ(got.m_second, want.second);
        EXPECT_EQ(got.m_day, want.day);
        EXPECT_EQ(got.m_month, want.month);
        EXPECT_EQ(got.m_year, want.year2);
        EXPECT_NE(got.m_time, 0);
    }

    // Samples: at most one per whole second of the positions delivered, each
    // the generator's bytes turned into 128 minus the byte.
    std::vector<CGSensorData> expected;
    size_t mLine = 0;
    for (const auto& [line, positionMs] : window.delivered) {
        if (line.empty() || line[0] != 'M')
            continue;
        const recgen::GSensorSample& s = summary.gsensorSamples.at(mLine++);
        if (static_cast<int>(expected.size()) < positionMs / 1000)
            expected.emplace_back(s.x, s.y, s.z);
    }
    EXPECT_EQ(mLine, summary.gsensorSamples.size());
    ASSERT_EQ(data.gsensor.size(), expected.size());
    ASSERT_GE(data.gsensor.size(), 2u); // four seconds of play
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(data.gsensor[i].m_x, expected[i].m_x) << i;
        EXPECT_EQ(data.gsensor[i].m_y, expected[i].m_y) << i;
        EXPECT_EQ(data.gsensor[i].m_z, expected[i].m_z) << i;
    }
}
} // namespace
