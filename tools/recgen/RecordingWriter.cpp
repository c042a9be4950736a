/*
 * Generates a synthetic dash-camera recording and its summary. writeRecording checks the options,
 * then a RecordingJob opens the front encoder, the optional rear encoder and the file, and writes
 * the AVI header. For each front frame it then adds the rear frame, the PCM sound due by then and
 * the SensorTrack's GPS and G-sensor lines, and ends with the trailer and an optional truncation.
 * Every chunk goes through one AviMuxer, and the RecordingSummary records offsets, key frames,
 * sound counts and sensor data as they are written, so tests can compare them against the file.
 * writeElementaryStream and encodeFrontStream reuse the front encoder alone through
 * forEachFrontUnit, and writeDemoCard builds a folder tree of recordings plus a settings file.
 */
#include "tools/recgen/RecordingWriter.h"

#include "tools/recgen/AviMuxer.h"
#include "tools/recgen/Camera.h"
#include "tools/recgen/RecordingClock.h"
#include "tools/recgen/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

namespace recgen
{
namespace
{

constexpr double kPi = 3.14159265358979323846;

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Leaves error untouched when the caller passed null, so every error parameter in this file is
// optional.
void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Opens path for writing; null (with the reason in error) when it can't.
FilePtr createFile(const std::string& path, std::string* error)
{
    // The deleter is fclose, so the file closes on every return path; a failed fopen gives a null
    // pointer, which unique_ptr never hands to its deleter.
    FilePtr file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        setError(error, "cannot create " + path);
    return file;
}

int frameCount(const RecordingOptions& o)
{
    // Counts whole frames of the duration, rounded down, with a minimum of one. 3000 ms at 30 fps
    // gives 90, and 20 ms at 30 fps gives 0 and so 1. The product is taken in 64 bits so long
    // durations at high rates don't overflow int.
    return std::max(1, static_cast<int>(int64_t(o.durationMs) * o.fps / 1000));
}

// --- Sensors ------------------------------------------------------------------

// The synthetic drive: speed and heading per second of recording time.
struct DriveState {
    double speedKmh;
    double headingDeg;
};

DriveState driveAt(double t, double durationSec)
{
    // Accelerate from 18 km/h to about 55, slow down for a right turn in the
    // middle, accelerate again; a hard stop at 75% of the recording.
    const double turnAt = durationSec * 0.45;
    const double brakeAt = durationSec * 0.75;
    // Base speed climbs 4 km/h per second from 18 and reaches the 55 cap after 9.25 s.
    double speed = std::min(55.0, 18.0 + 4.0 * t);
    // Within 3 s of the turn the speed dips to 20 at its middle; with a 60 s drive turnAt is 27,
    // and at t = 26 the cap is 20 + 8 = 28 km/h.
    if (std::fabs(t - turnAt) < 3.0)
        speed = std::min(speed, 20.0 + 8.0 * std::fabs(t - turnAt));
    // After brakeAt the speed falls 25 km/h per second, clamped at 0; with 60 s (brakeAt 45) and
    // 55 km/h it is 30 at t = 46 and 0 from t = 47.2.
    if (t > brakeAt)
        speed = std::max(0.0, speed - 25.0 * (t - brakeAt));
    double heading = 84.0;
    // The heading turns linearly from 84 to 174 degrees over the 3 s centred on turnAt, so at
    // turnAt itself it is 84 + 90 * 1.5 / 3 = 129.
    if (t > turnAt + 1.5)
        heading = 174.0;
    else if (t > turnAt - 1.5)
        heading = 84.0 + 90.0 * (t - (turnAt - 1.5)) / 3.0;
    return {speed, heading};
}

// True for the first 0.6 s after brakeAt, the window in which gsensorSample writes the
// deceleration bump; it uses the same 0.75 fraction as driveAt, so the bump lines up with the
// speed drop.
bool hardBrakingAt(double t, double durationSec)
{
    const double brakeAt = durationSec * 0.75;
    return t >= brakeAt && t < brakeAt + 0.6;
}

// NMEA framing: the checksum is the XOR of every byte between '$' and '*', written as two
// uppercase hex digits after '*'.
std::string nmeaChecksummed(const std::string& body)
{
    uint8_t sum = 0;
    for (char c : body)
        sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return "$" + body + tail;
}

double toNmea(double degrees)
{
    const double d = std::floor(degrees);
    return d * 100.0 + (degrees - d) * 60.0;
}

// The sensor lines of the synthetic drive: a GPS fix at every whole second
// and G-sensor samples five times a second, each written after the front
// frame it belongs to.
class SensorTrack
{
public:
    // m_sampleEvery is the number of front frames between G-sensor samples: fps / 5, or 1 below 5
    // fps, so at 30 fps a sample comes every 6 frames. The seed nudges the start position by up to
    // 0.0006 degrees of latitude and 0.0004 of longitude.
    explicit SensorTrack(const RecordingOptions& o)
        : m_options(o), m_durationSec(o.durationMs / 1000.0), m_sampleEvery(std::max(1, o.fps / 5)),
          m_lat(37.566 + 0.0001 * (o.seed % 7)), m_lon(126.978 + 0.0001 * (o.seed % 5))
    {
    }

