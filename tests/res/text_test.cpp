// The viewer's texts without Qt: the language rule, the string table's
// formatting and the control tooltips.
#include "res/ControlTooltips.h"
#include "res/Language.h"
#include "res/StringTable.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

// The cases fix the rule: only a name whose language part is exactly "ko" maps to Korean, with or
// without a region, an encoding after a dot or a modifier after "@". Every other name falls back
// to English, including "C" and the empty name. "kok_IN" keeps a bare prefix match on "ko" from
// passing.
TEST(Language, KoreanOnlyForAKoreanLocaleName)
{
    const struct {
        const char* name;
        Language language;
    } cases[] = {
        {"ko", Language::Korean},          {"ko_KR", Language::Korean},
        {"ko_KR.UTF-8", Language::Korean}, {"ko@euro", Language::Korean},
        {"en_US", Language::English},      {"de_DE.UTF-8", Language::English},
        {"C", Language::English},          {"", Language::English},
        {"kok_IN", Language::English}, // Konkani, not Korean
    };
    // Each failure prints the locale name it came from, so one bad case among the nine is easy to
    // find.
    for (const auto& c : cases)
        EXPECT_EQ(LanguageOfLocaleName(c.name), c.language) << c.name;
}

TEST(StringTable, FormatsInEitherLanguage)
{
    // A stored "%%" shows as "%".
    EXPECT_EQ(FormatResourceString(Language::English, TextId::DrivingShare), "Driving (%)");
    EXPECT_EQ(FormatResourceString(Language::Korean, TextId::DrivingShare), "주행 녹화 (%)");
    // The type column's English text is not at the neighbouring id.
    EXPECT_EQ(FormatResourceString(Language::English, TextId::ColumnType), "Type");
    EXPECT_EQ(FormatResourceString(Language::Korean, TextId::ColumnType), "종류");
    // The arguments fill the text's placeholders in order: the path goes into the sentence, and
    // the system message follows on the next line.
    EXPECT_EQ(FormatResourceString(Language::English, TextId::ConfigWriteFailed, "/card/a.cfg",
                                   "disk full"),
              "Could not write the configuration file /card/a.cfg.\ndisk full");
    // The title is the same in both.
    EXPECT_EQ(FormatResourceString(Language::Korean, TextId::WindowTitle),
              FormatResourceString(Language::English, TextId::WindowTitle));
    // A TextId with no text in the table, here the one cast from 1, formats to an empty string
    // instead of failing.
    EXPECT_EQ(FormatResourceString(Language::English, static_cast<TextId>(1)), "");
}

TEST(ControlTooltips, IconControlsHaveOneInEachLanguage)
{
    // Every icon control needs a tooltip in both languages, and the two must differ, which catches
    // an entry left untranslated.
    for (MainControlId id :
         {IDC_MINIMIZE, IDC_CLOSE, IDC_PRE, IDC_PLAY, IDC_STOP, IDC_NEXT, IDC_BACK10, IDC_FORWARD10,
          IDC_OPEN, IDC_SETTING, IDC_CAPTURE, IDC_FULLSCREEN, IDC_MUTE, IDC_RESTORE, IDC_PAUSE,
          IDC_ZOOM, IDC_MIRROR}) {
        const std::string korean = ControlTooltip(id, Language::Korean);
        const std::string english = ControlTooltip(id, Language::English);
        EXPECT_FALSE(korean.empty()) << id;
        EXPECT_FALSE(english.empty()) << id;
        EXPECT_NE(korean, english) << id;
    }
    // ControlTooltip returns a C string, hence STREQ. IDC_LIST is not among the icon controls
    // above and yields an empty string, not a null pointer, since STREQ would fail on null.
    EXPECT_STREQ(ControlTooltip(IDC_PLAY, Language::English), "Play");
    EXPECT_STREQ(ControlTooltip(IDC_LIST, Language::English), "");
}
