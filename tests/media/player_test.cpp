// Plays generated recordings through the real player (worker, hand-off and
// SDL output on the dummy driver) and checks what reaches the targets, the
// sound output and the text callback.

#include "media/WaveBox.h"
#include "tests/media/player_support.h"

#include <cstring>
#include <fstream>
#include <turbojpeg.h>

using namespace playertest;

namespace
{

// Fixture that gives each test a fresh player wired to a 160x90 front target, an 80x45 rear target
// and a text sink. The tests compare picture widths against these sizes, so resizing a target here
// changes what several of them expect.
class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sequences checked here must not depend on the machine's load;
        // leaving late pictures out has a test of its own.
        player.setDropLateFrames(false);
        // The front target comes first and the rear second. The late-frame tests below pass
        // nullptr for the rear to get a single pane.
        player.Init(&front, &rear);
        player.SetTextCallback(&text, &TextSink::callback);
    }
    // Members are destroyed in reverse order, so the text sink and the targets go before the
    // player. Uninit runs before any of that, so the player is shut down while its targets still
    // exist.
    void TearDown() override { player.Uninit(); }

    // Thin wrappers that bind the shared helpers to this fixture's player, so tests can call them
    // without passing the player.
    bool waitStopped() { return playertest::waitStopped(player); }
    bool waitFrame(int frame) { return playertest::waitFrame(player, frame); }

    CESVMediaPlayer player;
    // Each target keeps a pointer to the player, which is why the player is declared before the
    // targets.
    RecordingTarget front{160, 90, &player};
    RecordingTarget rear{80, 45, &player};
    TextSink text;
};

// Frame numbers 1, 2, ... n as the player counts them while showing.
std::vector<int> countingFrom(int first, int n)
{
    // For example, countingFrom(5, 3) gives {5, 6, 7}, and n of 0 gives an empty vector.
    std::vector<int> frames(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        frames[static_cast<size_t>(i)] = first + i;
    return frames;
}

// Reads a JPEG file and parses only its header through TurboJPEG, writing the picture's width and
// height. It returns false when the file is missing or empty, or when the header does not parse.
bool jpegSize(const std::string& path, int& width, int& height)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from parsing as a function declaration. The empty braces are
    // the end-of-stream iterator, so the whole file is read.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // A missing file also reads as empty, so it fails here without creating a decompressor.
    if (bytes.empty())
        return false;
    tjhandle tj = tjInitDecompress();
    int subsampling = 0;
    int colorspace = 0;
    const int rc = tjDecompressHeader3(tj, bytes.data(), bytes.size(), &width, &height,
                                       &subsampling, &colorspace);
    // The handle is freed before the result is returned, on success and on failure alike.
    tjDestroy(tj);
    return rc == 0;
}

} // namespace

// Plays a 2000 ms two-channel file to its end and checks the state sequence, every front frame in
// order, the rear picture count, the pane sizes, the final position, the total sound and every
// text line.
TEST_F(PlayerTest, TwoChannelRecordingPlaysEveryFrameSoundAndLineOnce)
{
    recgen::RecordingSummary summary;
    const std::string path = makeRecording("full.avi", smallOptions(2000), &summary);
    // The watcher is started before the file is opened, so that it catches both the initial
    // stopped state and the change to playing.
    StateWatcher watcher(player);
    openAndPlay(player, path);
    // Waiting for frame 1 first matters because the player still reads stopped until its worker's
    // first pass, so waitStopped alone could return at once.
    ASSERT_TRUE(waitFrame(1));
    ASSERT_TRUE(waitStopped());
    watcher.stop();

    EXPECT_EQ(watcher.states(), (std::vector<int>{kStateStopped, kStatePlaying, kStateStopped}));
    EXPECT_EQ(player.GetChannelCount(), 2);
    EXPECT_EQ(player.GetDuration(), 2000);
    EXPECT_EQ(front.frames(), countingFrom(1, summary.frameCount[0]));
    EXPECT_EQ(rear.count(), summary.frameCount[1]);
    EXPECT_EQ(front.last().width(), 160);
    EXPECT_EQ(rear.last().width(), 80);
    // The position is in milliseconds, at 30 frames a second. For example, 60 frames give 60 *
    // 1000 / 30 = 2000, and 59 frames give 59000 / 30 = 1966 after integer division.
    EXPECT_EQ(player.GetPosition(), summary.frameCount[0] * 1000 / 30);

    // Sound drains after the last picture, so the byte count is only read once nothing is pending.
    // Sound that comes before the first key frame is never played, so the total is the PCM after
    // it.
    ASSERT_TRUE(waitFor([&] { return !player.audioPending(); }));
    EXPECT_EQ(static_cast<int64_t>(player.audioOutput()->bytesPlayed()),
              summary.pcmBytesAfterFirstKey);

    // The lock guards the sink's lines and positions, which the text callback fills, while this
    // test reads them.
    std::lock_guard<std::mutex> lock(text.mutex);
    ASSERT_EQ(text.lines.size(), summary.textLines.size());
    for (size_t i = 0; i < text.lines.size(); ++i) {
        EXPECT_EQ(text.lines[i], summary.textLines[i].text) << "line " << i;
        if (i > 0) {
            // Besides matching the recorded text, each line's position must never go backwards.
            EXPECT_GE(text.positionsMs[i], text.positionsMs[i - 1]) << "line " << i;
        }
    }
}

