// Which decoded pictures the frame cache keeps when it is full, and that it
// shares the decoder's buffers rather than copying them.

#include "media/FrameCache.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

// Lets unique_ptr release a frame with av_frame_free, which needs the address of the pointer.
struct PictureDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Picture = std::unique_ptr<AVFrame, PictureDeleter>;

// Builds a 16x16 one-byte-per-pixel picture with its own buffer. The first pixel carries value, so
// a test can tell which picture an entry holds and whether it is the same memory.
Picture makePicture(uint8_t value)
{
    Picture picture(av_frame_alloc());
    picture->format = AV_PIX_FMT_GRAY8;
    picture->width = 16;
    picture->height = 16;
    EXPECT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
    picture->data[0][0] = value;
    return picture;
}

// Returns, in ascending order, the frame numbers from from to to (both included) that the cache
// holds, so a case can compare the whole kept set in one check.
std::vector<int> keptOf(const FrameCache& cache, int from, int to)
{
    std::vector<int> kept;
    for (int frame = from; frame <= to; ++frame) {
        if (cache.contains(frame))
            kept.push_back(frame);
    }
    return kept;
}

} // namespace

TEST(FrameCache, KeepsAReferenceToTheDecodersBufferThatOutlivesIt)
{
    FrameCache cache(2);
    Picture picture = makePicture(7);
    // Noted before the test's reference is dropped, so the comparison below proves the cache kept
    // the same buffer.
    const uint8_t* pixels = picture->data[0];
    cache.put(3, picture.get());
    // After this the buffer lives only if put took its own reference to it.
    picture.reset();
    ASSERT_TRUE(cache.contains(3));
    EXPECT_EQ(cache.find(3)->data[0], pixels) << "shared, not copied";
    EXPECT_EQ(cache.find(3)->data[0][0], 7);

    Picture other = makePicture(9);
    // A put under a number already held replaces that entry, so size stays 1.
    cache.put(3, other.get());
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(cache.find(3)->data[0][0], 9);
    cache.clear();
    EXPECT_FALSE(cache.contains(3));
}

TEST(FrameCache, WhenFullTheFarthestFromTheShownFrameGoesAndBehindComesFirst)
{
    struct Case {
        const char* what;
        int capacity;
        int anchor; // -1: each picture put is the one shown, as while playing
        int first, last;
        int loweredTo; // 0: not lowered
        std::vector<int> kept;
    };
    // Capacity 6, anchor 10, frames 4 to 12: 11 and 12 go first, then 4, the farthest behind,
    // leaving 5 to 10. With capacity 8, all of 4 to 10 fit, plus 11, the nearest after.
    const Case cases[] = {
        {"playing keeps the latest", 3, -1, 1, 6, 0, {4, 5, 6}},
        {"a group decoded up to the frame shown", 4, 10, 1, 10, 0, {7, 8, 9, 10}},
        {"behind first", 6, 10, 4, 12, 0, {5, 6, 7, 8, 9, 10}},
        {"after it, the nearest in the room left", 8, 10, 4, 12, 0, {4, 5, 6, 7, 8, 9, 10, 11}},
        {"lowering the bound keeps the nearest", 6, 10, 4, 12, 3, {8, 9, 10}},
        {"no room keeps nothing", 0, 10, 8, 10, 0, {}},
    };
    for (const Case& c : cases) {
        FrameCache cache(c.capacity);
        if (c.anchor >= 0)
            cache.setAnchor(c.anchor);
        for (int frame = c.first; frame <= c.last; ++frame) {
            // Moving the anchor with each put keeps the newest frames: capacity 3 over frames 1 to
            // 6 leaves 4, 5 and 6.
            if (c.anchor < 0)
                cache.setAnchor(frame);
            // The picture is freed at the end of each pass, so the pixel check below only passes
            // if the cache holds its own reference.
            const Picture picture = makePicture(static_cast<uint8_t>(frame));
            cache.put(frame, picture.get());
        }
        if (c.loweredTo > 0)
            cache.setCapacity(c.loweredTo);
        EXPECT_EQ(keptOf(cache, 0, 20), c.kept) << c.what;
        for (int frame : c.kept)
            EXPECT_EQ(cache.find(frame)->data[0][0], frame) << c.what;
    }
}
