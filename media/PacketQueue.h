#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// First-in first-out reserve of compressed video packets, both channels
// mixed in file order. Payloads sit back to back in one byte array that is
// reused, so steady playback does not allocate.
class PacketQueue
{
public:
    // ptsMs: when the packet's picture is due, in ms of the recording.
    void append(const uint8_t* data, int size, int channel, int64_t ptsMs = 0);
    // Copies the oldest packet into buffer (capacity bytes) and removes it.
    // False when the queue is empty or the packet does not fit (it is then
    // dropped).
    bool takeOldest(uint8_t* buffer, int capacity, int& size, int& channel,
                    int64_t* ptsMs = nullptr);
    void clear();

    // Payload bytes of the oldest packet, 0 when there is none.
    int oldestSize() const { return m_entries.empty() ? 0 : m_entries.front().size; }
    bool isEmpty() const { return m_entries.empty(); }
    int count() const { return static_cast<int>(m_entries.size()); }
    size_t bytesQueued() const { return m_bytes.size() - m_head; }

private:
    struct Entry {
        int size;
        int channel;
        int64_t ptsMs;
    };
    std::vector<uint8_t> m_bytes;
    size_t m_head = 0; // start of the oldest payload in m_bytes
    std::deque<Entry> m_entries;
};
