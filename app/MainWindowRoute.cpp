// The open recording's (or trip's) route on the map, and seeking from a
// click on it.
#include "app/ZivezoRidaraDlg.h"
#include "media/MediaPlayer.h"
#include "sensors/MapView.h"

void CZivezoRidaraDlg::showRoute()
{
    if (!m_mapView)
        return;
    const std::vector<RoutePoint>& route = m_tripIndex >= 0 ? m_tripRoute : m_recordingRoute;
    // Playing on within a trip keeps the line, and the user's view of it,
    // as drawn; the map draws its line again itself after a page load.
    if (route == m_mapView->route())
        return;
    // A recording without valid fixes clears the line and says nothing.
    m_mapView->ShowRoute(route);
}

void CZivezoRidaraDlg::seekToRoutePoint(qint64 positionMs)
{
    const int state = m_player->GetState();
    if (state != kStatePlaying && state != kStatePaused)
        return;
    // The route's positions are seek bar time, like the bar's own.
    SeekFromSeekBar(positionMs);
    UpdatePosition();
}
