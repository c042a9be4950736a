// The main window with a fake player: settings file, language, layout,
// commands and the recording list.
#include "app/PicturePane.h"
#include "app/StatusLine.h"
#include "app/ViewerPrefsDlg.h"
#include "app/ZivezoRidaraApp.h"
#include "app/ZivezoRidaraDlg.h"
#include "config/Profile.h"
#include "library/CardLayout.h"
#include "sensors/GraphStatic.h"
#include "tests/app/fake_player.h"
#include "tests/app/test_app.h"
#include "tests/support/fake_mounts.h"
#include "tests/support/scratch.h"
#include "tools/recgen/RecordingWriter.h"
#include "ui/BitmapSlider.h"
#include "ui/SkinButton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// One message box the window asked for, as seen by the messageBox hook.
struct Message {
    QString text;
    QString caption;
};

// A window on a fake player, in its own working folder, with every message
// box answered by the test.
class Window : public ::testing::Test
{
protected:
    // Each test runs in an emptied folder named after it, made current so the window reads and
    // writes config.cfg there; TearDown destroys the window before restoring the old folder.
    void SetUp() override
    {
        ensureTestApp();
        m_dir = fs::path(testTmpDir()) /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_oldDir = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override
    {
        window.reset();
        fs::current_path(m_oldDir);
    }

    // The window owns the player, so player points into it and is valid only until window is reset
    // or replaced. Passing card tables turns on card watching over those files.
    void open(Language language = Language::English, const CardWatcher::Roots* cardTables = nullptr)
    {
        auto fake = std::make_unique<FakePlayer>();
        player = fake.get();
        MainWindowOptions options;
        options.player = std::move(fake);
        options.withMapView = false;
        options.language = language;
        if (cardTables) {
            options.watchCards = true;
            options.cardTables = *cardTables;
        }
        window = std::make_unique<CZivezoRidaraDlg>(std::move(options));
        // Every box is recorded and answered with answer, which is No unless a test changes it.
        window->hooks.messageBox = [this](QWidget*, const QString& text, const QString& caption,
                                          QMessageBox::StandardButtons) {
            messages.push_back({text, caption});
            return answer;
        };
        // Each output volume the window computes is collected here.
        window->hooks.setOutputVolume = [this](uint32_t value) {
            volumes.push_back(value);
        };
        // Each drive dialog is counted. An empty chosenDrive acts as a cancel and returns false;
        // otherwise the entry is filled in and true is returned.
        window->hooks.chooseDrive = [this](QWidget*, QString& entry) {
            ++driveDialogs;
            entry = chosenDrive;
            return !chosenDrive.isEmpty();
        };
    }

    CBitmapSlider* slider(int id) { return window->slider(id); }
    QString label(int id) { return static_cast<QLabel*>(window->control(id))->text(); }
    // Sets the slider, then calls the handler directly with the same position, as a finished drag
    // would.
    void moveSlider(int id, int position)
    {
        slider(id)->SetPos(position);
        window->OnSliderMoved(id, position);
    }

    fs::path m_dir;
    fs::path m_oldDir;
    std::unique_ptr<CZivezoRidaraDlg> window;
    FakePlayer* player = nullptr;
    std::vector<Message> messages;
    std::vector<uint32_t> volumes;
    QMessageBox::StandardButton answer = QMessageBox::No;
    QString chosenDrive;
    int driveDialogs = 0;
};

void writeFile(const fs::path& path, const std::string& text)
{
    // Binary mode, so the text reaches the file byte for byte.
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const fs::path& path)
{
    std::string bytes;
    ReadWholeFile(path.string(), bytes);
    return bytes;
}

} // namespace

TEST_F(Window, FirstStartCreatesSettingsAndQuitWritesBoth)
{
    open();
    // The first open leaves an empty settings file behind, and the sliders show the defaults:
    // brightness 0 and volume 50.
    EXPECT_TRUE(fs::exists("config.cfg"));
    EXPECT_EQ(readFile("config.cfg"), "");
    EXPECT_EQ(slider(IDC_BRIGHTNESS)->GetPos(), 0);
    EXPECT_EQ(slider(IDC_VOLUME)->GetPos(), 50);

    // No: the settings are written, playback is stopped, the window stays.
    window->show();
    answer = QMessageBox::No;
    window->OnClose();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Are you sure you want to quit?");
    EXPECT_EQ(messages[0].caption, "Select");
    // Answering No still writes both settings and stops playback, as the recorded Stop call shows.
    EXPECT_EQ(GetProfileString("config.cfg", "config", "brightness", "x"), "0");
    EXPECT_EQ(GetProfileString("config.cfg", "config", "volume", "x"), "50");
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(std::find(player->calls.begin(), player->calls.end(), "Stop"), player->calls.end());

    answer = QMessageBox::Yes;
    // Yes hides the window.
    window->OnClose();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Window, StoredValuesAndTheMissingKeyRule)
{
    // Each file is read by a fresh window. -200 is treated as missing and gives the default, text
    // reads as 0, a missing [config] section gives both defaults, and 9 and 150 are brought into
    // range as 5 and 99.
    struct Case {
        const char* file;
        int brightness;
        int volume;
    } cases[] = {
        {"[config]\nbrightness=-3\nvolume=-200\n", -3, 50}, // -200 means missing
        {"[config]\nbrightness=4\nvolume=abc\n", 4, 0},     // atoi of text
        {"[config]\nbrightness=-200\nvolume=77\n", 0, 77},  {"[other]\nvolume=10\n", 0, 50},
        {"[config]\nbrightness=9\nvolume=150\n", 5, 99}, // placed within the ranges
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile("config.cfg", c.file);
        open();
        EXPECT_EQ(slider(IDC_BRIGHTNESS)->GetPos(), c.brightness);
        EXPECT_EQ(slider(IDC_VOLUME)->GetPos(), c.volume);
        // The stored brightness reaches both decoders at start.
        ASSERT_EQ(player->brightness.size(), 2u);
        EXPECT_EQ(player->brightness[1], std::make_pair(1, c.brightness));
        // Destroyed so the next case's file is read by a new window.
        window.reset();
    }
    // Other sections and keys survive the quit's write.
    writeFile("config.cfg", "[other]\nkeep=1\n[config]\nvolume=20\n");
    open();
    // Closing with the default No answer writes the settings; brightness is written as 0 although
    // the file lacked it.
    window->OnClose();
    EXPECT_EQ(GetProfileString("config.cfg", "other", "keep", "x"), "1");
    EXPECT_EQ(GetProfileString("config.cfg", "config", "volume", "x"), "20");
    EXPECT_EQ(GetProfileString("config.cfg", "config", "brightness", "x"), "0");
}

TEST_F(Window, TextsFollowTheLanguageDecidedAtStartUp)
{
    // The application decides once, from the user's locale.
    for (const auto& [locale, language] :
         {std::pair{QLocale(QLocale::Korean, QLocale::SouthKorea), Language::Korean},
          std::pair{QLocale(QLocale::German, QLocale::Germany), Language::English},
          std::pair{QLocale::c(), Language::English}}) {
        // Only the Korean locale yields Korean; German and the C locale both fall back to English.
        QLocale::setDefault(locale);
        EXPECT_EQ(CZivezoRidaraApp::UserLanguage(), language) << locale.name().toStdString();
    }
    // The default is restored so that later tests run under the C locale.
    QLocale::setDefault(QLocale::c());

    open(Language::Korean);
    // The title is the same in both languages, while the header text and column 2's width (130 in
    // Korean, 180 in English) differ.
    EXPECT_EQ(window->windowTitle(), "Vantrel Trailview(Kestro)");
    EXPECT_EQ(window->list()->headerItem()->text(1), QString::fromUtf8("종류"));
    EXPECT_EQ(window->list()->columnWidth(2), 130);
    window->OnClose();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QString::fromUtf8("종료 하시겠습니까?"));
    EXPECT_EQ(messages[0].caption, QString::fromUtf8("선택"));
    // Reset and cleared so the English run's first message is its own.
    window.reset();
    messages.clear();

    open(Language::English);
    EXPECT_EQ(window->windowTitle(), "Vantrel Trailview(Kestro)");
    EXPECT_EQ(window->list()->headerItem()->text(1), "Type");
    EXPECT_EQ(window->list()->columnWidth(2), 180);
    window->OnClose();
    EXPECT_EQ(messages.at(0).text, "Are you sure you want to quit?");
}

