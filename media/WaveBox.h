#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Sound output as the player sees it: PCM blocks of whole sample frames
// handed over one at a time, the caller waiting while the device is full.
class VAudio
{
public:
    virtual ~VAudio() = default;
    // Opens the default output for interleaved PCM of the given format (8-bit
    // unsigned or 16-bit signed, 1 or 2 channels). False when no device
    // could be opened; the output then drops every block.
    virtual bool Open(uint32_t bitsPerSample, int sampleRate, int channels) = 0;
    // Stops the device and drops what it still holds; 1, or -1 on failure.
    virtual int Close() = 0;
    // Hands one block (at most one buffer's worth) to the device, waiting
    // for a free buffer. Returns at once when the output is inactive.
    virtual void Play(const uint8_t* data, int count) = 0;

    // Output gain as the system's wave volume: low 16 bits left, high 16
    // bits right, 0..0xFFFF each. Mono output follows the louder of the two.
    virtual void setVolume(uint32_t leftRight) = 0;
    virtual uint32_t volume() const = 0;
    // Holds the device (nothing is consumed) without dropping its buffers.
    virtual void setPaused(bool paused) = 0;
    // Drops the blocks the device holds, so what follows starts clean.
    virtual void flush() = 0;
    virtual bool isActive() const = 0;
    // Blocks handed over and not yet played out.
    virtual int queuedBuffers() const = 0;
    // Bytes of PCM the device has consumed since construction.
    virtual uint64_t bytesPlayed() const = 0;
    // Of those, the bytes the listener has heard by now: what the device
    // callback consumed, less what the device still holds, followed
    // between callbacks at the sample rate. Stands still while paused.
    virtual uint64_t heardBytes() const = 0;
};

// The wave volume (both halves) for a level of 0..100.
uint32_t WaveVolumeForLevel(int level);

// SDL2 output with two buffers of kBufferBytes. A buffer becomes free again
// when the device has consumed all of it (the completion notice); Play waits
// for that. SDL_AUDIODRIVER chooses the driver (dummy and disk serve tests).
class CWaveBox : public VAudio
{
public:
    static constexpr int kBufferBytes = 3840;
    static constexpr int kBufferCount = 2;

    CWaveBox();
    ~CWaveBox() override;
    CWaveBox(const CWaveBox&) = delete;
    CWaveBox& operator=(const CWaveBox&) = delete;

    bool Open(uint32_t bitsPerSample, int sampleRate, int channels) override;
    int Close() override;
    void Play(const uint8_t* data, int count) override;

    void setVolume(uint32_t leftRight) override;
    uint32_t volume() const override { return m_volume.load(); }
    void setPaused(bool paused) override;
    void flush() override;
    bool isActive() const override { return m_active.load(); }
    int queuedBuffers() const override { return kBufferCount - freeBufferCount(); }
    uint64_t bytesPlayed() const override { return m_bytesPlayed.load(); }
    uint64_t heardBytes() const override;

    int freeBufferCount() const;
    // Called on the audio thread each time a buffer has been played out.
    void setCompletionNotice(std::function<void()> notice);

private:
    static void audioCallback(void* self, uint8_t* stream, int len);
    void fill(uint8_t* stream, int len);
    void resetBuffersLocked();

    struct Buffer {
        uint8_t data[kBufferBytes];
        int length = 0;
        int consumed = 0;
    };

    uint32_t m_device = 0; // SDL_AudioDeviceID, 0 = none
    int m_bitsPerSample = 16;
    int m_frameBytes = 2; // one sample of every channel
    uint8_t m_silence = 0;

    mutable std::mutex m_mutex; // guards everything below up to m_notice
    std::condition_variable m_bufferFreed;
    Buffer m_buffers[kBufferCount];
    int m_freeBuffers = kBufferCount;
    int m_nextWrite = 0; // buffer Play fills next
    int m_nextPlay = 0;  // buffer the device reads next
    bool m_paused = false;
    std::function<void()> m_notice;
    // The device plays a period one period after the callback filled it:
    // the period being heard is [m_playingStart, m_playingEnd) since
    // m_playingSinceNs, and the one just filled starts at m_filledStart.
    uint64_t m_playingStart = 0;
    uint64_t m_playingEnd = 0;
    uint64_t m_filledStart = 0;
    int64_t m_playingSinceNs = 0;
    int64_t m_bytesPerSecond = 16000;

    std::atomic<bool> m_active{false};
    std::atomic<uint32_t> m_volume{0xFFFFFFFFu};
    std::atomic<uint64_t> m_bytesPlayed{0};
};
