/*
 * Tests ListFolder, ListAllFolders and ScanFolder against scratch card folders built from empty or
 * sized files, folders and symlinks. The fixture gives each test its own directory, named after
 * the test, and keeps the card path with a trailing slash; expected row paths are that path joined
 * with the folder and file name. The tests pin down which entries count as recordings and the
 * descending byte order of names. They also check each row's fields, failure on a missing,
 * unreadable or non-folder path, and the USER, PARKING, EVENT, DRIVING stacking of the all-folders
 * view. A last test checks the order still holds over ten thousand files.
 */
#include "library/CardLayout.h"
#include "library/RecordingList.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class RecordingListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TRAILVIEW_TEST_TMP");
        m_root = fs::path(tmp ? tmp : "/tmp/trailview-library-test") /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Removing first keeps leftovers from an earlier run of the same test out of the listing.
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        m_card = m_root.string() + "/";
    }

    // ftruncate sets the length without writing any bytes, so large sizes are cheap. ASSERT in a
    // void helper returns only from the helper, not from the test.
    void makeFile(const std::string& relative, off_t size = 0)
    {
        const std::string path = m_card + relative;
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }

    void makeFolder(const std::string& relative) { fs::create_directories(m_card + relative); }

    // Pulls out the row names in listing order so a whole ordering can be compared in one check.
    static std::vector<std::string> names(const FolderListing& listing)
    {
        std::vector<std::string> out;
        for (const RecordingRow& row : listing.rows)
            out.push_back(row.name);
        return out;
    }

    fs::path m_root;
    std::string m_card;
};

TEST_F(RecordingListTest, OneFolderInDescendingByteOrder)
{
    makeFolder("DRIVING");
    // 1024000 bytes is 1000 units of 1024 and shows below as 1,000. 1048576 bytes shows as 1,024.
    makeFile("DRIVING/REC_20130415_093012_F.AVI", 1024000);
    makeFile("DRIVING/REC_20130415_093013_D.AVI", 1048576);
    makeFile("DRIVING/EVENT_20130415_093012_F.AVI", 5);
    makeFile("DRIVING/rec_20130415_093012_d.avi");
    makeFile("DRIVING/REC_\xff\xfe_bad.AVI");      // not UTF-8
    makeFile("DRIVING/REC_\xc3\xa9t\xc3\xa9.MP4"); // UTF-8
    makeFile("DRIVING/notes.txt");
    makeFile("DRIVING/REC_20130415_093012_F.AVI.bak");
    makeFolder("DRIVING/REC_20990101_000000_D.AVI");
    makeFolder("DRIVING/sub");
    makeFile("DRIVING/sub/REC_20990101_000000_D.AVI");
    ASSERT_EQ(::symlink("REC_20130415_093012_F.AVI",
                        (m_card + "DRIVING/REC_20000101_000000_L.AVI").c_str()),
              0);
    ASSERT_EQ(::symlink("sub", (m_card + "DRIVING/REC_20000101_000000_S.AVI").c_str()), 0);

    const FolderListing listing = ListFolder(m_card, "DRIVING");
    ASSERT_TRUE(listing.ok) << listing.error;
    // Descending byte order puts the lowercase name first, then names whose bytes after REC_ are
    // above the digits, then the dated REC names, then EVENT. The lowercase name and extension are
    // accepted. Left out are notes.txt, the .bak file, both folders (even the one named like a
    // recording), the file inside sub and the link to a folder; the link to a file is kept.
    const std::vector<std::string> expected = {
        "rec_20130415_093012_d.avi",   "REC_\xff\xfe_bad.AVI",      "REC_\xc3\xa9t\xc3\xa9.MP4",
        "REC_20130415_093013_D.AVI",   "REC_20130415_093012_F.AVI", "REC_20000101_000000_L.AVI",
        "EVENT_20130415_093012_F.AVI",
    };
    EXPECT_EQ(names(listing), expected);

    // Index 3 is the newest well-formed name because the three names above it sort higher
    // byte-wise. Its date is built from the name's digits, and the D suffix yields rear mark 0.
    const RecordingRow& newest = listing.rows[3];
    EXPECT_EQ(newest.typeCode, "REC");
    EXPECT_EQ(newest.dateText, "2013.04.15 09:30:13");
    EXPECT_EQ(newest.rearMark, "0");
    // sizeText is the byte count divided by 1024 with a thousands separator: 1048576 / 1024 =
    // 1024, shown as 1,024. sizeBytes keeps the exact length.
    EXPECT_EQ(newest.sizeText, "1,024");
    EXPECT_EQ(newest.sizeBytes, 1048576u);
    EXPECT_EQ(newest.path, m_card + "DRIVING/REC_20130415_093013_D.AVI");
    EXPECT_EQ(listing.rows[4].sizeText, "1,000");
    EXPECT_EQ(listing.rows[5].sizeText, "1,000"); // the link shows its file's length
    // An EVENT-prefixed name gets type code EVT. Its 5-byte file shows 0 because the division
    // rounds down.
    EXPECT_EQ(listing.rows[6].typeCode, "EVT");
    EXPECT_EQ(listing.rows[6].sizeText, "0");
    // The path keeps the name's original bytes untouched, even though they are not valid text.
    EXPECT_EQ(listing.rows[1].path, m_card + "DRIVING/REC_\xff\xfe_bad.AVI");
}