    // Appends the lines due after front frame i to the summary; returns
    // how many were added (the last ones of s.textLines).
    int linesAfterFrame(int i, RecordingSummary& s)
    {
        int added = 0;
        // A GPS fix is due on the first front frame of each second (0, fps, 2 * fps, ...), so
        // frame 0 always gets one.
        if (i % m_options.fps == 0) {
            const GpsFix fix = gpsFix(i);
            // GPS lines are prefixed with G; the frame count is i + 1 because the line follows
            // front frame i.
            s.textLines.push_back({"G" + fix.sentence, i + 1});
            s.gpsFixes.push_back(fix);
            ++added;
        }
        if (i % m_sampleEvery == 0) {
            const GSensorSample g = gsensorSample(i);
            // The line is the letter M followed by the three raw axis bytes, built with an
            // explicit length of 4 so the bytes are kept exactly as they are.
            const char line[4] = {'M', char(g.x), char(g.y), char(g.z)};
            s.textLines.push_back({std::string(line, 4), i + 1});
            s.gsensorSamples.push_back(g);
            ++added;
        }
        // writeSensorLines relies on this count to take exactly the new lines from the end of
        // textLines.
        return added;
    }

private:
    GpsFix gpsFix(int i)
    {
        const int sec = i / m_options.fps;
        // Position: integrate the drive second by second.
        if (sec > 0) {
            const DriveState prev = driveAt(sec - 1, m_durationSec);
            // Dividing km/h by 3.6 gives the metres covered in that one second, so 36 km/h moves
            // 10 m.
            const double metres = prev.speedKmh / 3.6;
            const double hd = prev.headingDeg * kPi / 180.0;
            m_lat += metres * std::cos(hd) / 111320.0;
            // The east step is also divided by the cosine of the latitude, since longitude degrees
            // shrink with latitude.
            m_lon += metres * std::sin(hd) / (111320.0 * std::cos(m_lat * kPi / 180.0));
        }
        const DriveState d = driveAt(sec, m_durationSec);
        // The 9-hour shift turns the options' local start time (UTC+9) into the UTC that the
        // sentence carries.
        const Clock utc = addSeconds(m_options, sec, 9);
        GpsFix fix{};
        fix.utcHour = utc.hour;
        fix.minute = utc.minute;
        fix.second = utc.second;
        fix.day = utc.day;
        fix.month = utc.month;
        fix.year2 = utc.year % 100;
        fix.valid = true;
        fix.latitudeDeg = m_lat;
        fix.longitudeDeg = m_lon;
        fix.latitudeNmea = toNmea(m_lat);
        fix.longitudeNmea = toNmea(m_lon);
        // Speed is converted to knots (km/h / 1.852) and, like the course, rounded to one decimal
        // so the stored numbers equal what %.1f prints: 55 km/h becomes 29.7 knots.
        fix.speedKnots = std::round(d.speedKmh / 1.852 * 10.0) / 10.0;
        fix.courseDeg = std::round(d.headingDeg * 10.0) / 10.0;
        char body[160];
        // %09.4f and %010.4f pad latitude to ddmm.mmmm and longitude to dddmm.mmmm with leading
        // zeros.
        std::snprintf(body, sizeof body,
                      "GPRMC,%02d%02d%02d.00,A,%09.4f,N,%010.4f,E,%.1f,%.1f,%02d%02d%02d,,,A",
                      fix.utcHour, fix.minute, fix.second, fix.latitudeNmea, fix.longitudeNmea,
                      fix.speedKnots, fix.courseDeg, fix.day, fix.month, fix.year2);
        fix.sentence = nmeaChecksummed(body);
        fix.frontFramesBefore = i + 1;
        return fix;
    }