// Pauses mid-file, checks that picture, frame counter and sound stand still and that seek requests
// are dropped, then checks that Resume plays the rest with no frame repeated or skipped.
TEST_F(PlayerTest, PauseHoldsPictureAndSoundAndResumeGoesOn)
{
    recgen::RecordingSummary summary;
    const std::string path = makeRecording("pause.avi", smallOptions(2000), &summary);
    openAndPlay(player, path);
    // Waiting for frame 15 makes the pause land well inside the file rather than at its start.
    ASSERT_TRUE(waitFrame(15));
    player.Pause();
    ASSERT_TRUE(waitFor([&] { return player.GetState() == kStatePaused; }));
    const int shown = front.count();
    const int frame = player.currentFrame();
    const uint64_t bytes = player.audioOutput()->bytesPlayed();
    // Requests made while paused are dropped.
    player.SkipForward(1);
    player.SeekTime(1500);
    // The 300 ms give a request that was not dropped time to show up in the counter or the
    // pictures.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(front.count(), shown);
    EXPECT_EQ(player.currentFrame(), frame);
    EXPECT_EQ(player.audioOutput()->bytesPlayed(), bytes);
    EXPECT_EQ(player.GetState(), kStatePaused);

    player.Resume();
    ASSERT_TRUE(waitStopped());
    // An unbroken 1..n count also proves that the two requests made while paused had no late
    // effect.
    EXPECT_EQ(front.frames(), countingFrom(1, summary.frameCount[0]));
    ASSERT_TRUE(waitFor([&] { return !player.audioPending(); }));
    EXPECT_EQ(static_cast<int64_t>(player.audioOutput()->bytesPlayed()),
              summary.pcmBytesAfterFirstKey);
}

// One seek scenario. The name becomes part of the file name and of the test name, requestAtFrame
// is the frame to wait for before issuing the request, and request issues it.
struct SeekCase {
    const char* name;
    int requestAtFrame;
    std::function<void(CESVMediaPlayer&)> request;
    // Target frame from the frame counter when the request was carried out.
    std::function<int(int)> target;
};

class PlayerSeekTest : public PlayerTest, public ::testing::WithParamInterface<SeekCase>
{
};

// Finds the single break in the front count, works out the target from the frame shown just before
// it, and checks that the count after the break resumes at target + 1 and runs for the frames from
// the key frame at or after the target to the end.
TEST_P(PlayerSeekTest, LandsOnFirstKeyFrameAtOrAfterTarget)
{
    recgen::RecordingSummary summary;
    const std::string path = makeRecording(std::string("seek_") + GetParam().name + ".avi",
                                           smallOptions(3000), &summary);
    const int total = summary.frameCount[0];
    openAndPlay(player, path);
    // The request goes out once this frame is reached. It may be carried out a few frames later,
    // which is why the target is computed from the frame before the break and not from
    // requestAtFrame.
    ASSERT_TRUE(waitFrame(GetParam().requestAtFrame));
    GetParam().request(player);
    ASSERT_TRUE(waitStopped());

    const std::vector<int> frames = front.frames();
    // Exactly one break in the counting: the seek.
    size_t jump = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i] != frames[i - 1] + 1) {
            // A second break fails the test at once and reports where it happened.
            ASSERT_EQ(jump, 0u) << "second break at " << i;
            jump = i;
        }
    }
    // A jump of 0 would mean no break was found at all, so the seek left no trace in the count.
    ASSERT_GT(jump, 0u);
    // Clamping keeps the target inside the file. For example, skip_backward carried out at frame
    // 20 gives -10, which becomes 0.
    const int target = std::clamp(GetParam().target(frames[jump - 1]), 0, total - 1);
    const int key = keyFrameAtOrAfter(summary, target);
    // The counter starts from the target; the frames up to the key frame are
    // skipped, so the rest of the file follows.
    EXPECT_EQ(std::vector<int>(frames.begin() + static_cast<long>(jump), frames.end()),
              countingFrom(target + 1, total - key));
}