TEST_F(Window, NormalAndFullScreenGeometry)
{
    open();
    window->show();
    // Normal mode is a fixed 975×635 frameless window.
    EXPECT_EQ(window->size(), QSize(975, 635));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->control(IDC_SEEK)->size(), QSize(390, 14)); // its bitmap's size
    EXPECT_EQ(window->control(IDC_LIST)->geometry(), QRect(650, 65, 320, 178));
    EXPECT_EQ(window->control(IDC_CLOSE)->geometry(), QRect(946, 5, 25, 25));
    EXPECT_EQ(window->control(IDC_FOLDER_ALL)->geometry(), QRect(906, 38, 65, 24));
    EXPECT_FALSE(window->control(IDC_RESTORE)->isVisibleTo(window.get()));
    EXPECT_FALSE(window->control(IDC_PAUSE)->isVisibleTo(window.get()));
    EXPECT_TRUE(window->control(IDC_PLAY)->isVisibleTo(window.get()));

    struct Case {
        QSize client;
        QRect panes;
    } cases[] = {{{1920, 1080}, {320, 154, 1280, 720}}, {{1280, 800}, {0, 29, 1280, 691}}};
    // In full screen the front and rear panes share one rectangle, and the controls are anchored
    // to the right and bottom edges. For 1920×1080, close sits at x 1875 and next at 1808, 1037.
    for (const Case& c : cases) {
        window->resize(c.client);
        window->m_viewMode = ViewMode::FullScreen;
        window->LayoutForMode(ViewMode::FullScreen);
        EXPECT_EQ(window->frontPane()->geometry(), c.panes);
        EXPECT_EQ(window->rearPane()->geometry(), c.panes);
        const int W = c.client.width(), H = c.client.height();
        EXPECT_EQ(window->control(IDC_CLOSE)->geometry(), QRect(W - 45, 5, 25, 25));
        EXPECT_EQ(window->control(IDC_NEXT)->geometry(), QRect(W - 112, H - 43, 31, 17));
        EXPECT_EQ(window->control(IDC_SEEK)->geometry(), QRect(55, H - 50, 390, 14));
        EXPECT_EQ(window->control(IDC_TIME_TOTAL)->geometry(), QRect(370, H - 25, 60, 12));
        EXPECT_FALSE(window->control(IDC_LIST)->isVisibleTo(window.get()));
        EXPECT_TRUE(window->control(IDC_RESTORE)->isVisibleTo(window.get()));
        EXPECT_FALSE(window->control(IDC_CHANGE_VIEW)->isEnabled());
    }

    // Back in normal mode, SizeToBackground restores the window's size; the seek bar is then laid
    // out 410 wide, where the first show left its bitmap's 390.
    window->m_viewMode = ViewMode::Normal;
    window->LayoutForMode(ViewMode::Normal);
    window->SizeToBackground();
    EXPECT_EQ(window->size(), QSize(975, 635));
    EXPECT_EQ(window->control(IDC_SEEK)->size(), QSize(410, 14));
    EXPECT_TRUE(window->control(IDC_LIST)->isVisibleTo(window.get()));
}

TEST_F(Window, StepsNeedMoreThanTenSeconds)
{
    // A step needs more than 10 s on the side it moves into. Backward at 10000 ms is refused and
    // at 10001 skips 10 s; forward is judged the same way by the time left.
    open();
    player->state = kStatePlaying;
    player->durationMs = 60000;
    player->positionMs = 10000;
    window->OnStepBackward();
    EXPECT_EQ(player->skippedBackward, 0);
    player->positionMs = 10001;
    window->OnStepBackward();
    EXPECT_EQ(player->skippedBackward, 10);

    player->positionMs = 50000; // exactly 10 000 ms left
    window->OnStepForward();
    EXPECT_EQ(player->skippedForward, 0);
    player->positionMs = 49999;
    window->OnStepForward();
    EXPECT_EQ(player->skippedForward, 10);

    // When stopped, neither step does anything, and both counters stay at 10.
    player->state = kStateStopped;
    player->positionMs = 30000;
    window->OnStepBackward();
    window->OnStepForward();
    EXPECT_EQ(player->skippedBackward, 10);
    EXPECT_EQ(player->skippedForward, 10);
}

TEST_F(Window, VolumeBrightnessMuteAndMirror)
{
    // The three levels match level × 0xFFFF / 100, truncated, in both 16-bit halves: 50 gives
    // 32767 = 0x7FFF, and 99 gives 64879 = 0xFD6F.
    EXPECT_EQ(CZivezoRidaraDlg::OutputVolumeFor(99), 0xFD6FFD6Fu);
    EXPECT_EQ(CZivezoRidaraDlg::OutputVolumeFor(50), 0x7FFF7FFFu);
    EXPECT_EQ(CZivezoRidaraDlg::OutputVolumeFor(0), 0u);
    open();
    CxSkinButton* mute = window->checkButton(IDC_MUTE);
    moveSlider(IDC_VOLUME, 99);
    EXPECT_EQ(volumes.back(), 0xFD6FFD6Fu);
    // Dragging to 0 checks mute, and leaving 0 unchecks it.
    moveSlider(IDC_VOLUME, 0);
    EXPECT_EQ(volumes.back(), 0u);
    EXPECT_TRUE(mute->GetCheck());
    moveSlider(IDC_VOLUME, 50);
    EXPECT_EQ(volumes.back(), 0x7FFF7FFFu);
    EXPECT_FALSE(mute->GetCheck());

    // While checked, mute sends 0; unchecking it sends the slider's 50 again.
    mute->SetCheck(true);
    window->OnMute();
    EXPECT_EQ(volumes.back(), 0u);
    EXPECT_TRUE(mute->GetCheck());
    mute->SetCheck(false);
    window->OnMute();
    EXPECT_EQ(volumes.back(), 0x7FFF7FFFu);

    player->brightness.clear();
    // Brightness goes to both channels, 0 then 1.
    moveSlider(IDC_BRIGHTNESS, -3);
    ASSERT_EQ(player->brightness.size(), 2u);
    EXPECT_EQ(player->brightness[0], std::make_pair(0, -3));
    EXPECT_EQ(player->brightness[1], std::make_pair(1, -3));

    CxSkinButton* mirrorCheck = window->checkButton(IDC_MIRROR);
    // With one channel the mirror check is undone and nothing is sent; with two, mirroring applies
    // to channel 1 only.
    player->channels = 1;
    mirrorCheck->SetCheck(true);
    window->OnMirror();
    EXPECT_FALSE(mirrorCheck->GetCheck());
    EXPECT_TRUE(player->mirror.empty());
    player->channels = 2;
    mirrorCheck->SetCheck(true);
    window->OnMirror();
    ASSERT_EQ(player->mirror.size(), 1u);
    EXPECT_EQ(player->mirror[0], std::make_pair(1, true));
}

