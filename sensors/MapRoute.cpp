#include "sensors/MapRoute.h"

#include <cmath>

std::vector<RoutePoint> RouteOf(const std::vector<TimedFix>& fixes)
{
    std::vector<RoutePoint> route;
    route.reserve(fixes.size());
    for (const TimedFix& f : fixes) {
        // A sentence cut before its date may have lost digits of the place.
        if (!f.fix.m_valid || !f.complete)
            continue;
        route.push_back(
            {f.positionMs, f.fix.GetLatitude(), f.fix.GetLongitude(), f.fix.GetSpeed()});
    }
    return route;
}

int NearestRoutePoint(const std::vector<RoutePoint>& route, double latitude, double longitude)
{
    // A degree of longitude shrinks with the latitude; over the few
    // kilometres of a route a flat projection picks the same point.
    const double xScale = std::cos(latitude * M_PI / 180.0);
    int best = -1;
    double bestDistance = 0.0;
    for (size_t i = 0; i < route.size(); ++i) {
        const double dx = (route[i].longitude - longitude) * xScale;
        const double dy = route[i].latitude - latitude;
        const double distance = dx * dx + dy * dy;
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}
