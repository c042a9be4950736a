#pragma once

#include <cstdint>
#include <mutex>

// The time the pictures follow, in ms of the recording. With sound it is the
// sound the device has really played, counted from the first sound queued
// after an open or a seek; without sound, or while the sound stands still
// although playback runs (the sound ran out, the device stopped taking it),
// it is the steady clock. Away from normal speed nothing is heard and the
// steady clock, run at that speed, is the time. Safe to use from the UI
// thread and the worker.
class PlaybackClock
{
public:
    // Sound that has not moved for this long while playing hands the time
    // over to the steady clock until it moves again.
    static constexpr int64_t kStallNs = 250'000'000;

    // Starts a stretch of playback (an open or a seek). soundMaster: the
    // recording has sound and the device is open; it is ignored away from
    // normal speed. heardOrigin: the device's heard-byte count at which the
    // stretch's first sound will be heard.
    void restart(int64_t nowNs, bool soundMaster, uint64_t heardOrigin, int64_t bytesPerSecond);
    // The first sound queued in this stretch is at originMs of the recording.
    void setSoundOrigin(int64_t nowNs, int64_t originMs);
    void setPaused(int64_t nowNs, bool paused);
    // Starts the steady clock at ms unless the time is already known: the
    // first picture of a stretch without sound sets the time.
    void anchor(int64_t nowNs, int64_t ms);
    // The time now, given what the device has let be heard; false while it
    // is not known yet (the sound of the stretch has not started, or no
    // picture has anchored the steady clock).
    bool nowMs(int64_t nowNs, uint64_t heardBytes, int64_t& ms);
    // Goes on from the time now at speed times the steady pace (or, when the
    // time is not known yet, starts with the next picture), without the
    // sound: back at 1x the player starts a new stretch of sound.
    void setSpeed(int64_t nowNs, uint64_t heardBytes, double speed);

private:
    bool nowMsLocked(int64_t nowNs, uint64_t heardBytes, int64_t& ms);
    bool steadyNowLocked(int64_t nowNs, int64_t& ms) const;

    std::mutex m_mutex;
    bool m_soundMaster = false;
    bool m_haveSoundOrigin = false;
    int64_t m_soundOriginMs = 0;
    uint64_t m_heardOrigin = 0;
    int64_t m_bytesPerSecond = 1;
    uint64_t m_lastHeard = 0;
    int64_t m_lastMoveNs = 0;
    bool m_stalled = false;

    bool m_paused = false;
    double m_speed = 1.0;
    bool m_steadyAnchored = false;
    int64_t m_anchorMs = 0;
    int64_t m_anchorNs = 0;
    int64_t m_pausedAtNs = 0;
};
