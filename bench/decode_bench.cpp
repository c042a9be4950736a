// Decode-and-convert throughput: a 60 s 1280x720 30 fps stream (road-like
// detail at 5 Mbit/s, as a rear camera records) through DecodeToImage
// against a plain libavcodec + libswscale loop over the same access units,
// in the same run. The two take turns one second (one key
// frame interval) at a time, so other load on the machine hits both alike.
// Prints frames per second and the ratio ours / plain (1.0: no overhead).
//
// usage: bench-decode [SECONDS] [ROUNDS]
#include "media/H264Decoder.h"
#include "tools/recgen/RecordingWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{

using Units = std::vector<std::vector<uint8_t>>;

// Counts only CPU time spent by the calling thread, in seconds; both decoders are driven from this
// thread, so the figure leaves out time spent on any other thread.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Sums one contender's wall time, thread CPU time and pictures over all the one-second slices it
// ran.
struct Tally {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    int frames = 0;

    // Times a single call of run, which returns how many pictures it produced; both clocks are
    // read right before and after, so only that call is counted.
    template <typename Fn> void add(Fn&& run)
    {
        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = threadCpuSeconds();
        frames += run();
        cpuSeconds += threadCpuSeconds() - cpu0;
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
};

// Drives the player's own decoder into one FrameImage of the target size, reused for every unit.
class Ours
{
public:
    Ours(int width, int height) : m_image(width, height) { m_ok = m_decoder.Open(); }
    bool ok() const { return m_ok; }
    // Returns 1 when DecodeToImage produced a picture for this unit and 0 otherwise, so Tally
    // counts pictures.
    int decode(const std::vector<uint8_t>& unit)
    {
        return DecodeToImage(m_decoder, unit.data(), int(unit.size()), m_image) ? 1 : 0;
    }

private:
    CFFMH264_Decoder m_decoder;
    FrameImage m_image;
    bool m_ok = false;
};

// What one would write with the libraries alone: default decoder settings,
// one scaler made at the first picture.
class Plain
{
public:
    // The output buffer holds one BGRA picture, 4 bytes a pixel (1280x720 gives 3,686,400 bytes),
    // and each frame overwrites it; a failed open only clears m_ok.
    Plain(int width, int height)
        : m_width(width), m_height(height), m_out(size_t(width) * height * 4)
    {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        m_ctx = avcodec_alloc_context3(codec);
        m_ok = avcodec_open2(m_ctx, codec, nullptr) >= 0;
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
    }
    ~Plain()
    {
        sws_freeContext(m_sws);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_ctx);
    }
    bool ok() const { return m_ok; }
    int decode(const std::vector<uint8_t>& unit)
    {
        // The packet points at the caller's bytes without owning them and is emptied right after
        // sending, so it never keeps a pointer into the vector.
        m_packet->data = const_cast<uint8_t*>(unit.data());
        m_packet->size = int(unit.size());
        avcodec_send_packet(m_ctx, m_packet);
        m_packet->data = nullptr;
        m_packet->size = 0;
        int frames = 0;
        // Drains every picture ready after this packet; decoder delay means a packet can yield
        // none, and a later one more than one.
        while (avcodec_receive_frame(m_ctx, m_frame) >= 0) {
            // The scaler is made from the first picture's size and pixel format, and every later
            // picture goes through the same context.
            if (!m_sws)
                m_sws = sws_getContext(
                    m_frame->width, m_frame->height, AVPixelFormat(m_frame->format), m_width,
                    m_height, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
            uint8_t* dst[4] = {m_out.data(), nullptr, nullptr, nullptr};
            const int dstStride[4] = {m_width * 4, 0, 0, 0};
            sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_frame->height, dst, dstStride);
            ++frames;
        }
        return frames;
    }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_out;
    AVCodecContext* m_ctx = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_sws = nullptr;
    bool m_ok = false;
};

} // namespace

int main(int argc, char** argv)
{
    // Both values are at least 1; an argument that is not a number reads as 0 and becomes 1.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    const int fps = 30;

    recgen::RecordingOptions options;
    options.frontWidth = 1280;
    options.frontHeight = 720;
    options.fps = fps;
    options.durationMs = seconds * 1000;
    options.detail = recgen::Detail::Road;
    options.frontBitrateKbps = 5000;
    std::printf("encoding %d s of 1280x720 at %d fps...\n", seconds, fps);
    std::fflush(stdout);
    std::string error;
    const Units units = recgen::encodeFrontStream(options, &error);
    // One access unit per frame is required, e.g. 60 s at 30 fps must give 1800.
    if (units.size() != size_t(seconds * fps)) {
        std::fprintf(stderr, "bench-decode: encoder gave %zu of %d frames %s\n", units.size(),
                     seconds * fps, error.c_str());
        return 1;
    }
    size_t bytes = 0;
    for (const auto& unit : units)
        bytes += unit.size();
    std::printf("stream: %zu access units, %.1f Mbit/s\n", units.size(),
                bytes * 8.0 / seconds / 1e6);

    struct Size {
        int width, height;
        const char* what;
    };
    // The first size converts without scaling; the second also scales down to 960x540.
    const Size sizes[] = {{1280, 720, "coded size"}, {960, 540, "large pane"}};
    bool ok = true;
    for (const Size& size : sizes) {
        Tally ours, plain;
        for (int round = 0; round < rounds; ++round) {
            // New decoders each round, so every round starts again from the first key frame.
            Ours a(size.width, size.height);
            Plain b(size.width, size.height);
            if (!a.ok() || !b.ok()) {
                std::fprintf(stderr, "bench-decode: no H.264 decoder\n");
                return 1;
            }
            // Slices of fps units, one second each; min shortens the last slice if the count is
            // not a whole number of seconds.
            for (size_t start = 0; start < units.size(); start += fps) {
                const size_t end = std::min(units.size(), start + fps);
                auto runOurs = [&] {
                    int n = 0;
                    for (size_t i = start; i < end; ++i)
                        n += a.decode(units[i]);
                    return n;
                };
                auto runPlain = [&] {
                    int n = 0;
                    for (size_t i = start; i < end; ++i)
                        n += b.decode(units[i]);
                    return n;
                };
                // Who goes first alternates too (caches, frequency steps).
                if ((start / fps) % 2) {
                    ours.add(runOurs);
                    plain.add(runPlain);
                } else {
                    plain.add(runPlain);
                    ours.add(runOurs);
                }
            }
        }
        // Every unit must give one picture in every round: 1800 units over 2 rounds expect 3600.
        const int expected = int(units.size()) * rounds;
        if (ours.frames != expected || plain.frames != expected) {
            std::fprintf(stderr, "bench-decode: pictures lost (ours %d, plain %d of %d)\n",
                         ours.frames, plain.frames, expected);
            ok = false;
        }
        // Both sides decode the same frame count, so plain wall over ours wall equals ours fps
        // over plain fps; above 1 means ours is faster.
        std::printf("to %dx%d (%s): DecodeToImage %.0f fps, plain %.0f fps; "
                    "throughput ratio %.3f (goal >= 0.95), cpu-time ratio %.3f\n",
                    size.width, size.height, size.what, ours.frames / ours.wallSeconds,
                    plain.frames / plain.wallSeconds, plain.wallSeconds / ours.wallSeconds,
                    plain.cpuSeconds / ours.cpuSeconds);
        std::fflush(stdout);
    }
    // Exits with 1 if either side lost pictures at any size.
    return ok ? 0 : 1;
}
