#include "media/AviExtractor.h"

#include "media/Log.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace
{

constexpr int64_t kIndexEntryBytes = 16;
constexpr uint32_t kOffsetMark = 0x80000000u;
constexpr int kMaxFrameRate = 30;

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

bool isId(const uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

int64_t padded(uint32_t size)
{
    return static_cast<int64_t>(size) + (size & 1);
}

// A chunk header as it appears in the data list: printable id, then size.
struct ChunkHeader {
    uint8_t id[4];
    uint32_t size;
};

bool printableId(const uint8_t* id)
{
    for (int i = 0; i < 4; ++i)
        if (id[i] < 0x20 || id[i] > 0x7E)
            return false;
    return true;
}

} // namespace

ChunkClass classifyChunk(const void* id)
{
    const auto* c = static_cast<const uint8_t*>(id);
    ChunkClass result;
    for (int i = 0; i < 2 && c[i] >= '0' && c[i] <= '9'; ++i)
        result.stream = result.stream * 10 + (c[i] - '0');
    if (c[2] == 'd' && c[3] == 'c') {
        result.kind = ChunkKind::Video;
        result.rear = result.stream != 0;
    } else if (c[2] == 'w' && c[3] == 'b') {
        result.kind = ChunkKind::Audio;
    } else if (c[2] == 't' && c[3] == 'x') {
        result.kind = ChunkKind::Text;
    }
    return result;
}

CAVIExtractor::~CAVIExtractor()
{
    Close();
}

void CAVIExtractor::Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool CAVIExtractor::readAt(int64_t offset, void* buffer, size_t n)
{
    if (!m_file || offset < 0 || fseeko(m_file, offset, SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, n, m_file) == n;
}

int32_t CAVIExtractor::Open(const std::string& path)
{
    m_frameRate[0] = m_frameRate[1] = 0;
    m_videoStreamCount = 0;
    m_hasAudio = false;
    m_audioFormat = AviAudioFormat{};
    m_dataStart = m_dataEnd = 0;
    m_dataSizeKnown = false;
    m_lastChunkSkipped = false;
    m_riffSize = 0;
    Close();

    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file)
        return 0;
    auto fail = [this] {
        Close();
        return 0;
    };
    if (fseeko(m_file, 0, SEEK_END) != 0)
        return fail();
    m_fileSize = ftello(m_file);
    if (m_fileSize < 0)
        return fail();

    uint8_t head[12];
    if (!readAt(0, head, sizeof head) || !isId(head, "RIFF") || !isId(head + 8, "AVI "))
        return fail();
    m_riffSize = le32(head + 4);

    // Top level: the header list, then the data list. Chunks between them
    // (JUNK, INFO lists) are stepped over by their size.
    bool haveHeader = false;
    int64_t pos = 12;
    while (pos + 12 <= m_fileSize) {
        uint8_t h[12];
        if (!readAt(pos, h, sizeof h))
            return fail();
        const uint32_t size = le32(h + 4);
        const int64_t end = pos + 8 + static_cast<int64_t>(size);
        if (isId(h, "LIST") && isId(h + 8, "movi")) {
            if (!haveHeader)
                return fail();
            m_dataStart = pos + 12;
            // A camera fills this size in only when it closes the file.
            m_dataSizeKnown = end <= m_fileSize && size > 4;
            m_dataEnd = m_dataSizeKnown ? end : m_fileSize;
            if (fseeko(m_file, m_dataStart, SEEK_SET) != 0)
                return fail();
            return static_cast<int32_t>(std::min<int64_t>(m_dataEnd - (pos + 8), INT32_MAX));
        }
        if (isId(h, "LIST") && size >= 4 && isId(h + 8, "hdrl")) {
            // A header list must lie wholly inside the file.
            if (end > m_fileSize || !parseHeaderList(pos + 12, end))
                return fail();
            haveHeader = true;
        } else if (!haveHeader && pos == 12) {
            // The recorder's files start with the header list; anything
            // else in that place is not an AVI file we can read.
            return fail();
        }
        pos = end + (size & 1);
    }
    return fail();
}

bool CAVIExtractor::readChunkHeader(int64_t pos, int64_t end, uint8_t* id, uint32_t& size,
                                    int64_t& chunkEnd)
{
    uint8_t h[8];
    if (!readAt(pos, h, sizeof h))
        return false;
    std::memcpy(id, h, 4);
    size = le32(h + 4);
    chunkEnd = pos + 8 + static_cast<int64_t>(size);
    return chunkEnd <= end;
}

bool CAVIExtractor::parseHeaderList(int64_t begin, int64_t end)
{
    bool haveMainHeader = false;
    int64_t pos = begin;
    while (pos + 8 <= end) {
        uint8_t h[12];
        uint32_t size = 0;
        int64_t chunkEnd = 0;
        if (!readChunkHeader(pos, end, h, size, chunkEnd))
            return false;
        if (isId(h, "LIST")) {
            if (size < 4 || !readAt(pos + 8, h + 8, 4))
                return false;
            if (isId(h + 8, "strl") && !parseStreamList(pos + 12, chunkEnd))
                return false;
        } else if (!haveMainHeader && !isId(h, "JUNK")) {
            // The main header comes first, whatever its id says.
            if (size != sizeof m_mainHeader || !readAt(pos + 8, m_mainHeader, size))
                return false;
            haveMainHeader = true;
        }
        pos = chunkEnd + (size & 1);
    }
    return haveMainHeader;
}

bool CAVIExtractor::parseStreamList(int64_t begin, int64_t end)
{
    // First chunk: the stream header; second: its format. Padding and
    // name chunks other writers add (JUNK, strn, indx, vprp) are skipped.
    int seen = 0;
    char type[4] = {};
    int64_t pos = begin;
    while (pos + 8 <= end) {
        uint8_t h[8];
        uint32_t size = 0;
        int64_t chunkEnd = 0;
        if (!readChunkHeader(pos, end, h, size, chunkEnd))
            return false;
        if (!isId(h, "JUNK")) {
            if (seen == 0) {
                if (size != sizeof m_streamHeader || !readAt(pos + 8, m_streamHeader, size))
                    return false;
                std::memcpy(type, m_streamHeader, 4);
                // Text and other streams: nothing more to learn here.
                if (std::memcmp(type, "vids", 4) != 0 && std::memcmp(type, "auds", 4) != 0)
                    return true;
            } else if (std::memcmp(type, "vids", 4) == 0) {
                // A bitmap info header, possibly followed by codec data.
                if (size < sizeof m_videoFormat ||
                    !readAt(pos + 8, m_videoFormat, sizeof m_videoFormat))
                    return false;
                const uint32_t scale = le32(m_streamHeader + 20);
                const uint32_t rate = le32(m_streamHeader + 24);
                // The recorder writes dwScale 1000; other writers give
                // their own time base (30/1, 30000/1001).
                const uint32_t fps = (scale == 0 || scale == 1000) ? rate / 1000 : rate / scale;
                const int slot = std::min(m_videoStreamCount, 1);
                m_frameRate[slot] = static_cast<int>(std::min<uint32_t>(fps, INT_MAX));
                m_videoStreamCount = slot + 1;
                return true;
            } else {
                // WAVEFORMAT; a longer WAVEFORMATEX is read for its first 16 bytes.
                uint8_t f[16];
                if (size < sizeof f || !readAt(pos + 8, f, sizeof f))
                    return false;
                m_audioFormat.formatTag = le16(f);
                m_audioFormat.channels = le16(f + 2);
                m_audioFormat.samplesPerSec = le32(f + 4);
                m_audioFormat.avgBytesPerSec = le32(f + 8);
                m_audioFormat.blockAlign = le16(f + 12);
                m_audioFormat.bitsPerSample = le16(f + 14);
                m_hasAudio = true;
                return true;
            }
            ++seen;
        }
        pos = chunkEnd + (size & 1);
    }
    // The list ended before its header or format.
    return false;
}

int64_t CAVIExtractor::ParseMedia(char id[5], uint8_t* buffer, int& size)
{
    const int capacity = size;
    return parseChunk(id, size, [&](int64_t, int64_t total) {
        return capacity >= 0 && total <= capacity ? buffer : nullptr;
    });
}

int64_t CAVIExtractor::ParseMedia(char id[5], std::vector<uint8_t>& buffer, int& size,
                                  int64_t maxBytes)
{
    return parseChunk(id, size, [&](int64_t at, int64_t total) -> uint8_t* {
        if (total + 1 > static_cast<int64_t>(buffer.size())) {
            if (total > std::min(maxBytes, m_dataEnd - (at + 8)))
                return nullptr;
            buffer.resize(static_cast<size_t>(total + 1));
        }
        return buffer.data();
    });
}

template <typename Room> int64_t CAVIExtractor::parseChunk(char id[5], int& size, Room room)
{
    m_lastChunkSkipped = false;
    if (!m_file)
        return -1;
    int64_t at = ftello(m_file);
    uint8_t h[8];
    for (;;) {
        if (at < 0 || std::fread(h, 1, sizeof h, m_file) != sizeof h) {
            Log::debug("Read Header Failed");
            return -1;
        }
        // Writers that group chunks ("LIST rec ") put them one level down:
        // hand out the chunks inside, not the list.
        uint8_t type[4];
        if (!isId(h, "LIST") || le32(h + 4) < 4 || std::fread(type, 1, 4, m_file) != 4)
            break;
        at += 12;
    }
    std::memcpy(id, h, 4);
    id[4] = 0;
    const uint32_t payload = le32(h + 4);
    const int64_t total = padded(payload);
    const int64_t next = at + 8 + total;
    uint8_t* buffer = total <= INT_MAX ? room(at, total) : nullptr;
    if (!buffer) {
        Log::warning("Wrong Size %d < %d", size,
                     static_cast<int>(std::min<uint32_t>(payload, INT_MAX)));
        // Step over the payload so that the next chunk can still be read.
        fseeko(m_file, std::min(next, m_fileSize), SEEK_SET);
        m_lastChunkSkipped = next <= m_fileSize;
        return -1;
    }
    if (at + 8 + static_cast<int64_t>(payload) > m_fileSize) {
        // Cut off by the end of the file: there is nothing whole to hand out.
        fseeko(m_file, m_fileSize, SEEK_SET);
        return -1;
    }
    // The pad byte may be missing at the very end of the file.
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(total), m_file);
    if (got < payload)
        return -1;
    size = static_cast<int>(payload);
    return at;
}

