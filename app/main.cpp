#include "app/ZivezoRidaraApp.h"
#include "media/Log.h"
#include "res/Version.h"
#include "ui/ZoomDlg.h"

#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CZivezoRidaraApp::Arguments parsed;
    QString error;
    if (!CZivezoRidaraApp::ParseArguments(arguments, parsed, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 2;
    }
    // Answered before any display is opened, so they work without one.
    if (parsed.help) {
        std::printf("%s\n", CZivezoRidaraApp::Usage().toLocal8Bit().constData());
        return 0;
    }
    if (parsed.version) {
        std::printf("trailview %s\n", TrailviewVersion());
        return 0;
    }
    Log::setLevelFromEnvironment();
    if (parsed.verbose)
        Log::setLevel(Log::Level::Debug);
    // The zoom window copies the screen, which Wayland does not allow.
    preferXcbOnWayland();
    CZivezoRidaraApp::PrepareProcess();
    CZivezoRidaraApp app(argc, argv);
    return app.Run(parsed.cardDir, parsed.openPath);
}
