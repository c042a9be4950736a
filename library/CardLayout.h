#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// How the recorder lays out its card, and what the viewer reads from a
// recording's file name. Paths are byte strings joined with "/"; names are
// never assumed to be valid UTF-8.

// The four recording folders, in the order view-all scans them.
inline constexpr std::array<const char*, 4> kRecordingFolders = {"DRIVING", "EVENT", "PARKING",
                                                                 "USER"};
// True for one of the four recording folder names, exactly as written.
bool IsRecordingFolder(std::string_view name);
// True when root (ending in "/") holds the DRIVING folder, as every card does.
bool HasCardLayout(const std::string& root);

// True when the recording at path lies directly in an "EVENT" folder: the
// camera saved it whole because something happened.
bool InEventFolder(std::string_view path);
inline constexpr const char* kSettingFolder = "SETTING";
// Label that follows the card root in a drive entry.
inline constexpr std::string_view kDriveLabel = " SD CARD";

// Drive entry shown for a card mounted at root ("/media/u/CARD/" + label).
std::string DriveEntryOfRoot(const std::string& root);
// Card root of a drive entry: the entry without its label, always ending in
// "/"; a typed path without the label is taken whole. Empty stays empty.
std::string CardRootOfEntry(std::string_view entry);
// Root followed directly by the relative path (the root ends with "/").
std::string FolderPath(const std::string& root, std::string_view folder);
std::string ConfigFilePath(const std::string& root);

// True for a plain file whose name ends in ".AVI" or ".MP4", any case.
bool IsRecording(std::string_view name, bool isDirectory);

// What the list shows for a name; parsing never fails.
struct RecordingName {
    std::string typeCode; // "REC", "EVT", "PAK", "MAN" or the kind field unchanged
    std::string dateText; // "YYYY.MM.DD hh:mm:ss" from fields 2 and 3, unvalidated
    std::string rearMark; // "0" when the channel field starts with "D", else empty
};
RecordingName ParseRecordingName(std::string_view name);

// Length in kibibytes with one thousands comma at most: 1024000 -> "1,000".
std::string FormatSize(uint64_t lengthBytes);

// Creates the five card folders under root; an existing folder is fine.
// False, with the reason in error, when one cannot be created.
bool CreateCardFolders(const std::string& root, std::string* error = nullptr);
