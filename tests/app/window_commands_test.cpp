// The main window's view, key, capture and settings commands, driven through
// the window with a player that records what it is asked.

#include "app/ViewSwitching.h"
#include "app/ZivezoRidaraDlg.h"
#include "config/CardFormatter.h"
#include "config/SettingDlg.h"
#include "library/CardLayout.h"
#include "tests/app/fake_player.h"
#include "tests/app/test_app.h"
#include "ui/BitmapSlider.h"
#include "ui/SkinButton.h"
#include "ui/ZoomDlg.h"

#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{

// Places in short: hidden, large pane, small pane.
constexpr ViewPlace H = ViewPlace::Hidden, L = ViewPlace::Large, S = ViewPlace::Small;

// Pausing and capturing as the real player does them.
class CommandPlayer : public FakePlayer
{
public:
    // Pause is forwarded to the fake first, and then only a playing state turns paused. A stopped
    // or already paused player keeps its state.
    void Pause() override
    {
        FakePlayer::Pause();
        if (state == kStatePlaying)
            state = kStatePaused;
    }
    // Records each request as "channel path", for example "0 /tmp/shots/trip_front.jpg", and
    // answers with captureResult, so failures can be driven without touching any file.
    bool Capture(int channel, const std::string& path) override
    {
        captures.push_back(std::to_string(channel) + " " + path);
        return captureResult;
    }
    std::vector<std::string> captures;
    bool captureResult = true;
};

// One message box the window raised, kept in order in the fixture's messages.
struct Shown {
    QString text;
    QString caption;
};

// Builds a fresh window for each test around the fixture's own player. Every dialog the window
// opens here is replaced by a hook that records it and answers at once.
class WindowCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureTestApp();
        // The window keeps its own settings file in the working directory.
        oldDir = fs::current_path();
        fs::current_path(testTmpDir());
        MainWindowOptions options;
        // The window plays through the fixture's player, so a test can set state, channels and
        // positions directly and read back what the window asked of it.
        options.borrowedPlayer = &player;
        options.withMapView = false;
        window = std::make_unique<CZivezoRidaraDlg>(std::move(options));
        // Message boxes never block: each one is stored and answered with Ok.
        window->hooks.messageBox = [this](QWidget*, const QString& text, const QString& caption,
                                          QMessageBox::StandardButtons) {
            messages.push_back({text, caption});
            return QMessageBox::Ok;
        };
        // Choosing a drive always fails, so no drive is picked through the dialog.
        window->hooks.chooseDrive = [](QWidget*, QString&) {
            return false;
        };
        // Keeps the volume the window would set on the sound output, for the key test.
        window->hooks.setOutputVolume = [this](uint32_t v) {
            outputVolume = v;
        };
        window->show();
    }

    // A recording "open" with the given channel count, as OpenAndPlay leaves it.
    void opened(int channels, int state = kStatePlaying)
    {
        // Sets the player fields directly and sets the places in the order front, rear, map. Two
        // channels give front large, rear small and map hidden; one channel gives front large and
        // the map small. The layout is then applied so the controls match.
        player.channels = channels;
        player.state = state;
        window->m_places = {L, channels > 1 ? S : H, channels > 1 ? H : S};
        window->ApplyViewLayout();
    }

    void TearDown() override
    {
        // The window is destroyed first, before the working directory is restored and while the
        // player it borrows, declared earlier, is still alive.
        window.reset();
        fs::current_path(oldDir);
    }

    ViewPlaces places() const { return window->m_places; }

    // Clicks the control as a button, so the window's connected command runs rather than the
    // method being called directly.
    void click(int id) { static_cast<QAbstractButton*>(window->control(id))->click(); }
    // Keys are sent to the list widget, where the window's key handling is reached.
    void key(Qt::Key k) { QTest::keyClick(window->list(), k); }

    std::string makeCard()
    {
        // A minimal card: an empty DRIVING folder and capacity shares of 50 + 20 + 10 + 15 = 95,
        // in a settings file with plain newlines.
        const fs::path card = fs::path(testTmpDir()) / "card";
        fs::create_directories(card / "SETTING");
        fs::create_directories(card / "DRIVING");
        std::ofstream(card / "SETTING" / "blackbox.cfg")
            << "[capacity]\nconst=50\nevent=20\nmanual=10\npark=15\n";
        // Returned with a trailing slash, which is the form in which DriveEntryOfRoot is fed in
        // these tests.
        return card.string() + "/";
    }

    fs::path oldDir;
    // Declared before window, so it outlives the window that borrows it.
    CommandPlayer player;
    std::unique_ptr<CZivezoRidaraDlg> window;
    std::vector<Shown> messages;
    uint32_t outputVolume = 0;
};