TEST_F(Window, PositionRefreshAndEndOfRecording)
{
    open();
    // Rows are built by hand, and the window opens the path stored in column 5 under UserRole.
    window->list()->setColumnCount(6);
    for (int i = 0; i < 3; ++i) {
        auto* item = new QTreeWidgetItem(window->list());
        item->setData(5, Qt::UserRole, QByteArray("/card/DRIVING/") + QByteArray::number(i));
    }
    player->durationMs = 60000;
    player->channels = 2;
    // Opening sets the total time and the seek range in whole seconds: 60000 ms gives 00:01:00 and
    // 60. With two channels the front is large, the rear small and the map hidden.
    window->OnListDoubleClicked(1);
    EXPECT_EQ(window->m_currentRow, 1);
    EXPECT_EQ(player->opened.back(), "/card/DRIVING/1");
    EXPECT_EQ(label(IDC_TIME_TOTAL), "00:01:00");
    EXPECT_EQ(slider(IDC_SEEK)->GetRangeMax(), 60);
    EXPECT_EQ(window->m_places,
              (ViewPlaces{ViewPlace::Large, ViewPlace::Small, ViewPlace::Hidden}));
    EXPECT_TRUE(window->checkButton(IDC_PICTURE_TAB)->GetCheck());
    EXPECT_TRUE(window->control(IDC_CHANGE_VIEW)->isEnabled());
    EXPECT_TRUE(window->positionTimerActive());

    player->state = kStatePlaying;
    player->positionMs = 58900;
    // 58900 ms shows as 58 s, because milliseconds are truncated, not rounded.
    window->UpdatePosition();
    EXPECT_EQ(label(IDC_TIME_CURRENT), "00:00:58");
    EXPECT_EQ(slider(IDC_SEEK)->GetPos(), 58);
    EXPECT_EQ(window->m_currentRow, 1);

    // p = d - 1: the last second is not shown, the row above opens.
    player->positionMs = 59000;
    // Playing into the last second counts as the end, and the next recording is the row above, row
    // 0.
    window->UpdatePosition();
    EXPECT_EQ(window->m_currentRow, 0);
    EXPECT_EQ(player->opened.back(), "/card/DRIVING/0");

    // Paused at p = d - 1 stays; at p = d it moves on (row 0: stops).
    player->state = kStatePaused;
    window->OnPause();
    player->positionMs = 59000;
    window->UpdatePosition();
    EXPECT_EQ(window->m_currentRow, 0);
    // At 60 s there is no row above row 0, so playback stops, the timer ends and the time resets.
    player->positionMs = 60000;
    window->UpdatePosition();
    EXPECT_EQ(window->m_currentRow, -1);
    EXPECT_FALSE(window->positionTimerActive());
    EXPECT_EQ(label(IDC_TIME_CURRENT), "00:00:00");

    // A one-channel recording puts the map in the small pane.
    player->channels = 1;
    window->OnListDoubleClicked(2);
    EXPECT_EQ(window->m_places.map, ViewPlace::Small);
    EXPECT_EQ(window->m_places.rear, ViewPlace::Hidden);
    EXPECT_FALSE(window->control(IDC_CHANGE_VIEW)->isEnabled());
    EXPECT_FALSE(window->control(IDC_PICTURE_TAB)->isEnabled());

    // 100 hours and more keep all their digits.
    window->UpdateTimeLabels(3725, 360000);
    // 3725 s is 1 h 2 min 5 s; 360000 s is exactly 100 h, printed with three hour digits.
    EXPECT_EQ(label(IDC_TIME_CURRENT), "01:02:05");
    EXPECT_EQ(label(IDC_TIME_TOTAL), "100:00:00");
}

// Recordings that cannot be read: going on skips them in the direction of
// travel with one line; a double-clicked one is refused, not replaced; a run
// of them to the list's end stops with a line; a player that stops well
// before the end says so and goes on.
TEST_F(Window, UnreadableRecordingsAreSkippedWithALine)
{
    open();
    StatusLine* status = window->statusLine();
    // Rebuilds the list so that row i holds the path ending in REC_i.
    const auto fill = [&](int rows) {
        window->list()->clear();
        window->list()->setColumnCount(6);
        for (int i = 0; i < rows; ++i) {
            auto* item = new QTreeWidgetItem(window->list());
            item->setData(5, Qt::UserRole,
                          QByteArray("/card/DRIVING/REC_") + QByteArray::number(i));
        }
    };
    const auto path = [](int row) {
        return "/card/DRIVING/REC_" + std::to_string(row);
    };
    fill(6);
    player->durationMs = 60000;
    // Rows 2 and 3 cannot be read.
    player->unreadable = {path(2), path(3)};

    // NEXT from 3 meets row 2 and lands on 1. PRE from 1 meets 2 and 3 and lands on 4, naming the
    // first skipped row and counting the rest. From 5, row 4 is readable and no line is shown.
    struct Case {
        const char* what;
        int from;
        bool forward; // NEXT (up the list) or PRE
        int landsOn;
        const char* says;
    } cases[] = {
        {"next over one", 3, true, 1, "Could not read REC_2; skipped it."},
        {"previous over two", 1, false, 4, "Could not read REC_2 and 1 more; skipped them."},
        {"nothing skipped", 5, true, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so an empty message means this move said nothing.
        status->clearMessage();
        window->m_currentRow = c.from;
        c.forward ? window->GoToNextRecording() : window->GoToPreviousRecording();
        EXPECT_EQ(window->m_currentRow, c.landsOn);
        EXPECT_EQ(player->opened.back(), path(c.landsOn));
        EXPECT_EQ(status->message(), c.says);
        EXPECT_TRUE(window->positionTimerActive());
    }

    const size_t opens = player->opened.size();
    // A double-clicked unreadable row is refused with its own line: no Open, no current row, the
    // timer stopped and the play button back.
    window->OnListDoubleClicked(3);
    EXPECT_EQ(status->message(), "Could not read REC_3.");
    EXPECT_EQ(window->m_currentRow, -1);
    EXPECT_EQ(player->opened.size(), opens);
    EXPECT_FALSE(window->positionTimerActive());
    EXPECT_TRUE(window->isPlayButtonShown());

    // Playing row 1, the player stops by itself at 10 s of 60: the row
    // above plays. Stopping within the last second is the plain end.
    window->OnListDoubleClicked(1);
    // The window first sees playing at 0, so a stop at 10 s of 60 reads as an early end; the row
    // above then plays.
    player->positionMs = 0;
    window->UpdatePosition(); // the worker has reported playing
    player->state = kStateStopped;
    player->positionMs = 10000;
    window->UpdatePosition();
    EXPECT_EQ(status->message(), "REC_1 ended early: the rest of the file could not be read.");
    EXPECT_EQ(window->m_currentRow, 0);
    status->clearMessage();
    // Row 0 has no row above, so a stop at 59.5 s, inside the last second, ends playback silently.
    player->positionMs = 0;
    window->UpdatePosition();
    player->state = kStateStopped;
    player->positionMs = 59500;
    window->UpdatePosition();
    EXPECT_EQ(window->m_currentRow, -1);
    EXPECT_EQ(status->message(), "");

    // A long list with nothing readable above the bottom row ends in one
    // line and a stop, each row tried once.
    constexpr int kRows = 500;
    // 500 rows, all unreadable except the bottom one, which is double-clicked and plays.
    fill(kRows);
    player->unreadable.clear();
    for (int i = 0; i < kRows - 1; ++i)
        player->unreadable.insert(path(i));
    window->OnListDoubleClicked(kRows - 1);
    // Cleared so that only the search's ReadIndex calls are counted: 499, one per row above.
    player->calls.clear();
    window->GoToNextRecording();
    EXPECT_EQ(window->m_currentRow, -1);
    EXPECT_FALSE(window->positionTimerActive());
    // The line names REC_498, the first row met going up, and counts the other 498.
    EXPECT_EQ(status->message().toStdString(),
              "Could not read REC_498 and " + std::to_string(kRows - 2) + " more; skipped them.");
    EXPECT_EQ(std::count(player->calls.begin(), player->calls.end(), "ReadIndex"), kRows - 1);
}

TEST_F(Window, PlayWithNothingSelectedDoesNothing)
{
    open();
    // With no rows, play opens nothing and the play button stays.
    window->OnPlay();
    EXPECT_TRUE(player->opened.empty());
    EXPECT_TRUE(window->isPlayButtonShown());
    auto* item = new QTreeWidgetItem(window->list());
    item->setData(5, Qt::UserRole, QByteArray("/card/DRIVING/a"));
    // A row with nothing selected still plays nothing.
    window->list()->clearSelection();
    window->OnPlay();
    EXPECT_TRUE(player->opened.empty());

    // Selected last row: it plays and NEXT afterwards stops.
    window->selectRow(0);
    window->OnPlay();
    ASSERT_EQ(player->opened.size(), 1u);
    EXPECT_EQ(window->m_currentRow, -1);
    EXPECT_FALSE(window->isPlayButtonShown());
}

namespace
{

// A card with all four folders; DRIVING holds two recordings, and a file
// that is not a recording.
void makeCard(const fs::path& card)
{
    // Small recordings without audio; the rear camera is added only for names containing _D., and
    // the second DRIVING file runs 2 s.
    recgen::RecordingOptions o;
    o.durationMs = 1000;
    o.frontWidth = 320;
    o.frontHeight = 180;
    o.audio = false;
    struct File {
        const char* folder;
        const char* name;
        int seconds;
    } files[] = {
        {"DRIVING", "REC_20240512_093012_F.AVI", 1},
        {"DRIVING", "REC_20240512_093013_D.AVI", 2},
        {"EVENT", "EVENT_20240512_093100_F.AVI", 1},
        {"PARKING", "PARKING_20240512_184003_F.AVI", 1},
        {"USER", "USER_20240512_093320_D.AVI", 1},
    };
    for (const File& f : files) {
        fs::create_directories(card / f.folder);
        o.durationMs = f.seconds * 1000;
        o.rear = std::string(f.name).find("_D.") != std::string::npos;
        ASSERT_TRUE(recgen::writeRecording((card / f.folder / f.name).string(), o));
    }
    // A text file in DRIVING that must not appear among the rows.
    writeFile(card / "DRIVING" / "notes.txt", "not a recording");
}

} // namespace

TEST_F(Window, ListsFoldersAndViewAll)
{
    const fs::path card = m_dir / "card";
    makeCard(card);
    open();
    const QString entry = QString::fromStdString(DriveEntryOfRoot(card.string() + "/"));
    // OpenCard lists DRIVING only; notes.txt is left out.
    window->OpenCard(entry);
    QTreeWidget* list = window->list();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "REC_20240512_093013_D.AVI"); // newest first
    EXPECT_EQ(list->topLevelItem(1)->text(0), "REC_20240512_093012_F.AVI");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "REC");
    // Column 2 is the time from the file name, reformatted. The _D recording shows "0" in column 3
    // and the _F one nothing, and column 4 is the size as FormatSize prints it.
    EXPECT_EQ(list->topLevelItem(0)->text(2), "2024.05.12 09:30:13");
    EXPECT_EQ(list->topLevelItem(0)->text(3), "0");
    EXPECT_EQ(list->topLevelItem(1)->text(3), "");
    const auto size = fs::file_size(card / "DRIVING" / "REC_20240512_093013_D.AVI");
    EXPECT_EQ(list->topLevelItem(0)->text(4).toStdString(), FormatSize(size));
    EXPECT_EQ(window->rowPath(1), (card / "DRIVING" / "REC_20240512_093012_F.AVI").string());
    // Column 0 (the name) and column 5 (the path) are hidden, the header is disabled, rows are
    // selected one at a time, and the first row is selected on opening.
    EXPECT_TRUE(list->isColumnHidden(0));
    EXPECT_TRUE(list->isColumnHidden(5));
    EXPECT_FALSE(list->isColumnHidden(4));
    EXPECT_FALSE(list->header()->isEnabled());
    EXPECT_EQ(list->header()->sectionPosition(1), 0); // hidden column 0 takes no room
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_TRUE(messages.empty());

    // View-all lists folder by folder: USER, PARKING, EVENT, then DRIVING newest first. It is not
    // sorted by time across folders, since PARKING's 18:40 follows USER's 09:33.
    window->ShowAllFolders();
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    EXPECT_EQ(names, QStringList({"USER_20240512_093320_D.AVI", "PARKING_20240512_184003_F.AVI",
                                  "EVENT_20240512_093100_F.AVI", "REC_20240512_093013_D.AVI",
                                  "REC_20240512_093012_F.AVI"}));
    EXPECT_TRUE(window->m_strFolder.endsWith("USER"));

    // OPEN with a card chosen lists DRIVING afresh without asking.
    window->OnOpen();
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(driveDialogs, 0);
}

