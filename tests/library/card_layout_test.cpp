/*
 * Tests the card naming and path helpers. It covers how a recording name splits into type code,
 * date text and rear mark, which names count as recordings, how byte counts print, and how a drive
 * entry maps to a card root and back.
 */
#include "library/CardLayout.h"

#include <gtest/gtest.h>

namespace
{
struct NameCase {
    const char* name;
    const char* typeCode;
    const char* dateText;
    const char* rearMark;
};

TEST(RecordingName, Grammar)
{
    // Type words map to short codes in any letter case: EVENT to EVT, PARKING to PAK, user to MAN.
    // Unknown words pass through unchanged. The rear mark is 0 for D and empty for F and R.
    const NameCase cases[] = {
        {"REC_20130415_093012_D.AVI", "REC", "2013.04.15 09:30:12", "0"},
        {"rec_20130415_093012_d.avi", "REC", "2013.04.15 09:30:12", "0"},
        {"EVENT_20130415_093012_F.AVI", "EVT", "2013.04.15 09:30:12", ""},
        {"Event_20130415_093012_D.MP4", "EVT", "2013.04.15 09:30:12", "0"},
        {"PARKING_20200101_000000_R.AVI", "PAK", "2020.01.01 00:00:00", ""},
        {"user_20200101_235959_D.AVI", "MAN", "2020.01.01 23:59:59", "0"},
        {"TEST_20130415_093012_D.AVI", "TEST", "2013.04.15 09:30:12", "0"},
        // Short fields fall back on what they have; nothing is validated.
        {"REC_2013_0930_D.AVI", "REC", "2013.13.13 09:30:30", "0"},
        {"REC_2_9_D.AVI", "REC", "2.2.2 9:9:9", "0"},
        {"NOUNDERSCORE.AVI", "NOUNDERSCORE.AVI", ".. ::", ""},
        {"REC_20130415.AVI", "REC", "2013.04.15 ::", ""},
        {"REC_abcdefgh_xyzuvw_D_extra.AVI", "REC", "abcd.ef.gh xy:zu:vw", "0"},
        {"", "", ".. ::", ""},
        {"_20130415_093012_D.AVI", "", "2013.04.15 09:30:12", "0"},
        {"REC_\xff\xfe\x80_093012_D.AVI", "REC", "\xff\xfe\x80.\xfe\x80.\xfe\x80 09:30:12", "0"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordingName parsed = ParseRecordingName(c.name);
        EXPECT_EQ(parsed.typeCode, c.typeCode);
        EXPECT_EQ(parsed.dateText, c.dateText);
        EXPECT_EQ(parsed.rearMark, c.rearMark);
    }
}

// A name counts when it ends in .AVI or .MP4 in any case and the second argument is false. The
// extension alone with its dot is enough. With true, even a proper name is rejected.
TEST(RecordingName, IsRecording)
{
    EXPECT_TRUE(IsRecording("REC_20130415_093012_D.AVI", false));
    EXPECT_TRUE(IsRecording("rec_20130415_093012_d.avi", false));
    EXPECT_TRUE(IsRecording("x.Mp4", false));
    EXPECT_TRUE(IsRecording(".AVI", false));
    EXPECT_FALSE(IsRecording("REC_20130415_093012_D.AVI", true));
    EXPECT_FALSE(IsRecording("REC_20130415_093012_D.AVI.bak", false));
    EXPECT_FALSE(IsRecording("AVI", false));
    EXPECT_FALSE(IsRecording("", false));
    EXPECT_FALSE(IsRecording("clip.MOV", false));
}

// Prints whole KiB, truncated, with a comma only before the last three digits. 1023 bytes is 0,
// 1,048,576 bytes is 1024 KiB printed 1,024, and 1,024,000,000 bytes is 1000,000.
TEST(FormatSize, Thresholds)
{
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"},
        {1023, "0"},
        {1024, "1"},
        {1024ull * 999 + 1023, "999"},
        {1024000, "1,000"},
        {1048576, "1,024"},
        {1024ull * 1001, "1,001"},
        {1024000000, "1000,000"},
        {1024ull * 123456789, "123456,789"},
        {UINT64_MAX, "18014398509481,983"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FormatSize(bytes), text) << bytes;
}

// The trailing SD CARD suffix is dropped with or without the slash before it. A slash is added
// unless the result is empty. DriveEntryOfRoot puts the suffix back, so the two round-trip.
TEST(CardLayout, RootOfEntry)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/media/user/CARD/ SD CARD", "/media/user/CARD/"},
        {"/media/user/CARD SD CARD", "/media/user/CARD/"},
        {"/media/user/CARD", "/media/user/CARD/"},
        {"/media/user/CARD/", "/media/user/CARD/"},
        {"/", "/"},
        {"", ""},
        {" SD CARD", ""},
        {"relative/card", "relative/card/"},
    };
    for (const auto& [entry, root] : cases)
        EXPECT_EQ(CardRootOfEntry(entry), root) << entry;
    EXPECT_EQ(DriveEntryOfRoot("/mnt/sd/"), "/mnt/sd/ SD CARD");
    EXPECT_EQ(CardRootOfEntry(DriveEntryOfRoot("/mnt/sd/")), "/mnt/sd/");
    EXPECT_EQ(FolderPath("/mnt/sd/", "DRIVING"), "/mnt/sd/DRIVING");
    EXPECT_EQ(ConfigFilePath("/mnt/sd/"), "/mnt/sd/SETTING/blackbox.cfg");
}
} // namespace