// Six request kinds, each named after its case name by the last lambda.
INSTANTIATE_TEST_SUITE_P(
    Requests, PlayerSeekTest,
    ::testing::Values(SeekCase{"skip_forward", 21, [](CESVMediaPlayer& p) { p.SkipForward(1); },
                               [](int at) {
                                   // One second forward at the 30 frames a second used elsewhere
                                   // in this file.
                                   return at + 30;
                               }},
                      SeekCase{"skip_backward", 45, [](CESVMediaPlayer& p) { p.SkipBackward(1); },
                               [](int at) {
                                   // The request waits for frame 45, so one second back still
                                   // lands past the start of the file.
                                   return at - 30;
                               }},
                      SeekCase{"seek_time", 21, [](CESVMediaPlayer& p) { p.SeekTime(1700); },
                               [](int) {
                                   // 1700 ms at 30 frames a second is 1700 * 30 / 1000 = 51.
                                   return 51;
                               }},
                      SeekCase{"seek_key_frame", 21, [](CESVMediaPlayer& p) { p.SeekTime(1000); },
                               [](int) {
                                   // 1000 ms at 30 frames a second is frame 30.
                                   return 30;
                               }},
                      SeekCase{"seek_start", 30, [](CESVMediaPlayer& p) { p.SeekTime(0); },
                               [](int) {
                                   // A seek to 0 restarts the count from 1.
                                   return 0;
                               }},
                      SeekCase{"skip_before_start", 30,
                               [](CESVMediaPlayer& p) { p.SkipBackward(10); },
                               [](int) {
                                   // Ten seconds back from about frame 30 would be negative, so
                                   // the expected target is 0, the same as seek_start.
                                   return 0;
                               }}),
    [](const ::testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

// A file whose first front frame is not a key frame shows nothing before the first key frame. The
// count still starts at 1; for example, a first key at 30 in a 45-frame file gives pictures 1..15.
// Sound and text are checked as well.
TEST_F(PlayerTest, NonKeyFirstFrameShowsNothingUntilTheKeyFrame)
{
    recgen::RecordingOptions options = smallOptions(1500);
    options.nonKeyFirstFrame = true;
    recgen::RecordingSummary summary;
    const std::string path = makeRecording("nonkey.avi", options, &summary);
    ASSERT_FALSE(summary.frontKeyFrames.empty());
    const int firstKey = summary.frontKeyFrames.front();
    // A first key frame at index 0 would make this test the same as an ordinary file.
    ASSERT_GT(firstKey, 0);
    openAndPlay(player, path);
    ASSERT_TRUE(waitFrame(1));
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(front.frames(), countingFrom(1, summary.frameCount[0] - firstKey));
    ASSERT_TRUE(waitFor([&] { return !player.audioPending(); }));
    EXPECT_EQ(static_cast<int64_t>(player.audioOutput()->bytesPlayed()),
              summary.pcmBytesAfterFirstKey);
    std::lock_guard<std::mutex> lock(text.mutex);
    EXPECT_EQ(text.lines.size(), summary.textLines.size());
}

// A 400 ms file has fewer frames than the player's reserve. Every one of them must still be shown,
// and playback must not wait for a reserve that never fills.
TEST_F(PlayerTest, FewerFramesThanTheReserveAreAllShown)
{
    recgen::RecordingSummary summary;
    const std::string path = makeRecording("short.avi", smallOptions(400), &summary);
    ASSERT_LT(summary.frameCount[0], CESVMediaPlayer::kReserveFrames);
    openAndPlay(player, path);
    // Waiting for the last frame itself shows that the tail is not held back.
    ASSERT_TRUE(waitFrame(summary.frameCount[0]));
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(front.frames(), countingFrom(1, summary.frameCount[0]));
    EXPECT_EQ(rear.count(), summary.frameCount[1]);
}

// For both a file that is not a playable recording and a path that does not exist, opening it over
// a playing good file must stop the player. After that no picture may follow, the duration must be
// 0 and capture must fail.
TEST_F(PlayerTest, UnreadableFileStopsThePlayer)
{
    const std::string good = makeRecording("good.avi", smallOptions(3000));
    const std::string garbage = scratchDir() + "/garbage.avi";
    std::ofstream(garbage) << "RIFF\x10\0\0\0AVI nothing here";
    for (const std::string& bad : {garbage, scratchDir() + "/missing.avi"}) {
        SCOPED_TRACE(bad);
        // The good file is reopened on each round, so each bad path replaces a file that is
        // actually playing.
        openAndPlay(player, good);
        ASSERT_TRUE(waitFrame(25));
        MediaInfo info;
        EXPECT_FALSE(player.ReadIndex(bad, &info));
        // Open reports success here even though ReadIndex failed; the failure shows only in the
        // stopped state and zero duration.
        EXPECT_TRUE(player.Open(bad, &info));
        ASSERT_TRUE(waitStopped());
        const int shown = front.count();
        // The 100 ms wait would reveal any picture still arriving after the stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(front.count(), shown);
        EXPECT_EQ(player.GetDuration(), 0);
        EXPECT_FALSE(player.Capture(0, scratchDir() + "/none.jpg"));
    }
}

TEST_F(PlayerTest, DeclaredSoundThatNeverComesDoesNotHoldThePictureBack)
{
    // A header promising sound with no sound chunk in the file: the picture
    // must go on at the steady pace rather than wait for sound forever.
    recgen::RecordingSummary summary;
    const std::string path = makeRecording("mute.avi", smallOptions(1500), &summary);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    int renamed = 0;
    // Each search starts at the spot just replaced, which now holds the new id, so the loop always
    // moves forward. The replacement has the same length, so every offset in the file stays valid.
    for (const char* id : {"01wb", "02wb"})
        for (size_t at = bytes.find(id); at != std::string::npos; at = bytes.find(id, at)) {
            bytes.replace(at, 4, "99zz");
            ++renamed;
        }
    // Guards that the generated file actually had such chunks, otherwise the test would prove
    // nothing.
    ASSERT_GT(renamed, 0);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    openAndPlay(player, path);
    ASSERT_TRUE(waitFrame(1));
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(front.frames(), countingFrom(1, summary.frameCount[0]));
    // With the chunks renamed, no sound bytes reach the output.
    EXPECT_EQ(player.audioOutput()->bytesPlayed(), 0u);
}

// Opens a one-channel 1000 ms file while a 3000 ms two-channel file is playing. The new file must
// take over at once and play in full, and the rear pane gets nothing more.
TEST_F(PlayerTest, SecondOpenWhilePlayingSwitchesFiles)
{
    recgen::RecordingSummary first;
    recgen::RecordingSummary second;
    const std::string a = makeRecording("first.avi", smallOptions(3000), &first);
    const std::string b = makeRecording("second.avi", smallOptions(1000, false), &second);
    openAndPlay(player, a);
    ASSERT_TRUE(waitFrame(30));
    MediaInfo info;
    ASSERT_TRUE(player.ReadIndex(b, &info));
    player.Open(b, &info);
    // Channel count and duration already reflect the new file right after Open, before any of its
    // frames play.
    EXPECT_EQ(player.GetChannelCount(), 1);
    EXPECT_EQ(player.GetDuration(), 1000);
    // The rear count is taken after the switch; a one-channel file must not add to it.
    const int rearBefore = rear.count();
    ASSERT_TRUE(waitStopped());
    const std::vector<int> frames = front.frames();
    ASSERT_GE(frames.size(), static_cast<size_t>(second.frameCount[0]));
    // Pictures of the first file come earlier in the list, so only the last frameCount entries are
    // compared against the second file's full count.
    const std::vector<int> tail(frames.end() - second.frameCount[0], frames.end());
    EXPECT_EQ(tail, countingFrom(1, second.frameCount[0]));
    EXPECT_EQ(rear.count(), rearBefore);
}

// Capture must fail while stopped or closed, and while paused it must write JPEGs at the coded
// size rather than the pane size.
TEST_F(PlayerTest, CaptureWritesCodedSizeWhilePausedAndFailsWhenStopped)
{
    const std::string path = makeRecording("capture.avi", smallOptions(2000));
    const std::string frontJpeg = scratchDir() + "/capture_front.jpg";
    const std::string rearJpeg = scratchDir() + "/capture_rear.jpg";
    // The old file is removed first, so a file left over from an earlier run cannot make the
    // checks pass.
    std::filesystem::remove(frontJpeg);
    EXPECT_FALSE(player.Capture(0, frontJpeg)); // stopped, nothing open
    // Mirroring is turned on before playback; the sizes checked below stay the same with it on.
    player.SetMirror(0, true);
    openAndPlay(player, path);
    ASSERT_TRUE(waitFrame(25));
    player.Pause();
    ASSERT_TRUE(waitFor([&] { return player.GetState() == kStatePaused; }));
    ASSERT_TRUE(player.Capture(0, frontJpeg));
    ASSERT_TRUE(player.Capture(7, rearJpeg)); // any channel above 0 is the rear
    int width = 0;
    int height = 0;
    ASSERT_TRUE(jpegSize(frontJpeg, width, height));
    // 320x180 is twice the 160x90 front pane, and 160x90 below is twice the 80x45 rear pane, so
    // the JPEG carries the decoded size.
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
    ASSERT_TRUE(jpegSize(rearJpeg, width, height));
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 90);
    // A path into a directory that does not exist makes Capture return false.
    EXPECT_FALSE(player.Capture(0, scratchDir() + "/no/such/dir/x.jpg"));

    player.Close();
    EXPECT_EQ(player.GetState(), kStateStopped);
    EXPECT_FALSE(player.Capture(0, frontJpeg + ".2"));
    // A failed capture after Close must also leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(frontJpeg + ".2"));
}

// A rear pane sized 0x0 gets no pictures. When it is shown again, it resumes only at a rear key
// frame, so the count equals the frames from some key frame to the end. For example, 90 rear
// frames with a key at 60 give 30.
TEST_F(PlayerTest, HiddenTargetDecodesNothingAndResumesAtAKeyFrame)
{
    recgen::RecordingSummary summary;
    const std::string path = makeRecording("hidden.avi", smallOptions(3000), &summary);
    rear.setSize(0, 0);
    openAndPlay(player, path);
    // Frame 35 is reached while the rear is still hidden, so resuming cannot start at the first
    // key frame.
    ASSERT_TRUE(waitFrame(35));
    EXPECT_EQ(rear.count(), 0);
    rear.setSize(80, 45);
    ASSERT_TRUE(waitStopped());
    // Shown again from the rear key frame at 60 at the latest: only whole
    // pictures, never a broken reference chain.
    const int shown = rear.count();
    EXPECT_TRUE(
        std::any_of(summary.rearKeyFrames.begin(), summary.rearKeyFrames.end(),
                    [&](int key) { return key > 0 && shown == summary.frameCount[1] - key; }))
        << shown << " rear pictures after the pane came back";
}

namespace
{
// Reads four bytes as a little-endian value; for example, bytes 10 00 00 00 give 16.
uint32_t readLe32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The inverse of readLe32: it writes the lowest byte first.
void writeLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Puts a chunk too large for the player's read buffer in front of chunk
// `before`, keeping the sizes and the index right.
void insertOversizeChunk(const std::string& path, const recgen::RecordingSummary& summary,
                         size_t before, uint32_t payloadBytes)
{
    // Builds a chunk of an 8-byte header plus payloadBytes of filler. It moves every index offset
    // at or past the insertion point, grows the RIFF and data list sizes by the chunk's size, then
    // splices the chunk in.
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = size_t(summary.chunks[before].offset);
    std::vector<uint8_t> chunk(8 + payloadBytes, 0x5A);
    std::memcpy(chunk.data(), "02tx", 4);
    writeLe32(chunk, 4, payloadBytes);
    const uint32_t added = uint32_t(chunk.size());
    // The four bytes before the list type hold the list size, which counts from the type onward,
    // so the index starts at movi + moviSize. For example, a type at 2000 with size 50000 puts the
    // index at 52000.
    const size_t movi = size_t(summary.moviListType);
    const uint32_t moviSize = readLe32(bytes, movi - 4);
    const size_t indexAt = movi + moviSize;
    // The index must directly follow the data list, or the offsets below would be rewritten in the
    // wrong place.
    ASSERT_EQ(std::memcmp(bytes.data() + indexAt, "idx1", 4), 0);
    // Each index entry takes 16 bytes, and its offset at entry + 8 is relative to the list type,
    // hence movi + offset.
    const uint32_t entries = readLe32(bytes, indexAt + 4) / 16;
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = indexAt + 8 + size_t(i) * 16;
        const uint32_t offset = readLe32(bytes, entry + 8);
        if (movi + offset >= at)
            writeLe32(bytes, entry + 8, offset + added);
    }
    // The RIFF size lives at byte 4, and it grows by the whole chunk, header included.
    writeLe32(bytes, 4, readLe32(bytes, 4) + added);
    writeLe32(bytes, movi - 4, moviSize + added);
    // The insertion comes last because indexAt and the entry positions above were computed on the
    // unshifted bytes; inserting first would move the index by `added`.
    bytes.insert(bytes.begin() + long(at), chunk.begin(), chunk.end());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}
} // namespace