TEST_F(Window, MissingDrivingForgetsTheCard)
{
    const fs::path card = m_dir / "card";
    makeCard(card);
    // DRIVING is removed, so opening the card finds no recordings folder.
    fs::remove_all(card / "DRIVING");
    open();
    window->OpenCard(QString::fromStdString(DriveEntryOfRoot(card.string() + "/")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Blackbox info not found.\nPlease check location of drive");
    // The failed card is forgotten: m_strDrive is emptied and the list left empty.
    EXPECT_TRUE(window->m_strDrive.isEmpty());
    EXPECT_EQ(window->list()->topLevelItemCount(), 0);

    // View-all fails the same way; the next OPEN asks for a card again.
    window->m_strDrive = QString::fromStdString(DriveEntryOfRoot(card.string() + "/"));
    window->ShowAllFolders();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(window->m_strDrive.isEmpty());
    EXPECT_EQ(window->list()->topLevelItemCount(), 0);

    chosenDrive.clear(); // the dialog is cancelled: nothing happens
    window->OnOpen();
    EXPECT_EQ(driveDialogs, 1);
    EXPECT_EQ(messages.size(), 2u);

    // A Korean window shows the same message in Korean when OPEN's dialog returns a card without
    // DRIVING.
    window.reset();
    open(Language::Korean);
    chosenDrive = QString::fromStdString(DriveEntryOfRoot(card.string() + "/"));
    window->OnOpen();
    EXPECT_EQ(driveDialogs, 2);
    EXPECT_EQ(
        messages.back().text,
        QString::fromUtf8("경로에 블랙박스 정보가 없습니다.\n확인 후 다시 한번 시도해 주세요."));
}

// What a user hands over on the command line or by a drop: a card, one of its
// folders, a recording on the card, a recording copied anywhere.
TEST_F(Window, OpensACardFolderOrARecordingHandedOver)
{
    const fs::path card = m_dir / "card";
    makeCard(card);
    // Two recordings are copied outside the card, so this folder holds recordings but is not a
    // card.
    const fs::path loose = m_dir / "copied";
    fs::create_directories(loose);
    fs::copy_file(card / "EVENT" / "EVENT_20240512_093100_F.AVI",
                  loose / "EVENT_20240512_093100_F.AVI");
    fs::copy_file(card / "USER" / "USER_20240512_093320_D.AVI",
                  loose / "USER_20240512_093320_D.AVI");
    open();

    // A card root opens its DRIVING folder without playing anything.
    EXPECT_TRUE(window->OpenPath(card.string() + "/"));
    EXPECT_TRUE(window->m_strFolder.endsWith("card/DRIVING"));
    EXPECT_EQ(window->rowCount(), 2);
    EXPECT_TRUE(player->opened.empty());

    EXPECT_TRUE(window->OpenPath((card / "PARKING").string()));
    EXPECT_TRUE(window->m_strFolder.endsWith("card/PARKING"));

    const std::string onCard = (card / "DRIVING" / "REC_20240512_093012_F.AVI").string();
    // A recording on the card lists its folder, selects it (row 1, the older one) and plays it.
    EXPECT_TRUE(window->OpenPath(onCard));
    EXPECT_TRUE(window->m_strFolder.endsWith("card/DRIVING"));
    EXPECT_EQ(window->m_currentRow, 1);
    ASSERT_FALSE(player->opened.empty());
    EXPECT_EQ(player->opened.back(), onCard);

    const std::string copied = (loose / "EVENT_20240512_093100_F.AVI").string();
    // A copied recording lists its own folder, both copies, and plays.
    EXPECT_TRUE(window->OpenPath(copied));
    EXPECT_EQ(window->m_strFolder.toStdString(), loose.string());
    EXPECT_EQ(window->rowCount(), 2);
    EXPECT_EQ(player->opened.back(), copied);
    EXPECT_TRUE(messages.empty());

    // Neither a card nor a recording: one message, nothing opened.
    const size_t opens = player->opened.size();
    // Both are refused with one message each: a folder holding recordings is still refused when it
    // is not a card.
    EXPECT_FALSE(window->OpenPath((card / "DRIVING" / "notes.txt").string()));
    EXPECT_FALSE(window->OpenPath(loose.string()));
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(player->opened.size(), opens);
}

// The mount watcher on fake tables: an inserted card is offered in the
// status line, one click lists it; pulling it stops playback, empties the
// list and says so in the status line, with no box in the way.
TEST_F(Window, CardInsertedIsOfferedAndPulledCardStopsPlayback)
{
    const fs::path card = m_dir / "CARD";
    makeCard(card);
    CardWatcher::Roots tables;
    // A block-device tree plus a mount table that at first holds only the root disk.
    tables.sysClassBlock = MakeFakeBlockDevices(m_dir / "sys").string();
    tables.mountInfo = (m_dir / "mountinfo").string();
    const std::string rootOnly = "22 1 8:2 / / rw - ext4 /dev/sda2 rw";
    WriteFakeFile(tables.mountInfo, rootOnly);
    open(Language::English, &tables);
    CardWatcher* watcher = window->cardWatcher();
    ASSERT_NE(watcher, nullptr);
    StatusLine* status = window->statusLine();
    // One round runs a single watcher check, then lets the queued events run.
    const auto settle = [&] {
        watcher->check();
        QCoreApplication::processEvents();
    };
    settle();
    EXPECT_TRUE(status->message().isEmpty());

    // The card appears mounted from the SD-card device; the watcher offers it in the status line
    // but lists nothing until the offer is clicked.
    WriteFakeFile(tables.mountInfo,
                  rootOnly + "\n31 22 179:1 / " + card.string() + " rw - vfat /dev/mmcblk0p1 rw");
    settle();
    EXPECT_EQ(status->message().toStdString(), "SD card inserted: " + card.string() + "/");
    EXPECT_EQ(window->rowCount(), 0);
    ASSERT_FALSE(status->offerButton()->isHidden());
    EXPECT_EQ(status->offerButton()->text(), "Open");
    status->offerButton()->click();
    EXPECT_EQ(window->rowCount(), 2);
    EXPECT_TRUE(status->offerButton()->isHidden());
    window->OnListDoubleClicked(0);
    ASSERT_EQ(player->opened.size(), 1u);

    // The mount line is removed, and two rounds run before the removal is expected.
    WriteFakeFile(tables.mountInfo, rootOnly);
    settle();
    settle();
    // Pulling the card closes the player, empties the list and forgets the drive, with no message
    // box.
    EXPECT_EQ(status->message(), "The SD card was removed; playback stopped.");
    EXPECT_EQ(window->rowCount(), 0);
    EXPECT_TRUE(window->m_strDrive.isEmpty());
    EXPECT_NE(std::find(player->calls.begin(), player->calls.end(), "Close"), player->calls.end());
    EXPECT_TRUE(messages.empty());
}

// An offer left standing is withdrawn once another card is open, and a
// plain message clears itself after a while.
TEST_F(Window, StatusLineOfferIsWithdrawnAndMessagesExpire)
{
    const fs::path card = m_dir / "CARD";
    makeCard(card);
    open();
    StatusLine* status = window->statusLine();
    // An offer for the card stands in the status line; opening that card some other way hides the
    // offer and clears the message.
    window->OnCardOffered(card.string() + "/");
    ASSERT_FALSE(status->offerButton()->isHidden());
    window->OpenCard(QString::fromStdString(DriveEntryOfRoot(card.string() + "/")));
    EXPECT_TRUE(status->offerButton()->isHidden());
    EXPECT_TRUE(status->message().isEmpty());

    // A 20 ms message clears on its own; qWaitFor keeps events running for up to 5 s until it
    // does.
    status->showMessage("short-lived", 20);
    EXPECT_EQ(status->message(), "short-lived");
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->message().isEmpty(); }, 5000));
}

