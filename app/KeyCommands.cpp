/*
 * Translates virtual-key codes into main-window commands and applies the two commands that adjust
 * a number. Letter keys are written as character literals, whose values equal the uppercase
 * letter's virtual-key code, and any unlisted code gives KeyCommand::None.
 */
#include "app/KeyCommands.h"

#include "media/MediaPlayer.h"

#include <algorithm>

KeyCommand KeyCommandFor(int virtualKey)
{
    switch (virtualKey) {
    case 13:
        return KeyCommand::FullScreenToggle;
    case 32:
        return KeyCommand::PlayOrPause;
    case 33:
        return KeyCommand::NextRecording;
    case 34:
        return KeyCommand::PreviousRecording;
    case 37:
        return KeyCommand::StepBack;
    case 38:
        return KeyCommand::VolumeUp;
    case 39:
        return KeyCommand::StepForward;
    case 40:
        return KeyCommand::VolumeDown;
    case 113:
        return KeyCommand::Open;
    case 114:
        return KeyCommand::Settings;
    case 'E':
        return KeyCommand::ExportClip;
    case 'C':
        return KeyCommand::CaptionedCapture;
    case 'G':
        return KeyCommand::TrackMenu;
    case 'U':
        return KeyCommand::ViewerPrefs;
    case 'J':
        return KeyCommand::PreviousMark;
    case 'K':
        return KeyCommand::NextMark;
    case 'T':
        return KeyCommand::TripSeekBar;
    case 188:
        return KeyCommand::FrameBack;
    case 190:
        return KeyCommand::FrameForward;
    case 219:
        return KeyCommand::SlowerSpeed;
    case 221:
        return KeyCommand::FasterSpeed;
    case 8:
        return KeyCommand::NormalSpeed;
    default:
        return KeyCommand::None;
    }
}

int VolumeAfterKey(int volume, KeyCommand command)
{
    // Steps of 5 with clamping: 97 becomes 99 on Up and 3 becomes 0 on Down; other commands return
    // the volume unchanged.
    if (command == KeyCommand::VolumeUp)
        return std::min(volume + 5, 99);
    if (command == KeyCommand::VolumeDown)
        return std::max(volume - 5, 0);
    return volume;
}

double SpeedAfterKey(double speed, KeyCommand command)
{
    switch (command) {
    case KeyCommand::SlowerSpeed:
        // Halving and doubling stop at the player's kMinSpeed and kMaxSpeed, so repeated presses
        // settle at those limits; Backspace restores exactly 1.
        return std::max(speed / 2, VMediaPlayer::kMinSpeed);
    case KeyCommand::FasterSpeed:
        return std::min(speed * 2, VMediaPlayer::kMaxSpeed);
    case KeyCommand::NormalSpeed:
        return 1.0;
    default:
        return speed;
    }
}
