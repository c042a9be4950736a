#include "sensors/SensorRecords.h"

#include "sensors/RecordingSensors.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

namespace
{
// The recorder's sentences are short; a longer line is cut to this size.
constexpr size_t kMaxLineBytes = 1023;

// Comma tokenizer over one sentence. The position lives in the object, so
// parses on different threads never share it.
class FieldReader
{
public:
    explicit FieldReader(std::string_view text) : m_text(text) {}

    // The first call skips leading commas; each call gives the text up to the
    // next comma, and false once the field after the last comma was given.
    bool next(std::string_view& field)
    {
        if (m_done)
            return false;
        if (m_first) {
            m_first = false;
            while (m_pos < m_text.size() && m_text[m_pos] == ',')
                ++m_pos;
        }
        const size_t comma = m_text.find(',', m_pos);
        if (comma == std::string_view::npos) {
            field = m_text.substr(m_pos);
            m_done = true;
        } else {
            field = m_text.substr(m_pos, comma - m_pos);
            m_pos = comma + 1;
        }
        return true;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
    bool m_first = true;
    bool m_done = false;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leading decimal number as atof reads it, independent of the C locale; an
// empty or non-numeric field is 0, and so is anything not finite.
double decimalOf(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    if (i < s.size() && s[i] == '+')
        ++i;
    double value = 0.0;
    const auto result = std::from_chars(s.data() + i, s.data() + s.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}

// A two-digit group: at most the first two characters of the text, read as
// a decimal integer; missing characters count as absent.
int twoDigits(std::string_view s, size_t offset)
{
    if (offset >= s.size())
        return 0;
    const std::string_view group = s.substr(offset, 2);
    int value = 0;
    std::from_chars(group.data(), group.data() + group.size(), value);
    return value;
}

// Single precision, as the recorder's values are kept; saturates instead of
// overflowing the float.
double toSingle(double v)
{
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<double>(static_cast<float>(v));
}
} // namespace

bool CGPSData::Parse(std::string_view line)
{
    // Fields the sentence does not reach stay zero, also on a reused record.
    *this = CGPSData();
    // Work on the text up to its terminator, at most one buffer's worth.
    const size_t nul = line.find('\0');
    if (nul != std::string_view::npos)
        line = line.substr(0, nul);
    if (line.size() > kMaxLineBytes)
        line = line.substr(0, kMaxLineBytes);

    FieldReader reader(line);
    std::string_view field;
    for (int index = 0; index <= 9; ++index) {
        if (!reader.next(field))
            return false;
        switch (index) {
        case 1:
            m_hour = twoDigits(field, 0) + 9;
            m_minute = twoDigits(field, 2);
            m_second = twoDigits(field, 4);
            break;
        case 2:
            m_valid = (!field.empty() && field[0] == 'A') ? 1 : 0;
            break;
        case 3:
            m_latitude = decimalOf(field);
            break;
        case 4:
            if (field.empty() || field[0] != 'N')
                m_latitude = -m_latitude;
            break;
        case 5:
            m_longitude = decimalOf(field);
            break;
        case 6:
            if (field.empty() || field[0] != 'E')
                m_longitude = -m_longitude;
            break;
        case 7:
            m_speed = toSingle(decimalOf(field) * 1.852);
            break;
        case 8:
            m_course = toSingle(decimalOf(field));
            break;
        case 9:
            m_day = twoDigits(field, 0);
            m_month = twoDigits(field, 2);
            m_year = twoDigits(field, 4);
            break;
        default:
            break;
        }
    }

    // Local calendar time; an hour past 23 rolls into the next day.
    std::tm broken{};
    broken.tm_year = (m_year + 30) % 100 + 70;
    broken.tm_mon = m_month - 1;
    broken.tm_mday = m_day;
    broken.tm_hour = m_hour;
    broken.tm_min = m_minute;
    broken.tm_sec = m_second;
    broken.tm_isdst = -1;
    m_time = static_cast<int64_t>(std::mktime(&broken));
    return true;
}

double CGPSData::ToDegrees(double value)
{
    const double x = value * 0.01;
    const double d = std::trunc(x);
    return d + (x - d) * 100.0 / 60.0;
}

SensorLineKind ClassifySensorLine(const char* line, int length)
{
    if (!line || length < 1)
        return SensorLineKind::Other;
    if (line[0] == 'G' && length >= 7 && std::memcmp(line + 2, "GPRMC", 5) == 0)
        return SensorLineKind::Fix;
    if (line[0] == 'M' && length >= 4)
        return SensorLineKind::Sample;
    return SensorLineKind::Other;
}

void CTextData::OnSensorLine(const char* line, int length, int positionMs)
{
    const SensorLineKind kind = ClassifySensorLine(line, length);
    if (kind == SensorLineKind::Fix) {
        CGPSData fix(std::string_view(line, static_cast<size_t>(length)));
        std::lock_guard lock(m_mutex);
        m_gpsArray.push_back(fix);
        return;
    }
    if (kind == SensorLineKind::Sample) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(line);
        std::lock_guard lock(m_mutex);
        addSampleLocked(CGSensorData(bytes[1], bytes[2], bytes[3]), positionMs);
    }
}

void CTextData::addSampleLocked(const CGSensorData& sample, int64_t positionMs)
{
    if (static_cast<int64_t>(m_gsensorArray.size()) < positionMs / 1000)
        m_gsensorArray.push_back(sample);
}

void CTextData::replayUpTo(const RecordingSensors& sensors, int64_t positionMs)
{
    std::lock_guard lock(m_mutex);
    m_gsensorArray.clear();
    m_gpsArray.clear();
    for (const TimedFix& timed : sensors.fixes)
        if (timed.positionMs <= positionMs)
            m_gpsArray.push_back(timed.fix);
    for (const TimedSample& timed : sensors.samples)
        if (timed.positionMs <= positionMs)
            addSampleLocked(timed.sample, timed.positionMs);
}

void CTextData::OnTextLine(void* context, const char* text, int size, int positionMs)
{
    static_cast<CTextData*>(context)->OnSensorLine(text, size, positionMs);
}

void CTextData::clear()
{
    std::vector<CGSensorData> gsensor;
    std::vector<CGPSData> gps;
    std::lock_guard lock(m_mutex);
    // Release the storage, not just the elements.
    m_gsensorArray.swap(gsensor);
    m_gpsArray.swap(gps);
}

CTextData::Snapshot CTextData::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return Snapshot{m_gsensorArray, m_gpsArray};
}

size_t CTextData::gsensorCount() const
{
    std::lock_guard lock(m_mutex);
    return m_gsensorArray.size();
}

size_t CTextData::gpsCount() const
{
    std::lock_guard lock(m_mutex);
    return m_gpsArray.size();
}

bool CTextData::lastFix(CGPSData& fix) const
{
    std::lock_guard lock(m_mutex);
    if (m_gpsArray.empty())
        return false;
    fix = m_gpsArray.back();
    return true;
}
