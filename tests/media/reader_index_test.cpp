// The frame table: counted from the index chunk, or rebuilt from the data
// list when a camera left the index missing, short or wrong.

#include "media/AviExtractor.h"
#include "tests/media/reader_avi_bytes.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace avibytes;

namespace
{

// Every expected entry in m_frameOffsets carries this top bit, and the seek test strips it with
// 0x7FFFFFFF to get the plain offset back, so offsets are only usable below 2^31.
constexpr uint32_t kMark = 0x80000000u;

// Turns plain data offsets into the form the reader reports: each is cut to 32 bits and then given
// the top bit, so 0x1234 becomes 0x80001234.
std::vector<uint32_t> marked(const std::vector<int64_t>& offsets)
{
    std::vector<uint32_t> out;
    for (int64_t o : offsets)
        out.push_back(static_cast<uint32_t>(o) | kMark);
    return out;
}

// Four streams but only two video channels: the front gets three "00dc" chunks and the rear two
// "01dc", which gives the expected counts of 3 and 2.
Layout mixedLayout()
{
    Layout l;
    l.streams = {videoStream(), videoStream(), audioStream(), textStream()};
    l.chunks = {{"00dc", videoPayload(0x67, 30)},
                {"01dc", videoPayload(0x67, 21)},
                {"02wb", filled(1600)},
                {"03tx", {'M', 0x80, 0x80, 0x80}},
                {"00dc", videoPayload(0x41, 17), 0},
                {"01dc", videoPayload(0x41, 12), 0},
                {"03tx", {'G', '$', 'G', 'P', 'R'}},
                {"00dc", videoPayload(0x41, 9), 0}};
    return l;
}

// b.chunkOffsets runs parallel to l.chunks, so this keeps only the front chunks' offsets in file
// order; for mixedLayout that is chunks 0, 4 and 7.
std::vector<int64_t> frontOffsets(const Layout& l, const Built& b)
{
    std::vector<int64_t> out;
    for (size_t i = 0; i < l.chunks.size(); ++i)
        if (l.chunks[i].id == "00dc")
            out.push_back(b.chunkOffsets[i]);
    return out;
}

// A fresh reader for each call; the reader must be closed again whether the read succeeds or
// fails, and the info is returned even on failure so callers can check what is left in it.
MediaInfo readIndex(const std::string& path, bool expectOk = true)
{
    CAVIExtractor reader;
    MediaInfo info;
    EXPECT_EQ(ReadMediaIndex(reader, path, info), expectOk) << path;
    EXPECT_FALSE(reader.isOpen());
    return info;
}

TEST(IndexTest, CountsVideoEntriesOnly)
{
    const Layout l = mixedLayout();
    const Built b = build(l);
    const MediaInfo info = readIndex(writeFile("mixed.avi", b.bytes));
    EXPECT_EQ(info.m_frameRate[0], 30);
    EXPECT_EQ(info.m_frameRate[1], 30);
    // "00dc" without a key-frame flag still counts; audio and text do not.
    EXPECT_EQ(info.m_frameCount[0], 3);
    EXPECT_EQ(info.m_frameCount[1], 2);
    EXPECT_EQ(*info.m_frameOffsets, marked(frontOffsets(l, b)));
    EXPECT_FALSE(info.m_indexRebuilt);
}

// The name becomes the file name and the test name, damage edits the built bytes in place, and
// rebuilt is the m_indexRebuilt value the reader must report.
struct DamageCase {
    const char* name;
    std::function<void(Built&)> damage;
    bool rebuilt;
};

class IndexDamageTest : public ::testing::TestWithParam<DamageCase>
{
};

// Whatever happened to the index, the frames in the data list are found.
TEST_P(IndexDamageTest, FramesStillFound)
{
    const Layout l = mixedLayout();
    Built b = build(l);
    // Every damage touches only the index chunk, the bytes after it or the two size fields, so the
    // offsets recorded by build() still describe the data list.
    GetParam().damage(b);
    const MediaInfo info =
        readIndex(writeFile(std::string("damage-") + GetParam().name + ".avi", b.bytes));
    EXPECT_EQ(info.m_frameCount[0], 3);
    EXPECT_EQ(info.m_frameCount[1], 2);
    EXPECT_EQ(*info.m_frameOffsets, marked(frontOffsets(l, b)));
    EXPECT_EQ(info.m_indexRebuilt, GetParam().rebuilt);
}

// Index entries begin 8 bytes past indexAt and are 16 bytes each, with the offset at +8; so
// half-the-entries declares 64 bytes, which is four of the eight entries, offset-past-data
// rewrites the fifth entry's offset and offset-points-elsewhere the first's.
const DamageCase kDamage[] = {
    {"intact", [](Built&) {}, false},
    {"missing", [](Built& b) { b.bytes.resize(b.indexAt); }, true},
    {"cut-inside-entries", [](Built& b) { b.bytes.resize(b.indexAt + 8 + 40); }, true},
    {"cut-inside-header", [](Built& b) { b.bytes.resize(b.indexAt + 5); }, true},
    {"not-an-index",
     [](Built& b) {
         // Spoils the chunk id so the chunk no longer reads as an index, while its size and
         // entries stay as written.
         b.bytes[b.indexAt] = 'J';
         b.bytes[b.indexAt + 1] = 'U';
     },
     true},
    {"no-entries",
     [](Built& b) {
         // Keeps only the 8-byte header, then declares zero bytes of entries.
         b.bytes.resize(b.indexAt + 8);
         patch32(b.bytes, b.indexAt + 4, 0);
     },
     true},
    {"half-the-entries", [](Built& b) { patch32(b.bytes, b.indexAt + 4, 4 * 16); }, true},
    {"offset-past-data", [](Built& b) { patch32(b.bytes, b.indexAt + 8 + 4 * 16 + 8, 0x7FFFFF00); },
     true},
    {"offset-points-elsewhere", [](Built& b) { patch32(b.bytes, b.indexAt + 8 + 8, 2); }, true},
    {"garbage-entries",
     [](Built& b) {
         // The header is left intact, but every entry byte becomes the low byte of i*37, so no
         // entry matches a chunk.
         for (int64_t i = b.indexAt + 8; i < static_cast<int64_t>(b.bytes.size()); ++i)
             b.bytes[i] = static_cast<uint8_t>(i * 37);
     },
     true},
    {"file-offsets",
     [](Built& b) {
         // Some writers count from the start of the file.
         const int64_t base = b.dataStart - 4;
         for (int64_t e = b.indexAt + 8; e < static_cast<int64_t>(b.bytes.size()); e += 16) {
             // Reads the entry's stored offset as a little-endian 32-bit value.
             const uint32_t rel = b.bytes[e + 8] | b.bytes[e + 9] << 8 | b.bytes[e + 10] << 16 |
                                  b.bytes[e + 11] << 24;
             // The rebuilt flag stays false here, so offsets counted from the start of the file
             // must be accepted as a valid index.
             patch32(b.bytes, e + 8, static_cast<uint32_t>(rel + base));
         }
     },
     false},
    {"sizes-left-zero",
     [](Built& b) {
         // Even with the index intact, zero RIFF and data list sizes are expected to make the
         // reader rebuild the table.
         patch32(b.bytes, b.riffSizeAt, 0);
         patch32(b.bytes, b.moviSizeAt, 0);
     },
     true},
    {"sizes-zero-no-index",
     [](Built& b) {
         b.bytes.resize(b.indexAt);
         patch32(b.bytes, b.riffSizeAt, 0);
         patch32(b.bytes, b.moviSizeAt, 0);
     },
     true},
    {"trailing-zeros-after-power-loss",
     [](Built& b) {
         // The index is gone and the data list claims zero bytes, and then 4096 zero bytes follow
         // the last chunk; these must not add frames.
         b.bytes.resize(b.indexAt);
         patch32(b.bytes, b.moviSizeAt, 0);
         b.bytes.resize(b.bytes.size() + 4096, 0);
     },
     true},
};

// The case name goes through testName to form each test's name.
INSTANTIATE_TEST_SUITE_P(Files, IndexDamageTest, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return testName(info.param.name); });

