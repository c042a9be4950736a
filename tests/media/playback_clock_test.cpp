// The clock the pictures follow, driven with made-up times and sound counts.

#include "media/PlaybackClock.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int64_t kMs = 1000000; // ns
constexpr int64_t kBytesPerSecond = 16000;

int64_t at(PlaybackClock& clock, int64_t nowNs, uint64_t heard)
{
    int64_t ms = -1;
    return clock.nowMs(nowNs, heard, ms) ? ms : -1;
}
} // namespace

TEST(PlaybackClock, SoundPlayedSetsTheTimeFromTheFirstSoundQueued)
{
    PlaybackClock clock;
    // 5000 bytes of old sound were taken before the seek.
    clock.restart(0, true, 5000, kBytesPerSecond);
    EXPECT_EQ(at(clock, 10 * kMs, 4000), -1); // nothing of the stretch queued yet
    clock.setSoundOrigin(20 * kMs, 30000);
    // The old sound still playing holds the time before the origin.
    EXPECT_EQ(at(clock, 30 * kMs, 4200), 30000 - 50);
    EXPECT_EQ(at(clock, 40 * kMs, 5000 + 1600), 30100);
    // Paused: the sound stands still and that is not a stall.
    clock.setPaused(50 * kMs, true);
    EXPECT_EQ(at(clock, 900 * kMs, 5000 + 1600), 30100);
    clock.setPaused(900 * kMs, false);
    EXPECT_EQ(at(clock, 910 * kMs, 5000 + 3200), 30200);
}

TEST(PlaybackClock, StalledSoundHandsOverToTheSteadyClockAndTakesBack)
{
    PlaybackClock clock;
    clock.restart(0, true, 0, kBytesPerSecond);
    clock.setSoundOrigin(0, 1000);
    EXPECT_EQ(at(clock, 100 * kMs, 16000), 2000);
    // The sound ran out: after the stall time the steady clock goes on from
    // where the sound stood.
    const int64_t stallNs = 100 * kMs + PlaybackClock::kStallNs + kMs;
    EXPECT_EQ(at(clock, stallNs, 16000), 2000);
    EXPECT_EQ(at(clock, stallNs + 500 * kMs, 16000), 2500);
    // Sound that moves again is the master again.
    EXPECT_EQ(at(clock, stallNs + 510 * kMs, 17600), 2100);
}

TEST(PlaybackClock, WithoutSoundTheFirstPictureStartsTheSteadyClock)
{
    PlaybackClock clock;
    clock.restart(0, false, 0, kBytesPerSecond);
    EXPECT_EQ(at(clock, 5 * kMs, 0), -1);
    clock.anchor(10 * kMs, 4000);
    clock.anchor(20 * kMs, 9999); // only the first picture sets the time
    EXPECT_EQ(at(clock, 110 * kMs, 0), 4100);
    clock.setPaused(110 * kMs, true);
    EXPECT_EQ(at(clock, 2000 * kMs, 0), 4100);
    clock.setPaused(2000 * kMs, false);
    EXPECT_EQ(at(clock, 2050 * kMs, 0), 4150);
    // A sound master ignores pictures while its sound plays.
    clock.restart(0, true, 0, kBytesPerSecond);
    clock.setSoundOrigin(0, 0);
    clock.anchor(0, 7000);
    EXPECT_EQ(at(clock, 10 * kMs, 160), 10);
}

TEST(PlaybackClock, SpeedRunsTheSteadyClockFromTheTimeShownAndOneXHandsBackToSound)
{
    struct Row {
        const char* what;
        std::function<void(PlaybackClock&)> act; // at the row's time, before reading
        int64_t nowMs;
        uint64_t heard;
        int64_t expectMs;
    };
    auto none = [](PlaybackClock&) {
    };
    const std::vector<Row> rows = {
        {"sound master at 1x",
         [](PlaybackClock& c) {
             c.restart(0, true, 0, kBytesPerSecond);
             c.setSoundOrigin(0, 1000);
         },
         100, 1600, 1100},
        {"2x goes on from the sound's time",
         [](PlaybackClock& c) { c.setSpeed(100 * kMs, 1600, 2.0); }, 100, 1600, 1100},
        {"2x: silent device is no stall", none, 600, 1600, 2100},
        {"0.5x from where 2x stood", [](PlaybackClock& c) { c.setSpeed(600 * kMs, 1600, 0.5); },
         1000, 1600, 2300},
        {"paused at 0.5x stands", [](PlaybackClock& c) { c.setPaused(1000 * kMs, true); }, 5000,
         1600, 2300},
        {"resumed at 0.5x", [](PlaybackClock& c) { c.setPaused(5000 * kMs, false); }, 5400, 1600,
         2500},
        {"back to 1x: no jump", [](PlaybackClock& c) { c.setSpeed(5400 * kMs, 1600, 1.0); }, 5500,
         1600, 2600},
        {"new sound stretch stands until heard",
         [](PlaybackClock& c) {
             c.restart(5500 * kMs, true, 1600, kBytesPerSecond);
             c.setSoundOrigin(5500 * kMs, 2600);
         },
         5600, 1600, 2600},
        {"then follows the sound", none, 5700, 3200, 2700},
        {"a seek at 4x ignores sound",
         [](PlaybackClock& c) {
             c.setSpeed(5700 * kMs, 3200, 4.0);
             c.restart(5700 * kMs, true, 3200, kBytesPerSecond);
         },
         5800, 4800, -1},
        {"and the first picture anchors", [](PlaybackClock& c) { c.anchor(5800 * kMs, 9000); },
         5900, 6400, 9400},
        {"speed while the time is unknown",
         [](PlaybackClock& c) {
             c.restart(6000 * kMs, false, 0, kBytesPerSecond);
             c.setSpeed(6000 * kMs, 0, 0.25);
         },
         6000, 0, -1},
        {"waits for the next picture", [](PlaybackClock& c) { c.anchor(6000 * kMs, 3000); }, 6400,
         0, 3100},
    };
    PlaybackClock clock;
    for (const Row& row : rows) {
        row.act(clock);
        EXPECT_EQ(at(clock, row.nowMs * kMs, row.heard), row.expectMs) << row.what;
    }
}
