#pragma once

#include "media/FrameImage.h"

#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// One camera's H.264 decoder plus the scaler that turns its pictures into
// frame images of any size, with brightness and contrast applied by the
// scaler's colour-space details. One thread at a time.
class CFFMH264_Decoder
{
public:
    CFFMH264_Decoder() = default;
    virtual ~CFFMH264_Decoder();
    CFFMH264_Decoder(const CFFMH264_Decoder&) = delete;
    CFFMH264_Decoder& operator=(const CFFMH264_Decoder&) = delete;

    // Prepares the decoder; a second Open starts over with a fresh context.
    bool Open();
    // Releases scaler, context and pictures; safe to call more than once.
    void Close();
    // True exactly when this call produced a picture. data is not kept after
    // the call; empty payloads are ignored (an empty packet would end the
    // stream for the decoder).
    bool Decode(const uint8_t* data, int size);
    // Writes the last picture scaled to width x height in the frame image
    // layout (FrameImage::kBytesPerPixel a pixel). Does
    // nothing before the first picture.
    void ConvertTo(uint8_t* dst, int dstStride, int width, int height);
    // Coded size, 0 x 0 until the stream's parameter sets were seen.
    void GetVideoSize(int& width, int& height) const;
    // Both are kept for scalers made later as well.
    void SetBrightness(float brightness);
    void SetContrast(float contrast);
    void ApplyColorAdjust();

    // The last picture, in the decoder's own format; null before the first.
    const AVFrame* picture() const { return hasPicture() ? m_frame : nullptr; }
    // Makes picture (one this or another decoder gave, kept elsewhere) the
    // last picture, for ConvertTo and a capture; decoding is not affected.
    void setPicture(const AVFrame* picture);

    // Forgets reference pictures (after a jump in the stream); the last
    // picture stays available to ConvertTo.
    void flush();

    float brightness() const { return m_brightness; }
    float contrast() const { return m_contrast; }
    bool isOpen() const { return m_context != nullptr; }
    bool hasPicture() const;
    // How many scalers were made since Open; shows that a steady size costs one.
    int scalerCreations() const { return m_scalerCreations; }

private:
    bool receivePictures();
    bool ensureScaler(int width, int height);

    AVPacket* m_packet = nullptr;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;   // last picture handed out
    AVFrame* m_pending = nullptr; // receives pictures before they replace m_frame
    SwsContext* m_scaler = nullptr;
    float m_brightness = 0.0f;
    float m_contrast = 1.0f;
    int m_dstWidth = 0;
    int m_dstHeight = 0;
    // Source the scaler was made for: a stream that changes its coded size
    // or format needs a new scaler even at the same destination size.
    int m_srcWidth = 0;
    int m_srcHeight = 0;
    int m_srcFormat = -1;
    int m_srcFullRange = 0;
    int m_scalerCreations = 0;
};

// Decodes one compressed frame into image at the image's own size (an empty
// image gets the coded size). False (image untouched) for JPEG payloads and
// when no picture came out.
bool DecodeToImage(CFFMH264_Decoder& decoder, const uint8_t* data, int size, FrameImage& image);
// Mirrors left to right in place.
void MirrorImage(FrameImage& image);
// First three bytes FF D8 FF.
bool IsJpegStart(const uint8_t* data, int size);
// True unless the first NAL header (fifth byte) is 0x41, a non-IDR slice.
// Payloads too short to hold a NAL header are not key frames.
bool IsKeyFrame(const uint8_t* data, int size);
// Sends FFmpeg's own messages through Log, so they stay off standard output
// and silent unless asked for (once per process; any thread).
void routeLibraryMessages();
