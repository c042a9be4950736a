#pragma once

#include "res/Language.h"

#include <string>

// The viewer's texts, each a Korean and an English version, formatted
// printf-style. Plain C++ so that every window and dialog target can share it.

// A text by the string-table id of its Korean version.
enum class TextId : int {
    // Recorder settings dialog.
    StorageGroup = 312,
    DrivingShare = 314,
    ParkingShare = 316,
    EventShare = 318,
    UserShare = 320,
    SharesNotice = 322,
    BatteryGroup = 324,
    VoltageLabel = 326,
    ClockGroup = 330,
    SafeDriving = 332,
    ClockFromComputer = 338,
    VersionGroup = 340,
    ModelLabel = 342,
    FirmwareLabel = 344,
    AudioSensorGroup = 346,
    ScaleMinimum = 348,
    ScaleMaximum = 350,
    Microphone = 352,
    Speaker = 354,
    GSensor = 356,
    Insensitive = 358,
    Sensitive = 360,
    Motion = 362,
    CameraGroup = 380,
    ScaleDark = 382,
    ScaleTuned = 384,
    ScaleBright = 386,
    Brightness = 388,
    ScaleBlur = 390,
    ScaleSharp = 392,
    Contrast = 394,
    Save = 396,
    SettingsTitle = 398,
    ViewerVersionLabel = 400,
    // Main window.
    WindowTitle = 402,
    ColumnName = 405,
    ColumnDate = 407,
    ColumnSize = 409,
    ColumnPath = 411,
    QuitQuestion = 413,
    QuitCaption = 415,
    NoCardFound = 421,
    ColumnType = 431,
    ColumnRear = 443,
    CaptureFailed = 908,
    MapLarger = 910,
    MapSmaller = 912,
    // Clip and track export.
    ExportTitle = 914,
    ExportFrom = 916,
    ExportTo = 918,
    ExportMarkStart = 920,
    ExportMarkEnd = 922,
    ExportCameras = 924,
    ExportFront = 926,
    ExportRear = 928,
    ExportBothMp4 = 930,
    ExportBothMkv = 932,
    ExportKeyFrameNote = 934,
    ExportButton = 936,
    Cancel = 938,
    ExportDone = 940,
    ExportFailed = 942,
    ExportCancelled = 944,
    ExportTrackGpx = 946,
    ExportTrackCsv = 948,
    ExportGsensorCsv = 950,
    CapturePictures = 952,
    CaptureCaptioned = 954,
    Close = 956,
    // Drive selection dialog.
    SelectDrive = 403,
    SelectDriveHint = 429,
    Ok = 432,
    // Configuration errors and the card format.
    ConfigError = 423,
    SharesNot95 = 425,
    FormatCard = 434,
    FormatQuestion = 436,
    FormatDone = 438,
    FormatFailed = 440,
    FormatConfirm = 900,
    FormatNoBackup = 902,
    FormatNoRestore = 904,
    ConfigWriteFailed = 906,
    // Cards that come and go, and cards copied to a disk.
    NoVolumeMounted = 1000,
    ChooseFolder = 1002,
    CardRemoved = 1004,
    CardOffered = 1006,
    // The viewer's own display choices.
    ViewerPrefsTitle = 1008,
    SpeedUnitLabel = 1010,
    ClockLabel = 1012,
    ClockSystemZone = 1014,
    ClockCameraZone = 1016,
    EventThresholdLabel = 1018,
    EventMarkTip = 1020,
    EventRecordingMark = 1022,
    TripSeekBarLabel = 1030,
    // The status line.
    OpenButton = 1100,
    RecordingSkipped = 1102,
    RecordingsSkipped = 1104,
    RecordingUnreadable = 1106,
    RecordingEndedEarly = 1108,
    // The settings button's menu.
    RecorderSettingsItem = 1110,
    ViewerSettingsItem = 1112,
};

// The text in the language, formatted with the arguments ("%%" in the table
// shows as "%").
std::string FormatResourceString(Language language, TextId id, ...);
