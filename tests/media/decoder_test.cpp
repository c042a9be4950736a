// The H.264 decoder wrapper and the frame-image routines around it, on
// streams encoded at test time.
#include "media/H264Decoder.h"
#include "tests/media/decoder_h264_stream.h"
#include "tests/support/LogCapture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using testh264::Bgr;
using Units = std::vector<std::vector<uint8_t>>;

namespace
{

// The stream has three pictures of one colour by default. The first is a key frame, and the result
// is empty if the encoder is missing.
Units flatStream(Bgr colour, int width = 320, int height = 180, int frames = 3)
{
    testh264::EncodeOptions options;
    options.width = width;
    options.height = height;
    options.frames = frames;
    return testh264::encode(options,
                            [colour](int, AVFrame* frame) { testh264::fillFlat(frame, colour); });
}

// Mean of each channel over the whole picture.
Bgr meanColour(const FrameImage& image)
{
    // Rows are stepped by widthStep so that padding is skipped. Channel 0 is blue, 1 is green and
    // 2 is red, matching Bgr, and adding 0.5 rounds each mean.
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* row = image.imageData() + y * image.widthStep();
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += row[x * FrameImage::kBytesPerPixel + c];
    }
    const double n = double(image.width()) * image.height();
    return Bgr{uint8_t(sum[0] / n + 0.5), uint8_t(sum[1] / n + 0.5), uint8_t(sum[2] / n + 0.5)};
}

int luma(Bgr c)
{
    // This is a plain channel sum used only to compare pictures; grey 110 gives 330.
    return c.b + c.g + c.r;
}

void expectNear(Bgr actual, Bgr expected, int tolerance = 6)
{
    // The default tolerance of 6 per channel absorbs the loss from encoding and colour conversion.
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.r, expected.r, tolerance);
}

// Decodes a whole stream, converting the last picture into image.
bool decodeAll(CFFMH264_Decoder& decoder, const Units& units, FrameImage& image)
{
    bool any = false;
    for (const auto& unit : units)
        any = DecodeToImage(decoder, unit.data(), int(unit.size()), image) || any;
    return any;
}

class DecoderTest : public ::testing::Test
{
protected:
    // Open must succeed for each test, and ASSERT in SetUp stops a test that cannot decode at all.
    void SetUp() override { ASSERT_TRUE(decoder.Open()); }
    CFFMH264_Decoder decoder;
};

} // namespace

TEST_F(DecoderTest, EveryPacketGivesItsOwnPictureAtOnce)
{
    // Each frame a different grey, so a picture held back shows up as the
    // previous frame's colour.
    testh264::EncodeOptions options;
    // Eight pictures with a key frame every 4 give greys 30, 55, ... up to 205, so neighbours
    // differ by 25, far beyond the tolerance of 6.
    options.frames = 8;
    options.keyInterval = 4;
    const Units units = testh264::encode(options, [](int i, AVFrame* frame) {
        const uint8_t v = uint8_t(30 + i * 25);
        testh264::fillFlat(frame, Bgr{v, v, v});
    });
    ASSERT_EQ(units.size(), 8u);
    EXPECT_TRUE(IsKeyFrame(units[0].data(), int(units[0].size())));

    // Starting from -1 shows that GetVideoSize writes 0 while nothing has been decoded.
    int width = -1, height = -1;
    decoder.GetVideoSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    FrameImage image(320, 180);
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(DecodeToImage(decoder, units[i].data(), int(units[i].size()), image));
        const uint8_t v = uint8_t(30 + i * 25);
        expectNear(meanColour(image), Bgr{v, v, v});
    }
    decoder.GetVideoSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
}

TEST_F(DecoderTest, NoSizeBeforeTheFirstParameterSets)
{
    const Units units = flatStream(Bgr{50, 100, 150});
    ASSERT_GE(units.size(), 2u);
    // With the default key interval of 30, the second of three pictures is a non-key frame with no
    // parameter sets in front of it.
    ASSERT_FALSE(IsKeyFrame(units[1].data(), int(units[1].size())));
    // A non-key picture without parameter sets gives nothing.
    EXPECT_FALSE(decoder.Decode(units[1].data(), int(units[1].size())));
    int width = -1, height = -1;
    decoder.GetVideoSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(decoder.hasPicture());
    // The key unit carries the parameter sets, so it decodes on its own and the coded size becomes
    // known.
    EXPECT_TRUE(decoder.Decode(units[0].data(), int(units[0].size())));
    decoder.GetVideoSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
}

