// Real-time playback through the player, in one run:
//  - CPU seconds of `trailview-cli play` on a two-channel recording (front
//    1920x1080, rear 1280x720, drawn at 960x540 and 320x180) against
//    `ffmpeg -i FILE -f null -` decoding the same file (the floor);
//  - peak memory of that playback;
//  - the offset between the sound played and the picture shown, sampled
//    every second over the whole recording: mean, spread and drift;
//  - seek latency from SeekTime to the first picture of the new position,
//    median over 20 seeks.
//
// usage: bench-player [SECONDS] [RECORDING]
// The recording is generated (and kept for later runs) when not given.
#include "media/ESVMediaPlayer.h"
#include "media/FrameTarget.h"
#include "media/WaveBox.h"
#include "tools/recgen/RecordingWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

struct ChildUsage {
    bool ok = false;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    long maxRssKb = 0;
};

// Runs a program with its output thrown away and reports its own CPU time.
ChildUsage runChild(const std::vector<std::string>& argv)
{
    ChildUsage usage;
    const auto start = Clock::now();
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        return usage;
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout))
            _exit(127);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid)
        return usage;
    usage.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    usage.cpuSeconds = double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) * 1e-6 +
                       double(ru.ru_stime.tv_sec) + double(ru.ru_stime.tv_usec) * 1e-6;
    usage.maxRssKb = ru.ru_maxrss;
    usage.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return usage;
}

// A pane stand-in that notes when each front picture arrives and which
// frame the player counted for it.
class TimingTarget : public FrameTarget
{
public:
    TimingTarget(int width, int height, const CESVMediaPlayer* player)
        : m_width(width), m_height(height), m_player(player)
    {
    }
    void targetSize(int& width, int& height) const override
    {
        width = m_width;
        height = m_height;
    }
    void present(const FrameImage&) override
    {
        const int frame = m_player ? m_player->currentFrame() : 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastFrame = frame;
            m_lastTime = Clock::now();
            ++m_count;
        }
        m_changed.notify_all();
    }
    // Waits for a picture counted as frame; its arrival time, or nothing.
    bool waitForFrame(int frame, Clock::time_point& at, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, timeout, [&] { return m_lastFrame == frame; }))
            return false;
        at = m_lastTime;
        return true;
    }

