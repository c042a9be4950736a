#pragma once

#include "media/FrameTarget.h"

#include <atomic>
#include <mutex>

// A frame target with no screen, for playing without a window (the command
// line, benches, checks): it asks for a fixed size (0 x 0, the default,
// gets nothing decoded), counts the pictures it is given and keeps the
// last one. Safe to call from the player's worker and read from any thread.
class NullFrameTarget : public FrameTarget
{
public:
    explicit NullFrameTarget(int width = 0, int height = 0) : m_width(width), m_height(height) {}

    void setSize(int width, int height);
    void targetSize(int& width, int& height) const override;
    void present(const FrameImage& frame) override;

    int count() const;
    FrameImage last() const;

private:
    std::atomic<int> m_width;
    std::atomic<int> m_height;
    mutable std::mutex m_mutex;
    FrameImage m_last;
    int m_count = 0;
};
