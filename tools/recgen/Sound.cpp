/*
 * Generates a synthetic recording's PCM sound one sample at a time: a voice-like tone pattern, or
 * a beep at the start of each second when sync marks are on. read() turns each sample into one
 * frame of 8-bit unsigned or 16-bit little-endian bytes, with the same value in every channel.
 * Bytes of a frame cut by a short read wait in m_carry for the next call, so pieces of any size
 * join into one unbroken stream.
 */
#include "tools/recgen/Sound.h"

#include <algorithm>
#include <cmath>

namespace recgen
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
} // namespace

// Sample frames are floored before the multiply, so the total is always whole frames: 3000 ms at
// 8000 Hz, 16-bit mono gives 24000 frames, which is 48000 bytes.
PcmTrack::PcmTrack(const RecordingOptions& o)
    : m_rate(o.sampleRate), m_bits(o.bitsPerSample), m_channels(o.channels),
      m_blockAlign(o.channels * o.bitsPerSample / 8), m_beeps(o.syncMarks),
      m_totalBytes(int64_t(o.durationMs) * o.sampleRate / 1000 * m_blockAlign)
{
}

int64_t PcmTrack::bytesBefore(int frames, int fps) const
{
    // 45 video frames at 30 fps and 8000 Hz give 12000 sample frames, which is 24000 bytes at 2
    // bytes a frame; the result is capped at the whole stream.
    return std::min(m_totalBytes, int64_t(frames) * m_rate / fps * m_blockAlign);
}

// A voice-like pattern: a gliding 150-300 Hz tone in syllable-length bursts.
double PcmTrack::voice()
{
    const double t = static_cast<double>(m_sampleIndex) / m_rate;
    const double syllable = std::fmod(t, 0.25) / 0.25;
    const bool pause = std::fmod(t, 2.0) > 1.5;
    const double envelope = pause ? 0.0 : std::sin(kPi * syllable);
    const double freq = 150.0 + 150.0 * (0.5 + 0.5 * std::sin(2 * kPi * 0.7 * t));
    m_phase = std::fmod(m_phase + 2 * kPi * freq / m_rate, 2 * kPi);
    return envelope * (0.6 * std::sin(m_phase) + 0.25 * std::sin(2 * m_phase)) * 0.27;
}

double PcmTrack::nextSample()
{
    double v = 0.0;
    if (m_beeps) {
        // A cosine starts at its peak: the first sample of a beep is loud.
        const int64_t inSecond = m_sampleIndex % m_rate;
        // inSecond counts samples since the last whole second, so the beep fills only the first
        // kSyncBeepMs of each second.
        if (inSecond < int64_t(m_rate) * kSyncBeepMs / 1000)
            v = 0.5 * std::cos(2 * kPi * kSyncBeepHz * double(inSecond) / m_rate);
    } else {
        v = voice();
    }
    ++m_sampleIndex;
    return v;
}

void PcmTrack::read(size_t count, std::vector<uint8_t>& out)
{
    const size_t fromCarry = std::min(count, m_carry.size());
    out.insert(out.end(), m_carry.begin(), m_carry.begin() + fromCarry);
    m_carry.erase(m_carry.begin(), m_carry.begin() + fromCarry);
    count -= fromCarry;
    uint8_t frame[4];
    while (count > 0) {
        const double v = nextSample();
        for (int c = 0; c < m_channels; ++c) {
            if (m_bits == 8) {
                frame[c] = static_cast<uint8_t>(128 + std::lround(v * 127.0));
            } else {
                const auto s = static_cast<int16_t>(std::lround(v * 32767.0));
                frame[2 * c] = static_cast<uint8_t>(s & 0xFF);
                frame[2 * c + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
            }
        }
        const size_t n = std::min(count, static_cast<size_t>(m_blockAlign));
        out.insert(out.end(), frame, frame + n);
        // A full frame makes n equal blockAlign, which empties the carry. With 4-byte frames and a
        // count of 6, the second frame gives 2 bytes and keeps the other 2.
        m_carry.assign(frame + n, frame + m_blockAlign);
        count -= n;
    }
}

} // namespace recgen
