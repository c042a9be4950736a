// trailview-cli trips: the trips of a card folder, grouped as the window
// groups them for continuous play.

#include "library/CardLayout.h"
#include "library/Trips.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliText.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace
{

// Lists the trips that ListTrips builds from one card folder, either as one tab-separated line per
// trip or as a JSON array of trips holding their recordings. runTrips reads the card root, folder
// and --json flag through cardAndFolder, warns on standard error about each unreadable recording
// without stopping, then prints. startText and startJson turn a recording's start seconds into an
// ISO-style text, or into "-" or null when the recording carries no time. The static tripsCommand
// registers the command with main's registry during static initialisation.
const char* const kUsage = "trips CARD_ROOT [--folder DRIVING|EVENT|PARKING|USER|all] [--json]";

// The camera's wall-clock start from the name, ISO 8601 without a zone;
// "-" for a name without one.
std::string startText(const TripRecording& r)
{
    if (!r.timed)
        return "-";
    // gmtime_r is used rather than localtime_r, so the seconds are printed as they are and no
    // local zone offset is added to the camera's wall-clock time.
    const time_t seconds = static_cast<time_t>(r.startSeconds);
    std::tm t{};
    // Starts empty, so a failed conversion returns an empty string instead of uninitialised bytes.
    char text[32] = "";
    if (gmtime_r(&seconds, &t))
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &t);
    return text;
}

std::string startJson(const TripRecording& r)
{
    // An untimed recording becomes the JSON literal null, never the "-" that the text output uses.
    return r.timed ? jsonText(startText(r)) : "null";
}

void printJson(const std::vector<Trip>& trips)
{
    std::printf("[");
    for (size_t i = 0; i < trips.size(); ++i) {
        const Trip& trip = trips[i];
        // Every trip but the first is preceded by a comma. The trip's start is its first
        // recording's start.
        std::printf("%s\n  {\"folder\": %s, \"start\": %s, \"duration_ms\": %lld, "
                    "\"recordings\": [",
                    i ? "," : "", jsonText(trip.folder).c_str(),
                    startJson(trip.recordings.front()).c_str(),
                    static_cast<long long>(trip.durationMs));
        for (size_t k = 0; k < trip.recordings.size(); ++k) {
            const TripRecording& r = trip.recordings[k];
            std::printf(
                "%s\n    {\"name\": %s, \"path\": %s, \"start\": %s, \"duration_ms\": %lld, "
                "\"readable\": %s}",
                k ? "," : "", jsonText(r.name).c_str(), jsonText(r.path).c_str(),
                startJson(r).c_str(), static_cast<long long>(r.durationMs),
                r.readable ? "true" : "false");
        }
        std::printf("\n  ]}");
    }
    // An empty list prints as [] on one line. Otherwise the closing bracket gets its own line.
    std::printf("%s]\n", trips.empty() ? "" : "\n");
}

int runTrips(const std::vector<std::string>& args)
{
    std::string root;
    // This default is passed in for cardAndFolder to overwrite when --folder is given.
    std::string folder = "DRIVING";
    bool json = false;
    if (!cardAndFolder(args, root, folder, json))
        return usageError(kUsage);

    std::vector<Trip> trips;
    std::string error;
    // The argument is mapped through CardRootOfEntry before listing. A listing error exits with
    // kExitBadInput, and nothing goes to standard output.
    if (!ListTrips(CardRootOfEntry(root), folder, trips, error)) {
        std::fprintf(stderr, "trailview-cli: %s\n", error.c_str());
        return kExitBadInput;
    }
    // Unreadable recordings are only warned about. They are still printed, and the exit status
    // stays 0.
    for (const Trip& trip : trips) {
        for (const TripRecording& r : trip.recordings) {
            if (!r.readable)
                std::fprintf(stderr, "trailview-cli: %s is not a readable recording\n",
                             r.path.c_str());
        }
    }
    if (json) {
        printJson(trips);
        return 0;
    }
    // Tab-separated: folder, start, duration in ms, then the names in order.
    for (const Trip& trip : trips) {
        std::printf("%s\t%s\t%lld", trip.folder.c_str(), startText(trip.recordings.front()).c_str(),
                    static_cast<long long>(trip.durationMs));
        for (const TripRecording& r : trip.recordings)
            std::printf("\t%s", r.name.c_str());
        std::printf("\n");
    }
    return 0;
}

const CliCommand tripsCommand("trips", kUsage, runTrips);

} // namespace
