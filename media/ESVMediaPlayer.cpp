#include "media/ESVMediaPlayer.h"

#include "media/FrameTarget.h"
#include "media/WaveBox.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Sizes beyond this are taken for a broken target rather than a pane.
constexpr int kMaxTargetSide = 16384;
} // namespace

CESVMediaPlayer::CESVMediaPlayer(VAudio* audio)
    : m_readBuffer(kReadBufferBytes + 1), m_decodeBuffer(kReadBufferBytes)
{
    if (audio) {
        m_audio = audio;
    } else {
        m_ownAudio = std::make_unique<CWaveBox>();
        m_audio = m_ownAudio.get();
    }
}

CESVMediaPlayer::~CESVMediaPlayer()
{
    Uninit();
}

bool CESVMediaPlayer::Init(FrameTarget* front, FrameTarget* rear)
{
    if (m_initialized)
        return true;
    m_targets[0] = front;
    m_targets[1] = rear;
    m_aviExtractor.Init();
    m_indexReader.Init();
    // Without a decoder nothing is drawn; that is not worth failing start-up.
    m_decoders[0].Open();
    m_decoders[1].Open();
    m_audio->Open(static_cast<uint32_t>(m_bitsPerSample), m_sampleRate);
    m_mediaSync.setAudio(m_audio);
    m_mediaSync.Start();
    m_thread.BeginThread(&CESVMediaPlayer::threadBody, this, 0, 0);
    m_initialized = true;
    return true;
}

void CESVMediaPlayer::Uninit()
{
    if (!m_initialized)
        return;
    m_initialized = false;
    m_running = false;
    m_mediaSync.wakeWaiters();
    m_idleWake.notify_all();
    m_thread.StopThread();
    // Closing the output first releases a hand-off that waits for a buffer.
    m_audio->Close();
    m_mediaSync.Stop();
    m_mediaSync.setAudio(nullptr);
    m_aviExtractor.Uninit();
    m_aviExtractor.Close();
    m_decoders[0].Close();
    m_decoders[1].Close();
}

void CESVMediaPlayer::setRunning(bool running)
{
    m_running = running;
    // The hand-off and the device hold while paused, so that Resume goes on
    // with the very sound that was stopped.
    m_mediaSync.setHold(!running);
    m_audio->setPaused(!running);
    m_mediaSync.wakeWaiters();
    if (running) {
        {
            std::lock_guard<std::mutex> lock(m_idleMutex);
        }
        m_idleWake.notify_all();
    }
}

bool CESVMediaPlayer::Open(const std::string& path, const MediaInfo* info)
{
    // Clearing the flag makes the worker leave its step, so the lock comes
    // free within one pass.
    m_running = false;
    m_mediaSync.wakeWaiters();
    {
        std::lock_guard<CSync> lock(m_lock);
        m_relativeSeek = 0;
        m_absoluteSeek = -1;
        m_durationMs = 0;
        m_currentFrame = 0;
        m_frameOffsets.reset();
        m_mediaSync.ClearPcm();
        m_audio->flush();
        if (m_aviExtractor.Open(path) == 0) {
            // Nothing of the previous file may be shown; the worker finds no
            // data at its next step and stops.
            m_aviExtractor.Close();
            m_frameRate[0] = 0;
            m_frameRate[1] = 0;
            ResetSync();
        } else {
            if (m_aviExtractor.hasAudio()) {
                const AviAudioFormat& format = m_aviExtractor.audioFormat();
                const int rate = static_cast<int>(format.samplesPerSec);
                const int bits = format.bitsPerSample;
                if (rate != m_sampleRate || bits != m_bitsPerSample) {
                    m_sampleRate = rate;
                    m_bitsPerSample = bits;
                    m_audio->Close();
                    m_audio->Open(static_cast<uint32_t>(bits), rate);
                }
            }
            m_fileHasAudio = m_aviExtractor.hasAudio();
            m_frameRate[0] = m_aviExtractor.GetFrameRate(0);
            m_frameRate[1] = m_aviExtractor.GetFrameRate(1);
            if (info) {
                const int rate = info->m_frameRate[0];
                if (rate != 0)
                    m_durationMs = static_cast<int>(static_cast<double>(info->m_frameCount[0]) /
                                                    rate * 1000.0);
                m_frameOffsets = info->m_frameOffsets;
            }
            ResetSync();
        }
    }
    setRunning(true);
    return true;
}

