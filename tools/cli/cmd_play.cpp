// trailview-cli play: plays a recording through the real player with
// headless frame targets and the real sound output, and reports what was
// shown, heard and delivered.

#include "media/ESVMediaPlayer.h"
#include "media/NullFrameTarget.h"
#include "media/WaveBox.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliText.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Runs the player end to end without a window. Two NullFrameTargets stand in for the panes and
// count the frames delivered. countLine counts text lines, and the audio output counts bytes
// played. After Init, ReadIndex and Open, playback is resumed and an optional seek and skip are
// applied, each awaited until the worker takes it. The loop then polls every 5 ms and logs each
// state change. It stops when the --until position is reached, which pauses and may capture, or
// when the player is stopped and no longer running. The counters are read before Close and Uninit,
// then reported.
std::atomic<int> g_textLines{0};

void countLine(void*, const char*, int, int)
{
    ++g_textLines;
}

// Any state other than playing or paused prints as "stopped".
const char* stateName(int state)
{
    switch (state) {
    case kStatePlaying:
        return "playing";
    case kStatePaused:
        return "paused";
    default:
        return "stopped";
    }
}

// Accepts only a whole decimal string and applies no range; the callers add any bounds they need.
bool parseInt(const std::string& text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0';
}

int runPlay(const std::vector<std::string>& args)
{
    std::string path;
    long seekMs = -1;
    long skipSeconds = 0;
    long untilMs = -1;
    std::string capturePath;
    bool json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        long value = 0;
        if (arg == "--json") {
            json = true;
        } else if (arg == "--seek" && hasValue && parseInt(args[i + 1], value) && value >= 0) {
            seekMs = value;
            ++i;
        } else if (arg == "--skip" && hasValue && parseInt(args[i + 1], value)) {
            skipSeconds = value;
            ++i;
        } else if (arg == "--until" && hasValue && parseInt(args[i + 1], value) && value >= 0) {
            untilMs = value;
            ++i;
        } else if (arg == "--capture" && hasValue) {
            capturePath = args[++i];
        } else if (path.empty() && arg.rfind("--", 0) != 0) {
            path = arg;
        } else {
            std::fprintf(stderr, "trailview-cli play: bad argument '%s'\n", arg.c_str());
            return kExitBadInput;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "trailview-cli play: no file given\n");
        return kExitBadInput;
    }
    std::error_code ec;
    // The error_code form does not throw; missing paths and directories are both refused.
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(stderr, "trailview-cli play: cannot read '%s'\n", path.c_str());
        return kExitBadInput;
    }

    CESVMediaPlayer player;
    // The normal panes' sizes; the last picture is held as a pane holds it.
    NullFrameTarget front(960, 540);
    NullFrameTarget rear(320, 180);
    // Init runs before ReadIndex; the failure path below undoes it with Uninit.
    player.Init(&front, &rear);
    player.SetTextCallback(nullptr, &countLine);

    MediaInfo info;
    if (!player.ReadIndex(path, &info)) {
        std::fprintf(stderr, "trailview-cli play: '%s' is not a readable recording\n",
                     path.c_str());
        player.Uninit();
        return kExitBadInput;
    }
    // The sequence starts with the state before Open, so the summary shows where playback began.
    std::vector<int> states{player.GetState()};
    player.Open(path, &info);
    player.Resume();

    using Clock = std::chrono::steady_clock;
    // Polls for up to 5 s and returns even if the request is still pending, so a stuck worker
    // cannot hang the command.
    auto waitRequest = [&] {
        // The worker takes the request at its next pass.
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (player.seekPending() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    if (seekMs >= 0) {
        player.SeekTime(static_cast<int>(seekMs));
        waitRequest();
    }
    // A positive value skips forward and a negative one backward by its size, so --skip -10 calls
    // SkipBackward(10); 0 does neither.
    if (skipSeconds > 0)
        player.SkipForward(static_cast<int>(skipSeconds));
    else if (skipSeconds < 0)
        player.SkipBackward(static_cast<int>(-skipSeconds));
    // This runs even without a skip; with nothing pending it returns at once.
    waitRequest();

    auto report = [&] {
        std::printf("%-7s %7d / %7d ms  frames %d/%d  text lines %d  audio %llu bytes\n",
                    stateName(player.GetState()), player.GetPosition(), player.GetDuration(),
                    front.count(), rear.count(), g_textLines.load(),
                    static_cast<unsigned long long>(player.audioOutput()->bytesPlayed()));
        std::fflush(stdout);
    };
    // A state is appended only when it differs from the last one, so the sequence reads like
    // "stopped playing paused".
    auto noteState = [&] {
        const int state = player.GetState();
        if (state != states.back())
            states.push_back(state);
        return state;
    };

    bool captured = false;
    // Adding one second to the previous deadline keeps the reports on a fixed one-second schedule.
    auto nextReport = Clock::now() + std::chrono::seconds(1);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int state = noteState();
        // The --until check applies only while not stopped. After pausing it waits up to 5 s to
        // see the paused state before capturing, so the capture is taken from paused playback.
        if (untilMs >= 0 && state != kStateStopped && player.GetPosition() >= untilMs) {
            player.Pause();
            const auto until = Clock::now() + std::chrono::seconds(5);
            while (noteState() != kStatePaused && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!capturePath.empty())
                captured = player.Capture(0, capturePath);
            break;
        }
        // The worker clears the running flag when the data has run out.
        if (state == kStateStopped && !player.isRunning())
            break;
        if (!json && Clock::now() >= nextReport) {
            report();
            nextReport += std::chrono::seconds(1);
        }
    }
    // When playback ran to its end, queued sound gets up to 5 s to finish so the byte count
    // includes it.
    if (player.GetState() == kStateStopped) {
        // Let the last sound play out before counting it.
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (player.audioPending() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!capturePath.empty())
            captured = player.Capture(0, capturePath); // false: nothing to capture when stopped
    }

    // Every value is read while the player is still open, because Close and Uninit follow.
    const int positionMs = player.GetPosition();
    const int durationMs = player.GetDuration();
    const unsigned long long audioBytes = player.audioOutput()->bytesPlayed();
    const int framesFront = front.count();
    const int framesRear = rear.count();
    player.Close();
    player.Uninit();

    if (json) {
        std::string sequence;
        for (size_t i = 0; i < states.size(); ++i)
            sequence += (i ? ", " : "") + jsonText(stateName(states[i]));
        std::printf("{\"file\": %s, \"state_sequence\": [%s], \"position_ms\": %d, "
                    "\"duration_ms\": %d, \"frames_shown\": [%d, %d], \"text_lines\": %d, "
                    "\"audio_bytes_played\": %llu",
                    jsonText(path).c_str(), sequence.c_str(), positionMs, durationMs, framesFront,
                    framesRear, g_textLines.load(), audioBytes);
        // The captured key is written only when --capture was given.
        if (!capturePath.empty())
            std::printf(", \"captured\": %s", captured ? "true" : "false");
        std::printf("}\n");
    } else {
        std::printf("summary: states");
        for (int state : states)
            std::printf(" %s", stateName(state));
        std::printf("; position %d / %d ms; frames shown %d front, %d rear; text lines %d; "
                    "audio %llu bytes played",
                    positionMs, durationMs, framesFront, framesRear, g_textLines.load(),
                    audioBytes);
        if (!capturePath.empty())
            std::printf("; capture %s", captured ? capturePath.c_str() : "failed");
        std::printf("\n");
    }
    return 0;
}

const CliCommand command("play",
                         "play FILE [--seek MS] [--skip SECONDS] [--until MS] [--capture PATH] "
                         "[--json]",
                         runPlay);

} // namespace
