#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

struct RecordingSensors;

// One GPS fix from an RMC sentence. Latitude and longitude are kept as the
// sentence writes them (ddmm.mmmm, signed by hemisphere); the getters give
// signed decimal degrees.
class CGPSData
{
public:
    CGPSData() = default;
    // Parses a whole "G" line (type byte included); the record exists
    // whatever the parse yields.
    explicit CGPSData(std::string_view line) { Parse(line); }

    // False when the sentence ended before its date field.
    bool Parse(std::string_view line);
    static double ToDegrees(double value);
    double GetLatitude() const { return ToDegrees(m_latitude); }
    double GetLongitude() const { return ToDegrees(m_longitude); }
    double GetSpeed() const { return m_speed; }

    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    int m_hour = 0; // UTC hour + 9, not wrapped
    int m_minute = 0;
    int m_second = 0;
    int m_valid = 0;
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    double m_speed = 0.0;  // km/h
    double m_course = 0.0; // degrees
    int64_t m_time = 0;    // calendar time of the fix, 0 when the sentence ended early
};

// One G-sensor sample: 128 minus each raw axis byte.
class CGSensorData
{
public:
    CGSensorData() = default;
    CGSensorData(uint8_t x, uint8_t y, uint8_t z, int value = 0)
        : m_x(128 - x), m_y(128 - y), m_z(128 - z), m_value(value)
    {
    }
    int m_x = 0;
    int m_y = 0;
    int m_z = 0;
    int m_value = 0;
};

// What a sensor line carries: an RMC fix ("G" + "?GPRMC"), a whole G-sensor
// sample ("M" + three axis bytes; the bytes may be zero, so the length
// decides), or nothing this viewer reads.
enum class SensorLineKind { Fix, Sample, Other };
SensorLineKind ClassifySensorLine(const char* line, int length);

// The sensor data of the open recording. Appended on the player's worker,
// read and emptied on the UI thread: every access takes the lock, and
// readers take a snapshot (a copy of the vectors), so they always see whole
// records.
class CTextData
{
public:
    struct Snapshot {
        std::vector<CGSensorData> gsensor;
        std::vector<CGPSData> gps;
    };

    // The dispatcher: accepts an RMC fix always, an "M" sample at most once
    // per whole second of play position; drops everything else.
    // A short "M" line (under 4 bytes) is dropped; a "G" line is read up to
    // its terminator and at most 1023 bytes.
    void OnSensorLine(const char* line, int length, int positionMs);
    // Adapter for the player's text-line callback; context is the CTextData.
    static void OnTextLine(void* context, const char* text, int size, int positionMs);

    void clear();
    Snapshot snapshot() const;
    size_t gsensorCount() const;
    size_t gpsCount() const;
    // The most recent fix; false when there is none.
    bool lastFix(CGPSData& fix) const;
    // Holds what playing up to positionMs gives, taken from the whole
    // recording's lines: where a frame step lands, before or after what was
    // read while playing.
    void replayUpTo(const RecordingSensors& sensors, int64_t positionMs);

private:
    void addSampleLocked(const CGSensorData& sample, int64_t positionMs);

    mutable std::mutex m_mutex;
    std::vector<CGSensorData> m_gsensorArray;
    std::vector<CGPSData> m_gpsArray;
};
