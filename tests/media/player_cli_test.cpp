// trailview-cli play on generated recordings: the summary reports what the
// real player showed, delivered and played.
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

// Runs the command-line tool's play command with the given arguments.
CliRun play(const std::string& arguments)
{
    return RunCliShell("play " + arguments, false);
}

// Finds "key": followed by one space and its value in the JSON text. The value is either a
// bracketed array without nested brackets, or everything up to the next comma or brace. String
// values keep their quotes, and an absent key gives "". For example, "position_ms": 2000, gives
// 2000.
std::string field(const std::string& json, const std::string& key)
{
    std::smatch m;
    const std::regex re("\"" + key + "\": (\\[[^\\]]*\\]|[^,}]+)");
    return std::regex_search(json, m, re) ? std::string(m[1]) : std::string();
}

fs::path scratchDir()
{
    // TRAILVIEW_TEST_TMP overrides the place, else a subfolder of the system temp directory is
    // used. create_directories leaves an existing directory as it is.
    const char* env = std::getenv("TRAILVIEW_TEST_TMP");
    fs::path dir = env ? fs::path(env) : fs::temp_directory_path() / "trailview-play-cli";
    fs::create_directories(dir);
    return dir;
}

// Writes a two-second recording with a 320x180 front and a 160x90 rear camera. The writer fills
// summary with what was stored, which the tests use as the expected numbers. EXPECT rather than
// ASSERT lets the path be returned even when writing fails.
std::string makeRecording(const std::string& name, recgen::RecordingSummary& summary)
{
    recgen::RecordingOptions options;
    options.durationMs = 2000;
    options.frontWidth = 320;
    options.frontHeight = 180;
    options.rear = true;
    options.rearWidth = 160;
    options.rearHeight = 90;
    const std::string path = (scratchDir() / name).string();
    std::string error;
    EXPECT_TRUE(recgen::writeRecording(path, options, &summary, &error)) << error;
    return path;
}

} // namespace

TEST(PlayCommand, SummaryOfAWholeRecording)
{
    recgen::RecordingSummary summary;
    const std::string path = makeRecording("whole.avi", summary);
    const CliRun run = play(shellQuoted(path) + " --json");
    ASSERT_EQ(run.status, 0) << run.out;
    // With no --capture the key is absent, and field gives "".
    EXPECT_EQ(field(run.out, "state_sequence"), "[\"stopped\", \"playing\", \"stopped\"]");
    EXPECT_EQ(field(run.out, "position_ms"), "2000");
    EXPECT_EQ(field(run.out, "duration_ms"), "2000");
    std::string framesShown = "[";
    framesShown +=
        std::to_string(summary.frameCount[0]) + ", " + std::to_string(summary.frameCount[1]) + "]";
    // Front count first, then rear, as the tool prints them.
    EXPECT_EQ(field(run.out, "frames_shown"), framesShown);
    EXPECT_EQ(field(run.out, "text_lines"), std::to_string(summary.textLines.size()));
    // Played sound is counted from the first key frame on, not from the start of the file.
    EXPECT_EQ(field(run.out, "audio_bytes_played"), std::to_string(summary.pcmBytesAfterFirstKey));
    EXPECT_EQ(field(run.out, "captured"), "");
}

TEST(PlayCommand, UntilPausesThereAndCaptures)
{
    recgen::RecordingSummary summary;
    const std::string path = makeRecording("until.avi", summary);
    const fs::path jpeg = scratchDir() / "until.jpg";
    // A stale image is removed first, so a nonzero size proves this run wrote it.
    fs::remove(jpeg);
    const CliRun run = play(shellQuoted(path) + " --seek 1000 --until 1500 --capture " +
                            shellQuoted(jpeg.string()) + " --json");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(field(run.out, "state_sequence"), "[\"stopped\", \"playing\", \"paused\"]");
    const int position = std::atoi(field(run.out, "position_ms").c_str());
    // With --until 1500, playback pauses at or after 1500 and before the 2000 end.
    EXPECT_GE(position, 1500);
    EXPECT_LT(position, 2000);
    EXPECT_EQ(field(run.out, "captured"), "true");
    EXPECT_GT(fs::file_size(jpeg), 0u);
}

TEST(PlayCommand, UnreadableFileIsBadInput)
{
    const fs::path junk = scratchDir() / "junk.avi";
    {
        std::FILE* f = std::fopen(junk.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a recording", f);
        std::fclose(f);
    }
    // Status 2 is expected for a file that is not a recording, a missing file, and a missing path
    // argument.
    EXPECT_EQ(play(shellQuoted(junk.string()) + " --json").status, 2);
    EXPECT_EQ(play(shellQuoted((scratchDir() / "missing.avi").string())).status, 2);
    EXPECT_EQ(play("--json").status, 2);
}
