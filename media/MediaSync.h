#pragma once

#include "media/Threading.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class VAudio;

// The audio hand-off: the play loop pushes PCM blocks as it reads them, and
// the "MediaSync" worker passes them to the audio output at the device's
// pace. The play loop holds each front frame back until the queue has
// drained to one block, which keeps the picture in step with the sound.
class CMediaSync
{
public:
    static constexpr int kPacketBytes = 3840;

    CMediaSync();
    virtual ~CMediaSync();
    CMediaSync(const CMediaSync&) = delete;
    CMediaSync& operator=(const CMediaSync&) = delete;

    void setAudio(VAudio* audio);
    bool Start();
    void Stop();

    // Queues the first kPacketBytes of data (longer blocks are cut).
    bool PushPcm(const uint8_t* data, int length);
    // Takes the oldest block; false when the queue is empty.
    bool PopPcm(uint8_t* buffer, int& length);
    // Returns once at most one block is queued, or as soon as keepWaiting
    // turns false (wakeWaiters must follow such a change).
    void WaitAudio(const std::atomic<bool>& keepWaiting);
    void ClearPcm();
    // Drops all but the newest `keep` blocks.
    void TrimPcm(int keep);
    // Stops passing blocks on (the queue keeps them) until released.
    void setHold(bool hold);
    // Makes WaitAudio look at its flag again.
    void wakeWaiters();

    int queuedCount() const;
    // True when no block is queued or on its way to the output.
    bool isIdle() const;

private:
    static bool threadBody(void* self);
    bool runOnce();

    struct PcmPacket {
        uint8_t data[kPacketBytes];
        int length = 0;
    };

    std::atomic<VAudio*> m_audio{nullptr};
    CSingleThread m_thread{"MediaSync"};
    mutable std::mutex m_mutex; // guards the queue and m_hold
    std::condition_variable m_changed;
    std::deque<PcmPacket> m_queue;
    bool m_hold = false;
    bool m_stopping = false;
    bool m_inFlight = false; // a block taken and not yet given to the output
    PcmPacket m_output;
};