TEST(IndexTest, NotAnAviFileFails)
{
    const MediaInfo info = readIndex(writeFile("text.avi", {'h', 'e', 'l', 'l', 'o'}), false);
    EXPECT_EQ(info.m_frameCount[0], 0);
    // Asserted first because the next line dereferences it: even a failed read leaves an empty
    // table rather than none.
    ASSERT_TRUE(info.m_frameOffsets);
    EXPECT_TRUE(info.m_frameOffsets->empty());
}

// Generated recordings, every index mode, with and without the rear camera.
struct ModeCase {
    recgen::IndexMode mode;
    bool rear;
    bool zeroSizes;
};

class GeneratedIndexTest : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(GeneratedIndexTest, MatchesWhatWasWritten)
{
    const ModeCase c = GetParam();
    recgen::RecordingOptions o = smallRecording();
    o.index = c.mode;
    o.rear = c.rear;
    o.zeroSizes = c.zeroSizes;
    recgen::RecordingSummary s;
    // The mode number, -d or -f for rear or front only, and -z for zeroed sizes give each case its
    // own file.
    const std::string path =
        generate("mode-" + std::to_string(static_cast<int>(c.mode)) + (c.rear ? "-d" : "-f") +
                     (c.zeroSizes ? "-z" : "") + ".avi",
                 o, s);
    ASSERT_FALSE(path.empty());
    const MediaInfo info = readIndex(path);
    EXPECT_EQ(info.m_frameCount[0], s.frameCount[0]);
    EXPECT_EQ(info.m_frameCount[1], s.frameCount[1]);
    // The rear rate is 30 only when a rear stream was written; without one it stays 0.
    EXPECT_EQ(info.m_frameRate[1], c.rear ? 30 : 0);
    EXPECT_EQ(*info.m_frameOffsets, marked(s.frontOffsets));
    // Only a full index with true sizes is used as it stands; Full with zeroed sizes is still
    // rebuilt, just like the sizes-left-zero damage case.
    EXPECT_EQ(info.m_indexRebuilt, c.mode != recgen::IndexMode::Full || c.zeroSizes);
}