TEST_F(Window, DestroyingTheWindowStopsThePlayer)
{
    // The window borrows this player, so the player outlives the window and can be checked after
    // the scope ends: Init comes first, and Uninit comes exactly once, at destruction.
    FakePlayer fake;
    {
        MainWindowOptions options;
        options.borrowedPlayer = &fake;
        options.withMapView = false;
        CZivezoRidaraDlg borrowed(std::move(options));
        borrowed.show();
        EXPECT_EQ(fake.uninits, 0);
    }
    EXPECT_EQ(fake.uninits, 1);
    EXPECT_EQ(fake.calls.front(), "Init");
    EXPECT_EQ(fake.calls.back(), "Uninit");
}

TEST(CommandLine, CardAndVerboseOptions)
{
    // Help, version and open have defaults, so short cases list only what they need. Qt's
    // -platform and -style take their value and are not taken as the path; --card with nothing
    // after it fails; -h sets help while later options still parse; a bare argument becomes
    // openPath.
    struct Case {
        QStringList arguments;
        bool ok;
        QString card;
        bool verbose;
        bool help = false;
        bool version = false;
        QString open = {};
    } cases[] = {
        {{"trailview"}, true, "", false},
        {{"trailview", "--card", "/media/u/CARD"}, true, "/media/u/CARD", false},
        {{"trailview", "--card=demo"}, true, "demo", false},
        {{"trailview", "-platform", "offscreen", "--card", "x"}, true, "x", false},
        {{"trailview", "--verbose", "--card", "x"}, true, "x", true},
        {{"trailview", "--card"}, false, "", false},
        {{"trailview", "--help"}, true, "", false, true},
        {{"trailview", "-h", "--card", "x"}, true, "x", false, true},
        {{"trailview", "--version"}, true, "", false, false, true},
        {{"trailview", "REC.AVI"}, true, "", false, false, false, "REC.AVI"},
        {{"trailview", "--verbose", "/media/u/CARD"},
         true,
         "",
         true,
         false,
         false,
         "/media/u/CARD"},
        {{"trailview", "-platform", "offscreen", "x.avi"}, true, "", false, false, false, "x.avi"},
        {{"trailview", "-style", "fusion"}, true, "", false},
    };
    for (const Case& c : cases) {
        CZivezoRidaraApp::Arguments parsed;
        QString error;
        EXPECT_EQ(CZivezoRidaraApp::ParseArguments(c.arguments, parsed, error), c.ok)
            << c.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.cardDir, c.card);
        EXPECT_EQ(parsed.verbose, c.verbose);
        EXPECT_EQ(parsed.help, c.help);
        EXPECT_EQ(parsed.version, c.version);
        EXPECT_EQ(parsed.openPath, c.open);
        // The error text is set exactly when parsing fails.
        EXPECT_EQ(error.isEmpty(), c.ok);
    }
}