TEST_F(WindowCommands, ViewButtonsMoveThePanes)
{
    opened(2);
    EXPECT_TRUE(window->control(IDC_CHANGE_VIEW)->isEnabled());
    // Change view swaps front and rear between the large and small panes; a second click swaps
    // them back.
    click(IDC_CHANGE_VIEW);
    EXPECT_EQ(places(), (ViewPlaces{S, L, H}));
    click(IDC_CHANGE_VIEW);
    EXPECT_EQ(places(), (ViewPlaces{L, S, H}));

    // The map size button puts the map large and the front picture small, and the rear stays
    // hidden. Going back leaves the map in the small pane rather than restoring the rear.
    click(IDC_MAP_SIZE);
    EXPECT_EQ(places(), (ViewPlaces{S, H, L}));
    // The tooltip and the accessible name both carry the opposite command's text and switch back
    // on the second click.
    EXPECT_EQ(window->control(IDC_MAP_SIZE)->toolTip(), "지도 작게보기");
    EXPECT_EQ(window->control(IDC_MAP_SIZE)->accessibleName(), "지도 작게보기");
    click(IDC_MAP_SIZE);
    EXPECT_EQ(places(), (ViewPlaces{L, H, S}));
    EXPECT_EQ(window->control(IDC_MAP_SIZE)->toolTip(), "지도 크게보기");

    opened(2);
    // The map tab shows the map in the small pane in place of the rear picture; the picture tab
    // undoes it.
    click(IDC_MAP_TAB);
    EXPECT_EQ(places(), (ViewPlaces{L, H, S}));
    click(IDC_PICTURE_TAB);
    EXPECT_EQ(places(), (ViewPlaces{L, S, H}));

    // One channel: only the map moves, and the commands needing two do nothing.
    opened(1);
    EXPECT_FALSE(window->control(IDC_CHANGE_VIEW)->isEnabled());
    window->OnBnClickedButtonChangeView();
    window->OnMapTab();
    window->OnPictureTab();
    EXPECT_EQ(places(), (ViewPlaces{L, H, S}));
    // With one channel, the map size button trades the front picture and the map between large and
    // small.
    click(IDC_MAP_SIZE);
    EXPECT_EQ(places(), (ViewPlaces{S, H, L}));
    click(IDC_MAP_SIZE);
    EXPECT_EQ(places(), (ViewPlaces{L, H, S}));
}

TEST_F(WindowCommands, EnterTogglesFullScreenWithoutTheMap)
{
    opened(2);
    click(IDC_MAP_SIZE); // map large
    // Full screen has no map pane: the large map gives way to the front picture, and the map
    // returns to small.
    key(Qt::Key_Return);
    EXPECT_EQ(window->m_viewMode, ViewMode::FullScreen);
    EXPECT_EQ(places(), (ViewPlaces{L, H, S})); // the picture took the large pane
    EXPECT_FALSE(window->control(IDC_LIST)->isVisible());
    EXPECT_TRUE(window->control(IDC_RESTORE)->isVisible());
    key(Qt::Key_Return);
    EXPECT_EQ(window->m_viewMode, ViewMode::Normal);
    EXPECT_EQ(places(), (ViewPlaces{L, H, S}));
    EXPECT_TRUE(window->control(IDC_LIST)->isVisible());
    // Normal view restores the fixed sizes of both the window and the seek slider.
    EXPECT_EQ(window->size(), QSize(975, 635));
    EXPECT_EQ(window->control(IDC_SEEK)->size(), QSize(410, 14));

    // Stopped: both time labels read zero.
    player.state = kStateStopped;
    // A stale total is set first so that the reset can be seen: entering full screen while stopped
    // rewrites it to zero.
    static_cast<QLabel*>(window->control(IDC_TIME_TOTAL))->setText("00:01:00");
    click(IDC_FULLSCREEN);
    EXPECT_EQ(static_cast<QLabel*>(window->control(IDC_TIME_TOTAL))->text(), "00:00:00");
    click(IDC_RESTORE);
    EXPECT_EQ(window->m_viewMode, ViewMode::Normal);
}