    GSensorSample gsensorSample(int i) const
    {
        // Small road vibration around rest; a strong deceleration bump on
        // the longitudinal axis while braking hard.
        const double t = static_cast<double>(i) / m_options.fps;
        // wobble lies in -3..3 and varies from frame to frame through sin(i * 1.7 + seed).
        const int wobble = static_cast<int>(std::lround(3 * std::sin(i * 1.7 + m_options.seed)));
        GSensorSample g{};
        g.x = static_cast<uint8_t>(0x80 + wobble);
        // y carries the bump, 0x80 + 46 while hardBrakingAt holds, and otherwise the negated
        // wobble of x.
        g.y = static_cast<uint8_t>(0x80 + (hardBrakingAt(t, m_durationSec) ? 46 : -wobble));
        // z sits 2 below rest with half the wobble; integer division truncates, so a wobble of -3
        // adds -1.
        g.z = static_cast<uint8_t>(0x80 - 2 + wobble / 2);
        g.frontFramesBefore = i + 1;
        return g;
    }

    const RecordingOptions& m_options;
    const double m_durationSec;
    const int m_sampleEvery;
    double m_lat;
    double m_lon;
};

// --- One recording --------------------------------------------------------------

// Writes one recording in the camera's order: the header, then after each
// front frame the rear frame, the sound due by then and the sensor lines,
// then the trailer.
class RecordingJob
{
public:
    // Both cameras are constructed even without a rear camera; only open decides whether the rear
    // encoder is set up.
    RecordingJob(const std::string& path, const RecordingOptions& o)
        : m_path(path), m_options(o), m_frames(frameCount(o)), m_front(0, o), m_rear(1, o),
          m_sound(o), m_sensors(o), m_streams(streamNumbers(o))
    {
        m_summary.path = path;
    }

    bool open(std::string* error)
    {
        const RecordingOptions& o = m_options;
        // A rear bitrate of 0 falls back to half the front's, so a front bitrate of 0 also leaves
        // the rear at 0, the constant-quality mode.
        const int rearKbps = o.rearBitrateKbps > 0 ? o.rearBitrateKbps : o.frontBitrateKbps / 2;
        if (!m_front.open(o.frontWidth, o.frontHeight, o.frontBitrateKbps, error))
            return false;
        if (o.rear && !m_rear.open(o.rearWidth, o.rearHeight, rearKbps, error))
            return false;
        // The encoders open before the file is created, so an encoder failure leaves no file
        // behind.
        m_file = createFile(m_path, error);
        if (!m_file)
            return false;
        m_muxer = std::make_unique<AviMuxer>(m_file.get(), o);
        // The header is given the frame count and the whole sound size up front, which is why
        // finish always writes the sound up to totalBytes.
        m_muxer->writeHeader(m_frames, o.audio ? m_sound.totalBytes() : 0);
        return true;
    }

    bool writeFrame(int i, std::string* error)
    {
        // The rear frame of index i follows the front one, matching the camera's order.
        if (!writeVideo(m_front, 0, i) || (m_options.rear && !writeVideo(m_rear, 1, i))) {
            setError(error, "H.264 encoding failed");
            return false;
        }
        if (m_options.audio)
            writeSoundUpTo(m_sound.bytesBefore(i + 1, m_options.fps));
        if (m_options.text)
            writeSensorLines(i);
        return true;
    }

