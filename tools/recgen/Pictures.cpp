/*
 * Draws the synthetic pictures a generated camera encodes, into the three planes of a 4:2:0
 * AVFrame. For each frame, draw takes one of two paths. When sync marks are on and it is a flash
 * frame, it paints a white flash and stops. Otherwise it paints a plain ramp with a moving bar or
 * a noisy panning road scene, adds a label box with channel letter, frame number and clock time,
 * and dims the whole frame when sync marks are on. The road texture is built on first use and kept
 * in m_texture. m_noiseState advances with every pixel, so the output depends on the order of
 * calls.
 */
#include "tools/recgen/Pictures.h"

#include "tools/recgen/RecordingClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
}

namespace recgen
{
namespace
{

// 5x7 glyphs, one byte per row, bit 4 is the leftmost column.
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
};

const uint8_t* glyphRows(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return g.rows;
    return nullptr; // space and anything unknown draw nothing
}

void fillRect(uint8_t* plane, int stride, int planeW, int planeH, int x, int y, int w, int h,
              uint8_t value)
{
    // The rectangle is clipped to the plane. Example: x -4, w 10 and planeW 100 fill columns 0 to
    // 5. When no rows remain, the loop below does not run.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(planeW, x + w), y1 = std::min(planeH, y + h);
    if (x1 <= x0)
        return;
    for (int row = y0; row < y1; ++row)
        std::memset(plane + static_cast<size_t>(row) * stride + x0, value, x1 - x0);
}

void fillPlane(AVFrame* f, int plane, uint8_t value)
{
    // Chroma planes are half size, rounded up. Example: width 1281 gives 641.
    const int w = plane == 0 ? f->width : (f->width + 1) / 2;
    const int h = plane == 0 ? f->height : (f->height + 1) / 2;
    fillRect(f->data[plane], f->linesize[plane], w, h, 0, 0, w, h, value);
}

// Draws text into the luma plane with square "pixels" of the given scale.
void drawText(AVFrame* f, int x, int y, int scale, const std::string& text)
{
    for (char c : text) {
        if (const uint8_t* rows = glyphRows(c)) {
            for (int r = 0; r < 7; ++r)
                for (int col = 0; col < 5; ++col)
                    if (rows[r] & (0x10 >> col))
                        fillRect(f->data[0], f->linesize[0], f->width, f->height, x + col * scale,
                                 y + r * scale, scale, scale, 235);
        }
        // The cursor advances 6 units, 5 glyph columns plus a gap, for unknown characters too.
        x += 6 * scale;
    }
}

uint64_t nextRandom(uint64_t& state)
{
    // xorshift64*: plenty for picture noise and far cheaper than <random>.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // A zero state would stay zero forever, so the seeds passed in must be nonzero.
    return state * 0x2545F4914F6CDD1DULL;
}

// Strength of the sensor noise, as ffmpeg's noise filter at alls=40 adds it.
constexpr int kNoise = 40;
// How far the scene moves per frame, in luma pixels (a pan plus a forward
// drift); even, so that the chroma planes move by whole pixels too.
constexpr int kPanX = 6, kPanY = 4;

// Limited-range luma or chroma value of base plus uniform noise.
void addNoise(uint8_t* dst, const uint8_t* base, int n, uint64_t& state)
{
    int i = 0;
    while (i < n) {
        uint64_t r = nextRandom(state);
        for (int k = 0; k < 8 && i < n; ++k, ++i, r >>= 8) {
            // Each byte maps to a value from -40 to 40. Example: byte 0 gives 0 - 40 = -40; byte
            // 255 gives 20655 >> 8 = 80, and 80 - 40 = 40. One random word supplies 8 pixels.
            const int noise = static_cast<int>(((r & 0xFF) * (2 * kNoise + 1)) >> 8) - kNoise;
            dst[i] = static_cast<uint8_t>(std::clamp(base[i] + noise, 16, 235));
        }
    }
}

// Darkens everything but the flashes so that a flash is unmistakable.
void dim(AVFrame* f)
{
    for (int y = 0; y < f->height; ++y) {
        uint8_t* row = f->data[0] + static_cast<size_t>(y) * f->linesize[0];
        for (int x = 0; x < f->width; ++x)
            row[x] = static_cast<uint8_t>(16 + (row[x] - 16) * 3 / 8);
    }
}

} // namespace