TEST(PicturePane, SizeForTheWorkerAndFramesFromAnotherThread)
{
    ensureTestApp();
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    PicturePane pane(&parent);
    pane.place(QRect(0, 0, 320, 180));
    pane.show();
    int w = -1, h = -1;
    // targetSize reports the placed size while the pane is shown, and 0×0 when it is hidden or
    // placed with an empty rectangle.
    pane.targetSize(w, h);
    EXPECT_EQ(QSize(w, h), QSize(320, 180));
    pane.hide();
    pane.targetSize(w, h);
    EXPECT_EQ(QSize(w, h), QSize(0, 0));
    pane.show();
    pane.place(QRect(4, 64, 0, 0));
    pane.targetSize(w, h);
    EXPECT_EQ(QSize(w, h), QSize(0, 0));
    pane.place(QRect(0, 0, 320, 180));

    // The pane holds the presented pixels themselves, no copy; the worker
    // writes on right after present(), which must leave them whole.
    bool held = false;
    // The worker fills one buffer with 1 through 50 and presents each. isShared after present
    // shows that the pane kept a reference, and the final zero fill must not reach the pane's
    // picture.
    std::thread worker([&pane, &held] {
        FrameImage frame(32, 18);
        for (int i = 1; i <= 50; ++i) {
            std::memset(frame.mutableData(), i, static_cast<size_t>(frame.widthStep()) * 18);
            pane.present(frame);
            held = frame.isShared();
        }
        std::memset(frame.mutableData(), 0, static_cast<size_t>(frame.widthStep()) * 18);
    });
    worker.join();
    EXPECT_TRUE(held);
    EXPECT_EQ(pane.framesPresented(), 50);
    QTest::qWait(20); // the queued repaint runs
    const QImage image = pane.currentImage();
    ASSERT_EQ(image.size(), QSize(32, 18));
    // The last presented frame, value 50, survives the worker's zero fill.
    EXPECT_EQ(image.pixel(5, 5), qRgb(50, 50, 50));
    // Painted as it is, scaled to the pane while the sizes differ.
    EXPECT_EQ(pane.grab().toImage().pixel(160, 90), qRgb(50, 50, 50));

    pane.place(QRect(4, 64, 0, 0)); // collapsing drops the old picture
    EXPECT_TRUE(pane.currentImage().isNull());
}

TEST_F(Window, HeldLeftButtonFreezesTheRefresh)
{
    open();
    window->show();
    // Waits until the window is exposed, so mouse events sent through its handle are delivered.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* item = new QTreeWidgetItem(window->list());
    item->setData(5, Qt::UserRole, QByteArray("/card/DRIVING/a"));
    player->durationMs = 60000;
    window->OnListDoubleClicked(0);
    player->state = kStatePlaying;
    player->positionMs = 5000;
    // The refresh timer alone brings the label to 5 s within 2 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label(IDC_TIME_CURRENT) == "00:00:05"; }, 2000));

    // Anywhere in the window, not only on the seek bar.
    QWindow* handle = window->windowHandle();
    // A press at (300, 600), away from the seek bar, freezes the label while held, so 7 s is still
    // not shown after 350 ms.
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(300, 600));
    player->positionMs = 7000;
    QTest::qWait(350);
    EXPECT_EQ(label(IDC_TIME_CURRENT), "00:00:05");
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(300, 600));
    // The release lets the refresh catch up to 7 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label(IDC_TIME_CURRENT) == "00:00:07"; }, 2000));
}

TEST_F(Window, SpeedFollowsTheLatestValidFix)
{
    writeFile("config.cfg", "[config]\nspeed_unit=kmh\n"); // not the locale's choice
    open();
    auto* item = new QTreeWidgetItem(window->list());
    item->setData(5, Qt::UserRole, QByteArray("/card/DRIVING/a"));
    player->durationMs = 60000;
    window->OnListDoubleClicked(0);
    player->state = kStatePlaying;
    player->positionMs = 3000;
    // Before any fix the label shows only the unit.
    EXPECT_EQ(label(IDC_SPEED), "Km/h"); // no fix yet: untouched
    window->UpdatePosition();
    EXPECT_EQ(label(IDC_SPEED), "Km/h");

    // Passes each line as a sensor line at the current position.
    auto feed = [&](const std::string& line) {
        window->OnSensorLine(line.c_str(), static_cast<int>(line.size()), player->positionMs);
    };
    // 10 knots = 18.52 km/h, shown truncated.
    feed("G$GPRMC,003012.00,A,3733.9629,N,12658.6758,E,10.0,90.0,120524,,,A*00");
    window->UpdatePosition();
    EXPECT_EQ(label(IDC_SPEED), "18Km/h");
    // A fix that is not valid leaves the last speed.
    feed("G$GPRMC,003013.00,V,3733.9629,N,12658.6758,E,50.0,90.0,120524,,,N*00");
    window->UpdatePosition();
    EXPECT_EQ(label(IDC_SPEED), "18Km/h");

    // A new recording starts with empty sensor data; the label keeps its text.
    window->OnListDoubleClicked(0);
    // Opening a recording empties the GPS data.
    EXPECT_EQ(window->textData().gpsCount(), 0u);
    EXPECT_EQ(label(IDC_SPEED), "18Km/h");
}

