#pragma once

// The route of a recording for the map: where each valid fix was and how
// fast, with its play position, so a point picked on the map leads back to
// a moment of the recording.

#include "sensors/RecordingSensors.h"

#include <cstdint>
#include <vector>

struct RoutePoint {
    int64_t positionMs = 0;
    double latitude = 0.0;  // degrees
    double longitude = 0.0; // degrees
    double speedKmh = 0.0;
};

inline bool operator==(const RoutePoint& a, const RoutePoint& b)
{
    return a.positionMs == b.positionMs && a.latitude == b.latitude && a.longitude == b.longitude &&
           a.speedKmh == b.speedKmh;
}

// The valid, whole fixes in play order; empty when there are none.
std::vector<RoutePoint> RouteOf(const std::vector<TimedFix>& fixes);

// The index of the point nearest to a place (degrees), the first of equals;
// -1 for an empty route.
int NearestRoutePoint(const std::vector<RoutePoint>& route, double latitude, double longitude);
