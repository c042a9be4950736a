// Frame steps while paused: the player's pictures one at a time, forward
// and back, from kept pictures where it can and from the key frame before
// where it must.
#include "media/ESVMediaPlayer.h"
#include "media/FrameTarget.h"

#include <algorithm>
#include <thread>

bool CESVMediaPlayer::StepFrame(int frames)
{
    if (frames == 0 || m_running.load())
        return false;
    // Time spent waiting for the lock is the worker's, as between steps.
    const int64_t calledNs = steadyNs();
    const auto lock = lockForCaller();
    if (m_running.load() || !m_aviExtractor.isOpen() || !m_frameOffsets || m_frameOffsets->empty())
        return false;
    const int last = static_cast<int>(m_frameOffsets->size()) - 1;
    const int shown = m_currentFrame.load() - 1;
    const int target = std::clamp(shown + frames, 0, last);
    if (target == shown)
        return false;
    // A picture decoded before the pause is never shown after the step.
    ++m_generation;
    leaveNext();
    m_frontKept.setCapacity(kKeptWhileStepping);
    m_frontKept.setAnchor(target);
    m_resumeFromStep = true;
    if (!m_frontKept.contains(target) &&
        !(decodeTowards(target, target + 1) && m_frontKept.contains(target))) {
        // Damaged data: leave the player as after a seek to where it stood.
        SeekFrame(m_currentFrame.load());
        return false;
    }
    m_currentFrame = target + 1;
    showKept(target);
    if (frames < 0 && calledNs - m_lastStepEndNs < int64_t(kBurstMs) * 1000000)
        keepAheadOfSteps(target);
    // Between steps the worker decodes the pictures behind this one.
    m_lastStepEndNs = steadyNs();
    m_keepBehindFromNs = m_lastStepEndNs;
    m_keepBehind = true;
    {
        std::lock_guard<std::mutex> wake(m_idleMutex);
    }
    m_idleWake.notify_all();
    return true;
}

int CESVMediaPlayer::shownFrame() const
{
    const int frames = m_frameOffsets ? static_cast<int>(m_frameOffsets->size()) : 0;
    return std::min(m_currentFrame.load(), frames) - 1;
}

bool CESVMediaPlayer::keepBehindShown()
{
    if (m_callersWaiting.load() > 0) {
        std::this_thread::yield();
        return true;
    }
    std::lock_guard<CSync> lock(m_lock);
    // While the reader is on the next recording, the frame table is not
    // the one it reads.
    if (!m_running.load() && m_keepBehind.load() && m_aviExtractor.isOpen() && m_frameOffsets &&
        !m_readingNext) {
        // Reading is put back, so that playing on without a step goes on
        // from where it stood.
        const int64_t readingAt = m_aviExtractor.Tell();
        const int64_t soundBytes = m_soundStreamBytes;
        const int64_t rearIndex = m_rearIndex;
        const int shown = shownFrame();
        const int frame = shown > 0 ? missingBehind(shown) : -1;
        bool going = false;
        if (frame >= 0) {
            m_frontKept.setCapacity(kKeptWhileStepping);
            m_frontKept.setAnchor(shown);
            // One picture at a time, so that a step waits little for the
            // lock.
            going = decodeTowards(frame, 1);
        }
        m_aviExtractor.SeekTo(readingAt);
        m_soundStreamBytes = soundBytes;
        m_rearIndex = rearIndex;
        if (going)
            return true;
    }
    m_keepBehind = false;
    return false;
}

bool CESVMediaPlayer::keepBehindDue() const
{
    return m_keepBehind.load() && steadyNs() >= m_keepBehindFromNs.load();
}

int CESVMediaPlayer::keptBehindFrom(int shown)
{
    // Whole groups, since every picture of one is decoded on the way to
    // its last.
    const int key = keyFrameAtOrBefore(std::max(0, shown - kLookBehind));
    return std::max({key, shown - (kKeptWhileStepping - kRoomAhead), 0});
}

int CESVMediaPlayer::missingBehind(int shown)
{
    const int from = keptBehindFrom(shown);
    for (int frame = shown - 1; frame >= from; --frame) {
        if (!m_frontKept.contains(frame))
            return frame;
    }
    return -1;
}

void CESVMediaPlayer::keepAheadOfSteps(int shown)
{
    // Steps come faster than the worker decodes between them: the decode
    // the nearest missing picture needs is spread evenly over the steps
    // before it, so that no single step pays for a whole group.
    const int frame = missingBehind(shown);
    const int from = frame >= 0 ? chainStartFor(frame) : -1;
    if (from < 0)
        return;
    const int steps = shown - frame + 1;
    decodeTowards(frame, (frame - from + steps) / steps);
}

