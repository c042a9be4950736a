// Random operations from the UI side while the workers play: must stay
// free of races (ThreadSanitizer), deadlocks and crashes.

#include "tests/media/player_support.h"

#include <random>

using namespace playertest;

// Over 4 seconds, random player calls are interleaved with polls of position and state, while the
// player's own threads keep playing.
TEST(PlayerStress, RandomOperationsForAFewSeconds)
{
    const std::string a = makeRecording("stress_a.avi", smallOptions(3000));
    const std::string b = makeRecording("stress_b.avi", smallOptions(1500, false));
    const std::string capture = scratchDir() + "/stress.jpg";

    CESVMediaPlayer player;
    RecordingTarget front(96, 54, &player);
    RecordingTarget rear(64, 36, &player);
    TextSink text;
    player.Init(&front, &rear);
    player.SetTextCallback(&text, &TextSink::callback);

    // A fixed seed repeats the same call sequence each run, though worker timing still varies.
    std::mt19937 random(12345);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int operations = 0;
    while (std::chrono::steady_clock::now() < until) {
        // Twelve choices: cases 0 to 10, with default taking 11.
        switch (random() % 12) {
        case 0:
            openAndPlay(player, a);
            break;
        case 1:
            openAndPlay(player, b);
            break;
        case 2: {
            MediaInfo info;
            player.ReadIndex(a, &info);
            // The player is opened again over whatever is open, skipping the usual Pause and
            // Close.
            player.Open(a, &info); // no Pause or Close first
            break;
        }
        case 3:
            player.Pause();
            break;
        case 4:
            player.Resume();
            break;
        case 5:
            // Seeks fall between 0 and 3499 ms, which can go past the end of the 1500 ms
            // recording.
            player.SeekTime(static_cast<int>(random() % 3500));
            break;
        case 6:
            player.SkipForward(1);
            break;
        case 7:
            player.SkipBackward(1);
            break;
        case 8:
            player.Close();
            break;
        case 9:
            player.Pause();
            // Camera 0 or 1. The second recording has no rear camera, and the result is not
            // checked.
            player.Capture(static_cast<int>(random() % 2), capture);
            player.Resume();
            break;
        case 10:
            // Brightness from -10 to 9 on either camera.
            player.SetBrightness(static_cast<int>(random() % 2),
                                 static_cast<int>(random() % 20) - 10);
            player.SetMirror(1, random() % 2 == 0);
            break;
        default:
            // About one time in three the rear target gets zero width.
            rear.setSize(random() % 3 == 0 ? 0 : 64, 36);
            break;
        }
        (void)player.GetPosition();
        (void)player.GetState();
        ++operations;
        // Sleeps 0 to 39 ms between operations.
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
    }
    // Whatever the last operation was, the player still plays a file through.
    openAndPlay(player, b);
    EXPECT_TRUE(waitFor([&] { return player.currentFrame() > 0; }));
    player.Close();
    player.Uninit();
    // With sleeps under 40 ms, 4 seconds should allow far more than 50 operations, unless calls
    // block.
    EXPECT_GT(operations, 50);
}
