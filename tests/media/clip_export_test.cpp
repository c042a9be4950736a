// Clip export of generated recordings, checked from outside with ffprobe:
// the streams, the frame counts and durations, that each picture stream
// starts on a key frame, and that a cancel or a bad target leaves nothing.

#include "media/ClipExporter.h"
#include "tests/support/ffprobe.h"
#include "tests/support/scratch.h"
#include "tools/recgen/RecordingWriter.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using ffprobe::firstFrameIsKey;
using ffprobe::probe;
using ffprobe::streamsOf;
using nlohmann::json;

namespace
{

// Shares one generated recording across the suite. SetUpTestSuite writes it once into a fresh
// scratch folder and keeps its key frame lists in summary, while SetUp gives each test an empty
// output folder named after the test.
class ClipExport : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        root = FreshScratchDir("ClipExport");
        // Key frames every 8 pictures at 10 fps: a mark rarely lands on one.
        options.durationMs = 6000;
        options.fps = 10;
        options.frontWidth = 320;
        options.frontHeight = 180;
        options.rear = true;
        options.rearWidth = 160;
        options.rearHeight = 90;
        options.keyFrameInterval = 8;
        options.sampleRate = 16000;
        options.audioChunkBytes = 1001; // chunks cut mid-sample
        recording = (root / "REC_20240512_093012_D.AVI").string();
        std::string error;
        ASSERT_TRUE(recgen::writeRecording(recording, options, &summary, &error)) << error;
    }

    void SetUp() override
    {
        out = root / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(out);
        fs::create_directories(out);
    }

    // Names in the output folder, sorted.
    std::vector<std::string> written() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The last key frame at or before a picture index.
    static int keyAtOrBefore(const std::vector<int>& keys, int picture)
    {
        // Returns the last entry not past picture in list order, or -1 when there is none.
        int found = -1;
        for (int k : keys)
            if (k <= picture)
                found = k;
        return found;
    }

    static inline fs::path root;
    static inline std::string recording;
    static inline recgen::RecordingOptions options;
    static inline recgen::RecordingSummary summary;
    fs::path out;
};

