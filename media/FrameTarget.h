#pragma once

#include "media/FrameImage.h"

// Where the player hands finished pictures of one camera. The UI owns the
// target (a picture pane); the player's worker calls both operations, so
// implementations must make them safe to call from another thread and must
// not touch widgets there: present() queues the frame for the UI thread.
class FrameTarget
{
public:
    virtual ~FrameTarget() = default;

    // Current drawing size in pixels; 0 x 0 when the pane is hidden, in which
    // case the worker decodes nothing for it.
    virtual void targetSize(int& width, int& height) const = 0;

    // A finished picture of the size last reported (or close to it). The
    // target may keep the frame (a copy shares the pixels, no bytes move):
    // the player never writes into pixels a copy still holds.
    virtual void present(const FrameImage& frame) = 0;
};
