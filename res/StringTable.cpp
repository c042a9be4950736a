/*
 * Holds every viewer text as an id with its Korean and English form, sorted by id so a binary
 * search finds it, and turns one into a finished string by printf-style formatting with the
 * caller's arguments. formatOf picks the language's format; FormatResourceString measures the
 * formatted length with a first vsnprintf on a copy of the argument list, then formats into a
 * buffer of exactly that size.
 */
#include "res/StringTable.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <vector>

namespace
{

// One row of the table: the id a caller asks for and the two versions of its text.
struct Entry {
    TextId id;
    TextPair text;
};

// Sorted by id, for the binary search below.
constexpr Entry kStrings[] = {
    {TextId::StorageGroup, {"저장 공간 (%%)", "Storage (%%)"}},
    {TextId::DrivingShare, {"주행 녹화 (%%)", "Driving (%%)"}},
    {TextId::ParkingShare, {"주차 녹화 (%%)", "Parking (%%)"}},
    {TextId::EventShare, {"이벤트 녹화 (%%)", "Event (%%)"}},
    {TextId::UserShare, {"강제 녹화 (%%)", "User (%%)"}},
    {TextId::SharesNotice, {"(주의) 저장 공간의 합은 95%% 입니다.", "Notice) Total Size = 95%%"}},
    {TextId::BatteryGroup, {"저전압 설정", "Battery"}},
    {TextId::VoltageLabel, {"전압설정 (V)", "Voltage (V)"}},
    {TextId::ClockGroup, {"기타 설정", "RTC/GPS"}},
    {TextId::SafeDriving, {"안전운전도우미", "Safe Driving"}},
    {TextId::ClockFromComputer, {"PC 시간 동기화", "RTC Time"}},
    {TextId::VersionGroup, {"버전 정보", "Version"}},
    {TextId::ModelLabel, {"모델명", "Product"}},
    {TextId::FirmwareLabel, {"펌웨어", "Firmware"}},
    {TextId::AudioSensorGroup, {"설정", "Audio/Sensor"}},
    {TextId::ScaleMinimum, {"최소", "min"}},
    {TextId::ScaleMaximum, {"최대", "max"}},
    {TextId::Microphone, {"음성 녹음", "Microphone"}},
    {TextId::Speaker, {"음성 안내", "Speaker"}},
    {TextId::GSensor, {"G-센서 감도", "G-Sensor"}},
    {TextId::Insensitive, {"둔감", "Insensitive"}},
    {TextId::Sensitive, {"민감", "Sensitive"}},
    {TextId::Motion, {"모션 감도", "Motion"}},
    {TextId::CameraGroup, {"화면설정", "Camera"}},
    {TextId::ScaleDark, {"어둡게", "dark"}},
    {TextId::ScaleTuned, {"최적", "TUNE"}},
    {TextId::ScaleBright, {"밝게", "bright"}},
    {TextId::Brightness, {"명암", "Brightness"}},
    {TextId::ScaleBlur, {"흐림", "blur"}},
    {TextId::ScaleSharp, {"선명", "sharp"}},
    {TextId::Contrast, {"선명도", "Contrast"}},
    {TextId::Save, {"저장", "Save"}},
    {TextId::SettingsTitle, {"블랙박스 설정", "BlackBox Configuration"}},
    {TextId::ViewerVersionLabel, {"PC Viewer", "PC Viewer"}},
    {TextId::WindowTitle, {"Vantrel Trailview(Kestro)", "Vantrel Trailview(Kestro)"}},
    {TextId::SelectDrive, {"드라이브 선택", "Select Drive"}},
    {TextId::ColumnName, {"파일이름", "FileName"}},
    {TextId::ColumnDate, {"날짜", "Date"}},
    {TextId::ColumnSize, {"크기", "Size"}},
    {TextId::ColumnPath, {"경로", "Path"}},
    {TextId::QuitQuestion, {"종료 하시겠습니까?", "Are you sure you want to quit?"}},
    {TextId::QuitCaption, {"선택", "Select"}},
    {TextId::NoCardFound,
     {"경로에 블랙박스 정보가 없습니다.\n확인 후 다시 한번 시도해 주세요.",
      "Blackbox info not found.\nPlease check location of drive"}},
    {TextId::ConfigError, {"블랙박스 설정 오류", "Configuration Error"}},
    {TextId::SharesNot95,
     {"저장 공간 설정을 확인해 주세요\r.\n저장공간의 합은 95%%입니다.",
      "Please check storage percetege.\r\nTotal sum should equal 95%%"}},
    {TextId::SelectDriveHint,
     {"블랙박스에 사용되는 드라이브를 선택하세요.", "Select location of blackbox drive"}},
    {TextId::ColumnType, {"종류", "Type"}},
    {TextId::Ok, {"확인", "Ok"}},
    {TextId::FormatCard, {"SD Card 포맷", "SD Card Format"}},
    {TextId::FormatQuestion, {"SD Card를 포맷 하시겠습니까?", "Are you sure you want to format?"}},
    {TextId::FormatDone, {"SD Card 포맷이 완료되었습니다.", "SD Card format has been completed."}},
    {TextId::FormatFailed, {"SD Card 포맷이 실패하였습니다.", "SD Card format has been failed."}},
    {TextId::ColumnRear, {"후방", "Rear"}},
    {TextId::FormatConfirm,
     {"아래 SD Card의 모든 데이터가 지워집니다. 계속하시겠습니까?\n\n장치: %s\n크기: %s\n이름: %s",
      "Everything on this SD card will be erased. Continue?\n\nDevice: %s\nSize: %s\nLabel: %s"}},
    {TextId::FormatNoBackup,
     {"설정 파일을 백업하지 못해 SD Card를 포맷하지 않았습니다.\n%s",
      "The configuration file could not be backed up, so the SD card was not formatted.\n%s"}},
    {TextId::FormatNoRestore,
     {"SD Card는 포맷되었으나 설정 파일을 복원하지 못했습니다.\n%s",
      "The SD card was formatted, but its configuration file could not be restored.\n%s"}},
    {TextId::ConfigWriteFailed,
     {"설정 파일을 저장하지 못했습니다: %s\n%s", "Could not write the configuration file %s.\n%s"}},
    {TextId::CaptureFailed,
     {"화면을 저장하지 못했습니다:%s", "The picture could not be saved to:%s"}},
    // The map-size button reads the same in both languages.
    {TextId::MapLarger, {"지도 크게보기", "지도 크게보기"}},
    {TextId::MapSmaller, {"지도 작게보기", "지도 작게보기"}},
    {TextId::ExportTitle, {"클립 내보내기", "Export clip"}},
    {TextId::ExportFrom, {"시작 (초)", "Start (s)"}},
    {TextId::ExportTo, {"끝 (초)", "End (s)"}},
    {TextId::ExportMarkStart, {"현재 위치에서 시작 (I)", "Start here (I)"}},
    {TextId::ExportMarkEnd, {"현재 위치에서 끝 (O)", "End here (O)"}},
    {TextId::ExportCameras, {"카메라", "Cameras"}},
    {TextId::ExportFront, {"전방", "Front"}},
    {TextId::ExportRear, {"후방", "Rear"}},
    {TextId::ExportBothMp4, {"전방과 후방 (MP4 파일 두 개)", "Front and rear (two MP4 files)"}},
    {TextId::ExportBothMkv, {"전방과 후방 (MKV 파일 하나)", "Front and rear (one MKV file)"}},
    {TextId::ExportKeyFrameNote,
     {"클립은 시작 표시와 같거나 그 앞의 키 프레임에서 시작합니다.",
      "The clip starts at the key frame at or before the start mark."}},
    {TextId::ExportButton, {"내보내기...", "Export..."}},
    {TextId::Cancel, {"취소", "Cancel"}},
    {TextId::ExportDone,
     {"저장했습니다. 클립은 %s초에서 시작합니다:%s", "Saved. The clip starts at %s s:%s"}},
    {TextId::ExportFailed, {"내보내지 못했습니다: %s", "The export failed: %s"}},
    {TextId::ExportCancelled,
     {"취소했습니다. 남은 파일은 없습니다.", "Cancelled. No file was left behind."}},
    {TextId::ExportTrackGpx, {"GPS 경로 내보내기 (GPX)...", "Export GPS track (GPX)..."}},
    {TextId::ExportTrackCsv, {"GPS 경로 내보내기 (CSV)...", "Export GPS track (CSV)..."}},
    {TextId::ExportGsensorCsv, {"G-센서 내보내기 (CSV)...", "Export G-sensor (CSV)..."}},
    {TextId::CapturePictures, {"화면 저장...", "Save pictures..."}},
    {TextId::CaptureCaptioned, {"설명을 넣은 화면 저장 (C)...", "Save captioned picture (C)..."}},
    {TextId::Close, {"닫기", "Close"}},
    {TextId::NoVolumeMounted,
     {"연결된 이동식 드라이브가 없습니다.", "No removable drive is mounted."}},
    {TextId::ChooseFolder, {"폴더...", "Folder..."}},
    {TextId::CardRemoved,
     {"SD 카드가 분리되어 재생을 멈췄습니다.", "The SD card was removed; playback stopped."}},
    {TextId::CardOffered, {"SD 카드가 연결되었습니다: %s", "SD card inserted: %s"}},
    {TextId::ViewerPrefsTitle, {"뷰어 설정", "Viewer settings"}},
    {TextId::SpeedUnitLabel, {"속도 단위", "Speed unit"}},
    {TextId::ClockLabel, {"GPS 시각", "GPS time"}},
    {TextId::ClockSystemZone, {"이 컴퓨터의 시간대", "This computer's time zone"}},
    {TextId::ClockCameraZone, {"카메라 시각 (UTC+9)", "Camera clock (UTC+9)"}},
    {TextId::EventThresholdLabel,
     {"이벤트 표시 기준 (G-센서 변화량)", "Event mark threshold (G-sensor change)"}},
    {TextId::EventMarkTip, {"%s  최대 변화 %d (%c축)", "%s  peak change %d (%c axis)"}},
    {TextId::EventRecordingMark, {"이벤트 녹화 (파일 전체)", "Event recording (whole file)"}},
    {TextId::TripSeekBarLabel,
     {"탐색 막대에 주행 전체 표시 (T)", "Seek bar spans the whole trip (T)"}},
    {TextId::OpenButton, {"열기", "Open"}},
    {TextId::RecordingSkipped,
     {"%s 파일을 읽을 수 없어 건너뛰었습니다.", "Could not read %s; skipped it."}},
    {TextId::RecordingsSkipped,
     {"%s 외 %d개 파일을 읽을 수 없어 건너뛰었습니다.",
      "Could not read %s and %d more; skipped them."}},
    {TextId::RecordingUnreadable, {"%s 파일을 읽을 수 없습니다.", "Could not read %s."}},
    {TextId::RecordingEndedEarly,
     {"%s 파일의 나머지를 읽을 수 없어 재생을 마쳤습니다.",
      "%s ended early: the rest of the file could not be read."}},
    {TextId::RecorderSettingsItem, {"블랙박스 설정 (F3)...", "Recorder settings (F3)..."}},
    {TextId::ViewerSettingsItem, {"뷰어 설정 (U)...", "Viewer settings (U)..."}},
};

// Checked at compile time, since lower_bound would miss entries in a table out of order. The table
// follows the numbers, not the enum's declared order: WindowTitle 402, SelectDrive 403, ColumnName
// 405, although SelectDrive is declared after Close 956.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }));

// Binary search for the id; nullptr when the table has no entry for it, which the caller turns
// into an empty string.
const char* formatOf(Language language, TextId id)
{
    // lower_bound gives the first entry whose id is not below the key: the match itself, the next
    // larger id, or the end.
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const Entry& e, TextId key) { return e.id < key; });
    // Both checks are needed: the end for an id above every entry, and the id comparison for an id
    // that falls in a gap, e.g. 404 lands on ColumnName 405.
    if (it == std::end(kStrings) || it->id != id)
        return nullptr;
    // Every row holds two non-null strings, so a found id always yields a format.
    return it->text.in(language);
}

} // namespace

// The arguments after id must match the conversions of the chosen format, e.g. a string and an int
// for RecordingsSkipped; an id with no entry returns an empty string before va_start, without
// reading them.
std::string FormatResourceString(Language language, TextId id, ...)
{
    const char* format = formatOf(language, id);
    if (!format)
        return {};
    // The list is walked twice, once to measure and once to write, and a va_list may be consumed
    // by use, so the measuring pass works on its own copy.
    va_list args;
    va_start(args, id);
    va_list copy;
    va_copy(copy, args);
    // With a null buffer and size 0 vsnprintf writes nothing and returns the length the text would
    // have, in bytes and without the terminator; a negative value means a formatting error.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // Zero or negative length leaves the result empty: a format that expands to nothing, or a
    // failed one.
    if (length > 0) {
        // One byte more than the length, for the terminator vsnprintf writes; "Storage (%%)"
        // measures 11 and needs 12.
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        // Copies exactly length bytes, leaving the terminator out of the string.
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    // Closes the original list after its second use, on every path that passed va_start.
    va_end(args);
    return text;
}
