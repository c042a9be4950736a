// trailview-cli events: the event marks of a recording or of a whole card,
// found as the window finds them for its seek bar.

#include "config/ViewerPrefs.h"
#include "library/CardLayout.h"
#include "library/RecordingList.h"
#include "sensors/EventMarks.h"
#include "sensors/RecordingSensors.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace
{

// Lists G-sensor event marks, either for one recording or, when the operand is a directory, for
// every recording of the card, gathered folder by folder. Each recording's sensor samples are read
// and passed with the threshold to DetectEventMarks. A recording in the event folder also gets a
// whole-file mark at position 0. The threshold comes from the viewer prefs in the working
// directory unless --threshold overrides it. Output is tab-separated lines or one JSON object
// listing every mark in file order.
const char* const kUsage = "events FILE|CARD_ROOT [--threshold COUNTS] [--json]  "
                           "(threshold default: event_threshold of ./config.cfg)";

struct FileMarks {
    std::string path;
    bool wholeFile = false; // saved in the EVENT folder
    std::vector<EventMark> marks;
};

// Returns false when stat fails, so a missing path is taken as a single file and is refused later,
// when its sensors cannot be read.
bool isDirectory(const std::string& path)
{
    struct stat st {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The card's recordings, folder by folder, each in time order. Missing
// folders other than DRIVING are fine, as in the list.
bool cardRecordings(const std::string& root, std::vector<std::string>& paths, std::string& error)
{
    const std::string cardRoot = CardRootOfEntry(root);
    // The order of kRecordingFolders sets the output order. A DRIVING listing that fails stops the
    // command; any other folder that fails is skipped.
    for (const char* folder : kRecordingFolders) {
        FolderListing listing = ListFolder(cardRoot, folder);
        if (!listing.ok) {
            if (std::string(folder) == "DRIVING") {
                error = listing.error;
                return false;
            }
            continue;
        }
        // The listing rows are reversed to put each folder in time order before the paths are
        // appended.
        std::reverse(listing.rows.begin(), listing.rows.end());
        for (const RecordingRow& row : listing.rows)
            paths.push_back(row.path);
    }
    return true;
}

void printJson(int threshold, const std::vector<FileMarks>& files)
{
    std::printf("{\"threshold\": %d, \"marks\": [", threshold);
    bool first = true;
    // Writes the separator before each element, with nothing before the first and a comma before
    // the rest, so no trailing comma appears.
    auto begin = [&first] {
        std::printf("%s\n  ", first ? "" : ",");
        first = false;
    };
    for (const FileMarks& f : files) {
        const std::string file = jsonText(f.path);
        if (f.wholeFile) {
            begin();
            std::printf("{\"file\": %s, \"position_ms\": 0, \"peak\": null, \"axis\": null, "
                        "\"whole_file\": true}",
                        file.c_str());
        }
        for (const EventMark& m : f.marks) {
            begin();
            std::printf("{\"file\": %s, \"position_ms\": %lld, \"peak\": %d, \"axis\": \"%c\", "
                        "\"whole_file\": false}",
                        file.c_str(), static_cast<long long>(m.positionMs), m.peakCounts, m.axis);
        }
    }
    // The closing bracket gets its own line only when some mark was printed; with no marks the
    // output is "[]".
    std::printf("%s]}\n", first ? "" : "\n");
}

void printText(const std::vector<FileMarks>& files)
{
    // Tab-separated: file, position in ms, peak in counts, axis ("-" and
    // "whole" for a recording saved as an event).
    for (const FileMarks& f : files) {
        if (f.wholeFile)
            std::printf("%s\t0\t-\twhole\n", f.path.c_str());
        for (const EventMark& m : f.marks)
            std::printf("%s\t%lld\t%d\t%c\n", f.path.c_str(), static_cast<long long>(m.positionMs),
                        m.peakCounts, m.axis);
    }
}

int runEvents(const std::vector<std::string>& args)
{
    std::string target;
    bool json = false;
    // The prefs value is the default; it stays unless a --threshold option replaces it.
    int threshold = ReadViewerPrefs("./config.cfg", "").eventThresholdCounts;
    const bool ok = operandAndOptions(
        args, target, json, [&](const std::string& name, const std::string& text) {
            // The whole text must parse as a number with nothing after it, and the value must be
            // at least 1; "10x" or "0" refuse the command line.
            const auto parsed = std::from_chars(text.data(), text.data() + text.size(), threshold);
            return name == "--threshold" && parsed.ec == std::errc() &&
                   parsed.ptr == text.data() + text.size() && threshold >= 1;
        });
    if (!ok)
        return usageError(kUsage);

    // A directory means card mode; anything else is read as one recording.
    const bool card = isDirectory(target);
    std::vector<std::string> paths;
    std::string error;
    if (card && !cardRecordings(target, paths, error)) {
        std::fprintf(stderr, "trailview-cli: %s\n", error.c_str());
        return kExitBadInput;
    }
    if (!card)
        paths.push_back(target);

    std::vector<FileMarks> files;
    for (const std::string& path : paths) {
        RecordingSensors sensors;
        if (!ReadRecordingSensors(path, sensors, error)) {
            std::fprintf(stderr, "trailview-cli: %s\n", error.c_str());
            // One bad recording does not hide the marks of the rest of a card.
            if (!card)
                return kExitBadInput;
            continue;
        }
        // InEventFolder sets wholeFile, and the marks found from the samples are kept beside it.
        files.push_back({path, InEventFolder(path), DetectEventMarks(sensors.samples, threshold)});
    }
    if (json)
        printJson(threshold, files);
    else
        printText(files);
    return 0;
}

const CliCommand eventsCommand("events", kUsage, runEvents);

} // namespace
