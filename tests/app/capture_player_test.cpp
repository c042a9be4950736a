// The capture command with the real player on generated recordings: the
// files it names hold JPEG pictures of each camera at the coded size, and
// playback is left as it was found.

#include "app/CaptureCommand.h"
#include "media/AviExtractor.h"
#include "media/ESVMediaPlayer.h"
#include "media/NullFrameTarget.h"
#include "tests/app/test_app.h"
#include "tools/recgen/RecordingWriter.h"

#include <QImage>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;

namespace
{

// Polls a condition of the player's worker; false after the deadline.
bool waitFor(const std::function<bool()>& done, int deadlineMs = 20000)
{
    // Checks the condition every 2 ms until it holds or the deadline passes, 20 s by default.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class CaptureWithPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a directory named after it and emptied first, so files from another test
        // or an earlier run cannot satisfy its checks.
        dir = fs::path(testTmpDir()) /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Both frame targets are handed to the player here, and TearDown uninitialises it after
        // every test.
        player.Init(&front, &rear);
    }
    void TearDown() override { player.Uninit(); }

    void play(bool withRear)
    {
        recgen::RecordingOptions options;
        // Coded sizes differ from the 160x90 targets, so the JPEG sizes show that captures keep
        // the coded size, not the display size.
        options.durationMs = 6000;
        options.frontWidth = 320;
        options.frontHeight = 180;
        options.rearWidth = 160;
        options.rearHeight = 90;
        options.rear = withRear;
        const std::string path = (dir / "rec.avi").string();
        std::string error;
        ASSERT_TRUE(recgen::writeRecording(path, options, nullptr, &error)) << error;
        MediaInfo info;
        ASSERT_TRUE(player.ReadIndex(path, &info));
        player.Open(path, &info);
        player.Resume();
        // Waits for three front frames, so playback is running before anything is captured.
        ASSERT_TRUE(waitFor([&] { return front.count() >= 3; }));
    }

    std::vector<std::string> capture(const std::string& chosen)
    {
        CaptureHooks hooks;
        hooks.chooseFile = [&](const std::string&) {
            // The user takes a moment; playback must hold still meanwhile.
            EXPECT_TRUE(waitFor([&] { return player.GetState() == kStatePaused; }));
            return (dir / chosen).string();
        };
        // Returns the paths of the files it wrote; the zero std::tm and the fixed card path are
        // the same in every test.
        return RunCapture("/media/card/ SD CARD", player, std::tm{}, hooks);
    }

    static QSize jpegSize(const fs::path& p)
    {
        QImage image;
        // An empty size on failure makes the size checks fail instead of stopping the test.
        if (!image.load(QString::fromStdString(p.string()), "JPEG"))
            return {};
        return image.size();
    }

    fs::path dir;
    CESVMediaPlayer player;
    NullFrameTarget front{160, 90};
    NullFrameTarget rear{160, 90};
};

TEST_F(CaptureWithPlayer, TwoChannelsWhilePlaying)
{
    play(true);
    ASSERT_EQ(player.GetChannelCount(), 2);
    const auto written = capture("trip.jpg");
    // Two files, the chosen stem with "_front" and "_rear" and a ".jpg" extension.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(jpegSize(dir / "trip_front.jpg"), QSize(320, 180));
    EXPECT_EQ(jpegSize(dir / "trip_rear.jpg"), QSize(160, 90));
    // Playback that was running before the capture is resumed after it.
    EXPECT_TRUE(waitFor([&] { return player.GetState() == kStatePlaying; }));

    // A longer extension loses four characters all the same.
    capture("trip.jpeg");
    // "trip.jpeg" loses "jpeg", so "trip." remains and the file is "trip._front.jpg".
    EXPECT_EQ(jpegSize(dir / "trip._front.jpg"), QSize(320, 180));
}

TEST_F(CaptureWithPlayer, OneChannelWhilePausedStaysPaused)
{
    play(false);
    ASSERT_EQ(player.GetChannelCount(), 1);
    player.Pause();
    ASSERT_TRUE(waitFor([&] { return player.GetState() == kStatePaused; }));
    // A name with no extension still gives "trip_front.jpg".
    const auto written = capture("trip");
    // With one channel only the front file is written and returned.
    EXPECT_EQ(written, std::vector<std::string>{(dir / "trip_front.jpg").string()});
    EXPECT_EQ(jpegSize(dir / "trip_front.jpg"), QSize(320, 180));
    EXPECT_FALSE(fs::exists(dir / "trip_rear.jpg"));
    // A capture started while paused leaves the player paused.
    EXPECT_EQ(player.GetState(), kStatePaused);
}

} // namespace
