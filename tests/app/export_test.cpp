// The clip export dialog and the window's E key: default marks around the
// position, the I and O keys, and a real export of a generated recording
// through the dialog's worker.

#include "app/ExportClipDialog.h"
#include "app/ZivezoRidaraDlg.h"
#include "library/CardLayout.h"
#include "tests/app/fake_player.h"
#include "tests/app/test_app.h"
#include "tests/support/cli_run.h"
#include "tests/support/ffprobe.h"
#include "tools/recgen/RecordingWriter.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

// FakePlayer::Pause only records the call; this one also turns playing into paused, so a test can
// see the window pause before the export dialog and resume after it.
class PausingPlayer : public FakePlayer
{
public:
    void Pause() override
    {
        FakePlayer::Pause();
        if (state == kStatePlaying)
            state = kStatePaused;
    }
};

TEST(ExportClipDialog, MarksDefaultToThirtySecondsAroundThePosition)
{
    ensureTestApp();
    // Each case puts the marks 15 s either side of the position and clamps them to the recording:
    // 60 s gives 45 to 75, 5 s gives 0 to 20, and 55 s of 60 gives 40 to 60. A clamped window is
    // shortened, not shifted.
    const struct {
        int64_t positionMs, durationMs;
        double from, to;
    } cases[] = {
        {60000, 120000, 45.0, 75.0},
        {5000, 120000, 0.0, 20.0},  // clamped at the start
        {55000, 60000, 40.0, 60.0}, // and at the end
    };
    for (const auto& c : cases) {
        ExportClipSetup setup;
        setup.positionMs = c.positionMs;
        setup.durationMs = c.durationMs;
        ExportClipDialog dialog(setup);
        EXPECT_DOUBLE_EQ(dialog.fromField()->value(), c.from) << c.positionMs;
        EXPECT_DOUBLE_EQ(dialog.toField()->value(), c.to) << c.positionMs;
        // No rear camera: front is the only choice.
        EXPECT_EQ(dialog.cameraChoice()->count(), 1);
    }

    ExportClipSetup setup;
    setup.positionMs = 7300;
    setup.durationMs = 60000;
    setup.hasRear = true;
    ExportClipDialog dialog(setup);
    dialog.fromField()->setValue(1.0);
    dialog.toField()->setValue(50.0);
    QTest::keyClick(&dialog, Qt::Key_O);
    EXPECT_DOUBLE_EQ(dialog.toField()->value(), 7.3);
    QTest::keyClick(&dialog, Qt::Key_I);
    EXPECT_DOUBLE_EQ(dialog.fromField()->value(), 7.3);
    // Both marks now stand at 7.3 s. The request carries them in milliseconds, asks for both
    // cameras because hasRear is set, and keeps MP4 as the container left at its default.
    const ClipRequest r = dialog.request("/x/clip");
    EXPECT_EQ(r.spans.front().fromMs, 7300);
    EXPECT_EQ(r.cameras, ClipCameras::Both);
    EXPECT_EQ(r.container, ClipContainer::Mp4);
}

// A window over a card whose DRIVING folder holds one generated recording
// (front and rear, 10 fps, 6 s), run in a folder of its own.
class WindowOnCard : public ::testing::Test
{
protected:
    // Each test gets a folder named after it, emptied first. The recording is written before the
    // window exists, and the folder becomes current so the window's settings file lands there.
    void SetUp() override
    {
        ensureTestApp();
        dir = fs::path(testTmpDir()) /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        const fs::path card = dir / "card";
        fs::create_directories(card / "DRIVING");
        fs::create_directories(dir / "out");
        recgen::RecordingOptions options;
        options.durationMs = 6000;
        options.fps = 10;
        options.frontWidth = 160;
        options.frontHeight = 90;
        options.rear = true;
        options.rearWidth = 160;
        options.rearHeight = 90;
        std::string error;
        ASSERT_TRUE(recgen::writeRecording(
            (card / "DRIVING" / "REC_20240512_093012_D.AVI").string(), options, nullptr, &error))
            << error;

        oldDir = fs::current_path();
        fs::current_path(dir);
        MainWindowOptions windowOptions;
        // The window borrows the fixture's player; player is declared before window, so it is
        // destroyed after it.
        windowOptions.borrowedPlayer = &player;
        windowOptions.withMapView = false;
        window = std::make_unique<CZivezoRidaraDlg>(std::move(windowOptions));
        // Message boxes are recorded and answered Ok, so nothing modal blocks the test.
        window->hooks.messageBox = [this](QWidget*, const QString& text, const QString&,
                                          QMessageBox::StandardButtons) {
            messages.push_back(text);
            return QMessageBox::Ok;
        };
        window->show();
        // The card root, with its trailing slash, is turned into a drive entry, the form OpenCard
        // takes.
        window->OpenCard(QString::fromStdString(DriveEntryOfRoot(card.string() + "/")));
        ASSERT_EQ(window->rowCount(), 1);
    }

