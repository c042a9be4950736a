#pragma once

// Saving the pictures on screen as JPEG files: the user picks one name, the
// front and rear pictures go to that name with "_front.jpg" and "_rear.jpg".
// Kept apart from the window so the flow runs against any player.

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class VMediaPlayer;

// "Capture_%d%d%d_%d%d%d.jpg" from the local time, no leading zeros.
std::string SuggestedCaptureName(const std::tm& localTime);

// The chosen path without its extension: four characters go when the file
// name has an extension of at least that length ("trip.jpeg" -> "trip."),
// otherwise just the extension, never part of the folder.
std::string CaptureBaseName(const std::string& chosenPath);

struct CaptureHooks {
    // The save dialog; empty when the user cancelled.
    std::function<std::string(const std::string& suggestedName)> chooseFile;
    // Playback was running before: resume it and show PAUSE in place of PLAY.
    // Unset: only the player's Resume.
    std::function<void()> resume;
    // The files that could not be written.
    std::function<void(const std::vector<std::string>& failedPaths)> reportFailure;
};

// The capture command. Does nothing without a card or with playback stopped;
// pauses while the dialog is open and resumes afterwards if it was playing.
// Returns the files written.
std::vector<std::string> RunCapture(const std::string& drive, VMediaPlayer& player,
                                    const std::tm& localTime, const CaptureHooks& hooks);
