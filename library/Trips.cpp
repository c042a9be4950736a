/*
 * Groups recordings into trips. A recording continues the previous one when both have start times
 * taken from their names, both lie in the same folder, and the next one starts no later than the
 * previous start plus its duration plus kTripJoinSlackMs. Start times are read as UTC and
 * durations come from the AVI index. ListTrips groups whole folders, while TripOf rebuilds only
 * the trip around one file and reads indexes only as far as the chain holds. TripOffsetMs,
 * TripPlaceAt and TripSpans map trip time onto recordings by summing durations in play order.
 */
#include "library/Trips.h"

#include "library/CardLayout.h"
#include "library/RecordingList.h"
#include "media/AviExtractor.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace
{
// n decimal digits at the start of s; false when any is not a digit.
bool digits(std::string_view s, size_t n, int& value)
{
    // value is left untouched when s is short, and it holds a partial number when a non-digit
    // stops the loop.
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

// Name and start only; the index is not read.
TripRecording named(const RecordingRow& row)
{
    TripRecording r;
    r.path = row.path;
    r.name = row.name;
    r.timed = RecordingStartFromName(row.name, r.startSeconds);
    return r;
}

TripRecording describe(const RecordingRow& row)
{
    TripRecording r = named(row);
    // RecordingDurationMs zeroes durationMs first, so an unreadable recording adds 0 to its trip.
    r.readable = RecordingDurationMs(row.path, r.durationMs);
    return r;
}

// Timed recordings by start, then the rest by name.
bool playsBefore(const TripRecording& a, const TripRecording& b)
{
    // Timed recordings sort before untimed ones.
    if (a.timed != b.timed)
        return a.timed;
    if (a.timed && a.startSeconds != b.startSeconds)
        return a.startSeconds < b.startSeconds;
    return a.name < b.name;
}

} // namespace

bool ContinuesTrip(const TripRecording& previous, const TripRecording& next)
{
    namespace fs = std::filesystem;
    // For example, a previous start of 100 s with a duration of 60000 ms and a next start of 160 s
    // gives 60000 <= 60000 + slack, so the recording joins. A next start earlier than the previous
    // one also joins.
    return previous.timed && next.timed &&
           fs::path(previous.path).parent_path() == fs::path(next.path).parent_path() &&
           (next.startSeconds - previous.startSeconds) * 1000 <=
               previous.durationMs + kTripJoinSlackMs;
}

bool RecordingStartFromName(std::string_view name, int64_t& startSeconds)
{
    // KIND_YYYYMMDD_hhmmss followed by "_" or the extension.
    const size_t us = name.find('_');
    // In "REC_YYYYMMDD_hhmmss.AVI", us is 3, the character at 12 must be "_", and the date and
    // time occupy 4..11 and 13..18.
    if (us == std::string_view::npos || name.size() < us + 16 || name[us + 9] != '_')
        return false;
    const std::string_view date = name.substr(us + 1, 8);
    const std::string_view time = name.substr(us + 10, 6);
    // The character at us+16 (19 here) must be "_", ".", or the end of the name.
    if (name.size() > us + 16 && name[us + 16] != '_' && name[us + 16] != '.')
        return false;
    int year, month, day, hour, minute, second;
    if (!digits(date, 4, year) || !digits(date.substr(4), 2, month) ||
        !digits(date.substr(6), 2, day) || !digits(time, 2, hour) ||
        !digits(time.substr(2), 2, minute) || !digits(time.substr(4), 2, second))
        return false;
    // The day is checked only against 31, not against the length of its month.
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
    // timegm reads the fields as UTC, so the result does not shift with the local time zone.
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
    // For example, 1800 frames at a rate of 30 give 60000 ms. The integer division truncates.
    durationMs = static_cast<int64_t>(info.m_frameCount[0]) * 1000 / info.m_frameRate[0];
    return true;
}

std::vector<Trip> GroupTrips(const std::string& folder, std::vector<TripRecording> recordings)
{
    // Listings arrive with the greatest name first, so this sort puts them into play order.
    std::stable_sort(recordings.begin(), recordings.end(), playsBefore);
    std::vector<Trip> trips;
    for (TripRecording& r : recordings) {
        // Each recording is tested only against the last one of the current trip. An untimed
        // recording always opens a trip of its own.
        if (trips.empty() || !ContinuesTrip(trips.back().recordings.back(), r))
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
    // For "all", the trips of each folder follow those of the folder before it in
    // kRecordingFolders order, which is the reverse of ListAllFolders.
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

bool TripOf(const std::string& path, Trip& trip, std::string& error)
{
    trip = Trip();
    const size_t slash = path.rfind('/');
    // "a.AVI" gives ".", "/a.AVI" gives "/", and "/x/y/a.AVI" gives "/x/y".
    const std::string folderPath = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const FolderListing listing = ScanFolder(folderPath);
    if (!listing.ok) {
        error = listing.error;
        return false;
    }
    std::vector<TripRecording> all;
    for (const RecordingRow& row : listing.rows)
        all.push_back(named(row));
    std::stable_sort(all.begin(), all.end(), playsBefore);
    const auto here = std::find_if(all.begin(), all.end(),
                                   [&](const TripRecording& r) { return r.name == name; });
    if (here == all.end()) {
        error = "no recording " + name + " in " + folderPath;
        return false;
    }
    const auto measure = [](TripRecording& r) {
        r.readable = RecordingDurationMs(r.path, r.durationMs);
    };
    // The chosen recording is measured first because its duration decides whether the next one
    // joins.
    measure(*here);
    auto first = here;
    while (first != all.begin()) {
        // The earlier recording is measured before the test, since its duration is part of it. The
        // one that fails is measured but left out.
        measure(*(first - 1));
        if (!ContinuesTrip(*(first - 1), *first))
            break;
        --first;
    }
    auto last = here + 1;
    // The test uses the previous recording's duration, which is already measured, so last is
    // measured only once it joins.
    for (; last != all.end() && ContinuesTrip(*(last - 1), *last); ++last)
        measure(*last);

    const size_t cut = folderPath.rfind('/');
    // The trip folder is the last path component, so "/" gives "" and "." stays ".".
    trip.folder = cut == std::string::npos ? folderPath : folderPath.substr(cut + 1);
    for (auto r = first; r != last; ++r) {
        trip.durationMs += r->durationMs;
        trip.recordings.push_back(std::move(*r));
    }
    return true;
}

int64_t TripOffsetMs(const Trip& trip, int index)
{
    int64_t offset = 0;
    // An index past the end gives the whole trip's length, and a negative index gives 0.
    for (int i = 0; i < index && i < static_cast<int>(trip.recordings.size()); ++i)
        offset += trip.recordings[static_cast<size_t>(i)].durationMs;
    return offset;
}

TripPlace TripPlaceAt(const Trip& trip, int64_t tripMs)
{
    TripPlace place;
    int64_t start = 0;
    for (size_t i = 0; i < trip.recordings.size(); ++i) {
        const int64_t length = trip.recordings[i].durationMs;
        // A recording of zero length is never chosen as a place.
        if (length <= 0)
            continue;
        // Past the end, the last recording with a length keeps its end.
        place = {static_cast<int>(i), std::clamp<int64_t>(tripMs - start, 0, length)};
        if (tripMs < start + length)
            break;
        start += length;
    }
    return place;
}

int TripIndexOf(const Trip& trip, const std::string& path)
{
    for (size_t i = 0; i < trip.recordings.size(); ++i)
        if (trip.recordings[i].path == path)
            return static_cast<int>(i);
    // -1 means the path is not part of the trip.
    return -1;
}

std::vector<ClipSpan> TripSpans(const Trip& trip, int64_t fromMs, int64_t toMs)
{
    std::vector<ClipSpan> spans;
    int64_t start = 0;
    for (const TripRecording& r : trip.recordings) {
        const int64_t end = start + r.durationMs;
        const int64_t from = std::max(fromMs, start);
        const int64_t to = std::min(toMs, end);
        // With lengths 60000 and 60000, the range 30000..90000 gives (first, 30000, 60000) and
        // (second, 0, 30000). A zero-length recording adds no span.
        if (from < to)
            spans.push_back({r.path, from - start, to - start});
        start = end;
    }
    return spans;
}
