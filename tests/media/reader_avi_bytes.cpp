/*
 * Builds AVI files in memory byte by byte and writes them to a scratch directory for the reader
 * tests. The put helpers append little-endian integers and four-character ids. chunk and list wrap
 * payloads in RIFF chunks, adding a pad byte after odd payloads, and the header helpers build
 * stream lists from them. build assembles a Layout into the RIFF header, the header list, any
 * bytes in between, the data list and an optional index. It records where each chunk and size
 * field lands, then back-patches the data-list and RIFF sizes once the total length is known. The
 * second block writes real recordings through the recording generator into the same directory.
 */
#include "tests/media/reader_avi_bytes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace avibytes
{

void put16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// Appends v least significant byte first, so 0x12345678 becomes 78 56 34 12; put16 does the same
// with two bytes.
void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Copies exactly four characters, so id must have at least four, as "LIST" or "rec " do.
void putId(Bytes& b, const char* id)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(id[i]));
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The size field is written as given, while the pad byte still follows the real payload length: a
// 5-byte payload yields 4 + 4 + 5 + 1 = 14 bytes.
Bytes chunkWithSize(const char* id, uint32_t size, const Bytes& payload)
{
    Bytes b;
    putId(b, id);
    put32(b, size);
    b.insert(b.end(), payload.begin(), payload.end());
    if (payload.size() & 1)
        b.push_back(0);
    return b;
}

Bytes chunk(const char* id, const Bytes& payload)
{
    return chunkWithSize(id, static_cast<uint32_t>(payload.size()), payload);
}

// The list's size counts its four-byte type plus every item as written, pad bytes included.
Bytes list(const char* type, const std::vector<Bytes>& items)
{
    Bytes content;
    putId(content, type);
    for (const Bytes& item : items)
        content.insert(content.end(), item.begin(), item.end());
    return chunk("LIST", content);
}

Bytes filled(size_t n, uint8_t value)
{
    return Bytes(n, value);
}

Bytes mainHeader(uint32_t size)
{
    return chunk("avih", filled(size));
}

// fccType sits at offset 0, scale at 20 and rate at 24, and the rest is zero up to size; a size
// under 28 cuts off the scale or the rate.
Bytes streamHeader(const char* fccType, uint32_t scale, uint32_t rate, uint32_t size)
{
    Bytes h;
    putId(h, fccType);
    h.resize(20, 0);
    put32(h, scale);
    put32(h, rate);
    h.resize(size, 0);
    return chunk("strh", h);
}

Bytes videoFormat(uint32_t size)
{
    Bytes f;
    put32(f, 40);
    f.resize(size, 0);
    return chunk("strf", f);
}

// With the defaults the byte rate is 8000 * 16 / 8 = 16000 and the block size is 2; a size below
// 16 truncates the trailing fields, and a larger one pads them with zeros.
Bytes audioFormat(uint32_t size, uint32_t rate, uint16_t bits)
{
    Bytes f;
    put16(f, 1);
    put16(f, 1);
    put32(f, rate);
    put32(f, rate * bits / 8);
    put16(f, static_cast<uint16_t>(bits / 8));
    put16(f, bits);
    f.resize(size, 0);
    return chunk("strf", f);
}

Bytes videoStream(uint32_t rate, uint32_t scale)
{
    return list("strl", {streamHeader("vids", scale, rate), videoFormat()});
}

Bytes audioStream()
{
    return list("strl", {streamHeader("auds", 2, 16000), audioFormat()});
}

Bytes textStream()
{
    return list("strl", {streamHeader("txts", 1000, 30000)});
}

Built build(const Layout& layout)
{
    Built out;
    std::vector<Bytes> hdrl{mainHeader()};
    hdrl.insert(hdrl.end(), layout.streams.begin(), layout.streams.end());
    Bytes b;
    putId(b, "RIFF");
    put32(b, 0);
    putId(b, "AVI ");
    b = b + list("hdrl", hdrl) + layout.between;
    // The data list's size field follows its four-byte "LIST" id.
    out.moviSizeAt = static_cast<int64_t>(b.size()) + 4;
    putId(b, "LIST");
    put32(b, 0);
    // Data-list sizes and index offsets are measured from the "movi" type, so each index entry
    // stores a chunk's offset minus this position.
    const int64_t listType = static_cast<int64_t>(b.size());
    putId(b, "movi");
    out.dataStart = static_cast<int64_t>(b.size());
    for (const DataChunk& c : layout.chunks) {
        out.chunkOffsets.push_back(static_cast<int64_t>(b.size()));
        b = b + chunk(c.id.c_str(), c.payload);
    }
    // Patched after the chunks are written: the size covers "movi" and every chunk with its pad
    // byte, which puts listType + size exactly at the index chunk.
    patch32(b, out.moviSizeAt, static_cast<uint32_t>(b.size() - listType));
    if (layout.withIndex) {
        Bytes idx;
        for (size_t i = 0; i < layout.chunks.size(); ++i) {
            putId(idx, layout.chunks[i].id.c_str());
            put32(idx, layout.chunks[i].flags);
            put32(idx, static_cast<uint32_t>(out.chunkOffsets[i] - listType));
            put32(idx, static_cast<uint32_t>(layout.chunks[i].payload.size()));
        }
        out.indexAt = static_cast<int64_t>(b.size());
        b = b + chunk("idx1", idx);
    }
    // The RIFF size covers everything after its own 8-byte id and size field.
    patch32(b, out.riffSizeAt, static_cast<uint32_t>(b.size() - 8));
    out.bytes = std::move(b);
    return out;
}

Bytes videoPayload(uint8_t nal, size_t size)
{
    // Built at its final size: growing a 5-byte vector trips GCC 12's
    // -Warray-bounds false positive at -O2.
    Bytes p(std::max<size_t>(size, 5), 0xAB);
    p[0] = p[1] = p[2] = 0;
    p[3] = 1;
    p[4] = nal;
    return p;
}

// Little-endian like put32; at must leave four bytes inside b.
void patch32(Bytes& b, int64_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[static_cast<size_t>(at) + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string testName(const char* name)
{
    std::string n = name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

std::string scratchDir()
{
    // A nonempty TRAILVIEW_TEST_TMP chooses the directory; create_directories throws if it cannot
    // be made.
    const char* env = std::getenv("TRAILVIEW_TEST_TMP");
    const std::filesystem::path dir =
        env && *env ? std::filesystem::path(env)
                    : std::filesystem::temp_directory_path() / "trailview-reader-tests";
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::string writeFile(const std::string& name, const Bytes& bytes)
{
    const std::string path = (std::filesystem::path(scratchDir()) / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A file that cannot be opened still yields its path, so the failure shows when the reader
    // opens it; empty bytes give an empty file.
    if (f) {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

} // namespace avibytes

namespace avibytes
{

recgen::RecordingOptions smallRecording()
{
    recgen::RecordingOptions o;
    o.frontWidth = 320;
    o.frontHeight = 180;
    o.rearWidth = 160;
    o.rearHeight = 90;
    o.durationMs = 2000;
    return o;
}

// Returns an empty path when the generator fails and discards its error text.
std::string generate(const std::string& name, const recgen::RecordingOptions& options,
                     recgen::RecordingSummary& summary)
{
    const std::string path = (std::filesystem::path(scratchDir()) / name).string();
    std::string error;
    if (!recgen::writeRecording(path, options, &summary, &error))
        return {};
    return path;
}

} // namespace avibytes
