#include "media/FrameImage.h"

#include <cstdio>
#include <turbojpeg.h>

void FrameImage::allocate(int width, int height)
{
    if (width <= 0 || height <= 0) {
        clear();
        return;
    }
    const int stride = width * 3;
    if (m_pixels && !isShared() && width == m_width && height == m_height)
        return;
    m_pixels = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(stride) * height);
    m_width = width;
    m_height = height;
    m_stride = stride;
}

void FrameImage::clear()
{
    m_pixels.reset();
    m_width = m_height = m_stride = 0;
}

uint8_t* FrameImage::mutableData()
{
    if (!m_pixels)
        return nullptr;
    if (isShared())
        m_pixels = std::make_shared<std::vector<uint8_t>>(*m_pixels);
    return m_pixels->data();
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
    const int rc = tjCompress2(tj, imageData(), m_width, m_stride, m_height, TJPF_BGR, &jpeg,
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
        if (!ok && f)
            std::remove(part.c_str());
    }
    tjFree(jpeg);
    tjDestroy(tj);
    return ok;
}
