#include "library/RemovableVolumes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

std::string readFirstLine(const fs::path& path)
{
    std::ifstream in(path);
    std::string line;
    if (in)
        std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

// True when the disk's device path runs through a USB or SD/MMC controller.
bool onRemovableBus(const fs::path& diskPath)
{
    // Only the part below the device tree's "devices" folder names buses.
    bool busFound = false;
    for (const auto& part : diskPath) {
        const std::string name = part.string();
        if (name == "devices")
            busFound = false;
        else if (name.rfind("usb", 0) == 0 || name == "mmc_host" || name.rfind("mmc", 0) == 0)
            busFound = true;
    }
    if (busFound)
        return true;
    std::error_code ec;
    const fs::path subsystem = fs::read_symlink(diskPath / "device" / "subsystem", ec);
    if (!ec) {
        const std::string bus = subsystem.filename().string();
        if (bus == "usb" || bus == "mmc" || bus == "sdio")
            return true;
    }
    return false;
}

// Whether the block device (a partition or a whole disk) lives on removable media.
bool isRemovableBlock(const fs::path& entry)
{
    std::error_code ec;
    fs::path path = fs::canonical(entry, ec);
    if (ec)
        return false;
    // A partition's disk is its parent directory in the device tree.
    fs::path disk = path;
    if (fs::exists(path / "partition", ec))
        disk = path.parent_path();
    if (readFirstLine(disk / "removable") == "1")
        return true;
    return onRemovableBus(disk);
}

// The device numbers and the (still escaped) mount point of a mountinfo line:
// id parent major:minor root mountpoint options [optional...] - fstype source super
bool parseMountInfoLine(const std::string& line, std::string& numbers, std::string& mountPoint)
{
    std::istringstream fields(line);
    std::string id, parent, root;
    return static_cast<bool>(fields >> id >> parent >> numbers >> root >> mountPoint);
}

} // namespace

std::string DecodeMountInfoField(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
            isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out.push_back(static_cast<char>(value & 0xFF));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::vector<RemovableVolume> FindRemovableVolumes(const std::string& mountInfoPath,
                                                  const std::string& sysClassBlock)
{
    // major:minor -> block device name, from the "dev" file of every entry.
    std::map<std::string, std::string> devices;
    std::error_code ec;
    for (fs::directory_iterator it(sysClassBlock, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string numbers = readFirstLine(it->path() / "dev");
        if (!numbers.empty())
            devices.emplace(numbers, it->path().filename().string());
    }

    std::map<std::string, RemovableVolume> byMountPoint;
    std::ifstream in(mountInfoPath);
    std::string line;
    while (std::getline(in, line)) {
        std::string numbers, mountPoint;
        if (!parseMountInfoLine(line, numbers, mountPoint))
            continue;
        auto device = devices.find(numbers);
        if (device == devices.end())
            continue;
        if (!isRemovableBlock(fs::path(sysClassBlock) / device->second))
            continue;
        RemovableVolume volume{DecodeMountInfoField(mountPoint), device->second};
        byMountPoint.emplace(volume.mountPoint, volume);
    }

    std::vector<RemovableVolume> volumes;
    volumes.reserve(byMountPoint.size());
    for (auto& [mount, volume] : byMountPoint)
        volumes.push_back(std::move(volume));
    return volumes;
}

std::vector<std::string> MountPoints(const std::string& mountInfoPath)
{
    std::vector<std::string> points;
    std::ifstream in(mountInfoPath);
    std::string line;
    while (std::getline(in, line)) {
        std::string numbers, mountPoint;
        if (parseMountInfoLine(line, numbers, mountPoint))
            points.push_back(DecodeMountInfoField(mountPoint));
    }
    return points;
}
