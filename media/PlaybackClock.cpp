/*
 * Keeps the recording time two ways under one mutex: from the device's heard-byte count past the
 * stretch's origin, or from a steady anchor of a recording ms and a nanosecond moment, scaled by
 * speed. restart begins a stretch and setSoundOrigin places its sound in the recording. Each nowMs
 * call checks whether the heard count has moved: after kStallNs without movement it switches to
 * the steady anchor, and new movement switches it back. setSpeed turns sound mastering off until
 * the next restart.
 */
#include "media/PlaybackClock.h"

void PlaybackClock::restart(int64_t nowNs, bool soundMaster, uint64_t heardOrigin,
                            int64_t bytesPerSecond)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_soundMaster = soundMaster && bytesPerSecond > 0 && m_speed == 1.0;
    m_haveSoundOrigin = false;
    m_heardOrigin = heardOrigin;
    // A byte rate of 1 keeps the division in nowMsLocked from dividing by zero.
    m_bytesPerSecond = bytesPerSecond > 0 ? bytesPerSecond : 1;
    m_lastHeard = heardOrigin;
    m_lastMoveNs = nowNs;
    m_stalled = false;
    m_steadyAnchored = false;
    m_pausedAtNs = nowNs;
}

void PlaybackClock::setSoundOrigin(int64_t nowNs, int64_t originMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_haveSoundOrigin = true;
    m_soundOriginMs = originMs;
    m_lastMoveNs = nowNs;
}

void PlaybackClock::setPaused(int64_t nowNs, bool paused)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused) {
        m_pausedAtNs = nowNs;
    } else {
        // The steady clock goes on from where it stood, and sound that
        // stood still while paused has not stalled.
        m_anchorNs += nowNs - m_pausedAtNs;
        m_lastMoveNs = nowNs;
    }
}

void PlaybackClock::anchor(int64_t nowNs, int64_t ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_steadyAnchored || (m_soundMaster && !m_stalled))
        return;
    m_steadyAnchored = true;
    m_anchorMs = ms;
    m_anchorNs = nowNs;
    m_pausedAtNs = nowNs;
}

bool PlaybackClock::steadyNowLocked(int64_t nowNs, int64_t& ms) const
{
    if (!m_steadyAnchored)
        return false;
    const int64_t at = m_paused ? m_pausedAtNs : nowNs;
    ms = m_anchorMs + static_cast<int64_t>(static_cast<double>(at - m_anchorNs) * m_speed / 1e6);
    return true;
}

bool PlaybackClock::nowMs(int64_t nowNs, uint64_t heardBytes, int64_t& ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return nowMsLocked(nowNs, heardBytes, ms);
}

bool PlaybackClock::nowMsLocked(int64_t nowNs, uint64_t heardBytes, int64_t& ms)
{
    if (!m_soundMaster)
        return steadyNowLocked(nowNs, ms);
    if (heardBytes != m_lastHeard) {
        m_lastHeard = heardBytes;
        m_lastMoveNs = nowNs;
        m_stalled = false;
        m_steadyAnchored = false;
    }
    const auto heard = static_cast<int64_t>(heardBytes - m_heardOrigin);
    // Example: 88200 bytes heard past the origin at 176400 bytes a second, with an origin of 5000
    // ms, gives 5000 + 500 = 5500 ms.
    const int64_t soundMs = m_soundOriginMs + heard * 1000 / m_bytesPerSecond;
    if (!m_stalled && !m_paused && nowNs - m_lastMoveNs > kStallNs) {
        // Go on from here at the steady pace; a picture anchors the clock
        // when the sound never started.
        m_stalled = true;
        if (m_haveSoundOrigin) {
            m_steadyAnchored = true;
            m_anchorMs = soundMs;
            m_anchorNs = nowNs;
        }
    }
    if (m_stalled)
        return steadyNowLocked(nowNs, ms);
    if (!m_haveSoundOrigin)
        return false;
    ms = soundMs;
    return true;
}

void PlaybackClock::setSpeed(int64_t nowNs, uint64_t heardBytes, double speed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int64_t ms = 0;
    m_steadyAnchored = nowMsLocked(nowNs, heardBytes, ms);
    m_anchorMs = ms;
    m_anchorNs = nowNs;
    m_pausedAtNs = nowNs;
    m_speed = speed;
    m_soundMaster = false;
    m_stalled = false;
}