TEST_F(DecoderTest, ConvertsFlatColourAtAnySize)
{
    const Bgr colour{40, 120, 200};
    const Units units = flatStream(colour);
    ASSERT_FALSE(units.empty());
    struct Case {
        int width, height;
    };
    // The sizes cover the coded size, a downscale, an odd size larger than the source, and a
    // single pixel; each must keep the flat colour.
    for (const Case c : {Case{320, 180}, Case{160, 90}, Case{641, 359}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        FrameImage image(c.width, c.height);
        ASSERT_TRUE(decodeAll(decoder, units, image));
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        expectNear(meanColour(image), colour);
    }
    // An image without a size takes the coded size.
    FrameImage empty;
    ASSERT_TRUE(decodeAll(decoder, units, empty));
    EXPECT_EQ(empty.width(), 320);
    EXPECT_EQ(empty.height(), 180);
    expectNear(meanColour(empty), colour);
}

TEST_F(DecoderTest, BrightnessAndContrastChangeThePicture)
{
    const Bgr grey{110, 110, 110};
    const Units units = flatStream(grey);
    FrameImage image(160, 90);
    ASSERT_TRUE(decodeAll(decoder, units, image));
    const int neutral = luma(meanColour(image));

    // Each call converts the last decoded picture again with the current settings; nothing is
    // decoded.
    auto convert = [&] {
        decoder.ConvertTo(image.mutableData(), image.widthStep(), image.width(), image.height());
        return luma(meanColour(image));
    };
    decoder.SetBrightness(0.25f);
    // A change of 30 in the three-channel sum is about 10 per channel, well beyond conversion
    // noise.
    EXPECT_GT(convert(), neutral + 30);
    decoder.SetBrightness(-0.25f);
    EXPECT_LT(convert(), neutral - 30);
    decoder.SetBrightness(0.0f);
    EXPECT_NEAR(convert(), neutral, 3);
    decoder.SetContrast(1.5f);
    EXPECT_GT(convert(), neutral + 30);
    decoder.SetContrast(1.0f);
    EXPECT_NEAR(convert(), neutral, 3);

    // Values set before any scaler exists reach the first one made, and
    // survive a new destination size.
    CFFMH264_Decoder brightened;
    ASSERT_TRUE(brightened.Open());
    brightened.SetBrightness(0.25f);
    EXPECT_FLOAT_EQ(brightened.brightness(), 0.25f);
    // No scaler exists yet, so the brightness can only be held in the decoder until the first
    // conversion uses it.
    EXPECT_EQ(brightened.scalerCreations(), 0);
    FrameImage bright(160, 90);
    ASSERT_TRUE(decodeAll(brightened, units, bright));
    EXPECT_GT(luma(meanColour(bright)), neutral + 30);
    FrameImage other(80, 46);
    // A new destination size forces a new scaler, and it must still apply the stored brightness.
    brightened.ConvertTo(other.mutableData(), other.widthStep(), 80, 46);
    EXPECT_GT(luma(meanColour(other)), neutral + 30);
}

TEST_F(DecoderTest, ScalerIsMadeAgainOnlyWhenASizeChanges)
{
    const Units small = flatStream(Bgr{200, 60, 20}, 320, 180, 2);
    const Units large = flatStream(Bgr{20, 60, 200}, 640, 360, 2);
    FrameImage a(200, 100);
    FrameImage b(120, 80);
    // One decoded picture is enough, because ConvertTo only rescales it.
    ASSERT_TRUE(decoder.Decode(small[0].data(), int(small[0].size())));
    const int sizes[][2] = {{200, 100}, {200, 100}, {120, 80}, {200, 100}, {120, 80}, {120, 80}};
    // Trace: the first size makes scaler 1, and the same size reuses it. 120x80 makes 2, and going
    // back to 200x100 makes 3, so only the last scaler is kept. 120x80 makes 4, and the repeat
    // reuses it.
    const int expected[] = {1, 1, 2, 3, 4, 4};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        FrameImage& image = sizes[i][0] == 200 ? a : b;
        decoder.ConvertTo(image.mutableData(), image.widthStep(), sizes[i][0], sizes[i][1]);
        EXPECT_EQ(decoder.scalerCreations(), expected[i]) << "step " << i;
    }
    // The stream changes its coded size while the destination stays: the
    // old scaler would read the new picture with the old geometry.
    ASSERT_TRUE(decoder.Decode(large[0].data(), int(large[0].size())));
    decoder.ConvertTo(b.mutableData(), b.widthStep(), 120, 80);
    EXPECT_EQ(decoder.scalerCreations(), 5);
    expectNear(meanColour(b), Bgr{20, 60, 200});
}