PictureSource::PictureSource(int channel, const RecordingOptions& options)
    : m_channel(channel), m_options(options), m_noiseState(0x9E3779B97F4A7C15ULL ^ (channel + 1))
{
}

bool PictureSource::isFlashFrame(int frameIndex, int fps)
{
    // kSyncFlashMs of each second is flashed, with at least one frame. fps > 0 is tested before
    // the modulo so a zero fps never divides.
    const int flashFrames = std::max(1, fps * kSyncFlashMs / 1000);
    return fps > 0 && frameIndex % fps < flashFrames;
}

void PictureSource::draw(AVFrame* f, int frameIndex)
{
    if (m_options.syncMarks && isFlashFrame(frameIndex, m_options.fps)) {
        // Full luma and neutral chroma give a white frame with no label.
        fillPlane(f, 0, 235);
        fillPlane(f, 1, 128);
        fillPlane(f, 2, 128);
        return;
    }
    if (m_options.detail == Detail::Road)
        drawRoad(f, frameIndex);
    else
        drawPlain(f, frameIndex);
    // The label is drawn before dimming, so it is dimmed with the scene.
    drawLabel(f, frameIndex);
    if (m_options.syncMarks)
        dim(f);
}

void PictureSource::drawPlain(AVFrame* f, int frameIndex) const
{
    const int w = f->width, h = f->height, fps = m_options.fps;
    // Background: a vertical luma ramp with a bar sweeping across once every
    // two seconds, so motion and pacing are visible.
    for (int y = 0; y < h; ++y)
        std::memset(f->data[0] + static_cast<size_t>(y) * f->linesize[0], 40 + (y * 100) / h, w);
    const int barW = std::max(2, w / 16);
    // The bar moves w + barW pixels every 2*fps frames, starting just off the left edge. Example:
    // w 640 gives barW 40; at fps 30, frame 30 puts it at 340 - 40 = 300, and frame 60 returns it
    // to -40.
    const int barX =
        static_cast<int>((static_cast<int64_t>(frameIndex) * (w + barW)) / (2 * fps)) % (w + barW) -
        barW;
    fillRect(f->data[0], f->linesize[0], w, h, barX, 0, barW, h, 200);
    fillPlane(f, 1, m_channel == 0 ? 150 : 110);
    fillPlane(f, 2, m_channel == 0 ? 110 : 150);
}

