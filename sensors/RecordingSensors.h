#pragma once

// Every sensor line of one recording, read in one pass over its text chunks
// (no decoding): the route for the map and the samples for the event marks,
// without playing the recording.

#include "sensors/SensorRecords.h"

#include <cstdint>
#include <string>
#include <vector>

struct TimedFix {
    int64_t positionMs = 0;
    bool complete = false; // the sentence reached its date field
    CGPSData fix;
};

struct TimedSample {
    int64_t positionMs = 0;
    CGSensorData sample;
};

// Every fix and every sample of a recording, unthinned, in file order
// (unlike CTextData, which keeps one sample a second for the graph).
struct RecordingSensors {
    std::vector<TimedFix> fixes;      // every RMC line, valid or not
    std::vector<TimedSample> samples; // every G-sensor line

    // Takes one text line with its play position; other lines are ignored.
    void addLine(const char* text, int size, int64_t positionMs);
};

// The camera's clock, in its file names and GPS hours, runs this far ahead
// of UTC.
constexpr int kCameraUtcOffsetHours = 9;

// False, with the reason in error, when the file is not a readable recording.
bool ReadRecordingSensors(const std::string& path, RecordingSensors& out, std::string& error);

// Seconds since the epoch (UTC) of a fix that reached its date field; the
// stored hour is UTC + 9 and may run past 23.
int64_t FixUtcSeconds(const CGPSData& fix);
