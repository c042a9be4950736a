#pragma once

#include "media/Threading.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class VAudio;

// The audio hand-off: the play loop pushes the sound stream's bytes as it
// reads them, and the "MediaSync" worker passes them to the audio output at
// the device's pace, in packets of whole sample frames. Every byte pushed is
// passed on in order; a part of a frame waits for the rest of it.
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

    // Bytes of one sample frame of the stream (all channels); packets are
    // whole frames. Clears the queue.
    void setFrameBytes(int bytes);
    // Queues data after what was pushed before, filling the newest packet
    // up to kPacketBytes before starting another.
    bool PushPcm(const uint8_t* data, int length);
    // Takes the oldest packet; false when the queue is empty.
    bool PopPcm(uint8_t* buffer, int& length);
    // Drops everything not yet played: the queue, a packet on its way and
    // what the output holds. Returns once nothing old can reach the output.
    void ClearPcm();
    // Stops passing blocks on (the queue keeps them) until released.
    void setHold(bool hold);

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
    int m_frameBytes = 1;
    // The start of a frame that has not come whole yet.
    uint8_t m_partial[4] = {};
    int m_partialBytes = 0;

    void appendLocked(const uint8_t* data, int length);
};
