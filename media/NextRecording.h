#pragma once

#include "media/AviExtractor.h"
#include "media/Threading.h"

#include <condition_variable>
#include <mutex>
#include <string>

// What a recording's streams must share with the one before it for playing
// to go straight on: the same pictures' rates and the same sound format, so
// the panes, the decoders and the sound device stay as they are.
struct StreamLayout {
    int frameRate[2] = {0, 0};
    int videoStreams = 0;
    bool hasAudio = false;
    uint32_t sampleRate = 0;
    int bitsPerSample = 0;
    int channels = 0;

    static StreamLayout of(const CAVIExtractor& reader);
    bool operator==(const StreamLayout& other) const;
};

// The recording queued to follow the one playing. Its own thread opens it,
// reads its index and reads up to its first front key frame while the
// playing one goes on, so that the player's worker can take it over the
// moment the playing one's data ends. A generation ties a request to the
// player's state when it was made: a seek, open or close makes it stale.
class NextRecording
{
public:
    // maxChunkBytes: the largest chunk the player reads (larger ones are
    // stepped over).
    explicit NextRecording(int64_t maxChunkBytes);
    ~NextRecording();
    NextRecording(const NextRecording&) = delete;
    NextRecording& operator=(const NextRecording&) = delete;

    void start();
    void stop();

    // path (empty: none) now plays with these streams; anything queued goes.
    void setPlaying(const std::string& path, const StreamLayout& layout);
    // Asks for path to follow the playing recording. True while it is being
    // read, ready or already taken for this generation; false when it is the
    // playing one, cannot be read or its streams differ (it is not tried
    // again until something else was asked for).
    bool request(const std::string& path, int generation);
    // Drops whatever is queued and closes its file.
    void drop();
    // Worker: when the queued recording is ready for generation, its open
    // reader goes into reader (standing at its first chunk) and its index
    // into info.
    bool take(int generation, CAVIExtractor& reader, MediaInfo& info, std::string& path);

private:
    enum class State { Idle, Reading, Ready, Taken, Failed };

    static bool threadBody(void* self);
    bool runOnce();

    const int64_t m_maxChunkBytes;
    CSingleThread m_thread{"NextRecording"};
    std::mutex m_mutex; // guards everything below
    std::condition_variable m_wake;
    std::string m_playing;
    StreamLayout m_layout;
    std::string m_path;
    int m_generation = 0;
    // Bumped with every request and drop, so a read that finishes after
    // either is thrown away.
    int m_serial = 0;
    State m_state = State::Idle;
    CAVIExtractor m_reader;
    MediaInfo m_info;
};
