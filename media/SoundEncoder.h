#pragma once

// The sound of a clip on its way into a container: the recording's PCM
// (8-bit unsigned or 16-bit signed, mono or stereo) encoded to AAC with
// libavcodec's own encoder, or handed on as PCM where the container carries
// it. Bytes may come cut anywhere; a partial sample waits for the rest.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

struct SoundFormat {
    int rate = 0;
    int channels = 0;
    int bytesPerSample = 0; // per channel: 1 (unsigned) or 2 (signed)
    int blockBytes() const { return channels * bytesPerSample; }
    bool operator==(const SoundFormat&) const = default;
};

class SoundEncoder
{
public:
    // Gets each packet; false stops the work (the container failed).
    using Sink = std::function<bool(AVPacket*)>;

    SoundEncoder() = default;
    ~SoundEncoder();
    SoundEncoder(const SoundEncoder&) = delete;
    SoundEncoder& operator=(const SoundEncoder&) = delete;

    // keepPcm: hand the samples on as they are (Matroska carries PCM, and
    // AAC's encoder delay would push its pictures back).
    bool open(const SoundFormat& format, bool keepPcm, std::string& error);
    // The stream as a container's header describes it, and its time base
    // (one tick a sample).
    bool parameters(AVCodecParameters* par) const;
    AVRational timeBase() const { return AVRational{1, m_format.rate}; }
    const char* name() const { return m_keepPcm ? "pcm" : "aac"; }

    // PCM bytes in stream order; packets that are ready go to sink.
    bool push(const uint8_t* bytes, size_t n, const Sink& sink);
    // Silence, for a span without sound between spans with it.
    bool pushSilence(int64_t samples, const Sink& sink);
    // The last short frame and what the encoder still holds.
    bool finish(const Sink& sink);

private:
    bool passOn(const uint8_t* in, int samples, const Sink& sink);
    bool convert(const uint8_t* in, int samples);
    // Encodes every whole frame in the FIFO; at the end the short rest too.
    bool encodeWhole(const Sink& sink, bool last);
    bool send(AVFrame* frame, const Sink& sink);

    SoundFormat m_format;
    AVCodecContext* m_ctx = nullptr;
    SwrContext* m_swr = nullptr;
    AVAudioFifo* m_fifo = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    bool m_keepPcm = false;
    std::vector<uint8_t> m_partial;
    int64_t m_nextPts = 0;
};
