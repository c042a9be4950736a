// trailview-cli config: shows the file, and --set changes the named values
// only, by the dialog's rules, or nothing at all.

#include "tests/config/config_test_support.h"
#include "tests/support/cli_run.h"

#include <ctime>

namespace
{
// As a recorder and a user leave it: CRLF, a comment, an unknown key,
// spacing around "=", values the dialog would show differently (12100 and
// 9), and no "time" section at all.
const char* const kFile = "; written by the recorder\r\n"
                          "[capacity]\r\nconst=50\r\npark=15\r\nevent=20\r\nmanual=10\r\n"
                          "\r\n[blackbox]\r\npower_off_vlt=12100\r\nmic_in = 1\r\nmic_volume=9\r\n"
                          "voice_out=0\r\nvoice_volume=2\r\nacc_level=3\r\nmotion_level=2\r\n"
                          "brightness=5\r\ncontrast=6\r\nversion=1.0\r\nmodel=BB\r\ngps=on\r\n";

// Each test gets a card folder under ScratchDir() with SETTING/blackbox.cfg holding kFile; the
// command is given the card root, not the file.
class CliConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto dir = ScratchDir();
        card = (dir / "card").string();
        std::filesystem::create_directories(dir / "card" / "SETTING");
        file = dir / "card" / "SETTING" / "blackbox.cfg";
        WriteText(file, kFile);
    }

    // Runs "config <card>" with one --set per assignment, so several assignments make one run that
    // is accepted or refused as a whole.
    CliResult set(const std::vector<std::string>& assignments)
    {
        std::vector<std::string> args = {"config", card};
        for (const std::string& a : assignments) {
            args.push_back("--set");
            args.push_back(a);
        }
        return RunCli(args);
    }

    // Local calendar year (tm_year counts from 1900); the year range is measured from it, so
    // thisYear() + 5 is the last year set takes and thisYear() + 6 is refused.
    static int thisYear()
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_year + 1900;
    }

    std::string card;
    std::filesystem::path file;
};

TEST_F(CliConfig, ShowsTheFileAsTheDialogDoes)
{
    // Without --set the command prints section.key=value lines in the file's order, with values as
    // the dialog reads them: mic_volume 9 shows as 5.
    const CliResult r = RunCli({"config", card});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("capacity.const=50\ncapacity.park=15\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("blackbox.mic_volume=5\n"), std::string::npos);
    EXPECT_NE(r.out.find("blackbox.model=BB\n"), std::string::npos);
    // A card root without the settings file exits with status 2.
    EXPECT_EQ(RunCli({"config", card + "/nowhere"}).status, 2);
    // Showing leaves every byte of the file as it was.
    EXPECT_EQ(ReadText(file), kFile);
}

TEST_F(CliConfig, SetChangesTheNamedValuesAndNoOtherByte)
{
    const struct {
        std::vector<std::string> assignments;
        std::vector<std::pair<std::string, std::string>> edits; // in the file's bytes
        std::string added;                                      // at the end
    } cases[] = {
        {{"blackbox.mic_in=0"}, {{"mic_in = 1", "mic_in = 0"}}, ""},
        {{"blackbox.power_off_vlt=0", "blackbox.brightness=10"},
         {{"power_off_vlt=12100", "power_off_vlt=0"}, {"brightness=5", "brightness=10"}},
         ""},
        // Shares move together and still total 95.
        {{"capacity.const=40", "capacity.manual=20"},
         {{"const=50", "const=40"}, {"manual=10", "manual=20"}},
         ""},
        // A value equal to the file's is no change.
        {{"capacity.park=15"}, {}, ""},
        {{"time.set=1", "time.year=" + std::to_string(thisYear() + 5)},
         {},
         "[time]\r\nset=1\r\nyear=" + std::to_string(thisYear() + 5) + "\r\n"},
        {{"time.hour=0", "time.sec=59"}, {}, "[time]\r\nhour=0\r\nsec=59\r\n"},
    };
    // The file is rewritten before each case because the previous case changed it.
    for (const auto& c : cases) {
        WriteText(file, kFile);
        const CliResult r = set(c.assignments);
        ASSERT_EQ(r.status, 0) << c.assignments[0] << ": " << r.err;
        std::string expected = kFile;
        // Each edit replaces the first occurrence of its text in kFile, so "mic_in = 1" becomes
        // "mic_in = 0" with its spaces kept; const=40 with manual=20 gives 40 + 15 + 20 + 20 = 95.
        for (const auto& [from, to] : c.edits)
            expected.replace(expected.find(from), from.size(), to);
        // kFile has no time section, so time keys arrive as a new CRLF [time] section appended
        // after the last line.
        EXPECT_EQ(ReadText(file), expected + c.added) << c.assignments[0];
    }
}

TEST_F(CliConfig, RefusedValuesLeaveTheFileAsItWas)
{
    // One year past the highest that set accepts.
    const std::string tooLate = "time.year=" + std::to_string(thisYear() + 6);
    // Refused: values the dialog cannot produce even when the file holds them (12100, mic_volume
    // 9), text that only reads as a number ("050", " 3"), keys the dialog never writes, unknown
    // keys and assignments without "=". Shares: const=55 alone totals 55 + 15 + 20 + 10 = 100;
    // const=40 with park=20 totals 90.
    const std::vector<std::vector<std::string>> cases = {
        {"capacity.const=7"},
        {"capacity.const=85"},
        {"capacity.const=050"},
        {"blackbox.power_off_vlt=12100"},
        {"blackbox.mic_in=2"},
        {"blackbox.mic_volume=9"},
        {"blackbox.brightness=-1"},
        {"blackbox.acc_level=high"},
        {"blackbox.acc_level= 3"},
        {"blackbox.model=X"},
        {"blackbox.version=2.0"},
        {"blackbox.gps=off"},
        {"nosuch.key=1"},
        {"time.year=2012"},
        {tooLate},
        {"time.hour=25"},
        {"time.min=60"},
        {"time.month=0"},
        {"novalue"},
        {"blackbox.mic_in"},
        // The share rule: one share alone cannot change.
        {"capacity.const=55"},
        {"capacity.const=40", "capacity.park=20"},
        // One bad change refuses the good ones with it.
        {"blackbox.mic_in=0", "blackbox.contrast=11"},
    };
    // The file is not rewritten between cases, since every case must leave kFile intact.
    for (const auto& assignments : cases) {
        const CliResult r = set(assignments);
        EXPECT_EQ(r.status, 2) << assignments.back();
        EXPECT_EQ(r.out, "") << assignments.back();
        // One line that says why.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(ReadText(file), kFile) << assignments.back();
    }
    // Two refusals rerun to check their message: the share error names the 100% total against 95%,
    // the year error the accepted range.
    const CliResult shares = set({"capacity.const=55"});
    EXPECT_NE(shares.err.find("100%, not 95%"), std::string::npos) << shares.err;
    const CliResult year = set({tooLate});
    EXPECT_NE(year.err.find("from 2013 to " + std::to_string(thisYear() + 5)), std::string::npos)
        << year.err;
}

} // namespace
