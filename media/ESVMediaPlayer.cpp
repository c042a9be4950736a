#include "media/ESVMediaPlayer.h"

#include "media/FrameTarget.h"
#include "media/WaveBox.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
int periodMs(int frameRate)
{
    return 1000 / (frameRate > 0 ? frameRate : 30);
}

int64_t frameTimeMs(int64_t index, int frameRate)
{
    return index * 1000 / (frameRate > 0 ? frameRate : 30);
}

// The longest a waiting worker goes without looking at its flags.
constexpr int64_t kWaitSliceMs = 5;

// Sizes beyond this are taken for a broken target rather than a pane.
constexpr int kMaxTargetSide = 16384;

// Reading runs ahead of the pictures by the reserve, well under a second
// even at 4x; the sound kept for going back to 1x covers that with room.
constexpr int64_t kRecentSoundSeconds = 4;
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
    m_audio->Open(static_cast<uint32_t>(m_bitsPerSample), m_sampleRate, m_channels);
    m_mediaSync.setAudio(m_audio);
    m_mediaSync.setFrameBytes(m_channels * m_bitsPerSample / 8);
    m_mediaSync.Start();
    m_thread.BeginThread(&CESVMediaPlayer::threadBody, this, 0, 0);
    m_next.start();
    m_initialized = true;
    return true;
}

void CESVMediaPlayer::Uninit()
{
    if (!m_initialized)
        return;
    m_initialized = false;
    m_running = false;
    m_idleWake.notify_all();
    m_thread.StopThread();
    m_next.stop();
    // Closing the output first releases a hand-off that waits for a buffer.
    m_audio->Close();
    m_mediaSync.Stop();
    m_mediaSync.setAudio(nullptr);
    m_aviExtractor.Uninit();
    m_aviExtractor.Close();
    m_decoders[0].Close();
    m_decoders[1].Close();
    forgetSteps();
}

void CESVMediaPlayer::setRunning(bool running)
{
    m_running = running;
    // The hand-off and the device hold while paused, so that Resume goes on
    // with the very sound that was stopped; the clock stands with them.
    m_clock.setPaused(steadyNs(), !running);
    m_mediaSync.setHold(!running);
    m_audio->setPaused(!running);
    {
        std::lock_guard<std::mutex> lock(m_idleMutex);
    }
    m_idleWake.notify_all();
}

std::unique_lock<CSync> CESVMediaPlayer::lockForCaller()
{
    // The worker's passes behind the picture give way (a mutex may hand
    // itself back to the thread that let go of it, pass after pass).
    ++m_callersWaiting;
    std::unique_lock<CSync> lock(m_lock);
    --m_callersWaiting;
    return lock;
}

bool CESVMediaPlayer::Open(const std::string& path, const MediaInfo* info)
{
    // Clearing the flag makes the worker leave its step or its wait, so the
    // lock comes free within one pass.
    m_running = false;
    m_idleWake.notify_all();
    {
        const auto lock = lockForCaller();
        ++m_generation;
        leaveNext();
        m_relativeSeek = 0;
        m_absoluteSeek = -1;
        m_durationMs = 0;
        m_currentFrame = 0;
        m_frameOffsets.reset();
        m_soundBytesBefore.reset();
        m_rearFramesBefore.reset();
        m_mediaSync.ClearPcm();
        if (m_aviExtractor.Open(path) == 0) {
            // Nothing of the previous file may be shown; the worker finds no
            // data at its next step and stops.
            m_aviExtractor.Close();
            m_frameRate[0] = 0;
            m_frameRate[1] = 0;
            m_fileHasAudio = false;
            m_next.setPlaying({}, {});
        } else {
            openSoundFor(m_aviExtractor);
            m_frameRate[0] = m_aviExtractor.GetFrameRate(0);
            m_frameRate[1] = m_aviExtractor.GetFrameRate(1);
            if (info)
                setDurationFrom(*info);
            m_next.setPlaying(path, StreamLayout::of(m_aviExtractor));
        }
        ResetSync();
        m_frontIndex = 0;
        m_rearIndex = 0;
        m_soundStreamBytes = 0;
        restartClock();
    }
    setRunning(true);
    return true;
}

