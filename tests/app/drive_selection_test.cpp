// Drive discovery on fake mount tables and device trees, and the dialog
// that offers what it finds.
#include "library/RemovableVolumes.h"
#include "library/SelectDriveDlg.h"
#include "tests/app/test_app.h"
#include "tests/support/fake_mounts.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{

// Paths of one prepared system kept together, so each test can hand the mount table and the
// block-device tree to the code it checks.
struct FakeSystem {
    fs::path root;
    fs::path mountInfo;
    fs::path classBlock;
};

// A USB stick, an SD card on the MMC bus, a fixed SATA disk and a loop
// device, all mounted.
FakeSystem makeFakeSystem(const std::string& name)
{
    FakeSystem s;
    s.root = fs::path(testTmpDir()) / name;
    // Clears whatever an earlier run left under this name, so the device tree and the table are
    // rebuilt from scratch.
    fs::remove_all(s.root);
    s.classBlock = MakeFakeBlockDevices(s.root / "sys");
    s.mountInfo = s.root / "mountinfo";
    // Six lines: root on a fixed disk, the USB stick at a mount point whose space is written as
    // \040, the card, a read-only loop image, proc, and one line that does not parse, which
    // discovery must skip without failing.
    WriteFakeFile(s.mountInfo,
                  "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                  "30 22 8:17 / /media/user/USB\\040STICK rw,nosuid shared:2 - vfat /dev/sdb1 rw\n"
                  "31 22 179:1 / /media/user/CARD rw shared:3 - vfat /dev/mmcblk0p1 rw\n"
                  "32 22 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
                  "33 22 0:22 / /proc rw - proc proc rw\n"
                  "garbage line\n");
    return s;
}

} // namespace

TEST(DriveSelection, OffersExactlyTheUsbStickAndTheSdCard)
{
    const FakeSystem s = makeFakeSystem("fake-sys");
    const auto volumes = FindRemovableVolumes(s.mountInfo.string(), s.classBlock.string());
    // Only two of the five parsed mounts remain, and they are not in table order: the sdb1 line
    // comes first, yet the card is listed first.
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0].mountPoint, "/media/user/CARD");
    EXPECT_EQ(volumes[0].device, "mmcblk0p1");
    // The mount point comes back decoded, and the device comes back without its /dev/ prefix.
    EXPECT_EQ(volumes[1].mountPoint, "/media/user/USB STICK");
    EXPECT_EQ(volumes[1].device, "sdb1");
}

TEST(DriveSelection, MissingTablesOfferNothing)
{
    // Tables that cannot be read give an empty list rather than an error.
    EXPECT_TRUE(FindRemovableVolumes("/nonexistent/mountinfo", "/nonexistent/block").empty());
    // Octal escapes are decoded, \040 to a space and \134 to a backslash, while the unfinished \0
    // at the end is left as written.
    EXPECT_EQ(DecodeMountInfoField("a\\040b\\134c\\0"), "a b\\c\\0");
}

TEST(DriveSelection, DialogListsEntriesAndTakesTypedText)
{
    ensureTestApp();
    const FakeSystem s = makeFakeSystem("fake-sys-dialog");
    CSelectDriveDlg dialog(nullptr, Language::English, s.mountInfo.string(), s.classBlock.string());
    EXPECT_EQ(dialog.windowTitle(), "Select Drive");
    ASSERT_EQ(dialog.entryCount(), 2);
    // Each entry is the mount point, a slash and " SD CARD", the USB stick included.
    EXPECT_EQ(dialog.driveBox()->itemText(0), "/media/user/CARD/ SD CARD");
    EXPECT_EQ(dialog.driveBox()->itemText(1), "/media/user/USB STICK/ SD CARD");
    EXPECT_EQ(dialog.driveBox()->currentIndex(), 0);

    // With index 0 current, accepting stores that item's text.
    dialog.accept();
    EXPECT_EQ(dialog.m_strSelected, "/media/user/CARD/ SD CARD");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // A card image copied to a disk is opened by typing its folder.
    CSelectDriveDlg typed(nullptr, Language::Korean, s.mountInfo.string(), s.classBlock.string());
    EXPECT_EQ(typed.windowTitle(), QString::fromUtf8("드라이브 선택"));
    // Typed text is taken exactly as written, with no slash added.
    typed.driveBox()->setEditText("/home/user/card-copy");
    typed.accept();
    EXPECT_EQ(typed.m_strSelected, "/home/user/card-copy");
}

TEST(DriveSelection, NoRemovableVolumeShowsAndTakesAFolder)
{
    ensureTestApp();
    const FakeSystem s = makeFakeSystem("fake-sys-none");
    std::ofstream(s.mountInfo) << "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n";
    CSelectDriveDlg dialog(nullptr, Language::English, s.mountInfo.string(), s.classBlock.string());
    EXPECT_EQ(dialog.entryCount(), 0);
    EXPECT_EQ(dialog.hintLabel()->text(), "No removable drive is mounted.");
    // The dialog shows; "Folder..." picks a card copied to a disk and ends it.
    int chooserRuns = 0;
    // Runs in place of the folder dialog: the first run returns an empty string, as a cancel
    // would, and the second returns a folder.
    dialog.chooseFolder = [&](QWidget*) {
        ++chooserRuns;
        return chooserRuns == 1 ? QString() : QString("/home/user/card copy");
    };
    // A zero-delay shot runs only once exec has started its event loop, so both clicks reach a
    // shown modal dialog.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.isVisible());
        dialog.folderButton()->click(); // cancelled: still open
        EXPECT_TRUE(dialog.isVisible());
        dialog.folderButton()->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(chooserRuns, 2);
    // A folder picked through the chooser gets a trailing slash, unlike typed text.
    EXPECT_EQ(dialog.m_strSelected, "/home/user/card copy/");
}