// The unit and clock chosen in the viewer-settings dialog (U) shape the speed
// and the GPS time beside it, and are kept in config.cfg.
TEST_F(Window, SpeedUnitAndGpsClockFollowTheViewerSettings)
{
    const char* savedTz = std::getenv("TZ");
    const std::string oldTz = savedTz ? savedTz : "";
    // TZ is set to UTC so the system clock shows the fix's UTC time; the old value is restored at
    // the end.
    setenv("TZ", "UTC0", 1);
    tzset();
    writeFile("config.cfg", "[config]\nspeed_unit=kmh\nclock_zone=system\n");
    open();
    auto* item = new QTreeWidgetItem(window->list());
    item->setData(5, Qt::UserRole, QByteArray("/card/DRIVING/a"));
    player->durationMs = 60000;
    window->OnListDoubleClicked(0);
    player->state = kStatePlaying;
    player->positionMs = 3000;
    // 00:30:12 UTC; 100 knots = 185.2 km/h = 115.08 mph.
    const std::string line = "G$GPRMC,003012.00,A,3733.9629,N,12658.6758,E,100.0,90.0,120524";
    window->OnSensorLine(line.c_str(), static_cast<int>(line.size()), player->positionMs);

    // Dialog rows: unit 0 is km/h and 1 is mph; zone 0 is the system clock and 1 the camera's,
    // under which the same fix shows 09:30:12. Speeds truncate: 185.2 to 185 and 115.08 to 115.
    const struct {
        int unit, zone; // dialog rows
        const char* speed;
        const char* time;
        const char* stored;
    } cases[] = {
        {0, 0, "185Km/h", "2024-05-12 00:30:12", "speed_unit=kmh\nclock_zone=system"},
        {1, 0, "115mph", "2024-05-12 00:30:12", "speed_unit=mph\nclock_zone=system"},
        {1, 1, "115mph", "2024-05-12 09:30:12", "speed_unit=mph\nclock_zone=camera"},
    };
    for (const auto& c : cases) {
        // The hook sets both boxes and returns true, as OK would; U then applies the choice and
        // stores it in config.cfg.
        window->hooks.runViewerPrefsDialog = [&](ViewerPrefsDlg& dialog) {
            dialog.unitBox()->setCurrentIndex(c.unit);
            dialog.zoneBox()->setCurrentIndex(c.zone);
            return true;
        };
        window->OnKeyDown('U');
        window->UpdatePosition();
        EXPECT_EQ(label(IDC_SPEED), c.speed);
        EXPECT_EQ(label(IDC_GPS_TIME), c.time);
        EXPECT_NE(readFile("config.cfg").find(c.stored), std::string::npos)
            << readFile("config.cfg");
    }
    // Cancelled: nothing changes.
    window->hooks.runViewerPrefsDialog = [](ViewerPrefsDlg& dialog) {
        dialog.unitBox()->setCurrentIndex(0);
        return false;
    };
    // Returning false discards the box change, so mph stays.
    window->OnKeyDown('U');
    EXPECT_EQ(window->prefs().speedUnit, SpeedUnit::Mph);

    // A fix that is not valid shows no time.
    const std::string invalid = "G$GPRMC,003013.00,V,,,,,,,120524";
    window->OnSensorLine(invalid.c_str(), static_cast<int>(invalid.size()), player->positionMs);
    window->UpdatePosition();
    EXPECT_EQ(label(IDC_GPS_TIME), "");

    // Puts TZ back as it was, or removes it if it was unset.
    if (savedTz)
        setenv("TZ", oldTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// A frame step, forward or back, shows the speed and the G graph of the
// frame it lands on, as playing up to that frame would, whatever was read
// ahead while playing.
TEST_F(Window, FrameStepsShowTheSensorsOfTheFrameShown)
{
    writeFile("config.cfg", "[config]\nspeed_unit=kmh\n");
    open();
    recgen::RecordingOptions o;
    o.durationMs = 4000;
    o.frontWidth = 160;
    o.frontHeight = 96;
    recgen::RecordingSummary summary;
    const std::string path = (m_dir / "REC_20240512_093012_D.AVI").string();
    ASSERT_TRUE(recgen::writeRecording(path, o, &summary));
    auto* item = new QTreeWidgetItem(window->list());
    item->setData(5, Qt::UserRole, QByteArray::fromStdString(path));
    player->durationMs = o.durationMs;
    window->OnListDoubleClicked(0);
    player->state = kStatePlaying;
    // Converts a line's count of earlier front frames into milliseconds with integer division, the
    // time at which playing would have reached that line.
    auto positionOf = [&](const recgen::TextLine& line) {
        return line.frontFramesBefore * 1000 / o.fps;
    };
    for (const recgen::TextLine& line : summary.textLines) // read to the end
        window->OnSensorLine(line.text.data(), static_cast<int>(line.text.size()), 3900);

    const struct {
        int key; // . or ,
        int landsOnMs;
    } steps[] = {{188, 2100}, {188, 1500}, {190, 1033}, {188, 1000}, {190, 3999}};
    for (const auto& step : steps) {
        player->positionMs = step.landsOnMs;
        window->OnKeyDown(step.key);
        // Replays only the lines up to the landing time.
        CTextData played;
        for (const recgen::TextLine& line : summary.textLines)
            if (positionOf(line) <= step.landsOnMs)
                played.OnSensorLine(line.text.data(), static_cast<int>(line.text.size()),
                                    positionOf(line));
        EXPECT_EQ(window->textData().gpsCount(), played.gpsCount()) << step.landsOnMs;
        EXPECT_EQ(window->textData().gsensorCount(), played.gsensorCount()) << step.landsOnMs;
        ASSERT_GT(played.gpsCount(), 0u);
        // The speed shown is the last played fix's knots × 1.852, truncated.
        const double knots = summary.gpsFixes[played.gpsCount() - 1].speedKnots;
        EXPECT_EQ(label(IDC_SPEED), QString::asprintf("%dKm/h", static_cast<int>(knots * 1.852)))
            << step.landsOnMs;
    }
}

// [ and ] halve and double the playback speed, Backspace goes back to 1x;
// the speed shows beside the time only when it is not 1x.
TEST_F(Window, SpeedKeysChangeThePlaybackSpeedAndItsLabel)
{
    open();
    window->show();
    // ] doubles the speed and stops at 4×, [ halves it and stops at 0.25×, and Backspace returns
    // to 1×, where the label hides.
    const struct {
        Qt::Key key;
        double speed;
        const char* label; // null: hidden
    } steps[] = {
        {Qt::Key_BracketRight, 2, "2\u00d7"},      {Qt::Key_BracketRight, 4, "4\u00d7"},
        {Qt::Key_BracketRight, 4, "4\u00d7"},      {Qt::Key_Backspace, 1, nullptr},
        {Qt::Key_BracketLeft, 0.5, "0.5\u00d7"},   {Qt::Key_BracketLeft, 0.25, "0.25\u00d7"},
        {Qt::Key_BracketLeft, 0.25, "0.25\u00d7"}, {Qt::Key_BracketRight, 0.5, "0.5\u00d7"},
        {Qt::Key_Backspace, 1, nullptr},
    };
    QWidget* speedLabel = window->control(IDC_PLAY_SPEED);
    for (const auto& step : steps) {
        // The keys are sent to the list, which has focus in the shown window.
        QTest::keyClick(window->list(), step.key);
        EXPECT_EQ(player->playSpeed, step.speed) << step.speed;
        EXPECT_EQ(speedLabel->isVisible(), step.label != nullptr) << step.speed;
        if (step.label) {
            EXPECT_EQ(label(IDC_PLAY_SPEED), QString::fromUtf8(step.label));
        }
    }
}

// The settings button: a click opens the recorder's settings (asking for a
// card first, as there is none); its right-click menu offers those and the
// viewer's own.
TEST_F(Window, SettingsButtonMenuReachesBothSettings)
{
    open();
    window->show();
    int viewerDialogs = 0;
    window->hooks.runViewerPrefsDialog = [&](ViewerPrefsDlg&) {
        ++viewerDialogs;
        return false;
    };
    // With no card open, the button first asks for a drive through the chooseDrive hook.
    static_cast<QAbstractButton*>(window->control(IDC_SETTING))->click();
    EXPECT_EQ(driveDialogs, 1);

    // Picks the entry from the menu the right click shows.
    const auto chooseFromMenu = [&](const QString& entry) {
        QStringList shown;
        // The zero-delay shot must run inside the menu's own loop during the emit: it reads the
        // active popup, records its entries, triggers the match and closes the menu, so shown is
        // filled when the emit returns.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                shown << action->text();
                if (action->text() == entry)
                    action->trigger();
            }
            menu->close();
        });
        QWidget* button = window->control(IDC_SETTING);
        emit button->customContextMenuRequested(QPoint(5, 5));
        return shown;
    };
    const QStringList entries = {"Recorder settings (F3)...", "Viewer settings (U)..."};
    // The viewer entry runs the viewer dialog only.
    EXPECT_EQ(chooseFromMenu(entries[1]), entries);
    EXPECT_EQ(viewerDialogs, 1);
    EXPECT_EQ(driveDialogs, 1);
    // The recorder entry asks for a drive again.
    chooseFromMenu(entries[0]);
    EXPECT_EQ(driveDialogs, 2);
    EXPECT_EQ(viewerDialogs, 1);
}

// Event marks of the open recording: ticks with tips on the seek bar, an
// EVENT recording marked as a whole, J and K jump between marks.
TEST_F(Window, EventMarksOnTheSeekBarAndJumpKeys)
{
    const fs::path folder = m_dir / "card" / "EVENT";
    fs::create_directories(folder);
    recgen::RecordingOptions o;
    o.durationMs = 8000; // hard braking at 6 s
    o.fps = 10;
    o.frontWidth = 160;
    o.frontHeight = 96;
    o.audio = false;
    const std::string path = (folder / "EVENT_20240512_093100_F.AVI").string();
    ASSERT_TRUE(recgen::writeRecording(path, o));
    open();
    auto* item = new QTreeWidgetItem(window->list());
    item->setData(5, Qt::UserRole, QByteArray::fromStdString(path));
    player->durationMs = 8000;
    window->OnListDoubleClicked(0);

    // One event mark lies near 6 s. The seek bar shows two: the whole-file mark at 0 for an EVENT
    // recording, plus that one. Tips are looked up by pixel, and 3 s has none.
    ASSERT_EQ(window->eventMarks().size(), 1u);
    const int64_t markMs = window->eventMarks()[0].positionMs;
    EXPECT_NEAR(markMs, 6000, 200);
    CBitmapSlider* seek = slider(IDC_SEEK);
    ASSERT_EQ(seek->marks().size(), 2u);
    EXPECT_EQ(seek->markTipAt(seek->PosToPixel(0)), "Event recording (whole file)");
    EXPECT_TRUE(seek->markTipAt(seek->PosToPixel(6)).startsWith("00:00:06  peak change "))
        << seek->markTipAt(seek->PosToPixel(6)).toStdString();
    EXPECT_TRUE(seek->markTipAt(seek->PosToPixel(3)).isEmpty());

    // Counts the player calls that start with "SeekTime".
    const auto seeks = [&] {
        return std::count_if(player->calls.begin(), player->calls.end(),
                             [](const std::string& c) { return c.rfind("SeekTime", 0) == 0; });
    };
    player->state = kStatePlaying;
    player->positionMs = 1000;
    const auto before = seeks();
    window->OnKeyDown('J'); // nothing before
    EXPECT_EQ(seeks(), before);
    // K goes to the next mark after the position: from 1 s, to the mark.
    window->OnKeyDown('K');
    EXPECT_EQ(player->calls.back(), "SeekTime " + std::to_string(markMs));
    player->positionMs = markMs;
    window->OnKeyDown('K'); // nothing after
    EXPECT_EQ(seeks(), before + 1);
    player->positionMs = 7900;
    // J from 7.9 s goes back to the mark.
    window->OnKeyDown('J');
    EXPECT_EQ(player->calls.back(), "SeekTime " + std::to_string(markMs));
    // The graph marks the moment among its one-a-second samples: with 8 of
    // them (to 8 s), the mark at 6 s stands 2 points back from the newest.
    for (int second = 1; second <= 8; ++second) {
        // Eight identical sensor lines, one per second from 1 s to 8 s.
        const char line[] = {'M', char(0x80), char(0x80), char(0x80)};
        window->OnSensorLine(line, 4, second * 1000);
    }
    // The duration is raised to 20 s so that 8 s is not within the last second, which would move
    // on instead of refreshing.
    player->durationMs = 20000;
    player->positionMs = 8000;
    window->UpdatePosition();
    EXPECT_EQ(window->graph()->marks(), std::vector<int>{2});
}

