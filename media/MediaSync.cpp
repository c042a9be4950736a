/*
 * Pushed bytes are cut into whole sample frames and queued in packets of up to kPacketBytes. The
 * worker waits on m_changed, copies the oldest packet into m_output under the mutex, and plays it
 * with the lock released, marking it in flight meanwhile. Every state change notifies m_changed,
 * so the worker, ClearPcm and other waiters all see it. setFrameBytes discards whatever is queued,
 * so it belongs before pushing.
 */
#include "media/MediaSync.h"

#include "media/WaveBox.h"

#include <algorithm>
#include <chrono>
#include <cstring>

CMediaSync::CMediaSync() = default;

CMediaSync::~CMediaSync()
{
    Stop();
}

void CMediaSync::setAudio(VAudio* audio)
{
    m_audio = audio;
}

bool CMediaSync::Start()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared so that a Start after Stop does not see the old stop request.
        m_stopping = false;
    }
    m_thread.BeginThread(&CMediaSync::threadBody, this, 0, 0);
    return true;
}

void CMediaSync::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.StopThread();
}

void CMediaSync::setFrameBytes(int bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_partial holds 4 bytes, so a frame size of 6 becomes 4 and 0 becomes 1. Queued packets
        // were cut to the old size, hence the clear.
        m_frameBytes = std::clamp(bytes, 1, static_cast<int>(sizeof m_partial));
        m_queue.clear();
        m_partialBytes = 0;
    }
    m_changed.notify_all();
}

void CMediaSync::appendLocked(const uint8_t* data, int length)
{
    // Packets hold whole frames: kPacketBytes is a multiple of every frame
    // size, so only the newest packet can be short.
    while (length > 0) {
        // Example: the newest packet holds 3000 bytes and 1000 arrive, so 840 top it up to 3840
        // and a new packet takes the other 160.
        if (m_queue.empty() || m_queue.back().length == kPacketBytes)
            m_queue.emplace_back();
        PcmPacket& packet = m_queue.back();
        const int n = std::min(length, kPacketBytes - packet.length);
        std::memcpy(packet.data + packet.length, data, static_cast<size_t>(n));
        packet.length += n;
        data += n;
        length -= n;
    }
}

bool CMediaSync::PushPcm(const uint8_t* data, int length)
{
    if (!data || length <= 0)
        return true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Completes the frame begun by an earlier push. With 4-byte frames and 2 bytes held, a
        // 3-byte push uses 2 here, queues the frame and leaves 1 for below.
        if (m_partialBytes > 0) {
            const int n = std::min(length, m_frameBytes - m_partialBytes);
            std::memcpy(m_partial + m_partialBytes, data, static_cast<size_t>(n));
            m_partialBytes += n;
            data += n;
            length -= n;
            // Still short of a frame: all input was absorbed, nothing new is queued and no wake-up
            // is needed.
            if (m_partialBytes < m_frameBytes)
                return true;
            appendLocked(m_partial, m_frameBytes);
            m_partialBytes = 0;
        }
        // Example: 10 bytes at 4 bytes a frame queue 8 and keep 2 in m_partial.
        const int whole = length - length % m_frameBytes;
        appendLocked(data, whole);
        m_partialBytes = length - whole;
        std::memcpy(m_partial, data + whole, static_cast<size_t>(m_partialBytes));
    }
    m_changed.notify_all();
    return true;
}

bool CMediaSync::PopPcm(uint8_t* buffer, int& length)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queue.empty())
            return false;
        const PcmPacket& packet = m_queue.front();
        // buffer must hold kPacketBytes, the largest packet length.
        std::memcpy(buffer, packet.data, static_cast<size_t>(packet.length));
        length = packet.length;
        m_queue.pop_front();
    }
    m_changed.notify_all();
    return true;
}

void CMediaSync::ClearPcm()
{
    VAudio* audio = m_audio.load();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_queue.clear();
    m_partialBytes = 0;
    // A packet the worker has taken may be waiting for a free buffer: free
    // them so that it lands, then drop it with the rest.
    if (audio)
        audio->flush();
    // Waits until the worker's packet has reached the output; a stop also ends the wait, so a
    // stopping worker cannot hang this call.
    m_changed.wait(lock, [this] { return !m_inFlight || m_stopping; });
    lock.unlock();
    m_changed.notify_all();
    // This second flush removes the packet that landed after the first one.
    if (audio)
        audio->flush();
}

void CMediaSync::setHold(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = hold;
    }
    m_changed.notify_all();
}

int CMediaSync::queuedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_queue.size());
}

bool CMediaSync::isIdle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.empty() && !m_inFlight;
}

bool CMediaSync::threadBody(void* self)
{
    return static_cast<CMediaSync*>(self)->runOnce();
}

bool CMediaSync::runOnce()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The timeout only bounds how long a stop request can go unseen.
        m_changed.wait_for(lock, std::chrono::milliseconds(100),
                           [this] { return m_stopping || (!m_hold && !m_queue.empty()); });
        // A stop wins over queued data; packets still queued are not played.
        if (m_stopping)
            return false;
        // Timed out, or held: nothing to play this round.
        if (m_hold || m_queue.empty())
            return true;
        const PcmPacket& packet = m_queue.front();
        // Copying into m_output lets the packet leave the queue before unlocking, so PushPcm and
        // ClearPcm never touch the bytes being played.
        std::memcpy(m_output.data, packet.data, static_cast<size_t>(packet.length));
        m_output.length = packet.length;
        m_queue.pop_front();
        // Stays set until Play returns, so ClearPcm waits and isIdle reports busy meanwhile.
        m_inFlight = true;
    }
    m_changed.notify_all();
    // The lock is not held while playing: Play may wait for the device.
    if (VAudio* audio = m_audio.load())
        audio->Play(m_output.data, m_output.length);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inFlight = false;
    }
    m_changed.notify_all();
    return true;
}
