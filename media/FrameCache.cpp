#include "media/FrameCache.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>

namespace
{
// Pictures after the one shown count as farther than any before it: they
// only take the room that is left.
constexpr int kAheadBase = 1 << 24;
} // namespace

void FrameCache::setCapacity(int frames)
{
    m_capacity = std::max(frames, 0);
    evictTo(m_capacity);
}

void FrameCache::setAnchor(int frame)
{
    m_anchor = frame;
}

int FrameCache::distance(int frame) const
{
    return frame <= m_anchor ? m_anchor - frame : kAheadBase + (frame - m_anchor);
}

void FrameCache::put(int frame, const AVFrame* picture)
{
    if (!picture || m_capacity <= 0)
        return;
    auto kept = m_frames.find(frame);
    if (kept == m_frames.end()) {
        if (size() >= m_capacity) {
            // Full: the new picture takes the farthest one's place if it is
            // nearer than that one.
            if (distance(frame) >= distance(farthest()->first))
                return;
            evictTo(m_capacity - 1);
        }
        kept = m_frames.emplace(frame, nullptr).first;
    }
    av_frame_free(&kept->second);
    kept->second = av_frame_clone(picture);
    if (!kept->second)
        m_frames.erase(kept);
}

const AVFrame* FrameCache::find(int frame) const
{
    const auto kept = m_frames.find(frame);
    return kept != m_frames.end() ? kept->second : nullptr;
}

FrameCache::Frames::iterator FrameCache::farthest()
{
    return std::max_element(m_frames.begin(), m_frames.end(), [this](const auto& a, const auto& b) {
        return distance(a.first) < distance(b.first);
    });
}

void FrameCache::evictTo(int frames)
{
    while (size() > frames) {
        const auto gone = farthest();
        av_frame_free(&gone->second);
        m_frames.erase(gone);
    }
}

void FrameCache::clear()
{
    for (auto& kept : m_frames)
        av_frame_free(&kept.second);
    m_frames.clear();
}
