#pragma once

// Hand-made AVI files for the reader tests, byte by byte, so that each test
// shows exactly which field it gets wrong. Recordings with real content come
// from the recording generator instead.

#include <cstdint>
#include <string>
#include <vector>

namespace avibytes
{

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint16_t v);
void put32(Bytes& b, uint32_t v);
void putId(Bytes& b, const char* id);
Bytes operator+(Bytes a, const Bytes& b);

// id, size, payload and a pad byte after an odd payload.
Bytes chunk(const char* id, const Bytes& payload);
// A chunk whose size field says something else than its payload.
Bytes chunkWithSize(const char* id, uint32_t size, const Bytes& payload);
Bytes list(const char* type, const std::vector<Bytes>& items);
Bytes filled(size_t n, uint8_t value = 0);

Bytes mainHeader(uint32_t size = 56);
Bytes streamHeader(const char* fccType, uint32_t scale, uint32_t rate, uint32_t size = 56);
Bytes videoFormat(uint32_t size = 40);
Bytes audioFormat(uint32_t size = 16, uint32_t rate = 8000, uint16_t bits = 16);

Bytes videoStream(uint32_t rate = 30000, uint32_t scale = 1000);
Bytes audioStream();
Bytes textStream();

struct DataChunk {
    std::string id;
    Bytes payload;
    uint32_t flags = 0x10;
};

// A whole file: header list of the given streams, optional bytes between
// the lists, the data list, then the index (unless withIndex is false).
struct Layout {
    std::vector<Bytes> streams;
    Bytes between;
    std::vector<DataChunk> chunks;
    bool withIndex = true;
};

struct Built {
    Bytes bytes;
    std::vector<int64_t> chunkOffsets; // absolute offset of every data chunk
    int64_t moviSizeAt = 0;            // where the data list size is stored
    int64_t riffSizeAt = 4;
    int64_t dataStart = 0; // first data chunk
    int64_t indexAt = -1;  // the idx1 chunk
};

Built build(const Layout& layout);
// A front H.264-looking payload: start code, then NAL header byte.
Bytes videoPayload(uint8_t nal, size_t size);

void patch32(Bytes& b, int64_t at, uint32_t v);

// A case name as GoogleTest accepts it (letters, digits, underscores).
std::string testName(const char* name);

// Scratch directory of this test (created), and a file written into it.
std::string scratchDir();
std::string writeFile(const std::string& name, const Bytes& bytes);

} // namespace avibytes

#include "tools/recgen/RecordingWriter.h"

namespace avibytes
{

// Small, quick recordings: 320x180 front, 160x90 rear, two seconds.
recgen::RecordingOptions smallRecording();
// Writes a generated recording into the scratch directory; fails the
// calling test (through its result) when the generator fails.
std::string generate(const std::string& name, const recgen::RecordingOptions& options,
                     recgen::RecordingSummary& summary);

} // namespace avibytes
