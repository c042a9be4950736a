/*
 * Keeps a sliding window of the latest sound bytes together with the stream offset of its first
 * byte. append extends the window, or restarts it on a gap. from rebuilds the stream from an
 * earlier offset and pads the part no longer kept with silence.
 */
#include "media/RecentSound.h"

#include <algorithm>

void RecentSound::setFormat(int64_t capacityBytes, int frameBytes)
{
    m_capacity = std::max<int64_t>(capacityBytes, 0);
    m_frameBytes = std::max(frameBytes, 1);
    restartAt(0);
}

void RecentSound::restartAt(int64_t streamOffset)
{
    m_bytes.clear();
    m_startOffset = streamOffset;
}

void RecentSound::append(int64_t streamOffset, const uint8_t* data, int size)
{
    if (size <= 0)
        return;
    if (streamOffset != endOffset())
        restartAt(streamOffset);
    m_bytes.insert(m_bytes.end(), data, data + size);
    // Trimmed in large steps, so that each byte is moved about once.
    const auto size64 = static_cast<int64_t>(m_bytes.size());
    // Trimming only past twice the capacity keeps between one and two capacities; for example,
    // capacity 1000 with 2100 bytes drops 1100, leaving 1000.
    if (size64 > 2 * m_capacity) {
        const int64_t drop = size64 - m_capacity;
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + drop);
        m_startOffset += drop;
    }
}

std::vector<uint8_t> RecentSound::from(int64_t offset, uint8_t silence) const
{
    const int64_t end = endOffset();
    if (offset >= end)
        return {};
    int64_t gap = std::max<int64_t>(m_startOffset - offset, 0);
    if (gap > m_capacity) {
        // Less silence by whole frames keeps every sample whole.
        const int64_t excess = gap - m_capacity;
        // Example: capacity 1000, frames of 4 bytes, gap 1003: the excess 3 rounds up to one
        // frame, leaving 999 bytes of silence, so the output stays on offset's frame grid.
        gap = std::max<int64_t>(gap - (excess + m_frameBytes - 1) / m_frameBytes * m_frameBytes, 0);
    }
    const int64_t first = std::max(offset, m_startOffset) - m_startOffset;
    std::vector<uint8_t> out(static_cast<size_t>(gap), silence);
    out.insert(out.end(), m_bytes.begin() + first, m_bytes.end());
    return out;
}
