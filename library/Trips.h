#pragma once

// Trips: the camera cuts a drive into short recordings; a trip is a run of
// recordings in one folder where each starts within its predecessor's
// duration + 3 s. Start times come from the names, durations from the
// recordings' indexes (no payload is read).

#include "media/ClipExporter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int64_t kTripJoinSlackMs = 3000;

struct TripRecording {
    std::string path;
    std::string name;
    bool timed = false;       // the name gave a start time
    int64_t startSeconds = 0; // camera wall clock from the name, as seconds of a UTC calendar
    int64_t durationMs = 0;   // 0 when the recording cannot be read
    bool readable = false;
};

struct Trip {
    std::string folder;
    std::vector<TripRecording> recordings; // in play order
    int64_t durationMs = 0;                // sum of the recordings' durations
};

// The start of "KIND_YYYYMMDD_hhmmss_..." with every field in range; false
// for any other name.
bool RecordingStartFromName(std::string_view name, int64_t& startSeconds);

// Play length of a recording from its index: front frames x 1000 / rate.
// False when it cannot be read as a recording.
bool RecordingDurationMs(const std::string& path, int64_t& durationMs);

// The trip rule for one step: next continues previous when both are in one
// folder, both names give a start, and next starts within previous's
// duration + kTripJoinSlackMs.
bool ContinuesTrip(const TripRecording& previous, const TripRecording& next);

// Groups the recordings of one folder (any order) into trips in time order.
// A name without a start time makes a trip of its own, after the timed ones.
std::vector<Trip> GroupTrips(const std::string& folder, std::vector<TripRecording> recordings);

// The trip holding the recording at path, among the recordings of its
// folder. Reads the indexes only of the recordings it walks over, so opening
// one recording of a long folder stays cheap. False, with the reason in
// error, when the folder cannot be listed or holds no such recording.
bool TripOf(const std::string& path, Trip& trip, std::string& error);

// A moment of a trip as a recording (index in play order) and a position in
// it. Trip time runs through the recordings' lengths back to back; the gaps
// between them are not played, so they take no time.
struct TripPlace {
    int index = -1; // -1: the trip has no length
    int64_t positionMs = 0;
};

// Where recording index starts in trip time.
int64_t TripOffsetMs(const Trip& trip, int index);
// The recording and position of a trip time, clamped to the trip; a
// recording of no length is never the answer. A boundary belongs to the
// recording that starts there.
TripPlace TripPlaceAt(const Trip& trip, int64_t tripMs);
// The index of the recording at path, -1 when it is not in the trip.
int TripIndexOf(const Trip& trip, const std::string& path);
// The stretch [fromMs, toMs) of trip time as stretches of its recordings,
// in play order, for a clip across them; empty when the stretch is.
std::vector<ClipSpan> TripSpans(const Trip& trip, int64_t fromMs, int64_t toMs);

// The trips of one card folder, or of all four with folder "all". False,
// with the reason in error, when a folder cannot be listed.
bool ListTrips(const std::string& cardRoot, const std::string& folder, std::vector<Trip>& trips,
               std::string& error);