void CESVMediaPlayer::Close()
{
    m_running = false;
    m_mediaSync.wakeWaiters();
    std::lock_guard<CSync> lock(m_lock);
    m_state = kStateStopped;
    m_aviExtractor.Close();
    ResetSync();
    // A stopped player makes no more sound.
    m_mediaSync.ClearPcm();
    m_audio->flush();
}

bool CESVMediaPlayer::ReadIndex(const std::string& path, MediaInfo* info)
{
    if (!info)
        return false;
    return ReadMediaIndex(m_indexReader, path, *info);
}

bool CESVMediaPlayer::audioPending() const
{
    return !m_mediaSync.isIdle() || (m_audio->isActive() && m_audio->queuedBuffers() > 0);
}

int CESVMediaPlayer::frontRateForDivision() const
{
    const int rate = m_frameRate[0].load();
    return rate != 0 ? rate : 30;
}

int CESVMediaPlayer::GetPosition()
{
    return static_cast<int>(static_cast<int64_t>(m_currentFrame.load()) * 1000 /
                            frontRateForDivision());
}

bool CESVMediaPlayer::SeekTime(int timeMs)
{
    // Requests made while paused or stopped are dropped, as the worker would
    // drop them unseen.
    if (!m_running.load())
        return true;
    const int64_t frame = static_cast<int64_t>(std::max(timeMs, 0)) * m_frameRate[0].load() / 1000;
    m_absoluteSeek = static_cast<int>(std::min<int64_t>(frame, INT32_MAX));
    return true;
}

void CESVMediaPlayer::SkipBackward(int seconds)
{
    if (m_running.load())
        m_relativeSeek = -seconds * m_frameRate[0].load();
}

void CESVMediaPlayer::SkipForward(int seconds)
{
    if (m_running.load())
        m_relativeSeek = seconds * m_frameRate[0].load();
}

void CESVMediaPlayer::SetContrast(int channel, int value)
{
    channel = clampChannel(channel);
    m_contrast[channel] = std::clamp(static_cast<float>(value) / 10.0f + 1.0f, 0.01f, 2.0f);
    m_colorDirty[channel] = true;
}

void CESVMediaPlayer::SetBrightness(int channel, int value)
{
    channel = clampChannel(channel);
    m_brightness[channel] = static_cast<float>(value) / 10.0f;
    m_colorDirty[channel] = true;
}

void CESVMediaPlayer::SetMirror(int channel, bool on)
{
    m_mirror[clampChannel(channel)] = on;
}

void CESVMediaPlayer::SetTextCallback(void* context, TextLineCallback callback)
{
    std::lock_guard<CSync> lock(m_lock);
    m_textContext = context;
    m_textCallback = callback;
}

void CESVMediaPlayer::Pause()
{
    setRunning(false);
    m_relativeSeek = 0;
    m_absoluteSeek = -1;
}

void CESVMediaPlayer::Resume()
{
    setRunning(true);
}

bool CESVMediaPlayer::Capture(int channel, const std::string& path)
{
    if (m_state.load() == kStateStopped)
        return false;
    channel = clampChannel(channel);
    std::lock_guard<CSync> lock(m_lock);
    CFFMH264_Decoder& decoder = m_decoders[channel];
    applyColorAdjust();
    int width = 0;
    int height = 0;
    decoder.GetVideoSize(width, height);
    if (width <= 0 || height <= 0 || !decoder.hasPicture())
        return false;
    FrameImage image(width, height);
    uint8_t* pixels = image.mutableData();
    if (!pixels)
        return false;
    decoder.ConvertTo(pixels, image.widthStep(), width, height);
    return image.saveJpeg(path);
}

bool CESVMediaPlayer::threadBody(void* self)
{
    return static_cast<CESVMediaPlayer*>(self)->RunOnce();
}

