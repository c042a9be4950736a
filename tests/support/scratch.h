#pragma once

// Scratch space and small generated recordings for tests.

#include "tools/recgen/RecordingWriter.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// A fresh, empty folder called name under TRAILVIEW_TEST_TMP; a suite that
// shares one recording between its tests names its own.
inline std::filesystem::path FreshScratchDir(const std::string& name)
{
    const char* tmp = std::getenv("TRAILVIEW_TEST_TMP");
    const std::filesystem::path dir =
        std::filesystem::path(tmp ? tmp : "/tmp/trailview-test") / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A fresh folder per test, named for the test.
inline std::filesystem::path ScratchDir()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return FreshScratchDir(info ? std::string(info->test_suite_name()) + "." + info->name()
                                : "suite");
}

// A recording that is quick to write: small front picture, no sound; the
// sensor lines are those of any generated recording.
inline recgen::RecordingOptions SmallRecording(int durationMs, int fps)
{
    recgen::RecordingOptions o;
    o.durationMs = durationMs;
    o.fps = fps;
    o.frontWidth = 160;
    o.frontHeight = 96;
    o.audio = false;
    return o;
}
