/*
 * Produces H.264 access units for one camera of a generated recording. Camera::open creates an
 * Encoder around libavcodec's libx264 with a fixed key interval and no B-frames. Camera::next has
 * PictureSource draw into the encoder's frame, encodes it, queues the packets and hands them out
 * one at a time. normaliseAnnexB rewrites each packet with 4-byte start codes and no SEI or
 * delimiter NAL units. When the options ask for a recording that does not start on a key frame,
 * the first units are dropped.
 */
#include "tools/recgen/Camera.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

namespace recgen
{
namespace
{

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
                // A zero just before 00 00 01 makes it a 4-byte code. The k > from test keeps that
                // look-back inside the current NAL. The return value is the first byte after the
                // code.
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
        // next - 3 is where the following 00 00 01 begins. If a zero sits before it, the check
        // below trims that zero from this NAL.
        int end = next < 0 ? size : next - 3;
        // A trailing zero belongs to the next 4-byte start code.
        if (next >= 0 && end > i && data[end - 1] == 0)
            --end;
        // The NAL type is the low 5 bits of the first byte. Types 6 and 9 are dropped, and so are
        // empty NALs.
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

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

} // namespace

class Camera::Encoder
{
public:
    ~Encoder()
    {
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_ctx);
    }

    bool open(int width, int height, int fps, int keyInterval, int bitrateKbps, std::string* error)
    {
        // Only the libx264 encoder is accepted; without it open fails with no fallback.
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
        // A time base of 1/fps makes pts count frames, which matches next passing m_drawn as pts.
        m_ctx->time_base = AVRational{1, fps};
        m_ctx->framerate = AVRational{fps, 1};
        m_ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        // Together with scenecut=0 below, key frames come at a fixed interval rather than at scene
        // changes.
        m_ctx->gop_size = keyInterval;
        m_ctx->keyint_min = keyInterval;
        m_ctx->max_b_frames = 0;
        m_ctx->thread_count = 1;
        AVDictionary* opts = nullptr;
        if (bitrateKbps > 0) {
            // What a camera's encoder does: CABAC and the loop filter on,
            // the rate held over about a second.
            m_ctx->bit_rate = int64_t(bitrateKbps) * 1000;
            m_ctx->rc_max_rate = m_ctx->bit_rate;
            m_ctx->rc_buffer_size = static_cast<int>(m_ctx->bit_rate);
            av_dict_set(&opts, "preset", "superfast", 0);
        } else {
            av_dict_set(&opts, "preset", "ultrafast", 0);
        }
        av_dict_set(&opts, "tune", "zerolatency", 0);
        // repeat-headers=1 puts SPS and PPS before every key frame, and aud=0 omits delimiters.
        // log=-1 silences x264's own logging.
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
        // The frame's buffer is allocated once here and reused for every picture.
        if (av_frame_get_buffer(m_frame, 0) < 0) {
            setError(error, "out of memory");
            return false;
        }
        return true;
    }

    AVFrame* frameToDraw()
    {
        // Makes sure the encoder holds no reference to the buffer before the next picture is drawn
        // over it.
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
        for (;;) {
            const int rc = avcodec_receive_packet(m_ctx, m_packet);
            // EAGAIN means the encoder wants more input. The units produced so far stay in out,
            // and the call counts as a success.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return false;
            AccessUnit au;
            au.bytes = normaliseAnnexB(m_packet->data, m_packet->size);
            au.key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
            // Releases the packet's data so the same packet can be filled by the next receive.
            av_packet_unref(m_packet);
            out.push_back(std::move(au));
        }
    }

private:
    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
};

Camera::Camera(int channel, const RecordingOptions& options)
    : m_options(options), m_pictures(channel, options)
{
}

Camera::~Camera() = default;

bool Camera::open(int width, int height, int bitrateKbps, std::string* error)
{
    // This is the number of leading units to drop. Example: fps 30 drops 10 units; fps 2 gives
    // max(1, 0), which is 1.
    m_skip = m_options.nonKeyFirstFrame ? std::max(1, m_options.fps / 3) : 0;
    const int keyInterval =
        m_options.keyFrameInterval > 0 ? m_options.keyFrameInterval : m_options.fps;
    m_encoder = std::make_unique<Encoder>();
    return m_encoder->open(width, height, m_options.fps, keyInterval, bitrateKbps, error);
}

bool Camera::next(AccessUnit& au)
{
    // Zero latency and no B-frames: every frame drawn comes out at once.
    while (m_ready.empty()) {
        // Without an encoder, which is the case before open, next fails instead of drawing.
        AVFrame* f = m_encoder ? m_encoder->frameToDraw() : nullptr;
        if (!f)
            return false;
        // m_drawn serves both as the picture's frame index and as the encoder's pts.
        m_pictures.draw(f, m_drawn);
        if (!m_encoder->encode(m_drawn, m_ready))
            return false;
        ++m_drawn;
        // Units are dropped as they arrive, so the outer loop keeps drawing until one survives the
        // skip.
        while (m_skip > 0 && !m_ready.empty()) {
            m_ready.pop_front();
            --m_skip;
        }
    }
    au = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}

} // namespace recgen
