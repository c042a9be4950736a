/*
 * Maps each icon control of the main window to its tooltip in Korean and English, found by a
 * linear scan over a fixed table.
 */
#include "res/ControlTooltips.h"

namespace
{

struct Tip {
    MainControlId id;
    TextPair text;
};

// Unordered, and scanned from the front, so a control listed twice would get its first entry's
// text; IDC_BRIGHTNESS and IDC_BRIGHTNESS_SYMBOL deliberately carry the same pair.
constexpr Tip kTips[] = {
    {IDC_MINIMIZE, {"최소화", "Minimise"}},
    {IDC_CLOSE, {"닫기", "Close"}},
    {IDC_SEEK, {"재생 위치", "Position"}},
    {IDC_VOLUME, {"음량", "Volume"}},
    {IDC_PRE, {"이전 파일", "Previous recording"}},
    {IDC_PLAY, {"재생", "Play"}},
    {IDC_STOP, {"정지", "Stop"}},
    {IDC_NEXT, {"다음 파일", "Next recording"}},
    {IDC_BACK10, {"10초 뒤로", "Back 10 seconds"}},
    {IDC_FORWARD10, {"10초 앞으로", "Forward 10 seconds"}},
    {IDC_OPEN, {"열기", "Open"}},
    {IDC_SETTING,
     {"블랙박스 설정 (오른쪽 클릭: 뷰어 설정)",
      "Recorder settings (right-click: viewer settings)"}},
    {IDC_CAPTURE, {"화면 캡처", "Capture pictures"}},
    {IDC_FULLSCREEN, {"전체 화면", "Full screen"}},
    {IDC_MUTE, {"음소거", "Mute"}},
    {IDC_RESTORE, {"원래 크기", "Restore size"}},
    {IDC_CHANGE_VIEW, {"화면 전환", "Switch view"}},
    {IDC_MAP_SIZE, {"지도 크게/작게", "Map large / small"}},
    {IDC_BRIGHTNESS, {"밝기", "Brightness"}},
    {IDC_PAUSE, {"일시정지", "Pause"}},
    {IDC_ZOOM, {"돋보기", "Magnifier"}},
    {IDC_MIRROR, {"후방 영상 좌우 반전", "Mirror the rear picture"}},
    {IDC_BRIGHTNESS_SYMBOL, {"밝기", "Brightness"}},
};

} // namespace

const char* ControlTooltip(MainControlId id, Language language)
{
    for (const Tip& tip : kTips)
        if (tip.id == id)
            return tip.text.in(language);
    // Controls absent from the table get an empty string, never nullptr, so callers can pass the
    // result straight on.
    return "";
}
