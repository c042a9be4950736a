// The captioned picture: what the caption says, how the two pictures and
// the strip are laid out, and the file written from the player's pictures.

#include "app/CaptionedSnapshot.h"
#include "media/FrameImage.h"
#include "tests/app/fake_player.h"
#include "tests/app/test_app.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{

// Captures a solid picture per channel, as JPEG like the real player.
class PicturePlayer : public FakePlayer
{
public:
    // The front is 64x36 and the rear 32x18, each one solid colour; bytes go blue, green, red, so
    // the front is pure red and the rear pure blue.
    bool Capture(int channel, const std::string& path) override
    {
        // Turning pictures off makes every capture fail, as with a player that has nothing to
        // grab.
        if (!pictures)
            return false;
        FrameImage image(channel == 0 ? 64 : 32, channel == 0 ? 36 : 18);
        uint8_t* p = image.mutableData();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                uint8_t* px =
                    p + y * image.widthStep() + x * FrameImage::kBytesPerPixel; // blue, green, red
                px[0] = channel == 0 ? 0 : 255;
                px[1] = 0;
                px[2] = channel == 0 ? 255 : 0;
            }
        return image.saveJpeg(path);
    }
    bool pictures = true;
};

// Each channel may be off by up to 39, because JPEG compression shifts solid colours.
bool near(QRgb c, int r, int g, int b)
{
    return std::abs(qRed(c) - r) < 40 && std::abs(qGreen(c) - g) < 40 &&
           std::abs(qBlue(c) - b) < 40;
}

TEST(CaptionedSnapshot, CaptionSaysWhenWhereHowFastAndTheGForces)
{
    SnapshotFacts facts;
    facts.recordingName = "REC_20240512_093012_D.AVI";
    // 83400 ms shows as +01:23.4, and 09:30:12 from the name plus 83.4 s gives the caption's
    // 09:31:35.
    facts.positionMs = 83400;
    facts.hasFix = true;
    // Rounds to 42.3; the negative longitude shows as 0.127600 W, without its sign.
    facts.speedKmh = 42.26;
    facts.latitude = 37.5665;
    facts.longitude = -0.1276;
    facts.hasG = true;
    facts.gx = 3;
    facts.gy = -2;
    facts.gz = 64;
    EXPECT_EQ(SnapshotCaption(facts).join('\n').toStdString(),
              "2024-05-12 09:31:35   REC_20240512_093012_D.AVI +01:23.4\n"
              "42.3 km/h   GPS 37.566500 N, 0.127600 W   G x 3 y -2 z 64");

    SnapshotFacts bare;
    bare.recordingName = "clip.avi";
    // A name without a date gives "----", position zero gives +00:00.0, and without a fix the
    // second line is only "GPS: no fix".
    EXPECT_EQ(SnapshotCaption(bare).join('\n').toStdString(),
              "----   clip.avi +00:00.0\nGPS: no fix");
}

TEST(CaptionedSnapshot, PicturesSideBySideOverTheStrip)
{
    ensureTestApp();
    const fs::path dir = fs::path(testTmpDir()) / "captioned";
    fs::remove_all(dir);
    fs::create_directories(dir);
    PicturePlayer player;
    player.channels = 2;
    SnapshotFacts facts;
    facts.recordingName = "REC_20240512_093012_D.AVI";
    const std::string path = (dir / "shot.jpg").string();
    std::string error;
    ASSERT_TRUE(SaveCaptionedSnapshot(player, facts, path, error)) << error;

    const QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    // The rear is scaled to the front's height: 64 + 64 wide.
    EXPECT_EQ(shot.width(), 128);
    // Taller than the 36-pixel pictures, so the strip lies below them.
    EXPECT_GT(shot.height(), 36);
    // x 20 falls in the front picture (red) and x 100 in the rear one (blue), which starts at x
    // 64.
    EXPECT_TRUE(near(shot.pixel(20, 18), 255, 0, 0));
    EXPECT_TRUE(near(shot.pixel(100, 18), 0, 0, 255));
    int lit = 0;
    // Counts the pixels brighter than grey 128 in the rows below the pictures.
    for (int y = 37; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            lit += qGray(shot.pixel(x, y)) > 128 ? 1 : 0;
    EXPECT_GT(lit, 20) << "the caption strip holds no text";

    // One camera: the front alone.
    player.channels = 1;
    ASSERT_TRUE(SaveCaptionedSnapshot(player, facts, path, error)) << error;
    // With one channel the picture is only the front's 64 pixels wide.
    EXPECT_EQ(QImage(QString::fromStdString(path)).width(), 64);

    // No picture to take: an error and no file.
    player.pictures = false;
    const std::string none = (dir / "none.jpg").string();
    EXPECT_FALSE(SaveCaptionedSnapshot(player, facts, none, error));
    EXPECT_FALSE(error.empty());
    // A failed capture leaves no file behind.
    EXPECT_FALSE(fs::exists(none));
}

} // namespace
