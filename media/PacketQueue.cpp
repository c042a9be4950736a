/*
 * Queues packets by appending payload bytes to one reused array and a size, channel and time entry
 * to a deque. takeOldest walks a head offset through the bytes in the same order as the entries,
 * so the two stay in step only while removals go through takeOldest or clear.
 */
#include "media/PacketQueue.h"

#include <cstring>

void PacketQueue::append(const uint8_t* data, int size, int channel, int64_t ptsMs)
{
    if (size < 0)
        size = 0;
    m_bytes.insert(m_bytes.end(), data, data + size);
    m_entries.push_back(Entry{size, channel, ptsMs});
}

bool PacketQueue::takeOldest(uint8_t* buffer, int capacity, int& size, int& channel, int64_t* ptsMs)
{
    if (m_entries.empty())
        return false;
    const Entry entry = m_entries.front();
    m_entries.pop_front();
    const uint8_t* payload = m_bytes.data() + m_head;
    // The head moves past the payload even when it does not fit, which is how an oversized packet
    // is dropped.
    m_head += static_cast<size_t>(entry.size);
    const bool fits = entry.size <= capacity;
    if (fits) {
        if (entry.size > 0)
            std::memcpy(buffer, payload, static_cast<size_t>(entry.size));
        size = entry.size;
        channel = entry.channel;
        if (ptsMs)
            *ptsMs = entry.ptsMs;
    }
    if (m_entries.empty()) {
        m_bytes.clear();
        m_head = 0;
    } else if (m_head > (1u << 20) && m_head * 2 > m_bytes.size()) {
        // Drop the consumed front now and then instead of on every packet.
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }
    return fits;
}

void PacketQueue::clear()
{
    m_bytes.clear();
    m_head = 0;
    m_entries.clear();
}
