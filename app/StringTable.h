#pragma once

#include <cstdint>
#include <string>

// The viewer's texts: pairs of neighbouring ids, one Korean and one English,
// looked up by id and formatted printf-style. Plain C++ so that every window
// and dialog target can share it.

// Primary language of the user's default language; 0x12 selects the Korean
// texts, anything else the English ones. Set once when the main window starts.
extern uint16_t g_primaryLangId;

constexpr uint16_t kLangIdKorean = 0x12;
constexpr uint16_t kLangIdEnglish = 0x09;

inline bool IsKoreanLanguage()
{
    return g_primaryLangId == kLangIdKorean;
}

// The id of the pair that matches g_primaryLangId.
inline int LanguageTextId(int koreanId, int englishId)
{
    return IsKoreanLanguage() ? koreanId : englishId;
}

// Raw table entry, nullptr when the id is unknown.
const char* LoadResourceString(int id);

// Entry id formatted with the arguments ("%%" in the table shows as "%").
// An unknown id gives the empty text.
std::string FormatResourceString(int id, ...);
