// A queued recording played straight on from the open one by the real
// player: every picture, sample and sensor line of both, in order, with one
// switch reported; and what drops or refuses the queued one.

#include "media/WaveBox.h"
#include "tests/media/player_support.h"

#include <algorithm>
#include <fstream>

using namespace playertest;

namespace
{

// The sound output that also keeps every byte handed to it.
class TeeAudio : public CWaveBox
{
public:
    void Play(const uint8_t* data, int count) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_played.insert(m_played.end(), data, data + count);
        }
        CWaveBox::Play(data, count);
    }
    std::vector<uint8_t> played() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_played;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_played;
};

// The recording's sound as stored, from its first front key frame on when
// opened, or whole when played on into.
std::vector<uint8_t> storedSound(const std::string& path, bool fromFirstKeyFrame)
{
    CAVIExtractor reader;
    std::vector<uint8_t> sound;
    if (reader.Open(path) == 0)
        return sound;
    std::vector<uint8_t> buffer;
    bool started = !fromFirstKeyFrame;
    char id[5] = {};
    int size = 0;
    while (reader.ParseMedia(id, buffer, size, CESVMediaPlayer::kMaxChunkBytes) >= 0) {
        const ChunkClass chunk = classifyChunk(id);
        if (chunk.kind == ChunkKind::Video && !chunk.rear && IsKeyFrame(buffer.data(), size))
            started = true;
        if (started && chunk.kind == ChunkKind::Audio)
            sound.insert(sound.end(), buffer.begin(), buffer.begin() + size);
    }
    return sound;
}

std::vector<int> counting(std::initializer_list<int> runs)
{
    std::vector<int> frames;
    for (int n : runs)
        for (int i = 1; i <= n; ++i)
            frames.push_back(i);
    return frames;
}

class PlayerNextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        player.setDropLateFrames(false);
        player.Init(&front, &rear);
        player.SetTextCallback(&text, &TextSink::callback);
        player.setSwitchCallback(this, [](void* self) {
            auto* test = static_cast<PlayerNextTest*>(self);
            std::lock_guard<std::mutex> lock(test->text.mutex);
            test->linesAtSwitch.push_back(test->text.lines.size());
        });
    }
    void TearDown() override { player.Uninit(); }

    bool waitStopped() { return playertest::waitStopped(player); }
    bool waitFrame(int frame) { return playertest::waitFrame(player, frame); }

    TeeAudio audio;
    CESVMediaPlayer player{&audio};
    RecordingTarget front{160, 90, &player};
    RecordingTarget rear{80, 45, &player};
    TextSink text;
    std::vector<size_t> linesAtSwitch; // under text.mutex
};

} // namespace

