/*
 * Shared helpers for the player tests: they build small recordings in a scratch directory, open
 * them on a CESVMediaPlayer, and collect what the player delivers. Pictures go into a
 * RecordingTarget and sensor lines into a TextSink. Both are filled on the player's threads under
 * their own mutexes, and tests read copies. Tests wait on the player with waitFor and its
 * wrappers, polling until a condition holds or a deadline passes. StateWatcher logs each state
 * change on a thread of its own, and stop() must run before states() is compared. openAndPlay uses
 * the same call order as the main window.
 */
#pragma once

// Headless frame targets and recording helpers shared by the player tests.

#include "media/ESVMediaPlayer.h"
#include "media/NullFrameTarget.h"
#include "tools/recgen/RecordingWriter.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace playertest
{

// Uses the same override variable as the command-line tests, with its own default subfolder.
inline std::string scratchDir()
{
    const char* dir = std::getenv("TRAILVIEW_TEST_TMP");
    std::filesystem::path path = dir ? dir : std::filesystem::temp_directory_path() / "trailview";
    std::filesystem::create_directories(path);
    return path.string();
}

// Notes the player's frame counter at each picture, besides what the null
// target keeps.
class RecordingTarget : public NullFrameTarget
{
public:
    // Without a player, each picture is recorded as frame 0.
    RecordingTarget(int width, int height, const CESVMediaPlayer* player = nullptr)
        : NullFrameTarget(width, height), m_player(player)
    {
    }

    // The frame counter is read when the picture arrives, then the picture goes on to the null
    // target.
    void present(const FrameImage& frame) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(m_player ? m_player->currentFrame() : 0);
        }
        NullFrameTarget::present(frame);
    }

    // Returns a copy under the lock, so the caller can inspect it while pictures keep arriving.
    std::vector<int> frames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

private:
    const CESVMediaPlayer* m_player;
    mutable std::mutex m_mutex;
    std::vector<int> m_frames;
};

struct TextSink {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<int> positionsMs;

    // Matches the player's text callback, with context holding the sink. The line is built from
    // text and size, so it needs no terminator.
    static void callback(void* context, const char* text, int size, int positionMs)
    {
        auto* self = static_cast<TextSink*>(context);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->lines.emplace_back(text, static_cast<size_t>(size));
        self->positionsMs.push_back(positionMs);
    }
};

inline recgen::RecordingOptions smallOptions(int durationMs = 2000, bool rear = true)
{
    recgen::RecordingOptions options;
    options.durationMs = durationMs;
    options.frontWidth = 320;
    options.frontHeight = 180;
    options.rearWidth = 160;
    options.rearHeight = 90;
    options.rear = rear;
    return options;
}

// summary may be null when a test needs no expected counts.
inline std::string makeRecording(const std::string& name, const recgen::RecordingOptions& options,
                                 recgen::RecordingSummary* summary = nullptr)
{
    const std::string path = scratchDir() + "/" + name;
    std::string error;
    EXPECT_TRUE(recgen::writeRecording(path, options, summary, &error)) << error;
    return path;
}

// Polls until done() holds; false after the deadline so a fault fails the
// test instead of hanging it.
inline bool waitFor(const std::function<bool()>& done, int deadlineMs = 20000)
{
    // A steady clock, so changes to wall time do not move the deadline.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline bool waitStopped(CESVMediaPlayer& player)
{
    return waitFor([&] { return player.GetState() == kStateStopped; });
}

inline bool waitFrame(const CESVMediaPlayer& player, int frame)
{
    return waitFor([&] { return player.currentFrame() >= frame; });
}

// First front key frame at or after frame.
inline int keyFrameAtOrAfter(const recgen::RecordingSummary& summary, int frame)
{
    for (int key : summary.frontKeyFrames) {
        if (key >= frame)
            return key;
    }
    // With no key frame at or after frame, gives the front frame count.
    return summary.frameCount[0];
}

// Watches GetState on its own thread and keeps every change, in order.
class StateWatcher
{
public:
    explicit StateWatcher(CESVMediaPlayer& player) : m_player(player)
    {
        // The first state is stored before the thread starts, so back() always has an element.
        m_states.push_back(player.GetState());
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                const int state = m_player.GetState();
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // Only changes are kept. A state that lasts less than about one poll can be
                    // missed, which the check in stop() covers for the final state.
                    if (state != m_states.back())
                        m_states.push_back(state);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~StateWatcher() { stop(); }
    void stop()
    {
        // The thread's loop reads this flag. The joinable check lets stop() run again from the
        // destructor.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        // The state the caller has just seen, even if the last poll missed it.
        const int state = m_player.GetState();
        if (state != m_states.back())
            m_states.push_back(state);
    }
    std::vector<int> states()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_states;
    }

private:
    CESVMediaPlayer& m_player;
    std::mutex m_mutex;
    std::vector<int> m_states;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Opens path on player the way the main window does.
inline void openAndPlay(CESVMediaPlayer& player, const std::string& path)
{
    MediaInfo info;
    // Pause and Close come first, then the index is read and the file opened, and Resume starts
    // playback.
    player.Pause();
    player.Close();
    player.ReadIndex(path, &info);
    player.Open(path, &info);
    player.Resume();
}

} // namespace playertest
