// A recording that shrinks under the real player (a card pulled, a file cut
// by another program): playback ends by itself, promptly, with the pictures
// before the cut shown in order and none after the stop, and the position
// short of the duration so the window can tell it from the end.

#include "tests/media/player_support.h"

#include <filesystem>

using namespace playertest;

namespace
{

struct CutCase {
    const char* what;
    int cutAtFrame; // the file keeps the bytes before this front frame
    int seekToMs;   // after the cut; -1: none
};

class PlayerCutTest : public ::testing::TestWithParam<CutCase>
{
protected:
    void SetUp() override
    {
        player.setDropLateFrames(false);
        player.Init(&front, nullptr);
    }
    void TearDown() override { player.Uninit(); }

    CESVMediaPlayer player;
    RecordingTarget front{160, 90, &player};
};

// Front frames wholly inside the first size bytes (frames lie in file order).
int framesWithin(const recgen::RecordingSummary& summary, int64_t size)
{
    const std::vector<int64_t>& at = summary.frontOffsets;
    int whole = 0;
    while (whole + 1 < static_cast<int>(at.size()) && at[static_cast<size_t>(whole) + 1] <= size)
        ++whole;
    return whole;
}

} // namespace

TEST_P(PlayerCutTest, EndsCleanlyShortOfTheDuration)
{
    const CutCase& c = GetParam();
    recgen::RecordingSummary summary;
    const std::string path =
        makeRecording(std::string("cut-") + c.what + ".avi", smallOptions(4000, false), &summary);
    openAndPlay(player, path);
    ASSERT_TRUE(waitFor([&] { return player.currentFrame() >= 30; }));

    const int shownAtCut = front.count();
    const int64_t cut = summary.frontOffsets[static_cast<size_t>(c.cutAtFrame)];
    std::filesystem::resize_file(path, static_cast<uintmax_t>(cut));
    if (c.seekToMs >= 0)
        player.SeekTime(c.seekToMs);
    ASSERT_TRUE(waitFor([&] { return player.GetState() == kStateStopped; }));

    const std::vector<int> frames = front.frames();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(front.count(), static_cast<int>(frames.size())) << "frames after the stop";
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], static_cast<int>(i) + 1) << "shown out of order at " << i;
    // Pictures read before the cut (the reserve, the reader's buffer) may
    // still be shown, but not the whole recording.
    EXPECT_LT(static_cast<int>(frames.size()), summary.frameCount[0]);
    if (c.seekToMs < 0 && c.cutAtFrame > shownAtCut + CESVMediaPlayer::kReserveFrames) {
        // Every whole picture before the cut is played, none lost.
        EXPECT_GE(static_cast<int>(frames.size()), framesWithin(summary, cut));
    }
    EXPECT_LT(player.GetPosition() + 1000, player.GetDuration());
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, PlayerCutTest,
    ::testing::Values(CutCase{"ahead", 60, -1},     // the reader meets the cut
                      CutCase{"behind", 5, -1},     // the reader is already past it
                      CutCase{"seekPast", 60, 2500} // a seek lands beyond the end
                      ),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.what); });