TEST_F(RecordingListTest, EmptyFolderSucceedsMissingFolderFails)
{
    makeFolder("DRIVING");
    const FolderListing empty = ListFolder(m_card, "DRIVING");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.rows.empty());

    // A missing folder is a failure rather than an empty listing, and the error names the folder.
    const FolderListing missing = ListFolder(m_card, "EVENT");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("EVENT"), std::string::npos) << missing.error;

    // An empty card path fails. ScanFolder takes a full path and fails on a regular file.
    EXPECT_FALSE(ListFolder("", "DRIVING").ok);
    makeFile("FILE");
    EXPECT_FALSE(ScanFolder(m_card + "FILE").ok);
}

TEST_F(RecordingListTest, UnreadableFolderFails)
{
    // Root ignores mode bits, so chmod 0 would not make the folder unreadable and the test would
    // prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    makeFolder("DRIVING");
    makeFile("DRIVING/REC_20130415_093012_F.AVI");
    ::chmod((m_card + "DRIVING").c_str(), 0);
    // Permissions are restored straight after the call and before any check, so the next SetUp's
    // remove_all can clear the folder.
    const FolderListing listing = ListFolder(m_card, "DRIVING");
    ::chmod((m_card + "DRIVING").c_str(), 0755);
    EXPECT_FALSE(listing.ok);
}

TEST_F(RecordingListTest, ViewAllStacksUserParkingEventDriving)
{
    // Every folder kRecordingFolders names is created so the all-folders view finds each one.
    for (const char* folder : kRecordingFolders)
        makeFolder(folder);
    makeFile("DRIVING/REC_20130415_000001_F.AVI");
    makeFile("DRIVING/REC_20130415_000002_F.AVI");
    makeFile("EVENT/EVENT_20130415_000001_F.AVI");
    makeFile("PARKING/PARKING_20130415_000001_F.AVI");
    makeFile("USER/USER_20130415_000001_F.AVI");
    makeFile("USER/USER_20130415_000002_F.AVI");

    // Rows stack USER, PARKING, EVENT, DRIVING, each folder in descending name order, and each
    // row's path carries its own folder.
    FolderListing all = ListAllFolders(m_card);
    ASSERT_TRUE(all.ok);
    const std::vector<std::string> expected = {
        "USER_20130415_000002_F.AVI",    "USER_20130415_000001_F.AVI",
        "PARKING_20130415_000001_F.AVI", "EVENT_20130415_000001_F.AVI",
        "REC_20130415_000002_F.AVI",     "REC_20130415_000001_F.AVI",
    };
    EXPECT_EQ(names(all), expected);
    EXPECT_EQ(all.rows[2].path, m_card + "PARKING/PARKING_20130415_000001_F.AVI");

    // A missing later folder is skipped quietly; a missing DRIVING fails.
    fs::remove_all(m_card + "EVENT");
    // With EVENT gone the other five rows still list. With DRIVING gone the whole call fails and
    // returns no rows, not a partial list.
    all = ListAllFolders(m_card);
    ASSERT_TRUE(all.ok);
    EXPECT_EQ(all.rows.size(), 5u);
    fs::remove_all(m_card + "DRIVING");
    all = ListAllFolders(m_card);
    EXPECT_FALSE(all.ok);
    EXPECT_TRUE(all.rows.empty());
}

// Ten thousand recordings in one folder: the order must hold and the time is
// reported, not asserted.
TEST_F(RecordingListTest, TenThousandRecordings)
{
    makeFolder("DRIVING");
    // i % 1231 varies the date digits while the six-digit i keeps every name unique. The strict
    // pairwise > check below would also catch a duplicate.
    const int count = 10000;
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "DRIVING/REC_2013%04d_%06d_%c.AVI", i % 1231, i,
                      i % 2 ? 'D' : 'F');
        makeFile(name);
    }
    // Only the ListFolder call is timed. File creation stays outside the measurement.
    const auto start = std::chrono::steady_clock::now();
    const FolderListing listing = ListFolder(m_card, "DRIVING");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(listing.ok);
    ASSERT_EQ(listing.rows.size(), static_cast<size_t>(count));
    for (size_t i = 1; i < listing.rows.size(); ++i)
        ASSERT_GT(listing.rows[i - 1].name, listing.rows[i].name);
    std::printf("[ MEASURE  ] ScanFolder of %d recordings: %.1f ms\n", count,
                std::chrono::duration<double, std::milli>(elapsed).count());
}
} // namespace