private:
    const int m_width;
    const int m_height;
    const CESVMediaPlayer* m_player;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_lastFrame = -1;
    Clock::time_point m_lastTime;
    int m_count = 0;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
    std::string path = argc > 2 ? argv[2] : "";
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() /
                ("trailview-bench-player-" + std::to_string(seconds) + "s.avi"))
                   .string();
        if (!std::filesystem::exists(path)) {
            std::printf("writing %d s of 1920x1080 + 1280x720 to %s...\n", seconds, path.c_str());
            std::fflush(stdout);
            recgen::RecordingOptions options;
            options.durationMs = seconds * 1000;
            options.frontWidth = 1920;
            options.frontHeight = 1080;
            options.rear = true;
            options.rearWidth = 1280;
            options.rearHeight = 720;
            std::string error;
            if (!recgen::writeRecording(path, options, nullptr, &error)) {
                std::fprintf(stderr, "bench-player: %s\n", error.c_str());
                std::filesystem::remove(path);
                return 1;
            }
        }
    }
    std::printf("recording: %s (%.1f MB)\n", path.c_str(),
                double(std::filesystem::file_size(path)) / 1e6);

    // CPU and memory of real-time playback against ffmpeg's decode.
    const ChildUsage ours = runChild({TRAILVIEW_CLI, "play", path, "--json"});
    const ChildUsage floor =
        runChild({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
    if (!ours.ok)
        std::fprintf(stderr, "bench-player: trailview-cli play failed\n");
    std::printf("playback: %.2f CPU s in %.1f s wall, peak memory %.1f MB\n", ours.cpuSeconds,
                ours.wallSeconds, double(ours.maxRssKb) / 1024.0);
    if (floor.ok) {
        std::printf("ffmpeg -f null: %.2f CPU s in %.1f s wall, peak memory %.1f MB\n",
                    floor.cpuSeconds, floor.wallSeconds, double(floor.maxRssKb) / 1024.0);
        std::printf("CPU ratio player / ffmpeg floor: %.2f (goal <= 1.3)\n",
                    ours.cpuSeconds / floor.cpuSeconds);
        // ffmpeg's default picks one video stream; the player decodes both.
        const ChildUsage both = runChild({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map",
                                          "0:v", "-map", "0:a", "-f", "null", "-"});
        if (both.ok)
            std::printf("ffmpeg decoding both video streams: %.2f CPU s; ratio player / that: "
                        "%.2f\n",
                        both.cpuSeconds, ours.cpuSeconds / both.cpuSeconds);
    } else {
        std::printf("ffmpeg floor: not available\n");
    }

    // A/V offset over the whole recording.
    CESVMediaPlayer player;
    TimingTarget front(960, 540, &player);
    TimingTarget rear(320, 180, nullptr);
    player.Init(&front, &rear);
    MediaInfo info;
    if (!player.ReadIndex(path, &info)) {
        std::fprintf(stderr, "bench-player: cannot read the index\n");
        return 1;
    }
    player.Open(path, &info);
    player.Resume();
    if (!player.audioOutput()->isActive())
        std::printf("A/V offset: no sound device open (set SDL_AUDIODRIVER=dummy)\n");
    const double bytesPerMs = 8000 * 2 / 1000.0;
    std::vector<double> times;
    std::vector<double> offsets;
    const auto start = Clock::now();
    auto nextSample = start + std::chrono::seconds(1);
    while (!(player.GetState() == kStateStopped && !player.isRunning())) {
        std::this_thread::sleep_until(nextSample);
        nextSample += std::chrono::seconds(1);
        if (player.GetState() != kStatePlaying)
            continue;
        const double soundMs = double(player.audioOutput()->bytesPlayed()) / bytesPerMs;
        const double pictureMs = player.GetPosition();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        offsets.push_back(soundMs - pictureMs);
    }
    if (offsets.size() >= 3) {
        const double n = double(offsets.size());
        const double mean = std::accumulate(offsets.begin(), offsets.end(), 0.0) / n;
        double var = 0;
        for (double o : offsets)
            var += (o - mean) * (o - mean);
        const double spread = std::sqrt(var / n);
        const double tMean = std::accumulate(times.begin(), times.end(), 0.0) / n;
        double sxy = 0;
        double sxx = 0;
        for (size_t i = 0; i < offsets.size(); ++i) {
            sxy += (times[i] - tMean) * (offsets[i] - mean);
            sxx += (times[i] - tMean) * (times[i] - tMean);
        }
        const double slopePerMinute = sxx > 0 ? sxy / sxx * 60 : 0;
        const auto [lo, hi] = std::minmax_element(offsets.begin(), offsets.end());
        std::printf("A/V offset (sound played - picture shown), %zu samples: mean %.0f ms, "
                    "spread (sd) %.0f ms, range %.0f..%.0f ms, drift %+.1f ms/min\n",
                    offsets.size(), mean, spread, *lo, *hi, slopePerMinute);
    }

    // Seek latency: back to playing, then 20 jumps to random places.
    std::mt19937 random(7);
    std::vector<double> latencies;
    const int durationMs = player.GetDuration();
    const int rate = player.frameRate(0) > 0 ? player.frameRate(0) : 30;
    player.Open(path, &info);
    player.Resume();
    Clock::time_point shown;
    front.waitForFrame(rate, shown, std::chrono::seconds(10));
    for (int i = 0; i < 20; ++i) {
        int targetMs = 0;
        const int now = player.GetPosition();
        do {
            targetMs = 1000 + int(random() % unsigned(std::max(1, durationMs - 8000)));
        } while (std::abs(targetMs - now) < 3000);
        const int targetFrame = int(int64_t(targetMs) * rate / 1000);
        const auto asked = Clock::now();
        player.SeekTime(targetMs);
        if (!front.waitForFrame(targetFrame + 1, shown, std::chrono::seconds(10))) {
            std::printf("seek %d: no picture within 10 s\n", i);
            continue;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(shown - asked).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    if (!latencies.empty()) {
        const auto [lo, hi] = std::minmax_element(latencies.begin(), latencies.end());
        std::printf("seek latency over %zu seeks: median %.0f ms (min %.0f, max %.0f; goal < "
                    "150 ms)\n",
                    latencies.size(), median(latencies), *lo, *hi);
    }
    player.Close();
    player.Uninit();
    return 0;
}
