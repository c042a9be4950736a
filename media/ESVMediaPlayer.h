#pragma once

#include "media/AviExtractor.h"
#include "media/FrameCache.h"
#include "media/FrameImage.h"
#include "media/H264Decoder.h"
#include "media/MediaPlayer.h"
#include "media/MediaSync.h"
#include "media/NextRecording.h"
#include "media/PacketQueue.h"
#include "media/PlaybackClock.h"
#include "media/RecentSound.h"
#include "media/Threading.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FrameTarget;
class VAudio;
class CWaveBox;

// The playback engine: reads the open recording on its own worker, keeps a
// reserve of front frames, hands the sound to the audio output, shows each
// picture when the sound the device has played reaches its time (the steady
// clock without sound), and the sensor lines to the text callback. The
// worker holds the player's lock only to read and decode; it waits for a
// picture's time without it.
class CESVMediaPlayer : public VMediaPlayer
{
public:
    // Read and decode buffers start at this size and grow to fit a larger
    // chunk, up to kMaxChunkBytes: only a damaged size asks for more.
    static constexpr int kReadBufferBytes = 409600;
    static constexpr int kMaxChunkBytes = 16 * 1024 * 1024;
    // Front frames held back before the first picture after an open or seek.
    static constexpr int kReserveFrames = 20;
    // Chunks one pass of the worker reads at most before it lets go of the
    // lock, whatever the file holds.
    static constexpr int kChunksPerPass = 64;
    // A picture this many frame periods behind the clock is decoded, as the
    // next ones refer to it, but not shown: that is how a machine that
    // cannot keep up stays in step with the sound. The margin keeps a
    // moment's scheduling delay from costing a picture.
    static constexpr int kLatePeriods = 2;
    // Front pictures kept while playing, so that the first steps back after
    // a pause are a conversion only (YUV, ~3 MB each at 1080p).
    static constexpr int kKeptWhilePlaying = 4;
    // Kept while paused or stepping: the group of pictures the next steps
    // back reach and the rest of the one shown, ~150 MB at 1080p, given
    // back when playing goes on.
    static constexpr int kKeptWhileStepping = 48;
    // While paused the worker decodes the pictures behind the one shown,
    // back to the key frame at or before this many frames behind it, so a
    // group is ready before the steps reach it (16 steps of a held key
    // leave ~0.5 s for a group's decode). Some room stays for a few after.
    static constexpr int kLookBehind = 16;
    static constexpr int kRoomAhead = 2;
    // The worker starts once the pause has lasted this long: a pause on
    // the way to closing or opening another file (the window pauses first)
    // must not make the close wait for a picture being decoded.
    static constexpr int kKeepBehindAfterPauseMs = 50;
    // A step back that comes within this long after the one before (faster
    // than the worker decodes between steps) takes a share of the decode
    // the next steps need.
    static constexpr int kBurstMs = 20;
    // Late or not, a pane is given a picture at least this often.
    static constexpr int64_t kMaxStillMs = 200;

    // audio: the sound output to use, or null for one of the player's own.
    explicit CESVMediaPlayer(VAudio* audio = nullptr);
    ~CESVMediaPlayer() override;
    CESVMediaPlayer(const CESVMediaPlayer&) = delete;
    CESVMediaPlayer& operator=(const CESVMediaPlayer&) = delete;

    bool Init(FrameTarget* front, FrameTarget* rear) override;
    void Uninit() override;
    bool Open(const std::string& path, const MediaInfo* info) override;
    void Close() override;
    bool ReadIndex(const std::string& path, MediaInfo* info) override;
    int GetPosition() override;
    int GetDuration() override { return m_durationMs.load(); }
    bool SeekTime(int timeMs) override;
    int GetState() override { return m_state.load(); }
    int GetChannelCount() override { return m_frameRate[1].load() != 0 ? 2 : 1; }
    void SetContrast(int channel, int value) override;
    void SetBrightness(int channel, int value) override;
    void SetMirror(int channel, bool on) override;
    void SetTextCallback(void* context, TextLineCallback callback) override;
    bool SetVolume(int level) override;
    void SkipBackward(int seconds) override;
    void SkipForward(int seconds) override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    bool Capture(int channel, const std::string& path) override;
    bool StepFrame(int frames) override;
    void SetSpeed(double speed) override;
    double speed() const override { return m_speed.load(); }
    bool queueNext(const std::string& path) override;
    int switchCount() override { return m_switchCount.load(); }
    void setSwitchCallback(void* context, SwitchCallback callback) override;

