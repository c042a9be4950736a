// Header parsing: what Open accepts, what it refuses, and the frame rates
// and audio format it learns.

#include "media/AviExtractor.h"
#include "tests/media/reader_avi_bytes.h"

#include <functional>
#include <gtest/gtest.h>

using namespace avibytes;

namespace
{

// Two video streams, audio and text, each with one chunk; the odd 31-byte front payload carries a
// pad byte.
Layout recorderLayout()
{
    Layout l;
    l.streams = {videoStream(), videoStream(), audioStream(), textStream()};
    l.chunks = {{"00dc", videoPayload(0x67, 31)},
                {"01dc", videoPayload(0x67, 20)},
                {"02wb", filled(1600)},
                {"03tx", {'M', 0x80, 0x80, 0x80}}};
    return l;
}

// make builds the file's bytes; the rates and sampleRate are checked only when opens is true, and
// they default to 0 for cases that leave them out.
struct HeaderCase {
    const char* name;
    std::function<Bytes()> make;
    bool opens;
    int rate0 = 0;
    int rate1 = 0;
    uint32_t sampleRate = 0;
};

class HeaderTest : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(HeaderTest, OpensOrRefuses)
{
    const HeaderCase& c = GetParam();
    const std::string path = writeFile(std::string("header-") + c.name + ".avi", c.make());
    CAVIExtractor reader;
    const int32_t m = reader.Open(path);
    if (!c.opens) {
        EXPECT_EQ(m, 0);
        EXPECT_FALSE(reader.isOpen());
        return;
    }
    ASSERT_GT(m, 0);
    EXPECT_EQ(reader.GetFrameRate(0), c.rate0);
    EXPECT_EQ(reader.GetFrameRate(1), c.rate1);
    // A file without audio is expected to report 0 here.
    EXPECT_EQ(reader.hasAudio() ? reader.audioFormat().samplesPerSec : 0u, c.sampleRate);
    // Open leaves the reader at the first data chunk.
    EXPECT_EQ(reader.Tell(), reader.dataStart());
    char id[5];
    uint8_t buf[4096];
    int size = sizeof buf;
    EXPECT_EQ(reader.ParseMedia(id, buf, size), reader.dataStart());
}

// Keeps recorderLayout's data chunks, whose ids still name streams 1 to 3 even when fewer streams
// are declared.
Bytes withStreams(std::vector<Bytes> streams)
{
    Layout l = recorderLayout();
    l.streams = std::move(streams);
    return build(l).bytes;
}

Bytes rate(uint32_t dwRate, uint32_t dwScale)
{
    return withStreams({videoStream(dwRate, dwScale)});
}

Bytes cut(Bytes b, size_t keep)
{
    b.resize(keep);
    return b;
}

// The expected sample rate is the format chunk's: audioStream's header rate is 16000, but its
// format says 8000, and the recorder case expects 8000.
const HeaderCase kCases[] = {
    {"recorder", [] { return build(recorderLayout()).bytes; }, true, 30, 30, 8000},
    {"front-only",
     [] {
         return withStreams({videoStream(), audioStream(), textStream()});
     },
     true, 30, 0, 8000},
    {"no-audio", [] { return withStreams({videoStream()}); }, true, 30, 0, 0},
    // Frame rates: dwRate / 1000 for the recorder's dwScale of 1000 (or 0),
    // dwRate / dwScale otherwise, never more than 30.
    {"rate-29970", [] { return rate(29970, 1000); }, true, 29},
    {"rate-31000", [] { return rate(31000, 1000); }, true, 30},
    {"rate-120000", [] { return rate(120000, 1000); }, true, 30},
    {"rate-15000-scale-0", [] { return rate(15000, 0); }, true, 15},
    {"rate-30-over-1", [] { return rate(30, 1); }, true, 30},
    {"rate-30000-over-1001", [] { return rate(30000, 1001); }, true, 29},
    {"rate-25-over-1", [] { return rate(25, 1); }, true, 25},
    {"rate-0", [] { return rate(0, 1000); }, true, 0},
    // A third video stream takes the second entry's place.
    {"three-video",
     [] {
         // Rates 10, 20 and 25 over scale 1000; the second entry ends up as 25.
         return withStreams({videoStream(10000), videoStream(20000), videoStream(25000)});
     },
     true, 10, 25},
    // A text stream list is skipped whole, whatever follows its header.
    {"text-list-with-garbage",
     [] {
         // The garbage bytes are a raw item after the text header, not a well-formed chunk.
         return withStreams({videoStream(), list("strl", {streamHeader("txts", 1000, 30000),
                                                          Bytes{'x', 'y', 'z', 0xFF, 0xFF}})});
     },
     true, 30},
    // Other writers' extra chunks inside the header list, a stream list,
    // and between the header and data lists.
    {"foreign-chunks",
     [] {
         Layout l = recorderLayout();
         Bytes hdrlJunk = chunk("JUNK", filled(12));
         // The video header uses scale 1 and rate 30, which is still 30 fps; the audio format is
         // 18 bytes at 16000 Hz and 8 bits, so the expected sample rate is 16000.
         l.streams = {
             hdrlJunk,
             list("strl", {streamHeader("vids", 1, 30), chunk("JUNK", filled(3)), videoFormat(52),
                           chunk("strn", {'F', 'r', 'o', 'n', 't', 0, 0}),
                           chunk("indx", filled(24)), chunk("vprp", filled(68))}),
             list("odml", {chunk("dmlh", filled(248))}),
             list("strl", {streamHeader("auds", 2, 16000), audioFormat(18, 16000, 8),
                           chunk("strn", {'M', 'i', 'c', 0})}),
         };
         // Bytes between the header list and the data list: a JUNK chunk and an INFO list.
         l.between = chunk("JUNK", filled(7)) + list("INFO", {chunk("ISFT", {'x', 0})});
         return build(l).bytes;
     },
     true, 30, 0, 16000},
    {"sizes-left-zero",
     [] {
         Built b = build(recorderLayout());
         // Both size fields are zeroed, yet the file still opens with the same rates.
         patch32(b.bytes, b.riffSizeAt, 0);
         patch32(b.bytes, b.moviSizeAt, 0);
         return b.bytes;
     },
     true, 30, 30, 8000},
    {"data-list-past-eof",
     [] {
         Built b = build(recorderLayout());
         // The data list claims far more bytes than the file holds and is still accepted.
         patch32(b.bytes, b.moviSizeAt, 0x7FFFFFF0);
         return b.bytes;
     },
     true, 30, 30, 8000},
    // Refused.
    {"empty", [] { return Bytes{}; }, false},
    {"not-riff", [] { return Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'A', 'V', 'I', ' '}; }, false},
    {"not-avi",
     [] {
         Bytes b = build(recorderLayout()).bytes;
         // Byte 11 is the last letter of the "AVI " form type, which starts at offset 8.
         b[11] = 'X';
         return b;
     },
     false},
    {"wave-file", [] { return Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}; }, false},
    {"main-header-52",
     [] {
         Bytes b;
         putId(b, "RIFF");
         put32(b, 0);
         putId(b, "AVI ");
         // Only the main header is short, 52 bytes instead of mainHeader's default 56; the data
         // list is empty.
         b = b + list("hdrl", {mainHeader(52), videoStream()}) + list("movi", {});
         return b;
     },
     false},
    {"stream-header-48",
     [] {
         // A 48-byte stream header, below the default 56.
         return withStreams({list("strl", {streamHeader("vids", 1000, 30000, 48), videoFormat()})});
     },
     false},
    {"video-format-36",
     [] {
         return withStreams({list("strl", {streamHeader("vids", 1000, 30000), videoFormat(36)})});
     },
     false},
    {"audio-format-14",
     [] {
         // audioFormat(14) truncates the 16 bytes of fields and drops the bits-per-sample value.
         return withStreams(
             {videoStream(), list("strl", {streamHeader("auds", 2, 16000), audioFormat(14)})});
     },
     false},
    {"video-list-without-format",
     [] { return withStreams({list("strl", {streamHeader("vids", 1000, 30000)})}); }, false},
    {"ends-inside-header", [] { return cut(build(recorderLayout()).bytes, 200); }, false},
    {"header-list-past-eof",
     [] {
         Bytes b = build(recorderLayout()).bytes;
         // Offset 16 is the header list's size field, after the 12-byte RIFF header and the "LIST"
         // id.
         patch32(b, 16, 0x00FFFFF0);
         return b;
     },
     false},
    {"stream-list-past-header-list",
     [] {
         Bytes b = build(recorderLayout()).bytes;
         // The first stream list's size field (after RIFF, hdrl, avih).
         patch32(b, 12 + 12 + 64 + 4, 0x10000);
         return b;
     },
     false},
    {"stream-list-size-2",
     [] {
         Bytes b = build(recorderLayout()).bytes;
         // A size of 2 is smaller than the list's own four-byte type.
         patch32(b, 12 + 12 + 64 + 4, 2);
         return b;
     },
     false},
    {"no-data-list",
     [] {
         Bytes b;
         putId(b, "RIFF");
         put32(b, 0);
         putId(b, "AVI ");
         // A header list only, with no data list after it.
         return b + list("hdrl", {mainHeader(), videoStream()});
     },
     false},
};

