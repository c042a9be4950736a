/*
 * Turns PCM bytes into packets for a container sink along one of two paths that open chooses. Kept
 * as PCM, each run of whole samples becomes one packet. Otherwise swresample converts them to
 * planar float, an audio FIFO collects them, whole encoder frames go to the AAC encoder, and its
 * packets go to the sink. Both paths stamp times from one running sample count. Calls run open,
 * then push and pushSilence any number of times, then finish once.
 */
#include "media/SoundEncoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace
{

// 48000 bits a second per channel, so stereo asks the encoder for 96000.
constexpr int kBitRatePerChannel = 48000;

std::string averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

SoundEncoder::~SoundEncoder()
{
    avcodec_free_context(&m_ctx);
    swr_free(&m_swr);
    if (m_fifo)
        av_audio_fifo_free(m_fifo);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

bool SoundEncoder::open(const SoundFormat& format, bool keepPcm, std::string& error)
{
    m_format = format;
    m_keepPcm = keepPcm;
    m_packet = av_packet_alloc();
    // PCM needs only the packet; no codec, resampler or FIFO is set up, and those members stay
    // null.
    if (keepPcm)
        return m_packet != nullptr;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    m_ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!m_ctx) {
        error = "libavcodec has no AAC encoder";
        return false;
    }
    av_channel_layout_default(&m_ctx->ch_layout, format.channels);
    m_ctx->sample_rate = format.rate;
    m_ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_ctx->bit_rate = kBitRatePerChannel * format.channels;
    m_ctx->time_base = AVRational{1, format.rate};
    // Both containers carry the decoder setup in the header.
    m_ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int ret = avcodec_open2(m_ctx, codec, nullptr);
    // The same rate and layout go in and out, so swresample only changes interleaved integers into
    // float planes.
    const AVSampleFormat in = format.bytesPerSample == 1 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    if (ret >= 0)
        ret = swr_alloc_set_opts2(&m_swr, &m_ctx->ch_layout, AV_SAMPLE_FMT_FLTP, format.rate,
                                  &m_ctx->ch_layout, in, format.rate, 0, nullptr);
    if (ret >= 0)
        ret = swr_init(m_swr);
    m_fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, format.channels, m_ctx->frame_size);
    m_frame = av_frame_alloc();
    if (ret < 0 || !m_fifo || !m_frame || !m_packet) {
        error = "cannot set up the AAC encoder: " + averror(ret < 0 ? ret : AVERROR(ENOMEM));
        return false;
    }
    return true;
}

bool SoundEncoder::parameters(AVCodecParameters* par) const
{
    if (!m_keepPcm)
        return avcodec_parameters_from_context(par, m_ctx) >= 0;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    // The recording's 8-bit samples are unsigned and its 16-bit ones signed little-endian,
    // matching the two PCM codec ids.
    par->codec_id = m_format.bytesPerSample == 1 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
    par->sample_rate = m_format.rate;
    par->bits_per_coded_sample = m_format.bytesPerSample * 8;
    par->block_align = m_format.blockBytes();
    av_channel_layout_default(&par->ch_layout, m_format.channels);
    return true;
}

bool SoundEncoder::push(const uint8_t* bytes, size_t n, const Sink& sink)
{
    m_partial.insert(m_partial.end(), bytes, bytes + n);
    const int block = m_format.blockBytes();
    // Example: stereo 16-bit has 4-byte blocks, so 10 bytes give 2 samples and the last 2 bytes
    // stay in m_partial for the next push.
    const int samples = static_cast<int>(m_partial.size() / static_cast<size_t>(block));
    if (samples > 0) {
        if (m_keepPcm ? !passOn(m_partial.data(), samples, sink)
                      : !convert(m_partial.data(), samples))
            return false;
        m_partial.erase(m_partial.begin(),
                        m_partial.begin() + static_cast<ptrdiff_t>(samples) * block);
    }
    // On the AAC path every push also drains whole frames from the FIFO, so no full frame waits
    // between calls.
    return m_keepPcm || encodeWhole(sink, false);
}

bool SoundEncoder::pushSilence(int64_t samples, const Sink& sink)
{
    // Unsigned 8-bit silence sits at the midpoint 0x80; signed 16-bit silence is zero.
    const uint8_t zero = m_format.bytesPerSample == 1 ? 0x80 : 0;
    std::vector<uint8_t> quiet(static_cast<size_t>(m_format.blockBytes()) * 4096, zero);
    for (; samples > 0; samples -= 4096) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(samples, 4096));
        if (!push(quiet.data(), n * static_cast<size_t>(m_format.blockBytes()), sink))
            return false;
    }
    return true;
}

bool SoundEncoder::finish(const Sink& sink)
{
    m_partial.clear();
    // A trailing partial sample is dropped. The FIFO's short rest is encoded, and a null frame
    // then drains the encoder.
    return m_keepPcm || (encodeWhole(sink, true) && send(nullptr, sink));
}

bool SoundEncoder::passOn(const uint8_t* in, int samples, const Sink& sink)
{
    const int size = samples * m_format.blockBytes();
    if (av_new_packet(m_packet, size) < 0)
        return false;
    std::memcpy(m_packet->data, in, static_cast<size_t>(size));
    m_packet->pts = m_packet->dts = m_nextPts;
    m_packet->duration = samples;
    m_nextPts += samples;
    const bool ok = sink(m_packet);
    av_packet_unref(m_packet);
    return ok;
}

bool SoundEncoder::convert(const uint8_t* in, int samples)
{
    std::vector<float> planes(static_cast<size_t>(samples) * m_format.channels);
    uint8_t* out[2] = {reinterpret_cast<uint8_t*>(planes.data()),
                       reinterpret_cast<uint8_t*>(planes.data() + samples)};
    const int got = swr_convert(m_swr, out, samples, &in, samples);
    return got >= 0 && av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(out), got) == got;
}

bool SoundEncoder::encodeWhole(const Sink& sink, bool last)
{
    const int frameSize = m_ctx->frame_size;
    // Example: with 1024-sample frames and 2500 samples queued, two full frames are sent and 452
    // wait; when last is set, those 452 go as a short third frame.
    while (av_audio_fifo_size(m_fifo) >= frameSize || (last && av_audio_fifo_size(m_fifo) > 0)) {
        const int n = std::min(frameSize, av_audio_fifo_size(m_fifo));
        av_frame_unref(m_frame);
        m_frame->nb_samples = n;
        m_frame->format = AV_SAMPLE_FMT_FLTP;
        m_frame->sample_rate = m_format.rate;
        av_channel_layout_copy(&m_frame->ch_layout, &m_ctx->ch_layout);
        if (av_frame_get_buffer(m_frame, 0) < 0 ||
            av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(m_frame->data), n) != n)
            return false;
        m_frame->pts = m_nextPts;
        m_nextPts += n;
        if (!send(m_frame, sink))
            return false;
    }
    return true;
}

bool SoundEncoder::send(AVFrame* frame, const Sink& sink)
{
    if (avcodec_send_frame(m_ctx, frame) < 0)
        return false;
    for (;;) {
        const int ret = avcodec_receive_packet(m_ctx, m_packet);
        // EAGAIN means the encoder wants more input, and EOF means it has been drained after the
        // null frame; both end this call normally.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return true;
        if (ret < 0 || !sink(m_packet))
            return false;
        // The packet is unreferenced once the sink returns, so the sink has its data only for the
        // length of that call.
        av_packet_unref(m_packet);
    }
}