// Makes a 1280x720 file with a high bitrate, so that its first key frame is larger than the
// player's read buffer, and checks that playback still starts at frame 1.
TEST_F(PlayerTest, KeyFrameLargerThanTheReadBufferPlaysFromTheFirstFrame)
{
    recgen::RecordingOptions options = smallOptions(500, false);
    options.frontWidth = 1280;
    options.frontHeight = 720;
    options.detail = recgen::Detail::Road;
    options.frontBitrateKbps = 40000;
    recgen::RecordingSummary summary;
    const std::string path = makeRecording("bigkey.avi", options, &summary);
    const auto firstKey = std::find_if(summary.chunks.begin(), summary.chunks.end(),
                                       [](const recgen::ChunkRecord& c) { return c.keyFrame; });
    ASSERT_NE(firstKey, summary.chunks.end());
    // Guards that the generated key frame really exceeds the buffer; otherwise the test would pass
    // without exercising the large-frame path.
    ASSERT_GT(firstKey->size, uint32_t(CESVMediaPlayer::kReadBufferBytes));
    openAndPlay(player, path);
    ASSERT_TRUE(waitFrame(1));
    ASSERT_TRUE(waitStopped());
    // Pictures this costly may come late on a busy machine and be left out;
    // the first one is always shown.
    const std::vector<int> frames = front.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), 1);
}

