/*
 * A background thread checks and pre-opens the recording queued to follow the playing one. request
 * records a path with a generation and wakes the thread. runOnce copies the request and the
 * serial, does the slow reading without the lock, and keeps the result only if the serial has not
 * moved. take then swaps the open reader out to the player's worker, once the state is Ready for
 * the same generation.
 */
#include "media/NextRecording.h"

#include "media/H264Decoder.h"
#include "media/Log.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
// Reads from the first chunk up to the first front key frame, so that a
// recording whose pictures cannot start is never queued and the data the
// worker reads first is already in the page cache; then goes back to the
// first chunk.
bool readUpToFirstKeyFrame(CAVIExtractor& reader, int64_t maxChunkBytes)
{
    const int64_t start = reader.Tell();
    // The smaller of the two ends, so a header claiming more data than the file holds cannot lead
    // the scan past the file.
    const int64_t end = std::min(reader.dataEnd(), reader.fileSize());
    std::vector<uint8_t> buffer;
    for (;;) {
        char id[5] = {};
        int size = 0;
        const int64_t before = reader.Tell();
        const int64_t offset = reader.ParseMedia(id, buffer, size, maxChunkBytes);
        const int64_t now = reader.Tell();
        // No progress, or a position past end, means the chunks ran out before a front key frame.
        if (now <= before || now > end)
            return false;
        // A chunk ParseMedia gave no positive offset for is passed over.
        if (offset <= 0)
            continue;
        const ChunkClass chunk = classifyChunk(id);
        // Rear-camera chunks never qualify. On a front key frame, the reader returns to where the
        // scan started.
        if (chunk.kind == ChunkKind::Video && !chunk.rear && IsKeyFrame(buffer.data(), size))
            return reader.SeekTo(start) == 0;
    }
}

bool preRead(const std::string& path, const StreamLayout& layout, int64_t maxChunkBytes,
             CAVIExtractor& reader, MediaInfo& info)
{
    CAVIExtractor indexReader;
    // The index gets its own reader so that reader is untouched. A recording with no front frames
    // is refused.
    if (!ReadMediaIndex(indexReader, path, info) || info.m_frameCount[0] <= 0)
        return false;
    // Open returning 0 counts as failure, and the layout must equal the playing one exactly.
    if (reader.Open(path) == 0 || !(StreamLayout::of(reader) == layout))
        return false;
    return readUpToFirstKeyFrame(reader, maxChunkBytes);
}
} // namespace

StreamLayout StreamLayout::of(const CAVIExtractor& reader)
{
    StreamLayout layout;
    layout.frameRate[0] = reader.GetFrameRate(0);
    layout.frameRate[1] = reader.GetFrameRate(1);
    layout.videoStreams = reader.videoStreamCount();
    layout.hasAudio = reader.hasAudio();
    // Sound fields stay zero without audio, so two silent recordings compare equal on them.
    if (layout.hasAudio) {
        layout.sampleRate = reader.audioFormat().samplesPerSec;
        layout.bitsPerSample = reader.audioFormat().bitsPerSample;
        layout.channels = reader.audioFormat().channels;
    }
    return layout;
}

bool StreamLayout::operator==(const StreamLayout& other) const
{
    return frameRate[0] == other.frameRate[0] && frameRate[1] == other.frameRate[1] &&
           videoStreams == other.videoStreams && hasAudio == other.hasAudio &&
           sampleRate == other.sampleRate && bitsPerSample == other.bitsPerSample &&
           channels == other.channels;
}

NextRecording::NextRecording(int64_t maxChunkBytes) : m_maxChunkBytes(maxChunkBytes) {}

NextRecording::~NextRecording()
{
    stop();
}

void NextRecording::start()
{
    m_thread.BeginThread(&NextRecording::threadBody, this);
}

void NextRecording::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Bumping the serial makes a read in progress throw its result away.
        ++m_serial;
    }
    m_wake.notify_all();
    m_thread.StopThread();
    drop();
}

void NextRecording::setPlaying(const std::string& path, const StreamLayout& layout)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_playing = path;
    m_layout = layout;
    // A new playing recording clears the queue, and the serial bump discards any read still
    // running for the old one.
    m_path.clear();
    m_state = State::Idle;
    ++m_serial;
    m_reader.Close();
}

bool NextRecording::request(const std::string& path, int generation)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Nothing can be queued after an empty path, after the playing path itself, or while
        // nothing plays.
        if (path.empty() || path == m_playing || m_playing.empty())
            return false;
        // Same path again: a failed one stays refused until another path is asked for. The same
        // generation, or a path already taken, answers true without reading. A new generation
        // before take falls through and is read again.
        if (path == m_path) {
            if (m_state == State::Failed)
                return false;
            if (m_generation == generation || m_state == State::Taken)
                return true;
        }
        m_path = path;
        m_generation = generation;
        m_state = State::Reading;
        ++m_serial;
        m_reader.Close();
    }
    m_wake.notify_all();
    return true;
}

void NextRecording::drop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path.clear();
    m_state = State::Idle;
    ++m_serial;
    m_reader.Close();
}

bool NextRecording::take(int generation, CAVIExtractor& reader, MediaInfo& info, std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A request made before a seek carries an old generation and is never handed over after it.
    if (m_state != State::Ready || m_generation != generation)
        return false;
    // After the swap, m_reader holds the caller's previous reader, which is closed here.
    reader.swap(m_reader);
    m_reader.Close();
    info = m_info;
    path = m_path;
    // Taken makes further requests for this path answer true without a second read.
    m_state = State::Taken;
    return true;
}

bool NextRecording::threadBody(void* self)
{
    return static_cast<NextRecording*>(self)->runOnce();
}

bool NextRecording::runOnce()
{
    std::string path;
    StreamLayout layout;
    int serial = 0;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The timeout bounds the sleep between checks of stopRequested.
        m_wake.wait_for(lock, std::chrono::milliseconds(50),
                        [this] { return m_state == State::Reading || m_thread.stopRequested(); });
        if (m_state != State::Reading || m_thread.stopRequested())
            return true;
        path = m_path;
        layout = m_layout;
        serial = m_serial;
    }
    // Read without the lock: the player's worker may look in at any time.
    CAVIExtractor reader;
    MediaInfo info;
    const bool ok = preRead(path, layout, m_maxChunkBytes, reader, info);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (serial != m_serial)
        return true; // asked for something else meanwhile, or dropped
    if (!ok) {
        Log::info("cannot queue %s to play next", path.c_str());
        // Failed stops request from retrying this path.
        m_state = State::Failed;
        return true;
    }
    // The open file moves into m_reader without being reopened, still standing at its first chunk.
    m_reader.swap(reader);
    m_info = std::move(info);
    m_state = State::Ready;
    return true;
}
