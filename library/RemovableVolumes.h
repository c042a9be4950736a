#pragma once

#include <string>
#include <vector>

// Finds the mounted volumes a desktop would call removable: a partition (or
// a whole disk) whose disk has its removable flag set or hangs on a USB or
// SD/MMC bus. Reads the mount table and the block-device tree from the
// given roots so tests can hand in fake ones.
struct RemovableVolume {
    std::string mountPoint; // decoded, as the file system shows it
    std::string device;     // block device name, e.g. "sdb1"
};

// mountInfoPath: normally "/proc/self/mountinfo"; sysClassBlock: normally
// "/sys/class/block". Sorted by mount point; one entry per mount point.
std::vector<RemovableVolume>
FindRemovableVolumes(const std::string& mountInfoPath = "/proc/self/mountinfo",
                     const std::string& sysClassBlock = "/sys/class/block");

// Every mount point of the table, decoded, in table order.
std::vector<std::string> MountPoints(const std::string& mountInfoPath = "/proc/self/mountinfo");

// Undoes the octal escapes (\040 and friends) of a mountinfo field.
std::string DecodeMountInfoField(const std::string& field);
