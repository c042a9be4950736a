#include "media/H264Decoder.h"

#include "media/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace
{

// The decoder and the scaler report damaged pictures (every frame of a
// damaged file) through av_log: they are diagnostics like ours, silent
// unless asked for, and never on standard output.
void libraryMessage(void* context, int level, const char* format, va_list args)
{
    if (level > av_log_get_level())
        return;
    const Log::Level to = level <= AV_LOG_ERROR     ? Log::Level::Error
                          : level <= AV_LOG_WARNING ? Log::Level::Warning
                                                    : Log::Level::Info;
    if (!Log::enabled(to))
        return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(context, level, format, args, line, sizeof line, &printPrefix);
    Log::write(to, "%s", line);
}

// 16.16 fixed point as the scaler wants it; out-of-range or NaN values are
// clamped rather than converted with undefined behaviour.
int toFixed16(float value)
{
    if (std::isnan(value))
        return 0;
    const double fixed =
        std::clamp(static_cast<double>(value) * 65536.0, -2147483648.0, 2147483647.0);
    return static_cast<int>(fixed);
}

// The scaler warns about the old full-range "J" formats; hand it the plain
// format and say full range through the colour-space details instead.
std::pair<AVPixelFormat, int> scalerSource(const AVFrame* frame)
{
    const auto format = static_cast<AVPixelFormat>(frame->format);
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return {AV_PIX_FMT_YUV420P, 1};
    case AV_PIX_FMT_YUVJ422P:
        return {AV_PIX_FMT_YUV422P, 1};
    case AV_PIX_FMT_YUVJ444P:
        return {AV_PIX_FMT_YUV444P, 1};
    case AV_PIX_FMT_YUVJ440P:
        return {AV_PIX_FMT_YUV440P, 1};
    case AV_PIX_FMT_YUVJ411P:
        return {AV_PIX_FMT_YUV411P, 1};
    default:
        return {format, frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0};
    }
}

} // namespace

void routeLibraryMessages()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&libraryMessage); });
}

CFFMH264_Decoder::~CFFMH264_Decoder()
{
    Close();
}

bool CFFMH264_Decoder::Open()
{
    routeLibraryMessages();
    Close();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec)
        return false;
    m_context = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    m_pending = av_frame_alloc();
    if (!m_context || !m_packet || !m_frame || !m_pending) {
        Close();
        return false;
    }
    // Every packet must give its picture at once: the player paces pictures
    // against the sound, so a decoder that holds pictures back shows them
    // late. Frame threads hold one picture per thread, so none of those;
    // the camera writes one slice per picture, where slice threads only add
    // hand-off cost (measured slower), and the player runs two decoders.
    m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    m_context->thread_type = FF_THREAD_SLICE;
    m_context->thread_count = 1;
    // The parameter sets come in the stream itself; no extradata.
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        Close();
        return false;
    }
    return true;
}

void CFFMH264_Decoder::Close()
{
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_frame_free(&m_pending);
    av_packet_free(&m_packet);
    m_dstWidth = m_dstHeight = 0;
    m_srcWidth = m_srcHeight = 0;
    m_srcFormat = -1;
    m_srcFullRange = 0;
    m_scalerCreations = 0;
}

bool CFFMH264_Decoder::Decode(const uint8_t* data, int size)
{
    if (!m_context || !data || size <= 0)
        return false;
    // Not reference-counted, so the decoder copies the bytes it keeps (with
    // the padding it needs past the end, which our buffers don't have).
    m_packet->data = const_cast<uint8_t*>(data);
    m_packet->size = size;
    bool produced = false;
    int rc = avcodec_send_packet(m_context, m_packet);
    if (rc == AVERROR(EAGAIN)) {
        // The decoder wants its finished pictures taken first; take them
        // and hand the packet over again so that it is not lost.
        produced = receivePictures();
        rc = avcodec_send_packet(m_context, m_packet);
    }
    (void)rc; // a damaged packet is dropped; pictures it left still count
    if (receivePictures())
        produced = true;
    m_packet->data = nullptr;
    m_packet->size = 0;
    return produced;
}