    // The sound output the player feeds.
    VAudio* audioOutput() const { return m_audio; }
    int currentFrame() const { return m_currentFrame.load(); }
    // Late pictures are left out unless this is turned off (then every
    // picture is shown, however late).
    void setDropLateFrames(bool on) { m_dropLateFrames = on; }
    // False once paused, closed, or at the end of the data.
    bool isRunning() const { return m_running.load(); }
    // True while sound read from the file has not been played out yet.
    bool audioPending() const;
    // True while a seek or skip request waits for the worker.
    bool seekPending() const { return m_relativeSeek.load() != 0 || m_absoluteSeek.load() >= 0; }
    int frameRate(int channel) const { return m_frameRate[clampChannel(channel)].load(); }

private:
    // A decoded picture waiting for its time.
    struct DueFrame {
        bool valid = false;
        int channel = 0;
        int64_t ptsMs = 0;
        int lateMs = 66;             // later than this it is not shown
        FrameImage* image = nullptr; // null: nothing to hand over (hidden, late)
        int generation = 0;
        bool mayDrop = true;     // false: shown even when late
        bool startsNext = false; // the first picture of the queued recording
    };

    static bool threadBody(void* self);
    static int clampChannel(int channel) { return channel > 0 ? 1 : 0; }
    bool RunOnce();
    bool Step();
    void SeekFrame(int target);
    int64_t frameOffset(int frame) const;
    void placeReadingAt(int frame);
    int keyFrameAtOrBefore(int frame);
    int shownFrame() const;
    int keptBehindFrom(int shown);
    int missingBehind(int shown);
    int chainStartFor(int target);
    void keepAheadOfSteps(int shown);
    void keepPlayingPicturesOnly();
    bool speedChangePending() const { return m_speed.load() != m_playedSpeed; }
    void applySpeed();
    void startSoundAt(int64_t ms);
    bool decodeTowards(int target, int pictures);
    std::unique_lock<CSync> lockForCaller();
    bool keepBehindShown();
    bool keepBehindDue() const;
    bool readFrontFrame(int& size);
    void showKept(int frame);
    bool resumeFromStep();
    bool readUpTo(int target);
    void forgetSteps();
    void ResetSync();
    void restartClock();
    bool takeDueFrame();
    void finishSeekSound();
    void queueSound(const uint8_t* data, int size);
    void queueVideo(const uint8_t* data, int size, bool rear);
    bool clockNow(int64_t& ms);
    bool waitForDueFrame();
    void showDueFrame();
    // frame: the front frame's number, to keep its picture; -1 not to.
    FrameImage* decode(int channel, const uint8_t* data, int size, bool convert, int frame = -1);
    bool targetSize(int channel, int& width, int& height) const;
    FrameImage* convertPicture(int channel, int width, int height);
    bool tooLate(const DueFrame& due);
    void applyColorAdjust();
    void setRunning(bool running);
    void openSoundFor(const CAVIExtractor& reader);
    bool endOfData(int64_t positionBefore) const;
    int frontRateForDivision() const;
    bool goOnIntoNext();
    void startNextTimeLine();
    void queueSilence(int64_t bytes);
    void showNextRecording();
    void leaveNext();
    void setDurationFrom(const MediaInfo& info);

