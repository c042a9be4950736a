/*
 * Keeps a picture's pixels in one counted buffer that every copy shares. A copy adds a holder, and
 * release drops one, freeing the buffer when the last holder lets go. Writers never touch a buffer
 * that is still shared. mutableData copies the bytes into a buffer of its own first, and allocate
 * takes fresh memory. saveJpeg encodes the pixels and writes them to a side file, then renames it
 * over the path.
 */
#include "media/FrameImage.h"

#include <cstdio>
#include <turbojpeg.h>
#include <utility>

FrameImage::FrameImage(const FrameImage& other)
    : m_pixels(other.m_pixels), m_width(other.m_width), m_height(other.m_height),
      m_stride(other.m_stride)
{
    if (m_pixels)
        m_pixels->holders.fetch_add(1, std::memory_order_relaxed);
}

FrameImage::FrameImage(FrameImage&& other) noexcept
    : m_pixels(std::exchange(other.m_pixels, nullptr)), m_width(std::exchange(other.m_width, 0)),
      m_height(std::exchange(other.m_height, 0)), m_stride(std::exchange(other.m_stride, 0))
{
}

// Taken by value, so the old pixels go to other and are released when it is destroyed.
FrameImage& FrameImage::operator=(FrameImage other) noexcept
{
    std::swap(m_pixels, other.m_pixels);
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_stride, other.m_stride);
    return *this;
}

void FrameImage::release()
{
    // The last holder frees; acq_rel orders every holder's reads before it.
    if (m_pixels && m_pixels->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_pixels;
    m_pixels = nullptr;
}

bool FrameImage::isShared() const
{
    return m_pixels && m_pixels->holders.load(std::memory_order_acquire) > 1;
}

void FrameImage::allocate(int width, int height)
{
    if (width <= 0 || height <= 0) {
        clear();
        return;
    }
    // Reused only when the size is the same and no one else holds the pixels, so a copy held
    // elsewhere keeps its bytes.
    if (m_pixels && !isShared() && width == m_width && height == m_height)
        return;
    // Rows are packed tight: a width of 640 gives 2560 bytes a row.
    const int stride = width * kBytesPerPixel;
    release();
    m_pixels = new Pixels(static_cast<size_t>(stride) * height);
    m_width = width;
    m_height = height;
    m_stride = stride;
}

void FrameImage::clear()
{
    release();
    m_width = m_height = m_stride = 0;
}

uint8_t* FrameImage::mutableData()
{
    if (!m_pixels)
        return nullptr;
    if (isShared()) {
        // The new buffer starts with one holder. Releasing the shared one after the copy leaves
        // the other holders' bytes untouched.
        auto* own = new Pixels(0);
        own->bytes = m_pixels->bytes;
        release();
        m_pixels = own;
    }
    return m_pixels->bytes.data();
}

bool FrameImage::saveJpeg(const std::string& path, int quality) const
{
    if (isEmpty())
        return false;
    tjhandle tj = tjInitCompress();
    if (!tj)
        return false;
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    const int rc = tjCompress2(tj, imageData(), m_width, m_stride, m_height, TJPF_BGRX, &jpeg,
                               &jpegSize, TJSAMP_420, quality, TJFLAG_FASTDCT);
    bool ok = rc == 0;
    if (ok) {
        // Written beside the target and renamed over it, so a failed write
        // (a full card) neither leaves half a picture nor destroys a file
        // the user chose to replace.
        const std::string part = path + ".part";
        FILE* f = std::fopen(part.c_str(), "wb");
        ok = f && std::fwrite(jpeg, 1, jpegSize, f) == jpegSize;
        if (f && std::fclose(f) != 0)
            ok = false;
        if (ok && std::rename(part.c_str(), path.c_str()) != 0)
            ok = false;
        // The side file exists only when fopen succeeded.
        if (!ok && f)
            std::remove(part.c_str());
    }
    tjFree(jpeg);
    tjDestroy(tj);
    return ok;
}
