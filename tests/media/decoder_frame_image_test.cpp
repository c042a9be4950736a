// Frame images: shared pixels until written, and JPEG files.
#include "media/FrameImage.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <thread>
#include <turbojpeg.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

fs::path scratchDir()
{
    const char* env = std::getenv("TRAILVIEW_TEST_TMP");
    fs::path dir = env ? fs::path(env) : fs::temp_directory_path() / "trailview-decoder-test";
    fs::create_directories(dir);
    return dir;
}

} // namespace

TEST(FrameImage, CopiesShareUntilWritten)
{
    FrameImage a(4, 3);
    // A widthStep of 16 for 4 pixels means 4 bytes per pixel with no row padding, so the 48 bytes
    // filled below cover all 3 rows.
    EXPECT_EQ(a.widthStep(), 16);
    std::fill_n(a.mutableData(), 48, uint8_t(1));
    // Copying only shares the pixel buffer: both images report the same data pointer, and a
    // reports itself as shared.
    FrameImage b = a;
    EXPECT_TRUE(a.isShared());
    EXPECT_EQ(a.imageData(), b.imageData());

    // Asking b for writable data gives b its own copy of the shared pixels before the write. So a
    // keeps 1, and b keeps every other byte, as the check on byte 47 shows.
    b.mutableData()[0] = 9;
    EXPECT_FALSE(a.isShared());
    EXPECT_NE(a.imageData(), b.imageData());
    EXPECT_EQ(a.imageData()[0], 1);
    EXPECT_EQ(b.imageData()[0], 9);
    EXPECT_EQ(b.imageData()[47], 1);

    // Re-allocating at the same size keeps unshared memory; a shared one
    // gets its own, leaving the other image intact.
    const uint8_t* before = b.imageData();
    b.allocate(4, 3);
    EXPECT_EQ(b.imageData(), before);
    FrameImage c = b;
    // Here c and b share the buffer. So c's allocate must take new memory, and b's first byte
    // stays 9.
    c.allocate(4, 3);
    EXPECT_NE(c.imageData(), b.imageData());
    EXPECT_EQ(b.imageData()[0], 9);

    // A zero dimension leaves the image empty, and both read and write access then return null.
    c.allocate(0, 5);
    EXPECT_TRUE(c.isEmpty());
    EXPECT_EQ(c.imageData(), nullptr);
    EXPECT_EQ(c.mutableData(), nullptr);
}

// The player's pattern: one thread keeps reusing its image and hands copies
// to another, which reads them with no lock. Every picture read must be
// whole (one value throughout); ThreadSanitizer checks the ordering.
TEST(FrameImage, CopiesHandedToAnotherThreadAreNeverWrittenUnderIt)
{
    std::mutex mutex;
    std::condition_variable changed;
    FrameImage slot;
    bool done = false;
    int torn = 0;
    std::thread reader([&] {
        for (;;) {
            FrameImage frame;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // The reader wakes either for a new image or for shutdown. Any image still in the
                // slot is taken before done is honoured.
                changed.wait(lock, [&] { return done || !slot.isEmpty(); });
                // An empty slot after the wait can only mean done was set, so the thread ends.
                if (slot.isEmpty())
                    return;
                // Moving the image out is expected to leave the slot empty, so the next wait
                // blocks until the writer stores another copy.
                frame = std::move(slot);
            }
            const uint8_t* p = frame.imageData();
            // The check scans widthStep times height bytes, so row padding is included, and it
            // must carry the same value as the pixels.
            const size_t size = size_t(frame.widthStep()) * frame.height();
            if (std::any_of(p, p + size, [&](uint8_t v) { return v != p[0]; }))
                ++torn;
        }
    });
    // The writer alternates between two images, so each one is refilled while the reader may still
    // hold a copy of it. allocate and mutableData must then give the writer fresh memory instead
    // of writing into the copy.
    FrameImage images[2];
    for (int i = 0; i < 2000; ++i) {
        FrameImage& image = images[i % 2];
        image.allocate(64, 36);
        // The fill value is i modulo 256, so each picture is one value throughout, and a mix of
        // two values counts as torn.
        std::fill_n(image.mutableData(), image.widthStep() * image.height(), uint8_t(i));
        std::lock_guard<std::mutex> lock(mutex);
        // The copy is taken under the lock. If the reader has not taken the previous image, it is
        // replaced unread, and the test accepts that.
        slot = image;
        changed.notify_one();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        changed.notify_one();
    }
    reader.join();
    EXPECT_EQ(torn, 0);
}

