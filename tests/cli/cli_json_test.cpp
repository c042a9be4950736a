// Every --json output of trailview-cli parses whole, with diagnostics turned
// on: they go to standard error, never into the JSON. On bad input a command
// prints nothing on standard output (or something that still parses), says
// why on standard error and exits nonzero.

#include "tests/support/cli_run.h"
#include "tests/support/scratch.h"
#include "tools/recgen/RecordingWriter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{

// A card whose folder name needs escaping and is not valid UTF-8 (the 0xFF
// byte), so every path printed in JSON is put to the test.
const std::string kCardName = "card \"q\" \\b\\ \t\xC3\xA9 \xFF";
// The recording file under DRIVING; its copy under EVENT gets a name of its own.
const std::string kRecordingName = "REC_20240512_093012_D.AVI";

// One card and scratch folder are shared by every test in the suite. They are built once;
// afterwards only the config --set cases and the export outputs write into them.
class CliJson : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = FreshScratchDir("CliJson");
        card = dir / kCardName;
        // Every folder that the list and trips commands are asked about exists, even those left
        // empty.
        for (const char* sub : {"DRIVING", "EVENT", "PARKING", "USER", "SETTING"})
            fs::create_directories(card / sub);
        // A one-second recording with a small front picture and a rear at half its width and
        // height: 160 x 90 against 320 x 180.
        recgen::RecordingOptions options;
        options.durationMs = 1000;
        options.frontWidth = 320;
        options.frontHeight = 180;
        options.rear = true;
        options.rearWidth = 160;
        options.rearHeight = 90;
        std::string error;
        ASSERT_TRUE(recgen::writeRecording((card / "DRIVING" / kRecordingName).string(), options,
                                           nullptr, &error))
            << error;
        // The same recording is copied under EVENT, so folder all, trips and events see a second
        // folder.
        fs::copy_file(card / "DRIVING" / kRecordingName,
                      card / "EVENT" / "EVENT_20240512_093030_D.AVI");
        // The model value carries a quote and a backslash that the config output has to escape,
        // and the lines end in CR LF.
        std::ofstream(card / "SETTING" / "blackbox.cfg", std::ios::binary)
            << "[capacity]\r\nconst=50\r\npark=15\r\nevent=20\r\nmanual=10\r\n"
               "[blackbox]\r\nmic_in=1\r\nmodel=\"M\\1\r\n[time]\r\nset=0\r\n";
        // Starts with a RIFF tag but holds no recording, for the bad-input cases.
        std::ofstream(dir / "junk.avi", std::ios::binary) << "RIFF not a recording";
        // Every diagnostic on: none of it may reach standard output.
        setenv("TRAILVIEW_LOG", "debug", 1);
    }
    // Unsets the log level, so later suites run with the default.
    static void TearDownTestSuite() { unsetenv("TRAILVIEW_LOG"); }

    static std::string recording() { return (card / "DRIVING" / kRecordingName).string(); }

    static fs::path dir;
    static fs::path card;
};

fs::path CliJson::dir;
fs::path CliJson::card;

