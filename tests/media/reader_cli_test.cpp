// trailview-cli info on generated recordings and on files it cannot read.

#include "tests/media/reader_avi_bytes.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace avibytes;

namespace
{

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the CLI's info command through the shell with stderr sent to a file, because popen reads
// only standard output; every call overwrites that same file.
Result runInfo(const std::string& args)
{
    const std::string errPath = scratchDir() + "/cli-stderr.txt";
    const std::string command = std::string(TRAILVIEW_CLI) + " info " + args + " 2>" + errPath;
    Result r;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
        r.out.append(buf.data(), n);
    const int status = pclose(pipe);
    // status stays -1 when popen fails or when the program did not exit normally, for example on a
    // signal.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::FILE* f = std::fopen(errPath.c_str(), "r")) {
        while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
            r.err.append(buf.data(), n);
        std::fclose(f);
    }
    return r;
}

TEST(CliInfoTest, JsonForARecording)
{
    recgen::RecordingOptions o = smallRecording();
    o.rear = true;
    recgen::RecordingSummary s;
    const std::string path = generate("cli.avi", o, s);
    ASSERT_FALSE(path.empty());
    const Result r = runInfo(path + " --json");
    EXPECT_EQ(r.status, 0) << r.err;
    // Two seconds at 30 fps give 60 frames for each camera, with the rear camera enabled above.
    EXPECT_EQ(r.out, "{\"file\": \"" + path +
                         "\", \"frame_rate\": [30, 30], \"frame_count\": [60, 60], "
                         "\"sample_rate\": 8000, \"bits_per_sample\": 16, \"duration_ms\": 2000, "
                         "\"index\": \"idx1\"}\n");
}

TEST(CliInfoTest, CutInHalfReportsTheFramesItHolds)
{
    recgen::RecordingOptions o = smallRecording();
    o.durationMs = 4000;
    o.keepFraction = 0.5;
    recgen::RecordingSummary s;
    const std::string path = generate("cli-half.avi", o, s);
    ASSERT_FALSE(path.empty());
    // Four seconds at 30 fps would be 120 frames; keeping half the file must leave between 31 and
    // 119 complete front frames.
    const int held = s.completeFrames(0);
    ASSERT_GT(held, 30);
    ASSERT_LT(held, 120);
    const Result r = runInfo(path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("video 0 (front): 30 fps, " + std::to_string(held) + " frames\n"),
              std::string::npos)
        << r.out;
    // The duration follows the frames held and is truncated: 61 frames give 2033 ms.
    EXPECT_NE(
        r.out.find("duration: " + std::to_string(static_cast<int>(held / 30.0 * 1000.0)) + " ms\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("index: rebuilt"), std::string::npos) << r.out;
}

TEST(CliInfoTest, UnreadableInputGivesOneLineAndStatus2)
{
    const std::string text = writeFile("notes.txt", {'n', 'o', 't', ' ', 'a', 'v', 'i', '\n'});
    for (const std::string& arg :
         {text, text + " --json", scratchDir() + "/missing.avi", scratchDir()}) {
        const Result r = runInfo(arg);
        EXPECT_EQ(r.status, 2) << arg;
        EXPECT_TRUE(r.out.empty()) << arg;
        ASSERT_FALSE(r.err.empty()) << arg;
        // The only newline is the last character, so the error is a single line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

} // namespace
