// trailview-cli gsensor: every G-sensor sample of a recording, unthinned.

#include "sensors/RecordingSensors.h"
#include "sensors/TrackWriters.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliText.h"

#include <cstdio>
#include <string>

namespace
{

// Prints every G-sensor sample of a recording, with its position in ms, either as CSV from
// GsensorCsv or as a JSON array written here with raw x, y and z values.
const char* const kUsage = "gsensor FILE [--format csv|json]";

int runGsensor(const std::vector<std::string>& args)
{
    std::string path;
    std::string format;
    if (!fileAndFormat(args, {"csv", "json"}, path, format))
        return usageError(kUsage);

    RecordingSensors track;
    std::string error;
    const bool ok = ReadRecordingSensors(path, track, error);
    // The reference is taken before the check, but it is used only after a successful read.
    const std::vector<TimedSample>& samples = track.samples;
    if (!ok) {
        std::fprintf(stderr, "trailview-cli: %s\n", error.c_str());
        return kExitBadInput;
    }
    if (format == "json") {
        std::printf("[");
        // Each element after the first is preceded by a comma, and an empty list prints "[]".
        for (size_t i = 0; i < samples.size(); ++i)
            std::printf("%s\n  {\"position_ms\": %lld, \"x\": %d, \"y\": %d, \"z\": %d}",
                        i ? "," : "", static_cast<long long>(samples[i].positionMs),
                        samples[i].sample.m_x, samples[i].sample.m_y, samples[i].sample.m_z);
        std::printf("%s]\n", samples.empty() ? "" : "\n");
        return 0;
    }
    std::fputs(GsensorCsv(samples).c_str(), stdout);
    return 0;
}

const CliCommand gsensorCommand("gsensor", kUsage, runGsensor);

} // namespace
