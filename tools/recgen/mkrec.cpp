// trailview-mkrec: writes synthetic dash-camera recordings and demo cards.

#include "tools/recgen/RecordingWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace
{

// Prints the command forms and every option to standard error; each caller then returns exit code
// 2.
void usage()
{
    std::fprintf(stderr,
                 "usage: trailview-mkrec file PATH [options]\n"
                 "       trailview-mkrec h264 PATH [options]   (front elementary stream only)\n"
                 "       trailview-mkrec card DIR\n"
                 "options:\n"
                 "  --duration SEC        length in seconds (fractions allowed; default 3)\n"
                 "  --fps N               frames per second (default 30)\n"
                 "  --front WxH           front picture size (default 1280x720)\n"
                 "  --rear [WxH]          add the rear camera (default 640x360)\n"
                 "  --no-audio, --no-text leave out the PCM or the sensor stream\n"
                 "  --detail plain|road   flat pictures (default) or noisy moving ones\n"
                 "                        that cost what road video costs to decode\n"
                 "  --bitrate KBPS        front bitrate, coded as a camera codes it\n"
                 "  --rear-bitrate KBPS   rear bitrate (default half the front's)\n"
                 "  --gop N               frames from one key frame to the next (default fps)\n"
                 "  --sample-rate HZ      sound sample rate, 8000-48000 (default 8000)\n"
                 "  --bits 8|16           bits per sample, 8 unsigned (default 16)\n"
                 "  --channels 1|2        sound channels (default 1)\n"
                 "  --audio-chunk BYTES   bytes per sound chunk, 1-16000 (default 1600)\n"
                 "  --sync-marks          white flash and 1 kHz beep at every whole second\n"
                 "  --index full|missing|partial|cut\n"
                 "  --keep FRACTION       cut the finished file to this fraction of its bytes\n"
                 "  --non-key-first       start with P slices\n"
                 "  --zero-sizes          leave the RIFF and data list sizes 0\n"
                 "  --rate N --scale N    video stream header dwRate / dwScale\n"
                 "  --foreign             extra chunks as other writers add them\n"
                 "  --summary             print what was written\n");
}

bool parseSize(const char* text, int& w, int& h)
{
    // Accepts text that starts with two numbers joined by "x", such as "640x360"; a zero or
    // negative side is refused.
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

// A whole non-negative number, or -1.
int parseCount(const char* text)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The whole text must parse as a number from 0 to 1000000000. Text such as "12k", "" or "-3"
    // gives -1, and the caller stores that -1 in the option as it is.
    return end != text && *end == '\0' && v >= 0 && v <= 1000000000 ? static_cast<int>(v) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    // Library messages below error level are not printed.
    av_log_set_level(AV_LOG_ERROR);
    // Exit codes: 2 for a usage or option error, 1 when writing fails, 0 on success.
    if (argc < 3) {
        usage();
        return 2;
    }
    const std::string command = argv[1];
    const std::string target = argv[2];
    std::string error;
    // card reads no options; it prints each path the writer reports, one per line.
    if (command == "card") {
        std::vector<std::string> written;
        if (!recgen::writeDemoCard(target, &written, &error)) {
            std::fprintf(stderr, "trailview-mkrec: %s\n", error.c_str());
            return 1;
        }
        for (const std::string& p : written)
            std::printf("%s\n", p.c_str());
        return 0;
    }
    // Any command other than file, h264 or card is a usage error.
    if (command != "file" && command != "h264") {
        usage();
        return 2;
    }

    recgen::RecordingOptions o;
    bool printSummary = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        // Returns the option's value and moves i past it, so the loop does not read the value as
        // an option. A missing value ends the program with code 2.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "trailview-mkrec: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // Seconds become whole milliseconds by truncation: "2.5" gives 2500, and text that is not
        // a number gives 0.
        if (a == "--duration")
            o.durationMs = static_cast<int>(std::atof(value()) * 1000.0);
        else if (a == "--fps")
            o.fps = std::atoi(value());
        else if (a == "--front") {
            if (!parseSize(value(), o.frontWidth, o.frontHeight)) {
                usage();
                return 2;
            }
        } else if (a == "--rear") {
            o.rear = true;
            // The size after --rear is optional. The next argument is taken only if it does not
            // start with '-', and taken text that is not WxH is a usage error.
            if (i + 1 < argc && argv[i + 1][0] != '-' &&
                !parseSize(argv[++i], o.rearWidth, o.rearHeight)) {
                usage();
                return 2;
            }
        } else if (a == "--no-audio")
            o.audio = false;
        else if (a == "--no-text")
            o.text = false;
        else if (a == "--detail") {
            const std::string d = value();
            if (d != "plain" && d != "road") {
                usage();
                return 2;
            }
            o.detail = d == "road" ? recgen::Detail::Road : recgen::Detail::Plain;
        } else if (a == "--bitrate")
            o.frontBitrateKbps = parseCount(value());
        else if (a == "--rear-bitrate")
            o.rearBitrateKbps = parseCount(value());
        else if (a == "--gop")
            o.keyFrameInterval = parseCount(value());
        else if (a == "--sample-rate")
            o.sampleRate = parseCount(value());
        else if (a == "--bits")
            o.bitsPerSample = parseCount(value());
        else if (a == "--channels")
            o.channels = parseCount(value());
        else if (a == "--audio-chunk")
            o.audioChunkBytes = parseCount(value());
        else if (a == "--sync-marks")
            o.syncMarks = true;
        else if (a == "--index") {
            const std::string m = value();
            if (m == "full")
                o.index = recgen::IndexMode::Full;
            else if (m == "missing")
                o.index = recgen::IndexMode::Missing;
            else if (m == "partial")
                o.index = recgen::IndexMode::Partial;
            else if (m == "cut")
                o.index = recgen::IndexMode::CutShort;
            else {
                usage();
                return 2;
            }
        } else if (a == "--keep")
            o.keepFraction = std::atof(value());
        else if (a == "--non-key-first")
            o.nonKeyFirstFrame = true;
        else if (a == "--zero-sizes")
            o.zeroSizes = true;
        else if (a == "--rate")
            o.videoRate = static_cast<uint32_t>(std::strtoul(value(), nullptr, 10));
        else if (a == "--scale")
            o.videoScale = static_cast<uint32_t>(std::strtoul(value(), nullptr, 10));
        else if (a == "--foreign")
            o.foreignChunks = true;
        else if (a == "--summary")
            printSummary = true;
        else {
            usage();
            return 2;
        }
    }

    // Options are checked as a whole after parsing, so their order on the command line does not
    // matter. Any non-empty reason stops the program with code 2 before anything is written.
    if (const std::string why = recgen::checkOptions(o); !why.empty()) {
        std::fprintf(stderr, "trailview-mkrec: %s\n", why.c_str());
        return 2;
    }
    // h264 writes only the front elementary stream; --summary prints nothing for it.
    if (command == "h264") {
        if (!recgen::writeElementaryStream(target, o, &error)) {
            std::fprintf(stderr, "trailview-mkrec: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // writeRecording fills s with what was written: the path, sizes, frame counts, key frames,
    // sensor lines and every chunk.
    recgen::RecordingSummary s;
    if (!recgen::writeRecording(target, o, &s, &error)) {
        std::fprintf(stderr, "trailview-mkrec: %s\n", error.c_str());
        return 1;
    }
    // Apart from fps, every figure comes from the summary, not from the options.
    if (printSummary) {
        std::printf("file %s: %lld bytes (of %lld)\n", s.path.c_str(),
                    static_cast<long long>(s.fileSize), static_cast<long long>(s.fullSize));
        std::printf("front frames %d (complete %d), rear frames %d (complete %d)\n",
                    s.frameCount[0], s.completeFrames(0), s.frameCount[1], s.completeFrames(1));
        std::printf("front key frames:");
        for (int k : s.frontKeyFrames)
            std::printf(" %d", k);
        std::printf("\npcm bytes %lld, text lines %zu (%zu GPS, %zu G-sensor)\n",
                    static_cast<long long>(s.pcmBytes), s.textLines.size(), s.gpsFixes.size(),
                    s.gsensorSamples.size());
        // Index 0 sums the front chunks and index 1 the rear; chunks with a negative channel are
        // not counted.
        int64_t videoBytes[2] = {0, 0};
        uint32_t firstKey = 0, largestKey = 0;
        for (const recgen::ChunkRecord& c : s.chunks) {
            if (c.channel >= 0)
                videoBytes[c.channel] += c.size;
            if (c.channel == 0 && c.keyFrame) {
                // Keeps the first front key frame whose size is not zero.
                firstKey = firstKey ? firstKey : c.size;
                largestKey = std::max(largestKey, c.size);
            }
        }
        // Rates are taken over the front's length. For example, 90 frames at 30 fps is 3 s, and
        // 375000 front bytes give 375000 × 8 / 3 / 1000 = 1000 kbit/s.
        const double seconds = double(s.frameCount[0]) / o.fps;
        std::printf("video %.0f kbit/s front, %.0f kbit/s rear; first front key frame %u bytes, "
                    "largest %u\n",
                    videoBytes[0] * 8 / seconds / 1000, videoBytes[1] * 8 / seconds / 1000,
                    firstKey, largestKey);
    }
    return 0;
}
