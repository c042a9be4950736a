#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A decoded picture: 8 bits per channel, three channels in the order blue,
// green, red, rows top to bottom. Copies share their pixels until one of
// them is written (mutableData), so handing a frame to the UI is cheap.
class FrameImage
{
public:
    FrameImage() = default;
    FrameImage(int width, int height) { allocate(width, height); }

    // Gives the image pixel memory for width x height; keeps the current
    // memory when the size is unchanged and nobody else shares it.
    void allocate(int width, int height);
    void clear();

    int width() const { return m_width; }
    int height() const { return m_height; }
    int widthStep() const { return m_stride; }
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }

    const uint8_t* imageData() const { return m_pixels ? m_pixels->data() : nullptr; }
    // Detaches from shared pixels first, so the caller may write.
    uint8_t* mutableData();
    bool isShared() const { return m_pixels && m_pixels.use_count() > 1; }

    // Writes the picture as a JPEG file; false when it cannot be encoded or
    // written (nothing is left behind then, and a file already at path is
    // kept).
    bool saveJpeg(const std::string& path, int quality = 92) const;

private:
    std::shared_ptr<std::vector<uint8_t>> m_pixels;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
};
