/*
 * Runs the command-line list command against a scratch card that has DRIVING and USER folders. It
 * checks three things: the exact JSON output for the default folder, the first tab-separated row
 * of the all-folders view, and exit status 2 for a missing folder, an unknown folder name or a
 * missing card argument.
 */
#include "tests/support/cli_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
TEST(CliList, JsonAndErrors)
{
    const char* tmp = std::getenv("TRAILVIEW_TEST_TMP");
    // TRAILVIEW_TEST_TMP lets the run choose the scratch root. The card is wiped first so files
    // from an earlier run cannot change the listing.
    const fs::path card = fs::path(tmp ? tmp : "/tmp/trailview-library-test") / "cli-card";
    fs::remove_all(card);
    fs::create_directories(card / "DRIVING");
    fs::create_directories(card / "USER");
    // The 3 bytes written still show as size 0 in the JSON, because sizes are reported in whole
    // units that round down.
    std::ofstream(card / "DRIVING" / "REC_20130415_093012_D.AVI") << "abc";
    // A name with a byte that is not valid text and embedded quotes must still get a row. Its name
    // and path come out escaped with the bytes altered, it sorts ahead of the well-formed name,
    // and its date field is filled from its characters instead of being rejected.
    std::ofstream(card / "DRIVING" / "REC_\xff_\"q\".AVI");
    std::ofstream(card / "USER" / "USER_20130415_093012_F.MP4");

    // Without --folder only DRIVING entries are expected, so the USER file must not appear here.
    CliResult r = RunCli({"list", card.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string root = card.string() + "/";
    EXPECT_EQ(r.out,
              "[\n"
              "  {\"name\": \"REC_\xEF\xBF\xBD_\\\"q\\\".AVI\", \"type\": \"REC\", \"date\": "
              "\"\xEF\xBF\xBD.\xEF\xBF\xBD.\xEF\xBF\xBD \\\"q:\\\".:AV\", "
              "\"rear\": \"\", \"size\": \"0\", \"path\": \"" +
                  root +
                  "DRIVING/REC_\xEF\xBF\xBD_\\\"q\\\".AVI\"},\n"
                  "  {\"name\": \"REC_20130415_093012_D.AVI\", \"type\": \"REC\", "
                  "\"date\": \"2013.04.15 09:30:12\", \"rear\": \"0\", \"size\": "
                  "\"0\", \"path\": \"" +
                  root + "DRIVING/REC_20130415_093012_D.AVI\"}\n]\n");

    // The drive entry's label is accepted; view-all puts USER first.
    r = RunCli({"list", root + " SD CARD", "--folder", "all"});
    ASSERT_EQ(r.status, 0);
    // rfind at position 0 tests that the output starts with the USER row: name, MAN type, date,
    // empty rear mark and size 0, separated by tabs.
    EXPECT_EQ(r.out.rfind("USER_20130415_093012_F.MP4\tMAN\t2013.04.15 09:30:12\t\t0\t", 0), 0u)
        << r.out;

    // EVENT was never created, so status 2 is expected with the folder's name somewhere in the
    // output.
    r = RunCli({"list", card.string(), "--folder", "EVENT"}, true);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("EVENT"), std::string::npos) << r.out;
    // BOGUS is not a known folder and a bare list has no card, so both exit with 2.
    EXPECT_EQ(RunCli({"list", card.string(), "--folder", "BOGUS"}).status, 2);
    EXPECT_EQ(RunCli({"list"}).status, 2);
}
} // namespace
