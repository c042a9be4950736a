// trailview-cli decode on generated recordings: every video chunk reaches
// the decoder and the counts come out per channel.
#include "tests/support/cli_run.h"
#include "tools/recgen/RecordingWriter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace
{

using CliRun = CliResult;

// Every test call goes through the decode command: the arguments are appended after "decode", and
// the tests read only the returned status and output text.
CliRun runCli(const std::string& arguments)
{
    return RunCliShell("decode " + arguments, true);
}

// The two numbers of a JSON array field such as "frames": [60, 60].
std::pair<int, int> pairField(const std::string& json, const std::string& key)
{
    // With a key of "frames" and output containing "frames": [60, 60], this returns {60, 60}. A
    // missing field, or one spaced differently from ", ", gives {-1, -1}, which no real count can
    // equal.
    std::smatch m;
    const std::regex re("\"" + key + "\": \\[(\\d+), (\\d+)\\]");
    if (!std::regex_search(json, m, re))
        return {-1, -1};
    return {std::stoi(m[1]), std::stoi(m[2])};
}

fs::path scratchDir()
{
    // Setting TRAILVIEW_TEST_TMP moves all scratch files; otherwise a fixed subfolder of the
    // system temp directory is used. The folder is created on every call, and an existing one is
    // accepted.
    const char* env = std::getenv("TRAILVIEW_TEST_TMP");
    fs::path dir = env ? fs::path(env) : fs::temp_directory_path() / "trailview-decoder-cli";
    fs::create_directories(dir);
    return dir;
}

} // namespace

TEST(DecodeCommand, DecodesEveryVideoChunkPerChannel)
{
    struct Case {
        const char* name;
        double keep;
        bool nonKeyFirst;
    };
    // The three recordings cover a whole file, a file with half its data kept and a short index,
    // and a file whose first video frame is not a key frame.
    for (const Case c :
         {Case{"whole", 1.0, false}, Case{"cut", 0.5, false}, Case{"nonkey", 1.0, true}}) {
        SCOPED_TRACE(c.name);
        recgen::RecordingOptions options;
        options.durationMs = 2000;
        options.frontWidth = 320;
        options.frontHeight = 180;
        options.rearWidth = 160;
        options.rearHeight = 96;
        options.rear = true;
        options.keepFraction = c.keep;
        options.nonKeyFirstFrame = c.nonKeyFirst;
        // The shortened index is only requested when part of the data is dropped, so the whole and
        // nonkey cases keep the default index.
        if (c.keep < 1.0)
            options.index = recgen::IndexMode::CutShort;
        // Each case writes its own file name, so a failure leaves that case's recording behind
        // without another case overwriting it.
        const fs::path file = scratchDir() / (std::string(c.name) + ".avi");
        recgen::RecordingSummary summary;
        std::string error;
        ASSERT_TRUE(recgen::writeRecording(file.string(), options, &summary, &error)) << error;

        const CliRun run = runCli(file.string() + " --json");
        ASSERT_EQ(run.status, 0) << run.out;
        const auto chunks = pairField(run.out, "chunks");
        const auto frames = pairField(run.out, "frames");
        // Channel 0 is compared with the first JSON value and channel 1 with the second, so the
        // decoder must see exactly the frames the writer completed in each channel.
        EXPECT_EQ(chunks.first, summary.completeFrames(0)) << run.out;
        EXPECT_EQ(chunks.second, summary.completeFrames(1)) << run.out;
        if (c.nonKeyFirst) {
            // Pictures before the first key frame cannot be decoded.
            const int firstKey = summary.frontKeyFrames.empty() ? 0 : summary.frontKeyFrames[0];
            EXPECT_GT(firstKey, 0);
            // For example, 60 front chunks with the first key frame at index 5 must yield 55
            // decoded front pictures.
            EXPECT_EQ(frames.first, chunks.first - firstKey) << run.out;
        } else {
            // Pair equality checks both channels at once: every chunk must produce a picture.
            EXPECT_EQ(frames, chunks) << run.out;
        }
        // Sizes are reported per channel as [width, height], front first and rear second, at the
        // sizes the recording was written with.
        EXPECT_NE(run.out.find("\"size\": [[320, 180], [160, 96]]"), std::string::npos) << run.out;
    }
}

TEST(DecodeCommand, ScalesToTheGivenSizeAndRefusesBadInput)
{
    recgen::RecordingOptions options;
    options.durationMs = 500;
    options.frontWidth = 320;
    options.frontHeight = 180;
    const fs::path file = scratchDir() / "small.avi";
    ASSERT_TRUE(recgen::writeRecording(file.string(), options));
    const CliRun scaled = runCli(file.string() + " --width 64 --height 36 --json");
    ASSERT_EQ(scaled.status, 0) << scaled.out;
    // Only the front size is set on this recording, yet the output lists two 64x36 entries, so the
    // requested width and height apply to every reported channel.
    EXPECT_NE(scaled.out.find("\"size\": [[64, 36], [64, 36]]"), std::string::npos) << scaled.out;
    const CliRun text = runCli(file.string());
    EXPECT_EQ(text.status, 0);
    // Without --json the command prints a text line per channel; this 500 ms recording is expected
    // to give 15 front chunks, all decoded.
    EXPECT_NE(text.out.find("front: 15 chunks, 15 pictures at 320x180"), std::string::npos)
        << text.out;

    const fs::path junk = scratchDir() / "junk.avi";
    std::FILE* f = std::fopen(junk.c_str(), "wb");
    // The file has a plausible first word but no valid structure after it, so it must be rejected
    // as unreadable.
    std::fputs("RIFF but not really", f);
    std::fclose(f);
    // The inputs are unreadable data, a missing file, a width given without a height, a zero
    // width, and no arguments at all; each must end with exit status 2.
    for (const std::string& args :
         {junk.string(), (scratchDir() / "missing.avi").string(), file.string() + " --width 64",
          file.string() + " --width 0 --height 10", std::string()}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(runCli(args).status, 2);
    }
}
