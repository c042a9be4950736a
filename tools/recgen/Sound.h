#pragma once

// The sound of a generated recording as one PCM byte stream in the format
// the options ask for, handed out in pieces of any size.

#include "tools/recgen/RecordingWriter.h"

#include <cstdint>
#include <vector>

namespace recgen
{

class PcmTrack
{
public:
    explicit PcmTrack(const RecordingOptions& options);

    int blockAlign() const { return m_blockAlign; }
    int64_t byteRate() const { return int64_t(m_rate) * m_blockAlign; }
    // The whole stream: the recording's duration of sample frames.
    int64_t totalBytes() const { return m_totalBytes; }
    // Bytes of the stream that cover the first frames/fps seconds.
    int64_t bytesBefore(int frames, int fps) const;

    // Appends the next count bytes of the stream to out.
    void read(size_t count, std::vector<uint8_t>& out);

private:
    double nextSample();
    double voice();

    int m_rate;
    int m_bits;
    int m_channels;
    int m_blockAlign;
    bool m_beeps;
    int64_t m_totalBytes;
    int64_t m_sampleIndex = 0;
    double m_phase = 0.0;
    // Bytes of the last sample frame that the previous piece cut through.
    std::vector<uint8_t> m_carry;
};

} // namespace recgen