TEST_F(DecoderTest, DamagedInputIsRefusedAndDecodingGoesOn)
{
    const Units units = flatStream(Bgr{90, 90, 90});
    std::vector<uint8_t> noise(4000);
    // The fixed seed makes the noise the same on every run. The first four bytes are then set to
    // an annex-B start code so the data looks like a NAL unit.
    srand(7);
    for (auto& byte : noise)
        byte = uint8_t(rand());
    noise[0] = noise[1] = noise[2] = 0;
    noise[3] = 1;
    const uint8_t tiny[] = {0, 0, 0, 1, 0x65};
    // The four inputs are a null pointer, a zero length, a start code with only a one-byte header,
    // and random data; each must be refused.
    EXPECT_FALSE(decoder.Decode(nullptr, 10));
    EXPECT_FALSE(decoder.Decode(tiny, 0));
    EXPECT_FALSE(decoder.Decode(tiny, int(sizeof tiny)));
    EXPECT_FALSE(decoder.Decode(noise.data(), int(noise.size())));
    // An empty packet must not put the decoder into its end-of-stream state.
    FrameImage image(64, 36);
    EXPECT_TRUE(decodeAll(decoder, units, image));
    expectNear(meanColour(image), Bgr{90, 90, 90});
    // Half a picture followed by the rest of the stream still decodes.
    const auto& key = units[0];
    // The result of the half unit is ignored; what matters is that the complete stream after it
    // still decodes.
    decoder.Decode(key.data(), int(key.size() / 2));
    EXPECT_TRUE(decodeAll(decoder, units, image));
}

// The library's complaints about damaged input (one per picture of a damaged
// file) are diagnostics: they go to the log, silent by default.
TEST_F(DecoderTest, LibraryMessagesGoToTheLog)
{
    const Units units = flatStream(Bgr{90, 90, 90});
    // A picture that refers to parameter sets the decoder has not seen.
    const auto& orphan = units[1];
    // Without a log capture installed, the decoder's error messages must not reach stderr.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(decoder.Decode(orphan.data(), int(orphan.size())));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Once a capture at error level is installed, the library's message arrives in the log with
    // its context prefix.
    LogCapture log(Log::Level::Error);
    EXPECT_FALSE(decoder.Decode(orphan.data(), int(orphan.size())));
    EXPECT_NE(log.text().find("[h264 @ "), std::string::npos) << log.text();
}

TEST_F(DecoderTest, CloseAndReopen)
{
    const Units units = flatStream(Bgr{30, 30, 30});
    FrameImage image(32, 18);
    ASSERT_TRUE(decodeAll(decoder, units, image));
    decoder.Close();
    // Closing twice must be harmless, and afterwards the decoder reports no size and no picture.
    decoder.Close();
    int width = -1, height = -1;
    decoder.GetVideoSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_FALSE(decoder.hasPicture());
    // Decoding needs a fresh Open after Close.
    EXPECT_FALSE(decoder.Decode(units[0].data(), int(units[0].size())));
    decoder.ConvertTo(image.mutableData(), image.widthStep(), 32, 18); // no picture: no-op
    ASSERT_TRUE(decoder.Open());
    EXPECT_TRUE(decodeAll(decoder, units, image));
}