bool CFFMH264_Decoder::receivePictures()
{
    bool got = false;
    // receive_frame clears its target first, so pictures land in m_pending
    // and replace the last one only when there is a new one.
    while (avcodec_receive_frame(m_context, m_pending) >= 0) {
        av_frame_unref(m_frame);
        av_frame_move_ref(m_frame, m_pending);
        got = true;
    }
    return got;
}

void CFFMH264_Decoder::setPicture(const AVFrame* picture)
{
    if (!m_frame || !picture || picture == m_frame)
        return;
    av_frame_unref(m_frame);
    av_frame_ref(m_frame, picture);
}

void CFFMH264_Decoder::flush()
{
    if (m_context)
        avcodec_flush_buffers(m_context);
}

bool CFFMH264_Decoder::hasPicture() const
{
    return m_frame && m_frame->data[0];
}

bool CFFMH264_Decoder::ensureScaler(int width, int height)
{
    const auto [format, fullRange] = scalerSource(m_frame);
    if (m_scaler && width == m_dstWidth && height == m_dstHeight && m_frame->width == m_srcWidth &&
        m_frame->height == m_srcHeight && format == m_srcFormat && fullRange == m_srcFullRange)
        return true;
    sws_freeContext(m_scaler);
    m_dstWidth = width;
    m_dstHeight = height;
    m_srcWidth = m_frame->width;
    m_srcHeight = m_frame->height;
    m_srcFormat = format;
    m_srcFullRange = fullRange;
    m_scaler = sws_getContext(m_srcWidth, m_srcHeight, format, width, height, AV_PIX_FMT_BGRA,
                              SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;
    ++m_scalerCreations;
    // A new scaler starts neutral; the user's brightness and contrast must
    // stay as they were set.
    ApplyColorAdjust();
    return true;
}

void CFFMH264_Decoder::ConvertTo(uint8_t* dst, int dstStride, int width, int height)
{
    if (!dst || width <= 0 || height <= 0 || dstStride < width * FrameImage::kBytesPerPixel ||
        !hasPicture())
        return;
    if (!ensureScaler(width, height))
        return;
    uint8_t* const dstPlanes[4] = {dst, nullptr, nullptr, nullptr};
    const int dstStrides[4] = {dstStride, 0, 0, 0};
    sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, dstPlanes,
              dstStrides);
}

void CFFMH264_Decoder::GetVideoSize(int& width, int& height) const
{
    width = m_context ? m_context->width : 0;
    height = m_context ? m_context->height : 0;
}

void CFFMH264_Decoder::SetBrightness(float brightness)
{
    m_brightness = brightness;
    ApplyColorAdjust();
}

void CFFMH264_Decoder::SetContrast(float contrast)
{
    m_contrast = contrast;
    ApplyColorAdjust();
}

void CFFMH264_Decoder::ApplyColorAdjust()
{
    if (!m_scaler)
        return;
    const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    sws_setColorspaceDetails(m_scaler, coefficients, m_srcFullRange, coefficients, 0,
                             toFixed16(m_brightness), toFixed16(m_contrast), 1 << 16);
}

bool DecodeToImage(CFFMH264_Decoder& decoder, const uint8_t* data, int size, FrameImage& image)
{
    if (IsJpegStart(data, size))
        return false;
    if (!decoder.Decode(data, size))
        return false;
    if (image.isEmpty()) {
        int width = 0;
        int height = 0;
        decoder.GetVideoSize(width, height);
        image.allocate(width, height);
    }
    if (uint8_t* pixels = image.mutableData())
        decoder.ConvertTo(pixels, image.widthStep(), image.width(), image.height());
    return true;
}

void MirrorImage(FrameImage& image)
{
    const int width = image.width();
    const int height = image.height();
    uint8_t* pixels = image.mutableData();
    if (!pixels || width < 2)
        return;
    constexpr int kPixel = FrameImage::kBytesPerPixel;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * image.widthStep();
        for (int left = 0, right = width - 1; left < right; ++left, --right)
            std::swap_ranges(row + left * kPixel, row + (left + 1) * kPixel, row + right * kPixel);
    }
}

bool IsJpegStart(const uint8_t* data, int size)
{
    return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool IsKeyFrame(const uint8_t* data, int size)
{
    return data && size >= 5 && data[4] != 0x41;
}
