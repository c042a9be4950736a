// The recorder settings dialog on a scratch card: what it shows for the
// file's values, what Save writes (and refuses to write), the clock lists,
// and the card format flow with a pretend disk service.

#include "config/CardFormatter.h"
#include "config/SettingDlg.h"
#include "res/Version.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

// Creates the single QApplication on first call and reuses it afterwards, because widgets need one
// and a process may have only one. argc and argv are static because QApplication keeps references
// to them for its whole lifetime.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "settings_test";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

// Reads the whole file in binary mode so that CRLF endings survive the comparison with kConfig. If
// the file cannot be opened, nothing is streamed and the result is an empty string.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates any missing parent folders first, then writes the bytes in binary mode so the CRLF
// endings land exactly as given. The temporary stream is flushed and closed when the statement
// ends.
void writeFile(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A file as the recorder writes it, with a comment, an unknown key and CRLF
// line endings that a save must leave alone. The values are the ones the
// dialog writes back unchanged.
const std::string kConfig = "; recorder settings\r\n"
                            "[capacity]\r\n"
                            "const=50\r\n"
                            "event=20\r\n"
                            "manual=10\r\n"
                            "park=15\r\n"
                            "[blackbox]\r\n"
                            "power_off_vlt=12000\r\n"
                            "mic_in=1\r\n"
                            "mic_volume=3\r\n"
                            "voice_out=0\r\n"
                            "voice_volume=2\r\n"
                            "acc_level=4\r\n"
                            "motion_level=5\r\n"
                            "brightness=6\r\n"
                            "contrast=7\r\n"
                            "version=1.0.3\r\n"
                            "model=KX100\r\n"
                            "gps_sync=1\r\n"
                            "[time]\r\n"
                            "set=0\r\n"
                            "year=2019\r\n"
                            "month=4\r\n"
                            "day=5\r\n"
                            "hour=6\r\n"
                            "min=7\r\n"
                            "sec=8\r\n";

// Scripted CardFormatter. Its flags decide whether the volume is found and whether format
// succeeds. Its counters record each call. A successful format deletes oldRoot and creates
// newRootDir, as if the card came back under a new mount point.
class FakeFormatter : public CardFormatter
{
public:
    // Counts every call, even a failing one. When volumeFound is false it fills the error and
    // fails. Otherwise it reports a fixed device, size and label, with the mount point set to the
    // root it was asked about. 31,914,983,424 bytes is what the format prompt must show as 31.9
    // GB.
    bool findVolume(const QString& root, CardVolume& volume, QString* error) override
    {
        ++findCalls;
        if (!volumeFound) {
            *error = "not mounted";
            return false;
        }
        volume.device = "/dev/sdz1";
        volume.sizeBytes = 31'914'983'424ull;
        volume.label = "DASHCAM";
        volume.mountPoint = root;
        return true;
    }
    // Counts the call before checking succeed, so a refused format still counts as one call. On
    // success it returns newRootDir with a trailing slash as the new root.
    bool format(const CardVolume&, QString& newRoot, QString* error) override
    {
        ++formatCalls;
        if (!succeed) {
            *error = "refused";
            return false;
        }
        // A fresh file system, mounted again (perhaps elsewhere).
        fs::remove_all(oldRoot);
        fs::create_directories(newRootDir);
        newRoot = QString::fromStdString(newRootDir.string() + "/");
        return true;
    }
    bool volumeFound = true;
    bool succeed = true;
    int findCalls = 0;
    int formatCalls = 0;
    // SetUp sets both to the card root. A test that moves newRootDir elsewhere makes the card
    // reappear under another folder.
    fs::path oldRoot;
    fs::path newRootDir;
};

// Caption and text of one box the dialog asked to show or ask, kept in call order instead of being
// displayed.
struct Message {
    QString caption;
    QString text;
};

// Each test gets its own folder, named after the test, under the scratch directory from the
// environment. It holds a card whose SETTING folder contains kConfig.
class SettingDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app();
        // The test fails at once if the scratch location is not given in the environment.
        const char* tmp = std::getenv("TRAILVIEW_TEST_TMP");
        ASSERT_NE(tmp, nullptr);
        dir = fs::path(tmp) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Removes what an earlier run left, so every test starts from exactly kConfig.
        fs::remove_all(dir);
        root = dir / "card";
        configPath = root / "SETTING" / "blackbox.cfg";
        writeFile(configPath, kConfig);
        formatter.oldRoot = root;
        formatter.newRootDir = root;
    }

    // Builds the dialog with every outside effect routed through the fixture: the clock, messages,
    // yes/no questions answered from answers, the fake formatter and the card release. The drive
    // entry is the card root followed by the suffix the card layout uses.
    std::unique_ptr<CSettingDlg> open(Language language = Language::English)
    {
        SettingDlgEnvironment env;
        env.language = language;
        // Reads now at call time through this, so a test that changes now before open controls
        // what the dialog sees.
        env.now = [this] {
            return now;
        };
        env.inform = [this](QWidget*, const QString& c, const QString& t) {
            messages.push_back({c, t});
        };
        // Takes answers front first, one per question. Once the list is empty every further
        // question gets no, which stops the flow at that question.
        env.askYesNo = [this](QWidget*, const QString& c, const QString& t) {
            questions.push_back({c, t});
            if (answers.empty())
                return false;
            const bool a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        env.formatter = &formatter;
        // True only if the release came while format had not been called yet; a later release
        // would set it false again.
        env.releaseCard = [this] {
            releasedBeforeFormat = formatter.formatCalls == 0;
            ++releases;
        };
        // The backup lives outside the card folder, so it survives the fake format wiping the card
        // root.
        env.backupPath = (dir / "backup" / "blackbox.cfg").string();
        env.appTitle = "Trailview";
        fs::create_directories(dir / "backup");
        return std::make_unique<CSettingDlg>(nullptr, configPath.string(),
                                             root.string() + "/ SD CARD", env);
    }

    // Finds a child by the object name ctl followed by the id. A missing control records a failure
    // naming the id, but the null pointer is still returned to the caller.
    template <typename T> static T* control(CSettingDlg& dlg, int id)
    {
        T* w = dlg.findChild<T*>(QStringLiteral("ctl%1").arg(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    static QComboBox* list(CSettingDlg& d, int id) { return control<QComboBox>(d, id); }
    static QCheckBox* check(CSettingDlg& d, int id) { return control<QCheckBox>(d, id); }
    static QSlider* slider(CSettingDlg& d, int id) { return control<QSlider>(d, id); }
    static QString label(CSettingDlg& d, int id) { return control<QLabel>(d, id)->text(); }

    // Sets the four capacity lists by their shown text, in the order driving, parking, event,
    // user. Save accepts them only when they add up to 95, as 50+15+20+10 does.
    static void setShares(CSettingDlg& d, int driving, int parking, int event, int user)
    {
        const int ids[] = {1173, 1174, 1176, 1178};
        const int values[] = {driving, parking, event, user};
        for (int i = 0; i < 4; ++i)
            list(d, ids[i])->setCurrentText(QString::number(values[i]));
    }

    // Matches the key only at a line start by searching for the newline before it, then replaces
    // the text up to the next carriage return. For const=50, the value starts at at plus the key
    // length plus 2 (newline and equals sign) and is two characters long. The CRLF ending and
    // every other line stay as they were.
    void replaceValue(const std::string& key, const std::string& value)
    {
        std::string text = readFile(configPath);
        const size_t at = text.find("\n" + key + "=");
        ASSERT_NE(at, std::string::npos) << key;
        const size_t end = text.find('\r', at + 1);
        text.replace(at + key.size() + 2, end - at - key.size() - 2, value);
        writeFile(configPath, text);
    }

    fs::path dir, root, configPath;
    // Clock value handed to the dialog; tests change it before open to choose what the time lists
    // show.
    QDateTime now{QDate(2026, 12, 12), QTime(14, 5, 9)};
    FakeFormatter formatter;
    std::vector<Message> messages;
    std::vector<Message> questions;
    // Replies queued for the yes/no questions, consumed front first.
    std::vector<bool> answers;
    int releases = 0;
    bool releasedBeforeFormat = false;
};

// Opens an English and a Korean dialog on the same file, then toggles check boxes to see which
// controls each one enables.
TEST_F(SettingDlgTest, ShowsTheFileAndTheTextsOfTheLanguage)
{
    auto dlg = open();
    EXPECT_EQ(dlg->windowTitle(), "BlackBox Configuration");
    EXPECT_EQ(label(*dlg, 1201), "Driving (%)");
    EXPECT_EQ(label(*dlg, 1167), "Notice) Total Size = 95%");
    EXPECT_EQ(label(*dlg, 1168), TrailviewVersion());
    EXPECT_EQ(label(*dlg, 1188), "KX100");
    EXPECT_EQ(label(*dlg, 1169), "1.0.3");
    EXPECT_EQ(list(*dlg, 1173)->currentText(), "50");
    EXPECT_EQ(list(*dlg, 1174)->currentText(), "15");
    // power_off_vlt=12000 in the file selects the 12.0v/24.0v entry, and its box 1158 is checked,
    // so the list is enabled.
    EXPECT_EQ(list(*dlg, 1177)->currentText(), "12.0v/24.0v");
    EXPECT_TRUE(list(*dlg, 1177)->isEnabled());
    // mic_in=1 checks the microphone box and enables its slider. voice_out=0 leaves box 1156 clear
    // and slider 1172 disabled.
    EXPECT_TRUE(check(*dlg, 1154)->isChecked());
    EXPECT_TRUE(slider(*dlg, 1170)->isEnabled());
    EXPECT_FALSE(check(*dlg, 1156)->isChecked());
    EXPECT_FALSE(slider(*dlg, 1172)->isEnabled());
    EXPECT_EQ(slider(*dlg, 1186)->value(), 4);
    EXPECT_EQ(slider(*dlg, 1112)->maximum(), 10);
    EXPECT_EQ(slider(*dlg, 1191)->value(), 7);
    EXPECT_FALSE(control<QLabel>(*dlg, 1164)->isVisibleTo(dlg.get()));
    EXPECT_EQ(list(*dlg, 1173)->count(), 16);
    EXPECT_EQ(list(*dlg, 1180)->count(), 2031 - 2013 + 1); // to the clock's year + 5

    auto ko = open(Language::Korean);
    EXPECT_EQ(ko->windowTitle(), "블랙박스 설정");
    EXPECT_EQ(label(*ko, 1201), "주행 녹화 (%)");
    EXPECT_EQ(control<QPushButton>(*ko, 1235)->text(), "SD Card 포맷");

    // Each check box enables exactly its own controls.
    check(*dlg, 1158)->setChecked(false);
    EXPECT_FALSE(list(*dlg, 1177)->isEnabled());
    check(*dlg, 1156)->setChecked(true);
    EXPECT_TRUE(slider(*dlg, 1172)->isEnabled());
    // The voice box must not touch the time lists; only box 1162 enables them.
    EXPECT_FALSE(list(*dlg, 1182)->isEnabled());
    check(*dlg, 1162)->setChecked(true);
    for (int id = 1180; id <= 1185; ++id)
        EXPECT_TRUE(list(*dlg, id)->isEnabled()) << id;
}

TEST_F(SettingDlgTest, OddFileValues)
{
    // shows is compared as text whatever kind of control it is. A nonzero enabledCheck names the
    // box whose checked state, and the control's enabled state, must both equal checked.
    struct Case {
        const char* key;
        const char* value;
        int controlId;
        QString shows; // list text, slider value or label text
        int enabledCheck = 0;
        bool checked = true;
    };
    // An empty shows means the list selects no entry. const=7 shows as 5, while 85 and 0 select
    // nothing. 12100 shows as the 12.0v entry and 11700 as 11.8v; 11500 matches none. A voltage of
    // 0 clears its box and leaves the list on 11.8v. A level of 9 shows as 5, an empty brightness
    // shows as 0, and the model is cut to nine characters.
    const Case cases[] = {
        {"const", "7", 1173, "5"},
        {"const", "85", 1173, ""},
        {"const", "0", 1173, ""},
        {"power_off_vlt", "12100", 1177, "12.0v/24.0v", 1158, true},
        {"power_off_vlt", "11700", 1177, "11.8v/23.8v", 1158, true},
        {"power_off_vlt", "11500", 1177, "", 1158, true},
        {"power_off_vlt", "0", 1177, "11.8v/23.8v", 1158, false},
        {"mic_volume", "9", 1170, "5"},
        {"brightness", "", 1112, "0"},
        {"model", "ABCDEFGHIJKL", 1188, "ABCDEFGHI"},
    };
    for (const Case& c : cases) {
        // Each case starts again from the untouched file, so the edits do not pile up.
        writeFile(configPath, kConfig);
        replaceValue(c.key, c.value);
        auto dlg = open();
        QWidget* w = control<QWidget>(*dlg, c.controlId);
        QString shown;
        // Reads what the control shows as text, whichever of the three kinds it is.
        if (auto* l = qobject_cast<QComboBox*>(w))
            shown = l->currentText();
        else if (auto* s = qobject_cast<QSlider*>(w))
            shown = QString::number(s->value());
        else
            shown = qobject_cast<QLabel*>(w)->text();
        EXPECT_EQ(shown, c.shows) << c.key << "=" << c.value;
        if (c.enabledCheck) {
            EXPECT_EQ(check(*dlg, c.enabledCheck)->isChecked(), c.checked) << c.value;
            EXPECT_EQ(w->isEnabled(), c.checked) << c.value;
        }
    }

    // A microphone level of 9 goes back as 5.
    writeFile(configPath, kConfig);
    replaceValue("mic_volume", "9");
    auto dlg = open();
    dlg->onSave();
    // Only the mic_volume line changes. The bytes before and after it, CRLF endings included, are
    // kept.
    EXPECT_EQ(readFile(configPath), kConfig.substr(0, kConfig.find("mic_volume=")) +
                                        "mic_volume=5" +
                                        kConfig.substr(kConfig.find("\r\nvoice_out")));
}

TEST_F(SettingDlgTest, SaveWritesOnlySharesThatTotal95)
{
    // Unchanged values: the file comes back byte for byte.
    {
        auto dlg = open();
        dlg->onSave();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(readFile(configPath), kConfig);
    }
    // 50/20/20/10 is refused: message, dialog open, nothing written at all.
    {
        auto dlg = open();
        dlg->show();
        // The check boxes change too, so the refused save is seen to write none of them either.
        setShares(*dlg, 50, 20, 20, 10);
        check(*dlg, 1154)->setChecked(false);
        check(*dlg, 1162)->setChecked(true);
        dlg->onSave();
        EXPECT_TRUE(dlg->isVisible());
        // Refused: the dialog stays open and its result is not Accepted.
        EXPECT_NE(dlg->result(), QDialog::Accepted);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "Configuration Error");
        EXPECT_EQ(messages[0].text,
                  "Please check storage percetege.\r\nTotal sum should equal 95%");
        EXPECT_EQ(readFile(configPath), kConfig);

        // 50/15/20/10 saves and closes; only the changed lines differ.
        setShares(*dlg, 50, 15, 20, 10);
        check(*dlg, 1162)->setChecked(false);
        dlg->onSave();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_FALSE(dlg->isVisible());
        // These shares equal the file's own values and the time box is off again. That leaves
        // mic_in, cleared through box 1154, as the only line that changes.
        std::string want = kConfig;
        want.replace(want.find("mic_in=1"), 8, "mic_in=0");
        EXPECT_EQ(readFile(configPath), want);
    }
    auto ko = open(Language::Korean);
    // 80+5+5+10 is 100, not 95, so the Korean dialog refuses the save with its own caption and
    // text.
    setShares(*ko, 80, 5, 5, 10);
    // Cleared so that only the message from this save is counted.
    messages.clear();
    ko->onSave();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "블랙박스 설정 오류");
    EXPECT_EQ(messages[0].text, "저장 공간 설정을 확인해 주세요\r.\n저장공간의 합은 95%입니다.");
}

TEST_F(SettingDlgTest, ClockListsAndTheTimeBox)
{
    // Just after midnight: the hour list has no entry for 0, but the save below still writes
    // hour=0.
    now = QDateTime(QDate(2026, 3, 9), QTime(0, 30, 15));
    auto dlg = open();
    // The year list runs from 2013 to five years past the clock's year.
    QComboBox* years = list(*dlg, 1180);
    ASSERT_EQ(years->count(), 2031 - 2013 + 1);
    EXPECT_EQ(years->itemText(0), "2013");
    EXPECT_EQ(years->currentText(), "2026");
    EXPECT_EQ(list(*dlg, 1181)->currentText(), "3");
    EXPECT_EQ(list(*dlg, 1182)->currentText(), "9");
    EXPECT_EQ(list(*dlg, 1183)->currentIndex(), -1); // midnight has no entry
    EXPECT_EQ(list(*dlg, 1184)->currentText(), "30");
    EXPECT_EQ(list(*dlg, 1185)->currentText(), "15");
    EXPECT_FALSE(check(*dlg, 1162)->isChecked());
    EXPECT_FALSE(list(*dlg, 1180)->isEnabled());

    // With the time box on, the save writes set=1 and every field of the time the lists were
    // filled from.
    check(*dlg, 1162)->setChecked(true);
    dlg->onSave();
    const std::string text = readFile(configPath);
    EXPECT_NE(text.find("[time]\r\nset=1\r\nyear=2026\r\nmonth=3\r\nday=9\r\nhour=0\r\nmin=30\r\n"
                        "sec=15\r\n"),
              std::string::npos)
        << text;

    // Box off again: "set" goes to 0 and the rest stays as it was.
    auto again = open();
    again->onSave();
    EXPECT_NE(readFile(configPath).find("set=0\r\nyear=2026\r\nmonth=3\r\nday=9\r\nhour=0"),
              std::string::npos);

    // In the afternoon the hour list does select its entry.
    now = QDateTime(QDate(2026, 3, 9), QTime(13, 0, 0));
    auto afternoon = open();
    EXPECT_EQ(list(*afternoon, 1183)->currentText(), "13");

    // A later year is on the list and is the one written.
    now = QDateTime(QDate(2041, 1, 2), QTime(3, 4, 5));
    auto later = open();
    EXPECT_EQ(list(*later, 1180)->currentText(), "2041");
    // The last year is five above the clock's year, so the list grows with the clock instead of
    // ending at a fixed year.
    EXPECT_EQ(list(*later, 1180)->itemText(list(*later, 1180)->count() - 1), "2046");
    check(*later, 1162)->setChecked(true);
    later->onSave();
    EXPECT_NE(readFile(configPath).find("set=1\r\nyear=2041\r\nmonth=1\r\nday=2\r\n"),
              std::string::npos);
}

TEST_F(SettingDlgTest, FormatSucceedsAndKeepsTheConfiguration)
{
    // The card comes back under a different folder, so the test can see the dialog follow the new
    // root.
    formatter.newRootDir = dir / "remounted";
    // An old recording that must be gone after the format.
    writeFile(root / "DRIVING" / "REC_20260101_000000_F.AVI", "old");
    auto dlg = open();
    // Yes to the general question, then yes to the prompt naming the device.
    answers = {true, true};
    dlg->FormatCard();

    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].caption, "SD Card Format");
    EXPECT_EQ(questions[0].text, "Are you sure you want to format?");
    // The device prompt carries the device, size and label that findVolume reported.
    EXPECT_TRUE(questions[1].text.contains("/dev/sdz1"));
    EXPECT_TRUE(questions[1].text.contains("31.9 GB"));
    EXPECT_TRUE(questions[1].text.contains("DASHCAM"));
    EXPECT_EQ(formatter.formatCalls, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(releasedBeforeFormat);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Trailview");
    EXPECT_EQ(messages[0].text, "SD Card format has been completed.");
    EXPECT_TRUE(dlg->cardFormatted());

    const fs::path newRoot = formatter.newRootDir;
    // Every card folder is recreated empty on the new root. The configuration is written back from
    // the backup, byte for byte.
    for (const char* folder : {"DRIVING", "EVENT", "PARKING", "USER", "SETTING"})
        EXPECT_TRUE(fs::is_directory(newRoot / folder)) << folder;
    EXPECT_TRUE(fs::is_empty(newRoot / "DRIVING"));
    EXPECT_EQ(readFile(newRoot / "SETTING" / "blackbox.cfg"), kConfig);
    // Both the drive entry and the configuration path now point at the new root.
    EXPECT_EQ(dlg->driveEntry(), newRoot.string() + "/ SD CARD");
    EXPECT_EQ(dlg->configPath(), (newRoot / "SETTING" / "blackbox.cfg").string());
    EXPECT_EQ(readFile(dir / "backup" / "blackbox.cfg"), kConfig);
}