// An inserted chunk larger than the player's cap must be skipped. Every front and rear picture and
// every text line must still arrive.
TEST_F(PlayerTest, ChunkPastTheSizeCapIsSkippedNotTakenForTheEnd)
{
    recgen::RecordingSummary summary;
    const std::string path = makeRecording("oversize.avi", smallOptions(1500), &summary);
    // First in the data list, where nothing is queued yet: taking the failed
    // read for the end of the data would stop before the first picture.
    const size_t before = 0;
    // Its payload is 1000 bytes over the cap, so the header alone puts it past the limit.
    insertOversizeChunk(path, summary, before, CESVMediaPlayer::kMaxChunkBytes + 1000);
    openAndPlay(player, path);
    ASSERT_TRUE(waitFrame(1));
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(front.frames(), countingFrom(1, summary.frameCount[0]));
    EXPECT_EQ(rear.count(), summary.frameCount[1]);
    std::lock_guard<std::mutex> lock(text.mutex);
    EXPECT_EQ(text.lines.size(), summary.textLines.size());
}

// One sound format plus the size of each sound chunk the generator writes. Sizes that are not a
// multiple of the sample frame cut samples across chunks.
struct SoundCase {
    int sampleRate;
    int bitsPerSample;
    int channels;
    int chunkBytes;
};

class PlayerSoundTest : public PlayerTest, public ::testing::WithParamInterface<SoundCase>
{
};

// Checks that exactly the sound from the first whole sample frame after the first key frame is
// played, and that the picture count is unaffected.
TEST_P(PlayerSoundTest, EverySampleAfterTheFirstKeyFramePlays)
{
    const SoundCase& c = GetParam();
    recgen::RecordingOptions options = smallOptions(1000, false);
    options.sampleRate = c.sampleRate;
    options.bitsPerSample = c.bitsPerSample;
    options.channels = c.channels;
    options.audioChunkBytes = c.chunkBytes;
    recgen::RecordingSummary summary;
    const std::string path = makeRecording("sound_" + std::to_string(c.sampleRate) + "_" +
                                               std::to_string(c.chunkBytes) + ".avi",
                                           options, &summary);
    openAndPlay(player, path);
    ASSERT_TRUE(waitFrame(1));
    ASSERT_TRUE(waitStopped());
    ASSERT_TRUE(waitFor([&] { return !player.audioPending(); }));
    // Sound starts on a whole sample frame: a chunk cut mid-sample leaves
    // the part before the boundary out.
    const int frameBytes = c.channels * c.bitsPerSample / 8;
    const int64_t before = summary.pcmBytes - summary.pcmBytesAfterFirstKey;
    // Bytes to drop to reach a sample-frame boundary. For example, 16-bit stereo gives frameBytes
    // 4; with before = 10, 10 % 4 = 2 and lead = 2. With before = 8 the outer % turns 4 into 0.
    const int64_t lead = (frameBytes - before % frameBytes) % frameBytes;
    EXPECT_EQ(static_cast<int64_t>(player.audioOutput()->bytesPlayed()),
              summary.pcmBytesAfterFirstKey - lead);
    EXPECT_EQ(front.frames(), countingFrom(1, summary.frameCount[0]));
}