bool CESVMediaPlayer::RunOnce()
{
    if (m_running.load()) {
        {
            std::lock_guard<CSync> lock(m_lock);
            // The state is set under the lock so that a Close in between
            // cannot be overwritten with "playing".
            if (Step()) {
                m_state = kStatePlaying;
            } else {
                m_state = kStateStopped;
                m_running = false;
            }
        }
        // Room for the UI thread to take the lock between steps.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
        int playing = kStatePlaying;
        m_state.compare_exchange_strong(playing, kStatePaused);
        std::unique_lock<std::mutex> lock(m_idleMutex);
        m_idleWake.wait_for(lock, std::chrono::milliseconds(10),
                            [this] { return m_running.load() || m_thread.stopRequested(); });
    }
    return true;
}

bool CESVMediaPlayer::endOfData(int64_t positionBefore) const
{
    if (!m_aviExtractor.isOpen())
        return true;
    // A chunk the reader had to skip (it did not fit the buffer) is not the
    // end as long as reading moved on and there is data list left.
    const int64_t now = m_aviExtractor.Tell();
    const int64_t end = std::min(m_aviExtractor.dataEnd(), m_aviExtractor.fileSize());
    return !(now > positionBefore && now < end);
}

bool CESVMediaPlayer::Step()
{
    while (m_running.load()) {
        applyColorAdjust();
        const int relative = m_relativeSeek.exchange(0);
        if (relative != 0)
            SeekFrame(m_currentFrame.load() + relative);
        const int absolute = m_absoluteSeek.exchange(-1);
        if (absolute >= 0)
            SeekFrame(absolute);

        char id[5] = {};
        int size = 0;
        const int64_t before = m_aviExtractor.isOpen() ? m_aviExtractor.Tell() : 0;
        const int64_t offset = m_aviExtractor.ParseMedia(id, m_readBuffer, size, kMaxChunkBytes);
        if (offset < 0) {
            if (!endOfData(before))
                continue;
            if (!showOnePacket())
                return false;
            continue;
        }
        if (offset == 0)
            continue;
        const uint8_t* payload = m_readBuffer.data();

        const ChunkClass chunk = classifyChunk(id);
        if (chunk.kind == ChunkKind::Video) {
            const bool rear = chunk.rear;
            if (m_waitKeyFrame) {
                // Dropped. The loop goes on under the lock; it still
                // leaves as soon as the running flag is cleared.
                if (rear || !IsKeyFrame(payload, size))
                    continue;
                m_packets.clear();
                m_queuedFrontCount = 0;
                m_buffering = true;
                m_waitKeyFrame = false;
            }
            if (!rear) {
                m_packets.append(payload, size, 0);
                ++m_queuedFrontCount;
                if (m_buffering) {
                    if (m_queuedFrontCount < kReserveFrames)
                        continue;
                    m_buffering = false;
                }
            } else {
                m_packets.append(payload, size, 1);
                if (m_buffering)
                    continue;
            }
            if (!showOnePacket())
                return false;
        } else if (chunk.kind == ChunkKind::Audio) {
            if (m_waitKeyFrame)
                continue;
            m_mediaSync.PushPcm(payload, size);
        } else if (chunk.kind == ChunkKind::Text) {
            m_readBuffer[static_cast<size_t>(size)] = 0;
            if (m_textCallback)
                m_textCallback(m_textContext, reinterpret_cast<const char*>(payload), size,
                               GetPosition());
            return true;
        } else {
            return true;
        }
    }
    return true;
}

void CESVMediaPlayer::finishSeekSound()
{
    // The sound read with a seek's reserve runs ahead of its first picture,
    // which would wait for most of it to be played. It is dropped instead,
    // down to what the device and WaitAudio hold in steady playback: the new
    // picture comes at once and the sound goes on from where it would be.
    m_seeking = false;
    m_mediaSync.TrimPcm(kSeekSoundBlocks);
    m_audio->flush();
    if (m_running.load())
        m_mediaSync.setHold(false);
}

