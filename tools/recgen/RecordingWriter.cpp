#include "tools/recgen/RecordingWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

namespace recgen
{
namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr int kSampleRate = 8000;
constexpr int kPcmBlockSamples = 800; // 100 ms per audio chunk

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Opens path for writing; null (with the reason in error) when it can't.
FilePtr createFile(const std::string& path, std::string* error)
{
    FilePtr file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        setError(error, "cannot create " + path);
    return file;
}

// --- Picture content --------------------------------------------------------

// 5x7 glyphs, one byte per row, bit 4 is the leftmost column.
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
};

const uint8_t* glyphRows(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return g.rows;
    return nullptr; // space and anything unknown draw nothing
}

void fillRect(uint8_t* plane, int stride, int planeW, int planeH, int x, int y, int w, int h,
              uint8_t value)
{
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(planeW, x + w), y1 = std::min(planeH, y + h);
    if (x1 <= x0)
        return;
    for (int row = y0; row < y1; ++row)
        std::memset(plane + static_cast<size_t>(row) * stride + x0, value, x1 - x0);
}

// Draws text into the luma plane with square "pixels" of the given scale.
void drawText(AVFrame* f, int x, int y, int scale, const std::string& text)
{
    for (char c : text) {
        if (const uint8_t* rows = glyphRows(c)) {
            for (int r = 0; r < 7; ++r)
                for (int col = 0; col < 5; ++col)
                    if (rows[r] & (0x10 >> col))
                        fillRect(f->data[0], f->linesize[0], f->width, f->height, x + col * scale,
                                 y + r * scale, scale, scale, 235);
        }
        x += 6 * scale;
    }
}

struct Clock {
    int year, month, day, hour, minute, second;
};

// Local start time plus an offset in seconds, normalised by the C library.
Clock addSeconds(const RecordingOptions& o, int64_t seconds, int utcShiftHours = 0)
{
    std::tm tm{};
    tm.tm_year = o.year - 1900;
    tm.tm_mon = o.month - 1;
    tm.tm_mday = o.day;
    tm.tm_hour = o.hour - utcShiftHours;
    tm.tm_min = o.minute;
    tm.tm_sec = static_cast<int>(o.second + seconds);
    const time_t t = timegm(&tm);
    std::tm out{};
    gmtime_r(&t, &out);
    return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec};
}

void drawPicture(AVFrame* f, int channel, int frameIndex, int fps, const RecordingOptions& o)
{
    const int w = f->width, h = f->height;
    // Background: a vertical luma ramp with a bar sweeping across once every
    // two seconds, so motion and pacing are visible.
    for (int y = 0; y < h; ++y)
        std::memset(f->data[0] + static_cast<size_t>(y) * f->linesize[0], 40 + (y * 100) / h, w);
    const int barW = std::max(2, w / 16);
    const int barX =
        static_cast<int>((static_cast<int64_t>(frameIndex) * (w + barW)) / (2 * fps)) % (w + barW) -
        barW;
    fillRect(f->data[0], f->linesize[0], w, h, barX, 0, barW, h, 200);
    const uint8_t u = channel == 0 ? 150 : 110, v = channel == 0 ? 110 : 150;
    for (int y = 0; y < (h + 1) / 2; ++y) {
        std::memset(f->data[1] + static_cast<size_t>(y) * f->linesize[1], u, (w + 1) / 2);
        std::memset(f->data[2] + static_cast<size_t>(y) * f->linesize[2], v, (w + 1) / 2);
    }

    const int scale = std::max(1, h / 120);
    const Clock c = addSeconds(o, frameIndex / fps);
    char line1[32], line2[48];
    std::snprintf(line1, sizeof line1, "%c %06d", channel == 0 ? 'F' : 'R', frameIndex);
    std::snprintf(line2, sizeof line2, "%04d-%02d-%02d %02d:%02d:%02d.%02d", c.year, c.month, c.day,
                  c.hour, c.minute, c.second, (frameIndex % fps) * 100 / fps);
    const int margin = 2 * scale;
    const int boxW = static_cast<int>(std::strlen(line2)) * 6 * scale + 2 * margin;
    const int boxH = 2 * 9 * scale + 2 * margin;
    fillRect(f->data[0], f->linesize[0], w, h, 0, 0, boxW, boxH, 16);
    drawText(f, margin, margin, scale, line1);
    drawText(f, margin, margin + 9 * scale, scale, line2);
}

