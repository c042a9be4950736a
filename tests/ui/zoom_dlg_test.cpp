// The magnifier on a real (virtual) X screen: a known picture fills the
// screen, the cursor is moved, and the zoom window must show that picture
// around the cursor doubled, clamped at the edges, with its own area grey.

#include "ui/ZoomDlg.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace
{

QApplication& app()
{
    static int argc = 1;
    static char name[] = "zoom_test";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

// Every screen pixel gets its own colour, so a read-back pixel says where it
// came from.
QRgb patternAt(int x, int y)
{
    return qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256);
}

class PatternWidget : public QWidget
{
public:
    PatternWidget() : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage img(size(), QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                line[x] = patternAt(x, y);
        }
        QPainter(this).drawImage(0, 0, img);
    }
};

TEST(ZoomSourceRect, CentresOnCursorAndClampsInOrder)
{
    struct Case {
        int cursorX, cursorY, clientW, clientH;
        ZoomSource want;
    };
    const Case cases[] = {
        {640, 512, 400, 300, {540, 437, 200, 150}},    // centred
        {0, 0, 425, 330, {0, 0, 212, 165}},            // top-left corner
        {1279, 1023, 425, 330, {1068, 859, 212, 165}}, // bottom-right corner
        {-50, 2000, 400, 300, {0, 874, 200, 150}},     // cursor off the primary screen
        {101, 75, 201, 151, {51, 38, 100, 75}},        // odd client: (cw - 1) / 2
        {10, 10, 3000, 20, {-220, 5, 1500, 10}},       // wider than the screen: right edge wins
    };
    for (const Case& c : cases) {
        const ZoomSource s = zoomSourceRect(1280, 1024, c.clientW, c.clientH, c.cursorX, c.cursorY);
        EXPECT_EQ(s.x, c.want.x) << c.cursorX << "," << c.cursorY;
        EXPECT_EQ(s.y, c.want.y) << c.cursorX << "," << c.cursorY;
        EXPECT_EQ(s.width, c.want.width);
        EXPECT_EQ(s.height, c.want.height);
    }
}

TEST(PreferXcbOnWayland, OnlyWhenTheUserChoseNothing)
{
    const QByteArray savedSession = qgetenv("XDG_SESSION_TYPE");
    const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":5");

    qputenv("XDG_SESSION_TYPE", "wayland");
    qunsetenv("QT_QPA_PLATFORM");
    preferXcbOnWayland();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");

    qputenv("QT_QPA_PLATFORM", "wayland");
    preferXcbOnWayland();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "wayland");

    qputenv("XDG_SESSION_TYPE", "x11");
    qunsetenv("QT_QPA_PLATFORM");
    preferXcbOnWayland();
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));

    // No XWayland: xcb could not start, so Qt keeps its own choice.
    qputenv("XDG_SESSION_TYPE", "wayland");
    qunsetenv("DISPLAY");
    preferXcbOnWayland();
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));

    qputenv("XDG_SESSION_TYPE", savedSession);
    qputenv("QT_QPA_PLATFORM", savedPlatform);
    qputenv("DISPLAY", savedDisplay);
}

class ZoomOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run through ctest)";
        screenSize = QGuiApplication::primaryScreen()->size();
        pattern = std::make_unique<PatternWidget>();
        pattern->setGeometry(QRect(QPoint(0, 0), screenSize));
        pattern->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pattern.get()));
        // Wait until the picture has reached the screen.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return shot.pixel(300, 200) == patternAt(300, 200) &&
                   shot.pixel(1100, 900) == patternAt(1100, 900);
        }));
    }

    void moveCursor(int x, int y)
    {
        QCursor::setPos(x, y);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == QPoint(x, y); }));
    }

    // The picture must be the screen at the source, each pixel a 2 x 2 block.
    void expectDoubled(const CZoomDlg& zoom)
    {
        const QImage pic = zoom.currentPicture();
        const ZoomSource s = zoom.lastSource();
        ASSERT_EQ(pic.size(), zoom.size());
        for (int j = 0; j < s.height; j += 7) {
            for (int i = 0; i < s.width; i += 9) {
                const QRgb want = patternAt(s.x + i, s.y + j) | 0xff000000;
                for (int d = 0; d < 4; ++d)
                    ASSERT_EQ(pic.pixel(2 * i + d % 2, 2 * j + d / 2), want)
                        << "source pixel " << s.x + i << "," << s.y + j;
            }
        }
    }

    QSize screenSize;
    std::unique_ptr<PatternWidget> pattern;
};

