/*
 * Holds the program's fixed texts in a compile-time table sorted by id and searched by binary
 * search. LoadResourceString returns a pointer into that table, or null for an id it lacks.
 * FormatResourceString runs the found text through vsnprintf twice: once to measure the result and
 * once to write it.
 */
#include "app/StringTable.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <vector>

// Process-wide language choice, starting at English; the lookups here take ids directly and do not
// read it.
uint16_t g_primaryLangId = kLangIdEnglish;

namespace
{

// Each text is a printf format, so a literal percent is written %% even where no arguments follow.
struct Entry {
    int id;
    const char* text;
};

// Sorted by id, for the binary search below.
constexpr Entry kStrings[] = {
    {312, "저장 공간 (%%)"},
    {313, "Storage (%%)"},
    {314, "주행 녹화 (%%)"},
    {315, "Driving (%%)"},
    {316, "주차 녹화 (%%)"},
    {317, "Parking (%%)"},
    {318, "이벤트 녹화 (%%)"},
    {319, "Event (%%)"},
    {320, "강제 녹화 (%%)"},
    {321, "User (%%)"},
    {322, "(주의) 저장 공간의 합은 95%% 입니다."},
    {323, "Notice) Total Size = 95%%"},
    {324, "저전압 설정"},
    {325, "Battery"},
    {326, "전압설정 (V)"},
    {327, "Voltage (V)"},
    {330, "기타 설정"},
    {331, "RTC/GPS"},
    {332, "안전운전도우미"},
    {333, "Safe Driving"},
    {338, "PC 시간 동기화"},
    {339, "RTC Time"},
    {340, "버전 정보"},
    {341, "Version"},
    {342, "모델명"},
    {343, "Product"},
    {344, "펌웨어"},
    {345, "Firmware"},
    {346, "설정"},
    {347, "Audio/Sensor"},
    {348, "최소"},
    {349, "min"},
    {350, "최대"},
    {351, "max"},
    {352, "음성 녹음"},
    {353, "Microphone"},
    {354, "음성 안내"},
    {355, "Speaker"},
    {356, "G-센서 감도"},
    {357, "G-Sensor"},
    {358, "둔감"},
    {359, "Insensitive"},
    {360, "민감"},
    {361, "Sensitive"},
    {362, "모션 감도"},
    {363, "Motion"},
    {380, "화면설정"},
    {381, "Camera"},
    {382, "어둡게"},
    {383, "dark"},
    {384, "최적"},
    {385, "TUNE"},
    {386, "밝게"},
    {387, "bright"},
    {388, "명암"},
    {389, "Brightness"},
    {390, "흐림"},
    {391, "blur"},
    {392, "선명"},
    {393, "sharp"},
    {394, "선명도"},
    {395, "Contrast"},
    {396, "저장"},
    {397, "Save"},
    {398, "블랙박스 설정"},
    {399, "BlackBox Configuration"},
    {400, "PC Viewer"},
    {401, "PC Viewer"},
    {402, "Vantrel Trailview(Kestro)"},
    {403, "드라이브 선택"},
    {404, "Select Drive"},
    {405, "파일이름"},
    {406, "FileName"},
    {407, "날짜"},
    {408, "Date"},
    {409, "크기"},
    {410, "Size"},
    {411, "경로"},
    {412, "Path"},
    {413, "종료 하시겠습니까?"},
    {414, "Are you sure you want to quit?"},
    {415, "선택"},
    {416, "Select"},
    {421, "경로에 블랙박스 정보가 없습니다.\n확인 후 다시 한번 시도해 주세요."},
    {422, "Blackbox info not found.\nPlease check location of drive"},
    {423, "블랙박스 설정 오류"},
    {424, "Configuration Error"},
    {425, "저장 공간 설정을 확인해 주세요\r.\n저장공간의 합은 95%%입니다."},
    {426, "Please check storage percetege.\r\nTotal sum should equal 95%%"},
    {429, "블랙박스에 사용되는 드라이브를 선택하세요."},
    {430, "Select location of blackbox drive"},
    {431, "종류"},
    {432, "확인"},
    {433, "Ok"},
    {434, "SD Card 포맷"},
    {435, "SD Card Format"},
    {436, "SD Card를 포맷 하시겠습니까?"},
    {437, "Are you sure you want to format?"},
    {438, "SD Card 포맷이 완료되었습니다."},
    {439, "SD Card format has been completed."},
    {440, "SD Card 포맷이 실패하였습니다."},
    {441, "SD Card format has been failed."},
    {442, "Type"},
    {443, "후방"},
    {444, "Rear"},
    // The viewer's own texts around the card format, the save and the capture.
    {900,
     "아래 SD Card의 모든 데이터가 지워집니다. 계속하시겠습니까?\n\n장치: %s\n크기: %s\n이름: %s"},
    {901,
     "Everything on this SD card will be erased. Continue?\n\nDevice: %s\nSize: %s\nLabel: %s"},
    {902, "설정 파일을 백업하지 못해 SD Card를 포맷하지 않았습니다.\n%s"},
    {903, "The configuration file could not be backed up, so the SD card was not formatted.\n%s"},
    {904, "SD Card는 포맷되었으나 설정 파일을 복원하지 못했습니다.\n%s"},
    {905, "The SD card was formatted, but its configuration file could not be restored.\n%s"},
    {906, "설정 파일을 저장하지 못했습니다: %s\n%s"},
    {907, "Could not write the configuration file %s.\n%s"},
    {908, "화면을 저장하지 못했습니다:%s"},
    {909, "The picture could not be saved to:%s"},
};

// Checked at compile time: an entry added out of order fails the build instead of becoming
// unfindable. Equal ids pass this check, and lookup would return the first of them.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }));

} // namespace

const char* LoadResourceString(int id)
{
    // Finds the first entry whose id is at least the key. For example, 330 lands on its own entry,
    // while 328, which is absent, also lands on 330 and is rejected below.
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const Entry& e, int key) { return e.id < key; });
    // Covers ids past the last entry (above 909) and ids in the table's gaps.
    if (it == std::end(kStrings) || it->id != id)
        return nullptr;
    // Returns the raw format, so a caller printing it unformatted sees %% rather than %.
    return it->text;
}

std::string FormatResourceString(int id, ...)
{
    const char* format = LoadResourceString(id);
    // For an unknown id, the variadic arguments are never read.
    if (!format)
        return {};
    va_list args;
    va_start(args, id);
    va_list copy;
    // vsnprintf consumes its va_list, so the measuring pass uses a copy and the writing pass keeps
    // the original.
    va_copy(copy, args);
    // With a null buffer and size 0, vsnprintf only reports the length the text needs, without the
    // terminator. For example, 313 "Storage (%%)" measures 11, for "Storage (%)".
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // A negative length from a formatting error, or an empty result, leaves the text empty.
    if (length > 0) {
        // The extra byte is for the terminator that vsnprintf writes; assign then copies only
        // length bytes, so no null ends up in the string.
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    // Ends the original list, which va_start opened, on every path that reaches here.
    va_end(args);
    return text;
}
