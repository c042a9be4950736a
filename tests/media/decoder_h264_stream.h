#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AVFrame;

// Small H.264 streams made with libavcodec's libx264 encoder, for decoder
// tests and benchmarks: annex-B access units, parameter sets in front of
// every key frame, no B-frames, the first frame a key frame.
namespace testh264
{

struct Bgr {
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
};

struct EncodeOptions {
    int width = 320;
    int height = 180;
    int frames = 5;
    int fps = 30;
    int keyInterval = 30;
    // x264 preset; the faster ones skip CABAC and make cheaper streams.
    std::string preset = "ultrafast";
    int encoderThreads = 1;
};

// Draws picture `index` into a YUV 4:2:0 frame of the encoder's size.
using Painter = std::function<void(int index, AVFrame* frame)>;

// One access unit per element; empty when the encoder is missing.
std::vector<std::vector<uint8_t>> encode(const EncodeOptions& options, const Painter& paint);

// Limited-range BT.601 values of a colour, as the decoder's scaler reads
// them back by default.
void fillFlat(AVFrame* frame, Bgr colour);

// Something that moves and has detail, so decoding costs what it does on
// a real drive: gradients, a moving block and a fine texture.
void fillMoving(int index, AVFrame* frame);

} // namespace testh264