TEST_F(ZoomOnScreen, OpensAtItsPlaceOnTopAndRefreshes)
{
    CZoomDlg zoom;
    zoom.showAtHome();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&zoom));
    EXPECT_EQ(zoom.windowTitle(), "Zoom");
    EXPECT_EQ(zoom.geometry(), QRect(850, 465, 425, 330));
    EXPECT_TRUE(zoom.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(zoom.windowType(), Qt::Tool);
    EXPECT_TRUE(zoom.isRefreshing());

    // The timer alone produces a picture.
    moveCursor(300, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !zoom.currentPicture().isNull(); }));
    EXPECT_EQ(zoom.lastSource().x, 300 - 106);
    EXPECT_EQ(zoom.lastSource().width, 212);

    // Closing stops the refresh; the next press opens it again at its place.
    zoom.move(10, 10);
    zoom.close();
    EXPECT_FALSE(zoom.isRefreshing());
    zoom.showAtHome();
    EXPECT_TRUE(zoom.isVisible());
    EXPECT_TRUE(zoom.isRefreshing());
    EXPECT_EQ(zoom.geometry(), QRect(850, 465, 425, 330));

    // A second press while open reuses the one window.
    zoom.showAtHome();
    EXPECT_TRUE(zoom.isRefreshing());
    zoom.close();
}

TEST_F(ZoomOnScreen, ShowsTheScreenAroundTheCursorDoubled)
{
    CZoomDlg zoom;
    zoom.showAtHome();
    zoom.resize(400, 300); // an even client so every pixel is an exact 2 x 2 block
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&zoom));
    moveCursor(300, 200);
    zoom.zoomTick();
    EXPECT_EQ(zoom.lastSource().x, 200);
    EXPECT_EQ(zoom.lastSource().y, 125);
    expectDoubled(zoom);
    zoom.close();
}

TEST_F(ZoomOnScreen, CornersClampIntoTheScreen)
{
    CZoomDlg zoom;
    zoom.showAtHome();
    zoom.resize(400, 300);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&zoom));

    moveCursor(0, 0);
    zoom.zoomTick();
    EXPECT_EQ(zoom.lastSource().x, 0);
    EXPECT_EQ(zoom.lastSource().y, 0);
    expectDoubled(zoom);

    moveCursor(screenSize.width() - 1, screenSize.height() - 1);
    zoom.zoomTick();
    EXPECT_EQ(zoom.lastSource().x, screenSize.width() - 200);
    EXPECT_EQ(zoom.lastSource().y, screenSize.height() - 150);
    expectDoubled(zoom);
    zoom.close();
}

TEST_F(ZoomOnScreen, ItsOwnAreaShowsGrey)
{
    CZoomDlg zoom;
    zoom.showAtHome();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&zoom));
    const QRect own = zoom.geometry();
    moveCursor(own.center().x(), own.center().y());
    zoom.zoomTick();
    const QImage pic = zoom.currentPicture();
    ASSERT_FALSE(pic.isNull());
    for (int y = 0; y < pic.height(); y += 5)
        for (int x = 0; x < pic.width(); x += 5)
            ASSERT_EQ(pic.pixel(x, y), CZoomDlg::kOwnAreaColour) << x << "," << y;
    zoom.close();
}

} // namespace