    void TearDown() override
    {
        // The window is destroyed first, while the test's folder is still current.
        window.reset();
        fs::current_path(oldDir);
    }

    fs::path dir;
    fs::path oldDir;
    PausingPlayer player;
    std::unique_ptr<CZivezoRidaraDlg> window;
    std::vector<QString> messages;
};

TEST_F(WindowOnCard, EKeyExportsTheOpenRecordingAndResumes)
{
    // Row 0 is the recording that is open; two channels make the rear camera part of the export.
    window->m_currentRow = 0;
    player.state = kStatePlaying;
    player.positionMs = 3000;
    player.durationMs = 6000;
    player.channels = 2;

    int dialogs = 0;
    ClipResult result;
    // The suggested name is the recording's name without its extension, plus "_clip".
    window->hooks.chooseExportFile = [&](QWidget*, const std::string& suggested) {
        EXPECT_EQ(suggested, "REC_20240512_093012_D_clip");
        return (dir / "out" / "evidence.mp4").string();
    };
    // Runs in place of the dialog's modal loop. The player is already paused here, and the default
    // marks are 3 s ± 15 s clamped to the 6 s recording, giving 0 to 6.
    window->hooks.runExportDialog = [&](ExportClipDialog& dialog) {
        ++dialogs;
        EXPECT_EQ(player.state, kStatePaused);
        EXPECT_DOUBLE_EQ(dialog.fromField()->value(), 0.0);
        EXPECT_DOUBLE_EQ(dialog.toField()->value(), 6.0);
        dialog.fromField()->setValue(2.5);
        // The spy is attached before startExport so an early finished signal is not missed; the
        // worker gets up to 20 s.
        QSignalSpy done(&dialog, &ExportClipDialog::finished);
        dialog.startExport();
        ASSERT_TRUE(done.wait(20000));
        result = dialog.result();
        // An MP4 export of two cameras writes one file per camera, with _front and _rear added to
        // the chosen name, plus a GPX track of the same base name.
        EXPECT_TRUE(dialog.statusLabel()->text().contains("evidence_front.mp4"));
    };
    QTest::keyClick(window->list(), Qt::Key_E);
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.startMs, 2000); // the key frame before 2.5 s
    for (const char* name : {"evidence_front.mp4", "evidence_rear.mp4", "evidence.gpx"})
        EXPECT_TRUE(fs::exists(dir / "out" / name)) << name;
    // After the dialog the window resumes playback, and Resume is what sets the state back to
    // playing.
    EXPECT_EQ(player.state, kStatePlaying);

    // Stopped: no dialog.
    player.state = kStateStopped;
    QTest::keyClick(window->list(), Qt::Key_E);
    EXPECT_EQ(dialogs, 1);
}

