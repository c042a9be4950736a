// The recording generator's options, read back the way the viewer reads a
// recording: the reader's headers and chunks, and the decoder's pictures.

#include "media/AviExtractor.h"
#include "media/H264Decoder.h"
#include "tests/media/reader_avi_bytes.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <numeric>

using namespace avibytes;

namespace
{

struct Chunk {
    std::string id;
    Bytes payload;
};

// Every chunk of the data list in file order; empty when the file can't be read.
std::vector<Chunk> readChunks(const std::string& path, AviAudioFormat* format = nullptr)
{
    CAVIExtractor reader;
    std::vector<Chunk> chunks;
    if (reader.Open(path) <= 0)
        return chunks;
    if (format)
        *format = reader.audioFormat();
    Bytes buffer(4 << 20);
    char id[5];
    int size = static_cast<int>(buffer.size());
    while (reader.ParseMedia(id, buffer.data(), size) >= 0) {
        chunks.push_back({id, Bytes(buffer.begin(), buffer.begin() + size)});
        size = static_cast<int>(buffer.size());
    }
    return chunks;
}

// Bytes of video per second in channel's chunks from frame `from` on.
double videoKbps(const recgen::RecordingSummary& s, int channel, int from, int fps)
{
    int64_t bytes = 0;
    int frames = 0;
    for (const recgen::ChunkRecord& c : s.chunks)
        if (c.channel == channel && c.frameIndex >= from) {
            bytes += c.size;
            ++frames;
        }
    return frames ? bytes * 8.0 * fps / frames / 1000.0 : 0.0;
}

struct SoundCase {
    const char* name;
    int rate, bits, channels, chunkBytes;
};

class SoundFormatTest : public ::testing::TestWithParam<SoundCase>
{
};

// The format chunk says what the bytes are, and the sound comes in chunks
// of the asked size (the last one holding what is left) adding up to the
// recording's duration exactly, whether or not a chunk ends on a sample.
TEST_P(SoundFormatTest, HeaderAndChunksMatchTheOptions)
{
    const SoundCase c = GetParam();
    recgen::RecordingOptions o = smallRecording();
    o.durationMs = 1500;
    o.sampleRate = c.rate;
    o.bitsPerSample = c.bits;
    o.channels = c.channels;
    o.audioChunkBytes = c.chunkBytes;
    recgen::RecordingSummary s;
    const std::string path = generate(std::string(c.name) + ".avi", o, s);
    ASSERT_FALSE(path.empty());

    AviAudioFormat format;
    const std::vector<Chunk> chunks = readChunks(path, &format);
    const int blockAlign = c.channels * c.bits / 8;
    EXPECT_EQ(format.formatTag, 1);
    EXPECT_EQ(format.channels, c.channels);
    EXPECT_EQ(format.samplesPerSec, static_cast<uint32_t>(c.rate));
    EXPECT_EQ(format.bitsPerSample, c.bits);
    EXPECT_EQ(format.blockAlign, blockAlign);
    EXPECT_EQ(format.avgBytesPerSec, static_cast<uint32_t>(c.rate * blockAlign));

    std::vector<size_t> sizes;
    for (const Chunk& chunk : chunks)
        if (chunk.id == "01wb")
            sizes.push_back(chunk.payload.size());
    ASSERT_FALSE(sizes.empty());
    const int64_t expected = int64_t(c.rate) * 1500 / 1000 * blockAlign;
    EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), int64_t(0)), expected);
    EXPECT_EQ(s.pcmBytes, expected);
    EXPECT_TRUE(std::all_of(sizes.begin(), sizes.end() - 1,
                            [&](size_t n) { return n == size_t(c.chunkBytes); }));
    EXPECT_GT(sizes.back(), 0u);
    EXPECT_LE(sizes.back(), size_t(c.chunkBytes));
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundFormatTest,
                         ::testing::Values(SoundCase{"default", 8000, 16, 1, 1600},
                                           SoundCase{"camera", 16000, 16, 1, 6400},
                                           SoundCase{"u8_stereo", 22050, 8, 2, 6400},
                                           SoundCase{"largest", 48000, 16, 2, 16000},
                                           SoundCase{"byte_chunks", 11025, 16, 1, 1},
                                           SoundCase{"odd_chunks", 8000, 8, 1, 333}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecgenOptionsTest, RefusesWhatNoCameraWrites)
{
    struct Bad {
        const char* what;
        void (*apply)(recgen::RecordingOptions&);
    };
    const Bad cases[] = {
        {"rate below 8000",
         [](recgen::RecordingOptions& o) {
             o.sampleRate = 7999;
         }},
        {"rate above 48000",
         [](recgen::RecordingOptions& o) {
             o.sampleRate = 48001;
         }},
        {"12 bits",
         [](recgen::RecordingOptions& o) {
             o.bitsPerSample = 12;
         }},
        {"3 channels",
         [](recgen::RecordingOptions& o) {
             o.channels = 3;
         }},
        {"empty chunks",
         [](recgen::RecordingOptions& o) {
             o.audioChunkBytes = 0;
         }},
        {"chunks over 16000",
         [](recgen::RecordingOptions& o) {
             o.audioChunkBytes = 16001;
         }},
        {"negative bitrate",
         [](recgen::RecordingOptions& o) {
             o.frontBitrateKbps = -1;
         }},
    };
    for (const Bad& c : cases) {
        recgen::RecordingOptions o = smallRecording();
        c.apply(o);
        const std::string path = scratchDir() + "/refused.avi";
        std::string error;
        EXPECT_FALSE(recgen::writeRecording(path, o, nullptr, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
    }
    // Without sound the sound options don't matter.
    recgen::RecordingOptions o = smallRecording();
    o.audio = false;
    o.channels = 3;
    EXPECT_EQ(recgen::checkOptions(o), "");
}

// With a bitrate the stream holds it once the rate control has settled
// (the first key frame may take more, as a camera's does), the rear gets half
// by default, and key frames come at the asked interval.
TEST(RecgenOptionsTest, BitrateAndKeyFrameInterval)
{
    recgen::RecordingOptions o = smallRecording();
    o.frontWidth = 640;
    o.frontHeight = 360;
    o.rear = true;
    o.rearWidth = 320;
    o.rearHeight = 180;
    o.durationMs = 4000;
    o.detail = recgen::Detail::Road;
    o.frontBitrateKbps = 1500;
    o.keyFrameInterval = 15;
    recgen::RecordingSummary s;
    const std::string path = generate("bitrate.avi", o, s);
    ASSERT_FALSE(path.empty());
    EXPECT_NEAR(videoKbps(s, 0, 15, o.fps), 1500, 150);
    EXPECT_NEAR(videoKbps(s, 1, 15, o.fps), 750, 75);
    std::vector<int> every15;
    for (int i = 0; i < s.frameCount[0]; i += 15)
        every15.push_back(i);
    EXPECT_EQ(s.frontKeyFrames, every15);
    EXPECT_EQ(s.rearKeyFrames, every15);

    // What the reader sees as key frames is what was written.
    std::vector<int> keys;
    int front = 0;
    for (const Chunk& c : readChunks(path))
        if (c.id == "00dc") {
            if (IsKeyFrame(c.payload.data(), static_cast<int>(c.payload.size())))
                keys.push_back(front);
            ++front;
        }
    EXPECT_EQ(keys, every15);
}

// Road detail is noise and motion everywhere: at the same quality it takes
// many times the bytes of the plain pictures.
TEST(RecgenOptionsTest, RoadDetailIsExpensive)
{
    recgen::RecordingOptions o = smallRecording();
    o.durationMs = 1000;
    recgen::RecordingSummary plain, road;
    ASSERT_FALSE(generate("plain.avi", o, plain).empty());
    o.detail = recgen::Detail::Road;
    ASSERT_FALSE(generate("road.avi", o, road).empty());
    EXPECT_GT(videoKbps(road, 0, 0, o.fps), 10 * videoKbps(plain, 0, 0, o.fps));
}

class SyncMarksTest : public ::testing::TestWithParam<SoundCase>
{
};

// Flashes on the first frames of every whole second and nowhere else; beeps
// starting loud on the first sample of every whole second, lasting 100 ms,
// the same on every channel, silence between.
TEST_P(SyncMarksTest, FlashAndBeepAtEveryWholeSecond)
{
    const SoundCase c = GetParam();
    recgen::RecordingOptions o = smallRecording();
    o.durationMs = 2500;
    o.syncMarks = true;
    o.detail = recgen::Detail::Road;
    o.sampleRate = c.rate;
    o.bitsPerSample = c.bits;
    o.channels = c.channels;
    o.audioChunkBytes = c.chunkBytes;
    recgen::RecordingSummary s;
    const std::string path = generate(std::string("marks-") + c.name + ".avi", o, s);
    ASSERT_FALSE(path.empty());
    const std::vector<Chunk> chunks = readChunks(path);

    CFFMH264_Decoder decoder;
    ASSERT_TRUE(decoder.Open());
    FrameImage image(32, 18);
    std::vector<int> flashes;
    int frame = 0;
    Bytes pcm;
    for (const Chunk& chunk : chunks) {
        if (chunk.id == "01wb")
            pcm.insert(pcm.end(), chunk.payload.begin(), chunk.payload.end());
        if (chunk.id != "00dc")
            continue;
        ASSERT_TRUE(DecodeToImage(decoder, chunk.payload.data(), int(chunk.payload.size()), image));
        double sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            const uint8_t* row = image.imageData() + size_t(y) * image.widthStep();
            for (int x = 0; x < image.width(); ++x)
                sum = std::accumulate(row + x * FrameImage::kBytesPerPixel,
                                      row + x * FrameImage::kBytesPerPixel + 3, sum);
        }
        const double mean = sum / (image.width() * 3 * image.height());
        if (mean > 200)
            flashes.push_back(frame);
        else
            EXPECT_LT(mean, 110) << "frame " << frame << " is neither dark nor a flash";
        ++frame;
    }
    EXPECT_EQ(flashes, (std::vector<int>{0, 1, 2, 30, 31, 32, 60, 61, 62}));

    // Samples of each channel as -1..1.
    const int bytesPerSample = c.bits / 8;
    const size_t frames = pcm.size() / (bytesPerSample * c.channels);
    auto sample = [&](size_t i, int channel) {
        const uint8_t* b = pcm.data() + (i * c.channels + channel) * bytesPerSample;
        return c.bits == 8 ? (b[0] - 128) / 128.0 : int16_t(b[0] | (b[1] << 8)) / 32768.0;
    };
    std::vector<size_t> onsets, ends;
    size_t silentRun = size_t(c.rate); // the start counts as after silence
    for (size_t i = 0; i < frames; ++i) {
        for (int ch = 1; ch < c.channels; ++ch)
            ASSERT_EQ(sample(i, ch), sample(i, 0)) << i;
        const double v = sample(i, 0);
        if (v == 0.0) {
            ++silentRun;
            continue;
        }
        // A beep passes through zero; 10 ms of silence ends it.
        if (silentRun >= size_t(c.rate / 100)) {
            onsets.push_back(i);
            ends.push_back(i);
            EXPECT_GT(std::abs(v), 0.45) << "beep at " << i << " starts soft";
        }
        ends.back() = i;
        silentRun = 0;
    }
    const size_t rate = size_t(c.rate);
    EXPECT_EQ(onsets, (std::vector<size_t>{0, rate, 2 * rate}));
    for (size_t k = 0; k < onsets.size(); ++k) {
        EXPECT_LT(ends[k] - onsets[k], rate / 10);
        EXPECT_GT(ends[k] - onsets[k], rate / 10 - rate / 500);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SyncMarksTest,
                         ::testing::Values(SoundCase{"s16_mono", 16000, 16, 1, 6400},
                                           SoundCase{"u8_stereo_odd_chunks", 8000, 8, 2, 333}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