int CESVMediaPlayer::keyFrameAtOrBefore(int frame)
{
    // Remembered per frame table: steps and the worker ask again and again.
    if (m_keyFramesOf != m_frameOffsets) {
        m_keyFramesOf = m_frameOffsets;
        m_keyFrames.assign(m_frameOffsets ? m_frameOffsets->size() : 0, 0);
    }
    for (int index = std::min(frame, static_cast<int>(m_keyFrames.size()) - 1); index >= 0;
         --index) {
        int8_t& known = m_keyFrames[static_cast<size_t>(index)];
        if (known == 0) {
            m_aviExtractor.SeekTo(frameOffset(index));
            char id[5] = {};
            int size = 0;
            known = m_aviExtractor.ParseMedia(id, m_readBuffer, size, kMaxChunkBytes) > 0 &&
                            IsKeyFrame(m_readBuffer.data(), size)
                        ? 1
                        : -1;
        }
        if (known > 0)
            return index;
    }
    return -1;
}

bool CESVMediaPlayer::readFrontFrame(int& size)
{
    // The sound and rear frames on the way are counted, so that playing
    // can go on in step from where reading stops.
    for (;;) {
        char id[5] = {};
        const int64_t before = m_aviExtractor.Tell();
        const int64_t offset = m_aviExtractor.ParseMedia(id, m_readBuffer, size, kMaxChunkBytes);
        if (m_aviExtractor.Tell() <= before)
            return false;
        if (offset <= 0)
            continue;
        const ChunkClass chunk = classifyChunk(id);
        if (chunk.kind == ChunkKind::Audio)
            m_soundStreamBytes += size;
        if (chunk.kind != ChunkKind::Video || size <= 0)
            continue;
        if (!chunk.rear)
            return true;
        ++m_rearIndex;
    }
}

int CESVMediaPlayer::chainStartFor(int target)
{
    // Reading on from the step decoder's last picture serves a step forward
    // after a step and goes on with work begun before, unless the target's
    // key frame comes first.
    const int key = keyFrameAtOrBefore(target);
    const int next = m_stepDecodedThrough + 1;
    return m_stepDecodedThrough >= 0 && key >= 0 && next >= key && next <= target ? next : key;
}

bool CESVMediaPlayer::decodeTowards(int target, int pictures)
{
    // Every picture on the way is kept for the steps back after it.
    const int from = chainStartFor(target);
    if (from < 0)
        return false;
    if (m_stepDecodedThrough < 0 || from != m_stepDecodedThrough + 1) {
        if (!m_stepDecoder.isOpen() && !m_stepDecoder.Open())
            return false;
        m_stepDecoder.flush();
    }
    m_stepDecodedThrough = -1;
    m_aviExtractor.SeekTo(frameOffset(from));
    const int last = target - from < pictures ? target : from + pictures - 1;
    for (int frame = from; frame <= last; ++frame) {
        int size = 0;
        if (!readFrontFrame(size))
            return false;
        if (m_stepDecoder.Decode(m_readBuffer.data(), size))
            m_frontKept.put(frame, m_stepDecoder.picture());
        m_stepDecodedThrough = frame;
    }
    // Done with the target but not kept (damaged, or no room): give up.
    return last < target || m_frontKept.contains(target);
}

void CESVMediaPlayer::showKept(int frame)
{
    // The front decoder holds the picture too, so a capture saves it.
    m_decoders[0].setPicture(m_frontKept.find(frame));
    int width = 0;
    int height = 0;
    if (!m_decoders[0].hasPicture() || !targetSize(0, width, height))
        return;
    if (FrameImage* image = convertPicture(0, width, height))
        m_targets[0]->present(*image);
}

bool CESVMediaPlayer::resumeFromStep()
{
    const int next = m_currentFrame.load();
    forgetSteps();
    if (next <= 0 || !readUpTo(next - 1)) {
        SeekFrame(next);
        return true;
    }
    // Playing goes on with the picture after the one shown: reading stands
    // right behind it and the front decoder holds its references; the rear
    // picks up at its next key frame.
    m_packets.clear();
    m_queuedFrontCount = 0;
    m_buffering = true;
    m_waitKeyFrame = false;
    m_decodeWait[1] = true;
    m_decoders[1].flush();
    m_soundStarted = false;
    m_soundSkipBytes = 0;
    m_firstOfStretch = true;
    m_seeking = true;
    m_mediaSync.setHold(true);
    m_mediaSync.ClearPcm();
    restartClock();
    return true;
}

bool CESVMediaPlayer::readUpTo(int target)
{
    // The front decoder only: the picture is on the screen already.
    const int key = keyFrameAtOrBefore(target);
    if (key < 0)
        return false;
    placeReadingAt(key);
    m_decoders[0].flush();
    m_decodeWait[0] = true;
    for (int frame = key; frame <= target; ++frame) {
        int size = 0;
        if (!readFrontFrame(size))
            return false;
        ++m_frontIndex;
        decode(0, m_readBuffer.data(), size, false, frame);
    }
    return true;
}

void CESVMediaPlayer::forgetSteps()
{
    m_resumeFromStep = false;
    m_frontKept.clear();
    keepPlayingPicturesOnly();
}

void CESVMediaPlayer::keepPlayingPicturesOnly()
{
    m_keepBehind = false;
    m_frontKept.setCapacity(kKeptWhilePlaying);
    // Closing gives back the buffers no kept picture refers to.
    m_stepDecoder.Close();
    m_stepDecodedThrough = -1;
}