// The 1-byte, 7-byte and 3333-byte chunks split samples across chunks, while the 6400 and 16000
// byte chunks split evenly.
INSTANTIATE_TEST_SUITE_P(Formats, PlayerSoundTest,
                         ::testing::Values(SoundCase{8000, 16, 1, 1}, SoundCase{8000, 8, 1, 6400},
                                           SoundCase{16000, 16, 1, 6400},
                                           SoundCase{22050, 16, 2, 3333}, SoundCase{11025, 8, 2, 7},
                                           SoundCase{48000, 16, 2, 16000}),
                         [](const ::testing::TestParamInfo<SoundCase>& info) {
                             const SoundCase& c = info.param;
                             return std::to_string(c.sampleRate) + "Hz_" +
                                    std::to_string(c.bitsPerSample) + "bit_" +
                                    std::to_string(c.channels) + "ch_" +
                                    std::to_string(c.chunkBytes) + "B";
                         });

TEST_F(PlayerTest, SetVolumeReachesTheOutputAndStopEndsPlayback)
{
    // Each level must reach the output as the exact value paired with it, covering the middle,
    // zero and full levels.
    for (const auto& [level, wave] : {std::pair{50, 0x7FFF7FFFu}, {0, 0u}, {100, 0xFFFFFFFFu}}) {
        player.SetVolume(level);
        EXPECT_EQ(player.audioOutput()->volume(), wave) << level;
    }
    const std::string path = makeRecording("stop.avi", smallOptions(2000));
    openAndPlay(player, path);
    ASSERT_TRUE(waitFrame(5));
    // Stop takes effect before it returns: the state is already stopped, no picture follows within
    // 100 ms, and no sound is pending.
    player.Stop();
    EXPECT_EQ(player.GetState(), kStateStopped);
    const int shown = front.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(front.count(), shown);
    EXPECT_FALSE(player.audioPending());
}

