// trailview-cli decode: every video chunk of a recording through the
// decoder as fast as it goes (no pacing), frames per second per channel.

#include "media/AviExtractor.h"
#include "media/H264Decoder.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliText.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Measures raw decoding speed. The arguments are checked, the recording is opened with the AVI
// reader, and its data list is walked chunk by chunk. Each video chunk goes to one of two
// Channels, picked by the stream number in the chunk id. Only the time spent inside DecodeToImage
// is added to a channel's decodeSeconds, so its fps leaves out reading. The wall time of the whole
// loop is reported separately, as one JSON object or a few text lines. kMaxSide is the largest
// value parseSide accepts for --width or --height.
constexpr int kMaxSide = 8192;
// Larger chunks are skipped by the reader; no camera picture comes close.
constexpr int kBufferBytes = 8 * 1024 * 1024;

// Each channel has its own decoder, target image and counters: index 0 takes chunks whose id
// starts with "00", index 1 every other video chunk.
struct Channel {
    CFFMH264_Decoder decoder;
    FrameImage image;
    int chunks = 0;
    int pictures = 0;
    double decodeSeconds = 0;

    // Pictures per second of decoding time, or 0 when nothing was timed, which also avoids
    // dividing by zero; 300 pictures in 2.5 s give 120.0.
    double fps() const { return decodeSeconds > 0 ? pictures / decodeSeconds : 0.0; }
};

// Accepts only a whole decimal string in 1..kMaxSide: "640x" fails on the trailing character, and
// "0" and "9000" fail the range. The empty check is needed because strtol leaves end at the start,
// which points at the terminator.
bool parseSide(const std::string& text, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 1 || v > kMaxSide)
        return false;
    value = static_cast<int>(v);
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: trailview-cli decode FILE [--width W --height H] [--json]\n");
    return kExitBadInput;
}

int runDecode(const std::vector<std::string>& args)
{
    std::string path;
    bool json = false;
    int width = 0;
    int height = 0;
    int files = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            json = true;
        } else if (a == "--width" || a == "--height") {
            // The value is written straight into width or height, chosen by the option name; a
            // missing or bad value prints the usage.
            if (i + 1 >= args.size() || !parseSide(args[i + 1], a == "--width" ? width : height))
                return usage();
            ++i;
        } else {
            path = a;
            ++files;
        }
    }
    // Exactly one file is needed, and a size must give both sides or neither, so "--width 640"
    // alone is refused.
    if (files != 1 || (width == 0) != (height == 0))
        return usage();

    // The probe separates a file that cannot be opened from one the AVI reader rejects, so each
    // gets its own message.
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        std::fprintf(stderr, "trailview-cli: cannot open %s\n", path.c_str());
        return kExitBadInput;
    }
    CAVIExtractor reader;
    if (reader.Open(path) <= 0) {
        std::fprintf(stderr, "trailview-cli: %s is not a readable AVI recording\n", path.c_str());
        return kExitBadInput;
    }

    Channel channels[2];
    for (Channel& ch : channels) {
        // A decoder that cannot open ends with exit code 1, not kExitBadInput, because the input
        // is not at fault.
        if (!ch.decoder.Open()) {
            std::fprintf(stderr, "trailview-cli: no H.264 decoder available\n");
            return 1;
        }
        // Without a size each channel is converted at its coded size.
        if (width > 0)
            ch.image.allocate(width, height);
    }

    std::vector<uint8_t> buffer(kBufferBytes);
    const auto start = std::chrono::steady_clock::now();
    // Stop at the end of the data list so the index chunk is not read as data.
    while (reader.Tell() >= 0 && reader.Tell() < reader.dataEnd()) {
        char id[5] = {};
        // size starts as the buffer capacity; after ParseMedia the same variable is what
        // DecodeToImage is given as the chunk length.
        int size = static_cast<int>(buffer.size());
        // A failure ends the walk, unless the reader reports that it skipped the chunk; then the
        // walk goes on with the next chunk.
        if (reader.ParseMedia(id, buffer.data(), size) < 0) {
            if (reader.lastChunkSkipped())
                continue;
            break;
        }
        // Only ids ending in "dc" are decoded; other chunks are passed over without being counted.
        if (id[2] != 'd' || id[3] != 'c')
            continue;
        Channel& ch = channels[(id[0] == '0' && id[1] == '0') ? 0 : 1];
        ++ch.chunks;
        const auto t0 = std::chrono::steady_clock::now();
        // chunks counts every video chunk, while pictures counts only the calls that produced an
        // image, so the two can differ.
        if (DecodeToImage(ch.decoder, buffer.data(), size, ch.image))
            ++ch.pictures;
        ch.decodeSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (json) {
        const Channel& f = channels[0];
        const Channel& r = channels[1];
        std::printf("{\"file\": %s, \"chunks\": [%d, %d], \"frames\": [%d, %d], "
                    "\"size\": [[%d, %d], [%d, %d]], \"decode_seconds\": [%.3f, %.3f], "
                    "\"fps\": [%.1f, %.1f], \"wall_seconds\": %.3f}\n",
                    jsonText(path).c_str(), f.chunks, r.chunks, f.pictures, r.pictures,
                    f.image.width(), f.image.height(), r.image.width(), r.image.height(),
                    f.decodeSeconds, r.decodeSeconds, f.fps(), r.fps(), wallSeconds);
        return 0;
    }
    std::printf("file: %s\n", path.c_str());
    const char* names[2] = {"front", "rear"};
    for (int i = 0; i < 2; ++i) {
        const Channel& ch = channels[i];
        // The front line is always printed; the rear line only when some rear chunk was seen.
        if (ch.chunks == 0 && i == 1)
            continue;
        std::printf("%s: %d chunks, %d pictures at %dx%d, %.2f s decoding, %.1f fps\n", names[i],
                    ch.chunks, ch.pictures, ch.image.width(), ch.image.height(), ch.decodeSeconds,
                    ch.fps());
    }
    std::printf("total: %.2f s reading and decoding\n", wallSeconds);
    return 0;
}

const CliCommand decodeCommand("decode", "decode FILE [--width W --height H] [--json]", runDecode);

} // namespace