bool CESVMediaPlayer::showOnePacket()
{
    int size = 0;
    int channel = 0;
    if (m_seeking)
        finishSeekSound();
    if (m_packets.isEmpty())
        return false;
    const size_t needed = static_cast<size_t>(m_packets.oldestSize());
    if (needed > m_decodeBuffer.size())
        m_decodeBuffer.resize(needed);
    if (!m_packets.takeOldest(m_decodeBuffer.data(), static_cast<int>(m_decodeBuffer.size()), size,
                              channel))
        return true;
    if (channel == 0) {
        if (m_queuedFrontCount > 0)
            --m_queuedFrontCount;
        pace(m_pacing[0], true);
        ++m_currentFrame;
    } else {
        pace(m_pacing[1], false);
    }
    present(channel, m_decodeBuffer.data(), size);
    return true;
}

void CESVMediaPlayer::pace(Pacing& pacing, bool waitForAudio)
{
    const int64_t now = steadyMs();
    if (!pacing.started) {
        pacing.started = true;
        pacing.lastShownMs = now;
    }
    const int interval = static_cast<int>(std::clamp<int64_t>(now - pacing.lastShownMs, 0, 60000));
    pacing.history[pacing.next] = interval;
    pacing.next = (pacing.next + 1) % 10;
    pacing.count = std::min(pacing.count + 1, 10);
    int sum = 0;
    for (int i = 0; i < pacing.count; ++i)
        sum += pacing.history[i];
    const int average = sum / pacing.count;
    // The interval leaves out the previous frame's own wait, so a frame
    // comes every period less the margin. The margin keeps the picture from
    // lagging the sound, which then holds it back (WaitAudio); without sound
    // to do that it would run fast, so the full period is waited.
    const bool soundPaces = m_fileHasAudio && m_audio->isActive();
    const int margin = soundPaces ? 5 : 0;
    const int wait = 1000 / frontRateForDivision() - average - margin;
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    if (waitForAudio)
        m_mediaSync.WaitAudio(m_running);
    pacing.lastShownMs = steadyMs();
}

void CESVMediaPlayer::present(int channel, const uint8_t* data, int size)
{
    FrameTarget* target = m_targets[channel];
    int width = 0;
    int height = 0;
    if (target)
        target->targetSize(width, height);
    if (width <= 0 || height <= 0 || width > kMaxTargetSide || height > kMaxTargetSide) {
        // Skipping a packet breaks the reference chain: resume at a key frame.
        m_decodeWait[channel] = true;
        return;
    }
    if (m_decodeWait[channel]) {
        if (!IsKeyFrame(data, size))
            return;
        m_decodeWait[channel] = false;
    }
    // Take turns among a few images: the one the UI still holds is left
    // alone, and one it has let go is reused without a new allocation.
    int& next = m_nextImage[channel];
    FrameImage& image = m_images[channel][next];
    next = (next + 1) % kImagesPerChannel;
    image.allocate(width, height);
    if (!DecodeToImage(m_decoders[channel], data, size, image))
        return;
    if (m_mirror[channel].load())
        MirrorImage(image);
    target->present(image);
}

void CESVMediaPlayer::applyColorAdjust()
{
    for (int channel = 0; channel < 2; ++channel) {
        if (m_colorDirty[channel].exchange(false)) {
            m_decoders[channel].SetBrightness(m_brightness[channel].load());
            m_decoders[channel].SetContrast(m_contrast[channel].load());
        }
    }
}

void CESVMediaPlayer::SeekFrame(int target)
{
    if (!m_frameOffsets || m_frameOffsets->empty())
        return;
    const int last = static_cast<int>(m_frameOffsets->size()) - 1;
    const int index = std::clamp(target, 0, last);
    m_currentFrame = index;
    m_aviExtractor.SeekTo((*m_frameOffsets)[static_cast<size_t>(index)] & 0x7FFFFFFFu);
    ResetSync();
    m_decoders[0].flush();
    m_decoders[1].flush();
    // Sound queued before the jump belongs to the old position; the new
    // sound waits in the queue until the reserve is full.
    m_seeking = true;
    m_mediaSync.setHold(true);
    m_mediaSync.ClearPcm();
    m_audio->flush();
}

void CESVMediaPlayer::ResetSync()
{
    m_waitKeyFrame = true;
    m_seeking = false;
    m_decodeWait[0] = true;
    m_decodeWait[1] = true;
    m_packets.clear();
    m_queuedFrontCount = 0;
    m_buffering = true;
}
