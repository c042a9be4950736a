// The diagnostics helper: silent by default, levels filter, lines go whole
// to standard error and never to standard output, from any thread.

#include "media/Log.h"
#include "tests/support/LogCapture.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Sends one message per level. The debug text already ends in a newline, and the expected output
// shows it is not doubled.
void sayAll()
{
    Log::error("e %d", 1);
    Log::warning("w %s", "2");
    Log::info("i");
    Log::debug("d\n");
}

TEST(Log, LevelsLetThroughWhatTheyName)
{
    const struct {
        Log::Level level;
        const char* heard;
    } cases[] = {
        {Log::Level::Silent, ""},
        {Log::Level::Error, "e 1\n"},
        {Log::Level::Warning, "e 1\nw 2\n"},
        {Log::Level::Info, "e 1\nw 2\ni\n"},
        {Log::Level::Debug, "e 1\nw 2\ni\nd\n"},
    };
    for (const auto& c : cases) {
        // The expected strings below carry no "trailview level:" prefix, unlike raw standard error
        // in the next test.
        LogCapture log(c.level);
        sayAll();
        // The enum class is cast to int so the failure message can print it.
        EXPECT_EQ(log.text(), c.heard) << static_cast<int>(c.level);
    }
}

TEST(Log, StandardErrorOnlyAndSilentByDefault)
{
    // This holds only if earlier tests put the level back to Silent, as the other tests here do
    // before they end.
    ASSERT_EQ(Log::level(), Log::Level::Silent);
    // Standard output is captured for the whole test, to show that no level writes there.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    sayAll();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    Log::setLevel(Log::Level::Warning);
    testing::internal::CaptureStderr();
    sayAll();
    // Long messages are not cut.
    Log::error("%s", std::string(2000, 'x').c_str());
    // At Warning only the error and warning lines appear, each with its prefix. The 2000-character
    // line comes through whole.
    const std::string err = testing::internal::GetCapturedStderr();
    // The level is put back before the checks, so later tests start Silent.
    Log::setLevel(Log::Level::Silent);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(err, "trailview error: e 1\ntrailview warning: w 2\ntrailview error: " +
                       std::string(2000, 'x') + "\n");
}

TEST(Log, LevelFromTheEnvironment)
{
    const struct {
        const char* text;
        Log::Level level; // Info: left as it was
    } cases[] = {
        {"debug", Log::Level::Debug},  {"warning", Log::Level::Warning},
        {"error", Log::Level::Error},  {"silent", Log::Level::Silent},
        {"DEBUG", Log::Level::Info},   {"", Log::Level::Info},
        {"verbose", Log::Level::Info},
    };
    for (const auto& c : cases) {
        // Each case starts from Info, so a rejected value shows up as a level left unchanged.
        Log::setLevel(Log::Level::Info);
        setenv("TRAILVIEW_LOG", c.text, 1);
        testing::internal::CaptureStderr();
        Log::setLevelFromEnvironment();
        const std::string complaint = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Log::level(), c.level) << c.text;
        // A complaint goes to standard error only for rejected values. Matching is case-sensitive,
        // so "DEBUG" is refused, and the empty string is refused too.
        EXPECT_EQ(complaint.empty(), c.level != Log::Level::Info) << c.text;
    }
    unsetenv("TRAILVIEW_LOG");
    // With the variable unset, the level set beforehand stays.
    Log::setLevel(Log::Level::Error);
    Log::setLevelFromEnvironment();
    EXPECT_EQ(Log::level(), Log::Level::Error);
    Log::setLevel(Log::Level::Silent);
}

TEST(Log, LinesFromManyThreadsStayWhole)
{
    // The lines below are debug lines, and the test expects them all captured.
    LogCapture log;
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                Log::debug("thread %d line %d of the worker's trace", t, i);
        });
    for (std::thread& t : threads)
        t.join();
    std::istringstream lines(log.text());
    std::string line;
    // Threads may interleave, but each thread's line numbers must arrive in order. A torn or
    // merged line makes sscanf match fewer than two fields.
    int next[kThreads] = {};
    while (std::getline(lines, line)) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d of the worker's trace", &t, &i), 2)
            << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[t]++) << line;
    }
    // Every thread must reach 500, so no line was lost.
    for (int n : next)
        EXPECT_EQ(n, kLines);
}

} // namespace
