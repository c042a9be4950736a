/*
 * Walks consecutive G-sensor samples and takes, at each step, the axis with the largest change. A
 * step that reaches the threshold either starts a new mark or joins the last one. A step joins
 * when it comes within kEventMergeMs of the previous qualifying step.
 */
#include "sensors/EventMarks.h"

#include <algorithm>
#include <cstdlib>

std::vector<EventMark> DetectEventMarks(const std::vector<TimedSample>& samples,
                                        int thresholdCounts)
{
    const int threshold = std::max(1, thresholdCounts);
    std::vector<EventMark> marks;
    int64_t lastChangeMs = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        const CGSensorData& a = samples[i - 1].sample;
        const CGSensorData& b = samples[i].sample;
        const int change[3] = {std::abs(b.m_x - a.m_x), std::abs(b.m_y - a.m_y),
                               std::abs(b.m_z - a.m_z)};
        // On a tie, max_element keeps the first axis, so x wins over y and y wins over z.
        const int axis = static_cast<int>(std::max_element(change, change + 3) - change);
        if (change[axis] < threshold)
            continue;
        const int64_t at = samples[i].positionMs;
        // The gap is measured from the previous qualifying change, not from the mark's start.
        // Changes at 0, 1000 and 2400 ms therefore form one mark at 0 ms. Changes at 0 and 1600 ms
        // form two marks.
        if (!marks.empty() && at - lastChangeMs <= kEventMergeMs) {
            EventMark& last = marks.back();
            if (change[axis] > last.peakCounts) {
                last.peakCounts = change[axis];
                last.axis = static_cast<char>('x' + axis);
            }
        } else {
            marks.push_back({at, change[axis], static_cast<char>('x' + axis)});
        }
        lastChangeMs = at;
    }
    return marks;
}
