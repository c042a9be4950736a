#pragma once

// Finds the moments a driver would want to jump to (hard braking, bumps,
// impacts) in a recording's G-sensor samples: where the reading of an axis
// changes by at least a threshold from one sample to the next.

#include "sensors/RecordingSensors.h"

#include <cstdint>
#include <vector>

// Default threshold in the sensor's own counts per sample step (5 samples a
// second). The axis bytes span about +-2 g in 128 counts, so 20 counts is
// roughly 0.3 g within 0.2 s: road vibration stays under a third of that,
// while hard braking (0.4 g and more), potholes and knocks pass it.
inline constexpr int kDefaultEventThresholdCounts = 20;

// Changes closer than this to the previous one belong to the same mark, so a
// bump (up, then back down) or a brake (on, then off) gives one mark.
inline constexpr int64_t kEventMergeMs = 1500;

struct EventMark {
    int64_t positionMs = 0; // where the first change of the burst came
    int peakCounts = 0;     // largest change of the burst, in counts
    char axis = 'x';        // axis of that largest change
};

// Samples in play order. A threshold under 1 is taken as 1.
std::vector<EventMark> DetectEventMarks(const std::vector<TimedSample>& samples,
                                        int thresholdCounts = kDefaultEventThresholdCounts);
