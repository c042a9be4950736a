// Fuzz target for the container reader: any bytes as a recording, read the
// way the player reads one (index, every chunk in order, a seek to every
// front frame).

#include "media/AviExtractor.h"

#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
int g_fd = -1;
std::string g_path;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader's debug lines would drown the fuzzer's own output.
    if (!std::freopen("/dev/null", "w", stdout))
        return 0;
    g_fd = memfd_create("trailview-fuzz-avi", 0);
    g_path = "/proc/self/fd/" + std::to_string(g_fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_fd < 0 || ftruncate(g_fd, 0) != 0)
        return 0;
    if (size > 0 && pwrite(g_fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;

    CAVIExtractor indexReader;
    MediaInfo info;
    ReadMediaIndex(indexReader, g_path, info);
    if (info.m_frameOffsets->size() != static_cast<size_t>(info.m_frameCount[0]))
        __builtin_trap();

    CAVIExtractor reader;
    if (reader.Open(g_path) == 0)
        return 0;
    static std::vector<uint8_t> buffer(409600);
    char id[5];
    for (size_t reads = 0; reads <= size / 8 + 2; ++reads) {
        int capacity = static_cast<int>(buffer.size());
        const int64_t at = reader.ParseMedia(id, buffer.data(), capacity);
        if (at < 0 && !reader.lastChunkSkipped())
            break;
        if (at >= 0 && at + 8 + capacity > static_cast<int64_t>(size))
            __builtin_trap();
    }
    for (uint32_t offset : *info.m_frameOffsets) {
        if ((offset & 0x7FFFFFFFu) >= size)
            __builtin_trap();
        reader.SeekTo(offset & 0x7FFFFFFFu);
        int capacity = static_cast<int>(buffer.size());
        reader.ParseMedia(id, buffer.data(), capacity);
    }
    return 0;
}
