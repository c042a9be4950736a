#pragma once

// Trips: the camera cuts a drive into short recordings; a trip is a run of
// recordings in one folder where each starts within its predecessor's
// duration + 3 s. Start times come from the names, durations from the
// recordings' indexes (no payload is read).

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

// Groups the recordings of one folder (any order) into trips in time order.
// A name without a start time makes a trip of its own, after the timed ones.
std::vector<Trip> GroupTrips(const std::string& folder, std::vector<TripRecording> recordings);

// The trips of one card folder, or of all four with folder "all". False,
// with the reason in error, when a folder cannot be listed.
bool ListTrips(const std::string& cardRoot, const std::string& folder, std::vector<Trip>& trips,
               std::string& error);
