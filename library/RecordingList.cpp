/*
 * Builds recording rows from directory entries alone. ScanFolder keeps the plain files with
 * recording names, sorts them by name with the greatest first, and fills each row through
 * ParseRecordingName and FormatSize. ListFolder joins a card root and a folder name.
 * ListAllFolders stacks the four folders so that the later ones come first.
 */
#include "library/RecordingList.h"

#include "library/CardLayout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct Candidate {
    std::string name;
    uint64_t sizeBytes;
};

// Greater name first, comparing bytes as unsigned values.
bool byNameDescending(const Candidate& a, const Candidate& b)
{
    // memcmp compares bytes as unsigned values. When the shared prefix is equal, the longer name
    // counts as greater, so "AB" sorts before "A".
    const size_t n = std::min(a.name.size(), b.name.size());
    const int c = std::memcmp(a.name.data(), b.name.data(), n);
    if (c != 0)
        return c > 0;
    return a.name.size() > b.name.size();
}
} // namespace

FolderListing ScanFolder(const std::string& folderPath)
{
    FolderListing listing;
    if (folderPath.empty()) {
        listing.error = "no card chosen";
        return listing;
    }
    DIR* dir = ::opendir(folderPath.c_str());
    if (!dir) {
        listing.error = "cannot read " + folderPath + ": " + std::strerror(errno);
        return listing;
    }
    const int dirFd = ::dirfd(dir);
    std::vector<Candidate> found;
    for (;;) {
        // errno is cleared because readdir returns null both at the end and on error; only a set
        // errno means failure.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) {
                listing.error = "cannot read " + folderPath + ": " + std::strerror(errno);
                ::closedir(dir);
                return listing;
            }
            break;
        }
        // An entry of unknown type is not skipped here; fstatat then decides whether it is a
        // regular file.
        if (entry->d_type == DT_DIR)
            continue;
        const std::string_view name(entry->d_name);
        if (!IsRecording(name, false))
            continue;
        // The directory entry has the length; the file itself is never opened.
        // A symbolic link counts as the file it names, a vanished file as none.
        struct stat st;
        // Flag 0 follows symbolic links, so a link counts by its target, and a dangling link fails
        // and is dropped.
        if (::fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        found.push_back({std::string(name), static_cast<uint64_t>(st.st_size)});
    }
    ::closedir(dir);

    std::sort(found.begin(), found.end(), byNameDescending);
    // The earlier empty check guarantees back() is safe. The prefix avoids doubling a slash the
    // caller already gave.
    const std::string prefix = folderPath.back() == '/' ? folderPath : folderPath + '/';
    listing.rows.reserve(found.size());
    for (Candidate& c : found) {
        RecordingName parsed = ParseRecordingName(c.name);
        RecordingRow row;
        // The path is built before the name is moved out of the candidate.
        row.path = prefix + c.name;
        row.name = std::move(c.name);
        row.typeCode = std::move(parsed.typeCode);
        row.dateText = std::move(parsed.dateText);
        row.rearMark = std::move(parsed.rearMark);
        row.sizeText = FormatSize(c.sizeBytes);
        row.sizeBytes = c.sizeBytes;
        listing.rows.push_back(std::move(row));
    }
    listing.ok = true;
    return listing;
}

FolderListing ListFolder(const std::string& cardRoot, const std::string& folder)
{
    // This check stops an empty root from turning into a relative folder path that would then be
    // scanned.
    if (cardRoot.empty()) {
        FolderListing listing;
        listing.error = "no card chosen";
        return listing;
    }
    return ScanFolder(FolderPath(cardRoot, folder));
}

FolderListing ListAllFolders(const std::string& cardRoot)
{
    FolderListing all = ListFolder(cardRoot, kRecordingFolders[0]);
    // A DRIVING folder that cannot be read fails the whole list.
    if (!all.ok)
        return all;
    // Each later folder stands above the ones scanned before it.
    for (size_t i = 1; i < kRecordingFolders.size(); ++i) {
        FolderListing more = ListFolder(cardRoot, kRecordingFolders[i]);
        // A folder that cannot be read is skipped silently, and the rows already gathered are
        // kept.
        if (!more.ok)
            continue;
        // The earlier rows are appended after this folder's rows. DRIVING gives D, then E+D, then
        // P+E+D, and finally U+P+E+D.
        more.rows.insert(more.rows.end(), std::make_move_iterator(all.rows.begin()),
                         std::make_move_iterator(all.rows.end()));
        all.rows = std::move(more.rows);
    }
    return all;
}