// T lays the seek bar over the open recording's whole trip: a moment in
// another recording opens that one there, and the choice is kept.
TEST_F(Window, TripSeekBarSpansTheTripAndSeeksAcrossRecordings)
{
    const fs::path driving = m_dir / "card" / "DRIVING";
    fs::create_directories(driving);
    // 4 s recordings: the first three names are 4 s apart and join, while the fourth starts 52 s
    // after the third ends.
    const recgen::RecordingOptions o = SmallRecording(4000, 10);
    // Three back to back make the trip; the last starts too late to join.
    const char* names[] = {"REC_20240512_090000_F.AVI", "REC_20240512_090004_F.AVI",
                           "REC_20240512_090008_F.AVI", "REC_20240512_090100_F.AVI"};
    for (const char* name : names)
        ASSERT_TRUE(recgen::writeRecording((driving / name).string(), o));
    open();
    window->OpenCard(QString::fromStdString(DriveEntryOfRoot((m_dir / "card").string() + "/")));
    // Finds a recording's row by its path, or -1; the list is newest first.
    const auto rowOf = [&](const char* name) {
        for (int r = 0; r < window->rowCount(); ++r)
            if (window->rowPath(r) == (driving / name).string())
                return r;
        return -1;
    };
    player->durationMs = 4000;
    window->OnListDoubleClicked(rowOf(names[0]));
    player->state = kStatePaused;
    player->positionMs = 1000;
    EXPECT_EQ(slider(IDC_SEEK)->GetRangeMax(), 4);

    // T sets the range to 12, three recordings of 4 s; the total label follows, and
    // trip_seek_bar=1 is stored.
    window->OnKeyDown('T');
    EXPECT_EQ(slider(IDC_SEEK)->GetRangeMax(), 12);
    EXPECT_EQ(window->seekBarTrip().recordings.size(), 3u);
    EXPECT_EQ(label(IDC_TIME_TOTAL), "00:00:12");
    EXPECT_NE(readFile("config.cfg").find("trip_seek_bar=1"), std::string::npos);
    // The hard braking near the end of each recording, at trip time; K walks
    // them into the next recording.
    const std::vector<EventMark>& marks = window->seekBarMarks();
    // One mark per recording and no whole-file mark; the second mark is the first mark's offset
    // plus the first recording's 4000 ms.
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(slider(IDC_SEEK)->marks().size(), 3u);
    EXPECT_EQ(marks[1].positionMs, 4000 + marks[0].positionMs);
    // At 1 s, K seeks inside the open recording without opening another.
    window->OnKeyDown('K');
    EXPECT_EQ(player->opened.size(), 1u);
    EXPECT_EQ(player->calls.back(), "SeekTime " + std::to_string(marks[0].positionMs));
    player->positionMs = static_cast<int>(marks[0].positionMs);
    // From the first mark, K opens the second recording and seeks to its mark at the same local
    // offset, while the slider shows trip seconds.
    window->OnKeyDown('K');
    EXPECT_EQ(player->opened.back(), (driving / names[1]).string());
    EXPECT_EQ(player->calls.back(), "SeekTime " + std::to_string(marks[0].positionMs));
    EXPECT_EQ(slider(IDC_SEEK)->GetPos(), marks[1].positionMs / 1000);
    player->positionMs = 1000; // as the player reports once the seek is done
    // Trip second 1 belongs to the first recording, which opens again at 1 s.
    moveSlider(IDC_SEEK, 1);

    // 6 s of the trip is 2 s into the second recording, and back again.
    const struct {
        int seekS;
        const char* opens; // nullptr: the open recording seeks
        int seekMs;
    } cases[] = {
        {6, names[1], 2000},
        {5, nullptr, 1000},
        {8, names[2], 0},
        {1, names[0], 1000},
    };
    // Trip second s maps to recording s / 4 at (s mod 4) s: 6 opens the second at 2000 ms, 5 stays
    // in it at 1000, 8 opens the third at 0, and 1 opens the first at 1000. The current list item
    // follows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seekS);
        const size_t opened = player->opened.size();
        moveSlider(IDC_SEEK, c.seekS);
        if (c.opens) {
            ASSERT_EQ(player->opened.size(), opened + 1);
            EXPECT_EQ(player->opened.back(), (driving / c.opens).string());
            EXPECT_EQ(window->list()->currentItem(), window->list()->topLevelItem(rowOf(c.opens)));
        } else {
            EXPECT_EQ(player->opened.size(), opened);
        }
        // The last SeekTime call, searched from the end.
        const auto seek =
            std::find_if(player->calls.rbegin(), player->calls.rend(),
                         [](const std::string& call) { return call.rfind("SeekTime", 0) == 0; });
        ASSERT_NE(seek, player->calls.rend());
        EXPECT_EQ(*seek, "SeekTime " + std::to_string(c.seekMs));
        player->state = kStatePaused; // short of the end, which moves on
        player->positionMs = c.seekMs;
        // UpdatePosition maps the local position back to trip seconds for both the slider and the
        // label.
        window->UpdatePosition();
        EXPECT_EQ(slider(IDC_SEEK)->GetPos(), c.seekS);
        EXPECT_EQ(label(IDC_TIME_CURRENT), QString::asprintf("00:00:%02d", c.seekS));
    }

    // Back to the recording alone, and to the trip from the viewer settings;
    // a new window starts as the last one left.
    window->OnKeyDown('T');
    // T again leaves the trip: the range is 4, and the position is 1 s in the first recording's
    // own time.
    EXPECT_EQ(slider(IDC_SEEK)->GetRangeMax(), 4);
    EXPECT_EQ(slider(IDC_SEEK)->GetPos(), 1);
    // The viewer settings' trip box shows the current mode, off, and checking it turns the trip
    // bar back on.
    window->hooks.runViewerPrefsDialog = [](ViewerPrefsDlg& dialog) {
        EXPECT_FALSE(dialog.tripBarBox()->isChecked());
        dialog.tripBarBox()->setChecked(true);
        return true;
    };
    window->OnKeyDown('U');
    EXPECT_EQ(slider(IDC_SEEK)->GetRangeMax(), 12);
    // A new window starts with the trip bar as the last window left it.
    window.reset();
    open();
    EXPECT_TRUE(window->prefs().tripSeekBar);
}
