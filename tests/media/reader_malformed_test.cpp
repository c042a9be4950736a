// Damaged files: whatever the sizes and offsets say, the reader ends with a
// clear result, never a crash, an endless loop or a read out of bounds
// (the debug build runs this under AddressSanitizer).

#include "media/AviExtractor.h"
#include "tests/media/reader_avi_bytes.h"

#include <gtest/gtest.h>

using namespace avibytes;

namespace
{

// Reads everything the way the player would: the index, then every chunk
// from the start, then a seek to every front frame.
void readLikeThePlayer(const std::string& path, size_t fileSize)
{
    CAVIExtractor indexReader;
    MediaInfo info;
    if (ReadMediaIndex(indexReader, path, info)) {
        EXPECT_GE(info.m_frameCount[0], 0);
        EXPECT_GE(info.m_frameCount[1], 0);
        EXPECT_EQ(info.m_frameOffsets->size(), static_cast<size_t>(info.m_frameCount[0]));
        for (uint32_t o : *info.m_frameOffsets)
            EXPECT_LT(o & 0x7FFFFFFFu, fileSize);
    }
    CAVIExtractor reader;
    if (reader.Open(path) == 0)
        return;
    std::vector<uint8_t> buf(409600);
    char id[5];
    size_t reads = 0;
    // Every successful or skipped chunk moves at least 8 bytes on.
    const size_t limit = fileSize / 8 + 2;
    testing::internal::CaptureStdout();
    for (;;) {
        int size = static_cast<int>(buf.size());
        const int64_t at = reader.ParseMedia(id, buf.data(), size);
        if (at < 0 && !reader.lastChunkSkipped())
            break;
        if (at >= 0) {
            EXPECT_LE(at + 8 + size, static_cast<int64_t>(fileSize));
        }
        if (++reads > limit)
            break;
    }
    for (uint32_t o : *info.m_frameOffsets) {
        reader.SeekTo(o & 0x7FFFFFFFu);
        int size = static_cast<int>(buf.size());
        reader.ParseMedia(id, buf.data(), size);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_LE(reads, limit) << "reading did not come to an end";
}

Built sample()
{
    Layout l;
    l.streams = {videoStream(), videoStream(), audioStream(), textStream()};
    l.chunks = {{"00dc", videoPayload(0x67, 301)},
                {"01dc", videoPayload(0x67, 120)},
                {"02wb", filled(1600)},
                {"03tx", {'M', 0x80, 0x80, 0x80}},
                {"00dc", videoPayload(0x41, 57)},
                {"01dc", videoPayload(0x41, 33)},
                {"03tx", filled(67, 'G')},
                {"00dc", videoPayload(0x41, 90)}};
    return build(l);
}

struct Mutation {
    const char* name;
    std::function<void(Built&)> apply;
};

class MalformedTest : public ::testing::TestWithParam<Mutation>
{
};

TEST_P(MalformedTest, EndsCleanly)
{
    Built b = sample();
    GetParam().apply(b);
    const std::string path = writeFile(std::string("bad-") + GetParam().name + ".avi", b.bytes);
    readLikeThePlayer(path, b.bytes.size());
}

const Mutation kMutations[] = {
    {"huge-riff",
     [](Built& b) {
         patch32(b.bytes, 4, 0xFFFFFFFF);
     }},
    {"huge-header-list",
     [](Built& b) {
         patch32(b.bytes, 16, 0xFFFFFFF8);
     }},
    {"header-list-4",
     [](Built& b) {
         patch32(b.bytes, 16, 4);
     }},
    {"huge-data-list",
     [](Built& b) {
         patch32(b.bytes, b.moviSizeAt, 0xFFFFFFF0);
     }},
    {"data-list-3",
     [](Built& b) {
         patch32(b.bytes, b.moviSizeAt, 3);
     }},
    {"huge-first-chunk",
     [](Built& b) {
         patch32(b.bytes, b.chunkOffsets[0] + 4, 0xFFFFFFFF);
     }},
    {"negative-looking-chunk",
     [](Built& b) {
         patch32(b.bytes, b.chunkOffsets[2] + 4, 0x80000001);
     }},
    {"chunk-past-data-list",
     [](Built& b) {
         patch32(b.bytes, b.chunkOffsets[7] + 4, 5000);
     }},
    {"huge-index",
     [](Built& b) {
         patch32(b.bytes, b.indexAt + 4, 0xFFFFFFF0);
     }},
    {"index-offsets-max",
     [](Built& b) {
         for (int64_t e = b.indexAt + 8; e + 16 <= static_cast<int64_t>(b.bytes.size()); e += 16)
             patch32(b.bytes, e + 8, 0xFFFFFFFF);
     }},
    {"index-sizes-max",
     [](Built& b) {
         for (int64_t e = b.indexAt + 8; e + 16 <= static_cast<int64_t>(b.bytes.size()); e += 16)
             patch32(b.bytes, e + 12, 0xFFFFFFFF);
     }},
    {"data-list-in-a-list",
     [](Built& b) {
         // A "LIST" in the data list that claims nothing.
         b.bytes[b.chunkOffsets[1]] = 'L';
         b.bytes[b.chunkOffsets[1] + 1] = 'I';
         b.bytes[b.chunkOffsets[1] + 2] = 'S';
         b.bytes[b.chunkOffsets[1] + 3] = 'T';
         patch32(b.bytes, b.chunkOffsets[1] + 4, 0);
     }},
    {"zeroed-middle",
     [](Built& b) {
         std::fill(b.bytes.begin() + b.chunkOffsets[1], b.bytes.begin() + b.chunkOffsets[5], 0);
     }},
    {"stream-header-huge",
     [](Built& b) {
         patch32(b.bytes, 12 + 12 + 64 + 12 + 4, 0xFFFFFFF0);
     }},
    {"main-header-huge",
     [](Built& b) {
         patch32(b.bytes, 12 + 12 + 4, 0xFFFFFFF0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, MalformedTest, ::testing::ValuesIn(kMutations),
                         [](const auto& info) { return testName(info.param.name); });

// Cut at every few bytes through the header and into the data: each prefix
// either opens or not, and reading it ends.
TEST(MalformedTest, EveryPrefix)
{
    const Built b = sample();
    for (size_t keep = 0; keep < b.bytes.size(); keep += 7) {
        Bytes prefix(b.bytes.begin(), b.bytes.begin() + keep);
        const std::string path = writeFile("prefix.avi", prefix);
        readLikeThePlayer(path, prefix.size());
        if (keep < static_cast<size_t>(b.dataStart) - 12) {
            CAVIExtractor reader;
            EXPECT_EQ(reader.Open(path), 0) << keep;
        }
    }
}

// Single bytes flipped all over a file: never a crash or a hang.
TEST(MalformedTest, FlippedBytes)
{
    const Built b = sample();
    uint32_t state = 12345;
    for (int round = 0; round < 300; ++round) {
        Bytes damaged = b.bytes;
        for (int k = 0; k < 4; ++k) {
            state = state * 1664525u + 1013904223u;
            damaged[state % damaged.size()] = static_cast<uint8_t>(state >> 24);
        }
        const std::string path = writeFile("flipped.avi", damaged);
        readLikeThePlayer(path, damaged.size());
    }
}

} // namespace
