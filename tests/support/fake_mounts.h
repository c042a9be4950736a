#pragma once

// A fake block-device tree (/sys/class/block and the devices behind it) for
// the code that reads the mount table: a USB stick (sdb1, 8:17), an SD card
// on the MMC bus (mmcblk0p1, 179:1), a fixed SATA disk (sda2, 8:2) and a
// loop device (7:0).

#include <filesystem>
#include <fstream>
#include <string>

inline void WriteFakeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text << "\n";
}

// A block device in the fake tree: its folder under devices/, its "dev"
// numbers, flags, and the class/block link to it.
inline void AddFakeBlock(const std::filesystem::path& sys, const std::string& devicePath,
                         const std::string& numbers, const char* removable, bool partition)
{
    namespace fs = std::filesystem;
    const fs::path dir = sys / "devices" / devicePath;
    WriteFakeFile(dir / "dev", numbers);
    if (removable)
        WriteFakeFile(dir / "removable", removable);
    if (partition)
        WriteFakeFile(dir / "partition", "1");
    fs::create_directories(sys / "class" / "block");
    fs::create_directory_symlink(fs::path("../../devices") / devicePath,
                                 sys / "class" / "block" / dir.filename());
}

// Builds the tree under sys; returns its class/block folder.
inline std::filesystem::path MakeFakeBlockDevices(const std::filesystem::path& sys)
{
    const std::string usb =
        "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";
    AddFakeBlock(sys, usb, "8:16", "1", false);
    AddFakeBlock(sys, usb + "/sdb1", "8:17", nullptr, true);
    const std::string sata = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";
    AddFakeBlock(sys, sata, "8:0", "0", false);
    AddFakeBlock(sys, sata + "/sda2", "8:2", nullptr, true);
    // Built-in card readers report removable 0; the bus makes them removable.
    const std::string mmc = "platform/sdhci.0/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0";
    AddFakeBlock(sys, mmc, "179:0", "0", false);
    AddFakeBlock(sys, mmc + "/mmcblk0p1", "179:1", nullptr, true);
    AddFakeBlock(sys, "virtual/block/loop0", "7:0", "0", false);
    return sys / "class" / "block";
}
