#pragma once

// Walks a recording's data list by chunk headers alone: text chunks are read,
// video and audio payloads are skipped, nothing is decoded. Each text line is
// handed out zero-terminated with the play position the player would give
// it (front frames before it x 1000 / front frame rate).

#include "media/AviExtractor.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Arguments "FILE [--format F]": false when they are not exactly that or F
// is not one of formats (the first of which is the default).
inline bool fileAndFormat(const std::vector<std::string>& args,
                          const std::vector<std::string>& formats, std::string& path,
                          std::string& format)
{
    format = formats.front();
    int files = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--format") {
            if (i + 1 >= args.size())
                return false;
            format = args[++i];
        } else {
            path = args[i];
            ++files;
        }
    }
    return files == 1 && std::find(formats.begin(), formats.end(), format) != formats.end();
}

template <typename OnLine>
bool forEachTextLine(const std::string& path, std::string& error, OnLine onLine)
{
    CAVIExtractor reader;
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (reader.Open(path) <= 0) {
        error = path + " is not a readable AVI recording";
        return false;
    }
    const int64_t frameRate = reader.GetFrameRate(0);
    const int64_t end = std::min(reader.dataEnd(), reader.fileSize());
    constexpr uint32_t kMaxText = 64 * 1024; // a sensor line is far shorter
    std::vector<char> text(kMaxText + 1);
    int64_t frontFrames = 0;
    int64_t pos = reader.dataStart();
    while (pos + 8 <= end) {
        uint8_t header[8];
        if (!reader.readAt(pos, header, sizeof header))
            break;
        const uint32_t size =
            header[4] | header[5] << 8 | header[6] << 16 | static_cast<uint32_t>(header[7]) << 24;
        if (std::memcmp(header, "LIST", 4) == 0) {
            pos += 12; // step into a "rec " list; its chunks follow
            continue;
        }
        if (pos + 8 + static_cast<int64_t>(size) > end)
            break; // cut off by the end of the file
        const ChunkClass chunk = classifyChunk(header);
        if (chunk.kind == ChunkKind::Video && !chunk.rear) {
            // An empty chunk marks a dropped frame and holds no picture.
            if (size > 0)
                ++frontFrames;
        } else if (chunk.kind == ChunkKind::Text) {
            const uint32_t n = std::min(size, kMaxText);
            if (!reader.readAt(pos + 8, text.data(), n))
                break;
            text[n] = '\0';
            const int64_t positionMs = frameRate > 0 ? frontFrames * 1000 / frameRate : 0;
            onLine(text.data(), static_cast<int>(n), positionMs);
        }
        pos += 8 + static_cast<int64_t>(size) + (size & 1);
    }
    return true;
}