TEST_F(DecoderTest, JpegChunksAreNeverDecoded)
{
    const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
    FrameImage image(4, 2);
    std::fill_n(image.mutableData(), 4 * 2 * FrameImage::kBytesPerPixel, uint8_t(0x5A));
    // This copy shares the pixels, and any change to image would give it its own buffer. So the
    // byte comparison (32 bytes = 4 * 2 * 4) shows that nothing was written.
    const FrameImage before = image;
    // The bytes begin FF D8 FF, so the data is taken as JPEG, is not passed to the H.264 decoder,
    // and no size is recorded.
    EXPECT_FALSE(DecodeToImage(decoder, jpeg, int(sizeof jpeg), image));
    EXPECT_TRUE(std::equal(image.imageData(), image.imageData() + 32, before.imageData()));
    int width = -1, height = -1;
    decoder.GetVideoSize(width, height);
    EXPECT_EQ(width, 0);
}

TEST_F(DecoderTest, DecodingIntoASharedImageLeavesTheCopyAlone)
{
    const Units units = flatStream(Bgr{250, 250, 250});
    FrameImage image(16, 8);
    std::fill_n(image.mutableData(), 16 * 8 * FrameImage::kBytesPerPixel, uint8_t(0));
    // Decoding into image must give it its own buffer, so the shared copy stays black.
    const FrameImage shown = image; // as handed to the UI
    ASSERT_TRUE(decodeAll(decoder, units, image));
    EXPECT_EQ(meanColour(shown).g, 0);
    EXPECT_GT(meanColour(image).g, 200);
}

TEST(ByteTests, KeyFrameAndJpegStart)
{
    struct Case {
        std::vector<uint8_t> bytes;
        bool key;
        bool jpeg;
    };
    // In this table, only 0x41 after the start code marks a non-key frame, and fewer than five
    // bytes never count as key. JPEG needs FF D8 FF. The last row is expected to count as key
    // although it has no start code.
    const Case cases[] = {
        {{0, 0, 0, 1, 0x41, 0x9A}, false, false}, // non-IDR slice
        {{0, 0, 0, 1, 0x65, 0x88}, true, false},  // IDR slice
        {{0, 0, 0, 1, 0x67, 0x42}, true, false},  // sequence parameter set
        {{0, 0, 0, 1, 0x01}, true, false},        // anything but 0x41 counts
        {{0, 0, 0, 1}, false, false},             // too short for a NAL header
        {{}, false, false},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0x41}, false, true},
        {{0xFF, 0xD8, 0xFF}, false, true},
        {{0xFF, 0xD8}, false, false},
        {{0xFF, 0xD8, 0xFE, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // Exact-size heap copies, so a read past the end is caught.
        const auto bytes = std::make_unique<uint8_t[]>(c.bytes.size());
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.get());
        EXPECT_EQ(IsKeyFrame(bytes.get(), int(c.bytes.size())), c.key);
        EXPECT_EQ(IsJpegStart(bytes.get(), int(c.bytes.size())), c.jpeg);
    }
    // A null pointer with a nonzero length is refused by both checks.
    EXPECT_FALSE(IsKeyFrame(nullptr, 8));
    EXPECT_FALSE(IsJpegStart(nullptr, 8));
}

TEST(Mirror, ReversesEveryRow)
{
    // Odd widths leave a middle pixel that must stay in place, and width 1 must leave each row
    // unchanged.
    for (int width : {1, 2, 3, 4, 7}) {
        SCOPED_TRACE(width);
        const int height = 3;
        FrameImage image(width, height);
        uint8_t* p = image.mutableData();
        constexpr int kPixel = FrameImage::kBytesPerPixel;
        // At most 7 * 3 * 4 = 84 bytes are filled, so every byte holds a distinct value and a
        // misplaced byte cannot match by chance.
        for (int i = 0; i < width * height * kPixel; ++i)
            p[i] = uint8_t(i);
        const FrameImage original = image;
        MirrorImage(image);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < kPixel; ++c)
                    ASSERT_EQ(image.imageData()[y * image.widthStep() + x * kPixel + c],
                              original.imageData()[y * original.widthStep() +
                                                   (width - 1 - x) * kPixel + c]);
        // The copy taken before still shows the unmirrored picture.
        EXPECT_EQ(original.imageData()[0], 0);
    }
    FrameImage empty;
    // Mirroring an empty image does nothing and leaves it empty.
    MirrorImage(empty);
    EXPECT_TRUE(empty.isEmpty());
}