// testName turns case names such as "rate-29970" into valid test names.
INSTANTIATE_TEST_SUITE_P(Files, HeaderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return testName(info.param.name); });

TEST(HeaderTest, MissingFileAndReopen)
{
    CAVIExtractor reader;
    EXPECT_EQ(reader.Open(scratchDir() + "/does-not-exist.avi"), 0);
    EXPECT_FALSE(reader.isOpen());

    // Open on a reader that has a file starts over with the new one.
    const std::string two = writeFile("reopen-two.avi", build(recorderLayout()).bytes);
    const std::string one = writeFile("reopen-one.avi", rate(15000, 1000));
    ASSERT_GT(reader.Open(two), 0);
    EXPECT_EQ(reader.GetFrameRate(1), 30);
    ASSERT_GT(reader.Open(one), 0);
    EXPECT_EQ(reader.GetFrameRate(0), 15);
    // Reopening with a single-stream file clears the second rate, and indices 2 and -1 are out of
    // range and give 0.
    EXPECT_EQ(reader.GetFrameRate(1), 0);
    EXPECT_EQ(reader.GetFrameRate(2), 0);
    EXPECT_EQ(reader.GetFrameRate(-1), 0);
    reader.Close();
    EXPECT_FALSE(reader.isOpen());
    // Tell gives -1 once the file is closed.
    EXPECT_EQ(reader.Tell(), -1);
}

TEST(HeaderTest, OpenReturnsTheDataListSize)
{
    const Built b = build(recorderLayout());
    const std::string path = writeFile("datasize.avi", b.bytes);
    CAVIExtractor reader;
    // Reads the data list's size field back in little-endian order.
    const uint32_t m = b.bytes[b.moviSizeAt] | b.bytes[b.moviSizeAt + 1] << 8 |
                       b.bytes[b.moviSizeAt + 2] << 16 | b.bytes[b.moviSizeAt + 3] << 24;
    EXPECT_EQ(reader.Open(path), static_cast<int32_t>(m));
    EXPECT_TRUE(reader.dataSizeKnown());
    // The data list ends at listType + size, which build places exactly at the idx1 chunk.
    EXPECT_EQ(reader.dataEnd(), b.indexAt);
}

} // namespace