TEST_F(ClipExport, EveryLayoutPlaysFromAKeyFrameWithTheMarkedStretch)
{
    // 2.35 s to 4.5 s: the front starts at the key frame at 1.6 s (picture 16).
    const int64_t fromMs = 2350, toMs = 4500;
    // At 10 fps one picture is 100 ms, so 2350 ms is picture 23. With key frames every 8 pictures,
    // the nearest at or before it is 16.
    const int first = keyAtOrBefore(summary.frontKeyFrames, static_cast<int>(fromMs / 100));
    ASSERT_EQ(first, 16);
    const int firstRear = keyAtOrBefore(summary.rearKeyFrames, static_cast<int>(fromMs / 100));
    // Frames run from the key frame to the end mark's picture: 45 − 16 = 29 front pictures. The
    // rear count uses the rear key frame list.
    const int frontFrames = static_cast<int>(toMs / 100) - first;
    const int rearFrames = static_cast<int>(toMs / 100) - firstRear;

    // Both cameras to MP4 give one file per camera with AAC sound, and one camera gives clip.mp4.
    // MKV carries both picture streams in one file with PCM sound.
    const struct {
        ClipCameras cameras;
        ClipContainer container;
        std::vector<std::string> files;
        std::vector<int> frames; // per picture stream, in file order of files
        const char* sound;
    } cases[] = {
        {ClipCameras::Both,
         ClipContainer::Mp4,
         {"clip_front.mp4", "clip_rear.mp4"},
         {frontFrames, rearFrames},
         "aac"},
        {ClipCameras::Front, ClipContainer::Mp4, {"clip.mp4"}, {frontFrames}, "aac"},
        {ClipCameras::Rear, ClipContainer::Mp4, {"clip.mp4"}, {rearFrames}, "aac"},
        {ClipCameras::Both, ClipContainer::Mkv, {"clip.mkv"}, {frontFrames, rearFrames}, "pcm"},
    };
    for (const auto& c : cases) {
        fs::remove_all(out);
        fs::create_directories(out);
        ClipRequest request;
        request.spans = {{recording, fromMs, toMs}};
        request.cameras = c.cameras;
        request.container = c.container;
        request.outStem = (out / "clip").string();
        request.recordingStartUtcSec = 1715473812; // 2024-05-12 00:30:12 UTC
        const ClipResult r = ExportClip(request);
        const std::string what = c.files.front() + " " + std::to_string(c.frames.size());
        ASSERT_TRUE(r.ok) << what << ": " << r.error;
        // The clip starts at the key frame, 16 × 100 = 1600 ms, not at the mark, so it lasts 4500
        // − 1600 = 2900 ms.
        EXPECT_EQ(r.startMs, 1600) << what;
        EXPECT_EQ(r.durationMs, toMs - 1600) << what;
        EXPECT_EQ(r.sound, c.sound) << what;
        EXPECT_EQ(written(), c.files) << what;

        size_t stream = 0;
        for (const std::string& name : c.files) {
            const std::string path = (out / name).string();
            const json info = probe(path);
            ASSERT_FALSE(info.is_discarded()) << path;
            EXPECT_NEAR(std::stod(info["format"]["duration"].get<std::string>()),
                        (toMs - 1600) / 1000.0, 0.11)
                << path;
            // creation_time is the recording start plus the 1.6 s clip start in whole seconds: 12
            // + 1.6 gives 13.
            EXPECT_EQ(info["format"]["tags"]["creation_time"], "2024-05-12T00:30:13.000000Z")
                << path;
            const std::vector<json> video = streamsOf(info, "video");
            const std::vector<json> audio = streamsOf(info, "audio");
            // Every file, including each per-camera one, carries exactly one sound stream at the
            // source's 16000 Hz.
            ASSERT_EQ(audio.size(), 1u) << path;
            EXPECT_EQ(audio[0]["sample_rate"], "16000") << path;
            for (const json& v : video) {
                ASSERT_LT(stream, c.frames.size()) << path;
                EXPECT_EQ(v["codec_name"], "h264");
                EXPECT_EQ(std::stoi(v["nb_read_frames"].get<std::string>()), c.frames[stream])
                    << path << " stream " << v["index"];
                // Each picture stream must start at time zero and on a key frame.
                EXPECT_NEAR(std::stod(v.value("start_time", "0")), 0.0, 1e-3) << path;
                EXPECT_TRUE(firstFrameIsKey(path, v["index"].get<int>())) << path;
                ++stream;
            }
        }
        EXPECT_EQ(stream, c.frames.size()) << what;
    }
}

TEST_F(ClipExport, StartsAtTheFirstKeyFrameWhenNoneIsBeforeTheMark)
{
    // A front-only recording whose first picture is not a key frame, so no key frame lies at or
    // before mark 0.
    recgen::RecordingOptions late = options;
    late.rear = false;
    late.nonKeyFirstFrame = true;
    recgen::RecordingSummary lateSummary;
    const std::string path = (out / "REC_20240512_093012_F.AVI").string();
    std::string error;
    ASSERT_TRUE(recgen::writeRecording(path, late, &lateSummary, &error)) << error;
    ASSERT_GT(lateSummary.frontKeyFrames.front(), 0);

    ClipRequest request;
    request.spans = {{path, 0, 2000}};
    request.outStem = (out / "clip").string();
    const ClipResult r = ExportClip(request);
    ASSERT_TRUE(r.ok) << r.error;
    // With no key frame before the mark, the clip begins at the first key frame, its picture index
    // × 100 ms.
    EXPECT_EQ(r.startMs, lateSummary.frontKeyFrames.front() * 100);
    EXPECT_TRUE(firstFrameIsKey((out / "clip.mp4").string(), 0));
}