// --- H.264 ------------------------------------------------------------------

struct AccessUnit {
    std::vector<uint8_t> bytes;
    bool key = false;
};

// Splits annex-B output into NAL units and writes them back with 4-byte
// start codes, leaving out SEI and access unit delimiters, so the first NAL
// of every unit is the SPS (key frame) or the slice.
std::vector<uint8_t> normaliseAnnexB(const uint8_t* data, int size)
{
    std::vector<uint8_t> out;
    out.reserve(size + 16);
    int i = 0;
    auto findStart = [&](int from, int& codeLen) {
        for (int k = from; k + 2 < size; ++k) {
            if (data[k] == 0 && data[k + 1] == 0 && data[k + 2] == 1) {
                codeLen = (k > from && data[k - 1] == 0) ? 4 : 3;
                return k + 3;
            }
        }
        codeLen = 0;
        return -1;
    };
    int codeLen = 0;
    i = findStart(0, codeLen);
    while (i >= 0 && i < size) {
        int nextLen = 0;
        const int next = findStart(i, nextLen);
        int end = next < 0 ? size : next - 3;
        // A trailing zero belongs to the next 4-byte start code.
        if (next >= 0 && end > i && data[end - 1] == 0)
            --end;
        const int type = data[i] & 0x1F;
        if (type != 6 && type != 9 && end > i) {
            const uint8_t sc[4] = {0, 0, 0, 1};
            out.insert(out.end(), sc, sc + 4);
            out.insert(out.end(), data + i, data + end);
        }
        i = next;
    }
    return out;
}

class Encoder
{
public:
    ~Encoder()
    {
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_ctx);
    }

    bool open(int width, int height, int fps, std::string* error)
    {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) {
            setError(error, "libavcodec has no libx264 encoder");
            return false;
        }
        m_ctx = avcodec_alloc_context3(codec);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_ctx || !m_frame || !m_packet) {
            setError(error, "out of memory");
            return false;
        }
        m_ctx->width = width;
        m_ctx->height = height;
        m_ctx->time_base = AVRational{1, fps};
        m_ctx->framerate = AVRational{fps, 1};
        m_ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        m_ctx->gop_size = fps;
        m_ctx->keyint_min = fps;
        m_ctx->max_b_frames = 0;
        m_ctx->thread_count = 1;
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "preset", "ultrafast", 0);
        av_dict_set(&opts, "tune", "zerolatency", 0);
        av_dict_set(&opts, "x264-params", "scenecut=0:aud=0:repeat-headers=1:log=-1", 0);
        const int rc = avcodec_open2(m_ctx, codec, &opts);
        av_dict_free(&opts);
        if (rc < 0) {
            setError(error, "cannot open the H.264 encoder");
            return false;
        }
        m_frame->format = AV_PIX_FMT_YUV420P;
        m_frame->width = width;
        m_frame->height = height;
        if (av_frame_get_buffer(m_frame, 0) < 0) {
            setError(error, "out of memory");
            return false;
        }
        return true;
    }

    AVFrame* frameToDraw()
    {
        if (av_frame_make_writable(m_frame) < 0)
            return nullptr;
        return m_frame;
    }

    // Encodes the drawn frame; finished access units are appended to out.
    bool encode(int64_t pts, std::deque<AccessUnit>& out)
    {
        m_frame->pts = pts;
        if (avcodec_send_frame(m_ctx, m_frame) < 0)
            return false;
        return drain(out);
    }

    bool flush(std::deque<AccessUnit>& out)
    {
        if (avcodec_send_frame(m_ctx, nullptr) < 0)
            return false;
        return drain(out);
    }

private:
    bool drain(std::deque<AccessUnit>& out)
    {
        for (;;) {
            const int rc = avcodec_receive_packet(m_ctx, m_packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return false;
            AccessUnit au;
            au.bytes = normaliseAnnexB(m_packet->data, m_packet->size);
            au.key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
            av_packet_unref(m_packet);
            out.push_back(std::move(au));
        }
    }

    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
};

