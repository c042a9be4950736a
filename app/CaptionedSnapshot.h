#pragma once

// One picture an insurer can file: the front and rear pictures side by side
// over a caption strip with the recording's date and time, the position in
// it, the speed, the GPS position and the G values at that frame. Saved as
// JPEG through libturbojpeg, like the plain capture.

#include <QImage>
#include <QStringList>
#include <cstdint>
#include <string>

class VMediaPlayer;

struct SnapshotFacts {
    std::string recordingName; // the file name, for its date and time
    int64_t positionMs = 0;
    bool hasFix = false; // a valid fix was seen
    double speedKmh = 0.0;
    double latitude = 0.0; // signed decimal degrees
    double longitude = 0.0;
    bool hasG = false;
    int gx = 0, gy = 0, gz = 0;
};

// The caption's lines: the camera-clock time of the frame with the name and
// position, then speed, GPS position and G values ("no fix" without one).
QStringList SnapshotCaption(const SnapshotFacts& facts);

// Front at its size, rear scaled to the same height on its right (none:
// front alone), the caption strip below.
QImage ComposeSnapshot(const QImage& front, const QImage& rear, const QStringList& caption);

// Takes the player's current pictures (through its Capture) and writes the
// captioned picture to path. False, with the reason in error, when a
// picture cannot be had or the file cannot be written.
bool SaveCaptionedSnapshot(VMediaPlayer& player, const SnapshotFacts& facts,
                           const std::string& path, std::string& error);
