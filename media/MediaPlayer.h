#pragma once

#include <cstdint>
#include <string>

class FrameTarget;
struct MediaInfo;

// A sensor text line of the playing recording: the context given with the
// callback, the text (zero-terminated), its size without the terminator, and
// the play position in milliseconds when the line was read. Runs on the
// player's worker with the player busy: it must return quickly and must not
// call Open or Capture.
using TextLineCallback = void (*)(void* context, const char* text, int size, int positionMs);

// Runs on the player's worker when playing has gone on into a queued
// recording, before any of its sensor lines; like the text callback it must
// return quickly.
using SwitchCallback = void (*)(void* context);

// Player states as GetState reports them.
enum PlayerState { kStatePlaying = 0, kStatePaused = 1, kStateStopped = 2 };

// The playback engine as the main window sees it. All operations are called
// on the UI thread; pictures go to the two frame targets given to Init, sound
// to the audio output, and sensor lines to the text callback, all from the
// player's own threads. Channel 0 is the front camera, 1 the rear; channel
// arguments above 0 mean 1, below 0 mean 0.
class VMediaPlayer
{
public:
    virtual ~VMediaPlayer() = default;

    // Starts the workers and opens the audio output. A null target means the
    // channel is never decoded or shown.
    virtual bool Init(FrameTarget* front, FrameTarget* rear) = 0;
    virtual void Uninit() = 0;
    // Switches to path and plays it; true even when the file is unreadable
    // (the player then stops within one step). info may be null.
    virtual bool Open(const std::string& path, const MediaInfo* info) = 0;
    virtual void Close() = 0;
    virtual bool ReadIndex(const std::string& path, MediaInfo* info) = 0;
    virtual int GetPosition() = 0;
    virtual int GetDuration() = 0;
    // Requests a jump to the first front key frame at or after timeMs.
    virtual bool SeekTime(int timeMs) = 0;
    virtual int GetState() = 0;
    virtual int GetChannelCount() = 0;
    virtual void SetContrast(int channel, int value) = 0;
    virtual void SetBrightness(int channel, int value) = 0;
    virtual void SetMirror(int channel, bool on) = 0;
    virtual void SetTextCallback(void* context, TextLineCallback callback) = 0;
    // Sets the sound output's gain: level 0 (silent) to 100 (full), the
    // volume slider's scale. False when the player has no sound output.
    virtual bool SetVolume(int level) = 0;
    virtual void SkipBackward(int seconds) = 0;
    virtual void SkipForward(int seconds) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Stops playing and closes the recording: Pause, then Close.
    virtual void Stop() = 0;
    // Saves the channel's last picture at its coded size as JPEG; false when
    // stopped, when there is no picture yet, or when writing fails.
    virtual bool Capture(int channel, const std::string& path) = 0;
    // While paused, shows the front picture frames away from the one shown
    // (+1 the next, -1 the one before); false when not paused or nothing
    // moved. A player that cannot step says so.
    virtual bool StepFrame(int /*frames*/) { return false; }
    // Plays at speed times normal (kMinSpeed ... kMaxSpeed), silent away from
    // 1x; the position goes on from where it is. A player that cannot change
    // speed stays at 1x.
    static constexpr double kMinSpeed = 0.25;
    static constexpr double kMaxSpeed = 4.0;
    virtual void SetSpeed(double /*speed*/) {}
    virtual double speed() const { return 1.0; }
    // Queues path to follow the open recording without a break: it is read
    // ahead while the open one plays, and when the open one's data ends the
    // pictures, the sound and the sensor lines go straight on into it, with
    // positions and the duration then its own. True while it is queued;
    // false when the player cannot, or path cannot be read or its streams
    // differ from the open one's. A seek, step, open or close drops it;
    // asking again queues it again.
    virtual bool queueNext(const std::string& /*path*/) { return false; }
    // Times playing has gone on into a queued recording since Init.
    virtual int switchCount() { return 0; }
    virtual void setSwitchCallback(void* /*context*/, SwitchCallback /*callback*/) {}
};
