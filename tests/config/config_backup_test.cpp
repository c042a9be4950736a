/*
 * Tests FormatCardKeepingConfig and ConfigBackup, which copy the card's SETTING configuration to a
 * backup path, run a format function passed in by the caller, rebuild the card's folders and put
 * the configuration back. Each outcome is forced in turn. A backup that fails stops before any
 * format call. A failed format creates nothing and restores nothing. A card that stops being a
 * folder leaves the copy in place and names it in the error. The fixture counts format calls so a
 * test can prove the format never ran.
 */
#include "config/ConfigBackup.h"
#include "library/CardLayout.h"
#include "tests/config/config_test_support.h"

namespace fs = std::filesystem;

namespace
{
class ConfigBackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = ScratchDir();
        // The trailing "/" lets folder and file names be appended directly;
        // CardGoneAfterFormatKeepsTheCopy strips it to write a plain file where the root folder
        // was.
        m_card = (m_dir / "card").string() + "/";
        m_backup = (m_dir / "blackbox.cfg").string();
        fs::create_directories(m_card + "SETTING");
        WriteText(ConfigFilePath(m_card), "[capacity]\r\nconst=50\r\n");
    }

    // Stands in for the platform's format: empties the card.
    std::function<bool()> format(bool succeeds)
    {
        // Counts every call; on success it removes each entry under the card root but leaves the
        // root folder itself.
        return [this, succeeds] {
            ++m_formatCalls;
            if (succeeds)
                for (const auto& entry : fs::directory_iterator(m_card))
                    fs::remove_all(entry.path());
            return succeeds;
        };
    }

    fs::path m_dir;
    std::string m_card;
    std::string m_backup;
    int m_formatCalls = 0;
};

TEST_F(ConfigBackupTest, FormatKeepsTheConfiguration)
{
    const CardFormatResult result = FormatCardKeepingConfig(m_card, m_backup, format(true));
    EXPECT_EQ(result.outcome, CardFormatOutcome::Formatted) << result.error;
    EXPECT_EQ(m_formatCalls, 1);
    // The format left the card empty, so these folders exist only because FormatCardKeepingConfig
    // recreates them after a successful format.
    for (const char* folder : {"DRIVING", "EVENT", "PARKING", "USER", "SETTING"})
        EXPECT_TRUE(fs::is_directory(m_card + folder)) << folder;
    EXPECT_EQ(ReadText(ConfigFilePath(m_card)), "[capacity]\r\nconst=50\r\n");
    EXPECT_EQ(ReadText(m_backup), "[capacity]\r\nconst=50\r\n");
}

TEST_F(ConfigBackupTest, FailedBackupStopsTheFormat)
{
    // Another card's copy lies in the working directory; this card has none.
    WriteText(m_backup, "[capacity]\r\nconst=80\r\n");
    // With no config on the card, the stale const=80 copy must neither count as this card's backup
    // nor be restored onto it.
    fs::remove(ConfigFilePath(m_card));
    CardFormatResult result = FormatCardKeepingConfig(m_card, m_backup, format(true));
    EXPECT_EQ(result.outcome, CardFormatOutcome::BackupFailed);
    EXPECT_NE(result.error.find("not formatted"), std::string::npos) << result.error;
    EXPECT_EQ(m_formatCalls, 0);
    EXPECT_FALSE(fs::exists(ConfigFilePath(m_card)));

    // The copy cannot be written: the card is left alone too.
    WriteText(ConfigFilePath(m_card), "[capacity]\r\nconst=50\r\n");
    // A backup path inside folders that do not exist cannot be written.
    result =
        FormatCardKeepingConfig(m_card, (m_dir / "no/dir/blackbox.cfg").string(), format(true));
    EXPECT_EQ(result.outcome, CardFormatOutcome::BackupFailed);
    EXPECT_EQ(m_formatCalls, 0);

    // An empty card path also fails at the backup step, before any format.
    EXPECT_EQ(FormatCardKeepingConfig("", m_backup, format(true)).outcome,
              CardFormatOutcome::BackupFailed);
}

TEST_F(ConfigBackupTest, FailedFormatRestoresNothing)
{
    const CardFormatResult result = FormatCardKeepingConfig(m_card, m_backup, format(false));
    EXPECT_EQ(result.outcome, CardFormatOutcome::FormatFailed);
    EXPECT_FALSE(fs::exists(m_card + "DRIVING"));
    EXPECT_EQ(ReadText(ConfigFilePath(m_card)), "[capacity]\r\nconst=50\r\n");
}

TEST_F(ConfigBackupTest, CardGoneAfterFormatKeepsTheCopy)
{
    // The card's root is no longer a folder once the format returns.
    const CardFormatResult result = FormatCardKeepingConfig(m_card, m_backup, [this] {
        fs::remove_all(m_card);
        WriteText(m_card.substr(0, m_card.size() - 1), "not a folder");
        return true;
    });
    EXPECT_EQ(result.outcome, CardFormatOutcome::RestoreFailed);
    EXPECT_NE(result.error.find(m_backup), std::string::npos) << result.error;
    EXPECT_EQ(ReadText(m_backup), "[capacity]\r\nconst=50\r\n");
}

TEST_F(ConfigBackupTest, RestoreOnlyWhatThisRunBackedUp)
{
    ConfigBackup backup;
    std::string error;
    EXPECT_FALSE(backup.restore(&error));
    EXPECT_FALSE(error.empty());

    ASSERT_TRUE(backup.backUp(ConfigFilePath(m_card), m_backup, &error)) << error;
    // Whatever happens to the working copy later, the bytes of this run go back.
    WriteText(m_backup, "[capacity]\r\nconst=80\r\n");
    fs::remove(ConfigFilePath(m_card));
    ASSERT_TRUE(backup.restore(&error)) << error;
    EXPECT_EQ(ReadText(ConfigFilePath(m_card)), "[capacity]\r\nconst=50\r\n");

    // A later failed backup forgets the earlier one.
    EXPECT_FALSE(backup.backUp(m_card + "none.cfg", m_backup, &error));
    EXPECT_FALSE(backup.hasBackup());
    // Called without an error argument, restore still just returns false.
    EXPECT_FALSE(backup.restore());
}
} // namespace
