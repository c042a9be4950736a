// The audio hand-off queue and the SDL output (dummy driver).

#include "media/MediaSync.h"
#include "media/WaveBox.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
std::vector<uint8_t> block(int size, uint8_t fill)
{
    return std::vector<uint8_t>(static_cast<size_t>(size), fill);
}

template <typename F> bool eventually(F done, int deadlineMs = 10000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
} // namespace

TEST(MediaSync, EveryBytePassesOnInOrderInWholeFramePackets)
{
    CMediaSync sync;
    sync.setFrameBytes(4); // 16-bit stereo
    std::vector<uint8_t> out(CMediaSync::kPacketBytes);
    int length = -1;
    EXPECT_FALSE(sync.PopPcm(out.data(), length));
    // A long chunk is split, not cut; small ones fill the newest packet;
    // a part of a frame waits for the rest of it.
    sync.PushPcm(block(5000, 1).data(), 5000);
    sync.PushPcm(block(3, 2).data(), 3);
    EXPECT_EQ(sync.queuedCount(), 2);
    sync.PushPcm(block(1, 3).data(), 1);
    sync.PushPcm(block(2, 4).data(), 2);
    ASSERT_TRUE(sync.PopPcm(out.data(), length));
    EXPECT_EQ(length, CMediaSync::kPacketBytes);
    EXPECT_EQ(out[0], 1);
    ASSERT_TRUE(sync.PopPcm(out.data(), length));
    ASSERT_EQ(length, 5000 - CMediaSync::kPacketBytes + 4);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + length - 5, out.begin() + length),
              (std::vector<uint8_t>{1, 2, 2, 2, 3}));
    EXPECT_FALSE(sync.PopPcm(out.data(), length));
    // Clearing drops the waiting half frame too.
    sync.ClearPcm();
    EXPECT_EQ(sync.queuedCount(), 0);
    sync.PushPcm(block(4, 6).data(), 4);
    ASSERT_TRUE(sync.PopPcm(out.data(), length));
    EXPECT_EQ(length, 4);
    EXPECT_EQ(out[0], 6);
}

TEST(MediaSync, WorkerFeedsTheOutputAndHoldKeepsTheQueue)
{
    CWaveBox audio;
    ASSERT_TRUE(audio.Open(16, 8000, 1));
    CMediaSync sync;
    sync.setAudio(&audio);
    sync.Start();
    sync.setHold(true);
    for (int i = 0; i < 4; ++i)
        sync.PushPcm(block(800, 0).data(), 800);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sync.queuedCount(), 1);
    EXPECT_EQ(audio.bytesPlayed(), 0u);
    sync.setHold(false);
    EXPECT_TRUE(eventually([&] { return audio.bytesPlayed() == 3200u; }));
    EXPECT_TRUE(sync.isIdle());
    // Stop returns even with a block waiting on a held device.
    audio.setPaused(true);
    for (int i = 0; i < 4; ++i)
        sync.PushPcm(block(CMediaSync::kPacketBytes, 0).data(), CMediaSync::kPacketBytes);
    EXPECT_TRUE(eventually([&] { return audio.queuedBuffers() == 2; }));
    audio.Close();
    sync.Stop();
}

TEST(WaveBox, TwoBuffersCompletionNoticesAndRelease)
{
    CWaveBox audio;
    std::atomic<int> notices{0};
    audio.setCompletionNotice([&] { ++notices; });
    ASSERT_TRUE(audio.Open(16, 8000, 1));
    EXPECT_TRUE(audio.isActive());
    audio.setPaused(true);
    const std::vector<uint8_t> data = block(5000, 0);
    audio.Play(data.data(), 5000);
    audio.Play(data.data(), 5000);
    EXPECT_EQ(audio.freeBufferCount(), 0);
    // A third block waits until the device has played a buffer out.
    auto third = std::async(std::launch::async, [&] { audio.Play(data.data(), 5000); });
    EXPECT_EQ(third.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    audio.setPaused(false);
    EXPECT_EQ(third.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(eventually([&] { return audio.bytesPlayed() == 3u * CWaveBox::kBufferBytes; }));
    EXPECT_EQ(notices.load(), 3);

    audio.setPaused(true);
    audio.Play(data.data(), 100);
    audio.Play(data.data(), 100);
    auto waiting = std::async(std::launch::async, [&] { audio.Play(data.data(), 100); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_EQ(audio.Close(), 1);
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(audio.isActive());
    // A re-open starts with both buffers free.
    audio.setPaused(false);
    ASSERT_TRUE(audio.Open(8, 11025, 1));
    EXPECT_EQ(audio.freeBufferCount(), 2);
    audio.Close();
    // After Close a block is dropped at once.
    const uint64_t before = audio.bytesPlayed();
    audio.Play(data.data(), 100);
    EXPECT_EQ(audio.bytesPlayed(), before);
}

TEST(WaveBox, UnsupportedFormatLeavesTheOutputInactive)
{
    CWaveBox audio;
    EXPECT_FALSE(audio.Open(12, 8000, 1));
    EXPECT_FALSE(audio.Open(16, 0, 1));
    EXPECT_FALSE(audio.isActive());
    const std::vector<uint8_t> data = block(3840, 0);
    for (int i = 0; i < 5; ++i)
        audio.Play(data.data(), 3840); // would block on a third block if active
    EXPECT_EQ(audio.bytesPlayed(), 0u);
}