namespace
{
// A pane that takes 200 ms to take each picture, as a machine that cannot
// keep up would.
class SlowTarget : public RecordingTarget
{
public:
    using RecordingTarget::RecordingTarget;
    // Records the picture, then blocks the caller for 200 ms.
    void present(const FrameImage& frame) override
    {
        RecordingTarget::present(frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
};
} // namespace

// Not in the fixture, because it needs its own slow target and keeps the player's default handling
// of late frames, which the fixture turns off. It also has no rear pane.
TEST(PlayerLateFrames, AreLeftOutSoThePictureKeepsUpWithTheSound)
{
    CESVMediaPlayer player;
    SlowTarget front(160, 90, &player);
    player.Init(&front, nullptr);
    recgen::RecordingSummary summary;
    const std::string path = makeRecording("late.avi", smallOptions(2000, false), &summary);
    openAndPlay(player, path);
    // The player reports playing from its worker's first pass; until then it
    // still reads stopped, so wait for a frame before waiting for the end.
    ASSERT_TRUE(waitFor([&] { return player.currentFrame() >= 1; }));
    ASSERT_TRUE(waitFor([&] { return player.GetState() == kStateStopped; }));
    // Every frame is played (the position counts them all), but the ones
    // that came too late for the pane were not handed to it.
    EXPECT_EQ(player.currentFrame(), summary.frameCount[0]);
    EXPECT_GT(front.count(), 0);
    // At 200 ms a picture, a 2000 ms file leaves room for about 10 of its roughly 60 pictures,
    // well under half.
    EXPECT_LT(front.count(), summary.frameCount[0] / 2);
    // Called by hand because there is no TearDown here. It must run before the target declared
    // after the player is destroyed.
    player.Uninit();
}

namespace
{
// A pane asked for its size before every decode, slowly: stands for a
// decoder that takes 20 ms a picture, too slow for 4x.
class SlowDecodeTarget : public RecordingTarget
{
public:
    using RecordingTarget::RecordingTarget;
    // Adds 20 ms before each decode by delaying the size query the player makes first.
    void targetSize(int& width, int& height) const override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        RecordingTarget::targetSize(width, height);
    }
};
} // namespace

TEST(PlayerLateFrames, APaneStillMovesOnWhenEveryPictureIsLate)
{
    CESVMediaPlayer player;
    SlowDecodeTarget front(160, 90, &player);
    player.Init(&front, nullptr);
    // At 4x, frames fall due about every 8 ms (1000 / 30 / 4), well under the 20 ms each decode
    // takes.
    player.SetSpeed(4.0);
    recgen::RecordingSummary summary;
    const std::string path = makeRecording("late4x.avi", smallOptions(3000, false), &summary);
    openAndPlay(player, path);
    ASSERT_TRUE(waitFor([&] { return player.currentFrame() >= 1; }));
    ASSERT_TRUE(waitFor([&] { return player.GetState() == kStateStopped; }));
    // The decoder falls further behind with every picture, so all but the
    // first few are late; about 1.8 s of decoding still shows several.
    EXPECT_EQ(player.currentFrame(), summary.frameCount[0]);
    EXPECT_GE(front.count(), 5);
    EXPECT_LT(front.count(), summary.frameCount[0] / 2);
    player.Uninit();
}

namespace
{
// Copies widthStep * height bytes, row padding included, so two images compare equal only if their
// strides match too. A picture with no data gives an empty vector.
std::vector<uint8_t> pixelsOf(const FrameImage& image)
{
    const uint8_t* data = image.imageData();
    if (!data)
        return {};
    return {data, data + static_cast<size_t>(image.widthStep()) * image.height()};
}

// Every front picture of the file at the pane's size, decoded in order from
// the first frame by a decoder of its own: what a step must show.
std::vector<std::vector<uint8_t>> picturesInOrder(const std::string& path,
                                                  const recgen::RecordingSummary& summary,
                                                  int width, int height)
{
    // Decodes every non-empty front chunk in file order into a fresh image of the given size.
    // Entry i is the picture for player frame i + 1.
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    CFFMH264_Decoder decoder;
    EXPECT_TRUE(decoder.Open());
    std::vector<std::vector<uint8_t>> pictures;
    for (const recgen::ChunkRecord& chunk : summary.chunks) {
        if (chunk.channel != 0 || chunk.size == 0)
            continue;
        // The payload starts after the chunk's 8-byte header.
        const auto* payload = reinterpret_cast<const uint8_t*>(bytes.data() + chunk.offset + 8);
        FrameImage image(width, height);
        EXPECT_TRUE(DecodeToImage(decoder, payload, static_cast<int>(chunk.size), image));
        pictures.push_back(pixelsOf(image));
    }
    return pictures;
}
} // namespace

// While paused, steps forward and back must move the frame counter by exactly their count and show
// only the target's picture, including across a key frame. Resuming must then continue from the
// stepped frame.
TEST_F(PlayerTest, FrameStepsWhilePausedShowOnlyTheTargetAndPlayingGoesOnFromIt)
{
    recgen::RecordingSummary summary;
    recgen::RecordingOptions options = smallOptions(3000);
    options.detail = recgen::Detail::Road;
    const std::string path = makeRecording("step.avi", options, &summary);
    ASSERT_GE(summary.frontKeyFrames.size(), 2u);
    const int secondKey = summary.frontKeyFrames[1];
    openAndPlay(player, path);
    // Pausing five frames past the second key frame gives the first steps room before they reach
    // it.
    ASSERT_TRUE(waitFrame(secondKey + 5));
    // A step requested during playback is refused.
    EXPECT_FALSE(player.StepFrame(1)) << "steps only while paused";
    player.Pause();
    ASSERT_TRUE(waitFor([&] { return player.GetState() == kStatePaused; }));

    const int frame = player.currentFrame();
    const int shown = front.count();
    const std::vector<uint8_t> picture = pixelsOf(front.last());
    ASSERT_TRUE(player.StepFrame(1));
    EXPECT_EQ(player.currentFrame(), frame + 1);
    EXPECT_NE(pixelsOf(front.last()), picture);
    ASSERT_TRUE(player.StepFrame(-1));
    EXPECT_EQ(player.currentFrame(), frame);
    // Two steps add exactly two shown pictures, whatever was decoded on the way.
    EXPECT_EQ(front.count(), shown + 2) << "frames decoded on the way are not shown";
    EXPECT_EQ(pixelsOf(front.last()), picture);

    // Back across a key frame decodes from the one before it; forward again
    // from there goes on reading, and lands on the same picture.
    ASSERT_TRUE(player.StepFrame(secondKey + 1 - frame));
    ASSERT_EQ(player.currentFrame(), secondKey + 1);
    const std::vector<uint8_t> atKey = pixelsOf(front.last());
    ASSERT_TRUE(player.StepFrame(-1));
    EXPECT_EQ(player.currentFrame(), secondKey);
    ASSERT_TRUE(player.StepFrame(1));
    EXPECT_EQ(player.currentFrame(), secondKey + 1);
    EXPECT_EQ(pixelsOf(front.last()), atKey);

    // Playing goes on with the next frame and ends on the last.
    const int stepped = front.count();
    player.Resume();
    ASSERT_TRUE(waitStopped());
    const std::vector<int> frames = front.frames();
    const std::vector<int> after(frames.begin() + stepped, frames.end());
    // Counts from the frame after secondKey + 1 to the end, which is frameCount - secondKey - 1
    // frames.
    EXPECT_EQ(after, countingFrom(secondKey + 2, summary.frameCount[0] - secondKey - 1));
}

// At 2x no sound is played or queued. After a return to 1x, the sound that is heard must be the
// rest of the recording from the paused picture on, and the pictures must continue from there.
TEST_F(PlayerTest, AwayFromOneXNothingIsHeardAndBackAtOneXTheSoundStartsAtThePicture)
{
    recgen::RecordingSummary summary;
    const recgen::RecordingOptions options = smallOptions(3000, false);
    const std::string path = makeRecording("speed.avi", options, &summary);
    player.SetSpeed(2.0);
    EXPECT_EQ(player.speed(), 2.0);
    openAndPlay(player, path);
    ASSERT_TRUE(waitFrame(30));
    player.Pause();
    ASSERT_TRUE(waitFor([&] { return player.GetState() == kStatePaused; }));
    // Nothing was heard at 2x, and nothing was left queued to play after the pause.
    EXPECT_EQ(player.audioOutput()->bytesPlayed(), 0u);
    EXPECT_FALSE(player.audioPending());

    const int frame = player.currentFrame();
    const int shown = front.count();
    player.SetSpeed(1.0);
    player.Resume();
    ASSERT_TRUE(waitStopped());
    ASSERT_TRUE(waitFor([&] { return !player.audioPending(); }));
    // The clock stood between the last picture shown and the next one: the
    // sound heard is the rest of the recording from there, none skipped and
    // none played twice.
    const int64_t bytesPerSecond =
        options.sampleRate * options.channels * options.bitsPerSample / 8;
    const int rate = player.frameRate(0);
    auto bytesAtFrame = [&](int index) {
        // The byte offset of a frame's time, with the milliseconds rounded down first. For
        // example, at 30 frames a second and 16000 bytes a second, index 30 gives 1000 ms and
        // 16000 bytes.
        return index * 1000 / rate * bytesPerSecond / 1000;
    };
    const auto heard = static_cast<int64_t>(player.audioOutput()->bytesPlayed());
    // The range runs from the rest of the sound after frame index `frame` (allowing 2 bytes for
    // rounding) to the rest after frame - 1.
    EXPECT_GE(heard, summary.pcmBytes - bytesAtFrame(frame) - 2);
    EXPECT_LE(heard, summary.pcmBytes - bytesAtFrame(frame - 1));
    const std::vector<int> frames = front.frames();
    EXPECT_EQ(std::vector<int>(frames.begin() + shown, frames.end()),
              countingFrom(frame + 1, summary.frameCount[0] - frame));
}

// Each step must show the exact picture an independent decoder produces for its frame: across a
// key frame, after a seek, after a pause long enough to let the worker decode ahead, and in a
// second file with the same frame numbers.
TEST_F(PlayerTest, StepsShowTheirFramesPictureAcrossKeyFramesAfterASeekAndInAnotherFile)
{
    recgen::RecordingOptions options = smallOptions(3000);
    options.detail = recgen::Detail::Road;
    recgen::RecordingSummary first;
    const std::string firstPath = makeRecording("step_pictures_1.avi", options, &first);
    options.seed = 2;
    recgen::RecordingSummary second;
    const std::string secondPath = makeRecording("step_pictures_2.avi", options, &second);
    ASSERT_GE(first.frontKeyFrames.size(), 3u);
    const auto firstPictures = picturesInOrder(firstPath, first, 160, 90);
    const auto secondPictures = picturesInOrder(secondPath, second, 160, 90);
    // The two files must differ at the same frame, or a picture left over from the first file
    // could pass as the second's.
    ASSERT_NE(firstPictures[20], secondPictures[20]);

    // Pauses a few frames past a key frame, then steps back over it and
    // forward again; every step shows its own frame's picture. Stepping a
    // while after the pause takes the pictures the paused worker decoded.
    auto stepAroundKey = [&](int key, const std::vector<std::vector<uint8_t>>& pictures,
                             std::chrono::milliseconds afterPause) {
        ASSERT_TRUE(waitFrame(key + 4));
        player.Pause();
        ASSERT_TRUE(waitFor([&] { return player.GetState() == kStatePaused; }));
        std::this_thread::sleep_for(afterPause);
        const int start = player.currentFrame();
        // Eight steps back, three forward and one back: a net of -6, which is checked after the
        // loop.
        for (int frames : {-1, -1, -1, -1, -1, -1, -1, -1, 1, 1, 1, -1}) {
            const int expected = player.currentFrame() + frames;
            ASSERT_TRUE(player.StepFrame(frames));
            ASSERT_EQ(player.currentFrame(), expected);
            // Frames count from 1 and pictures from 0, hence expected - 1.
            EXPECT_EQ(pixelsOf(front.last()), pictures[static_cast<size_t>(expected - 1)])
                << "frame " << expected - 1;
        }
        EXPECT_EQ(player.currentFrame(), start - 6);
        EXPECT_LT(player.currentFrame(), key) << "the steps crossed the key frame";
    };
    openAndPlay(player, firstPath);
    stepAroundKey(first.frontKeyFrames[1], firstPictures, std::chrono::milliseconds(0));

    // After a seek the steps go from the new place.
    player.Resume();
    const int thirdKey = first.frontKeyFrames[2];
    // The seek waits until the player is running, because requests made while paused are dropped.
    ASSERT_TRUE(waitFor([&] { return player.isRunning(); }));
    // The key frame's time in milliseconds, from its frame index and the front frame rate.
    player.SeekTime(thirdKey * 1000 / player.frameRate(0));
    // Waiting until no seek is pending keeps waitFrame inside stepAroundKey from seeing frames
    // from before the seek.
    ASSERT_TRUE(waitFor([&] { return !player.seekPending(); }));
    stepAroundKey(thirdKey, firstPictures, std::chrono::milliseconds(500));

    // Another file with the same frame numbers shows its own pictures.
    openAndPlay(player, secondPath);
    stepAroundKey(second.frontKeyFrames[1], secondPictures, std::chrono::milliseconds(0));
}