TEST_F(WindowCommands, EveryKeyIsSwallowed)
{
    // Neither Escape nor Tab may act as it would in a dialog: the window stays open and the focus
    // stays put.
    window->list()->setFocus();
    QWidget* focused = QApplication::focusWidget();
    key(Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), focused);

    window->slider(IDC_VOLUME)->SetPos(97);
    // From 97 one Up step gives 99, and from 3 one Down step gives 0. So the step is at least 3,
    // and the volume is held to the range 0 to 99.
    key(Qt::Key_Up);
    EXPECT_EQ(window->slider(IDC_VOLUME)->GetPos(), 99);
    // The output volume follows the slider through the hook right away, and 0 maps to 0.
    EXPECT_EQ(outputVolume, CZivezoRidaraDlg::OutputVolumeFor(99)); // heard at once
    window->slider(IDC_VOLUME)->SetPos(3);
    key(Qt::Key_Down);
    EXPECT_EQ(window->slider(IDC_VOLUME)->GetPos(), 0);
    EXPECT_EQ(outputVolume, 0u);

    // Playing at 20 s of 60 s leaves room for a skip either way; each arrow asks the player for a
    // skip of 10.
    player.state = kStatePlaying;
    player.positionMs = 20'000;
    player.durationMs = 60'000;
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    EXPECT_EQ(player.skippedBackward, 10);
    EXPECT_EQ(player.skippedForward, 10);
}

TEST_F(WindowCommands, F3PausesAroundTheSettingsAndResumes)
{
    // The card is opened first, so the settings command finds a configuration path on it.
    window->OpenCard(QString::fromStdString(DriveEntryOfRoot(makeCard())));
    opened(2, kStatePlaying);
    int dialogs = 0;
    // The hook stands in for running the dialog; the checks inside it see the window's state while
    // the dialog is up.
    window->hooks.runSettingDialog = [&](CSettingDlg& dialog) {
        ++dialogs;
        EXPECT_EQ(player.state, kStatePaused);
        EXPECT_TRUE(window->isPlayButtonShown());
        EXPECT_NE(dialog.configPath().find("SETTING/blackbox.cfg"), std::string::npos);
    };
    // F3 pauses, runs the dialog once and resumes afterwards, which brings the pause button back.
    key(Qt::Key_F3);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(player.state, kStatePlaying);
    EXPECT_FALSE(window->isPlayButtonShown());

    // A card without its settings file: message 422, the card is forgotten.
    fs::remove(fs::path(testTmpDir()) / "card" / "SETTING" / "blackbox.cfg");
    // Called directly with the file gone, so the dialog hook must not run.
    window->OnSetting();
    EXPECT_EQ(dialogs, 1);
    ASSERT_FALSE(messages.empty());
    // left(25) covers the 24 characters of the first sentence plus the newline that follows it.
    EXPECT_EQ(messages.back().text.left(25), "Blackbox info not found.\n");
    EXPECT_TRUE(window->m_strDrive.isEmpty());
}

// Formats by emptying the card folder and "mounting" it again elsewhere.
class FolderFormatter : public CardFormatter
{
public:
    // Looks nothing up: the given root is treated as the mount point of a made-up device and is
    // remembered for format.
    bool findVolume(const QString& root, CardVolume& volume, QString*) override
    {
        volume.device = "/dev/sdz1";
        volume.mountPoint = root;
        m_old = root.toStdString();
        return true;
    }
    // Deletes the remembered folder and hands back an empty card-again folder with a trailing
    // slash, standing for the card mounted again at a new place.
    bool format(const CardVolume&, QString& newRoot, QString*) override
    {
        fs::remove_all(m_old);
        const fs::path again = fs::path(testTmpDir()) / "card-again";
        fs::remove_all(again);
        fs::create_directories(again);
        newRoot = QString::fromStdString(again.string() + "/");
        return true;
    }

private:
    std::string m_old;
};

