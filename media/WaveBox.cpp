/*
 * Feeds sound to an SDL device through a ring of fixed-size buffers. Play copies a block into the
 * next free buffer and waits while all are full. SDL's callback thread runs fill, which copies
 * whole sample frames out with the volume applied, frees finished buffers and wakes waiting
 * callers. One mutex guards the ring and the counters. fill also records which byte range the
 * device began playing and when, so heardBytes can estimate progress between callbacks. Close and
 * flush empty the ring.
 */
#include "media/WaveBox.h"

#include "media/Threading.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
// SDL's audio subsystem is started once for the whole process and left
// running; opening and closing devices is cheap after that.
bool initSdlAudio()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        // The engine only plays sound: Ctrl-C and SIGTERM stay with the
        // program instead of becoming SDL quit events nobody reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    });
    return ok;
}

// Device period of about 20 ms, as a power of two SDL is comfortable with.
Uint16 periodSamples(int sampleRate)
{
    int samples = 64;
    // Example: 44100 Hz gives 882 samples for 20 ms, so doubling from 64 stops at 512; at 8000 Hz
    // the limit is 160 and the result is 128.
    while (samples * 2 <= sampleRate / 50 && samples < 4096)
        samples *= 2;
    return static_cast<Uint16>(samples);
}

uint32_t monoGain(uint32_t leftRight)
{
    // The louder of the two 16-bit halves applies to every channel, since fill scales samples with
    // one gain.
    return std::max(leftRight & 0xFFFFu, leftRight >> 16);
}
} // namespace

uint32_t WaveVolumeForLevel(int level)
{
    if (level <= 0)
        return 0;
    // Level 100 gives 65535 in each half; level 50 gives 32767, since 50 times 655.35 is 32767.5,
    // truncated.
    const double scaled = std::min(std::trunc(level * 655.35), double(0xFFFF));
    const auto half = static_cast<uint32_t>(scaled);
    return half | (half << 16);
}

CWaveBox::CWaveBox() = default;

CWaveBox::~CWaveBox()
{
    Close();
}

bool CWaveBox::Open(uint32_t bitsPerSample, int sampleRate, int channels)
{
    if (m_device != 0)
        Close();
    const uint16_t bits = static_cast<uint16_t>(bitsPerSample);
    if ((bits != 8 && bits != 16) || sampleRate <= 0 || channels < 1 || channels > 2 ||
        !initSdlAudio()) {
        m_active = false;
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(channels);
    want.samples = periodSamples(sampleRate);
    want.callback = &CWaveBox::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        m_active = false;
        return false;
    }
    bool paused = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        resetBuffersLocked();
        m_bitsPerSample = bits;
        m_frameBytes = channels * bits / 8;
        m_bytesPerSecond = static_cast<int64_t>(sampleRate) * m_frameBytes;
        // The heard-byte counters go on from the total played so far, so the counts heardBytes
        // returns do not run backwards across a reopen.
        m_playingStart = m_playingEnd = m_filledStart = m_bytesPlayed.load();
        m_playingSinceNs = steadyNs();
        // have.silence is the byte SDL gives for silence in this format; fill pads a short period
        // with it.
        m_silence = have.silence;
        paused = m_paused;
        m_device = device;
        m_active = true;
    }
    // The device starts in the pause state last asked for, so a pause set before Open holds.
    SDL_PauseAudioDevice(device, paused ? 1 : 0);
    return true;
}

int CWaveBox::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_active is cleared under the lock before the notify, so a woken Play sees it and
        // returns without writing.
        m_active = false;
    }
    // Releases a Play that waits for a buffer.
    m_bufferFreed.notify_all();
    if (m_device != 0) {
        // Stops the callback thread; nothing is played after this returns.
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    resetBuffersLocked();
    return 1;
}

void CWaveBox::Play(const uint8_t* data, int count)
{
    if (!data || count <= 0)
        return;
    // A block larger than one buffer is cut to kBufferBytes, and the rest is not played.
    count = std::min(count, kBufferBytes);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bufferFreed.wait(lock, [this] { return !m_active.load() || m_freeBuffers > 0; });
    if (!m_active.load())
        return;
    Buffer& buffer = m_buffers[m_nextWrite];
    std::memcpy(buffer.data, data, static_cast<size_t>(count));
    buffer.length = count;
    buffer.consumed = 0;
    --m_freeBuffers;
    m_nextWrite = (m_nextWrite + 1) % kBufferCount;
}

void CWaveBox::setVolume(uint32_t leftRight)
{
    m_volume = leftRight;
}

