#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Index summary of one recording: what the player needs to know before it
// plays (frame rates, frame counts, where every front frame starts).
struct MediaInfo {
    int m_frameRate[2] = {0, 0};
    // Front ("00dc") and rear (other "dc") video chunks; empty ones, which
    // other writers use as dropped-frame markers, hold no picture and are
    // left out.
    int m_frameCount[2] = {0, 0};
    // Absolute file offsets of the front ("00dc") chunks, bit 31 set as the
    // recorder's tools expect; clear it (& 0x7FFFFFFF) before seeking.
    // Shared read-only with the player.
    std::shared_ptr<const std::vector<uint32_t>> m_frameOffsets;
    // For each of those frames, the sound bytes and the rear frames that
    // come before it in the data list: where a seek lands in time.
    std::shared_ptr<const std::vector<int64_t>> m_soundBytesBefore;
    std::shared_ptr<const std::vector<int32_t>> m_rearFramesBefore;
    // True when the table was rebuilt by walking the data list because the
    // file had no usable index chunk.
    bool m_indexRebuilt = false;
};

// The 16 bytes of an audio stream's format chunk.
struct AviAudioFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Kinds ReadSample reports.
enum AviSampleType {
    kSampleFront = 0,
    kSampleRear = 1,
    kSampleAudio = 2,
    kSampleText = 3,
    kSampleOther = 5
};

// What a data-list chunk carries, told by its id alone: "NNdc" video, "NNwb"
// sound, "NNtx" sensor text. NN is the stream number as the recorder's tools
// read it (its leading decimal digits); stream 0 is the front camera and any
// other video stream the rear.
enum class ChunkKind { Video, Audio, Text, Other };

struct ChunkClass {
    ChunkKind kind = ChunkKind::Other;
    int stream = 0;
    bool rear = false; // video of a stream other than 0
};

// id: the chunk's four id bytes.
ChunkClass classifyChunk(const void* id);

class VMediaParser
{
public:
    virtual ~VMediaParser() = default;
    virtual bool Init() = 0;
    virtual void Uninit() = 0;
    // Reads the headers; returns the data list size, 0 on any failure.
    virtual int32_t Open(const std::string& path) = 0;
    virtual void Close() = 0;
    // Next chunk into buffer (capacity in, payload size out); an AviSampleType.
    virtual int ReadSample(uint8_t* buffer, int& size) = 0;
    virtual int GetFrameRate(int stream) const = 0;
};

// Sequential reader of the recorder's AVI files: headers once, then the
// chunks of the data list one at a time in file order, with jumps to
// offsets learned from the index. One thread at a time.
class CAVIExtractor : public VMediaParser
{
public:
    CAVIExtractor() = default;
    ~CAVIExtractor() override;
    CAVIExtractor(const CAVIExtractor&) = delete;
    CAVIExtractor& operator=(const CAVIExtractor&) = delete;

    bool Init() override { return true; }
    void Uninit() override {}
    int32_t Open(const std::string& path) override;
    void Close() override;
    int ReadSample(uint8_t* buffer, int& size) override;
    int GetFrameRate(int stream) const override;

    // Reads the next chunk: id receives the 4-byte id plus a terminator,
    // size is capacity in / payload size out. Returns the file offset of the
    // chunk's id, or -1 at the end of the file, at a chunk cut off by the end
    // of the file, or when the chunk (with its pad byte) does not fit the
    // buffer: then lastChunkSkipped() is true, the reader stands after that
    // chunk and reading may go on. Chunks grouped in a "LIST" (rec) are
    // handed out from inside it.
    int64_t ParseMedia(char id[5], uint8_t* buffer, int& size);
    // The same into a buffer that grows to fit the chunk (with one spare
    // byte for a terminator) as long as the chunk is no larger than
    // maxBytes and the rest of the data list; only a larger one, which a
    // damaged size makes, is stepped over. The buffer is kept for reuse.
    int64_t ParseMedia(char id[5], std::vector<uint8_t>& buffer, int& size, int64_t maxBytes);
    int SeekTo(int64_t offset);
    void SkipBytes(int64_t n);
    int64_t Tell() const;

    // True when the last ParseMedia failed on a chunk larger than the
    // buffer: the reader has moved past it and the next chunk can be read.
    bool lastChunkSkipped() const { return m_lastChunkSkipped; }
    // Reads n bytes at an absolute offset (moves the file position); false
    // when they are not all there.
    bool readAt(int64_t offset, void* buffer, size_t n);
    // Reads the 8-byte header of the chunk at pos (id into id[0..3]); false
    // when it cannot be read or the chunk runs past end.
    bool readChunkHeader(int64_t pos, int64_t end, uint8_t* id, uint32_t& size, int64_t& chunkEnd);

    // Trades open files and everything read about them with other, so that
    // a reader opened elsewhere can take over without reading again.
    void swap(CAVIExtractor& other) noexcept;

    bool isOpen() const { return m_file != nullptr; }
    int videoStreamCount() const { return m_videoStreamCount; }
    bool hasAudio() const { return m_hasAudio; }
    const AviAudioFormat& audioFormat() const { return m_audioFormat; }
    // Offset of the first data chunk and of the end of the data list.
    int64_t dataStart() const { return m_dataStart; }
    int64_t dataEnd() const { return m_dataEnd; }
    // False when the data list's size was 0 or ran past the end of the file
    // (a camera that lost power): the data list is then taken to run to the
    // end of the file.
    bool dataSizeKnown() const { return m_dataSizeKnown; }
    uint32_t riffSize() const { return m_riffSize; }
    int64_t fileSize() const { return m_fileSize; }

private:
    // Implementation state is the reader's own business; see the .cpp.
    std::FILE* m_file = nullptr;
    int64_t m_fileSize = 0;
    uint32_t m_riffSize = 0;
    int m_frameRate[2] = {0, 0};
    int m_videoStreamCount = 0;
    bool m_hasAudio = false;
    AviAudioFormat m_audioFormat;
    int64_t m_dataStart = 0;
    int64_t m_dataEnd = 0;
    bool m_dataSizeKnown = false;
    bool m_lastChunkSkipped = false;
    uint8_t m_mainHeader[56] = {};
    uint8_t m_streamHeader[56] = {};
    uint8_t m_videoFormat[40] = {};

    // Reads the next chunk header, asks room(chunk start, padded size) for
    // a buffer and reads the payload into it; a null buffer steps over it.
    template <typename Room> int64_t parseChunk(char id[5], int& size, Room room);
    bool parseHeaderList(int64_t begin, int64_t end);
    bool parseStreamList(int64_t begin, int64_t end);
};

// Fills info from the file's index chunk, or rebuilds the frame table by
// walking the chunk headers of the data list when the index is missing or
// does not cover the data. False when the file cannot be opened as AVI.
bool ReadMediaIndex(CAVIExtractor& reader, const std::string& path, MediaInfo& info);
