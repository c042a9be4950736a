/*
 * Walks an AVI recording's chunks in file order, counting non-empty front video chunks, and hands
 * each text chunk's bytes, zero-terminated, to the callback with the play position those frames
 * give. The file is first opened plainly, so a missing file reports errno's reason; CAVIExtractor
 * then gives the frame rate, the data range and each chunk header.
 */
#include "sensors/TextChunks.h"

#include "media/AviExtractor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

bool ForEachTextLine(const std::string& path, std::string& error, const TextLineHandler& onLine)
{
    // Opened and closed at once only to tell "cannot open" apart from "not an AVI".
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    CAVIExtractor reader;
    if (reader.Open(path) <= 0) {
        error = path + " is not a readable AVI recording";
        return false;
    }
    const int64_t frameRate = reader.GetFrameRate(0);
    // Never reads past the real end of the file, even if the header claims more data.
    const int64_t end = std::min(reader.dataEnd(), reader.fileSize());
    constexpr uint32_t kMaxText = 64 * 1024; // a sensor line is far shorter
    // One byte more than the largest read, for the terminator.
    std::vector<char> text(kMaxText + 1);
    int64_t frontFrames = 0;
    int64_t pos = reader.dataStart();
    while (pos + 8 <= end) {
        uint8_t id[4] = {};
        uint32_t size = 0;
        int64_t chunkEnd = 0;
        const bool whole = reader.readChunkHeader(pos, end, id, size, chunkEnd);
        if (std::memcmp(id, "LIST", 4) == 0) {
            // A LIST header is 12 bytes (id, size, list type); stepping past only the header walks
            // the chunks inside it.
            pos += 12; // step into a "rec " list; its chunks follow
            continue;
        }
        if (!whole)
            break; // unreadable, or cut off by the end of the file
        const ChunkClass chunk = classifyChunk(id);
        if (chunk.kind == ChunkKind::Video && !chunk.rear) {
            // An empty chunk marks a dropped frame and holds no picture.
            if (size > 0)
                ++frontFrames;
        } else if (chunk.kind == ChunkKind::Text) {
            // A longer chunk is cut to 64 KiB, and n is the size reported.
            const uint32_t n = std::min(size, kMaxText);
            if (!reader.readAt(pos + 8, text.data(), n))
                break;
            text[n] = '\0';
            // For example 90 front frames at 30 fps give 3000 ms; a zero frame rate gives 0.
            const int64_t positionMs = frameRate > 0 ? frontFrames * 1000 / frameRate : 0;
            onLine(text.data(), static_cast<int>(n), positionMs);
        }
        // Chunk data is padded to an even size, so a 5-byte chunk is followed by one pad byte.
        pos = chunkEnd + (size & 1);
    }
    return true;
}
