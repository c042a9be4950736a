// SDL's disk driver writes what the device plays to a file: the bytes that
// reach it are the blocks handed over, scaled by the gain.

#include "media/WaveBox.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
// Builds little-endian 16-bit samples of a sawtooth from -15000 to 14999. Different steps give
// blocks that cannot be mistaken for each other in the capture.
std::vector<uint8_t> ramp16(int samples, int step)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < samples; ++i) {
        const int16_t v = static_cast<int16_t>((i * step) % 30000 - 15000);
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return bytes;
}

std::vector<uint8_t> halved(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out(bytes.size());
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const int v = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
        // This is the expected sample at a gain of 0x8000 / 0xFFFF, truncated toward zero: 10000 ×
        // 32768 / 65535 is 5000.07, which becomes 5000.
        const int scaled = static_cast<int>(v * int64_t{0x8000} / 0xFFFF);
        out[i] = static_cast<uint8_t>(scaled & 0xFF);
        out[i + 1] = static_cast<uint8_t>((scaled >> 8) & 0xFF);
    }
    return out;
}

bool contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}
} // namespace

TEST(WaveBoxDisk, DevicePlaysTheBlocksWithTheGainApplied)
{
    const char* tmp = std::getenv("TRAILVIEW_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    std::filesystem::create_directories(tmp);
    const std::string capture = std::string(tmp) + "/played.raw";
    std::filesystem::remove(capture);
    // Both variables are set before Open so the output starts on SDL's disk driver and writes into
    // the capture file.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);

    CWaveBox audio;
    ASSERT_TRUE(audio.Open(16, 8000, 1));
    const std::vector<uint8_t> loud = ramp16(1920, 7);
    const std::vector<uint8_t> other = ramp16(1920, 13);
    audio.Play(loud.data(), static_cast<int>(loud.size()));
    audio.Play(other.data(), static_cast<int>(other.size()));
    // Each ramp is 1920 samples × 2 bytes = 3840 bytes. Waiting until both have played before the
    // volume changes keeps the gain off them, and one 10 s deadline bounds both waits.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (audio.bytesPlayed() < 2u * 3840u && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // 0x80008000 holds 0x8000 in both 16-bit halves, the gain that halved models.
    audio.setVolume(0x80008000u);
    audio.Play(loud.data(), static_cast<int>(loud.size()));
    while (audio.bytesPlayed() < 3u * 3840u && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    audio.Close();

    std::ifstream in(capture, std::ios::binary);
    const std::vector<uint8_t> played((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(contains(played, loud));
    EXPECT_TRUE(contains(played, other));
    EXPECT_TRUE(contains(played, halved(loud)));
    // bytesPlayed must count exactly the three blocks handed over.
    EXPECT_EQ(audio.bytesPlayed(), 3u * 3840u);
}
