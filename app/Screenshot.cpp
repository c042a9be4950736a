// trailview-screenshot CARD OUT.png [ROW] [SECONDS]: starts the viewer on a
// card, plays one row of DRIVING for a while and saves what the screen shows
// of the window. For the README's picture; run it under a real X server
// (xvfb-run -a).
#include "app/ZivezoRidaraApp.h"
#include "app/ZivezoRidaraDlg.h"
#include "library/CardLayout.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    CZivezoRidaraApp::PrepareProcess();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: trailview-screenshot CARD OUT.png [ROW] [SECONDS]\n");
        return 2;
    }
    const int row = args.size() > 3 ? args[3].toInt() : 0;
    const int seconds = args.size() > 4 ? args[4].toInt() : 5;

    CZivezoRidaraDlg window;
    window.hooks.messageBox = [](QWidget*, const QString& text, const QString&,
                                 QMessageBox::StandardButtons) {
        std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
        return QMessageBox::No;
    };
    window.show();
    const QString root = QDir(args[1]).absolutePath() + "/";
    window.OpenCard(QString::fromStdString(DriveEntryOfRoot(root.toStdString())));
    window.OnListDoubleClicked(row);

    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();

    QScreen* screen = window.screen();
    const QPixmap shot =
        screen->grabWindow(0, window.x(), window.y(), window.width(), window.height());
    if (!shot.save(args[2])) {
        std::fprintf(stderr, "cannot write %s\n", args[2].toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