TEST_F(CliJson, EveryCommandPrintsOneJsonValue)
{
    const std::string rec = recording();
    const std::string root = card.string();
    // Each case pairs a command line with the JSON type that its whole output must have.
    const struct {
        std::vector<std::string> args;
        json::value_t kind;
    } cases[] = {
        {{"info", rec, "--json"}, json::value_t::object},
        {{"decode", rec, "--json"}, json::value_t::object},
        {{"decode", rec, "--width", "64", "--height", "36", "--json"}, json::value_t::object},
        {{"play", rec, "--json"}, json::value_t::object},
        {{"play", rec, "--seek", "500", "--until", "800", "--json"}, json::value_t::object},
        {{"gps", rec, "--format", "json"}, json::value_t::array},
        {{"gsensor", rec, "--format", "json"}, json::value_t::array},
        {{"list", root, "--json"}, json::value_t::array},
        {{"list", root, "--folder", "EVENT", "--json"}, json::value_t::array},
        {{"list", root, "--folder", "all", "--json", "--verbose"}, json::value_t::array},
        {{"config", root, "--json"}, json::value_t::object},
        {{"config", root, "--set", "blackbox.mic_in=0", "--json"}, json::value_t::object},
        {{"export", rec, "--from", "200", "--to", "800", "--out", (dir / "clip.mp4").string(),
          "--json"},
         json::value_t::object},
        {{"export", rec, "--from", "0", "--to", "900", "--camera", "front", "--out",
          (dir / "clip.mkv").string(), "--json"},
         json::value_t::object},
        {{"trips", root, "--json"}, json::value_t::array},
        {{"trips", root, "--folder", "all", "--json"}, json::value_t::array},
        {{"events", rec, "--json"}, json::value_t::object},
        {{"events", root, "--threshold", "1", "--json"}, json::value_t::object},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const std::string& a : c.args)
            what += a + " ";
        // The exit status and the two output streams come back separately, so diagnostics can be
        // checked apart from the JSON.
        const CliResult r = RunCli(c.args);
        ASSERT_EQ(r.status, 0) << what << "\n" << r.err;
        // The non-throwing parse yields a discarded value on any syntax error or trailing text, so
        // a single diagnostic line on standard output fails the case.
        const json value = json::parse(r.out, nullptr, false);
        ASSERT_FALSE(value.is_discarded()) << what << " printed:\n" << r.out;
        EXPECT_EQ(value.type(), c.kind) << what;
        // An empty object or array also fails, so each command must report something.
        EXPECT_FALSE(value.empty()) << what;
        // Names are bytes: what is not UTF-8 comes out as U+FFFD.
        if (value.is_object() && value.contains("file")) {
            // The raw card name, with its 0xFF byte, must not survive into the parsed JSON.
            EXPECT_EQ(value["file"].get<std::string>().find(kCardName), std::string::npos);
            // After unescaping, the tab and the é come back as they were, and the 0xFF byte reads
            // as EF BF BD (the UTF-8 for U+FFFD) just before /DRIVING.
            EXPECT_NE(value["file"].get<std::string>().find("\t\xC3\xA9 \xEF\xBF\xBD/DRIVING"),
                      std::string::npos)
                << what;
        }
    }
    // The reader's end-of-data trace was the one that broke play's JSON.
    const CliResult play = RunCli({"play", rec, "--json"});
    // The trace must still be printed, on standard error.
    EXPECT_NE(play.err.find("Read Header Failed"), std::string::npos) << play.err;
}

TEST_F(CliJson, BadInputLeavesStandardOutputParseableOrEmpty)
{
    const std::string junk = (dir / "junk.avi").string();
    const std::string missing = (dir / "missing.avi").string();
    const std::string root = card.string();
    const std::string noCard = (dir / "nocard").string();
    // Covers missing files, junk, bad numbers, unknown folders, rejected config values, an output
    // folder that does not exist, a folder given where a recording is needed, and an unknown
    // command.
    const std::vector<std::vector<std::string>> cases = {
        {"info", missing, "--json"},
        {"info", junk, "--json"},
        {"decode", junk, "--json"},
        {"decode", recording(), "--width", "0", "--height", "9", "--json"},
        {"play", junk, "--json"},
        {"play", recording(), "--seek", "x", "--json"},
        {"gps", junk, "--format", "json"},
        {"gsensor", missing, "--format", "json"},
        {"list", noCard, "--json"},
        {"list", root, "--folder", "NOPE", "--json"},
        {"config", noCard, "--json"},
        {"config", root, "--set", "capacity.const=7", "--json"},
        {"config", root, "--set", "capacity.const=55", "--json"},
        {"export", junk, "--from", "0", "--to", "500", "--out", (dir / "x.mp4").string(), "--json"},
        {"export", recording(), "--from", "x", "--to", "500", "--out", "y.mp4", "--json"},
        {"export", recording(), "--from", "0", "--to", "500", "--out", missing + "/z.mp4",
         "--json"},
        {"trips", noCard, "--json"},
        {"trips", root, "--folder", "NOPE", "--json"},
        {"events", junk, "--json"},
        {"events", missing, "--json"},
        {"events", dir.string(), "--json"},
        {"events", recording(), "--threshold", "x", "--json"},
        {"nosuch", "--json"},
    };
    for (const auto& args : cases) {
        const CliResult r = RunCli(args);
        std::string what;
        for (const std::string& a : args)
            what += a + " ";
        EXPECT_NE(r.status, 0) << what;
        EXPECT_FALSE(r.err.empty()) << what;
        // Standard output may stay empty; if not, json::accept checks that it is one complete JSON
        // text without building it.
        if (!r.out.empty()) {
            EXPECT_TRUE(json::accept(r.out)) << what << " printed:\n" << r.out;
        }
    }
}

} // namespace
