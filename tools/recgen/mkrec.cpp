// trailview-mkrec: writes synthetic dash-camera recordings and demo cards.

#include "tools/recgen/RecordingWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace
{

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
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

} // namespace

int main(int argc, char** argv)
{
    av_log_set_level(AV_LOG_ERROR);
    if (argc < 3) {
        usage();
        return 2;
    }
    const std::string command = argv[1];
    const std::string target = argv[2];
    std::string error;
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
    if (command != "file" && command != "h264") {
        usage();
        return 2;
    }

    recgen::RecordingOptions o;
    bool printSummary = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "trailview-mkrec: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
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
            if (i + 1 < argc && argv[i + 1][0] != '-' &&
                !parseSize(argv[++i], o.rearWidth, o.rearHeight)) {
                usage();
                return 2;
            }
        } else if (a == "--no-audio")
            o.audio = false;
        else if (a == "--no-text")
            o.text = false;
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

    if (command == "h264") {
        if (!recgen::writeElementaryStream(target, o, &error)) {
            std::fprintf(stderr, "trailview-mkrec: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    recgen::RecordingSummary s;
    if (!recgen::writeRecording(target, o, &s, &error)) {
        std::fprintf(stderr, "trailview-mkrec: %s\n", error.c_str());
        return 1;
    }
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
    }
    return 0;
}
