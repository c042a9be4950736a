#pragma once

// The synthetic pictures of one camera: what each frame shows before it is
// encoded.

#include "tools/recgen/RecordingWriter.h"

#include <cstdint>
#include <vector>

struct AVFrame;

namespace recgen
{

class PictureSource
{
public:
    PictureSource(int channel, const RecordingOptions& options);

    // Draws frame frameIndex into a YUV 4:2:0 frame of the camera's size.
    void draw(AVFrame* frame, int frameIndex);

    // Whether the sync marks show a white flash on this frame.
    static bool isFlashFrame(int frameIndex, int fps);

private:
    void drawPlain(AVFrame* frame, int frameIndex) const;
    void drawRoad(AVFrame* frame, int frameIndex);
    void drawLabel(AVFrame* frame, int frameIndex) const;

    int m_channel;
    const RecordingOptions& m_options;
    // Road detail: a texture larger than the picture that scrolls, and the
    // state of the noise generator.
    std::vector<uint8_t> m_texture;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    uint64_t m_noiseState = 0;
};

} // namespace recgen
