// The open recording's route on the map, and seeking from a click on it.
#include "app/ZivezoRidaraDlg.h"
#include "media/MediaPlayer.h"
#include "sensors/MapRoute.h"
#include "sensors/MapView.h"
#include "sensors/RecordingSensors.h"

void CZivezoRidaraDlg::loadRoute(const RecordingSensors& sensors)
{
    if (!m_mapView)
        return;
    // A recording without valid fixes clears the line and says nothing.
    m_mapView->ShowRoute(RouteOf(sensors.fixes));
}

void CZivezoRidaraDlg::seekToRoutePoint(qint64 positionMs)
{
    const int state = m_player->GetState();
    if (state != kStatePlaying && state != kStatePaused)
        return;
    m_player->SeekTime(static_cast<int>(positionMs));
    UpdatePosition();
}