// One camera: draws, encodes and hands out access units in order, dropping
// the first few when the recording must not start on a key frame.
class Camera
{
public:
    Camera(int channel, const RecordingOptions& o) : m_channel(channel), m_options(o) {}

    bool open(int width, int height, std::string* error)
    {
        m_skip = m_options.nonKeyFirstFrame ? std::max(1, m_options.fps / 3) : 0;
        return m_encoder.open(width, height, m_options.fps, error);
    }

    // The access unit of output frame index i (frames are asked in order).
    bool next(AccessUnit& au, int& frameNumber)
    {
        while (m_ready.empty()) {
            AVFrame* f = m_encoder.frameToDraw();
            if (!f)
                return false;
            drawPicture(f, m_channel, m_drawn, m_options.fps, m_options);
            if (!m_encoder.encode(m_drawn, m_ready))
                return false;
            ++m_drawn;
            while (m_skip > 0 && !m_ready.empty()) {
                m_ready.pop_front();
                --m_skip;
                ++m_emitted;
            }
        }
        au = std::move(m_ready.front());
        m_ready.pop_front();
        frameNumber = m_emitted++;
        return true;
    }

private:
    int m_channel;
    const RecordingOptions& m_options;
    Encoder m_encoder;
    std::deque<AccessUnit> m_ready;
    int m_drawn = 0;
    int m_emitted = 0;
    int m_skip = 0;
};

// --- Sound and sensors ------------------------------------------------------

// A voice-like pattern: a gliding 150-300 Hz tone in syllable-length bursts.
class Voice
{
public:
    int16_t next()
    {
        const double t = static_cast<double>(m_n++) / kSampleRate;
        const double syllable = std::fmod(t, 0.25) / 0.25;
        const bool pause = std::fmod(t, 2.0) > 1.5;
        const double envelope = pause ? 0.0 : std::sin(kPi * syllable);
        const double freq = 150.0 + 150.0 * (0.5 + 0.5 * std::sin(2 * kPi * 0.7 * t));
        m_phase = std::fmod(m_phase + 2 * kPi * freq / kSampleRate, 2 * kPi);
        const double s = envelope * (0.6 * std::sin(m_phase) + 0.25 * std::sin(2 * m_phase));
        return static_cast<int16_t>(std::lround(s * 9000.0));
    }

private:
    int64_t m_n = 0;
    double m_phase = 0.0;
};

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
    double speed = std::min(55.0, 18.0 + 4.0 * t);
    if (std::fabs(t - turnAt) < 3.0)
        speed = std::min(speed, 20.0 + 8.0 * std::fabs(t - turnAt));
    if (t > brakeAt)
        speed = std::max(0.0, speed - 25.0 * (t - brakeAt));
    double heading = 84.0;
    if (t > turnAt + 1.5)
        heading = 174.0;
    else if (t > turnAt - 1.5)
        heading = 84.0 + 90.0 * (t - (turnAt - 1.5)) / 3.0;
    return {speed, heading};
}

bool hardBrakingAt(double t, double durationSec)
{
    const double brakeAt = durationSec * 0.75;
    return t >= brakeAt && t < brakeAt + 0.6;
}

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

// --- File writing -----------------------------------------------------------

class AviFile
{
public:
    explicit AviFile(std::FILE* f) : m_f(f) {}
    int64_t tell() const { return ftello(m_f); }
    void bytes(const void* p, size_t n) { m_ok = m_ok && std::fwrite(p, 1, n, m_f) == n; }
    void fourcc(const char* id) { bytes(id, 4); }
    void u32(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        bytes(b, 4);
    }
    void u16(uint16_t v)
    {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        bytes(b, 2);
    }
    void zeros(size_t n)
    {
        static const uint8_t z[64] = {};
        while (n > 0) {
            const size_t k = std::min(n, sizeof z);
            bytes(z, k);
            n -= k;
        }
    }
    // Writes a size field at an earlier position and comes back.
    void patch(int64_t at, uint32_t v)
    {
        const int64_t here = tell();
        m_ok = m_ok && fseeko(m_f, at, SEEK_SET) == 0;
        u32(v);
        m_ok = m_ok && fseeko(m_f, here, SEEK_SET) == 0;
    }
    void chunk(const char* id, const void* data, uint32_t size)
    {
        fourcc(id);
        u32(size);
        bytes(data, size);
        if (size & 1)
            zeros(1);
    }
    bool ok() const { return m_ok; }

private:
    std::FILE* m_f;
    bool m_ok = true;
};

