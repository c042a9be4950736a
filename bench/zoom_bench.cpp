// Zoom window tick: the magnifier's copy of just the source rectangle
// against the reference, a copy of the whole primary screen as a plain
// screen grab gives it. Needs an X server:
//   xvfb-run -a -s "-screen 0 3840x2160x24" env QT_QPA_PLATFORM=xcb bench-zoom

#include "ui/ZoomDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    CZoomDlg zoom;
    zoom.showAtHome();
    if (!QTest::qWaitForWindowExposed(&zoom)) {
        std::fprintf(stderr, "bench-zoom: the zoom window was never shown\n");
        return 1;
    }
    constexpr int kTicks = 100;
    auto perTickMs = [&](auto&& tick) {
        for (int i = 0; i < 5; ++i)
            tick();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kTicks; ++i)
            tick();
        return t.nsecsElapsed() / 1e6 / kTicks;
    };
    const double whole = perTickMs([&] {
        QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        (void)shot.copy(0, 0, zoom.width() / 2, zoom.height() / 2)
            .scaled(zoom.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    });
    const double tick = perTickMs([&] { zoom.zoomTick(); });
    std::printf("screen %dx%d, client %dx%d, %d ticks each\n", screen->size().width(),
                screen->size().height(), zoom.width(), zoom.height(), kTicks);
    std::printf("whole-screen copy (reference): %.3f ms per tick\n", whole);
    std::printf("zoomTick (source only):        %.3f ms per tick, %.1fx faster\n", tick,
                whole / tick);
    return 0;
}
