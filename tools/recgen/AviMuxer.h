#pragma once

// Lays a recording out in RIFF/AVI the way the camera does, in three steps
// as any muxer does: the header list, the data chunks one at a time, then
// the index and the sizes that could only be known at the end.

#include "tools/recgen/RecordingWriter.h"

#include <cstdio>
#include <vector>

namespace recgen
{

// Stream numbers follow the order of the stream lists; -1 when absent.
struct StreamNumbers {
    int front = 0;
    int rear = -1;
    int audio = -1;
    int text = -1;
    int count = 1;
};
StreamNumbers streamNumbers(const RecordingOptions& options);

class AviMuxer
{
public:
    AviMuxer(std::FILE* file, const RecordingOptions& options);

    // The header list (main header, one stream list per stream) and the
    // opening of the data list. frames: video frames per camera;
    // pcmBytes: the whole sound stream.
    void writeHeader(int frames, int64_t pcmBytes);
    // One data chunk; it is noted for the index and returned as written.
    const ChunkRecord& writeChunk(int stream, const char* type, const uint8_t* data, uint32_t size,
                                  bool key, int channel = -1, int frameIndex = -1);
    // The index as the options ask for it, then the RIFF and data list sizes.
    void writeTrailer();

    bool ok() const;
    int64_t moviListType() const { return m_moviSizeAt + 4; }
    int64_t endOffset() const { return m_end; }
    // Every data chunk written, in file order.
    std::vector<ChunkRecord>& chunks() { return m_chunks; }

private:
    void writeMainHeader(int frames);
    void writeVideoStream(int width, int height, int frames, const char* name);
    void writeAudioStream(int64_t pcmBytes);
    void writeTextStream(int frames);
    void writeStreamHeader(const char* fccType, const char* handler, uint32_t scale, uint32_t rate,
                           uint32_t length, uint32_t bufferSize, uint32_t sampleSize, int width,
                           int height);

    // Little-endian fields; a failed write is remembered, not thrown.
    int64_t tell() const;
    void bytes(const void* p, size_t n);
    void fourcc(const char* id) { bytes(id, 4); }
    void u32(uint32_t v);
    void u16(uint16_t v);
    void zeros(size_t n);
    // Writes a size field at an earlier position and comes back.
    void patch(int64_t at, uint32_t v);
    void chunk(const char* id, const void* data, uint32_t size);
    int64_t beginList(const char* type);
    void endList(int64_t sizeAt);

    struct IndexEntry {
        char id[4];
        uint32_t flags;
        uint32_t offset;
        uint32_t size;
    };

    std::FILE* m_file;
    const RecordingOptions& m_options;
    StreamNumbers m_streams;
    bool m_ok = true;
    int64_t m_riffSizeAt = 0;
    int64_t m_moviSizeAt = 0;
    int64_t m_end = 0;
    std::vector<ChunkRecord> m_chunks;
    std::vector<IndexEntry> m_index;
};

} // namespace recgen