TEST_F(WindowCommands, AfterAFormatTheWindowListsTheFreshCard)
{
    const std::string root = makeCard();
    // A single file with a recording name is enough for the list to show one row.
    std::ofstream(fs::path(root) / "DRIVING" / "REC_20240512_093012_D.AVI") << "x";
    window->OpenCard(QString::fromStdString(DriveEntryOfRoot(root)));
    ASSERT_EQ(window->list()->topLevelItemCount(), 1);
    opened(2, kStatePlaying);

    FolderFormatter formatter;
    window->hooks.cardFormatter = &formatter;
    // Answers Yes to any box that offers it, which accepts the format confirmation; every other
    // box gets Ok.
    window->hooks.messageBox = [this](QWidget*, const QString& text, const QString& caption,
                                      QMessageBox::StandardButtons buttons) {
        messages.push_back({text, caption});
        return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    // The dialog's FormatCard runs without the dialog being shown.
    window->hooks.runSettingDialog = [](CSettingDlg& dialog) {
        dialog.FormatCard();
    };
    // Cleared so that the Close found below can only come from the format.
    player.calls.clear();
    window->OnSetting();

    // The player let go of the card first; the fresh card is listed.
    EXPECT_NE(std::find(player.calls.begin(), player.calls.end(), "Close"), player.calls.end());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, "SD Card format has been completed.");
    const fs::path again = fs::path(testTmpDir()) / "card-again";
    EXPECT_EQ(window->m_strDrive.toStdString(), DriveEntryOfRoot(again.string() + "/"));
    // The formatter created only an empty folder, so this settings file was written after the
    // format by the window or the dialog.
    EXPECT_TRUE(fs::exists(again / "SETTING" / "blackbox.cfg"));
    // card-again has no recordings, so the list shows no rows, and the folder now points at its
    // DRIVING.
    EXPECT_EQ(window->list()->topLevelItemCount(), 0);
    EXPECT_TRUE(window->m_strFolder.endsWith("card-again/DRIVING"));
}

TEST_F(WindowCommands, CaptureWritesEachChannelAndReportsFailures)
{
    window->OpenCard(QString::fromStdString(DriveEntryOfRoot(makeCard())));
    opened(2, kStatePlaying);
    QString suggested;
    // Stores the suggested name and returns a fixed target; the player must already be paused when
    // the file is chosen.
    window->hooks.chooseCaptureFile = [&](QWidget*, const std::string& name) {
        suggested = QString::fromStdString(name);
        EXPECT_EQ(player.state, kStatePaused);
        return std::string("/tmp/shots/trip.jpg");
    };
    click(IDC_CAPTURE);
    EXPECT_TRUE(suggested.startsWith("Capture_"));
    // Each channel gets the chosen name with _front or _rear put before the extension, in channel
    // order 0 then 1.
    EXPECT_EQ(player.captures, (std::vector<std::string>{"0 /tmp/shots/trip_front.jpg",
                                                         "1 /tmp/shots/trip_rear.jpg"}));
    EXPECT_EQ(player.state, kStatePlaying);
    EXPECT_FALSE(window->isPlayButtonShown());
    EXPECT_TRUE(messages.empty());

    player.captureResult = false;
    // Both captures fail, but a single message names both files.
    click(IDC_CAPTURE);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("/tmp/shots/trip_front.jpg"));
    EXPECT_TRUE(messages[0].text.contains("/tmp/shots/trip_rear.jpg"));

    // Stopped: no dialog at all.
    suggested.clear();
    player.state = kStateStopped;
    // With a stopped player, the command returns before asking for a file.
    click(IDC_CAPTURE);
    EXPECT_TRUE(suggested.isEmpty());
}

TEST_F(WindowCommands, ZoomButtonShowsOneWindowAtItsPlace)
{
    // The zoom window is a separate top-level widget, counted here by its type and whether it is
    // visible.
    click(IDC_ZOOM);
    auto zooms = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<CZoomDlg*>(w) && w->isVisible();
        return n;
    };
    EXPECT_EQ(zooms(), 1);
    // A second click leaves a single zoom window visible rather than adding another.
    click(IDC_ZOOM);
    EXPECT_EQ(zooms(), 1);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* z = qobject_cast<CZoomDlg*>(w)) {
            EXPECT_EQ(z->geometry(), QRect(850, 465, 425, 330));
            z->close();
        }
    }
    EXPECT_EQ(zooms(), 0);
    // After the window is closed, the button opens it again.
    click(IDC_ZOOM);
    EXPECT_EQ(zooms(), 1);
}

} // namespace
