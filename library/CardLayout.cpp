/*
 * Names and paths on the recorder's card: which folders hold recordings, where the configuration
 * file sits, how a drive entry maps to the card root and back, and how a recording's file name
 * becomes a type code and date text for listing. Paths are built by plain concatenation, so a root
 * is expected to end in '/', as CardRootOfEntry makes it. Name comparisons ignore only ASCII
 * letter case.
 */
#include "library/CardLayout.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{
char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upperAscii(a[i]) != upperAscii(b[i]))
            return false;
    }
    return true;
}

// Field n (from 1) of the name split at "_"; empty when the name has fewer.
std::string_view field(std::string_view name, int n)
{
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const size_t us = name.find('_', start);
        if (us == std::string_view::npos)
            return {};
        start = us + 1;
    }
    const size_t end = name.find('_', start);
    return name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string_view firstChars(std::string_view s, size_t n)
{
    return s.substr(0, n);
}

std::string_view lastTwo(std::string_view s)
{
    return s.size() <= 2 ? s : s.substr(s.size() - 2);
}
} // namespace

bool IsRecordingFolder(std::string_view name)
{
    for (const char* folder : kRecordingFolders) {
        if (name == folder)
            return true;
    }
    return false;
}

// A card is recognized only by its first recording folder existing as a directory.
bool HasCardLayout(const std::string& root)
{
    struct stat st {
    };
    const std::string driving = FolderPath(root, kRecordingFolders[0]);
    return ::stat(driving.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder just above the file must be exactly "EVENT", case included: "x/EVENT/a.avi" gives
// true, and "a.avi" has no folder, so it gives false.
bool InEventFolder(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view folder = path.substr(0, slash);
    const size_t before = folder.rfind('/');
    return folder.substr(before == std::string_view::npos ? 0 : before + 1) == "EVENT";
}

std::string DriveEntryOfRoot(const std::string& root)
{
    return root + std::string(kDriveLabel);
}

std::string CardRootOfEntry(std::string_view entry)
{
    // The label is removed only when it ends the entry; a '/' is then added unless the result is
    // empty.
    if (entry.size() >= kDriveLabel.size() &&
        entry.substr(entry.size() - kDriveLabel.size()) == kDriveLabel)
        entry.remove_suffix(kDriveLabel.size());
    std::string root(entry);
    if (!root.empty() && root.back() != '/')
        root += '/';
    return root;
}

std::string FolderPath(const std::string& root, std::string_view folder)
{
    return root + std::string(folder);
}

std::string ConfigFilePath(const std::string& root)
{
    return root + kSettingFolder + "/blackbox.cfg";
}

bool IsRecording(std::string_view name, bool isDirectory)
{
    if (isDirectory || name.size() < 4)
        return false;
    const std::string_view ext = name.substr(name.size() - 4);
    return equalsNoCase(ext, ".AVI") || equalsNoCase(ext, ".MP4");
}

RecordingName ParseRecordingName(std::string_view name)
{
    RecordingName parsed;
    const std::string_view kind = field(name, 1);
    if (equalsNoCase(kind, "REC"))
        parsed.typeCode = "REC";
    else if (equalsNoCase(kind, "EVENT"))
        parsed.typeCode = "EVT";
    else if (equalsNoCase(kind, "PARKING"))
        parsed.typeCode = "PAK";
    else if (equalsNoCase(kind, "USER"))
        parsed.typeCode = "MAN";
    else
        parsed.typeCode = std::string(kind);

    const std::string_view date = field(name, 2);
    const std::string_view time = field(name, 3);
    std::string& text = parsed.dateText;
    // Digits are taken from fixed places: date "12345678" and time "123456" give "1234.56.78
    // 12:34:56". A shorter field repeats its tail, because lastTwo of a short prefix returns that
    // prefix's last two characters.
    text.reserve(19);
    text.append(firstChars(date, 4)).append(".");
    text.append(lastTwo(firstChars(date, 6))).append(".");
    text.append(lastTwo(firstChars(date, 8))).append(" ");
    text.append(firstChars(time, 2)).append(":");
    text.append(lastTwo(firstChars(time, 4))).append(":");
    text.append(lastTwo(firstChars(time, 6)));

    const std::string_view channel = field(name, 4);
    // The rear mark is set only when a fourth field starts with D or d; otherwise it keeps its
    // default.
    if (!channel.empty() && upperAscii(channel[0]) == 'D')
        parsed.rearMark = "0";
    return parsed;
}

std::string FormatSize(uint64_t lengthBytes)
{
    // Sizes are shown in whole KiB, with a comma before the last three digits. For example,
    // 5,000,000 bytes is 4882 KiB and shows as "4,882", and anything under 1024 bytes shows as
    // "0".
    const uint64_t kib = lengthBytes / 1024;
    const uint64_t thousands = kib / 1000;
    char text[32];
    if (thousands >= 1)
        std::snprintf(text, sizeof text, "%" PRIu64 ",%03" PRIu64, thousands, kib % 1000);
    else
        std::snprintf(text, sizeof text, "%" PRIu64, kib);
    return text;
}

bool CreateCardFolders(const std::string& root, std::string* error)
{
    std::string folders[5] = {kRecordingFolders[0], kRecordingFolders[1], kRecordingFolders[2],
                              kRecordingFolders[3], kSettingFolder};
    for (const std::string& folder : folders) {
        const std::string path = FolderPath(root, folder);
        // An existing directory counts as created, so the call can be repeated on a card that
        // already has the folders. Any other failure stops at that folder and leaves the earlier
        // folders in place.
        if (::mkdir(path.c_str(), 0777) == 0)
            continue;
        const int err = errno;
        struct stat st;
        if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        if (error)
            *error = "cannot create " + path + ": " + std::strerror(err);
        return false;
    }
    return true;
}
