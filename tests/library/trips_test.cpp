/*
 * Tests the trip logic in six areas: reading a start time from a recording name, grouping
 * recordings into trips, the one-step continuation rule with its same-folder check, mapping trip
 * time to a recording and position and back, cutting a stretch into per-recording spans, and
 * finding the trip around one recording from its path. The rec helper builds TripRecording values
 * under /card/DRIVING with the start parsed from the name and readable set only when the duration
 * is positive. names flattens trips into nested name lists for whole comparison. Two tests write
 * real recordings with recgen into scratch folders and truncate one to make it unreadable.
 */
#include "library/Trips.h"
#include "tests/support/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{

TEST(TripNames, StartTimeOnlyFromWellFormedNames)
{
    // A name is accepted in lowercase and without a camera letter or extension. Every date and
    // time digit must be present, numeric and in range, and a seventh time digit fails.
    const struct {
        const char* name;
        bool ok;
        int64_t seconds; // UTC calendar seconds of the wall clock in the name
    } cases[] = {
        {"REC_20240512_093012_D.AVI", true, 1715506212},
        {"rec_20240512_093012.avi", true, 1715506212},
        {"EVENT_20241231_235959_F.MP4", true, 1735689599},
        {"REC_20240512_093012", true, 1715506212},
        {"REC_20241312_093012_D.AVI", false, 0}, // month 13
        {"REC_20240512_096012_D.AVI", false, 0}, // minute 60
        {"REC_2024051_093012_D.AVI", false, 0},  // short date
        {"REC_20240512_0930120_D.AVI", false, 0},
        {"REC_2024O512_093012_D.AVI", false, 0}, // letter O
        {"RECORDING.AVI", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        int64_t seconds = 0;
        // seconds is compared only on success; its value after a failed parse is left unchecked.
        EXPECT_EQ(RecordingStartFromName(c.name, seconds), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(seconds, c.seconds) << c.name;
        }
    }
}

TripRecording rec(const std::string& name, int64_t durationMs)
{
    TripRecording r;
    r.name = name;
    r.path = "/card/DRIVING/" + name;
    // timed is false for names without a start time, such as ZZZ.AVI, and those recordings are
    // never joined with others in the cases below.
    r.timed = RecordingStartFromName(name, r.startSeconds);
    r.durationMs = durationMs;
    r.readable = durationMs > 0;
    return r;
}

std::vector<std::vector<std::string>> names(const std::vector<Trip>& trips)
{
    std::vector<std::vector<std::string>> out;
    for (const Trip& t : trips) {
        out.emplace_back();
        for (const TripRecording& r : t.recordings)
            out.back().push_back(r.name);
    }
    return out;
}

TEST(TripGrouping, EachStartsWithinItsPredecessorsDurationPlusThreeSeconds)
{
    using Names = std::vector<std::vector<std::string>>;
    // Trips come out oldest first with recordings in start order, whatever order they arrive in.
    // For example, 090000 lasting 60 s ends at 090100, so 090103 is 3 s late and joins, while
    // 090207 is 4 s after 090203 and splits. In the own-duration case, 20 s from 090000 plus 3 s
    // reaches 090023, short of 090030. Untimed names follow as single trips in name order.
    const struct {
        const char* what;
        std::vector<TripRecording> in;
        Names out;
    } cases[] = {
        {"back to back, given newest first",
         {rec("R_20240512_090200_F.AVI", 60000), rec("R_20240512_090100_F.AVI", 60000),
          rec("R_20240512_090000_F.AVI", 60000)},
         {{"R_20240512_090000_F.AVI", "R_20240512_090100_F.AVI", "R_20240512_090200_F.AVI"}}},
        {"a gap of exactly 3 s joins, one of 4 s splits",
         {rec("R_20240512_090000_F.AVI", 60000), rec("R_20240512_090103_F.AVI", 60000),
          rec("R_20240512_090207_F.AVI", 60000)},
         {{"R_20240512_090000_F.AVI", "R_20240512_090103_F.AVI"}, {"R_20240512_090207_F.AVI"}}},
        {"the predecessor's own duration counts, not a minute",
         {rec("R_20240512_090000_F.AVI", 20000), rec("R_20240512_090030_F.AVI", 60000)},
         {{"R_20240512_090000_F.AVI"}, {"R_20240512_090030_F.AVI"}}},
        {"across midnight",
         {rec("R_20240512_235930_F.AVI", 30000), rec("R_20240513_000000_F.AVI", 10000)},
         {{"R_20240512_235930_F.AVI", "R_20240513_000000_F.AVI"}}},
        {"an unreadable recording has no length to bridge",
         {rec("R_20240512_090000_F.AVI", 0), rec("R_20240512_090010_F.AVI", 60000)},
         {{"R_20240512_090000_F.AVI"}, {"R_20240512_090010_F.AVI"}}},
        {"odd names stand alone, after the timed ones",
         {rec("ZZZ.AVI", 60000), rec("R_20240512_090000_F.AVI", 60000), rec("AAA.AVI", 60000),
          rec("R_20240512_090100_F.AVI", 60000)},
         {{"R_20240512_090000_F.AVI", "R_20240512_090100_F.AVI"}, {"AAA.AVI"}, {"ZZZ.AVI"}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        // Every trip must carry the folder name passed to GroupTrips.
        const std::vector<Trip> trips = GroupTrips("DRIVING", c.in);
        EXPECT_EQ(names(trips), c.out) << c.what;
        for (const Trip& t : trips)
            EXPECT_EQ(t.folder, "DRIVING");
    }
    // The first trip of the 3 s case holds two 60 s recordings, so its duration is their sum,
    // 120000 ms, not the 123 s from first start to last end.
    const std::vector<Trip> joined = GroupTrips("DRIVING", cases[1].in);
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(joined[0].durationMs, 120000);
}

// The one-step rule the player's continuous play asks: the same folder too.
TEST(TripGrouping, OneStepNeedsTheSameFolder)
{
    const TripRecording first = rec("R_20240512_090000_F.AVI", 60000);
    TripRecording next = rec("R_20240512_090100_F.AVI", 60000);
    // ContinuesTrip judges one pair by the same start rule. Moving next's path under EVENT makes
    // it fail, because both paths must share a folder.
    EXPECT_TRUE(ContinuesTrip(first, next));
    next.path = "/card/EVENT/" + next.name;
    EXPECT_FALSE(ContinuesTrip(first, next));
}

// Durations come from the recordings themselves, and folders never mix.
TEST(TripGrouping, CardFoldersWithGeneratedRecordings)
{
    const fs::path card = ScratchDir();
    for (const char* sub : {"DRIVING", "EVENT"})
        fs::create_directories(card / sub);
    // These recordings last 2 s, as the 4000 ms two-recording trip checked below confirms.
    const recgen::RecordingOptions o = SmallRecording(2000, 10);
    std::string error;
    // 2 s recordings: +4 s joins (2 + 3 slack), +10 s does not.
    for (const char* name :
         {"DRIVING/REC_20240512_090000_F.AVI", "DRIVING/REC_20240512_090004_F.AVI",
          "DRIVING/REC_20240512_090014_F.AVI", "EVENT/EVENT_20240512_090002_F.AVI"})
        ASSERT_TRUE(recgen::writeRecording((card / name).string(), o, nullptr, &error)) << error;
    // The copy at 090016 starts 2 s after 090014, within 2 + 3 s, so it joins that trip. Cut to
    // 100 bytes it is unreadable and adds no duration.
    fs::copy_file(card / "DRIVING/REC_20240512_090014_F.AVI",
                  card / "DRIVING/REC_20240512_090016_F.AVI");
    fs::resize_file(card / "DRIVING/REC_20240512_090016_F.AVI", 100); // header only: unreadable

    std::vector<Trip> trips;
    // "all" lists every folder. The three trips are 090000 with 090004, then 090014 with its cut
    // copy, then the lone EVENT recording. That EVENT recording never joins DRIVING even though
    // 090002 falls inside the first trip.
    ASSERT_TRUE(ListTrips(card.string() + "/", "all", trips, error)) << error;
    ASSERT_EQ(trips.size(), 3u);
    EXPECT_EQ(names({trips[0]}), (std::vector<std::vector<std::string>>{
                                     {"REC_20240512_090000_F.AVI", "REC_20240512_090004_F.AVI"}}));
    EXPECT_EQ(trips[0].durationMs, 4000);
    EXPECT_EQ(trips[1].recordings.size(), 2u); // the cut copy joins, but adds nothing
    EXPECT_FALSE(trips[1].recordings[1].readable);
    EXPECT_EQ(trips[1].durationMs, 2000);
    EXPECT_EQ(trips[2].folder, "EVENT");

    // A missing card fails and fills error.
    EXPECT_FALSE(ListTrips((card / "missing").string() + "/", "DRIVING", trips, error));
    EXPECT_FALSE(error.empty());
}

// Trip time runs through the lengths back to back; a recording of no length
// is passed over, and a boundary belongs to the recording starting there.
TEST(TripTime, MapsBothWaysAcrossRecordings)
{
    Trip trip;
    // Durations 60000, 0, 59000 and 61000 give offsets 0, 60000, 60000 and 119000 and a total of
    // 180000. The zero-length second recording is passed over, so 60000 maps to index 2 at
    // position 0.
    for (const int64_t d : {60000, 0, 59000, 61000})
        trip.recordings.push_back(rec("R_20240512_090000_F.AVI", d));
    trip.durationMs = 180000;
    // Times below zero clamp to the start of recording 0, and times at or past the end clamp to
    // the end of recording 3 at 61000. In between, 118999 − 60000 = 58999 into recording 2.
    const struct {
        int64_t tripMs;
        int index;
        int64_t positionMs;
    } cases[] = {
        {-5, 0, 0},         {0, 0, 0},          {59999, 0, 59999},
        {60000, 2, 0},      {118999, 2, 58999}, {119000, 3, 0},
        {179999, 3, 60999}, {180000, 3, 61000}, {999999, 3, 61000},
    };
    for (const auto& c : cases) {
        const TripPlace place = TripPlaceAt(trip, c.tripMs);
        EXPECT_EQ(place.index, c.index) << c.tripMs;
        EXPECT_EQ(place.positionMs, c.positionMs) << c.tripMs;
        // TripOffsetMs plus positionMs maps back to the trip time only inside [0, duration];
        // clamped times cannot round-trip.
        if (c.tripMs >= 0 && c.tripMs <= trip.durationMs) {
            EXPECT_EQ(TripOffsetMs(trip, place.index) + place.positionMs, c.tripMs);
        }
    }
    EXPECT_EQ(TripOffsetMs(trip, 3), 119000);
    // Index -1 means there is no place: an empty trip, or one whose only recording has no length.
    EXPECT_EQ(TripPlaceAt(Trip(), 0).index, -1);
    Trip silent;
    silent.recordings.push_back(rec("R_20240512_090000_F.AVI", 0));
    EXPECT_EQ(TripPlaceAt(silent, 0).index, -1) << "nothing with a length to play";
}

// A stretch of trip time for a clip, cut at the boundaries it crosses.
TEST(TripTime, StretchesBecomeSpansOfTheRecordings)
{
    Trip trip;
    // The "gone" entry has zero length and is not readable, so no span ever comes from it.
    for (const auto& [path, d] : {std::pair{"a", 60000}, {"gone", 0}, {"b", 59000}, {"c", 61000}})
        trip.recordings.push_back({path, path, true, 0, d, d > 0});
    using Spans = std::vector<std::tuple<std::string, int64_t, int64_t>>;
    // A stretch is cut at recording boundaries with positions local to each recording. For
    // example, 45000..75000 takes a from 45000 to its end at 60000, and b from 0 to 75000 − 60000
    // = 15000. A stretch starting exactly on a boundary begins in the next recording, 170000 −
    // 119000 = 51000 into c, an end past the trip clamps to c's 61000, and an empty or reversed
    // stretch gives no spans.
    const struct {
        int64_t fromMs, toMs;
        Spans out;
    } cases[] = {
        {10000, 40000, {{"a", 10000, 40000}}},
        {45000, 75000, {{"a", 45000, 60000}, {"b", 0, 15000}}},
        {50000, 130000, {{"a", 50000, 60000}, {"b", 0, 59000}, {"c", 0, 11000}}},
        {60000, 61000, {{"b", 0, 1000}}},
        {170000, 999999, {{"c", 51000, 61000}}},
        {30000, 30000, {}},
        {40000, 30000, {}},
    };
    for (const auto& c : cases) {
        Spans out;
        for (const ClipSpan& s : TripSpans(trip, c.fromMs, c.toMs))
            out.emplace_back(s.path, s.fromMs, s.toMs);
        EXPECT_EQ(out, c.out) << c.fromMs << ".." << c.toMs;
    }
}

// The trip around one recording, found from its folder alone.
TEST(TripGrouping, TripOfOneRecordingWalksOnlyItsNeighbours)
{
    const fs::path folder = ScratchDir() / "DRIVING";
    fs::create_directories(folder);
    const recgen::RecordingOptions o = SmallRecording(2000, 10);
    std::string error;
    // 2 s recordings: 090010, 090012, 090015 make a trip; 090000 and 090030 stand apart.
    for (const char* name :
         {"REC_20240512_090000_F.AVI", "REC_20240512_090010_F.AVI", "REC_20240512_090012_F.AVI",
          "REC_20240512_090015_F.AVI", "REC_20240512_090030_F.AVI"})
        ASSERT_TRUE(recgen::writeRecording((folder / name).string(), o, nullptr, &error)) << error;
    fs::resize_file(folder / "REC_20240512_090000_F.AVI", 100); // an unreadable neighbour

    // Starting from either end gives the same three recordings: 090010 ends at 090012 and 090012
    // ends at 090014, each within 3 s of the next start. 090030 is 13 s after 090017, and 090000
    // was cut to no length, so neither joins.
    for (const char* from : {"REC_20240512_090010_F.AVI", "REC_20240512_090015_F.AVI"}) {
        Trip trip;
        const std::string path = (folder / from).string();
        ASSERT_TRUE(TripOf(path, trip, error)) << error;
        EXPECT_EQ(names({trip}), (std::vector<std::vector<std::string>>{
                                     {"REC_20240512_090010_F.AVI", "REC_20240512_090012_F.AVI",
                                      "REC_20240512_090015_F.AVI"}}))
            << from;
        EXPECT_EQ(trip.folder, "DRIVING");
        // Three 2 s recordings sum to 6000 ms.
        EXPECT_EQ(trip.durationMs, 6000);
        // TripIndexOf maps the full path back to the recording's index inside the trip.
        EXPECT_EQ(trip.recordings[static_cast<size_t>(TripIndexOf(trip, path))].name, from);
    }

    Trip trip;
    // A path to a file that does not exist fails, as does one in a missing folder, and error is
    // filled.
    EXPECT_FALSE(TripOf((folder / "REC_20240512_095959_F.AVI").string(), trip, error));
    EXPECT_FALSE(TripOf((folder.parent_path() / "GONE" / "x.AVI").string(), trip, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