    bool finish(std::string* error)
    {
        if (m_options.audio)
            writeSoundUpTo(m_sound.totalBytes());
        m_muxer->writeTrailer();
        // The muxer's ok flag and a flush are checked once, here, after the trailer, rather than
        // after each chunk.
        if (!m_muxer->ok() || std::fflush(m_file.get()) != 0) {
            setError(error, "cannot write " + m_path);
            return false;
        }
        // The file is closed before truncate cuts it by path.
        m_file.reset();
        m_summary.fullSize = m_summary.fileSize = m_muxer->endOffset();
        if (m_options.keepFraction < 1.0) {
            // With keepFraction 0.5, a 1,000,000-byte file keeps 500,000 bytes. Negative fractions
            // clamp to 0, and fullSize keeps the length before truncation.
            m_summary.fileSize = static_cast<int64_t>(static_cast<double>(m_summary.fullSize) *
                                                      std::max(0.0, m_options.keepFraction));
            if (::truncate(m_path.c_str(), m_summary.fileSize) != 0) {
                setError(error, "cannot truncate " + m_path);
                return false;
            }
        }
        m_summary.moviListType = m_muxer->moviListType();
        m_summary.chunks = std::move(m_muxer->chunks());
        return true;
    }

    RecordingSummary& summary() { return m_summary; }

private:
    // Channel 0 is the front camera and 1 the rear; i serves as the frame index for both, since
    // each camera writes one frame per i.
    bool writeVideo(Camera& camera, int channel, int i)
    {
        AccessUnit au;
        if (!camera.next(au))
            return false;
        // Frame numbers in the summary count frames as written.
        const ChunkRecord& c = m_muxer->writeChunk(
            channel == 0 ? m_streams.front : m_streams.rear, "dc", au.bytes.data(),
            static_cast<uint32_t>(au.bytes.size()), au.key, channel, i);
        ++m_summary.frameCount[channel];
        if (channel == 0) {
            m_summary.frontOffsets.push_back(c.offset);
            // m_firstKeyOffset marks the first front key frame chunk, from which writeSoundUpTo
            // counts pcmBytesAfterFirstKey.
            if (au.key && m_firstKeyOffset < 0)
                m_firstKeyOffset = c.offset;
        }
        if (au.key)
            (channel == 0 ? m_summary.frontKeyFrames : m_summary.rearKeyFrames).push_back(i);
        return true;
    }

    void writeSoundUpTo(int64_t due)
    {
        // Writes whole chunks of audioChunkBytes until due is reached, so it can run past due by
        // up to one chunk; only the stream's last chunk is shorter. For example, a due of 533 with
        // 1600-byte chunks writes one full chunk, and later calls write nothing until due passes
        // 1600.
        while (m_summary.pcmBytes < due) {
            const int64_t left = m_sound.totalBytes() - m_summary.pcmBytes;
            const auto size =
                static_cast<size_t>(std::min<int64_t>(m_options.audioChunkBytes, left));
            m_pcm.clear();
            m_sound.read(size, m_pcm);
            const ChunkRecord& c = m_muxer->writeChunk(m_streams.audio, "wb", m_pcm.data(),
                                                       static_cast<uint32_t>(size), true);
            m_summary.pcmBytes += static_cast<int64_t>(size);
            // The comparison is by file offset, so chunks written before the first front key
            // frame, or while none exists yet, aren't counted.
            if (m_firstKeyOffset >= 0 && c.offset > m_firstKeyOffset)
                m_summary.pcmBytesAfterFirstKey += static_cast<int64_t>(size);
        }
    }

    void writeSensorLines(int i)
    {
        const int added = m_sensors.linesAfterFrame(i, m_summary);
        // The new lines are the last added entries of textLines, each written as its own tx chunk
        // in order.
        for (auto line = m_summary.textLines.end() - added; line != m_summary.textLines.end();
             ++line)
            m_muxer->writeChunk(m_streams.text, "tx",
                                reinterpret_cast<const uint8_t*>(line->text.data()),
                                static_cast<uint32_t>(line->text.size()), true);
    }