// With the seek bar over the trip, the marks are trip times: a stretch
// across the boundary is one clip of both recordings.
TEST_F(WindowOnCard, TripModeExportsAcrossTheBoundary)
{
    // The copy's name is 6 s later, exactly the first recording's length, so the two form one
    // trip.
    const fs::path driving = dir / "card" / "DRIVING";
    fs::copy_file(driving / "REC_20240512_093012_D.AVI",
                  driving / "REC_20240512_093018_D.AVI"); // starts as the first ends
    window->OpenCard(QString::fromStdString(DriveEntryOfRoot((dir / "card").string() + "/")));
    ASSERT_EQ(window->rowCount(), 2);
    player.durationMs = 6000;
    player.channels = 2;
    // The list is newest first, so row 1 is the older recording and the first part of the trip; T
    // then lays the seek bar over both.
    window->OnListDoubleClicked(1); // the older one, listed below
    window->OnKeyDown('T');
    ASSERT_EQ(window->seekBarTrip().recordings.size(), 2u);
    player.state = kStatePlaying;
    // Trip time 5 s falls inside the first recording.
    player.positionMs = 5000;

    ClipResult result;
    window->hooks.chooseExportFile = [&](QWidget*, const std::string& suggested) {
        // The suggested name still comes from the open recording, not from the trip.
        EXPECT_EQ(suggested, "REC_20240512_093012_D_clip");
        return (dir / "out" / "trip.mkv").string();
    };
    window->hooks.runExportDialog = [&](ExportClipDialog& dialog) {
        // Position 5 s plus 15 s is 20 s, clamped to the trip's 12 s.
        EXPECT_DOUBLE_EQ(dialog.toField()->value(), 12.0) << "the trip's end";
        // 4.0 to 8.5 s crosses the boundary at 6 s: 2 s comes from the first recording and 2.5 s
        // from the second.
        dialog.fromField()->setValue(4.0);
        dialog.toField()->setValue(8.5);
        dialog.cameraChoice()->setCurrentIndex(3); // both cameras, one MKV
        QSignalSpy done(&dialog, &ExportClipDialog::finished);
        dialog.startExport();
        ASSERT_TRUE(done.wait(20000));
        result = dialog.result();
    };
    window->OnKeyDown('E');
    ASSERT_TRUE(result.ok) << result.error;
    // 4.5 s at 10 fps is 45 frames for each camera, summed across both recordings.
    EXPECT_EQ(result.frames[0], 45);
    EXPECT_EQ(result.frames[1], 45);
    // ffprobe reads the file back: it must hold two video streams of 45 frames each, with a
    // duration within about one frame of 4.5 s.
    const ffprobe::json info = ffprobe::probe((dir / "out" / "trip.mkv").string());
    const std::vector<ffprobe::json> video = ffprobe::streamsOf(info, "video");
    ASSERT_EQ(video.size(), 2u);
    for (const ffprobe::json& v : video)
        EXPECT_EQ(std::stoi(v["nb_read_frames"].get<std::string>()), 45);
    EXPECT_NEAR(std::stod(info["format"]["duration"].get<std::string>()), 4.5, 0.11);
    // The GPX track takes the chosen file's base name.
    EXPECT_TRUE(fs::exists(dir / "out" / "trip.gpx"));
}

TEST_F(WindowOnCard, RowFilesEqualTheCommandLines)
{
    // The same recording is given to the CLI, so each exported file can be compared with what the
    // command prints.
    const std::string recording = window->rowPath(0);

    using File = TrackFile;
    // One case per track file: its kind, the CLI arguments that print the same content, and the
    // name the window suggests.
    const struct {
        File file;
        std::vector<std::string> cli;
        const char* suggested;
    } cases[] = {
        {File::GpsGpx, {"gps", recording, "--format", "gpx"}, "REC_20240512_093012_D.gpx"},
        {File::GpsCsv, {"gps", recording}, "REC_20240512_093012_D_gps.csv"},
        {File::GsensorCsv, {"gsensor", recording}, "REC_20240512_093012_D_gsensor.csv"},
    };
    for (const auto& c : cases) {
        const fs::path out = dir / c.suggested;
        // The hook captures the case and the path by reference; this holds because OnExportTrack
        // calls it within the same iteration.
        window->hooks.chooseExportFile = [&](QWidget*, const std::string& suggested) {
            EXPECT_EQ(suggested, c.suggested);
            return out.string();
        };
        window->OnExportTrack(0, c.file);
        std::stringstream written;
        // The file is read back as bytes, and the non-empty check keeps two empty outputs from
        // passing as equal.
        written << std::ifstream(out, std::ios::binary).rdbuf();
        const CliResult cli = RunCli(c.cli);
        ASSERT_EQ(cli.status, 0) << cli.err;
        EXPECT_FALSE(cli.out.empty());
        EXPECT_EQ(written.str(), cli.out) << c.suggested;
    }
    EXPECT_TRUE(messages.empty());

    // A folder that cannot take the file: a message, nothing written.
    window->hooks.chooseExportFile = [&](QWidget*, const std::string&) {
        return (dir / "missing" / "x.gpx").string();
    };
    // The folder does not exist, so the write fails; exactly one message is expected, since the
    // successful exports raised none.
    window->OnExportTrack(0, File::GpsGpx);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("missing")) << messages[0].toStdString();
}

} // namespace