INSTANTIATE_TEST_SUITE_P(Modes, GeneratedIndexTest,
                         ::testing::Values(ModeCase{recgen::IndexMode::Full, true, false},
                                           ModeCase{recgen::IndexMode::Full, false, false},
                                           ModeCase{recgen::IndexMode::Missing, true, false},
                                           ModeCase{recgen::IndexMode::Partial, true, false},
                                           ModeCase{recgen::IndexMode::CutShort, false, false},
                                           ModeCase{recgen::IndexMode::Missing, true, true},
                                           ModeCase{recgen::IndexMode::Full, false, true}));

class TruncatedTest : public ::testing::TestWithParam<double>
{
};

// A recording cut anywhere reports the frames it still holds, and playing
// it hands out exactly those chunks.
TEST_P(TruncatedTest, ReportsTheFramesItHolds)
{
    recgen::RecordingOptions o = smallRecording();
    o.rear = true;
    o.keepFraction = GetParam();
    recgen::RecordingSummary s;
    const std::string path =
        generate("cut-" + std::to_string(static_cast<int>(GetParam() * 1000)) + ".avi", o, s);
    ASSERT_FALSE(path.empty());
    const MediaInfo info = readIndex(path);
    const int front = s.completeFrames(0);
    EXPECT_EQ(info.m_frameCount[0], front);
    EXPECT_EQ(info.m_frameCount[1], s.completeFrames(1));
    // A cut recording is always expected to be rebuilt from the data list.
    EXPECT_TRUE(info.m_indexRebuilt);
    EXPECT_EQ(*info.m_frameOffsets,
              marked(std::vector<int64_t>(s.frontOffsets.begin(), s.frontOffsets.begin() + front)));

    CAVIExtractor reader;
    ASSERT_GT(reader.Open(path), 0);
    // size works both ways: it is set to the buffer's capacity before each call and holds the
    // payload size after it, which is why it is reset at the end of each loop.
    std::vector<uint8_t> buf(409600);
    int frontRead = 0;
    size_t chunks = 0;
    char id[5];
    int size = static_cast<int>(buf.size());
    testing::internal::CaptureStdout();
    // Chunks are matched in order against the summary, so the reader may neither skip a chunk nor
    // invent one before the cut.
    while (reader.ParseMedia(id, buf.data(), size) >= 0) {
        // Asserted before indexing s.chunks, so an extra chunk fails the test instead of reading
        // past the vector.
        ASSERT_LT(chunks, s.chunks.size());
        EXPECT_STREQ(id, s.chunks[chunks].id);
        EXPECT_EQ(size, static_cast<int>(s.chunks[chunks].size));
        frontRead += std::string(id) == "00dc";
        ++chunks;
        size = static_cast<int>(buf.size());
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(frontRead, front);
}

INSTANTIATE_TEST_SUITE_P(Fractions, TruncatedTest, ::testing::Values(0.93, 0.5, 0.21, 0.02));

TEST(IndexTest, SeekingLandsOnKeyFramesWhereTheyWereWritten)
{
    recgen::RecordingOptions o = smallRecording();
    // With a first frame that is not a key frame, the first key frame must come after index 0,
    // which the last check confirms.
    o.nonKeyFirstFrame = true;
    o.durationMs = 3000;
    recgen::RecordingSummary s;
    const std::string path = generate("keys.avi", o, s);
    ASSERT_FALSE(path.empty());
    const MediaInfo info = readIndex(path);
    ASSERT_EQ(info.m_frameCount[0], s.frameCount[0]);
    CAVIExtractor reader;
    ASSERT_GT(reader.Open(path), 0);
    std::vector<uint8_t> buf(409600);
    std::vector<int> keys;
    for (int i = 0; i < info.m_frameCount[0]; ++i) {
        const uint32_t offset = (*info.m_frameOffsets)[i] & 0x7FFFFFFFu;
        ASSERT_EQ(reader.SeekTo(offset), 0);
        char id[5];
        int size = static_cast<int>(buf.size());
        // After SeekTo, ParseMedia must return the very offset sought, so each table entry points
        // at a chunk header.
        ASSERT_EQ(reader.ParseMedia(id, buf.data(), size), offset);
        ASSERT_STREQ(id, "00dc");
        ASSERT_GT(size, 4);
        // The fifth byte is the first NAL header: SPS for key frames.
        if (buf[4] != 0x41)
            keys.push_back(i);
        EXPECT_TRUE(buf[4] == 0x41 || buf[4] == 0x67) << i;
    }
    EXPECT_EQ(keys, s.frontKeyFrames);
    ASSERT_FALSE(keys.empty());
    EXPECT_GT(keys.front(), 0);
}

TEST(IndexTest, OtherWritersHeadersAndRates)
{
    recgen::RecordingOptions o = smallRecording();
    o.foreignChunks = true;
    o.rear = true;
    // 30000/1001 is about 29.97 frames a second, and both channels are expected to report it cut
    // down to 29.
    o.videoRate = 30000;
    o.videoScale = 1001;
    recgen::RecordingSummary s;
    const std::string path = generate("foreign.avi", o, s);
    ASSERT_FALSE(path.empty());
    CAVIExtractor reader;
    MediaInfo info;
    ASSERT_TRUE(ReadMediaIndex(reader, path, info));
    EXPECT_EQ(info.m_frameRate[0], 29);
    EXPECT_EQ(info.m_frameRate[1], 29);
    EXPECT_EQ(info.m_frameCount[0], s.frameCount[0]);
    EXPECT_EQ(reader.audioFormat().samplesPerSec, 8000u);
    EXPECT_EQ(reader.audioFormat().bitsPerSample, 16);
    // The foreign chunks must not force a rebuild when the index is whole.
    EXPECT_FALSE(info.m_indexRebuilt);
}

} // namespace
