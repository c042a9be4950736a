#pragma once

// One camera of a generated recording: draws its pictures, encodes them
// with libx264 and hands out access units in order.

#include "tools/recgen/Pictures.h"
#include "tools/recgen/RecordingWriter.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace recgen
{

struct AccessUnit {
    std::vector<uint8_t> bytes; // annex-B, 4-byte start codes, no SEI or AUD
    bool key = false;
};

class Camera
{
public:
    Camera(int channel, const RecordingOptions& options);
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    bool open(int width, int height, int bitrateKbps, std::string* error);
    // The next access unit in output order; when the recording must not
    // start on a key frame, the first few frames are left out.
    bool next(AccessUnit& au);

private:
    class Encoder;
    const RecordingOptions& m_options;
    PictureSource m_pictures;
    std::unique_ptr<Encoder> m_encoder;
    std::deque<AccessUnit> m_ready;
    int m_drawn = 0;
    int m_skip = 0;
};

} // namespace recgen
