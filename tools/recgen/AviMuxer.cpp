/*
 * Writes an AVI file through three ordered calls. writeHeader emits RIFF, then the hdrl list with
 * avih and one strl per stream, then opens the movi list. writeChunk runs once per data chunk and
 * records both an idx1 entry and a ChunkRecord. writeTrailer writes the index and patches the RIFF
 * and movi sizes that were first written as zero. streamNumbers numbers the streams in the same
 * order writeHeader emits their lists. Every write passes through bytes, so one failed fwrite or
 * seek makes ok() false from then on.
 */
#include "tools/recgen/AviMuxer.h"

#include <algorithm>
#include <cstring>

namespace recgen
{

StreamNumbers streamNumbers(const RecordingOptions& o)
{
    StreamNumbers s;
    int next = 1;
    // Front is always stream 0; each present stream takes the next number. Example: with rear off
    // and audio and text on, rear is -1, audio 1, text 2 and count 3.
    s.rear = o.rear ? next++ : -1;
    s.audio = o.audio ? next++ : -1;
    s.text = o.text ? next++ : -1;
    s.count = next;
    return s;
}

AviMuxer::AviMuxer(std::FILE* file, const RecordingOptions& options)
    : m_file(file), m_options(options), m_streams(streamNumbers(options))
{
}

bool AviMuxer::ok() const
{
    return m_ok;
}

int64_t AviMuxer::tell() const
{
    return ftello(m_file);
}

void AviMuxer::bytes(const void* p, size_t n)
{
    // Once m_ok is false, the short-circuit skips every later fwrite, so the file stops growing at
    // the first failure.
    m_ok = m_ok && std::fwrite(p, 1, n, m_file) == n;
}

void AviMuxer::u32(uint32_t v)
{
    // Least significant byte first, as RIFF requires.
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    bytes(b, 4);
}

void AviMuxer::u16(uint16_t v)
{
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    bytes(b, 2);
}

void AviMuxer::zeros(size_t n)
{
    static const uint8_t z[64] = {};
    while (n > 0) {
        const size_t k = std::min(n, sizeof z);
        bytes(z, k);
        n -= k;
    }
}

void AviMuxer::patch(int64_t at, uint32_t v)
{
    const int64_t here = tell();
    // Seeks to the earlier field, overwrites it, then returns to the saved position so later
    // writes still append. A failed seek clears m_ok.
    m_ok = m_ok && fseeko(m_file, at, SEEK_SET) == 0;
    u32(v);
    m_ok = m_ok && fseeko(m_file, here, SEEK_SET) == 0;
}

void AviMuxer::chunk(const char* id, const void* data, uint32_t size)
{
    fourcc(id);
    u32(size);
    bytes(data, size);
    // RIFF chunks start on even offsets, so odd data gets one pad byte that the size field does
    // not count.
    if (size & 1)
        zeros(1);
}

int64_t AviMuxer::beginList(const char* type)
{
    fourcc("LIST");
    // The position of the size placeholder is returned so endList can fill it in once the list's
    // contents are known.
    const int64_t sizeAt = tell();
    u32(0);
    fourcc(type);
    return sizeAt;
}

void AviMuxer::endList(int64_t sizeAt)
{
    // The size counts everything after the size field, including the list type fourcc. Example: a
    // list holding only its type gets size 4.
    patch(sizeAt, static_cast<uint32_t>(tell() - sizeAt - 4));
}

void AviMuxer::writeStreamHeader(const char* fccType, const char* handler, uint32_t scale,
                                 uint32_t rate, uint32_t length, uint32_t bufferSize,
                                 uint32_t sampleSize, int width, int height)
{
    fourcc("strh");
    // 56 is the byte count of the fields below, from fccType through the four 16-bit rectangle
    // values.
    u32(56);
    fourcc(fccType);
    fourcc(handler);
    u32(0); // flags
    u16(0); // priority
    u16(0); // language
    u32(0); // initial frames
    u32(scale);
    u32(rate);
    u32(0); // start
    u32(length);
    u32(bufferSize);
    u32(0xFFFFFFFFu); // quality
    u32(sampleSize);
    // Rectangle left and top stay 0; right and bottom are the frame size.
    u16(0);
    u16(0);
    u16(static_cast<uint16_t>(width));
    u16(static_cast<uint16_t>(height));
}

void AviMuxer::writeHeader(int frames, int64_t pcmBytes)
{
    const RecordingOptions& o = m_options;
    fourcc("RIFF");
    // Remembered so writeTrailer can patch the RIFF size once the file's end is known.
    m_riffSizeAt = tell();
    u32(0);
    fourcc("AVI ");
    const int64_t hdrlAt = beginList("hdrl");
    writeMainHeader(frames);
    writeVideoStream(o.frontWidth, o.frontHeight, frames, "Front");
    if (o.rear)
        writeVideoStream(o.rearWidth, o.rearHeight, frames, "Rear");
    if (o.audio)
        writeAudioStream(pcmBytes);
    if (o.text)
        writeTextStream(frames);
    endList(hdrlAt);
    if (o.foreignChunks) {
        // Chunk between header and data lists, odd-sized to need a pad byte.
        chunk("JUNK", "reserved", 7);
    }
    m_moviSizeAt = beginList("movi");
}

void AviMuxer::writeMainHeader(int frames)
{
    const RecordingOptions& o = m_options;
    fourcc("avih");
    u32(56);
    // Microseconds per frame. Example: fps 30 gives 33333.
    u32(static_cast<uint32_t>(1000000 / o.fps));
    u32(0);                                           // max bytes per second
    u32(0);                                           // padding granularity
    u32(o.index == IndexMode::Missing ? 0x20 : 0x30); // interleaved (+ has index)
    u32(static_cast<uint32_t>(frames));
    u32(0);
    u32(static_cast<uint32_t>(m_streams.count));
    // Suggested buffer size, the same 409600 used in each video stream header.
    u32(409600);
    u32(static_cast<uint32_t>(o.frontWidth));
    u32(static_cast<uint32_t>(o.frontHeight));
    // Ten 32-bit fields plus these 16 reserved bytes make up the 56 declared above.
    zeros(16);
    // The JUNK chunk follows avih inside hdrl as a separate chunk with its own size.
    if (o.foreignChunks)
        chunk("JUNK", "padding for a later header", 26);
}

void AviMuxer::writeVideoStream(int width, int height, int frames, const char* name)
{
    const RecordingOptions& o = m_options;
    // Zero in the options selects scale 1000 and rate fps*1000. Example: fps 30 gives 30000/1000,
    // which is 30 frames a second.
    const uint32_t scale = o.videoScale ? o.videoScale : 1000;
    const uint32_t rate = o.videoRate ? o.videoRate : static_cast<uint32_t>(o.fps) * 1000;
    const int64_t at = beginList("strl");
    writeStreamHeader("vids", "H264", scale, rate, static_cast<uint32_t>(frames), 409600, 0, width,
                      height);
    fourcc("strf");
    // A 40-byte bitmap header, plus 4 trailing codec bytes when foreign chunks are on.
    u32(o.foreignChunks ? 44 : 40);
    u32(40);
    u32(static_cast<uint32_t>(width));
    u32(static_cast<uint32_t>(height));
    u16(1);
    u16(24);
    fourcc("H264");
    // Image size for 24 bits per pixel, matching the bit count written above.
    u32(static_cast<uint32_t>(width * height * 3));
    zeros(16);
    if (o.foreignChunks) {
        zeros(4); // trailing codec data
        chunk("strn", name, static_cast<uint32_t>(std::strlen(name) + 1));
        uint8_t vprp[68] = {};
        chunk("vprp", vprp, sizeof vprp);
        chunk("JUNK", vprp, 24);
    }
    endList(at);
}

void AviMuxer::writeAudioStream(int64_t pcmBytes)
{
    const RecordingOptions& o = m_options;
    // PCM counts in sample frames: scale is the block, rate the bytes a second.
    const auto blockAlign = static_cast<uint16_t>(o.channels * o.bitsPerSample / 8);
    const auto byteRate = static_cast<uint32_t>(o.sampleRate) * blockAlign;
    const int64_t at = beginList("strl");
    writeStreamHeader("auds", "\0\0\0\0", blockAlign, byteRate,
                      static_cast<uint32_t>(pcmBytes / blockAlign),
                      static_cast<uint32_t>(o.audioChunkBytes), blockAlign, 0, 0);
    fourcc("strf");
    // A 16-byte PCM format, or 18 bytes when the cbSize field below is added.
    u32(o.foreignChunks ? 18 : 16);
    u16(1); // PCM
    u16(static_cast<uint16_t>(o.channels));
    u32(static_cast<uint32_t>(o.sampleRate));
    u32(byteRate);
    u16(blockAlign);
    u16(static_cast<uint16_t>(o.bitsPerSample));
    if (o.foreignChunks) {
        u16(0); // cbSize
        chunk("strn", "Mic", 4);
    }
    endList(at);
}

void AviMuxer::writeTextStream(int frames)
{
    const int64_t at = beginList("strl");
    // The text stream gets only a stream header, with no strf format chunk.
    writeStreamHeader("txts", "\0\0\0\0", 1000, static_cast<uint32_t>(m_options.fps) * 1000,
                      static_cast<uint32_t>(frames), 1024, 0, 0, 0);
    endList(at);
}

const ChunkRecord& AviMuxer::writeChunk(int stream, const char* type, const uint8_t* data,
                                        uint32_t size, bool key, int channel, int frameIndex)
{
    ChunkRecord rec;
    // The id is the two-digit stream number plus the type. Example: stream 1 and "wb" give "01wb".
    // Only its first four characters are copied into the index entry.
    std::snprintf(rec.id, sizeof rec.id, "%02d%s", stream, type);
    rec.offset = tell();
    rec.size = size;
    rec.channel = channel;
    rec.frameIndex = frameIndex;
    rec.keyFrame = key;
    chunk(rec.id, data, size);
    IndexEntry e;
    std::memcpy(e.id, rec.id, 4);
    e.flags = key ? 0x10 : 0;
    // Index offsets are relative to the position of the movi list's type fourcc, which
    // moviListType returns.
    e.offset = static_cast<uint32_t>(rec.offset - moviListType());
    e.size = size;
    m_index.push_back(e);
    m_chunks.push_back(rec);
    // This reference points into m_chunks and is invalidated when the next writeChunk's push_back
    // reallocates.
    return m_chunks.back();
}

void AviMuxer::writeTrailer()
{
    const RecordingOptions& o = m_options;
    // Measured before idx1 is written, so the index lies outside the movi size.
    const uint32_t moviSize = static_cast<uint32_t>(tell() - m_moviSizeAt - 4);
    if (o.index != IndexMode::Missing) {
        // Example with 10 entries: Partial declares 160 bytes' worth... the size field is 80 and 5
        // entries are written; CutShort gives a size field of 160 with only 5 entries written; any
        // other written mode declares and writes all 10.
        const size_t listed = o.index == IndexMode::Partial ? m_index.size() / 2 : m_index.size();
        const size_t written = o.index == IndexMode::CutShort ? m_index.size() / 2 : listed;
        fourcc("idx1");
        u32(static_cast<uint32_t>(listed * 16));
        for (size_t k = 0; k < written; ++k) {
            bytes(m_index[k].id, 4);
            u32(m_index[k].flags);
            u32(m_index[k].offset);
            u32(m_index[k].size);
        }
    }
    m_end = tell();
    // With zeroSizes, the RIFF and movi size fields keep the zeros written as placeholders.
    if (!o.zeroSizes) {
        // The RIFF size excludes the "RIFF" fourcc and the size field itself, hence m_end - 8.
        patch(m_riffSizeAt, static_cast<uint32_t>(m_end - 8));
        patch(m_moviSizeAt, moviSize);
    }
}

} // namespace recgen