TEST_F(PlayerNextTest, QueuedRecordingsPlayOnWithoutABreak)
{
    recgen::RecordingSummary a, b, c;
    recgen::RecordingOptions options = smallOptions(1500);
    const std::string pathA = makeRecording("next_a.avi", options, &a);
    options.durationMs = 1000;
    options.seed = 2;
    const std::string pathB = makeRecording("next_b.avi", options, &b);
    options.nonKeyFirstFrame = true;
    const std::string pathC = makeRecording("next_c.avi", options, &c);
    const int cFirstKey = c.frontKeyFrames.front();
    ASSERT_GT(cFirstKey, 0);

    StateWatcher watcher(player);
    openAndPlay(player, pathA);
    ASSERT_TRUE(player.queueNext(pathB));
    ASSERT_TRUE(waitFor([&] { return player.switchCount() == 1; }));
    EXPECT_EQ(player.GetDuration(), 1000);
    ASSERT_TRUE(player.queueNext(pathC));
    ASSERT_TRUE(waitFor([&] { return player.switchCount() == 2; }));
    ASSERT_TRUE(waitStopped());
    watcher.stop();

    EXPECT_EQ(watcher.states(), (std::vector<int>{kStateStopped, kStatePlaying, kStateStopped}));
    EXPECT_EQ(player.switchCount(), 2);
    // Positions start again with each recording; the one that starts with
    // P slices shows from its first key frame.
    EXPECT_EQ(front.frames(),
              counting({a.frameCount[0], b.frameCount[0], c.frameCount[0] - cFirstKey}));
    EXPECT_EQ(rear.count(),
              a.frameCount[1] + b.frameCount[1] + c.frameCount[1] - c.rearKeyFrames.front());
    EXPECT_EQ(player.GetDuration(), 1000);

    // The sound of all three, back to back, every byte.
    ASSERT_TRUE(waitFor([&] { return !player.audioPending(); }));
    std::vector<uint8_t> expected = storedSound(pathA, true);
    for (const std::string& path : {pathB, pathC}) {
        const std::vector<uint8_t> more = storedSound(path, false);
        expected.insert(expected.end(), more.begin(), more.end());
    }
    EXPECT_EQ(audio.played(), expected);

    // Each recording's lines, in order, with positions of their own that go
    // out after the switch to it.
    std::lock_guard<std::mutex> lock(text.mutex);
    std::vector<std::string> expectedLines;
    for (const recgen::RecordingSummary* s : {&a, &b, &c})
        for (const recgen::TextLine& line : s->textLines)
            expectedLines.push_back(line.text);
    EXPECT_EQ(text.lines, expectedLines);
    const size_t startB = a.textLines.size();
    const size_t startC = startB + b.textLines.size();
    EXPECT_EQ(linesAtSwitch, (std::vector<size_t>{startB, startC}));
    for (size_t i = 1; i < text.positionsMs.size(); ++i) {
        if (i == startB || i == startC) {
            EXPECT_LT(text.positionsMs[i], text.positionsMs[i - 1]) << "line " << i;
            EXPECT_LT(text.positionsMs[i], 100) << "line " << i;
        } else {
            EXPECT_GE(text.positionsMs[i], text.positionsMs[i - 1]) << "line " << i;
        }
    }
}

TEST_F(PlayerNextTest, ASeekDropsTheQueuedRecordingEvenOnceReadingWentOnIntoIt)
{
    recgen::RecordingSummary a;
    const std::string pathA = makeRecording("drop_a.avi", smallOptions(1000), &a);
    const std::string pathB = makeRecording("drop_b.avi", smallOptions(1000));
    openAndPlay(player, pathA);
    ASSERT_TRUE(player.queueNext(pathB));
    // Reading runs a reserve ahead of the pictures: by the middle of a
    // one-second recording it has gone on into the next one.
    ASSERT_TRUE(waitFrame(a.frameCount[0] / 2 + 2));
    player.SeekTime(0);
    ASSERT_TRUE(waitStopped());

    EXPECT_EQ(player.switchCount(), 0);
    EXPECT_EQ(player.GetDuration(), 1000);
    const std::vector<int> frames = front.frames();
    const auto restart = std::find(frames.begin() + 1, frames.end(), 1);
    ASSERT_NE(restart, frames.end());
    EXPECT_EQ(std::vector<int>(restart, frames.end()), counting({a.frameCount[0]}))
        << "after the seek the open recording plays to its end, and nothing else";
    std::lock_guard<std::mutex> lock(text.mutex);
    EXPECT_TRUE(linesAtSwitch.empty());
}

TEST_F(PlayerNextTest, WhatCannotFollowIsRefused)
{
    const std::string playing = makeRecording("refuse_playing.avi", smallOptions(3000));
    const std::string oneCamera = makeRecording("refuse_one_camera.avi", smallOptions(1000, false));
    recgen::RecordingOptions other = smallOptions(1000);
    other.sampleRate = 16000;
    const std::string otherSound = makeRecording("refuse_sound.avi", other);
    const std::string garbage = scratchDir() + "/refuse_garbage.avi";
    std::ofstream(garbage) << "RIFF\x10\0\0\0AVI nothing here";

    EXPECT_FALSE(player.queueNext(oneCamera)) << "nothing open";
    openAndPlay(player, playing);
    EXPECT_FALSE(player.queueNext(playing)) << "itself";
    for (const std::string& path :
         {oneCamera, otherSound, garbage, scratchDir() + "/refuse_missing.avi"}) {
        // Read on another thread: refused once it has been looked at.
        EXPECT_TRUE(waitFor([&] { return !player.queueNext(path); })) << path;
    }
    player.Stop();
    EXPECT_FALSE(player.queueNext(oneCamera)) << "closed";
}
