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

bool CMediaSync::PushPcm(const uint8_t* data, int length)
{
    if (!data || length <= 0)
        return true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        PcmPacket& packet = m_queue.emplace_back();
        packet.length = std::min(length, kPacketBytes);
        std::memcpy(packet.data, data, static_cast<size_t>(packet.length));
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
        std::memcpy(buffer, packet.data, static_cast<size_t>(packet.length));
        length = packet.length;
        m_queue.pop_front();
    }
    m_changed.notify_all();
    return true;
}

void CMediaSync::WaitAudio(const std::atomic<bool>& keepWaiting)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_queue.size() < 2 || !keepWaiting.load() || m_stopping; });
}

void CMediaSync::ClearPcm()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
    }
    m_changed.notify_all();
}

void CMediaSync::TrimPcm(int keep)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (static_cast<int>(m_queue.size()) > std::max(keep, 0))
            m_queue.pop_front();
    }
    m_changed.notify_all();
}

void CMediaSync::setHold(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = hold;
    }
    m_changed.notify_all();
}

void CMediaSync::wakeWaiters()
{
    // Taking the lock orders the caller's flag change before the waiters'
    // next look at it, so no wake-up is lost.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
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
        if (m_stopping)
            return false;
        if (m_hold || m_queue.empty())
            return true;
        const PcmPacket& packet = m_queue.front();
        std::memcpy(m_output.data, packet.data, static_cast<size_t>(packet.length));
        m_output.length = packet.length;
        m_queue.pop_front();
        m_inFlight = true;
    }
    m_changed.notify_all();
    // The lock is not held while playing: Play may wait for the device.
    if (VAudio* audio = m_audio.load())
        audio->Play(m_output.data, m_output.length);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inFlight = false;
    return true;
}
