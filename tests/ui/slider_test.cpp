// The bitmap slider: pixel mapping, clamping, keys, dragging and its picture.
#include "tests/ui/ui_test_app.h"
#include "ui/BitmapSlider.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Channel: black (transparent) border row at the top, grey track below.
QImage channelImage(int width, QRgb track)
{
    QImage image(width, 14, QImage::Format_RGB32);
    image.fill(track);
    for (int x = 0; x < width; ++x)
        image.setPixel(x, 0, qRgb(0, 0, 0));
    return image;
}

// Thumb: a red square with black (transparent) corners.
QImage thumbImage(QRgb colour = qRgb(255, 0, 0))
{
    QImage image(14, 14, QImage::Format_RGB32);
    image.fill(colour);
    // Black corners of the thumb let the channel beneath show through.
    for (QPoint corner : {QPoint(0, 0), QPoint(13, 0), QPoint(0, 13), QPoint(13, 13)})
        image.setPixel(corner, qRgb(0, 0, 0));
    return image;
}

struct SliderFixture : UiFixture {
    void SetUp() override
    {
        parent.resize(200, 60);
        // A solid green parent background makes any transparent slider pixel easy to spot in a
        // grab.
        parent.setAutoFillBackground(true);
        QPalette pal;
        pal.setColor(QPalette::Window, QColor(0, 200, 0));
        parent.setPalette(pal);
        slider = new CBitmapSlider(&parent);
        slider->move(10, 20);
        // The control id 1004 travels as the first argument of every moving and moved signal.
        slider->setControlId(1004);
        // The first image is the plain channel and the second the active one, which the tests
        // expect to fill the part left of the thumb.
        slider->SetBitmapChannel(channelImage(81, qRgb(90, 90, 90)),
                                 channelImage(81, qRgb(0, 120, 255)), true);
        // The red thumb is the normal picture and the yellow one is shown while dragging.
        slider->SetBitmapThumb(thumbImage(), thumbImage(qRgb(255, 255, 0)), true);
        slider->SetRange(0, 99);
        slider->SetDrawFocusRect(false);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    QWidget parent;
    CBitmapSlider* slider = nullptr;
};

TEST_F(SliderFixture, TakesChannelSizeAndMapsPositionsToPixels)
{
    // The slider takes its size from the 81x14 channel image.
    EXPECT_EQ(slider->size(), QSize(81, 14));
    // With a 14-pixel thumb its centre runs from 7 to 81 - 7 = 74, so 99 steps share 67 pixels.
    EXPECT_EQ(slider->PosToPixel(0), 7);
    EXPECT_EQ(slider->PosToPixel(99), 74);
    // Pixel 40 is 33 of 67 pixels along, about 48.8 of 99; the expected 48 shows the fraction is
    // dropped.
    EXPECT_EQ(slider->PixelToPos(40), 48);

    // A press away from the thumb puts its centre under the pointer.
    QSignalSpy moving(slider, &CBitmapSlider::moving);
    QSignalSpy moved(slider, &CBitmapSlider::moved);
    // Pressing away from the thumb jumps it at once and reports moving, while moved waits for the
    // release.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(40, 7));
    EXPECT_EQ(slider->GetPos(), 48);
    ASSERT_EQ(moving.count(), 1);
    EXPECT_EQ(moving[0], (QList<QVariant>{1004, 48}));
    EXPECT_TRUE(moved.isEmpty());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(40, 7));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0], (QList<QVariant>{1004, 48}));
}

TEST_F(SliderFixture, ClampsPositionsAndHandlesAnEmptyRange)
{
    slider->SetRange(0, 100);
    const struct {
        int value, expected;
    } cases[] = {{150, 100}, {-3, 0}, {100, 100}, {0, 0}, {57, 57}};
    for (const auto& c : cases) {
        slider->SetPos(c.value);
        EXPECT_EQ(slider->GetPos(), c.expected) << c.value;
    }
    // An empty range pins every position to 5 and every pixel to the left end, with no division by
    // a zero span.
    slider->SetRange(5, 5);
    slider->SetPos(9);
    EXPECT_EQ(slider->GetPos(), 5);
    EXPECT_EQ(slider->PosToPixel(5), 7);
    EXPECT_EQ(slider->PixelToPos(60), 5);
}

