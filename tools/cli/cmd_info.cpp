// trailview-cli info: what the container reader learns about a recording.

#include "media/AviExtractor.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliText.h"

#include <cstdio>
#include <string>

namespace
{

// The duration as the player computes it from the index.
int durationMs(const MediaInfo& info)
{
    // With no front frame rate the duration is 0, which also avoids dividing by zero.
    if (info.m_frameRate[0] == 0)
        return 0;
    // Only the front channel counts, and the result is truncated: 1800 frames at 30 fps give 60000
    // ms, and 1801 frames give 60033 ms.
    return static_cast<int>(static_cast<double>(info.m_frameCount[0]) / info.m_frameRate[0] *
                            1000.0);
}

int runInfo(const std::vector<std::string>& args)
{
    std::string path;
    bool json = false;
    int files = 0;
    for (const std::string& a : args) {
        if (a == "--json") {
            json = true;
        } else {
            path = a;
            ++files;
        }
    }
    // Exactly one path is needed; any argument other than --json is taken as a path.
    if (files != 1) {
        std::fprintf(stderr, "usage: trailview-cli info FILE [--json]\n");
        return kExitBadInput;
    }

    // The probe separates a file that cannot be opened from one the reader rejects, so each gets
    // its own message.
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        std::fprintf(stderr, "trailview-cli: cannot open %s\n", path.c_str());
        return kExitBadInput;
    }
    CAVIExtractor reader;
    MediaInfo info;
    if (!ReadMediaIndex(reader, path, info)) {
        std::fprintf(stderr, "trailview-cli: %s is not a readable AVI recording\n", path.c_str());
        return kExitBadInput;
    }
    // Both values are 0 when the recording has no audio stream, and JSON still prints them as
    // numbers.
    const int sampleRate =
        reader.hasAudio() ? static_cast<int>(reader.audioFormat().samplesPerSec) : 0;
    const int bits = reader.hasAudio() ? reader.audioFormat().bitsPerSample : 0;
    const char* index = info.m_indexRebuilt ? "rebuilt" : "idx1";

    if (json) {
        std::printf("{\"file\": %s, \"frame_rate\": [%d, %d], \"frame_count\": [%d, %d], "
                    "\"sample_rate\": %d, \"bits_per_sample\": %d, \"duration_ms\": %d, "
                    "\"index\": \"%s\"}\n",
                    jsonText(path).c_str(), info.m_frameRate[0], info.m_frameRate[1],
                    info.m_frameCount[0], info.m_frameCount[1], sampleRate, bits, durationMs(info),
                    index);
        return 0;
    }
    std::printf("file: %s\n", path.c_str());
    for (int ch = 0; ch < 2; ++ch) {
        // Text output shows only the streams the reader found, while JSON always gives both
        // channels' values.
        if (ch < reader.videoStreamCount())
            std::printf("video %d (%s): %d fps, %d frames\n", ch, ch == 0 ? "front" : "rear",
                        info.m_frameRate[ch], info.m_frameCount[ch]);
    }
    if (reader.hasAudio())
        std::printf("audio: %d Hz, %d bits per sample\n", sampleRate, bits);
    else
        std::printf("audio: none\n");
    std::printf("duration: %d ms\n", durationMs(info));
    std::printf("index: %s\n", info.m_indexRebuilt
                                   ? "rebuilt from the data list (no usable index chunk)"
                                   : "idx1");
    const auto& offsets = *info.m_frameOffsets;
    std::printf("first frame offsets:");
    for (size_t i = 0; i < offsets.size() && i < 5; ++i)
        std::printf(" %u", offsets[i] & 0x7FFFFFFFu);
    std::printf("%s\n", offsets.empty() ? " none" : "");
    return 0;
}

const CliCommand infoCommand("info", "info FILE [--json]", runInfo);

} // namespace
