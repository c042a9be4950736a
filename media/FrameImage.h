#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A decoded picture, rows top to bottom, four bytes a pixel: blue, green,
// red and 255. That is the byte order of a little-endian 0xffRRGGBB word,
// so the UI paints the pixels as they are (QImage::Format_RGB32), with no
// conversion and no copy.
//
// Copies share their pixels, and that sharing is safe across threads: the
// player's worker hands a copy to the UI thread and keeps its own image for
// the next picture, but writes into it (mutableData, allocate) only while no
// copy is held anywhere else; otherwise it takes fresh memory. A holder may
// therefore read its copy's pixels without a lock for as long as it keeps
// the copy. One FrameImage object itself is used by one thread at a time.
class FrameImage
{
public:
    static constexpr int kBytesPerPixel = 4;

    FrameImage() = default;
    FrameImage(int width, int height) { allocate(width, height); }
    FrameImage(const FrameImage& other);
    FrameImage(FrameImage&& other) noexcept;
    FrameImage& operator=(FrameImage other) noexcept;
    ~FrameImage() { release(); }

    // Gives the image pixel memory for width x height; keeps the current
    // memory when the size is unchanged and nobody else shares it.
    void allocate(int width, int height);
    void clear();

    int width() const { return m_width; }
    int height() const { return m_height; }
    int widthStep() const { return m_stride; }
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }

    const uint8_t* imageData() const { return m_pixels ? m_pixels->bytes.data() : nullptr; }
    // Detaches from shared pixels first, so the caller may write.
    uint8_t* mutableData();
    bool isShared() const;

    // Writes the picture as a JPEG file; false when it cannot be encoded or
    // written (nothing is left behind then, and a file already at path is
    // kept).
    bool saveJpeg(const std::string& path, int quality = 92) const;

private:
    // Counted by hand rather than by shared_ptr: its use_count() is a
    // relaxed read, which does not order the other holder's last reads
    // before this thread's writes. An acquire read of the count does.
    struct Pixels {
        explicit Pixels(size_t size) : bytes(size, 0) {}
        std::atomic<int> holders{1};
        std::vector<uint8_t> bytes;
    };

    void release();

    Pixels* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
};