void CAVIExtractor::swap(CAVIExtractor& other) noexcept
{
    std::swap(m_file, other.m_file);
    std::swap(m_fileSize, other.m_fileSize);
    std::swap(m_riffSize, other.m_riffSize);
    std::swap(m_frameRate, other.m_frameRate);
    std::swap(m_videoStreamCount, other.m_videoStreamCount);
    std::swap(m_hasAudio, other.m_hasAudio);
    std::swap(m_audioFormat, other.m_audioFormat);
    std::swap(m_dataStart, other.m_dataStart);
    std::swap(m_dataEnd, other.m_dataEnd);
    std::swap(m_dataSizeKnown, other.m_dataSizeKnown);
    std::swap(m_lastChunkSkipped, other.m_lastChunkSkipped);
    std::swap(m_mainHeader, other.m_mainHeader);
    std::swap(m_streamHeader, other.m_streamHeader);
    std::swap(m_videoFormat, other.m_videoFormat);
}

int CAVIExtractor::SeekTo(int64_t offset)
{
    if (!m_file || offset < 0 || fseeko(m_file, offset, SEEK_SET) != 0)
        return -1;
    return 0;
}

void CAVIExtractor::SkipBytes(int64_t n)
{
    if (!m_file)
        return;
    const int64_t here = ftello(m_file);
    if (here >= 0 && here + n >= 0)
        fseeko(m_file, here + n, SEEK_SET);
}