void CESVMediaPlayer::setDurationFrom(const MediaInfo& info)
{
    // The index's length and its tables for seeks.
    const int rate = info.m_frameRate[0];
    m_durationMs =
        rate != 0 ? static_cast<int>(static_cast<double>(info.m_frameCount[0]) / rate * 1000.0) : 0;
    m_frameOffsets = info.m_frameOffsets;
    m_soundBytesBefore = info.m_soundBytesBefore;
    m_rearFramesBefore = info.m_rearFramesBefore;
}

void CESVMediaPlayer::openSoundFor(const CAVIExtractor& reader)
{
    m_fileHasAudio = reader.hasAudio();
    if (!m_fileHasAudio)
        return;
    const AviAudioFormat& format = reader.audioFormat();
    const int rate = static_cast<int>(format.samplesPerSec);
    const int bits = format.bitsPerSample;
    const int channels = format.channels;
    if (rate != m_sampleRate || bits != m_bitsPerSample || channels != m_channels) {
        m_sampleRate = rate;
        m_bitsPerSample = bits;
        m_channels = channels;
        m_audio->Close();
        m_audio->Open(static_cast<uint32_t>(bits), rate, channels);
    }
    m_soundFrameBytes = std::max(1, channels * bits / 8);
    m_soundBytesPerSecond = static_cast<int64_t>(std::max(rate, 0)) * m_soundFrameBytes;
    m_mediaSync.setFrameBytes(m_soundFrameBytes);
    m_recentSound.setFormat(kRecentSoundSeconds * m_soundBytesPerSecond, m_soundFrameBytes);
}

void CESVMediaPlayer::Close()
{
    m_running = false;
    m_idleWake.notify_all();
    const auto lock = lockForCaller();
    ++m_generation;
    m_state = kStateStopped;
    leaveNext();
    m_next.setPlaying({}, {});
    m_aviExtractor.Close();
    ResetSync();
    // A stopped player makes no more sound.
    m_mediaSync.ClearPcm();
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
    // Quick skips add up, as the worker takes them all at its next pass.
    if (m_running.load())
        m_relativeSeek -= seconds * m_frameRate[0].load();
}

