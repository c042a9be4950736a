#pragma once

#include <string_view>

// The language of the viewer's texts and worded bitmaps. It is decided once,
// at start-up, and handed to every window and dialog.
enum class Language { English, Korean };

// One text in both languages (UTF-8).
struct TextPair {
    const char* korean;
    const char* english;
    constexpr const char* in(Language language) const
    {
        return language == Language::Korean ? korean : english;
    }
};

// Korean for a Korean locale name ("ko", "ko_KR", "ko_KR.UTF-8"), English for
// any other ("C", "de_DE", an empty name).
Language LanguageOfLocaleName(std::string_view localeName);
