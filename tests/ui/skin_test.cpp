// The committed skin: every bitmap id at its size and depth, words in both
// languages, state pictures that differ, and the icon.
#include "res/SkinBitmap.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace
{

// The tests walk the ids as numbers, the way the layout lists them.
QImage skin(int id, bool korean)
{
    return SkinImage(static_cast<SkinId>(id), korean ? Language::Korean : Language::English);
}

struct SkinFixture : ::testing::Test {
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char arg0[] = "skin_test";
        static char* argv[] = {arg0, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }
};

// The sizes the window's layout is built around, as id ranges.
struct Range {
    int first, last, width, height;
};
const Range kSizes[] = {
    {417, 419, 65, 24},  {420, 420, 14, 14},  {421, 421, 975, 635}, {422, 423, 81, 14},
    {424, 424, 24, 25},  {425, 427, 30, 20},  {428, 433, 161, 24},  {434, 436, 25, 25},
    {437, 439, 65, 24},  {440, 442, 25, 25},  {443, 444, 390, 14},  {445, 447, 65, 24},
    {448, 450, 161, 24}, {451, 453, 25, 25},  {454, 456, 30, 23},   {457, 459, 65, 24},
    {460, 462, 31, 17},  {463, 465, 65, 24},  {466, 468, 19, 17},   {469, 471, 15, 17},
    {472, 474, 31, 17},  {475, 477, 161, 24}, {478, 483, 25, 16},   {484, 486, 21, 21},
    {487, 488, 81, 3},   {489, 491, 17, 16},  {492, 493, 102, 92},  {494, 495, 27, 22},
    {496, 498, 21, 21},  {502, 504, 25, 25},
};

TEST_F(SkinFixture, EveryIdAtItsSizeAndDepth)
{
    int count = 0;
    for (const Range& r : kSizes) {
        for (int id = r.first; id <= r.last; ++id, ++count) {
            for (bool korean : {true, false}) {
                const QImage image = skin(id, korean);
                ASSERT_FALSE(image.isNull()) << id;
                EXPECT_EQ(image.size(), QSize(r.width, r.height)) << id;
                EXPECT_EQ(image.hasAlphaChannel(), id == 493) << id;
            }
        }
    }
    EXPECT_EQ(count, 85);
    EXPECT_TRUE(skin(499, true).isNull());
    EXPECT_TRUE(SkinBitmap(kNoSkin, Language::English).isNull());
    EXPECT_EQ(SkinBitmap(kSkinSliderThumb, Language::English).size(), QSize(14, 14));
}

TEST_F(SkinFixture, WordsComeInBothLanguages)
{
    const int worded[] = {417, 418, 419, 428, 431, 437, 445, 448, 449, 457, 463, 475, 476};
    for (int id : worded)
        EXPECT_NE(skin(id, true), skin(id, false)) << id;
    for (int id : {420, 421, 466, 469, 494})
        EXPECT_EQ(skin(id, true), skin(id, false)) << id;
}

TEST_F(SkinFixture, StatesLookDifferent)
{
    // normal, pressed, disabled of the window's buttons (0: none)
    const int states[][3] = {
        {466, 467, 468}, {489, 490, 491}, {472, 473, 474}, {478, 479, 480}, {469, 0, 471},
        {481, 482, 483}, {460, 461, 462}, {496, 497, 498}, {425, 426, 427}, {484, 485, 486},
        {454, 455, 456}, {495, 494, 0},   {451, 452, 453}, {440, 441, 442}, {434, 435, 436},
        {502, 503, 504}, {431, 432, 433}, {428, 429, 430}, {475, 476, 477}, {448, 449, 450},
        {463, 464, 465}, {437, 438, 439}, {457, 458, 459}, {445, 446, 447}, {417, 418, 419},
        {469, 470, 0},   {443, 444, 0},   {422, 423, 0},
    };
    for (const auto& s : states) {
        const QImage normal = skin(s[0], false);
        for (int other : {s[1], s[2]}) {
            if (other) {
                EXPECT_NE(normal, skin(other, false)) << s[0] << " vs " << other;
            }
        }
    }
}

TEST_F(SkinFixture, TransparentCornersAndKeyPixels)
{
    // Round shapes leave black corners, which the buttons do not draw.
    for (int id : {434, 463, 431, 484, 420})
        EXPECT_EQ(skin(id, false).pixel(0, 0), qRgb(0, 0, 0)) << id;
    // Channels take their key from pixel (0, 0): black around the track.
    for (int id : {422, 423, 443, 444}) {
        const QImage channel = skin(id, false);
        EXPECT_EQ(channel.pixel(0, 0), qRgb(0, 0, 0)) << id;
        EXPECT_NE(channel.pixel(channel.width() / 2, 7), qRgb(0, 0, 0)) << id;
    }
    // The check buttons are drawn opaque.
    EXPECT_NE(skin(454, false).pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(SkinFixture, AppIconAtEverySize)
{
    const QIcon icon = AppIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 32, 48, 256})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    EXPECT_EQ(icon.pixmap(QSize(256, 256)).size(), QSize(256, 256));
}

} // namespace