int64_t CAVIExtractor::Tell() const
{
    return m_file ? static_cast<int64_t>(ftello(m_file)) : -1;
}

int CAVIExtractor::ReadSample(uint8_t* buffer, int& size)
{
    char id[5] = {};
    if (ParseMedia(id, buffer, size) < 0) {
        Log::debug("m_aviExtractor.ParseMedia failed");
        return kSampleOther;
    }
    Log::debug("header = %s, size = %d", id, size);
    const ChunkClass chunk = classifyChunk(id);
    switch (chunk.kind) {
    case ChunkKind::Video:
        return chunk.rear ? kSampleRear : kSampleFront;
    case ChunkKind::Audio:
        return kSampleAudio;
    case ChunkKind::Text:
        return kSampleText;
    default:
        return kSampleOther;
    }
}

int CAVIExtractor::GetFrameRate(int stream) const
{
    if (stream < 0 || stream > 1)
        return 0;
    return std::min(m_frameRate[stream], kMaxFrameRate);
}

namespace
{

struct IndexTable {
    int frameCount[2] = {0, 0};
    std::vector<uint32_t> offsets;
    int64_t soundBytes = 0;
    std::vector<int64_t> soundBytesBefore;
    std::vector<int32_t> rearFramesBefore;
};

// Counts one chunk of the data list found at an absolute offset; false when
// a front frame's offset cannot be represented (bit 31 is the table's mark).
// Empty video chunks are the dropped-frame markers some writers use to keep
// time; they hold no picture.
bool addChunk(IndexTable& t, const uint8_t* id, int64_t offset, uint32_t size)
{
    const ChunkClass chunk = classifyChunk(id);
    if (chunk.kind == ChunkKind::Audio)
        t.soundBytes += size;
    if (chunk.kind != ChunkKind::Video || size == 0)
        return true;
    if (chunk.rear) {
        ++t.frameCount[1];
        return true;
    }
    if (offset < 0 || offset >= static_cast<int64_t>(kOffsetMark))
        return false;
    ++t.frameCount[0];
    t.offsets.push_back(static_cast<uint32_t>(offset) | kOffsetMark);
    t.soundBytesBefore.push_back(t.soundBytes);
    t.rearFramesBefore.push_back(t.frameCount[1]);
    return true;
}

// The index chunk that follows the data list. Empty optional-like result
// (false) when there is none, it is cut off, or it does not describe the
// data list: offsets outside it, ids that do not match the chunks they
// point at, or a tail of the data list that no entry covers.
bool readIndexChunk(CAVIExtractor& reader, IndexTable& table)
{
    if (!reader.dataSizeKnown())
        return false;
    const int64_t at = reader.dataEnd();
    uint8_t h[8];
    if (!reader.readAt(at, h, sizeof h) || !isId(h, "idx1"))
        return false;
    const int64_t size = le32(h + 4);
    if (at + 8 + size > reader.fileSize())
        return false;
    const int64_t entries = size / kIndexEntryBytes;

    // Offsets count from the "movi" list type; a few writers use file offsets.
    const int64_t listType = reader.dataStart() - 4;
    int64_t base = listType;
    int64_t covered = reader.dataStart();
    bool checkedBase = false;
    IndexTable t;
    std::vector<uint8_t> block;
    constexpr int64_t kBlockEntries = 4096;
    for (int64_t first = 0; first < entries; first += kBlockEntries) {
        const int64_t n = std::min(kBlockEntries, entries - first);
        block.resize(static_cast<size_t>(n * kIndexEntryBytes));
        if (!reader.readAt(at + 8 + first * kIndexEntryBytes, block.data(), block.size()))
            return false;
        for (int64_t k = 0; k < n; ++k) {
            const uint8_t* e = block.data() + k * kIndexEntryBytes;
            if (!printableId(e))
                return false;
            if (!checkedBase) {
                uint8_t id[4];
                if (!(reader.readAt(base + le32(e + 8), id, 4) && std::memcmp(id, e, 4) == 0)) {
                    base = 0;
                    if (!(reader.readAt(le32(e + 8), id, 4) && std::memcmp(id, e, 4) == 0))
                        return false;
                }
                checkedBase = true;
            }
            const int64_t chunk = base + le32(e + 8);
            const int64_t chunkEnd = chunk + 8 + padded(le32(e + 12));
            if (chunk < reader.dataStart() || chunk + 8 > reader.dataEnd())
                return false;
            covered = std::max(covered, chunkEnd);
            if (!addChunk(t, e, chunk, le32(e + 12)))
                return false;
        }
    }
    // Whole chunks left over behind the last entry: the index is stale.
    if (reader.dataEnd() - covered >= 8)
        return false;
    table = std::move(t);
    return true;
}

// Rebuilds the table from the chunk headers of the data list, reading no
// payloads; stops at the first chunk that does not fit in the file.
void walkDataList(CAVIExtractor& reader, IndexTable& table)
{
    int64_t pos = reader.dataStart();
    const int64_t end = reader.dataEnd();
    while (pos + 8 <= end) {
        uint8_t h[8];
        if (!reader.readAt(pos, h, sizeof h) || !printableId(h))
            break;
        const uint32_t size = le32(h + 4);
        if (isId(h, "LIST")) {
            // Grouping lists ("rec ") hold chunks of their own.
            if (size < 4)
                break;
            pos += 12;
            continue;
        }
        if (isId(h, "idx1"))
            break;
        const int64_t chunkEnd = pos + 8 + static_cast<int64_t>(size);
        if (chunkEnd > reader.fileSize())
            break;
        if (!addChunk(table, h, pos, size))
            break;
        pos = chunkEnd + (size & 1);
    }
}

} // namespace

bool ReadMediaIndex(CAVIExtractor& reader, const std::string& path, MediaInfo& info)
{
    info = MediaInfo{};
    info.m_frameOffsets = std::make_shared<const std::vector<uint32_t>>();
    if (reader.Open(path) == 0)
        return false;
    info.m_frameRate[0] = reader.GetFrameRate(0);
    info.m_frameRate[1] = reader.GetFrameRate(1);

    IndexTable table;
    if (!readIndexChunk(reader, table)) {
        table = IndexTable{};
        walkDataList(reader, table);
        info.m_indexRebuilt = true;
    }
    reader.Close();
    info.m_frameCount[0] = table.frameCount[0];
    info.m_frameCount[1] = table.frameCount[1];
    info.m_frameOffsets = std::make_shared<const std::vector<uint32_t>>(std::move(table.offsets));
    info.m_soundBytesBefore =
        std::make_shared<const std::vector<int64_t>>(std::move(table.soundBytesBefore));
    info.m_rearFramesBefore =
        std::make_shared<const std::vector<int32_t>>(std::move(table.rearFramesBefore));
    return true;
}
