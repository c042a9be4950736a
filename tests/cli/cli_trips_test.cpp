// trips and events on a generated card: the answers, not just the format.

#include "tests/support/cli_run.h"
#include "tests/support/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{

// One card of five recordings made with the same options, generated once for the suite. Four are
// under DRIVING, starting at 09:30:00, 09:30:04, 09:30:10 and 09:31:00, and one is under EVENT.
class CliTrips : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        card = ScratchDir() / "card";
        for (const char* sub : {"DRIVING", "EVENT"})
            fs::create_directories(card / sub);
        const recgen::RecordingOptions o = SmallRecording(4000, 10); // hard braking at 3.0 s
        std::string error;
        for (const char* name :
             {"DRIVING/REC_20240512_093000_F.AVI", "DRIVING/REC_20240512_093004_F.AVI",
              "DRIVING/REC_20240512_093010_F.AVI", "DRIVING/REC_20240512_093100_F.AVI",
              "EVENT/EVENT_20240512_093005_F.AVI"})
            ASSERT_TRUE(recgen::writeRecording((card / name).string(), o, nullptr, &error))
                << error;
    }

    // Runs the tool and parses standard output without throwing; a failure shows up as the status
    // check and a discarded value.
    static json run(const std::vector<std::string>& args)
    {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out, nullptr, false);
    }

    static fs::path card;
};

fs::path CliTrips::card;

TEST_F(CliTrips, TripsOfAFolderInTimeOrder)
{
    const json trips = run({"trips", card.string(), "--json"});
    ASSERT_TRUE(trips.is_array());
    // 4 s recordings: +4 s and +6 s (4 + 2 <= 4 + 3) join, +50 s does not.
    ASSERT_EQ(trips.size(), 2u);
    EXPECT_EQ(trips[0]["folder"], "DRIVING");
    EXPECT_EQ(trips[0]["start"], "2024-05-12T09:30:00");
    // 12000 ms is the three 4 s recordings summed, not the 14 s from 09:30:00 to the end of the
    // third.
    EXPECT_EQ(trips[0]["duration_ms"], 12000);
    ASSERT_EQ(trips[0]["recordings"].size(), 3u);
    EXPECT_EQ(trips[0]["recordings"][2]["name"], "REC_20240512_093010_F.AVI");
    EXPECT_EQ(trips[1]["start"], "2024-05-12T09:31:00");

    // With all folders there are three trips: the two DRIVING trips plus one for the lone EVENT
    // recording.
    EXPECT_EQ(run({"trips", card.string(), "--folder", "all", "--json"}).size(), 3u);
    // Plain text gives one trip per line: folder, start, duration and then each recording name,
    // separated by tabs.
    const CliResult text = RunCli({"trips", card.string()});
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              "DRIVING\t2024-05-12T09:30:00\t12000\tREC_20240512_093000_F.AVI\t"
              "REC_20240512_093004_F.AVI\tREC_20240512_093010_F.AVI");
}

TEST_F(CliTrips, EventsOfARecordingAndOfTheCard)
{
    const std::string first = (card / "DRIVING/REC_20240512_093000_F.AVI").string();
    const json one = run({"events", first, "--json"});
    ASSERT_EQ(one["marks"].size(), 1u) << one;
    const json& mark = one["marks"][0];
    EXPECT_EQ(mark["file"], first);
    // The brake is generated at 3.0 s, and 200 ms either way is allowed.
    EXPECT_NEAR(mark["position_ms"].get<int>(), 3000, 200);
    EXPECT_GE(mark["peak"].get<int>(), 40);
    EXPECT_EQ(mark["axis"], "y");
    EXPECT_EQ(mark["whole_file"], false);

    // Card-wide, the five recordings give five brakes.
    const json all = run({"events", card.string(), "--json"});
    // One brake per recording, and the EVENT recording marked whole as well.
    ASSERT_EQ(all["marks"].size(), 6u) << all;
    // Counts the whole-file marks; each must come from EVENT and carry a null peak.
    int whole = 0;
    for (const json& m : all["marks"]) {
        if (m["whole_file"] == true) {
            ++whole;
            EXPECT_NE(m["file"].get<std::string>().find("/EVENT/"), std::string::npos);
            EXPECT_TRUE(m["peak"].is_null());
        }
    }
    EXPECT_EQ(whole, 1);

    // Past the largest change nothing is left but the whole-file mark.
    EXPECT_EQ(run({"events", card.string(), "--threshold", "200", "--json"})["marks"].size(), 1u);
}

} // namespace