TEST_F(SettingDlgTest, FormatRefusedCancelledOrFailed)
{
    // formatCalls is also the expected number of card releases. flagged is the expected value of
    // cardFormatted. An empty message means no box is shown.
    struct Case {
        const char* what;
        std::vector<bool> answers;
        bool volumeFound;
        bool succeed;
        int formatCalls;
        bool flagged;
        const char* message; // empty: none
    };
    // Saying no to the first question does nothing and flags nothing. A no at the device prompt, a
    // failing service or a missing volume each flags the card and shows the failure message.
    const Case cases[] = {
        {"no to the question", {false}, true, true, 0, false, ""},
        {"cancelled at the device",
         {true, false},
         true,
         true,
         0,
         true,
         "SD Card format has been failed."},
        {"service failed", {true, true}, true, false, 1, true, "SD Card format has been failed."},
        {"no volume", {true}, false, true, 0, true, "SD Card format has been failed."},
    };
    for (const Case& c : cases) {
        writeFile(configPath, kConfig);
        messages.clear();
        // The fixture and its formatter live across the whole loop, so the counters and flags are
        // reset for each case.
        formatter.formatCalls = 0;
        formatter.volumeFound = c.volumeFound;
        formatter.succeed = c.succeed;
        auto dlg = open();
        answers = c.answers;
        dlg->FormatCard();
        EXPECT_EQ(formatter.formatCalls, c.formatCalls) << c.what;
        EXPECT_EQ(releases, c.formatCalls) << c.what; // only once the user confirmed
        // Reset here because releases is fixture state shared by all cases.
        releases = 0;
        EXPECT_EQ(dlg->cardFormatted(), c.flagged) << c.what;
        if (*c.message) {
            ASSERT_EQ(messages.size(), 1u) << c.what;
            EXPECT_EQ(messages[0].text, c.message) << c.what;
        } else {
            EXPECT_TRUE(messages.empty()) << c.what;
        }
        // Nothing was created or restored on the card.
        EXPECT_FALSE(fs::exists(root / "DRIVING")) << c.what;
        EXPECT_EQ(readFile(configPath), kConfig) << c.what;
    }
}

