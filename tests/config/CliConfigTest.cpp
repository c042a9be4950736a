/*
 * Runs the config command of the command-line tool on a scratch card whose settings file has CR LF
 * line endings and three sections. Showing prints one section.key=value line per entry, in file
 * order. Each refused --set, alone or in a batch, exits with status 2 and leaves the file byte for
 * byte as it was. An accepted batch rewrites only the changed values in place, keeping their order
 * and the line endings.
 */
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/CliRun.h"

namespace
{
// The capacity shares start at 50 + 15 + 20 + 10 = 95.
const char* const kFile = "[capacity]\r\nconst=50\r\npark=15\r\nevent=20\r\nmanual=10\r\n"
                          "[blackbox]\r\npower_off_vlt=0\r\nmic_in=1\r\nmic_volume=3\r\n"
                          "voice_out=0\r\nvoice_volume=2\r\nacc_level=3\r\nmotion_level=2\r\n"
                          "brightness=5\r\ncontrast=6\r\nversion=1.0\r\nmodel=BB\r\n"
                          "[time]\r\nset=0\r\nyear=2019\r\n";

TEST(CliConfig, ShowSetAndRefuse)
{
    const auto dir = ScratchDir();
    const std::string card = (dir / "card").string();
    std::filesystem::create_directories(dir / "card" / "SETTING");
    const auto file = dir / "card" / "SETTING" / "blackbox.cfg";
    WriteText(file, kFile);

    CliResult r = RunCli({"config", card});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("capacity.const=50\ncapacity.park=15\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("blackbox.model=BB\n"), std::string::npos);
    EXPECT_NE(r.out.find("time.year=2019\n"), std::string::npos);

    // Shares of 100: refused with the reason, nothing written.
    r = RunCli({"config", card, "--set", "capacity.park=20", "--set", "blackbox.mic_in=0"}, true);
    // Setting park to 20 brings the shares to 50 + 20 + 20 + 10 = 100. The refusal mentions 95,
    // the total that the accepted batch below keeps.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("95"), std::string::npos) << r.out;
    EXPECT_EQ(ReadText(file), kFile);

    // Bad keys and values are refused before anything is written.
    for (const char* bad :
         {"capacity.const=7", "blackbox.model=X", "blackbox.mic_in=2",
          "blackbox.power_off_vlt=11900", "nosuch.key=1", "novalue", "blackbox.acc_level=high"}) {
        // Each of these fails alone, so a single bad value is enough to stop the write.
        r = RunCli({"config", card, "--set", bad}, true);
        EXPECT_EQ(r.status, 2) << bad;
        // Each refusal is reported in exactly one line.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
    EXPECT_EQ(ReadText(file), kFile);

    // The shares become 55 + 15 + 20 + 5 = 95, so this batch passes. power_off_vlt=12200 is taken
    // as given, although 11900 was refused.
    r = RunCli({"config", card, "--set", "capacity.const=55", "--set", "capacity.manual=5", "--set",
                "blackbox.power_off_vlt=12200", "--set", "blackbox.acc_level=9", "--json"});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"const\": 55"), std::string::npos) << r.out;
    std::string expected = kFile;
    // Each replace length is that of the text found (for example 8 for const=50), so only the
    // value changes and every CR LF stays.
    expected.replace(expected.find("const=50"), 8, "const=55");
    expected.replace(expected.find("manual=10"), 9, "manual=5");
    expected.replace(expected.find("power_off_vlt=0"), 15, "power_off_vlt=12200");
    // acc_level=9 is stored as 5, so the level is held to at most 5 instead of being refused.
    expected.replace(expected.find("acc_level=3"), 11, "acc_level=5");
    EXPECT_EQ(ReadText(file), expected);

    // A folder with no card fails with the same status 2.
    EXPECT_EQ(RunCli({"config", (dir / "nocard").string()}).status, 2);
}
} // namespace
