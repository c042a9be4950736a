// The open recording's route on the map, and seeking from a click on it.
#include "app/ZivezoRidaraDlg.h"
#include "media/MediaPlayer.h"
#include "sensors/MapRoute.h"
#include "sensors/MapView.h"
#include "sensors/RecordingSensors.h"

void CZivezoRidaraDlg::loadRoute(const std::string& path)
{
    if (!m_mapView)
        return;
    // Text chunks only, nothing decoded; a recording without valid fixes
    // (or one that cannot be read) clears the line and says nothing.
    RecordingSensors sensors;
    std::string error;
    std::vector<RoutePoint> route;
    if (ReadRecordingSensors(path, sensors, error))
        route = RouteOf(sensors.fixes);
    m_mapView->ShowRoute(std::move(route));
}

void CZivezoRidaraDlg::seekToRoutePoint(qint64 positionMs)
{
    const int state = m_player->GetState();
    if (state != kStatePlaying && state != kStatePaused)
        return;
    m_player->SeekTime(static_cast<int>(positionMs));
    UpdatePosition();
}
