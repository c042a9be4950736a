// trailview-cli export: a stretch of a recording as MP4 (or MKV) files with
// the GPS track beside them, the pictures copied without re-encoding.

#include "sensors/ClipWithTrack.h"
#include "tools/cli/CliCommand.h"
#include "tools/cli/CliText.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// Turns the export arguments into a ClipRequest with a single span and hands it to
// ExportClipWithTrack, which writes the files. The code here only checks the arguments, wires up
// cancellation and reports the result. SIGINT and SIGTERM set an atomic flag that the request
// carries by pointer. The result gives the actual start, which may differ from the requested time,
// the frames per camera, any sound file, and the files written.
const char* const kUsage = "export FILE --from MS --to MS [--camera front|rear|both] "
                           "--out PATH[.mp4|.mkv] [--json]";

// Set only by onInterrupt and read through request.cancel during the export; it is atomic so the
// signal handler and the exporting code can share it.
std::atomic<bool> interrupted{false};

void onInterrupt(int)
{
    interrupted.store(true);
}

// Accepts only a whole, non-negative decimal string; "-5" and "12ms" are refused.
bool readMs(const std::string& text, int64_t& ms)
{
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0)
        return false;
    ms = value;
    return true;
}

bool parseArgs(const std::vector<std::string>& args, ClipRequest& request, bool& json)
{
    ClipSpan span;
    bool from = false, to = false;
    std::string out;
    std::string camera = "both";
    // Options may come in any order. The first argument that is not an option is the recording; a
    // second one, or an unknown option, refuses the command line.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--from") {
            from = optionValue(args, i, value) && readMs(value, span.fromMs);
            if (!from)
                return false;
        } else if (args[i] == "--to") {
            to = optionValue(args, i, value) && readMs(value, span.toMs);
            if (!to)
                return false;
        } else if (args[i] == "--camera") {
            if (!optionValue(args, i, camera))
                return false;
        } else if (args[i] == "--out") {
            if (!optionValue(args, i, out))
                return false;
        } else if (span.path.empty() && args[i].rfind("--", 0) != 0) {
            span.path = args[i];
        } else {
            return false;
        }
    }
    // The span must be non-empty: "--from 5000 --to 5000" is refused, as is a missing path, --out,
    // --from or --to.
    if (span.path.empty() || out.empty() || !from || !to || span.toMs <= span.fromMs)
        return false;
    // "both" leaves request.cameras as ClipRequest sets it; any name other than the three refuses
    // the command line.
    if (camera == "front")
        request.cameras = ClipCameras::Front;
    else if (camera == "rear")
        request.cameras = ClipCameras::Rear;
    else if (camera != "both")
        return false;
    // The extension names the container; the stem names every file.
    const size_t dot = out.rfind('.');
    // There is an extension only when the last dot comes after the last slash, so "out.d/clip" has
    // none and "clip.mp4" has ".mp4".
    const std::string ext = dot == std::string::npos || out.find('/', dot) != std::string::npos
                                ? std::string()
                                : out.substr(dot);
    // "trip.mkv" gives Mkv with stem "trip". "trip.mp4" gives Mp4 with stem "trip". "trip.avi"
    // gives Mp4 with the whole name "trip.avi" as the stem.
    request.container = ext == ".mkv" ? ClipContainer::Mkv : ClipContainer::Mp4;
    request.outStem = ext == ".mkv" || ext == ".mp4" ? out.substr(0, dot) : out;
    request.spans = {span};
    return true;
}

void printJson(const ClipRequest& request, const ClipResult& r)
{
    std::string files;
    for (const std::string& f : r.files)
        files += (files.empty() ? "" : ", ") + jsonText(f);
    // A sound that is an empty string is written as null, and the output names are joined as JSON
    // strings.
    std::printf("{\"file\": %s, \"requested_from_ms\": %lld, \"start_ms\": %lld, "
                "\"duration_ms\": %lld, \"frames_front\": %d, \"frames_rear\": %d, "
                "\"sound\": %s, \"outputs\": [%s]}\n",
                jsonText(request.spans.front().path).c_str(),
                static_cast<long long>(request.spans.front().fromMs),
                static_cast<long long>(r.startMs), static_cast<long long>(r.durationMs),
                r.frames[0], r.frames[1], r.sound.empty() ? "null" : jsonText(r.sound).c_str(),
                files.c_str());
}

int runExport(const std::vector<std::string>& args)
{
    ClipRequest request;
    bool json = false;
    if (!parseArgs(args, request, json)) {
        std::fprintf(stderr, "usage: trailview-cli %s\n", kUsage);
        return kExitBadInput;
    }
    // Ctrl-C cancels: the partial files are removed, not left half-written.
    request.cancel = &interrupted;
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    const ClipResult result = ExportClipWithTrack(request);
    if (!result.ok) {
        std::fprintf(stderr, "trailview-cli: export: %s\n", result.error.c_str());
        // An export failure ends with 1, while bad arguments end with kExitBadInput.
        return 1;
    }
    if (json) {
        printJson(request, result);
        return 0;
    }
    // The start is noted only when it moved away from the requested --from time.
    if (result.startMs != request.spans.front().fromMs)
        std::printf("starts at the key frame at %lld ms\n", static_cast<long long>(result.startMs));
    for (const std::string& f : result.files)
        std::printf("%s\n", f.c_str());
    return 0;
}

const CliCommand exportCommand("export", kUsage, runExport);

} // namespace