TEST_F(SliderFixture, KeysMoveClampAndReport)
{
    // Page keys step by 25 here, the size just set, not by the 20 the call returns.
    EXPECT_EQ(slider->SetPageSize(25), 20);
    const struct {
        int start;
        Qt::Key key;
        int expected;
    } cases[] = {
        {90, Qt::Key_PageDown, 99}, {40, Qt::Key_PageDown, 65}, {10, Qt::Key_PageUp, 0},
        {40, Qt::Key_PageUp, 15},   {40, Qt::Key_Home, 0},      {40, Qt::Key_End, 99},
        {40, Qt::Key_Left, 39},     {40, Qt::Key_Up, 39},       {0, Qt::Key_Left, 0},
        {40, Qt::Key_Right, 41},    {40, Qt::Key_Down, 41},     {99, Qt::Key_Right, 99},
    };
    for (const auto& c : cases) {
        slider->SetPos(c.start);
        QSignalSpy moved(slider, &CBitmapSlider::moved);
        QTest::keyClick(slider, c.key);
        EXPECT_EQ(slider->GetPos(), c.expected) << c.start << " key " << c.key;
        // Every navigation key reports exactly one moved, even when clamping leaves the position
        // unchanged, as at 0 with Left.
        ASSERT_EQ(moved.count(), 1);
        EXPECT_EQ(moved[0], (QList<QVariant>{1004, c.expected}));
    }
    QSignalSpy moved(slider, &CBitmapSlider::moved);
    // An unhandled key moves nothing and reports nothing.
    QTest::keyClick(slider, Qt::Key_A);
    EXPECT_TRUE(moved.isEmpty());
}

TEST_F(SliderFixture, DragKeepsTheGrabOffset)
{
    // One position per pixel: centre = position + 7.
    slider->SetRange(0, 67);
    slider->SetPos(20);
    QSignalSpy moving(slider, &CBitmapSlider::moving);
    // The thumb centre is at 20 + 7 = 27, so this press lands on the thumb and keeps a grab offset
    // of 3.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(30, 7)); // 3 px right of the centre
    EXPECT_EQ(slider->GetPos(), 20);
    EXPECT_TRUE(moving.isEmpty()) << "the thumb did not move";
    // Pointer 50 minus the offset 3 puts the centre at 47, which is position 40.
    QTest::mouseMove(slider, QPoint(50, 7));
    EXPECT_EQ(slider->GetPos(), 40);
    QTest::mouseMove(slider, QPoint(200, 7)); // past the end: clamped
    EXPECT_EQ(slider->GetPos(), 67);
    QTest::mouseMove(slider, QPoint(-50, 7));
    EXPECT_EQ(slider->GetPos(), 0);
    // Each of the three moves changed the position, so each emitted moving once.
    ASSERT_EQ(moving.count(), 3);
    EXPECT_EQ(moving[0], (QList<QVariant>{1004, 40}));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(-50, 7));
    EXPECT_FALSE(slider->isDragging());

    // Off the thumb, the offset is dropped.
    slider->SetPos(20);
    // The thumb covers pixels 20 to 33, so 60 misses it; the centre jumps to 60, which is position
    // 53, with no offset kept.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(60, 7));
    EXPECT_EQ(slider->GetPos(), 53);
    QTest::mouseMove(slider, QPoint(61, 7));
    EXPECT_EQ(slider->GetPos(), 54);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(61, 7));
}

TEST_F(SliderFixture, DrawsActiveChannelThumbAndBackgroundWithoutTrail)
{
    slider->SetPos(0);
    QImage before = parent.grab().toImage();
    slider->SetPos(99);
    QImage after = parent.grab().toImage();
    const QPoint origin = slider->pos();
    // Slider coordinates are shifted by its position to read pixels from the parent grab.
    auto at = [&](const QImage& image, int x, int y) {
        return QColor(image.pixel(origin + QPoint(x, y)));
    };
    EXPECT_EQ(at(before, 7, 7), QColor(255, 0, 0)) << "thumb at the left end";
    EXPECT_EQ(at(before, 40, 7), QColor(90, 90, 90)) << "plain channel right of the thumb";
    // After the move the old place shows the active channel, not a trail.
    EXPECT_EQ(at(after, 7, 7), QColor(0, 120, 255));
    EXPECT_EQ(at(after, 40, 7), QColor(0, 120, 255));
    EXPECT_EQ(at(after, 74, 7), QColor(255, 0, 0));
    // Black pixels of channel and thumb let the parent through.
    EXPECT_EQ(at(after, 20, 0), QColor(0, 200, 0));
    // At position 99 the thumb spans 67 to 80, so (67, 13) is its black corner and shows the
    // active channel behind it.
    EXPECT_EQ(at(after, 67, 13), QColor(0, 120, 255)) << "thumb corner shows the channel";

    // While dragging the active thumb is drawn.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(74, 7));
    EXPECT_EQ(at(parent.grab().toImage(), 74, 7), QColor(255, 255, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(74, 7));
    EXPECT_EQ(at(parent.grab().toImage(), 74, 7), QColor(255, 0, 0));
}

TEST_F(SliderFixture, ChannelAndThumbLoading)
{
    // An empty thumb image is refused, while an empty channel image is accepted.
    EXPECT_FALSE(slider->SetBitmapThumb(QImage()));
    EXPECT_TRUE(slider->SetBitmapChannel(QImage()));
    EXPECT_TRUE(slider->SetBitmapChannel(channelImage(390, qRgb(1, 2, 3))));
    // A wider channel resizes the slider to match it.
    EXPECT_EQ(slider->size(), QSize(390, 14));
}

} // namespace
