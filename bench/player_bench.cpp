// Real-time playback through the player, in one run, on a recording that
// costs what road video costs (front 1920x1080 at 10 Mbit/s, rear 1280x720
// at 5 Mbit/s, noise and motion everywhere, 16 kHz sound in 200 ms chunks):
//  - CPU seconds of `trailview-cli play` against ffmpeg decoding both video
//    streams of the same file (the floor);
//  - peak memory of that playback;
//  - seek latency from SeekTime to the first picture of the new position,
//    median over 20 seeks;
//  - with --speed, the wall time to play the recording through at 0.25x,
//    0.5x, 2x and 4x against 1x, and the pictures shown and left out;
//  - with --step, frame steps back while paused: the first one after a
//    pause at a random place, then 60 more at once, 33 or 150 ms apart,
//    against libavcodec decoding one group of pictures of the same file.
// Sound-to-picture sync is measured from outside the player, by
// bench/viewer_bench.py sync: the player's own counters can't show it.
//
// usage: bench-player [SECONDS] [RECORDING] [--seek-only | --speed | --step]
// The recording is generated (and kept for later runs) when not given.
#include "media/AviExtractor.h"
#include "media/ESVMediaPlayer.h"
#include "media/NullFrameTarget.h"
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
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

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

// The null target, also noting when each front picture arrives and which
// frame the player counted for it.
class TimingTarget : public NullFrameTarget
{
public:
    TimingTarget(int width, int height, const CESVMediaPlayer* player)
        : NullFrameTarget(width, height), m_player(player)
    {
    }
    void present(const FrameImage& frame) override
    {
        NullFrameTarget::present(frame);
        const int number = m_player ? m_player->currentFrame() : 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastFrame = number;
            m_lastTime = Clock::now();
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
    const CESVMediaPlayer* m_player;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_lastFrame = -1;
    Clock::time_point m_lastTime;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The realistic two-camera recording of the given length.
recgen::RecordingOptions roadRecording(int seconds)
{
    recgen::RecordingOptions options;
    options.durationMs = seconds * 1000;
    options.frontWidth = 1920;
    options.frontHeight = 1080;
    options.rear = true;
    options.rearWidth = 1280;
    options.rearHeight = 720;
    options.detail = recgen::Detail::Road;
    options.frontBitrateKbps = 10000;
    options.rearBitrateKbps = 5000;
    options.sampleRate = 16000;
    options.audioChunkBytes = 6400;
    return options;
}

struct SpeedRun {
    double wallSeconds = 0;
    int played = 0; // front frames the position counted
    int shown[2] = {0, 0};
};

// Plays the whole recording at speed; the wall time runs from the first
// front picture (the start-up is the same at every speed) to the player
// stopping by itself at the end of the data.
SpeedRun playThrough(const std::string& path, const MediaInfo& info, double speed)
{
    CESVMediaPlayer player;
    NullFrameTarget front(960, 540);
    NullFrameTarget rear(320, 180);
    player.Init(&front, &rear);
    player.SetSpeed(speed);
    player.Open(path, &info);
    player.Resume();
    while (front.count() == 0 && player.GetState() != kStateStopped)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = Clock::now();
    while (player.currentFrame() == 0 || player.GetState() != kStateStopped)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SpeedRun run;
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.played = player.currentFrame();
    run.shown[0] = front.count();
    run.shown[1] = rear.count();
    player.Uninit();
    return run;
}

void benchSpeeds(const std::string& path)
{
    MediaInfo info;
    {
        CESVMediaPlayer reader;
        if (!reader.ReadIndex(path, &info)) {
            std::fprintf(stderr, "bench-player: cannot read the index\n");
            return;
        }
    }
    const SpeedRun normal = playThrough(path, info, 1.0);
    std::printf("first picture to the end, against 1x in the same run\n");
    std::printf("speed  wall s  wall / 1x (ideal)  front shown/played  rear shown/recorded\n");
    for (double speed : {1.0, 0.25, 0.5, 2.0, 4.0}) {
        const SpeedRun run = speed == 1.0 ? normal : playThrough(path, info, speed);
        std::printf("%5.2fx %7.2f  %6.3f (%6.3f)      %5d / %5d       %5d / %5d\n", speed,
                    run.wallSeconds, run.wallSeconds / normal.wallSeconds, 1.0 / speed,
                    run.shown[0], run.played, run.shown[1], info.m_frameCount[1]);
    }
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void printSpread(const char* what, const std::vector<double>& ms, double referenceMs)
{
    if (ms.empty())
        return;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double p90 = sorted[sorted.size() * 9 / 10];
    const double p99 = sorted[sorted.size() * 99 / 100];
    const double worst = sorted.back();
    const auto over =
        std::count_if(sorted.begin(), sorted.end(), [](double v) { return v >= 100; });
    std::printf("%s: %zu steps, median %.1f ms, 90%% %.1f ms, 99%% %.1f ms, worst %.1f ms, "
                "%ld over 100 ms; / one GOP decode: median %.2f, worst %.2f\n",
                what, ms.size(), median(ms), p90, p99, worst, long(over), median(ms) / referenceMs,
                worst / referenceMs);
}

// Resident memory of this process now.
double residentMb()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The front chunks of frames [first, first + count) as stored.
std::vector<std::vector<uint8_t>> frontChunks(const std::string& path, const MediaInfo& info,
                                              int first, int count)
{
    std::vector<std::vector<uint8_t>> chunks;
    CAVIExtractor reader;
    if (reader.Open(path) == 0)
        return chunks;
    std::vector<uint8_t> buffer(1 << 20);
    for (int frame = first; frame < first + count; ++frame) {
        reader.SeekTo((*info.m_frameOffsets)[size_t(frame)] & 0x7FFFFFFFu);
        char id[5] = {};
        int size = 0;
        if (reader.ParseMedia(id, buffer, size, 16 << 20) <= 0)
            break;
        chunks.emplace_back(buffer.begin(), buffer.begin() + size);
    }
    return chunks;
}

// What a back step to a group's last frame costs at least without keeping
// anything: plain libavcodec (its default settings) decoding the group.
double decodeGopMs(const std::vector<std::vector<uint8_t>>& chunks)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto start = Clock::now();
    if (avcodec_open2(context, codec, nullptr) >= 0) {
        for (const auto& chunk : chunks) {
            packet->data = const_cast<uint8_t*>(chunk.data());
            packet->size = int(chunk.size());
            avcodec_send_packet(context, packet);
            while (avcodec_receive_frame(context, frame) >= 0)
                av_frame_unref(frame);
        }
        avcodec_send_packet(context, nullptr);
        while (avcodec_receive_frame(context, frame) >= 0)
            av_frame_unref(frame);
    }
    const double ms = msSince(start);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return ms;
}

// How long this machine stalls a thread that computes without pause: a job
// of ~2 ms (what a step served from kept pictures costs) repeated for the
// given time; the worst and the share over 20 ms. On a shared virtual
// machine those stalls, not the player, set the worst step times.
void printMachineStalls(std::chrono::seconds span)
{
    std::vector<double> jobs;
    volatile double sink = 0;
    const auto end = Clock::now() + span;
    while (Clock::now() < end) {
        const auto start = Clock::now();
        double sum = 0;
        for (int i = 0; i < 400000; ++i)
            sum += std::sqrt(double(i));
        sink = sink + sum;
        jobs.push_back(msSince(start));
    }
    std::sort(jobs.begin(), jobs.end());
    const auto over = std::count_if(jobs.begin(), jobs.end(), [](double v) { return v >= 20; });
    std::printf("machine: a %.1f ms job (median) run %zu times: 99%% %.1f ms, worst %.1f ms, "
                "%ld over 20 ms\n",
                median(jobs), jobs.size(), jobs[jobs.size() * 99 / 100], jobs.back(), long(over));
}

// Pauses at random places and steps back. Each round: play from a random
// place for a moment, pause, one step back (the figure that counts), at
// once or 200 ms after the pause (a hand going from one key to another),
// then 60 more (two key frames crossed): at once, 33 ms apart (a key held
// down, repeating) or 150 ms apart (a key pressed again and again). The
// reference, one key-frame interval decoded by plain libavcodec, is timed
// between the rounds.
int runStepBench(const std::string& path)
{
    CESVMediaPlayer player;
    TimingTarget front(960, 540, &player);
    TimingTarget rear(320, 180, nullptr);
    player.Init(&front, &rear);
    // Every picture reaches the target, so the wait for a frame number ends.
    player.setDropLateFrames(false);
    MediaInfo info;
    if (!player.ReadIndex(path, &info) || !info.m_frameOffsets) {
        std::fprintf(stderr, "bench-player: cannot read the index\n");
        return 1;
    }
    const int rate = info.m_frameRate[0] > 0 ? info.m_frameRate[0] : 30;
    const int frames = int(info.m_frameOffsets->size());
    std::mt19937 random(11);
    constexpr int kSpacingsMs[] = {0, 33, 150};
    std::vector<double> firstAtOnce, firstLater, reference, resume, steppingMb;
    // By spacing, and by whether the first step came at once or later.
    std::vector<double> spaced[3][2];
    for (int round = 0; round < 24; ++round) {
        // From a key frame (one a second), where the player's count is exact.
        const int startFrame =
            rate * (2 + int(random() % unsigned(std::max(1, frames / rate - 4))));
        player.Open(path, &info);
        player.Resume();
        player.SeekTime(int(int64_t(startFrame) * 1000 / rate));
        Clock::time_point shown;
        // A random moment of playing, so the pause lands anywhere in a group.
        const int playFrames = rate + int(random() % unsigned(rate));
        front.waitForFrame(startFrame + playFrames, shown, std::chrono::seconds(10));
        player.Pause();
        while (player.GetState() != kStatePaused)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        const double pausedMb = residentMb();
        auto stepBack = [&](std::vector<double>& into) {
            const auto start = Clock::now();
            if (player.StepFrame(-1))
                into.push_back(msSince(start));
        };
        const bool later = round % 2 == 1;
        if (later)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stepBack(later ? firstLater : firstAtOnce);
        const int spacing = (round / 2) % 3;
        for (int i = 0; i < 60; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kSpacingsMs[spacing]));
            stepBack(spaced[spacing][later ? 1 : 0]);
        }
        steppingMb.push_back(residentMb() - pausedMb);
        // Playing again first brings the front decoder to the frame shown.
        const int next = player.currentFrame() + 1;
        const auto resumed = Clock::now();
        player.Resume();
        if (front.waitForFrame(next, shown, std::chrono::seconds(10)))
            resume.push_back(std::chrono::duration<double, std::milli>(shown - resumed).count());
        player.Pause();
        const int key = (player.currentFrame() / rate) * rate;
        reference.push_back(
            decodeGopMs(frontChunks(path, info, key, std::min(rate, frames - key))));
        player.Close();
    }
    player.Uninit();
    const double gopMs = median(reference);
    printMachineStalls(std::chrono::seconds(10));
    std::printf("reference: plain libavcodec decoding one %d-frame GOP at 1080p: median %.1f ms\n",
                rate, gopMs);
    printSpread("first back step, at once after the pause", firstAtOnce, gopMs);
    printSpread("first back step, 200 ms after the pause", firstLater, gopMs);
    for (int spacing = 0; spacing < 3; ++spacing) {
        for (int later = 0; later < 2; ++later) {
            const std::string what = "back steps " + std::to_string(kSpacingsMs[spacing]) +
                                     " ms apart, after a first step " +
                                     (later ? "200 ms after the pause" : "at once");
            printSpread(what.c_str(), spaced[spacing][later], gopMs);
        }
    }
    if (!resume.empty())
        std::printf("play after the steps, to the next picture: median %.0f ms, worst %.0f ms\n",
                    median(resume), *std::max_element(resume.begin(), resume.end()));
    if (!steppingMb.empty())
        std::printf("memory while stepping, above the paused player: median %.0f MB, most %.0f "
                    "MB\n",
                    median(steppingMb), *std::max_element(steppingMb.begin(), steppingMb.end()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args;
    bool seekOnly = false;
    bool speeds = false;
    bool steps = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--seek-only")
            seekOnly = true;
        else if (std::string(argv[i]) == "--speed")
            speeds = true;
        else if (std::string(argv[i]) == "--step")
            steps = true;
        else
            args.push_back(argv[i]);
    }
    const int seconds = !args.empty() ? std::max(5, std::atoi(args[0].c_str())) : speeds ? 10 : 60;
    std::string path = args.size() > 1 ? args[1] : "";
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() /
                ("trailview-bench-player-road-" + std::to_string(seconds) + "s.avi"))
                   .string();
        if (!std::filesystem::exists(path)) {
            std::printf("writing %d s of road-like 1920x1080 + 1280x720 to %s...\n", seconds,
                        path.c_str());
            std::fflush(stdout);
            std::string error;
            const std::string part = path + ".part";
            if (!recgen::writeRecording(part, roadRecording(seconds), nullptr, &error)) {
                std::fprintf(stderr, "bench-player: %s\n", error.c_str());
                std::filesystem::remove(part);
                return 1;
            }
            std::filesystem::rename(part, path);
        }
    }
    std::printf("recording: %s (%.1f MB)\n", path.c_str(),
                double(std::filesystem::file_size(path)) / 1e6);

    if (speeds) {
        benchSpeeds(path);
        return 0;
    }
    if (steps)
        return runStepBench(path);
    if (!seekOnly) {
        // CPU and memory of real-time playback against ffmpeg decoding the
        // same two video streams.
        const ChildUsage ours = runChild({TRAILVIEW_CLI, "play", path, "--json"});
        const ChildUsage floor = runChild({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map",
                                           "0:v:0", "-map", "0:v:1", "-f", "null", "-"});
        if (!ours.ok)
            std::fprintf(stderr, "bench-player: trailview-cli play failed\n");
        std::printf("playback: %.2f CPU s in %.1f s wall, peak memory %.1f MB\n", ours.cpuSeconds,
                    ours.wallSeconds, double(ours.maxRssKb) / 1024.0);
        if (floor.ok) {
            std::printf("ffmpeg decoding both video streams: %.2f CPU s in %.1f s wall\n",
                        floor.cpuSeconds, floor.wallSeconds);
            std::printf("CPU ratio player / ffmpeg floor: %.2f (goal <= 1.2)\n",
                        ours.cpuSeconds / floor.cpuSeconds);
        } else {
            std::printf("ffmpeg floor: not available\n");
        }
    }

    CESVMediaPlayer player;
    TimingTarget front(960, 540, &player);
    TimingTarget rear(320, 180, nullptr);
    player.Init(&front, &rear);
    MediaInfo info;
    if (!player.ReadIndex(path, &info)) {
        std::fprintf(stderr, "bench-player: cannot read the index\n");
        return 1;
    }

    // Seek latency: playing, then 20 jumps to random places.
    std::mt19937 random(7);
    std::vector<double> latencies;
    player.Open(path, &info);
    player.Resume();
    const int durationMs = player.GetDuration();
    const int rate = player.frameRate(0) > 0 ? player.frameRate(0) : 30;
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
