#include "app/ZivezoRidaraApp.h"
#include "media/Log.h"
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
        return arguments.contains("--help") || arguments.contains("-h") ? 0 : 2;
    }
    Log::setLevelFromEnvironment();
    if (parsed.verbose)
        Log::setLevel(Log::Level::Debug);
    // The zoom window copies the screen, which Wayland does not allow.
    preferXcbOnWayland();
    CZivezoRidaraApp::PrepareProcess();
    CZivezoRidaraApp app(argc, argv);
    return app.Run(parsed.cardDir);
}
