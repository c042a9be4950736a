#include "ZivezoRidaraApp.h"
#include "ZoomDlg.h"

int main(int argc, char** argv)
{
    // The zoom window copies the screen, which Wayland does not allow.
    preferXcbOnWayland();
    CZivezoRidaraApp::PrepareProcess();
    CZivezoRidaraApp app(argc, argv);
    return app.Run();
}
