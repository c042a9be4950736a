// The sound kept for starting again at the picture's moment.

#include "media/RecentSound.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <numeric>

namespace
{
std::vector<uint8_t> bytes(uint8_t first, int count)
{
    std::vector<uint8_t> out(static_cast<size_t>(count));
    std::iota(out.begin(), out.end(), first);
    return out;
}

std::vector<uint8_t> join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(RecentSound, GivesTheStreamFromAnOffsetWithSilenceForWhatWasNotKept)
{
    RecentSound sound;
    sound.setFormat(8, 2); // eight bytes of 16-bit mono
    const std::vector<uint8_t> chunk = bytes(1, 6);
    sound.append(100, chunk.data(), 6);
    sound.append(106, chunk.data(), 6);
    EXPECT_EQ(sound.endOffset(), 112);
    struct Case {
        int64_t offset;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {108, {3, 4, 5, 6}},                                        // inside
        {112, {}},                                                  // at the end
        {120, {}},                                                  // past it
        {98, join({0, 0}, join(chunk, chunk))},                     // before: silence
        {80, join(std::vector<uint8_t>(8, 0), join(chunk, chunk))}, // silence capped
        {81, join(std::vector<uint8_t>(7, 0), join(chunk, chunk))}, // odd gap stays odd
    };
    for (const Case& c : cases)
        EXPECT_EQ(sound.from(c.offset, 0), c.expected) << c.offset;
}

TEST(RecentSound, KeepsTheNewestBytesAndStartsAfreshAfterAJump)
{
    RecentSound sound;
    sound.setFormat(4, 1);
    for (int i = 0; i < 10; ++i) {
        const uint8_t b = static_cast<uint8_t>(i);
        sound.append(i, &b, 1);
    }
    // At least the capacity is kept, and never the bytes of long ago.
    const std::vector<uint8_t> kept = sound.from(0, 0xFF);
    ASSERT_GE(kept.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(kept.end() - 4, kept.end()), bytes(6, 4));
    EXPECT_EQ(std::count(kept.begin(), kept.end(), 0), 0);

    const uint8_t b = 42;
    sound.append(500, &b, 1); // a seek
    EXPECT_EQ(sound.from(500, 0x80), std::vector<uint8_t>{42});
    EXPECT_EQ(sound.from(499, 0x80), (std::vector<uint8_t>{0x80, 42}));
}
