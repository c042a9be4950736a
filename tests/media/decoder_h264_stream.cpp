/*
 * Builds small H.264 test streams by driving libavcodec's libx264 encoder with a caller-supplied
 * painter, and supplies two painters. `encode` configures one codec context, allocates one
 * reusable YUV 4:2:0 frame, and then for each picture makes the frame writable, paints it, stamps
 * its pts and sends it. After each send it drains every packet that is ready. A final null frame
 * flushes the encoder so that delayed packets are collected too, and the copied packets are
 * returned in output order. `fillFlat` turns a BGR colour into limited-range Y, U and V values,
 * while `fillMoving` draws gradients, drifting texture and a moving checkered box.
 */
#include "tests/media/decoder_h264_stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

namespace testh264
{

namespace
{

uint8_t clampByte(double v)
{
    // The 0.5 is added before clamping so the cast rounds instead of truncating; for example,
    // 127.6 becomes 128.1 and then 128.
    return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

void drain(AVCodecContext* ctx, AVPacket* packet, std::vector<std::vector<uint8_t>>& out)
{
    // The loop collects every packet that is ready and stops when the encoder returns a negative
    // code, either because it needs more input or because it has finished. Each packet's bytes are
    // copied before the unref, since the same packet is reused.
    while (avcodec_receive_packet(ctx, packet) >= 0) {
        out.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
}

} // namespace

std::vector<std::vector<uint8_t>> encode(const EncodeOptions& options, const Painter& paint)
{
    std::vector<std::vector<uint8_t>> units;
    // x264 reports its statistics at info level; keep test output readable.
    if (av_log_get_level() > AV_LOG_WARNING)
        av_log_set_level(AV_LOG_WARNING);
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    // When libx264 is not available, the caller gets an empty vector, which the tests treat as
    // having no stream.
    if (!codec)
        return units;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    ctx->width = options.width;
    ctx->height = options.height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    // With a time base of 1/fps and pts set to i, picture i is stamped at i/fps seconds.
    ctx->time_base = AVRational{1, options.fps};
    ctx->framerate = AVRational{options.fps, 1};
    // Disabling scene cuts below makes key frames fall only every keyInterval pictures. With no
    // B-frames, packets come out in the same order as the pictures went in.
    ctx->gop_size = options.keyInterval;
    ctx->max_b_frames = 0;
    ctx->thread_count = options.encoderThreads;
    av_opt_set(ctx->priv_data, "preset", options.preset.c_str(), 0);
    // One slice per picture and the key frames where we ask for them.
    av_opt_set(ctx->priv_data, "x264-params", "scenecut=0:sliced-threads=0", 0);
    if (avcodec_open2(ctx, codec, nullptr) < 0)
        goto done;
    frame->width = options.width;
    frame->height = options.height;
    frame->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(frame, 0) < 0)
        goto done;
    for (int i = 0; i < options.frames; ++i) {
        // The encoder may still hold a reference to the frame's previous buffer, so the frame must
        // be writable before the painter draws over it.
        if (av_frame_make_writable(frame) < 0)
            break;
        paint(i, frame);
        frame->pts = i;
        if (avcodec_send_frame(ctx, frame) < 0)
            break;
        drain(ctx, packet, units);
    }
    // A null frame starts the flush. This also runs after an early break, so packets already
    // queued are still collected.
    avcodec_send_frame(ctx, nullptr);
    drain(ctx, packet, units);
done:
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return units;
}

void fillFlat(AVFrame* frame, Bgr c)
{
    // These are the limited-range BT.601 formulas. For grey 110, Y is 16 + 0.859 * 110 = 110.49,
    // which becomes 110. The U and V coefficients each sum to zero, so both stay at 128.
    const double y = 16 + 0.257 * c.r + 0.504 * c.g + 0.098 * c.b;
    const double u = 128 - 0.148 * c.r - 0.291 * c.g + 0.439 * c.b;
    const double v = 128 + 0.439 * c.r - 0.368 * c.g - 0.071 * c.b;
    const uint8_t values[3] = {clampByte(y), clampByte(u), clampByte(v)};
    for (int plane = 0; plane < 3; ++plane) {
        // The chroma planes are half size, rounded up; for example, a width of 67 gives 34 chroma
        // columns.
        const int rows = plane == 0 ? frame->height : (frame->height + 1) / 2;
        const int cols = plane == 0 ? frame->width : (frame->width + 1) / 2;
        for (int row = 0; row < rows; ++row)
            std::memset(frame->data[plane] + row * frame->linesize[plane], values[plane], cols);
    }
}

void fillMoving(int index, AVFrame* frame)
{
    const int w = frame->width;
    const int h = frame->height;
    // The 160x120 box moves 7 pixels right and 3 pixels down per picture and wraps within the
    // space left, so at a width of 320, picture 30 puts it at x = 210 % 160 = 50. max(1, ...)
    // keeps the modulus positive on frames smaller than the box.
    const int boxX = (index * 7) % std::max(1, w - 160);
    const int boxY = (index * 3) % std::max(1, h - 120);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < w; ++x) {
            // The horizontal gradient scrolls 2 pixels per picture, and a smaller vertical ramp is
            // added on top.
            int value = 16 + ((x + index * 2) * 200 / w + y * 20 / h);
            // A fine texture that drifts, like asphalt passing by.
            value += ((x * 13 + y * 7 + index * 5) % 17) - 8;
            if (x >= boxX && x < boxX + 160 && y >= boxY && y < boxY + 120)
                value = 235 - ((x - boxX) / 8 + (y - boxY) / 8) % 2 * 150;
            // Luma is clamped to the limited range of 16 to 235.
            row[x] = static_cast<uint8_t>(std::clamp(value, 16, 235));
        }
    }
    for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < (h + 1) / 2; ++y) {
            uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
            for (int x = 0; x < (w + 1) / 2; ++x)
                row[x] =
                    static_cast<uint8_t>(128 + (plane == 1 ? 1 : -1) * ((x + y + index) % 64 - 32));
        }
    }
}

} // namespace testh264