struct StreamPlan {
    char fccType[5];
    int number;
};

void writeStreamHeader(AviFile& f, const char* fccType, const char* handler, uint32_t scale,
                       uint32_t rate, uint32_t length, uint32_t bufferSize, uint32_t sampleSize,
                       int width, int height)
{
    f.fourcc("strh");
    f.u32(56);
    f.fourcc(fccType);
    f.fourcc(handler);
    f.u32(0); // flags
    f.u16(0); // priority
    f.u16(0); // language
    f.u32(0); // initial frames
    f.u32(scale);
    f.u32(rate);
    f.u32(0); // start
    f.u32(length);
    f.u32(bufferSize);
    f.u32(0xFFFFFFFFu); // quality
    f.u32(sampleSize);
    f.u16(0);
    f.u16(0);
    f.u16(static_cast<uint16_t>(width));
    f.u16(static_cast<uint16_t>(height));
}

int64_t beginList(AviFile& f, const char* type)
{
    f.fourcc("LIST");
    const int64_t sizeAt = f.tell();
    f.u32(0);
    f.fourcc(type);
    return sizeAt;
}

void endList(AviFile& f, int64_t sizeAt)
{
    f.patch(sizeAt, static_cast<uint32_t>(f.tell() - sizeAt - 4));
}

struct IndexEntry {
    char id[4];
    uint32_t flags;
    uint32_t offset;
    uint32_t size;
};

} // namespace

int RecordingSummary::completeFrames(int channel) const
{
    int n = 0;
    for (const ChunkRecord& c : chunks)
        if (c.channel == channel && c.offset + 8 + static_cast<int64_t>(c.size) <= fileSize)
            ++n;
    return n;
}

