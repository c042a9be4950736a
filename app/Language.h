#pragma once

#include "app/StringTable.h"

#include <QLocale>

// The language value the windows choose their texts by: Korean when the
// locale's language is Korean, English otherwise.
inline uint16_t PrimaryLanguageId(const QLocale& locale)
{
    return locale.language() == QLocale::Korean ? kLangIdKorean : kLangIdEnglish;
}
