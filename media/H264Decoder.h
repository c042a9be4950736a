#pragma once

#include "FrameImage.h"

#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// One camera's H.264 decoder plus the scaler that turns its pictures into
// BGR frame images of any size, with brightness and contrast applied by the
// scaler's colour-space details.
class CFFMH264_Decoder
{
public:
    CFFMH264_Decoder() = default;
    virtual ~CFFMH264_Decoder();
    CFFMH264_Decoder(const CFFMH264_Decoder&) = delete;
    CFFMH264_Decoder& operator=(const CFFMH264_Decoder&) = delete;

    bool Open();
    void Close();
    // True exactly when this call produced a picture. data is not copied.
    bool Decode(const uint8_t* data, int size);
    // Writes the last picture scaled to width x height as BGR24.
    void ConvertTo(uint8_t* dst, int dstStride, int width, int height);
    // Coded size, 0 x 0 until the stream's parameter sets were seen.
    void GetVideoSize(int& width, int& height) const;
    void SetBrightness(float brightness);
    void SetContrast(float contrast);
    void ApplyColorAdjust();

    float brightness() const { return m_brightness; }
    float contrast() const { return m_contrast; }
    bool hasPicture() const;

private:
    AVPacket* m_packet = nullptr;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    float m_brightness = 0.0f;
    float m_contrast = 1.0f;
    int m_dstWidth = 0;
    int m_dstHeight = 0;
};

// Decodes one compressed frame into image at the image's own size. False
// (image untouched) for JPEG payloads and when no picture came out.
bool DecodeToImage(CFFMH264_Decoder& decoder, const uint8_t* data, int size, FrameImage& image);
// Mirrors left to right in place.
void MirrorImage(FrameImage& image);
// First three bytes FF D8 FF.
bool IsJpegStart(const uint8_t* data, int size);
// True unless the first NAL header (fifth byte) is 0x41, a non-IDR slice.
bool IsKeyFrame(const uint8_t* data, int size);