void PictureSource::drawRoad(AVFrame* f, int frameIndex)
{
    const int w = f->width, h = f->height;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    // Built from the size of the first frame drawn and reused for every later frame.
    if (m_texture.empty()) {
        // Three planes of a scene with coarse shapes, mid-sized patches and
        // fine grain, like asphalt, verges and buildings; it wraps around.
        m_textureWidth = w;
        m_textureHeight = h;
        m_texture.resize(static_cast<size_t>(w) * h + 2 * static_cast<size_t>(cw) * ch);
        // Mixing in the options' seed and the channel gives each camera its own scene.
        uint64_t seed = 0xD1B54A32D192ED03ULL ^ m_options.seed ^ (m_channel * 0x100);
        auto plane = [&](uint8_t* dst, int pw, int ph, int mid, int span) {
            // One coarse value per 32-pixel cell and one patch value per 4-pixel cell. The extra
            // entries cover partial cells at the edges.
            std::vector<int> coarse(static_cast<size_t>(pw / 32 + 2) * (ph / 32 + 2));
            for (int& v : coarse)
                v = static_cast<int>(nextRandom(seed) % span) - span / 2;
            std::vector<int> patch(static_cast<size_t>(pw / 4 + 1) * (ph / 4 + 1));
            for (int& v : patch)
                v = static_cast<int>(nextRandom(seed) % (span / 2)) - span / 4;
            const int coarseStride = pw / 32 + 2, patchStride = pw / 4 + 1;
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x) {
                    const int fine = static_cast<int>(nextRandom(seed) % 24) - 12;
                    const int v = mid + coarse[(y / 32) * coarseStride + x / 32] +
                                  patch[(y / 4) * patchStride + x / 4] + fine;
                    dst[static_cast<size_t>(y) * pw + x] =
                        static_cast<uint8_t>(std::clamp(v, 16, 235));
                }
        };
        uint8_t* luma = m_texture.data();
        plane(luma, w, h, 120, 120);
        // The chroma midpoints are swapped between channel 0 and the others, so front and rear
        // scenes have different tints.
        plane(luma + static_cast<size_t>(w) * h, cw, ch, m_channel == 0 ? 136 : 120, 40);
        plane(luma + static_cast<size_t>(w) * h + static_cast<size_t>(cw) * ch, cw, ch,
              m_channel == 0 ? 120 : 136, 40);
    }
    // The scene pans (with wrap-around) and every pixel gets fresh noise.
    std::vector<uint8_t> row(static_cast<size_t>(w));
    const uint8_t* planes[3] = {m_texture.data(), m_texture.data() + static_cast<size_t>(w) * h,
                                m_texture.data() + static_cast<size_t>(w) * h +
                                    static_cast<size_t>(cw) * ch};
    for (int p = 0; p < 3; ++p) {
        const int pw = p == 0 ? w : cw, ph = p == 0 ? h : ch;
        const int64_t subsampling = p == 0 ? 1 : 2;
        // Chroma moves half as far as luma, so luma pans 6 pixels and chroma 3 each frame.
        // Example: frame 100 with w 640 gives dx = 600 % 640 = 600.
        const int dx = static_cast<int>(frameIndex * int64_t(kPanX) / subsampling % pw);
        const int dy = static_cast<int>(frameIndex * int64_t(kPanY) / subsampling % ph);
        for (int y = 0; y < ph; ++y) {
            const uint8_t* src = planes[p] + static_cast<size_t>((y + dy) % ph) * pw;
            // These two copies rotate the source row left by dx, which wraps the scene
            // horizontally.
            std::memcpy(row.data(), src + dx, static_cast<size_t>(pw - dx));
            std::memcpy(row.data() + (pw - dx), src, static_cast<size_t>(dx));
            // Noise is written straight into the frame, so the stored texture never changes.
            addNoise(f->data[p] + static_cast<size_t>(y) * f->linesize[p], row.data(), pw,
                     m_noiseState);
        }
    }
}

void PictureSource::drawLabel(AVFrame* f, int frameIndex) const
{
    const int fps = m_options.fps;
    // One glyph unit per 120 rows of height, at least 1. Example: 1080 rows give 9.
    const int scale = std::max(1, f->height / 120);
    // Whole seconds come from frameIndex / fps and hundredths from the remainder. Example: fps 30,
    // frame 45 is one second in at .50.
    const Clock c = addSeconds(m_options, frameIndex / fps);
    char line1[32], line2[48];
    std::snprintf(line1, sizeof line1, "%c %06d", m_channel == 0 ? 'F' : 'R', frameIndex);
    std::snprintf(line2, sizeof line2, "%04d-%02d-%02d %02d:%02d:%02d.%02d", c.year, c.month, c.day,
                  c.hour, c.minute, c.second, (frameIndex % fps) * 100 / fps);
    const int margin = 2 * scale;
    // The box fits the longer second line. Its height is two lines of 9 units each, 7 glyph rows
    // plus 2 of spacing, filled with black 16.
    const int boxW = static_cast<int>(std::strlen(line2)) * 6 * scale + 2 * margin;
    const int boxH = 2 * 9 * scale + 2 * margin;
    fillRect(f->data[0], f->linesize[0], f->width, f->height, 0, 0, boxW, boxH, 16);
    drawText(f, margin, margin, scale, line1);
    drawText(f, margin, margin + 9 * scale, scale, line2);
}

} // namespace recgen
