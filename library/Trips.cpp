#include "library/Trips.h"

#include "library/CardLayout.h"
#include "library/RecordingList.h"
#include "media/AviExtractor.h"

#include <algorithm>
#include <ctime>

namespace
{
// n decimal digits at the start of s; false when any is not a digit.
bool digits(std::string_view s, size_t n, int& value)
{
    if (s.size() < n)
        return false;
    value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool inRange(int v, int low, int high)
{
    return v >= low && v <= high;
}

TripRecording describe(const RecordingRow& row)
{
    TripRecording r;
    r.path = row.path;
    r.name = row.name;
    r.timed = RecordingStartFromName(row.name, r.startSeconds);
    r.readable = RecordingDurationMs(row.path, r.durationMs);
    return r;
}
} // namespace

bool RecordingStartFromName(std::string_view name, int64_t& startSeconds)
{
    // KIND_YYYYMMDD_hhmmss followed by "_" or the extension.
    const size_t us = name.find('_');
    if (us == std::string_view::npos || name.size() < us + 16 || name[us + 9] != '_')
        return false;
    const std::string_view date = name.substr(us + 1, 8);
    const std::string_view time = name.substr(us + 10, 6);
    if (name.size() > us + 16 && name[us + 16] != '_' && name[us + 16] != '.')
        return false;
    int year, month, day, hour, minute, second;
    if (!digits(date, 4, year) || !digits(date.substr(4), 2, month) ||
        !digits(date.substr(6), 2, day) || !digits(time, 2, hour) ||
        !digits(time.substr(2), 2, minute) || !digits(time.substr(4), 2, second))
        return false;
    if (!inRange(year, 1970, 2999) || !inRange(month, 1, 12) || !inRange(day, 1, 31) ||
        !inRange(hour, 0, 23) || !inRange(minute, 0, 59) || !inRange(second, 0, 59))
        return false;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    startSeconds = static_cast<int64_t>(timegm(&t));
    return true;
}

bool RecordingDurationMs(const std::string& path, int64_t& durationMs)
{
    durationMs = 0;
    CAVIExtractor reader;
    MediaInfo info;
    if (!ReadMediaIndex(reader, path, info) || info.m_frameRate[0] <= 0)
        return false;
    durationMs = static_cast<int64_t>(info.m_frameCount[0]) * 1000 / info.m_frameRate[0];
    return true;
}

std::vector<Trip> GroupTrips(const std::string& folder, std::vector<TripRecording> recordings)
{
    std::stable_sort(recordings.begin(), recordings.end(),
                     [](const TripRecording& a, const TripRecording& b) {
                         if (a.timed != b.timed)
                             return a.timed;
                         if (a.timed && a.startSeconds != b.startSeconds)
                             return a.startSeconds < b.startSeconds;
                         return a.name < b.name;
                     });
    std::vector<Trip> trips;
    for (TripRecording& r : recordings) {
        const TripRecording* previous = trips.empty() ? nullptr : &trips.back().recordings.back();
        const bool joins = previous && previous->timed && r.timed &&
                           (r.startSeconds - previous->startSeconds) * 1000 <=
                               previous->durationMs + kTripJoinSlackMs;
        if (!joins)
            trips.push_back(Trip{folder, {}, 0});
        trips.back().durationMs += r.durationMs;
        trips.back().recordings.push_back(std::move(r));
    }
    return trips;
}

bool ListTrips(const std::string& cardRoot, const std::string& folder, std::vector<Trip>& trips,
               std::string& error)
{
    trips.clear();
    std::vector<std::string> folders;
    if (folder == "all")
        folders.assign(kRecordingFolders.begin(), kRecordingFolders.end());
    else
        folders.push_back(folder);
    for (const std::string& name : folders) {
        const FolderListing listing = ListFolder(cardRoot, name);
        if (!listing.ok) {
            // In the view-all list only DRIVING must be there.
            if (folder == "all" && name != "DRIVING")
                continue;
            error = listing.error;
            return false;
        }
        std::vector<TripRecording> recordings;
        for (const RecordingRow& row : listing.rows)
            recordings.push_back(describe(row));
        std::vector<Trip> found = GroupTrips(name, std::move(recordings));
        trips.insert(trips.end(), std::make_move_iterator(found.begin()),
                     std::make_move_iterator(found.end()));
    }
    return true;
}
