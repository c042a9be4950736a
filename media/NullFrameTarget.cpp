/*
 * Keeps the requested decoding size in atomics, so the worker reads it without the lock. One mutex
 * guards the last picture and the running count together.
 */
#include "media/NullFrameTarget.h"

void NullFrameTarget::setSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void NullFrameTarget::targetSize(int& width, int& height) const
{
    width = m_width.load();
    height = m_height.load();
}

void NullFrameTarget::present(const FrameImage& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_last = frame;
    ++m_count;
}

int NullFrameTarget::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

FrameImage NullFrameTarget::last() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last;
}
