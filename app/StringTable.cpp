#include "StringTable.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <vector>

uint16_t g_primaryLangId = kLangIdEnglish;

namespace
{

struct Entry {
    int id;
    const char* text;
};

// Sorted by id, for the binary search below.
constexpr Entry kStrings[] = {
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
};

static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }));

} // namespace

const char* LoadResourceString(int id)
{
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const Entry& e, int key) { return e.id < key; });
    if (it == std::end(kStrings) || it->id != id)
        return nullptr;
    return it->text;
}

std::string FormatResourceString(int id, ...)
{
    const char* format = LoadResourceString(id);
    if (!format)
        return {};
    va_list args;
    va_start(args, id);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}