TEST_F(ClipExport, SpansFollowEachOtherInOneClip)
{
    ClipRequest request;
    request.spans = {{recording, 0, 2000}, {recording, 4000, 6000}};
    request.cameras = ClipCameras::Front;
    request.outStem = (out / "trip").string();
    const ClipResult r = ExportClip(request);
    ASSERT_TRUE(r.ok) << r.error;
    // Two 2 s stretches at 10 fps give 20 + 20 = 40 front pictures and 4.0 s in one file.
    EXPECT_EQ(r.frames[0], 40);
    const json info = probe((out / "trip.mp4").string());
    EXPECT_EQ(std::stoi(streamsOf(info, "video")[0]["nb_read_frames"].get<std::string>()), 40);
    EXPECT_NEAR(std::stod(info["format"]["duration"].get<std::string>()), 4.0, 0.11);

    // The first recording sets the tracks: a rear camera that only a later
    // one has is left out, not a crash.
    recgen::RecordingOptions frontOnly = options;
    frontOnly.rear = false;
    const std::string first = (out / "REC_20240512_092912_F.AVI").string();
    std::string error;
    ASSERT_TRUE(recgen::writeRecording(first, frontOnly, nullptr, &error)) << error;
    request.spans = {{first, 4000, 6000}, {recording, 0, 2000}};
    request.cameras = ClipCameras::Both;
    request.outStem = (out / "mixed").string();
    const ClipResult mixed = ExportClip(request);
    ASSERT_TRUE(mixed.ok) << mixed.error;
    EXPECT_EQ(mixed.frames[0], 40);
    // The rear stream counts 0 frames and only mixed.mp4 is written, because the first span's
    // recording has no rear track.
    EXPECT_EQ(mixed.frames[1], 0);
    EXPECT_EQ(mixed.files, std::vector<std::string>{(out / "mixed.mp4").string()});
}

TEST_F(ClipExport, CancelAndBadTargetsLeaveNothingBehind)
{
    std::atomic<bool> cancel{false};
    ClipRequest request;
    request.spans = {{recording, 0, 6000}};
    request.outStem = (out / "clip").string();
    request.cancel = &cancel;
    // Cancels from inside the progress callback once it reaches 30%. The result must be marked
    // cancelled, with neither the clip nor the side file left behind.
    request.onProgress = [&](int percent) {
        if (percent >= 30)
            cancel = true;
    };
    // The side file is requested through a callback; a cancelled export must not leave clip.gpx
    // either.
    request.sideFiles = [&] {
        return std::vector<ClipSideFile>{{(out / "clip.gpx").string(), "x"}};
    };
    ClipResult r = ExportClip(request);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(written().empty());

    // From another thread, as the window's dialog cancels its worker.
    cancel = false;
    std::atomic<bool> started{false}, finished{false};
    request.onProgress = [&](int) {
        started = true;
    };
    ClipResult threaded;
    std::thread worker([&] {
        threaded = ExportClip(request);
        finished = true;
    });
    // Spins until the worker reports progress or has already finished, so the cancel lands
    // mid-export whenever the race allows.
    while (!started && !finished)
        std::this_thread::yield();
    cancel = true;
    worker.join();
    // The export may win the race; either way nothing is half-written.
    if (threaded.ok) {
        // A finished export leaves three entries, the side file included.
        EXPECT_EQ(written().size(), 3u);
    } else {
        EXPECT_TRUE(threaded.cancelled);
        EXPECT_TRUE(written().empty());
    }
    fs::remove_all(out);
    fs::create_directories(out);

    // A folder that does not exist, and one below a plain file.
    std::FILE* plain = std::fopen((out / "plain").c_str(), "w");
    ASSERT_TRUE(plain);
    std::fclose(plain);
    // One stem's folder is missing and the other's is a plain file. Neither case counts as a
    // cancel, and the error must name the folder.
    for (const fs::path& stem : {out / "missing" / "clip", out / "plain" / "clip"}) {
        request = ClipRequest();
        request.spans = {{recording, 0, 2000}};
        request.outStem = stem.string();
        r = ExportClip(request);
        EXPECT_FALSE(r.ok) << stem;
        EXPECT_FALSE(r.cancelled);
        EXPECT_NE(r.error.find(stem.parent_path().string()), std::string::npos) << r.error;
    }
    // Only the plain file remains, so failed exports created neither folders nor output.
    EXPECT_EQ(written(), std::vector<std::string>{"plain"});

    // Nothing in the marked stretch, and no recording at all.
    for (const ClipSpan& span :
         {ClipSpan{recording, 9000, 12000}, ClipSpan{(out / "plain").string(), 0, 1000}}) {
        request = ClipRequest();
        request.spans = {span};
        request.outStem = (out / "clip").string();
        r = ExportClip(request);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_EQ(written(), std::vector<std::string>{"plain"});
}

} // namespace