    CSingleThread m_thread;
    CAVIExtractor m_aviExtractor;
    CAVIExtractor m_indexReader;
    CMediaSync m_mediaSync;
    CFFMH264_Decoder m_decoders[2];
    FrameTarget* m_targets[2] = {nullptr, nullptr};
    PacketQueue m_packets;
    bool m_buffering = true;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_state{kStateStopped};
    static constexpr int kImagesPerChannel = 3;
    FrameImage m_images[2][kImagesPerChannel];
    int m_nextImage[2] = {0, 0};
    std::atomic<int> m_frameRate[2] = {0, 0};
    std::atomic<int> m_durationMs{0};
    std::atomic<int> m_currentFrame{0};
    // Pending requests: relative 0 and absolute -1 mean none, so that a seek
    // to the first frame is a request like any other.
    std::atomic<int> m_relativeSeek{0};
    std::atomic<int> m_absoluteSeek{-1};
    std::shared_ptr<const std::vector<uint32_t>> m_frameOffsets;
    // Reading waits for a front key frame after an open or seek.
    bool m_waitKeyFrame = true;
    // Set by a seek until its reserve is full (see Step).
    bool m_seeking = false;
    // A channel's decoder waits for a key frame after packets it skipped.
    bool m_decodeWait[2] = {true, true};
    CSync m_lock{"none"};
    // Changes with every open, close and seek, so that a picture decoded
    // before one of them is never shown after it.
    std::atomic<int> m_generation{0};
    DueFrame m_due;                    // the worker's alone
    int64_t m_lastShownNs[2] = {0, 0}; // the worker's alone
    PlaybackClock m_clock;
    // Where reading stands in the recording's own time line: the next front
    // and rear frame numbers and the sound bytes before the next chunk.
    int64_t m_frontIndex = 0;
    int64_t m_rearIndex = 0;
    int64_t m_soundStreamBytes = 0;
    // Bytes of a partial sample frame still to drop at the start of a
    // stretch's sound, and whether that sound has started.
    int m_soundSkipBytes = 0;
    bool m_soundStarted = false;
    bool m_firstOfStretch = true;
    int m_soundFrameBytes = 2;
    int64_t m_soundBytesPerSecond = 16000;
    std::shared_ptr<const std::vector<int64_t>> m_soundBytesBefore;
    std::shared_ptr<const std::vector<int32_t>> m_rearFramesBefore;
    int m_queuedFrontCount = 0;
    // The speed asked for, and the one the worker plays at (its alone).
    std::atomic<double> m_speed{1.0};
    double m_playedSpeed = 1.0;
    // Sound read lately, for starting the sound again at the picture's
    // moment when playing goes back to 1x.
    RecentSound m_recentSound;
    // Decoded front pictures by frame number (see kKeptWhilePlaying).
    FrameCache m_frontKept{kKeptWhilePlaying};
    // Steps decode on a context of their own, so that the buffers its
    // pictures kept are freed with it once playing goes on. It has decoded
    // up to m_stepDecodedThrough with its chain intact (-1: nothing yet).
    CFFMH264_Decoder m_stepDecoder;
    int m_stepDecodedThrough = -1;
    // After a step the front decoder must stand at the frame shown before
    // playing goes on; the worker brings it there first.
    bool m_resumeFromStep = false;
    // Set by a pause or a step: the paused worker fills in the pictures
    // behind the one shown.
    std::atomic<bool> m_keepBehind{false};
    // Which front frames are key frames (1), are not (-1) or were not read
    // yet (0), for the frame table it was made for.
    std::vector<int8_t> m_keyFrames;
    std::shared_ptr<const std::vector<uint32_t>> m_keyFramesOf;
    // Callers waiting for the lock, to whom the worker's passes behind the
    // shown picture give way.
    std::atomic<int> m_callersWaiting{0};
    // When the last step ended, and from when the worker may keep pictures
    // behind the shown one (steadyNs).
    int64_t m_lastStepEndNs = 0;
    std::atomic<int64_t> m_keepBehindFromNs{0};
    std::atomic<bool> m_mirror[2] = {false, false};
    std::atomic<bool> m_dropLateFrames{true};
    bool m_fileHasAudio = false;
    int m_bitsPerSample = 16;
    int m_sampleRate = 8000;
    int m_channels = 1;
    TextLineCallback m_textCallback = nullptr;
    void* m_textContext = nullptr;

    // Going on into the queued recording. Reading moves into it when the
    // shown one's data ends; the shown one's reader waits in m_shownReader
    // (for a seek back into it) until the next one's first picture shows.
    NextRecording m_next{kMaxChunkBytes};
    bool m_readingNext = false;
    CAVIExtractor m_shownReader;
    MediaInfo m_nextInfo;
    std::string m_nextPath;
    // Packets of the shown recording still queued ahead of the next one's
    // first; -1 when none is coming.
    int m_packetsBeforeNext = -1;
    // The next one's sensor lines read before its first picture shows.
    std::vector<std::string> m_nextLines;
    // Each camera of the next recording starts at its first key frame.
    bool m_nextWaitsKey[2] = {false, false};
    // Where the recording being read starts on the time line of the stretch
    // (since the last open, seek or step): ms, and the front frames of the
    // recordings before it, so rounding never adds up. The sound's stream
    // offsets run on through the stretch.
    int64_t m_baseMs = 0;
    int64_t m_baseFrames = 0;
    std::atomic<int> m_switchCount{0};
    SwitchCallback m_switchCallback = nullptr;
    void* m_switchContext = nullptr;

    // Colour settings wait here until the worker can hand them to the
    // decoders, which it alone uses while playing.
    std::atomic<float> m_brightness[2] = {0.0f, 0.0f};
    std::atomic<float> m_contrast[2] = {1.0f, 1.0f};
    std::atomic<bool> m_colorDirty[2] = {false, false};

    std::vector<uint8_t> m_readBuffer;
    std::vector<uint8_t> m_decodeBuffer;

    VAudio* m_audio = nullptr;
    std::unique_ptr<CWaveBox> m_ownAudio;
    bool m_initialized = false;

    // Lets an idle worker notice Resume at once instead of at its next poll.
    std::mutex m_idleMutex;
    std::condition_variable m_idleWake;
};
