#include "res/Language.h"

Language LanguageOfLocaleName(std::string_view localeName)
{
    // The language code runs up to the territory, codeset or modifier.
    const std::string_view code = localeName.substr(0, localeName.find_first_of("_-.@"));
    return code == "ko" ? Language::Korean : Language::English;
}
