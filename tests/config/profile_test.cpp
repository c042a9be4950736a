#include "config/Profile.h"
#include "tests/config/config_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
const char* const kSample = "\xEF\xBB\xBF; recorder settings\r\n"
                            "[Capacity]\r\n"
                            "CONST = 50\r\n"
                            "  park=15   \r\n"
                            "\tevent\t=\t20\r\n"
                            "; manual=99\r\n"
                            "#manual=98\r\n"
                            "junk line\r\n"
                            "manual=\r\n"
                            "\r\n"
                            "[ blackbox ]\r\n"
                            "model=\"QUOTED\"\r\n"
                            "version=V1.2.3.4.5.6.7\r\n"
                            "unknown_key=keep me\r\n"
                            "[capacity]\r\n"
                            "const=5\r\n"
                            "stray=1\r\n";

TEST(ProfileFile, Reads)
{
    ProfileFile profile;
    profile.setText(kSample);
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"capacity", "const", "50"},          // case-insensitive, blanks around "="
        {"CAPACITY", "Park", "15"},           // trailing blanks dropped
        {"capacity", "event", "20"},          // tabs
        {"capacity", "manual", ""},           // present but empty; comments are not keys
        {"capacity", "stray", "0"},           // only the first section of a name counts
        {"blackbox", "model", "QUOTED"},      // quotes stripped, odd header spacing
        {"blackbox", "version", "V1.2.3.4."}, // 9 characters
        {"blackbox", "unknown_key", "keep me"},
        {"blackbox", "missing", "0"},
        {"time", "set", "0"},
        {"capacity", "junk line", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(profile.get(c.section, c.key), c.value) << c.section << "." << c.key;
    EXPECT_EQ(profile.get("x", "y", "1234567890"), "123456789");
    EXPECT_EQ(profile.get("x", "y", "d", 100), "d");
}

TEST(ProfileFile, WritesChangeOnlyTheirBytes)
{
    const struct {
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        // In place, spacing and line breaks kept.
        {"[a]\r\nk = 1 \r\nz=2\r\n", "A", "K", "10", "[a]\r\nk = 10 \r\nz=2\r\n"},
        {"[a]\nk=\nz=2", "a", "k", "5", "[a]\nk=5\nz=2"},
        {"[a]\nk=1", "a", "k", "", "[a]\nk="},
        // New key after the section's last key, before blank lines and comments.
        {"[a]\r\nx=1\r\n; note\r\n\r\n[b]\r\ny=2\r\n", "a", "k", "7",
         "[a]\r\nx=1\r\nk=7\r\n; note\r\n\r\n[b]\r\ny=2\r\n"},
        {"[a]\n[b]\n", "a", "k", "7", "[a]\nk=7\n[b]\n"},
        {"[a]\ny=1", "a", "k", "7", "[a]\ny=1\nk=7"},
        {"[a]", "a", "k", "7", "[a]\r\nk=7"},
        {"[a]\nk=1\r", "a", "z", "2", "[a]\nk=1\r\nz=2"}, // a last line cut after its CR
        // New section at the end, in the file's line-break style.
        {"[a]\r\nx=1\r\n", "time", "set", "1", "[a]\r\nx=1\r\n[time]\r\nset=1\r\n"},
        {"[a]\nx=1", "time", "set", "1", "[a]\nx=1\n[time]\nset=1\n"},
        {"", "time", "set", "1", "[time]\r\nset=1\r\n"},
        // Names are taken without blanks around them, as lines are read.
        {"[a]\nk=1\n", " a\t", " k ", "2", "[a]\nk=2\n"},
        {"", "b\t", "k ", "2", "[b]\r\nk=2\r\n"},
        // The first section of a name takes the key.
        {"[a]\nx=1\n[a]\nk=1\n", "a", "k", "2", "[a]\nx=1\nk=2\n[a]\nk=1\n"},
    };
    for (const auto& c : cases) {
        ProfileFile profile;
        profile.setText(c.before);
        EXPECT_TRUE(profile.set(c.section, c.key, c.value));
        EXPECT_EQ(profile.text(), c.after) << c.before;
        EXPECT_EQ(profile.get(c.section, c.key), c.value) << c.before;
    }
}

TEST(ProfileFile, RefusesWhatALineCannotHold)
{
    ProfileFile profile;
    profile.setText("[a]\nk=1\n");
    EXPECT_FALSE(profile.set("a", "k", "1\n[b]"));
    EXPECT_FALSE(profile.set("a", "k=", "1"));
    EXPECT_FALSE(profile.set("a]", "k", "1"));
    EXPECT_FALSE(profile.set("", "k", "1"));
    EXPECT_FALSE(profile.set("a", " ", "1"));
    EXPECT_FALSE(profile.set("a", ";k", "1"));
    EXPECT_FALSE(profile.set("a", "k", std::string_view("1\0", 2)));
    EXPECT_EQ(profile.text(), "[a]\nk=1\n");
}

TEST(ProfileFile, SavesAtomically)
{
    const fs::path dir = ScratchDir();
    const std::string path = (dir / "blackbox.cfg").string();
    WriteText(path, "[blackbox]\r\nmic_in=1\r\n");
    ::chmod(path.c_str(), 0640);

    EXPECT_EQ(GetProfileString(path, "BLACKBOX", "MIC_IN"), "1");
    std::string error;
    ASSERT_TRUE(WriteProfileString(path, "blackbox", "mic_in", "0", &error)) << error;
    EXPECT_EQ(ReadText(path), "[blackbox]\r\nmic_in=0\r\n");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A missing file reads as defaults and is created by a write.
    const std::string fresh = (dir / "config.cfg").string();
    EXPECT_EQ(GetProfileString(fresh, "config", "volume"), "0");
    ASSERT_TRUE(WriteProfileString(fresh, "config", "volume", "50"));
    EXPECT_EQ(ReadText(fresh), "[config]\r\nvolume=50\r\n");

    // A folder that cannot take the temporary file fails and says why.
    EXPECT_FALSE(WriteProfileString((dir / "no/such/dir.cfg").string(), "a", "b", "c", &error));
    EXPECT_FALSE(error.empty());
    // A path that is a folder is not read as an empty profile.
    ProfileFile profile;
    EXPECT_FALSE(profile.load(dir.string(), &error));
}
} // namespace
