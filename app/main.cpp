#include "ZivezoRidaraApp.h"

int main(int argc, char** argv)
{
    CZivezoRidaraApp app(argc, argv);
    return app.Run();
}
