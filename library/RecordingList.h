#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The rows of the recording list, built from one directory pass per folder:
// no recording file is opened, lengths come from the directory entries.

struct RecordingRow {
    std::string name;
    std::string typeCode;
    std::string dateText;
    std::string rearMark;
    std::string sizeText;
    std::string path; // folder path, "/", name
    uint64_t sizeBytes = 0;
};

struct FolderListing {
    bool ok = false;
    std::string error; // why the folder could not be read
    std::vector<RecordingRow> rows;
};

// The recordings lying directly in folderPath, greatest name first (unsigned
// byte order). A folder that cannot be read is a failure; an empty one is not.
FolderListing ScanFolder(const std::string& folderPath);

// The list of one recording folder of the card ("DRIVING", "EVENT", ...).
FolderListing ListFolder(const std::string& cardRoot, const std::string& folder);

// The view-all list: USER rows first, then PARKING, EVENT and DRIVING.
// Fails only when DRIVING cannot be read; the other folders may be missing.
FolderListing ListAllFolders(const std::string& cardRoot);
