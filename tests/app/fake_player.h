/*
 * Implements the VMediaPlayer interface with public fields that tests set directly and read back.
 * State, position, duration and channel count are returned as stored. Init, Uninit, Open, Close,
 * ReadIndex, SeekTime, Pause, Resume, Stop and StepFrame are appended to calls by name, while
 * brightness, mirror, skip and speed requests land in their own fields. Only Close and Resume
 * change state, to stopped and playing; Pause only records itself, so a subclass can decide what
 * pausing does. ReadIndex reports failure for paths listed in unreadable, and Open records the
 * path and returns openResult.
 */
#pragma once

#include "media/AviExtractor.h"
#include "media/MediaPlayer.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

// A player whose state, position and duration the test sets, and which
// records the commands it is given.
class FakePlayer : public VMediaPlayer
{
public:
    int state = kStateStopped;
    int positionMs = 0;
    int durationMs = 0;
    int channels = 1;
    bool openResult = true;
    // Paths whose headers "cannot be read".
    std::set<std::string> unreadable;
    // SeekTime and StepFrame are recorded with their argument, as "SeekTime 6000", so tests match
    // on the prefix.
    std::vector<std::string> calls;
    std::vector<std::pair<int, int>> brightness;
    std::vector<std::pair<int, bool>> mirror;
    std::vector<std::string> opened;
    // These are sums of the seconds asked for, not call counts.
    int skippedBackward = 0;
    int skippedForward = 0;
    int uninits = 0;

    bool Init(FrameTarget*, FrameTarget*) override { return note("Init"), true; }
    void Uninit() override { note("Uninit"), ++uninits; }
    bool Open(const std::string& path, const MediaInfo*) override
    {
        note("Open");
        opened.push_back(path);
        return openResult;
    }
    void Close() override
    {
        note("Close");
        state = kStateStopped;
    }
    bool ReadIndex(const std::string& path, MediaInfo* info) override
    {
        note("ReadIndex");
        // A path counts as readable unless it is listed in unreadable; info may be null, and then
        // only the result is given.
        const bool readable = unreadable.count(path) == 0;
        if (info)
            info->m_frameCount[0] = readable ? 1 : 0;
        return readable;
    }
    int GetPosition() override { return positionMs; }
    int GetDuration() override { return durationMs; }
    bool SeekTime(int timeMs) override { return note("SeekTime " + std::to_string(timeMs)), true; }
    int GetState() override { return state; }
    int GetChannelCount() override { return channels; }
    void SetContrast(int, int) override {}
    void SetBrightness(int channel, int value) override { brightness.emplace_back(channel, value); }
    void SetMirror(int channel, bool on) override { mirror.emplace_back(channel, on); }
    void SetTextCallback(void*, TextLineCallback) override {}
    bool SetVolume(int) override { return false; }
    void SkipBackward(int seconds) override { skippedBackward += seconds; }
    void SkipForward(int seconds) override { skippedForward += seconds; }
    void Pause() override { note("Pause"); }
    void Resume() override
    {
        note("Resume");
        state = kStatePlaying;
    }
    void Stop() override { note("Stop"); }
    bool Capture(int, const std::string&) override { return false; }
    bool StepFrame(int frames) override
    {
        return note("StepFrame " + std::to_string(frames)), true;
    }
    void SetSpeed(double speed) override { playSpeed = speed; }
    double speed() const override { return playSpeed; }
    // Starts at 1.0; SetSpeed stores any value exactly as given.
    double playSpeed = 1.0;

private:
    void note(const std::string& call) { calls.push_back(call); }
};
