// The skin check button: when the check flips, and what it draws.
#include "tests/ui/ui_test_app.h"
#include "ui/SkinButton.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Normal, down and disabled skins are flat fills in distinct colours, so one sampled pixel tells
// which bitmap was drawn.
const QRgb kNormal = qRgb(40, 40, 40);
const QRgb kDown = qRgb(200, 120, 0);
const QRgb kDisabled = qRgb(90, 0, 90);

struct SkinButtonFixture : UiFixture {
    void SetUp() override
    {
        window.resize(200, 100);
        // The window owns the button through its parent, so the fixture never deletes it.
        button = new CxSkinButton(CxSkinButton::CheckBox, &window);
        // Solid 30x23 images match the geometry set below; the fourth slot is left empty here and
        // the last is the disabled bitmap.
        button->SetSkin(solidImage({30, 23}, kNormal), solidImage({30, 23}, kDown), {},
                        solidImage({30, 23}, kDisabled));
        button->setGeometry(20, 20, 30, 23);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // (15, 11) lies near the middle of the 30x23 button, clear of any edge a border could cover.
    QRgb centrePixel() { return button->grab().toImage().pixel(15, 11); }

    QWidget window;
    CxSkinButton* button = nullptr;
};

TEST_F(SkinButtonFixture, TogglesOnlyOnReleaseOverIt)
{
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(button->GetCheck()) << "a press alone does not toggle";
    EXPECT_TRUE(button->isDown());
    // A held button already shows the down bitmap, before the check state changes.
    EXPECT_EQ(centrePixel(), kDown) << "pushed look while held";
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button->GetCheck());
    EXPECT_EQ(clicked.count(), 1);
    // After release the checked state keeps the down look even though the button is no longer
    // held.
    EXPECT_EQ(centrePixel(), kDown) << "checked shows the down bitmap";

    // Press, move off, release: no change, and the pushed look follows.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // Leaving the button while pressed clears isDown, and coming back sets it again, so the pushed
    // look follows the pointer.
    QTest::mouseMove(button, QPoint(100, 60));
    EXPECT_FALSE(button->isDown());
    QTest::mouseMove(button, QPoint(6, 6));
    EXPECT_TRUE(button->isDown());
    QTest::mouseMove(button, QPoint(100, 60));
    // Releasing off the button neither toggles the check nor emits clicked, so the count stays at
    // 1.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_TRUE(button->GetCheck());
    EXPECT_EQ(clicked.count(), 1);

    // The right button does nothing.
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button->GetCheck());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(button->GetCheck());
    EXPECT_EQ(centrePixel(), kNormal);
}

TEST_F(SkinButtonFixture, DoubleClickTogglesTwice)
{
    // The sequence a window system delivers for a double click.
    const QPoint p(5, 5);
    QSignalSpy changes(button, &CxSkinButton::checkChanged);
    QTest::mousePress(button, Qt::LeftButton, {}, p);
    QTest::mouseRelease(button, Qt::LeftButton, {}, p);
    // QTest gives no way to insert a double-click event between press and release, so it is built
    // and sent by hand.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, button->mapToGlobal(p), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &dbl);
    QTest::mouseRelease(button, Qt::LeftButton, {}, p);
    // Both the first release and the one after the double-click event toggle, so the check goes on
    // and then off again.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(button->GetCheck());
}

TEST_F(SkinButtonFixture, SpaceBarToggles)
{
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_TRUE(button->GetCheck());
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_FALSE(button->GetCheck());
}

TEST_F(SkinButtonFixture, PushButtonNeverStaysChecked)
{
    button->setKind(CxSkinButton::PushButton);
    // A push button refuses SetCheck(true), and a click leaves it unchecked too.
    button->SetCheck(true);
    EXPECT_FALSE(button->GetCheck());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(button->GetCheck());

    button->setKind(CxSkinButton::RadioButton);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    // Two clicks on a radio button leave it checked: the second click does not uncheck it.
    EXPECT_TRUE(button->GetCheck()) << "a radio button only checks";
}

TEST_F(SkinButtonFixture, DisabledAndBorderedLooks)
{
    button->setEnabled(false);
    EXPECT_EQ(centrePixel(), kDisabled);
    button->setEnabled(true);

    // Without a disabled bitmap the normal one stands in.
    button->SetSkin(solidImage({30, 23}, kNormal), solidImage({30, 23}, kDown), {}, {}, {}, {}, 0,
                    true);
    button->setEnabled(false);
    EXPECT_EQ(centrePixel(), kNormal);
    button->setEnabled(true);

    const QImage raised = button->grab().toImage();
    EXPECT_EQ(raised.pixel(15, 11), kNormal);
    // Column 0 is the button's edge, where the border is painted over the fill.
    EXPECT_NE(raised.pixel(0, 11), kNormal) << "border drawn over the bitmap";
    button->SetCheck(true);
    const QImage sunken = button->grab().toImage();
    EXPECT_EQ(sunken.pixel(15, 11), kDown);
    // Checking changes the edge pixel, so raised and sunken borders differ while the centre shows
    // the down bitmap.
    EXPECT_NE(sunken.pixel(0, 11), raised.pixel(0, 11)) << "the edge turns sunken";
}

} // namespace
