/*
 * Implements the plain capture command as free functions that work against any VMediaPlayer and
 * reach the window only through CaptureHooks. RunCapture pauses the player and asks chooseFile for
 * a path seeded by SuggestedCaptureName. It reduces the path with CaptureBaseName, captures one
 * JPEG per channel and resumes afterwards if playback had been running.
 */
#include "app/CaptureCommand.h"

#include "media/MediaPlayer.h"

#include <cstdio>

std::string SuggestedCaptureName(const std::tm& t)
{
    // snprintf truncates at 96 bytes rather than writing past the buffer; the fixed text plus six
    // integers fits within it.
    char name[96];
    std::snprintf(name, sizeof name, "Capture_%d%d%d_%d%d%d.jpg", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return name;
}

std::string CaptureBaseName(const std::string& chosenPath)
{
    const size_t slash = chosenPath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Only a dot after the last slash counts: "/cards/a.b/trip" comes back whole, "clip.jpg" loses
    // four characters to give "clip", and "x.j" loses its two to give "x".
    const size_t dot = chosenPath.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return chosenPath;
    const size_t extLength = chosenPath.size() - dot;
    return chosenPath.substr(0, chosenPath.size() - (extLength >= 4 ? 4 : extLength));
}

std::vector<std::string> RunCapture(const std::string& drive, VMediaPlayer& player,
                                    const std::tm& localTime, const CaptureHooks& hooks)
{
    std::vector<std::string> written;
    if (drive.empty())
        return written;
    // Only a playing or paused player has pictures to capture.
    const int state = player.GetState();
    if (state != kStatePlaying && state != kStatePaused)
        return written;

    player.Pause();
    // Without a chooseFile hook the path is empty and nothing is captured, though the player is
    // still resumed below.
    const std::string chosen =
        hooks.chooseFile ? hooks.chooseFile(SuggestedCaptureName(localTime)) : std::string();
    if (!chosen.empty()) {
        const std::string base = CaptureBaseName(chosen);
        std::vector<std::string> failed;
        // At most two channels are captured, front as 0 and rear as 1.
        const int channels = player.GetChannelCount() > 1 ? 2 : 1;
        for (int channel = 0; channel < channels; ++channel) {
            const std::string path = base + (channel == 0 ? "_front.jpg" : "_rear.jpg");
            if (player.Capture(channel, path))
                written.push_back(path);
            else
                failed.push_back(path);
        }
        // Failures are reported once, after every channel has been tried.
        if (!failed.empty() && hooks.reportFailure)
            hooks.reportFailure(failed);
    }
    // A player that was paused before the command stays paused.
    if (state == kStatePlaying) {
        if (hooks.resume)
            hooks.resume();
        else
            player.Resume();
    }
    return written;
}
