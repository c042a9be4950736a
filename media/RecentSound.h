#pragma once

#include <cstdint>
#include <vector>

// The last seconds of the sound stream as it was read, with where they
// stand in the stream. Sound read while nothing is heard (away from normal
// speed) is kept here, so that sound can start again from the moment the
// picture is at rather than from where reading has got to.
class RecentSound
{
public:
    // Keeps at least capacityBytes of a stream of frameBytes sample frames;
    // clears what was kept.
    void setFormat(int64_t capacityBytes, int frameBytes);
    // Forgets what was kept; the next bytes are expected at streamOffset.
    void restartAt(int64_t streamOffset);
    // size bytes read at streamOffset. Bytes that do not follow the ones
    // kept (a seek) start the history afresh.
    void append(int64_t streamOffset, const uint8_t* data, int size);
    // The stream offset after the last byte kept.
    int64_t endOffset() const { return m_startOffset + static_cast<int64_t>(m_bytes.size()); }
    // The stream from offset to the last byte kept; what was not kept before
    // the first byte is silence, of at most the capacity and whole frames.
    std::vector<uint8_t> from(int64_t offset, uint8_t silence) const;

private:
    int64_t m_capacity = 0;
    int m_frameBytes = 1;
    int64_t m_startOffset = 0;
    std::vector<uint8_t> m_bytes;
};