bool writeRecording(const std::string& path, const RecordingOptions& o, RecordingSummary* summary,
                    std::string* error)
{
    if (o.fps <= 0 || o.durationMs <= 0 || o.frontWidth <= 0 || o.frontHeight <= 0 ||
        (o.rear && (o.rearWidth <= 0 || o.rearHeight <= 0))) {
        setError(error, "invalid recording options");
        return false;
    }
    const int frames = std::max(1, static_cast<int>(int64_t(o.durationMs) * o.fps / 1000));
    const double durationSec = o.durationMs / 1000.0;

    Camera front(0, o), rear(1, o);
    if (!front.open(o.frontWidth, o.frontHeight, error))
        return false;
    if (o.rear && !rear.open(o.rearWidth, o.rearHeight, error))
        return false;

    FilePtr file = createFile(path, error);
    if (!file)
        return false;
    AviFile f(file.get());
    RecordingSummary s;
    s.path = path;

    // Stream numbers follow the order of the stream lists.
    int nextStream = 0;
    const int frontStream = nextStream++;
    const int rearStream = o.rear ? nextStream++ : -1;
    const int audioStream = o.audio ? nextStream++ : -1;
    const int textStream = o.text ? nextStream++ : -1;
    const uint32_t scale = o.videoScale ? o.videoScale : 1000;
    const uint32_t rate = o.videoRate ? o.videoRate : static_cast<uint32_t>(o.fps) * 1000;

    f.fourcc("RIFF");
    const int64_t riffSizeAt = f.tell();
    f.u32(0);
    f.fourcc("AVI ");
    const int64_t hdrlAt = beginList(f, "hdrl");
    f.fourcc("avih");
    f.u32(56);
    f.u32(static_cast<uint32_t>(1000000 / o.fps));
    f.u32(0);                                           // max bytes per second
    f.u32(0);                                           // padding granularity
    f.u32(o.index == IndexMode::Missing ? 0x20 : 0x30); // interleaved (+ has index)
    f.u32(static_cast<uint32_t>(frames));
    f.u32(0);
    f.u32(static_cast<uint32_t>(nextStream));
    f.u32(409600);
    f.u32(static_cast<uint32_t>(o.frontWidth));
    f.u32(static_cast<uint32_t>(o.frontHeight));
    f.zeros(16);
    if (o.foreignChunks)
        f.chunk("JUNK", "padding for a later header", 26);

    auto videoList = [&](int width, int height, const char* name) {
        const int64_t at = beginList(f, "strl");
        writeStreamHeader(f, "vids", "H264", scale, rate, static_cast<uint32_t>(frames), 409600, 0,
                          width, height);
        f.fourcc("strf");
        f.u32(o.foreignChunks ? 44 : 40);
        f.u32(40);
        f.u32(static_cast<uint32_t>(width));
        f.u32(static_cast<uint32_t>(height));
        f.u16(1);
        f.u16(24);
        f.fourcc("H264");
        f.u32(static_cast<uint32_t>(width * height * 3));
        f.zeros(16);
        if (o.foreignChunks) {
            f.zeros(4); // trailing codec data
            f.chunk("strn", name, static_cast<uint32_t>(std::strlen(name) + 1));
            uint8_t vprp[68] = {};
            f.chunk("vprp", vprp, sizeof vprp);
            f.chunk("JUNK", vprp, 24);
        }
        endList(f, at);
    };
    videoList(o.frontWidth, o.frontHeight, "Front");
    if (o.rear)
        videoList(o.rearWidth, o.rearHeight, "Rear");
    if (o.audio) {
        const int64_t at = beginList(f, "strl");
        writeStreamHeader(f, "auds", "\0\0\0\0", 2, kSampleRate * 2,
                          static_cast<uint32_t>(int64_t(kSampleRate) * o.durationMs / 1000),
                          kPcmBlockSamples * 2, 2, 0, 0);
        f.fourcc("strf");
        f.u32(o.foreignChunks ? 18 : 16);
        f.u16(1);
        f.u16(1);
        f.u32(kSampleRate);
        f.u32(kSampleRate * 2);
        f.u16(2);
        f.u16(16);
        if (o.foreignChunks) {
            f.u16(0); // cbSize
            f.chunk("strn", "Mic", 4);
        }
        endList(f, at);
    }
    if (o.text) {
        const int64_t at = beginList(f, "strl");
        writeStreamHeader(f, "txts", "\0\0\0\0", 1000, static_cast<uint32_t>(o.fps) * 1000,
                          static_cast<uint32_t>(frames), 1024, 0, 0, 0);
        endList(f, at);
    }
    endList(f, hdrlAt);
    if (o.foreignChunks) {
        // Chunk between header and data lists, odd-sized to need a pad byte.
        f.chunk("JUNK", "reserved", 7);
    }
    const int64_t moviSizeAt = beginList(f, "movi");
    s.moviListType = moviSizeAt + 4;

    std::vector<IndexEntry> index;
    auto writeChunk = [&](int stream, const char* type, const uint8_t* data, uint32_t size,
                          bool key, int channel, int frameNumber) {
        ChunkRecord rec;
        std::snprintf(rec.id, sizeof rec.id, "%02d%s", stream, type);
        rec.offset = f.tell();
        rec.size = size;
        rec.channel = channel;
        rec.frameIndex = frameNumber;
        rec.keyFrame = key;
        f.chunk(rec.id, data, size);
        IndexEntry e;
        std::memcpy(e.id, rec.id, 4);
        e.flags = key ? 0x10 : 0;
        e.offset = static_cast<uint32_t>(rec.offset - s.moviListType);
        e.size = size;
        index.push_back(e);
        s.chunks.push_back(rec);
    };

    int64_t pcmSamples = 0;
    int64_t firstKeyOffset = -1;
    std::vector<uint8_t> pcm(kPcmBlockSamples * 2);
    const int mEvery = std::max(1, o.fps / 5);
    std::string textBuf;
    Voice voice;
    double lat = 37.566 + 0.0001 * (o.seed % 7);
    double lon = 126.978 + 0.0001 * (o.seed % 5);

    for (int i = 0; i < frames; ++i) {
        AccessUnit au;
        int number = 0;
        if (!front.next(au, number)) {
            setError(error, "H.264 encoding failed");
            return false;
        }
        // Frame numbers in the summary count frames as written.
        writeChunk(frontStream, "dc", au.bytes.data(), static_cast<uint32_t>(au.bytes.size()),
                   au.key, 0, i);
        s.frontOffsets.push_back(s.chunks.back().offset);
        if (au.key) {
            s.frontKeyFrames.push_back(i);
            if (firstKeyOffset < 0)
                firstKeyOffset = s.chunks.back().offset;
        }
        ++s.frameCount[0];
        if (o.rear) {
            if (!rear.next(au, number)) {
                setError(error, "H.264 encoding failed");
                return false;
            }
            writeChunk(rearStream, "dc", au.bytes.data(), static_cast<uint32_t>(au.bytes.size()),
                       au.key, 1, i);
            if (au.key)
                s.rearKeyFrames.push_back(i);
            ++s.frameCount[1];
        }
        if (o.audio) {
            const int64_t due = int64_t(i + 1) * kSampleRate / o.fps;
            while (pcmSamples < due) {
                for (int k = 0; k < kPcmBlockSamples; ++k) {
                    const int16_t v = voice.next();
                    pcm[2 * k] = static_cast<uint8_t>(v & 0xFF);
                    pcm[2 * k + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
                }
                writeChunk(audioStream, "wb", pcm.data(), static_cast<uint32_t>(pcm.size()), true,
                           -1, -1);
                s.pcmBytes += static_cast<int64_t>(pcm.size());
                if (firstKeyOffset >= 0 && s.chunks.back().offset > firstKeyOffset)
                    s.pcmBytesAfterFirstKey += static_cast<int64_t>(pcm.size());
                pcmSamples += kPcmBlockSamples;
            }
        }
        if (o.text) {
            const double t = static_cast<double>(i) / o.fps;
            if (i % o.fps == 0) {
                const int sec = i / o.fps;
                // Position: integrate the drive second by second.
                if (sec > 0) {
                    const DriveState prev = driveAt(sec - 1, durationSec);
                    const double metres = prev.speedKmh / 3.6;
                    const double hd = prev.headingDeg * kPi / 180.0;
                    lat += metres * std::cos(hd) / 111320.0;
                    lon += metres * std::sin(hd) / (111320.0 * std::cos(lat * kPi / 180.0));
                }
                const DriveState d = driveAt(sec, durationSec);
                const Clock utc = addSeconds(o, sec, 9);
                GpsFix fix{};
                fix.utcHour = utc.hour;
                fix.minute = utc.minute;
                fix.second = utc.second;
                fix.day = utc.day;
                fix.month = utc.month;
                fix.year2 = utc.year % 100;
                fix.valid = true;
                fix.latitudeDeg = lat;
                fix.longitudeDeg = lon;
                fix.latitudeNmea = toNmea(lat);
                fix.longitudeNmea = toNmea(lon);
                fix.speedKnots = std::round(d.speedKmh / 1.852 * 10.0) / 10.0;
                fix.courseDeg = std::round(d.headingDeg * 10.0) / 10.0;
                char body[160];
                std::snprintf(
                    body, sizeof body,
                    "GPRMC,%02d%02d%02d.00,A,%09.4f,N,%010.4f,E,%.1f,%.1f,%02d%02d%02d,,,A",
                    fix.utcHour, fix.minute, fix.second, fix.latitudeNmea, fix.longitudeNmea,
                    fix.speedKnots, fix.courseDeg, fix.day, fix.month, fix.year2);
                fix.sentence = nmeaChecksummed(body);
                fix.frontFramesBefore = i + 1;
                textBuf = "G" + fix.sentence;
                writeChunk(textStream, "tx", reinterpret_cast<const uint8_t*>(textBuf.data()),
                           static_cast<uint32_t>(textBuf.size()), true, -1, -1);
                s.textLines.push_back({textBuf, i + 1});
                s.gpsFixes.push_back(fix);
            }
            if (i % mEvery == 0) {
                // Small road vibration around rest; a strong deceleration
                // bump on the longitudinal axis while braking hard.
                const int wobble = static_cast<int>(std::lround(3 * std::sin(i * 1.7 + o.seed)));
                GSensorSample g{};
                g.x = static_cast<uint8_t>(0x80 + wobble);
                g.y = static_cast<uint8_t>(0x80 + (hardBrakingAt(t, durationSec) ? 46 : -wobble));
                g.z = static_cast<uint8_t>(0x80 - 2 + wobble / 2);
                g.frontFramesBefore = i + 1;
                const uint8_t line[4] = {'M', g.x, g.y, g.z};
                writeChunk(textStream, "tx", line, 4, true, -1, -1);
                s.textLines.push_back({std::string(reinterpret_cast<const char*>(line), 4), i + 1});
                s.gsensorSamples.push_back(g);
            }
        }
    }
    const int64_t moviEnd = f.tell();
    const uint32_t moviSize = static_cast<uint32_t>(moviEnd - moviSizeAt - 4);

    if (o.index != IndexMode::Missing) {
        const size_t listed = o.index == IndexMode::Partial ? index.size() / 2 : index.size();
        const size_t written = o.index == IndexMode::CutShort ? index.size() / 2 : listed;
        f.fourcc("idx1");
        f.u32(static_cast<uint32_t>(listed * 16));
        for (size_t k = 0; k < written; ++k) {
            f.bytes(index[k].id, 4);
            f.u32(index[k].flags);
            f.u32(index[k].offset);
            f.u32(index[k].size);
        }
    }
    const int64_t end = f.tell();
    if (!o.zeroSizes) {
        f.patch(riffSizeAt, static_cast<uint32_t>(end - 8));
        f.patch(moviSizeAt, moviSize);
    }
    if (!f.ok() || std::fflush(file.get()) != 0) {
        setError(error, "cannot write " + path);
        return false;
    }
    file.reset();

    s.fullSize = end;
    s.fileSize = end;
    if (o.keepFraction < 1.0) {
        s.fileSize = static_cast<int64_t>(static_cast<double>(end) * std::max(0.0, o.keepFraction));
        if (::truncate(path.c_str(), s.fileSize) != 0) {
            setError(error, "cannot truncate " + path);
            return false;
        }
    }
    s.pcmBytesAfterFirstKey = firstKeyOffset < 0 ? 0 : s.pcmBytesAfterFirstKey;
    if (summary)
        *summary = std::move(s);
    return true;
}

bool writeElementaryStream(const std::string& path, const RecordingOptions& o, std::string* error)
{
    if (o.fps <= 0 || o.durationMs <= 0 || o.frontWidth <= 0 || o.frontHeight <= 0) {
        setError(error, "invalid recording options");
        return false;
    }
    const int frames = std::max(1, static_cast<int>(int64_t(o.durationMs) * o.fps / 1000));
    Camera front(0, o);
    if (!front.open(o.frontWidth, o.frontHeight, error))
        return false;
    FilePtr file = createFile(path, error);
    if (!file)
        return false;
    for (int i = 0; i < frames; ++i) {
        AccessUnit au;
        int number = 0;
        if (!front.next(au, number)) {
            setError(error, "H.264 encoding failed");
            return false;
        }
        if (std::fwrite(au.bytes.data(), 1, au.bytes.size(), file.get()) != au.bytes.size()) {
            setError(error, "cannot write " + path);
            return false;
        }
    }
    return true;
}

bool writeDemoCard(const std::string& dir, std::vector<std::string>* written, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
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
        std::snprintf(name, sizeof name, "%s_%04d%02d%02d_%02d%02d%02d_%s.AVI", e.kind, o.year,
                      o.month, o.day, o.hour, o.minute, o.second, e.rear ? "D" : "F");
        const std::string path = (fs::path(dir) / e.folder / name).string();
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
    if (std::fwrite(kConfig, 1, sizeof kConfig - 1, cfg.get()) != sizeof kConfig - 1) {
        setError(error, "cannot write " + cfgPath);
        return false;
    }
    return true;
}

} // namespace recgen
