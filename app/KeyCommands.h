#pragma once

// What each key does in the main window. Keys are the platform-neutral
// virtual-key codes the debug output prints (Enter 13, Space 32, ...).

enum class KeyCommand {
    None,
    FullScreenToggle,  // Enter
    PlayOrPause,       // Space
    NextRecording,     // Page Up: the row above
    PreviousRecording, // Page Down: the row below
    StepBack,          // Left
    VolumeUp,          // Up
    StepForward,       // Right
    VolumeDown,        // Down
    Open,              // F2
    Settings,          // F3
    ExportClip,        // E
    CaptionedCapture,  // C
    TrackMenu,         // G
    ViewerPrefs,       // U: speed unit, GPS clock, event threshold
    PreviousMark,      // J: the event mark before the play position
    NextMark,          // K: the event mark after it
    FrameBack,         // , (188): pause, one front frame back
    FrameForward,      // . (190): pause, one front frame on
    TripSeekBar,       // T: the seek bar spans the trip, or the recording
    SlowerSpeed,       // [ (219): half the playback speed
    FasterSpeed,       // ] (221): twice the playback speed
    NormalSpeed,       // Backspace (8): back to 1x
};

KeyCommand KeyCommandFor(int virtualKey);

// Volume slider position after Up or Down: steps of 5 within 0 ... 99.
int VolumeAfterKey(int volume, KeyCommand command);

// Playback speed after [, ] or Backspace: halved or doubled within the
// player's range, or 1.
double SpeedAfterKey(double speed, KeyCommand command);
