#pragma once

// A clip export as the viewer and the command line both make it: the clip
// (media/ClipExporter.h) with the GPS track of the same stretch beside it as
// STEM.gpx, and its creation time from the first recording's name.

#include "media/ClipExporter.h"

#include <cstdint>
#include <string_view>

ClipResult ExportClipWithTrack(ClipRequest request);

// UTC start of a recording from its name (kind_YYYYMMDD_hhmmss_...): the
// camera's clock runs at UTC + 9, as its GPS hours do. 0 when the name
// holds no valid date and time.
int64_t RecordingStartUtc(std::string_view fileName);