TEST_F(SettingDlgTest, FailedBackupPreventsTheFormat)
{
    // An older copy from another card must not matter either.
    writeFile(dir / "backup" / "blackbox.cfg", "[capacity]\nconst=80\n");
    // With the card's file gone the backup cannot be made. The flow stops before findVolume, even
    // though every question is answered yes and an older backup exists.
    fs::remove(configPath);
    auto dlg = open();
    answers = {true, true};
    dlg->FormatCard();
    EXPECT_EQ(formatter.findCalls, 0);
    EXPECT_EQ(formatter.formatCalls, 0);
    EXPECT_FALSE(dlg->cardFormatted());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(
        "The configuration file could not be backed up, so the SD card was not formatted."));
}

} // namespace

namespace
{

TEST_F(SettingDlgTest, AFileThatCannotBeWrittenIsReported)
{
    // A folder where the file should be: reading and replacing both fail.
    fs::remove(configPath);
    fs::create_directories(configPath);
    auto dlg = open();
    // Valid shares, so the save gets past the 95% rule and fails only when writing.
    setShares(*dlg, 50, 15, 20, 10);
    dlg->onSave();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Configuration Error");
    // The message begins with the path that could not be written.
    EXPECT_TRUE(messages[0].text.startsWith(
        QString::fromStdString("Could not write the configuration file " + configPath.string())));
}

} // namespace
