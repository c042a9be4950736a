// Reading data chunks: pad bytes, the caller's buffer size, sample types,
// seeking, and chunks cut off by the end of the file.

#include "media/AviExtractor.h"
#include "tests/media/reader_avi_bytes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace avibytes;

namespace
{

// Payload sizes 5, 6, 3, 9, 1 and 8 make four chunks carry a pad byte, and a JUNK chunk and
// out-of-order stream numbers sit among them.
Layout oddSizes()
{
    Layout l;
    l.streams = {videoStream(), videoStream(), audioStream(), textStream()};
    l.chunks = {{"00dc", videoPayload(0x67, 5)}, {"02wb", filled(6, 0x11)},
                {"03tx", {'M', 0x81, 0x7F}},     {"01dc", videoPayload(0x41, 9)},
                {"JUNK", filled(1, 0x22)},       {"00dc", videoPayload(0x41, 8)}};
    return l;
}

TEST(ChunkTest, OddSizesSkipTheirPadByte)
{
    const Layout l = oddSizes();
    const Built b = build(l);
    CAVIExtractor reader;
    ASSERT_GT(reader.Open(writeFile("odd.avi", b.bytes)), 0);
    // Each read returns the chunk's absolute offset and sets size to the payload length without
    // its pad byte, so every pad must have been stepped over for the next offset to match.
    for (size_t i = 0; i < l.chunks.size(); ++i) {
        char id[5];
        uint8_t buf[64];
        // size goes in as the buffer's capacity and comes back as the payload length.
        int size = sizeof buf;
        ASSERT_EQ(reader.ParseMedia(id, buf, size), b.chunkOffsets[i]) << i;
        EXPECT_STREQ(id, l.chunks[i].id.c_str());
        ASSERT_EQ(size, static_cast<int>(l.chunks[i].payload.size()));
        EXPECT_TRUE(std::equal(buf, buf + size, l.chunks[i].payload.begin()));
    }
    // Reading runs on into the index chunk, then reaches the end.
    char id[5];
    // The index holds six 16-byte entries, 96 bytes in all, so 4096 bytes is room enough.
    std::vector<uint8_t> big(4096);
    int size = static_cast<int>(big.size());
    EXPECT_EQ(reader.ParseMedia(id, big.data(), size), b.indexAt);
    EXPECT_STREQ(id, "idx1");
    size = static_cast<int>(big.size());
    // LogCapture collects the reader's log, where the failure message must appear while standard
    // output stays empty.
    LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(reader.ParseMedia(id, big.data(), size), -1);
    EXPECT_EQ(log.text(), "Read Header Failed\n");
    // Standard output belongs to the program using the reader.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Reaching the end of the file does not count as a skipped chunk.
    EXPECT_FALSE(reader.lastChunkSkipped());
}

// payload is the chunk's unpadded size, capacity the size passed in, and fits whether the read
// should succeed.
struct BufferCase {
    size_t payload;
    int capacity;
    bool fits;
};

class BufferRuleTest : public ::testing::TestWithParam<BufferCase>
{
};

// The payload and its pad byte must fit; a chunk that does not is stepped
// over, reported, and the next chunk still reads.
TEST_P(BufferRuleTest, PaddedSizeMustFit)
{
    const BufferCase c = GetParam();
    Layout l;
    l.streams = {videoStream()};
    l.chunks = {{"00dc", videoPayload(0x67, c.payload)}, {"03tx", {'M', 1, 2, 3}}};
    const Built b = build(l);
    CAVIExtractor reader;
    ASSERT_GT(reader.Open(writeFile("buffer-" + std::to_string(c.payload) + "-" +
                                        std::to_string(c.capacity) + ".avi",
                                    b.bytes)),
              0);
    // Sixteen guard bytes of 0xEE past the capacity reveal any write beyond it.
    std::vector<uint8_t> buf(c.capacity + 16, 0xEE);
    char id[5];
    int size = c.capacity;
    LogCapture log;
    testing::internal::CaptureStdout();
    const int64_t at = reader.ParseMedia(id, buf.data(), size);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string out = log.text();
    if (c.fits) {
        EXPECT_EQ(at, b.chunkOffsets[0]);
        EXPECT_EQ(size, static_cast<int>(c.payload));
        // Nothing is written beyond the capacity.
        EXPECT_EQ(buf[c.capacity], 0xEE);
    } else {
        EXPECT_EQ(at, -1);
        // The message compares the capacity with the unpadded size, so the 99-in-99 case reads
        // "Wrong Size 99 < 99" even though 99 bytes alone would fit.
        EXPECT_EQ(out, "Wrong Size " + std::to_string(c.capacity) + " < " +
                           std::to_string(c.payload) + "\n");
        EXPECT_TRUE(reader.lastChunkSkipped());
    }
    // With the full buffer the next read lands on the text chunk, which shows that a refused chunk
    // was stepped over rather than left half read.
    size = static_cast<int>(buf.size());
    EXPECT_EQ(reader.ParseMedia(id, buf.data(), size), b.chunkOffsets[1]);
    EXPECT_STREQ(id, "03tx");
}

// An odd 99-byte payload needs 100 bytes with its pad, so a capacity of 100 fits and 99 does not;
// 8 bytes into a zero-size buffer is refused too.
INSTANTIATE_TEST_SUITE_P(Sizes, BufferRuleTest,
                         ::testing::Values(BufferCase{100, 100, true}, BufferCase{99, 100, true},
                                           BufferCase{99, 99, false}, BufferCase{101, 100, false},
                                           BufferCase{100, 99, false}, BufferCase{8, 0, false}));

TEST(ChunkTest, ReadSampleClassifiesChunks)
{
    Layout l;
    l.streams = {videoStream(), videoStream(), audioStream(), textStream()};
    // 05dc names a stream the header does not list and is still expected as a rear video sample.
    l.chunks = {{"00dc", videoPayload(0x67, 10)},
                {"01dc", videoPayload(0x67, 10)},
                {"05dc", videoPayload(0x41, 10)},
                {"02wb", filled(4)},
                {"03tx", {'G', '$'}},
                {"JUNK", filled(4)}};
    const Built b = build(l);
    CAVIExtractor reader;
    ASSERT_GT(reader.Open(writeFile("types.avi", b.bytes)), 0);
    // Eight reads for six chunks: the seventh returns the idx1 chunk and the eighth hits the end
    // of the file, and both count as other.
    const int expected[] = {kSampleFront,
                            kSampleRear,
                            kSampleRear,
                            kSampleAudio,
                            kSampleText,
                            kSampleOther,
                            kSampleOther /* idx1 */,
                            kSampleOther};
    LogCapture log;
    testing::internal::CaptureStdout();
    for (int want : expected) {
        uint8_t buf[1024];
        int size = sizeof buf;
        EXPECT_EQ(reader.ReadSample(buf, size), want);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string out = log.text();
    // The log records each chunk's id and size and, for the read at the end, the failed parse.
    EXPECT_NE(out.find("header = 00dc, size = 10\n"), std::string::npos);
    EXPECT_NE(out.find("m_aviExtractor.ParseMedia failed\n"), std::string::npos);
}

TEST(ChunkTest, SeekToAChunkAndSkipBytes)
{
    const Layout l = oddSizes();
    const Built b = build(l);
    CAVIExtractor reader;
    ASSERT_GT(reader.Open(writeFile("seek.avi", b.bytes)), 0);
    char id[5];
    uint8_t buf[64];
    int size = sizeof buf;
    // SeekTo returns 0 on success, and the next read starts at that chunk.
    EXPECT_EQ(reader.SeekTo(b.chunkOffsets[5]), 0);
    EXPECT_EQ(reader.ParseMedia(id, buf, size), b.chunkOffsets[5]);
    EXPECT_STREQ(id, "00dc");
    EXPECT_EQ(reader.SeekTo(b.chunkOffsets[1]), 0);
    // SkipBytes moves relative to the current position: from chunk 1 it passes the audio chunk and
    // the text chunk with its pad byte to reach chunk 3.
    reader.SkipBytes(b.chunkOffsets[3] - b.chunkOffsets[1]);
    EXPECT_EQ(reader.Tell(), b.chunkOffsets[3]);
    size = sizeof buf;
    EXPECT_EQ(reader.ParseMedia(id, buf, size), b.chunkOffsets[3]);
    EXPECT_STREQ(id, "01dc");
    // A negative offset is refused, while one past the end is accepted and only the next read
    // fails.
    EXPECT_EQ(reader.SeekTo(-5), -1);
    // Past the end: the next read reports the end of the data.
    EXPECT_EQ(reader.SeekTo(static_cast<int64_t>(b.bytes.size()) + 100), 0);
    size = sizeof buf;
    testing::internal::CaptureStdout();
    EXPECT_EQ(reader.ParseMedia(id, buf, size), -1);
    // The captured text is discarded; only the return value is checked.
    testing::internal::GetCapturedStdout();
}

TEST(ChunkTest, ChunkCutByEndOfFileIsNotHandedOut)
{
    Layout l;
    l.streams = {videoStream()};
    l.chunks = {{"00dc", videoPayload(0x67, 40)}, {"00dc", videoPayload(0x41, 40)}};
    l.withIndex = false;
    Built b = build(l);
    // Keeps the second chunk's 8-byte header and 20 of its 40 payload bytes, while the data list's
    // size field still counts the removed bytes.
    b.bytes.resize(b.chunkOffsets[1] + 8 + 20); // half the second payload
    CAVIExtractor reader;
    ASSERT_GT(reader.Open(writeFile("cut-chunk.avi", b.bytes)), 0);
    // The data list's size reaches past the end of the file, so the reader must not rely on it.
    EXPECT_FALSE(reader.dataSizeKnown());
    char id[5];
    uint8_t buf[128];
    int size = sizeof buf;
    EXPECT_EQ(reader.ParseMedia(id, buf, size), b.chunkOffsets[0]);
    size = sizeof buf;
    // The cut chunk is refused without being reported as skipped, and a further read still fails.
    EXPECT_EQ(reader.ParseMedia(id, buf, size), -1);
    EXPECT_FALSE(reader.lastChunkSkipped());
    size = sizeof buf;
    testing::internal::CaptureStdout();
    EXPECT_EQ(reader.ParseMedia(id, buf, size), -1);
    testing::internal::GetCapturedStdout();
}

TEST(ChunkTest, LastPadByteMayBeMissing)
{
    Layout l;
    l.streams = {videoStream()};
    // 41 bytes is odd, so build writes a pad byte, and with no index that pad is the file's last
    // byte.
    l.chunks = {{"00dc", videoPayload(0x67, 41)}};
    l.withIndex = false;
    Built b = build(l);
    b.bytes.pop_back(); // the pad byte
    CAVIExtractor reader;
    ASSERT_GT(reader.Open(writeFile("no-pad.avi", b.bytes)), 0);
    char id[5];
    uint8_t buf[128];
    int size = sizeof buf;
    EXPECT_EQ(reader.ParseMedia(id, buf, size), b.chunkOffsets[0]);
    EXPECT_EQ(size, 41);
}

TEST(ChunkTest, NoFileNoChunk)
{
    CAVIExtractor reader;
    char id[5];
    uint8_t buf[8];
    int size = sizeof buf;
    EXPECT_EQ(reader.ParseMedia(id, buf, size), -1);
    EXPECT_EQ(reader.SeekTo(0), -1);
    // SkipBytes returns nothing; here it only has to run without a file.
    reader.SkipBytes(10); // harmless
}

} // namespace

namespace
{

// Chunks grouped in "LIST rec " lists are handed out one by one, and the
// frame table finds the frames inside.
TEST(ChunkTest, GroupedChunksAreReadFromInsideTheirList)
{
    Layout l;
    l.streams = {videoStream(), audioStream()};
    const Bytes frame0 = videoPayload(0x67, 11);
    const Bytes frame1 = videoPayload(0x41, 6);
    // The builder writes raw chunks; a "LIST" chunk id carries the group.
    Bytes rec1 = chunk("00dc", frame0) + chunk("01wb", filled(4));
    Bytes rec2 = chunk("00dc", frame1);
    Bytes group1, group2;
    putId(group1, "rec ");
    group1 = group1 + rec1;
    putId(group2, "rec ");
    group2 = group2 + rec2;
    // Each LIST chunk's payload starts with the "rec " type, so the data list holds two groups.
    l.chunks = {{"LIST", group1}, {"LIST", group2}};
    l.withIndex = false;
    const Built b = build(l);
    const std::string path = writeFile("grouped.avi", b.bytes);

    CAVIExtractor reader;
    ASSERT_GT(reader.Open(path), 0);
    const struct {
        int64_t at;
        const char* id;
        size_t size;
    } expected[] = {{b.chunkOffsets[0] + 12, "00dc", frame0.size()},
                    {b.chunkOffsets[0] + 12 + 8 + 12, "01wb", 4},
                    {b.chunkOffsets[1] + 12, "00dc", frame1.size()}};
    for (const auto& e : expected) {
        char id[5];
        uint8_t buf[64];
        int size = sizeof buf;
        EXPECT_EQ(reader.ParseMedia(id, buf, size), e.at);
        EXPECT_STREQ(id, e.id);
        EXPECT_EQ(size, static_cast<int>(e.size));
    }
    MediaInfo info;
    ASSERT_TRUE(ReadMediaIndex(reader, path, info));
    // Only the two 00dc chunks are frames of stream 0; the 01wb chunk is not counted.
    EXPECT_EQ(info.m_frameCount[0], 2);
    // Each entry is the inner chunk's absolute offset with the top bit set, here on both frames.
    EXPECT_EQ(*info.m_frameOffsets,
              (std::vector<uint32_t>{static_cast<uint32_t>(b.chunkOffsets[0] + 12) | 0x80000000u,
                                     static_cast<uint32_t>(b.chunkOffsets[1] + 12) | 0x80000000u}));
}

} // namespace

TEST(ChunkTest, OneClassifierForEveryReader)
{
    struct Case {
        const char* id;
        ChunkKind kind;
        int stream;
        bool rear;
    };
    // The stream number is the id's leading digits, so a stray character
    // ends it: "0x" is stream 0, the front camera, for the index and the
    // player alike.
    const Case cases[] = {
        {"00dc", ChunkKind::Video, 0, false},  {"01dc", ChunkKind::Video, 1, true},
        {"0xdc", ChunkKind::Video, 0, false},  {"x1dc", ChunkKind::Video, 0, false},
        {"12wb", ChunkKind::Audio, 12, false}, {"03tx", ChunkKind::Text, 3, false},
        {"00db", ChunkKind::Other, 0, false},  {"JUNK", ChunkKind::Other, 0, false}};
    // By these cases "00db" is other while "00dc" is video; "x1dc" has no leading digits, so it is
    // stream 0 and not rear, and "12wb" reads both digits as stream 12.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ChunkClass got = classifyChunk(c.id);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.stream, c.stream);
        EXPECT_EQ(got.rear, c.rear);
    }
}
