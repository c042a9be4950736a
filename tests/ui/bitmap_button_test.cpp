// The transparent bitmap button: state bitmaps and the see-through colour.
#include "tests/ui/ui_test_app.h"
#include "ui/BitmapButtonTrans.h"

#include <QTest>
#include <gtest/gtest.h>

namespace
{

// The parent's window colour, which the transparent half of the button must let through.
const QRgb kBackground = qRgb(10, 60, 200);

// Left half black (transparent), right half the given colour.
QImage halfBlack(QRgb colour)
{
    // The image is 20×10 and its left 10 columns are made black, the colour the fixture keys out.
    QImage image = solidImage({20, 10}, colour);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

// The button sits at (30, 20) on a 100×50 parent filled with kBackground. Of the loaded bitmaps,
// the red one is expected when the button is down and the grey one when disabled.
struct BitmapButtonFixture : UiFixture {
    void SetUp() override
    {
        parent.resize(100, 50);
        parent.setAutoFillBackground(true);
        QPalette pal;
        pal.setColor(QPalette::Window, QColor(kBackground));
        parent.setPalette(pal);
        button = new CBitmapButtonTrans(&parent);
        button->SetTransColor(QColor(0, 0, 0));
        button->LoadBitmaps(halfBlack(qRgb(255, 255, 255)), halfBlack(qRgb(255, 0, 0)),
                            halfBlack(qRgb(255, 255, 255)), halfBlack(qRgb(128, 128, 128)));
        button->move(30, 20);
        parent.show();
        // Waiting for exposure ensures that grab() reads painted pixels rather than an unshown
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    // Left (transparent) and right pixel of the button, read from the parent.
    std::pair<QRgb, QRgb> shown()
    {
        // The two points (3, 5) and (15, 5) fall in the black left half and the coloured right
        // half of the button.
        const QImage image = parent.grab().toImage();
        return {image.pixel(button->pos() + QPoint(3, 5)),
                image.pixel(button->pos() + QPoint(15, 5))};
    }
    QWidget parent;
    CBitmapButtonTrans* button = nullptr;
};

TEST_F(BitmapButtonFixture, BlackShowsTheParentsBackground)
{
    // The button takes the bitmap's 20×10 size.
    EXPECT_EQ(button->size(), QSize(20, 10));
    EXPECT_EQ(shown(), std::make_pair(kBackground, qRgb(255, 255, 255)));

    // Another key colour makes black opaque again.
    button->SetTransColor(QColor(255, 0, 255));
    // update() repaints the button so the new key colour shows in the next grab.
    button->update();
    EXPECT_EQ(shown(), std::make_pair(qRgb(0, 0, 0), qRgb(255, 255, 255)));
}

TEST_F(BitmapButtonFixture, StateBitmaps)
{
    button->setDown(true);
    EXPECT_EQ(shown().second, qRgb(255, 0, 0));
    button->setDown(false);
    button->setEnabled(false);
    EXPECT_EQ(shown(), std::make_pair(kBackground, qRgb(128, 128, 128)));
    button->setEnabled(true);
    EXPECT_EQ(shown().second, qRgb(255, 255, 255));
}

TEST_F(BitmapButtonFixture, HoverEndsWhenThePointerLeaves)
{
    button->SetHoverBitmap(halfBlack(qRgb(0, 255, 0)));
    QTest::mouseMove(button, QPoint(15, 5));
    EXPECT_TRUE(button->isHot());
    EXPECT_EQ(shown(), std::make_pair(kBackground, qRgb(0, 255, 0)));
    // The point (90, 45) lies outside the button's area of 30–50 by 20–30, so the pointer leaves
    // it and the normal white bitmap returns.
    QTest::mouseMove(&parent, QPoint(90, 45));
    EXPECT_FALSE(button->isHot());
    EXPECT_EQ(shown().second, qRgb(255, 255, 255));
}

} // namespace