TEST(FrameImage, SavesAJpegThatDecodesBack)
{
    // Both 67 and 41 are odd, so the last chroma column and row each cover a single pixel.
    const int width = 67, height = 41; // odd sizes exercise the chroma edges
    FrameImage image(width, height);
    uint8_t* p = image.mutableData();
    // Pixels are 4 bytes each in blue, green, red order; the fourth byte is not written.
    for (int i = 0; i < width * height; ++i) {
        p[i * 4 + 0] = 30;  // blue
        p[i * 4 + 1] = 90;  // green
        p[i * 4 + 2] = 220; // red
    }
    const fs::path path = scratchDir() / "frame.jpg";
    fs::remove(path);
    ASSERT_TRUE(image.saveJpeg(path.string()));

    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> jpeg((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // The size check only rules out an empty or truncated file before the header is parsed.
    ASSERT_GT(jpeg.size(), 100u);
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    ASSERT_EQ(tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &w, &h, &subsamp, &colorspace), 0);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    std::vector<unsigned char> pixels(size_t(w) * h * 3);
    // A pitch of 0 asks for tightly packed 3-byte BGR rows, which the centre offset below assumes.
    ASSERT_EQ(tjDecompress2(tj, jpeg.data(), jpeg.size(), pixels.data(), w, 0, h, TJPF_BGR, 0), 0);
    tjDestroy(tj);
    // For the 67x41 image this is (20 * 67 + 33) * 3 = 4119, the first byte of the centre pixel.
    const size_t centre = (size_t(h / 2) * w + w / 2) * 3;
    // The tolerance of 8 per channel allows for JPEG's lossy colour conversion and compression.
    EXPECT_NEAR(pixels[centre + 0], 30, 8);
    EXPECT_NEAR(pixels[centre + 1], 90, 8);
    EXPECT_NEAR(pixels[centre + 2], 220, 8);

    // Saving again replaces the file and leaves nothing beside it.
    FrameImage small(5, 3);
    ASSERT_TRUE(small.saveJpeg(path.string()));
    // A smaller file proves the 5x3 image replaced the earlier one. The ".part" check expects no
    // temporary file to be left next to the target.
    EXPECT_LT(fs::file_size(path), jpeg.size());
    EXPECT_FALSE(fs::exists(path.string() + ".part"));
}

TEST(FrameImage, SaveFailuresAreReported)
{
    FrameImage image(8, 8);
    const fs::path missingDir = scratchDir() / "no-such-dir" / "frame.jpg";
    // A path whose folder does not exist must fail without creating anything there.
    EXPECT_FALSE(image.saveJpeg(missingDir.string()));
    EXPECT_FALSE(fs::exists(missingDir));
    // A directory in the way is neither replaced nor cluttered.
    const fs::path dir = scratchDir() / "taken";
    fs::create_directories(dir);
    // When the target path is a directory, saving fails, the directory stays, and no ".part" file
    // is left beside it.
    EXPECT_FALSE(image.saveJpeg(dir.string()));
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_FALSE(fs::exists(dir.string() + ".part"));
    // A default-constructed image has no pixels, so there is nothing to save and no file may
    // appear.
    const FrameImage empty;
    const fs::path path = scratchDir() / "empty.jpg";
    EXPECT_FALSE(empty.saveJpeg(path.string()));
    EXPECT_FALSE(fs::exists(path));
}
