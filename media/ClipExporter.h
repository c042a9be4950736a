#pragma once

// Cuts a stretch of recordings into files another player opens: the H.264
// pictures copied as they are (no re-encoding), the PCM sound encoded to
// AAC, timestamps from 0. A copied stream can only start on a key frame, so
// each camera starts at its key frame at or before the mark, and the result
// says where the clip really starts. Output appears whole or not at all: it
// is written under temporary names and renamed at the end (PendingFile).

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A stretch of one recording in its play positions (front frames x 1000 /
// front frame rate, as the player counts them).
struct ClipSpan {
    std::string path;
    int64_t fromMs = 0;
    int64_t toMs = 0;
};

enum class ClipCameras { Front, Rear, Both };

enum class ClipContainer {
    Mp4, // one file per camera: STEM.mp4, or STEM_front.mp4 and STEM_rear.mp4
    Mkv  // one file, each camera a video track: STEM.mkv
};

// A small file that goes beside the clip and appears with it.
struct ClipSideFile {
    std::string path;
    std::string content;
};

struct ClipRequest {
    // Played one after another, as a trip plays its recordings.
    std::vector<ClipSpan> spans;
    ClipCameras cameras = ClipCameras::Both;
    ClipContainer container = ClipContainer::Mp4;
    std::string outStem; // output path without extension
    // UTC start of the first span's recording (seconds since 1970); the
    // clip's creation time adds its start. 0 writes none.
    int64_t recordingStartUtcSec = 0;
    // 0..100, called on the exporting thread.
    std::function<void(int percent)> onProgress;
    // Set from another thread to stop; the partial output is removed.
    const std::atomic<bool>* cancel = nullptr;
    // Each sensor line inside the clip, with its position in the clip.
    std::function<void(const char* text, int size, int64_t clipPositionMs)> onTextLine;
    // Asked once the clip is complete; written and renamed with it.
    std::function<std::vector<ClipSideFile>()> sideFiles;
};

struct ClipResult {
    bool ok = false;
    bool cancelled = false;
    std::string error;   // why it failed, for the user
    int64_t startMs = 0; // the clip's real start in the first recording
    int64_t durationMs = 0;
    int frames[2] = {0, 0};         // pictures written, front and rear
    std::string sound;              // "aac", "pcm", or empty when the clip has none
    std::vector<std::string> files; // everything written, side files included
};

// Blocks until done; run it off the UI thread.
ClipResult ExportClip(const ClipRequest& request);