    const std::string m_path;
    const RecordingOptions& m_options;
    const int m_frames;
    Camera m_front;
    Camera m_rear;
    PcmTrack m_sound;
    SensorTrack m_sensors;
    const StreamNumbers m_streams;
    FilePtr m_file{nullptr, &std::fclose};
    std::unique_ptr<AviMuxer> m_muxer;
    RecordingSummary m_summary;
    int64_t m_firstKeyOffset = -1;
    std::vector<uint8_t> m_pcm;
};

// Encodes the front camera's frames of the options, one access unit at a
// time; false when encoding or the consumer fails.
bool forEachFrontUnit(const RecordingOptions& o, const std::function<bool(AccessUnit&)>& use,
                      std::string* error)
{
    // A fresh front Camera with the same options, so the units match the front stream that
    // writeRecording would write.
    Camera front(0, o);
    if (!front.open(o.frontWidth, o.frontHeight, o.frontBitrateKbps, error))
        return false;
    const int frames = frameCount(o);
    for (int i = 0; i < frames; ++i) {
        AccessUnit au;
        if (!front.next(au)) {
            setError(error, "H.264 encoding failed");
            return false;
        }
        // A consumer that returns false stops the loop and sets its own error.
        if (!use(au))
            return false;
    }
    return true;
}

} // namespace

// A chunk counts when its 8-byte header (id and size) plus its payload end at or before fileSize;
// the pad byte is not required. Chunks of any id count when their channel matches, so channel -1
// counts the non-video chunks.
int RecordingSummary::completeFrames(int channel) const
{
    int n = 0;
    for (const ChunkRecord& c : chunks)
        if (c.channel == channel && c.offset + 8 + static_cast<int64_t>(c.size) <= fileSize)
            ++n;
    return n;
}

std::string checkOptions(const RecordingOptions& o)
{
    // The checks run in order and return the first problem found; the sound limits apply only with
    // audio on, and the rear sizes only with a rear camera.
    if (o.fps <= 0 || o.durationMs <= 0)
        return "invalid recording options: duration and frame rate must be positive";
    if (o.frontWidth <= 0 || o.frontHeight <= 0 ||
        (o.rear && (o.rearWidth <= 0 || o.rearHeight <= 0)))
        return "invalid recording options: picture sizes must be positive";
    if (o.frontBitrateKbps < 0 || o.rearBitrateKbps < 0 || o.keyFrameInterval < 0)
        return "invalid recording options: bitrate and key frame interval can't be negative";
    if (o.audio &&
        (o.sampleRate < 8000 || o.sampleRate > 48000 ||
         (o.bitsPerSample != 8 && o.bitsPerSample != 16) || (o.channels != 1 && o.channels != 2) ||
         o.audioChunkBytes < 1 || o.audioChunkBytes > 16000))
        return "invalid recording options: sound must be 8000-48000 Hz, 8 or 16 bits, 1 or 2 "
               "channels, in chunks of 1-16000 bytes";
    return {};
}

bool writeRecording(const std::string& path, const RecordingOptions& o, RecordingSummary* summary,
                    std::string* error)
{
    if (const std::string why = checkOptions(o); !why.empty()) {
        setError(error, why);
        return false;
    }
    RecordingJob job(path, o);
    if (!job.open(error))
        return false;
    // Frames are written from index 0 in order, as the sensor position and the sound offsets
    // depend on that order.
    const int frames = frameCount(o);
    for (int i = 0; i < frames; ++i)
        if (!job.writeFrame(i, error))
            return false;
    if (!job.finish(error))
        return false;
    // The summary is moved out only on full success; on failure the caller's summary stays as it
    // was.
    if (summary)
        *summary = std::move(job.summary());
    return true;
}

bool writeElementaryStream(const std::string& path, const RecordingOptions& o, std::string* error)
{
    if (const std::string why = checkOptions(o); !why.empty()) {
        setError(error, why);
        return false;
    }
    FilePtr file = createFile(path, error);
    if (!file)
        return false;
    // Returns false on an encoding or write failure; the file then holds the units written up to
    // that point.
    return forEachFrontUnit(
        o,
        [&](AccessUnit& au) {
            if (std::fwrite(au.bytes.data(), 1, au.bytes.size(), file.get()) == au.bytes.size())
                return true;
            setError(error, "cannot write " + path);
            return false;
        },
        error);
}

std::vector<std::vector<uint8_t>> encodeFrontStream(const RecordingOptions& o, std::string* error)
{
    std::vector<std::vector<uint8_t>> units;
    if (const std::string why = checkOptions(o); !why.empty()) {
        setError(error, why);
        return units;
    }
    if (!forEachFrontUnit(
            o,
            [&](AccessUnit& au) {
                units.push_back(std::move(au.bytes));
                return true;
            },
            error))
        units.clear();
    return units;
}

bool writeDemoCard(const std::string& dir, std::vector<std::string>* written, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // create_directories succeeds on folders that already exist, so the card can be written into
    // an existing directory.
    for (const char* sub : {"DRIVING", "EVENT", "PARKING", "USER", "SETTING"}) {
        fs::create_directories(fs::path(dir) / sub, ec);
        if (ec) {
            setError(error, "cannot create " + (fs::path(dir) / sub).string());
            return false;
        }
    }

    struct Entry {
        const char* folder;
        const char* kind;
        int month, day, hour, minute, second;
        bool rear;
        int seconds;
        IndexMode index;
        bool zeroSizes;
    };
    // A morning drive with an event in it, a parked car in the evening, and
    // one event the camera could not close (power lost: no index, sizes 0).
    const Entry entries[] = {
        {"DRIVING", "REC", 5, 12, 9, 30, 12, true, 60, IndexMode::Full, false},
        {"DRIVING", "REC", 5, 12, 9, 31, 12, false, 30, IndexMode::Full, false},
        {"DRIVING", "REC", 5, 12, 9, 31, 42, true, 10, IndexMode::Full, false},
        {"EVENT", "EVENT", 5, 12, 9, 31, 30, true, 20, IndexMode::Full, false},
        {"EVENT", "EVENT", 5, 12, 17, 2, 45, false, 8, IndexMode::Missing, true},
        {"PARKING", "PARKING", 5, 12, 18, 40, 3, false, 10, IndexMode::Full, false},
        {"PARKING", "PARKING", 5, 13, 7, 15, 0, true, 5, IndexMode::Full, false},
        {"USER", "USER", 5, 12, 9, 33, 20, true, 15, IndexMode::Full, false},
    };
    // Each recording gets its own seed, 1 to 8 in table order, so the synthetic drives differ.
    unsigned seed = 1;
    for (const Entry& e : entries) {
        RecordingOptions o;
        o.year = 2024;
        o.month = e.month;
        o.day = e.day;
        o.hour = e.hour;
        o.minute = e.minute;
        o.second = e.second;
        o.rear = e.rear;
        o.durationMs = e.seconds * 1000;
        o.index = e.index;
        o.zeroSizes = e.zeroSizes;
        o.seed = seed++;
        char name[64];
        // A recording with a rear camera ends in D and a front-only one in F: the first entry
        // becomes REC_20240512_093012_D.AVI in DRIVING.
        std::snprintf(name, sizeof name, "%s_%04d%02d%02d_%02d%02d%02d_%s.AVI", e.kind, o.year,
                      o.month, o.day, o.hour, o.minute, o.second, e.rear ? "D" : "F");
        const std::string path = (fs::path(dir) / e.folder / name).string();
        // Stops at the first failed recording; written then lists only the recordings finished
        // before it.
        if (!writeRecording(path, o, nullptr, error))
            return false;
        if (written)
            written->push_back(path);
    }

    const std::string cfgPath = (fs::path(dir) / "SETTING" / "blackbox.cfg").string();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> cfg(std::fopen(cfgPath.c_str(), "wb"),
                                                        &std::fclose);
    if (!cfg) {
        setError(error, "cannot create " + cfgPath);
        return false;
    }
    // The settings text uses CRLF line endings.
    static const char kConfig[] = "[capacity]\r\n"
                                  "const=50\r\n"
                                  "park=15\r\n"
                                  "event=20\r\n"
                                  "manual=10\r\n"
                                  "[blackbox]\r\n"
                                  "power_off_vlt=12000\r\n"
                                  "mic_in=1\r\n"
                                  "mic_volume=3\r\n"
                                  "voice_out=1\r\n"
                                  "voice_volume=2\r\n"
                                  "acc_level=3\r\n"
                                  "motion_level=2\r\n"
                                  "brightness=5\r\n"
                                  "contrast=6\r\n"
                                  "version=1.02.17\r\n"
                                  "model=TV-2CH\r\n"
                                  "[time]\r\n"
                                  "set=0\r\n"
                                  "year=2024\r\n"
                                  "month=5\r\n"
                                  "day=12\r\n"
                                  "hour=9\r\n"
                                  "min=30\r\n"
                                  "sec=0\r\n";
    // sizeof - 1 leaves out the literal's terminating null byte.
    if (std::fwrite(kConfig, 1, sizeof kConfig - 1, cfg.get()) != sizeof kConfig - 1) {
        setError(error, "cannot write " + cfgPath);
        return false;
    }
    return true;
}

} // namespace recgen
