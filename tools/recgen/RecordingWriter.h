#pragma once

// Writes recordings laid out the way the dash camera writes them (RIFF/AVI
// with H.264 video, PCM sound and sensor text lines), for tests, benchmarks
// and the demo card. Every recording is made fresh from synthetic content:
// each picture shows its channel, frame number and time, so what plays can
// be checked by eye.

#include <cstdint>
#include <string>
#include <vector>

namespace recgen
{

enum class IndexMode {
    Full,     // idx1 covering every chunk of the data list
    Missing,  // no idx1 at all (the camera lost power before closing)
    Partial,  // a complete idx1 that lists only the first half of the chunks
    CutShort, // idx1 whose size claims every entry, but the file ends halfway through them
};

enum class Detail {
    Plain, // smooth ramps and a sweeping bar: cheap to encode and to decode
    Road,  // fine texture moving everywhere plus sensor noise in every frame,
           // so decoding costs what a real drive costs at the same bitrate
};

struct RecordingOptions {
    int durationMs = 3000;
    int fps = 30;
    int frontWidth = 1280;
    int frontHeight = 720;
    int rearWidth = 640;
    int rearHeight = 360;
    bool rear = false;
    bool audio = true;
    bool text = true;
    Detail detail = Detail::Plain;
    // Target bitrates; 0 leaves the encoder at its quick constant quality.
    // With a bitrate the streams are coded as cameras code them (CABAC,
    // loop filter, a one-second rate buffer). The rear default is half the
    // front's.
    int frontBitrateKbps = 0;
    int rearBitrateKbps = 0;
    // Frames from one key frame to the next; 0 means one a second.
    int keyFrameInterval = 0;
    // PCM format of the sound stream and the size of its chunks in bytes
    // (cut without regard to sample boundaries, as any size may come).
    int sampleRate = 8000;      // 8000..48000
    int bitsPerSample = 16;     // 8 (unsigned) or 16 (signed)
    int channels = 1;           // 1 or 2
    int audioChunkBytes = 1600; // 1..16000
    // At every whole second of the recording's own timeline the pictures
    // flash white and the sound beeps (1 kHz); otherwise the pictures are dark
    // and the sound is silent, so an observer outside the player can time both.
    bool syncMarks = false;
    IndexMode index = IndexMode::Full;
    // Keep only this fraction of the finished file's bytes (1.0 keeps it whole).
    double keepFraction = 1.0;
    // Start with P slices: the first key frame comes a few frames in.
    bool nonKeyFirstFrame = false;
    // RIFF and data list sizes left 0, as a camera that lost power leaves them.
    bool zeroSizes = false;
    // Stream header rate fields of the video streams. 0 means the camera's
    // own convention: dwRate = fps * 1000, dwScale = 1000.
    uint32_t videoRate = 0;
    uint32_t videoScale = 0;
    // Extra chunks as other writers put them (JUNK, strn, vprp, an 18-byte
    // audio format with cbSize, a JUNK chunk between header and data list, a
    // video format with trailing bytes).
    bool foreignChunks = false;
    // Wall-clock start (local time, UTC+9) shown in the picture and used for
    // the GPS clock.
    int year = 2024, month = 5, day = 12, hour = 9, minute = 30, second = 12;
    // Shape of the synthetic drive: 0 = gentle city drive with a turn.
    unsigned seed = 1;
};

// One chunk of the data list as written, in file order.
struct ChunkRecord {
    char id[5] = {0, 0, 0, 0, 0};
    int64_t offset = 0;  // absolute file offset of the chunk's id
    uint32_t size = 0;   // payload bytes (without the pad byte)
    int channel = -1;    // 0 front, 1 rear, -1 not video
    int frameIndex = -1; // per-channel frame number for video chunks
    bool keyFrame = false;
};

struct TextLine {
    std::string text;      // payload as written (no terminator)
    int frontFramesBefore; // front frames written before this line
};

struct GpsFix {
    std::string sentence; // the NMEA sentence, "$GPRMC,...*hh"
    int utcHour, minute, second;
    int day, month, year2; // date field, two-digit year
    bool valid;
    double latitudeNmea;  // ddmm.mmmm, positive (north)
    double longitudeNmea; // dddmm.mmmm, positive (east)
    double latitudeDeg, longitudeDeg;
    double speedKnots;
    double courseDeg;
    int frontFramesBefore;
};

struct GSensorSample {
    uint8_t x, y, z; // raw axis bytes as written (0x80 is rest)
    int frontFramesBefore;
};

// How long the marks last, from the start of each whole second.
constexpr int kSyncFlashMs = 100;
constexpr int kSyncBeepMs = 100;
constexpr int kSyncBeepHz = 1000;

struct RecordingSummary {
    std::string path;
    int64_t fileSize = 0;     // after any truncation
    int64_t fullSize = 0;     // before truncation
    int64_t moviListType = 0; // offset of the "movi" list type
    int frameCount[2] = {0, 0};
    std::vector<int64_t> frontOffsets; // file offsets of the "00dc" chunks
    std::vector<int> frontKeyFrames;   // front frame indices that are key frames
    std::vector<int> rearKeyFrames;
    int64_t pcmBytes = 0;              // the whole sound stream: duration x byte rate
    int64_t pcmBytesAfterFirstKey = 0; // PCM written after the first front key frame chunk
    std::vector<TextLine> textLines;
    std::vector<GpsFix> gpsFixes;
    std::vector<GSensorSample> gsensorSamples;
    std::vector<ChunkRecord> chunks; // every data chunk in file order, including cut ones

    // Chunks (and front frames) whose payload lies wholly inside the
    // written (possibly truncated) file.
    int completeFrames(int channel) const;
};

// Why the options can't make a recording, or empty when they can.
std::string checkOptions(const RecordingOptions& options);

// Writes one recording; false with error filled when something fails.
bool writeRecording(const std::string& path, const RecordingOptions& options,
                    RecordingSummary* summary = nullptr, std::string* error = nullptr);

// The front camera's elementary stream alone (annex-B, the same access units
// a recording of these options would hold), for other muxers.
bool writeElementaryStream(const std::string& path, const RecordingOptions& options,
                           std::string* error = nullptr);

// The same access units in memory, one element per frame, for benchmarks
// that feed a decoder directly. Empty with error filled on failure.
std::vector<std::vector<uint8_t>> encodeFrontStream(const RecordingOptions& options,
                                                    std::string* error = nullptr);

// A demo card: DRIVING, EVENT, PARKING, USER with a few recordings each, and
// SETTING/blackbox.cfg. Returns the recordings written.
bool writeDemoCard(const std::string& dir, std::vector<std::string>* written = nullptr,
                   std::string* error = nullptr);

} // namespace recgen