void CESVMediaPlayer::SkipForward(int seconds)
{
    if (m_running.load())
        m_relativeSeek += seconds * m_frameRate[0].load();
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

void CESVMediaPlayer::setSwitchCallback(void* context, SwitchCallback callback)
{
    std::lock_guard<CSync> lock(m_lock);
    m_switchContext = context;
    m_switchCallback = callback;
}

bool CESVMediaPlayer::queueNext(const std::string& path)
{
    return m_next.request(path, m_generation.load());
}

void CESVMediaPlayer::Pause()
{
    // A pause is often followed by steps back: the worker gets them ready.
    m_keepBehindFromNs = steadyNs() + int64_t(kKeepBehindAfterPauseMs) * 1000000;
    m_keepBehind = true;
    setRunning(false);
    m_relativeSeek = 0;
    m_absoluteSeek = -1;
}

void CESVMediaPlayer::Resume()
{
    setRunning(true);
}

void CESVMediaPlayer::Stop()
{
    Pause();
    Close();
}

bool CESVMediaPlayer::SetVolume(int level)
{
    m_audio->setVolume(WaveVolumeForLevel(level));
    return m_audio->isActive();
}

bool CESVMediaPlayer::Capture(int channel, const std::string& path)
{
    if (m_state.load() == kStateStopped)
        return false;
    channel = clampChannel(channel);
    const auto lock = lockForCaller();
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
    if (speedChangePending()) {
        std::lock_guard<CSync> lock(m_lock);
        applySpeed();
    }
    if (!m_running.load()) {
        int playing = kStatePlaying;
        m_state.compare_exchange_strong(playing, kStatePaused);
        if (keepBehindDue() && keepBehindShown())
            return true;
        std::unique_lock<std::mutex> lock(m_idleMutex);
        m_idleWake.wait_for(lock, std::chrono::milliseconds(10), [this] {
            return m_running.load() || m_thread.stopRequested() || speedChangePending() ||
                   keepBehindDue();
        });
        return true;
    }
    // A picture decoded last pass waits for its time without the lock.
    if (m_due.valid) {
        if (waitForDueFrame())
            showDueFrame();
        return true;
    }
    {
        std::lock_guard<CSync> lock(m_lock);
        if (!m_running.load())
            return true;
        // Playing from the first pass on, whatever the file holds; the
        // state is set under the lock so that a Close in between cannot be
        // overwritten.
        if (m_aviExtractor.isOpen())
            m_state = kStatePlaying;
        if (!Step()) {
            m_state = kStateStopped;
            m_running = false;
        }
    }
    if (!m_due.valid) {
        // Room for the UI thread to take the lock between reading passes.
        std::this_thread::yield();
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
    if (m_resumeFromStep)
        return resumeFromStep();
    // Pictures kept while paused without a step: playing goes on as it
    // stood.
    if (m_frontKept.capacity() != kKeptWhilePlaying)
        keepPlayingPicturesOnly();
    for (int chunks = 0; chunks < kChunksPerPass && m_running.load(); ++chunks) {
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
            if (!endOfData(before) || goOnIntoNext())
                continue;
            // The data has run out: what is left in the reserve is shown.
            return takeDueFrame();
        }
        if (offset == 0)
            continue;
        const uint8_t* payload = m_readBuffer.data();

        const ChunkClass chunk = classifyChunk(id);
        if (chunk.kind == ChunkKind::Video) {
            queueVideo(payload, size, chunk.rear);
            // Nothing queued (a recording gone on into waits for its key
            // frame) is not the end: reading goes on.
            if (m_waitKeyFrame || m_buffering || m_packets.isEmpty())
                continue;
            return takeDueFrame();
        }
        if (chunk.kind == ChunkKind::Audio) {
            queueSound(payload, size);
        } else if (chunk.kind == ChunkKind::Text) {
            m_readBuffer[static_cast<size_t>(size)] = 0;
            if (m_readingNext) {
                // Its lines go out with its first picture, as its own.
                m_nextLines.emplace_back(reinterpret_cast<const char*>(payload),
                                         static_cast<size_t>(size));
                return true;
            }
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

void CESVMediaPlayer::queueVideo(const uint8_t* data, int size, bool rear)
{
    // Frame numbers count pictures; empty chunks are dropped-frame markers.
    int64_t& index = rear ? m_rearIndex : m_frontIndex;
    const int64_t frame = index;
    if (size > 0)
        ++index;
    if (m_waitKeyFrame) {
        // Dropped until the front key frame the pictures start from.
        if (rear || !IsKeyFrame(data, size))
            return;
        m_packets.clear();
        m_queuedFrontCount = 0;
        m_buffering = true;
        m_waitKeyFrame = false;
    }
    const int channel = rear ? 1 : 0;
    if (m_nextWaitsKey[channel]) {
        // Each camera of a recording gone on into starts at its key frame.
        if (!IsKeyFrame(data, size))
            return;
        m_nextWaitsKey[channel] = false;
    }
    m_packets.append(data, size, channel,
                     m_baseMs + frameTimeMs(frame, m_frameRate[channel].load()));
    if (rear)
        return;
    ++m_queuedFrontCount;
    if (m_buffering && m_queuedFrontCount >= kReserveFrames)
        m_buffering = false;
}

void CESVMediaPlayer::queueSound(const uint8_t* data, int size)
{
    const int64_t start = m_soundStreamBytes;
    m_soundStreamBytes += size;
    m_recentSound.append(start, data, size);
    // Away from 1x nothing is heard.
    if (m_waitKeyFrame || size <= 0 || m_playedSpeed != 1.0)
        return;
    if (!m_soundStarted) {
        // A stretch starts on a sample frame boundary of the stream, so
        // that every sample plays whole; the clock counts from there.
        m_soundStarted = true;
        const int64_t lead = (m_soundFrameBytes - start % m_soundFrameBytes) % m_soundFrameBytes;
        m_soundSkipBytes = static_cast<int>(lead);
        if (m_soundBytesPerSecond > 0)
            m_clock.setSoundOrigin(steadyNs(), (start + lead) * 1000 / m_soundBytesPerSecond);
    }
    const int skip = std::min(m_soundSkipBytes, size);
    m_soundSkipBytes -= skip;
    m_mediaSync.PushPcm(data + skip, size - skip);
}

void CESVMediaPlayer::finishSeekSound()
{
    // The sound of a seek waits in the queue until its reserve is full, and
    // then starts with the pictures.
    m_seeking = false;
    if (m_running.load())
        m_mediaSync.setHold(false);
}

bool CESVMediaPlayer::takeDueFrame()
{
    if (m_seeking)
        finishSeekSound();
    if (m_packets.isEmpty())
        return false;
    const size_t needed = static_cast<size_t>(m_packets.oldestSize());
    if (needed > m_decodeBuffer.size())
        m_decodeBuffer.resize(needed);
    int size = 0;
    int channel = 0;
    int64_t ptsMs = 0;
    // The first packet after the shown recording's last is the next one's.
    bool startsNext = false;
    if (m_packetsBeforeNext > 0) {
        --m_packetsBeforeNext;
    } else if (m_packetsBeforeNext == 0) {
        startsNext = true;
        m_packetsBeforeNext = -1;
    }
    if (!m_packets.takeOldest(m_decodeBuffer.data(), static_cast<int>(m_decodeBuffer.size()), size,
                              channel, &ptsMs)) {
        if (startsNext)
            m_packetsBeforeNext = 0;
        return true;
    }
    // The first picture of a stretch is shown however the sound starts.
    bool mayDrop = m_dropLateFrames.load();
    if (channel == 0) {
        if (m_queuedFrontCount > 0)
            --m_queuedFrontCount;
        mayDrop = mayDrop && !m_firstOfStretch;
        m_firstOfStretch = false;
    }
    DueFrame& due = m_due;
    due.channel = channel;
    due.ptsMs = ptsMs;
    due.lateMs = kLatePeriods * periodMs(m_frameRate[channel].load());
    due.generation = m_generation.load();
    due.mayDrop = mayDrop;
    due.startsNext = startsNext;
    int frame = channel == 0 ? m_currentFrame.load() : -1;
    if (startsNext) {
        // Pictures kept for steps back belong to the recording before, and
        // frame numbers start again.
        m_frontKept.clear();
        if (channel == 0)
            frame = 0;
    }
    // A picture already late is decoded for the frames that refer to it,
    // but not converted for the pane.
    due.image = decode(channel, m_decodeBuffer.data(), size, !tooLate(due), frame);
    due.valid = true;
    return true;
}

bool CESVMediaPlayer::clockNow(int64_t& ms)
{
    return m_clock.nowMs(steadyNs(), m_audio->heardBytes(), ms);
}

bool CESVMediaPlayer::waitForDueFrame()
{
    // A picture with nothing to show (a hidden pane) still takes its time:
    // the position and the sensor lines go at the pace of the sound.
    DueFrame& due = m_due;
    for (;;) {
        // Without sound, or once the sound has stalled, the steady clock
        // starts at this picture; asked on every turn because a stretch
        // whose sound never comes only stalls while the picture waits.
        m_clock.anchor(steadyNs(), due.ptsMs);
        if (due.generation != m_generation.load() || seekPending()) {
            due.valid = false;
            return false;
        }
        if (!m_running.load() || m_thread.stopRequested() || speedChangePending())
            return false; // kept for after a resume or the new speed
        int64_t nowMs = 0;
        const bool known = clockNow(nowMs);
        if (known && nowMs >= due.ptsMs)
            return true;
        const int64_t waitMs = known ? std::min(due.ptsMs - nowMs, kWaitSliceMs) : kWaitSliceMs;
        std::unique_lock<std::mutex> lock(m_idleMutex);
        m_idleWake.wait_for(lock, std::chrono::milliseconds(waitMs), [this] {
            return !m_running.load() || m_thread.stopRequested() || speedChangePending();
        });
    }
}

void CESVMediaPlayer::showDueFrame()
{
    std::lock_guard<CSync> lock(m_lock);
    DueFrame& due = m_due;
    due.valid = false;
    if (due.generation != m_generation.load())
        return;
    if (due.startsNext)
        showNextRecording();
    // The position counts the front pictures played, shown or not.
    if (due.channel == 0)
        ++m_currentFrame;
    if (!due.image || tooLate(due))
        return; // hidden, or too late to be worth showing
    m_targets[due.channel]->present(*due.image);
    m_lastShownNs[due.channel] = steadyNs();
}

bool CESVMediaPlayer::tooLate(const DueFrame& due)
{
    int64_t nowMs = 0;
    if (!due.mayDrop || !clockNow(nowMs) || nowMs <= due.ptsMs + due.lateMs)
        return false;
    // A decoder that cannot keep up at all (large pictures at a high
    // speed) would leave every picture late: one now and then is shown
    // anyway, so the pane does not stand still.
    return steadyNs() - m_lastShownNs[due.channel] < kMaxStillMs * 1000000;
}

bool CESVMediaPlayer::targetSize(int channel, int& width, int& height) const
{
    width = 0;
    height = 0;
    if (m_targets[channel])
        m_targets[channel]->targetSize(width, height);
    return width > 0 && height > 0 && width <= kMaxTargetSide && height <= kMaxTargetSide;
}

FrameImage* CESVMediaPlayer::decode(int channel, const uint8_t* data, int size, bool convert,
                                    int frame)
{
    int width = 0;
    int height = 0;
    if (!targetSize(channel, width, height)) {
        // Skipping a packet breaks the reference chain: resume at a key frame.
        m_decodeWait[channel] = true;
        return nullptr;
    }
    if (m_decodeWait[channel]) {
        if (!IsKeyFrame(data, size))
            return nullptr;
        m_decodeWait[channel] = false;
    }
    if (IsJpegStart(data, size) || !m_decoders[channel].Decode(data, size))
        return nullptr;
    if (channel == 0 && frame >= 0) {
        // The last few front pictures stay for the first steps back.
        m_frontKept.setAnchor(frame);
        m_frontKept.put(frame, m_decoders[0].picture());
    }
    return convert ? convertPicture(channel, width, height) : nullptr;
}

FrameImage* CESVMediaPlayer::convertPicture(int channel, int width, int height)
{
    // Take turns among a few images: the one the UI still holds is left
    // alone, and one it has let go is reused without a new allocation.
    int& next = m_nextImage[channel];
    FrameImage& image = m_images[channel][next];
    next = (next + 1) % kImagesPerChannel;
    image.allocate(width, height);
    uint8_t* pixels = image.mutableData();
    if (!pixels)
        return nullptr;
    m_decoders[channel].ConvertTo(pixels, image.widthStep(), width, height);
    if (m_mirror[channel].load())
        MirrorImage(image);
    return &image;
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
    ++m_generation;
    leaveNext();
    m_currentFrame = index;
    ResetSync();
    m_decoders[0].flush();
    m_decoders[1].flush();
    placeReadingAt(index);
    // Sound queued before the jump belongs to the old position; the new
    // sound waits in the queue until the reserve is full.
    m_seeking = true;
    m_mediaSync.setHold(true);
    m_mediaSync.ClearPcm();
    restartClock();
}

int64_t CESVMediaPlayer::frameOffset(int frame) const
{
    // Bit 31 marks the table's entries, not the offset.
    return (*m_frameOffsets)[static_cast<size_t>(frame)] & 0x7FFFFFFFu;
}

void CESVMediaPlayer::placeReadingAt(int frame)
{
    // Where reading lands in the sound and the rear pictures: from the
    // index when it says, else from the frame rates.
    const auto at = static_cast<size_t>(frame);
    m_aviExtractor.SeekTo(frameOffset(frame));
    m_frontIndex = frame;
    const int rate = frontRateForDivision();
    m_soundStreamBytes = m_soundBytesBefore && at < m_soundBytesBefore->size()
                             ? (*m_soundBytesBefore)[at]
                             : frame * m_soundBytesPerSecond / rate;
    m_rearIndex = m_rearFramesBefore && at < m_rearFramesBefore->size()
                      ? (*m_rearFramesBefore)[at]
                      : static_cast<int64_t>(frame) * m_frameRate[1].load() / rate;
}

void CESVMediaPlayer::restartClock()
{
    // Every byte the device has taken so far is old sound; the stretch's
    // sound is heard after it.
    const bool sound = m_fileHasAudio && m_audio->isActive();
    m_clock.restart(steadyNs(), sound, m_audio->bytesPlayed(), m_soundBytesPerSecond);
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
    m_soundStarted = false;
    m_soundSkipBytes = 0;
    m_firstOfStretch = true;
    m_nextWaitsKey[0] = false;
    m_nextWaitsKey[1] = false;
    forgetSteps();
}

void CESVMediaPlayer::SetSpeed(double speed)
{
    m_speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
    {
        std::lock_guard<std::mutex> lock(m_idleMutex);
    }
    m_idleWake.notify_all();
}

void CESVMediaPlayer::applySpeed()
{
    int64_t atMs = 0;
    if (!clockNow(atMs))
        atMs = frameTimeMs(m_currentFrame.load(), m_frameRate[0].load());
    m_playedSpeed = m_speed.load();
    m_clock.setSpeed(steadyNs(), m_audio->heardBytes(), m_playedSpeed);
    if (m_playedSpeed != 1.0) {
        m_mediaSync.ClearPcm();
        return;
    }
    if (!m_fileHasAudio || !m_audio->isActive())
        return; // the steady clock goes on at 1x
    restartClock();
    if (m_waitKeyFrame)
        m_soundStarted = false; // the key frame starts the sound, as after a seek
    else
        startSoundAt(atMs);
}

void CESVMediaPlayer::startSoundAt(int64_t ms)
{
    // A new stretch of sound from the moment the picture is at: what was
    // read past it comes from the history, what reading has not reached yet
    // is skipped when it comes.
    const int64_t at = std::max<int64_t>(ms, 0) * m_soundBytesPerSecond / 1000;
    const int64_t from = at - at % m_soundFrameBytes;
    m_soundStarted = true;
    m_clock.setSoundOrigin(steadyNs(), from * 1000 / m_soundBytesPerSecond);
    const int64_t ahead = from - m_soundStreamBytes;
    m_soundSkipBytes = static_cast<int>(std::clamp<int64_t>(ahead, 0, INT32_MAX));
    // Reading that moved without the history (a seek, a step) leaves
    // silence for what it passed.
    if (m_recentSound.endOffset() != m_soundStreamBytes)
        m_recentSound.restartAt(m_soundStreamBytes);
    const uint8_t silence = m_bitsPerSample == 8 ? 0x80 : 0;
    const std::vector<uint8_t> kept = m_recentSound.from(from, silence);
    m_mediaSync.PushPcm(kept.data(), static_cast<int>(kept.size()));
}

bool CESVMediaPlayer::goOnIntoNext()
{
    // One at a time: the next one's first picture shows before another.
    if (m_readingNext)
        return false;
    MediaInfo info;
    std::string path;
    if (!m_next.take(m_generation.load(), m_shownReader, info, path))
        return false;
    m_aviExtractor.swap(m_shownReader);
    m_nextInfo = std::move(info);
    m_nextPath = std::move(path);
    m_readingNext = true;
    m_packetsBeforeNext = m_packets.count();
    m_nextLines.clear();
    startNextTimeLine();
    m_frontIndex = 0;
    m_rearIndex = 0;
    m_nextWaitsKey[0] = true;
    m_nextWaitsKey[1] = true;
    return true;
}

void CESVMediaPlayer::startNextTimeLine()
{
    // The next recording starts where the later of this one's streams
    // ends. Sound that ends first is made up with silence, so the device
    // never runs dry and the clock stays on the sound; the sound's stream
    // offsets simply go on.
    const int rate = frontRateForDivision();
    const int64_t videoEndMs = m_baseMs + frameTimeMs(m_frontIndex, rate);
    m_baseFrames += m_frontIndex;
    if (!m_fileHasAudio || m_soundBytesPerSecond <= 0) {
        m_baseMs = std::max(frameTimeMs(m_baseFrames, rate), videoEndMs);
        return;
    }
    int64_t end = std::max(m_soundStreamBytes, (videoEndMs * m_soundBytesPerSecond + 999) / 1000);
    end += (m_soundFrameBytes - end % m_soundFrameBytes) % m_soundFrameBytes;
    queueSilence(end - m_soundStreamBytes);
    m_baseMs = end * 1000 / m_soundBytesPerSecond;
}

void CESVMediaPlayer::queueSilence(int64_t bytes)
{
    static constexpr int kBlockBytes = 4096;
    uint8_t block[kBlockBytes];
    // 8-bit sound is unsigned: its silence is the middle value.
    std::memset(block, m_bitsPerSample == 8 ? 0x80 : 0, sizeof block);
    while (bytes > 0) {
        const int n = static_cast<int>(std::min<int64_t>(bytes, kBlockBytes));
        queueSound(block, n);
        bytes -= n;
    }
}

void CESVMediaPlayer::showNextRecording()
{
    // From the next recording's first picture on, positions, the duration,
    // seeks and sensor lines are its own.
    m_readingNext = false;
    m_shownReader.Close();
    m_currentFrame = 0;
    // Pictures kept by frame number were the last recording's.
    m_frontKept.clear();
    setDurationFrom(m_nextInfo);
    m_nextInfo = MediaInfo{};
    m_next.setPlaying(m_nextPath, StreamLayout::of(m_aviExtractor));
    ++m_switchCount;
    if (m_switchCallback)
        m_switchCallback(m_switchContext);
    for (const std::string& line : m_nextLines) {
        if (m_textCallback)
            m_textCallback(m_textContext, line.c_str(), static_cast<int>(line.size()),
                           GetPosition());
    }
    m_nextLines.clear();
}

void CESVMediaPlayer::leaveNext()
{
    // A seek, step, open or close: reading goes back to the shown recording
    // and nothing queued survives.
    if (m_readingNext) {
        m_aviExtractor.swap(m_shownReader);
        m_readingNext = false;
    }
    m_shownReader.Close();
    // Reading starts again inside one recording, on its own time line.
    m_baseMs = 0;
    m_baseFrames = 0;
    m_packetsBeforeNext = -1;
    m_nextLines.clear();
    m_nextWaitsKey[0] = false;
    m_nextWaitsKey[1] = false;
    m_next.drop();
}