void CWaveBox::setPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paused = paused;
    }
    if (m_device != 0)
        SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
}

void CWaveBox::flush()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        resetBuffersLocked();
    }
    m_bufferFreed.notify_all();
}

uint64_t CWaveBox::heardBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int64_t elapsedNs = std::max<int64_t>(steadyNs() - m_playingSinceNs, 0);
    // The nanoseconds are divided by 1000 first to keep the product in range; for example, 10 ms
    // at 176400 bytes a second gives 10000 * 176400 / 1000000 = 1764 bytes, capped at the period's
    // length.
    const auto advanced = static_cast<uint64_t>(elapsedNs / 1000 * m_bytesPerSecond / 1000000);
    return m_playingStart + std::min(m_playingEnd - m_playingStart, advanced);
}

int CWaveBox::freeBufferCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_freeBuffers;
}

void CWaveBox::setCompletionNotice(std::function<void()> notice)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notice = std::move(notice);
}

void CWaveBox::resetBuffersLocked()
{
    for (Buffer& buffer : m_buffers)
        buffer.length = buffer.consumed = 0;
    m_freeBuffers = kBufferCount;
    m_nextWrite = 0;
    m_nextPlay = 0;
}

void CWaveBox::audioCallback(void* self, uint8_t* stream, int len)
{
    static_cast<CWaveBox*>(self)->fill(stream, len);
}

void CWaveBox::fill(uint8_t* stream, int len)
{
    const uint32_t gain = monoGain(m_volume.load());
    int completed = 0;
    std::function<void()> notice;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The period filled last time starts playing now.
        m_playingStart = m_filledStart;
        // heardBytes moves from m_playingStart toward m_playingEnd by the time elapsed since
        // m_playingSinceNs.
        m_playingEnd = m_bytesPlayed.load();
        m_playingSinceNs = steadyNs();
        m_filledStart = m_playingEnd;
        while (len > 0 && m_freeBuffers < kBufferCount) {
            Buffer& buffer = m_buffers[m_nextPlay];
            int n = std::min(len, buffer.length - buffer.consumed);
            n -= n % m_frameBytes; // whole sample frames only
            if (n <= 0) {
                // A stray part of a frame at the end of a block: it cannot
                // be played, but it has been taken.
                m_bytesPlayed += static_cast<uint64_t>(buffer.length - buffer.consumed);
                buffer.consumed = buffer.length;
            } else {
                const uint8_t* src = buffer.data + buffer.consumed;
                if (gain >= 0xFFFFu) {
                    std::memcpy(stream, src, static_cast<size_t>(n));
                } else if (m_bitsPerSample == 16) {
                    for (int i = 0; i < n; i += 2) {
                        // Bytes are rebuilt little-endian and scaled by gain over 0xFFFF; for
                        // example, sample 1000 at gain 32767 becomes 499.
                        const int sample = static_cast<int16_t>(src[i] | (src[i + 1] << 8));
                        const int scaled =
                            static_cast<int>(sample * static_cast<int64_t>(gain) / 0xFFFF);
                        stream[i] = static_cast<uint8_t>(scaled & 0xFF);
                        stream[i + 1] = static_cast<uint8_t>((scaled >> 8) & 0xFF);
                    }
                } else {
                    for (int i = 0; i < n; ++i) {
                        // 8-bit samples are centred on 128 before scaling and shifted back after,
                        // so silence stays at 128.
                        const int sample = src[i] - 128;
                        stream[i] = static_cast<uint8_t>(
                            128 + static_cast<int>(sample * static_cast<int64_t>(gain) / 0xFFFF));
                    }
                }
                buffer.consumed += n;
                stream += n;
                len -= n;
                m_bytesPlayed += static_cast<uint64_t>(n);
            }
            if (buffer.consumed >= buffer.length) {
                buffer.length = buffer.consumed = 0;
                ++m_freeBuffers;
                m_nextPlay = (m_nextPlay + 1) % kBufferCount;
                ++completed;
            }
        }
        if (completed > 0)
            notice = m_notice;
    }
    // When the ring runs dry, the rest of the period is filled with the device's silence byte.
    if (len > 0)
        std::memset(stream, m_silence, static_cast<size_t>(len));
    if (completed > 0) {
        // Waiters are woken and notices called after the lock is released, so a notice can call
        // back into the box without waiting on its own lock.
        m_bufferFreed.notify_all();
        if (notice) {
            for (int i = 0; i < completed; ++i)
                notice();
        }
    }
}
