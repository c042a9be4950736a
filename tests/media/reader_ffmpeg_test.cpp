// Files written by the ffmpeg command-line muxer: the reader must agree
// with libavformat on the frame count and where the key frames are. And the
// generator's sound headers must say to libavformat what the bytes are.

#include "media/AviExtractor.h"
#include "tests/media/reader_avi_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace avibytes;

namespace
{

// What libavformat reports: the video packet count, the indices of packets flagged as key, and the
// average frame rate as an integer.
struct Reference {
    int frames = 0;
    std::vector<int> keyFrames;
    int frameRate = 0;
};

// What libavformat itself finds in the file.
bool probe(const std::string& path, Reference& ref)
{
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0)
        return false;
    if (avformat_find_stream_info(ctx, nullptr) < 0) {
        avformat_close_input(&ctx);
        return false;
    }
    const int video = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) {
        avformat_close_input(&ctx);
        return false;
    }
    const AVRational r = ctx->streams[video]->avg_frame_rate;
    // Integer division, so 30000/1001 gives 29; a zero denominator gives 0.
    ref.frameRate = r.den ? r.num / r.den : 0;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(ctx, pkt) >= 0) {
        if (pkt->stream_index == video) {
            if (pkt->flags & AV_PKT_FLAG_KEY)
                ref.keyFrames.push_back(ref.frames);
            ++ref.frames;
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return true;
}

// name is used for the file names and the test name, inputOptions go before -i, and nonKeyFirst is
// passed to the generator as nonKeyFirstFrame.
struct MuxCase {
    const char* name;
    const char* inputOptions;
    bool nonKeyFirst;
};

class FfmpegMuxerTest : public ::testing::TestWithParam<MuxCase>
{
};

TEST_P(FfmpegMuxerTest, AgreesWithLibavformat)
{
    // Skips rather than fails when the ffmpeg tool is missing.
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg command-line tool not installed";
    const MuxCase c = GetParam();
    recgen::RecordingOptions o = smallRecording();
    o.durationMs = 3000;
    o.nonKeyFirstFrame = c.nonKeyFirst;
    const std::string dir = scratchDir();
    const std::string es = dir + "/" + c.name + ".h264";
    const std::string avi = dir + "/" + c.name + ".avi";
    ASSERT_TRUE(recgen::writeElementaryStream(es, o));
    // -c copy stores the generated stream in an AVI without re-encoding, so the frames are the
    // generator's own bytes.
    const std::string cmd = std::string("ffmpeg -nostdin -v error -y ") + c.inputOptions + " -i " +
                            es + " -c copy " + avi;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    Reference ref;
    ASSERT_TRUE(probe(avi, ref));
    ASSERT_GT(ref.frames, 0);

    CAVIExtractor reader;
    MediaInfo info;
    ASSERT_TRUE(ReadMediaIndex(reader, avi, info));
    EXPECT_FALSE(info.m_indexRebuilt);
    EXPECT_EQ(info.m_frameCount[0], ref.frames);
    EXPECT_EQ(info.m_frameCount[1], 0);
    // The reader's rate is capped at 30, so the reference is capped the same way.
    EXPECT_EQ(info.m_frameRate[0], std::min(ref.frameRate, 30));

    ASSERT_GT(reader.Open(avi), 0);
    std::vector<uint8_t> buf(409600);
    std::vector<int> keys;
    for (int i = 0; i < info.m_frameCount[0]; ++i) {
        // Masking the top bit gives the chunk's absolute offset, which SeekTo and ParseMedia both
        // use.
        const uint32_t offset = (*info.m_frameOffsets)[i] & 0x7FFFFFFFu;
        ASSERT_EQ(reader.SeekTo(offset), 0);
        char id[5];
        int size = static_cast<int>(buf.size());
        ASSERT_EQ(reader.ParseMedia(id, buf.data(), size), offset);
        ASSERT_GT(size, 4);
        // Byte 4 follows the four-byte start code; any value other than 0x41 counts as a key
        // frame, compared with libavformat's key flags by frame index.
        if (buf[4] != 0x41)
            keys.push_back(i);
    }
    EXPECT_EQ(keys, ref.keyFrames);

    // Without its index the same file gives the same table.
    reader.Close();
    std::vector<uint8_t> bytes(std::filesystem::file_size(avi));
    {
        std::FILE* f = std::fopen(avi.c_str(), "rb");
        ASSERT_TRUE(f);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    const std::vector<uint32_t> indexed = *info.m_frameOffsets;
    const char tag[] = "idx1";
    // find_end gives the last "idx1" in the file, and cutting there drops the index chunk and
    // everything after it.
    const auto idx1 = std::find_end(bytes.begin(), bytes.end(), tag, tag + 4);
    ASSERT_NE(idx1, bytes.end());
    bytes.resize(idx1 - bytes.begin());
    MediaInfo rebuilt;
    ASSERT_TRUE(
        ReadMediaIndex(reader, writeFile(std::string(c.name) + "-noindex.avi", bytes), rebuilt));
    EXPECT_TRUE(rebuilt.m_indexRebuilt);
    // The table rebuilt by scanning the data must equal the one read from the index.
    EXPECT_EQ(*rebuilt.m_frameOffsets, indexed);
}

// Case names such as "default-rate" contain dashes, so testName turns them into valid test names.
INSTANTIATE_TEST_SUITE_P(Muxer, FfmpegMuxerTest,
                         ::testing::Values(MuxCase{"default-rate", "", false},
                                           MuxCase{"rate-30", "-framerate 30", false},
                                           MuxCase{"ntsc-rate", "-framerate 30000/1001", true}),
                         [](const auto& info) { return testName(info.param.name); });

// Sample rate, bits per sample, channel count and the generator's audio chunk size in bytes.
struct SoundCase {
    int rate, bits, channels, chunkBytes;
};

class GeneratedSoundTest : public ::testing::TestWithParam<SoundCase>
{
};

// Other players read the sound's format and length from the same headers.
TEST_P(GeneratedSoundTest, LibavformatReadsTheFormatAndEveryByte)
{
    const SoundCase c = GetParam();
    recgen::RecordingOptions o = smallRecording();
    o.sampleRate = c.rate;
    o.bitsPerSample = c.bits;
    o.channels = c.channels;
    o.audioChunkBytes = c.chunkBytes;
    recgen::RecordingSummary s;
    const std::string path = generate("sound-" + std::to_string(c.rate) + ".avi", o, s);
    ASSERT_FALSE(path.empty());

    AVFormatContext* ctx = nullptr;
    ASSERT_GE(avformat_open_input(&ctx, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(ctx, nullptr), 0);
    const int audio = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    ASSERT_GE(audio, 0);
    const AVCodecParameters* par = ctx->streams[audio]->codecpar;
    // 8-bit samples must be read as unsigned PCM and 16-bit samples as signed little-endian PCM.
    EXPECT_EQ(par->codec_id, c.bits == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE);
    EXPECT_EQ(par->sample_rate, c.rate);
    EXPECT_EQ(par->ch_layout.nb_channels, c.channels);
    int64_t bytes = 0;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(ctx, pkt) >= 0) {
        if (pkt->stream_index == audio)
            bytes += pkt->size;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    // Must match both the generator's own count and the rate-times-duration length: 16000 * 2 s *
    // 1 * 2 = 64000 bytes, and 22050 * 2 * 2 * 1 = 88200, which is not a multiple of the 333-byte
    // chunks.
    EXPECT_EQ(bytes, s.pcmBytes);
    EXPECT_EQ(bytes, int64_t(c.rate) * o.durationMs / 1000 * c.channels * c.bits / 8);
}

INSTANTIATE_TEST_SUITE_P(Formats, GeneratedSoundTest,
                         ::testing::Values(SoundCase{16000, 16, 1, 6400},
                                           SoundCase{22050, 8, 2, 333}));

} // namespace
