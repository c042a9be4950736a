// The main window playing generated recordings with the real player.
#include "app/PicturePane.h"
#include "app/StatusLine.h"
#include "app/ZivezoRidaraDlg.h"
#include "library/CardLayout.h"
#include "media/MediaPlayer.h"
#include "tests/app/test_app.h"
#include "tools/recgen/RecordingWriter.h"
#include "ui/BitmapSlider.h"

#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{

class Playback : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ensureTestApp();
        s_card = emptyCard("playback-card");
        // Rows from the top: a two-channel, a one-channel and a
        // two-channel recording, each two seconds long.
        recgen::RecordingOptions o = smallRecording(2000);
        const struct {
            const char* name;
            bool rear;
        } files[] = {{"REC_20240512_093014_D.AVI", true},
                     {"REC_20240512_093013_F.AVI", false},
                     {"REC_20240512_093012_D.AVI", true}};
        for (const auto& f : files) {
            o.rear = f.rear;
            ASSERT_TRUE(recgen::writeRecording((s_card / "DRIVING" / f.name).string(), o));
        }
    }

    static fs::path emptyCard(const char* name)
    {
        const fs::path card = fs::path(testTmpDir()) / name;
        fs::remove_all(card);
        fs::create_directories(card / "DRIVING");
        return card;
    }

    static recgen::RecordingOptions smallRecording(int durationMs)
    {
        recgen::RecordingOptions o;
        o.durationMs = durationMs;
        o.frontWidth = 320;
        o.frontHeight = 180;
        o.rearWidth = 160;
        o.rearHeight = 90;
        return o;
    }

    void SetUp() override
    {
        openWindowOn(s_card);
        ASSERT_EQ(window->list()->topLevelItemCount(), 3);
    }

    // A fresh card with these recordings in DRIVING, each of its own
    // content, open in a new window.
    void openCardWith(const char* cardName, const std::vector<const char*>& names,
                      recgen::RecordingOptions o)
    {
        const fs::path card = emptyCard(cardName);
        for (const char* name : names) {
            ASSERT_TRUE(recgen::writeRecording((card / "DRIVING" / name).string(), o));
            ++o.seed;
        }
        openWindowOn(card);
        ASSERT_EQ(window->list()->topLevelItemCount(), static_cast<int>(names.size()));
    }

    void openWindowOn(const fs::path& card)
    {
        m_oldDir = fs::current_path();
        fs::current_path(testTmpDir());
        MainWindowOptions options;
        options.withMapView = false;
        window = std::make_unique<CZivezoRidaraDlg>(std::move(options));
        window->hooks.messageBox = [](QWidget*, const QString&, const QString&,
                                      QMessageBox::StandardButtons) {
            return QMessageBox::No;
        };
        window->show();
        window->OpenCard(QString::fromStdString(DriveEntryOfRoot(card.string() + "/")));
    }

    void TearDown() override
    {
        window.reset();
        fs::current_path(m_oldDir);
    }

    QString label(int id) { return static_cast<QLabel*>(window->control(id))->text(); }

    static fs::path s_card;
    fs::path m_oldDir;
    std::unique_ptr<CZivezoRidaraDlg> window;
};

fs::path Playback::s_card;

} // namespace

TEST_F(Playback, DoubleClickPlaysIntoThePanes)
{
    window->OnListDoubleClicked(2); // two channels
    EXPECT_EQ(window->m_currentRow, 2);
    EXPECT_FALSE(window->isPlayButtonShown());
    EXPECT_EQ(label(IDC_TIME_TOTAL), "00:00:02");
    EXPECT_EQ(window->frontPane()->geometry(), QRect(4, 64, 640, 360));
    EXPECT_EQ(window->rearPane()->geometry(), QRect(650, 268, 320, 180));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->frontPane()->framesPresented() > 5; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->rearPane()->framesPresented() > 0; }, 20000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->player()->GetState() == kStatePlaying; }, 20000));
    // Frames come scaled to the pane they are shown in.
    EXPECT_EQ(window->frontPane()->currentImage().size(), QSize(640, 360));

    // A one-channel file: the rear pane goes, the map takes the small pane.
    window->OnListDoubleClicked(1);
    EXPECT_EQ(window->m_places.map, ViewPlace::Small);
    EXPECT_TRUE(window->rearPane()->isHidden());
    int w = -1, h = -1;
    window->rearPane()->targetSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(window->control(IDC_CHANGE_VIEW)->isEnabled());
}

TEST_F(Playback, EndOfRecordingOpensTheRowAboveThenStops)
{
    window->OnListDoubleClicked(1);
    // The seek bar and the labels follow, then the row above takes over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->m_currentRow == 0; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->m_currentRow == -1; }, 30000));
    EXPECT_FALSE(window->positionTimerActive());
    EXPECT_TRUE(window->isPlayButtonShown());
    EXPECT_EQ(label(IDC_TIME_CURRENT), "00:00:00");
}

TEST_F(Playback, NextOnRowZeroAndPreOnTheLastRowStop)
{
    window->OnListDoubleClicked(0);
    window->GoToNextRecording();
    EXPECT_EQ(window->m_currentRow, -1);
    EXPECT_FALSE(window->positionTimerActive());

    window->OnListDoubleClicked(2);
    window->GoToPreviousRecording();
    EXPECT_EQ(window->m_currentRow, -1);
    EXPECT_TRUE(window->isPlayButtonShown());

    // After a stop, PRE opens row 0.
    window->GoToPreviousRecording();
    EXPECT_EQ(window->m_currentRow, 0);
    EXPECT_TRUE(window->positionTimerActive());
}

TEST_F(Playback, SeekBarFollowsAndSeeks)
{
    window->OnListDoubleClicked(0);
    EXPECT_EQ(window->slider(IDC_SEEK)->GetRangeMax(), 2);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->player()->GetState() == kStatePlaying; }, 20000));
    window->OnPause();
    EXPECT_TRUE(window->isPlayButtonShown());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->player()->GetState() == kStatePaused; }, 20000));
    window->OnPlay();
    EXPECT_FALSE(window->isPlayButtonShown());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->player()->GetState() == kStatePlaying; }, 20000));
    EXPECT_EQ(window->m_currentRow, 0);
}

// A recording without sensor lines, from a camera without GPS or another
// writer: the player must report playing although no text chunk ever comes,
// or the window takes it for stuck and moves on after a few seconds.
class PlaybackWithoutSensors : public Playback
{
protected:
    void SetUp() override
    {
        recgen::RecordingOptions o = smallRecording(5000);
        o.text = false;
        openCardWith("no-sensor-card", {"REC_20240512_093011_F.AVI"}, o);
    }
};

TEST_F(PlaybackWithoutSensors, PlaysToItsEnd)
{
    window->OnListDoubleClicked(0);
    int furthestMs = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            furthestMs = std::max(furthestMs, window->player()->GetPosition());
            return window->m_currentRow == -1;
        },
        30000));
    // The window moves on a second before the end, as it does for any file.
    EXPECT_GE(furthestMs, 4000);
}

// A card with a damaged recording between two good ones (the top one long
// enough to be cut while it plays).
class PlaybackOverDamaged : public Playback
{
protected:
    void SetUp() override
    {
        const fs::path card = emptyCard("damaged-card");
        const recgen::RecordingOptions o = smallRecording(2000);
        ASSERT_TRUE(
            recgen::writeRecording((card / "DRIVING" / "REC_20240512_093012_F.AVI").string(), o));
        ASSERT_TRUE(recgen::writeRecording(
            (card / "DRIVING" / "REC_20240512_093014_F.AVI").string(), smallRecording(4000)));
        // Headers that a copy cut short never finished.
        ASSERT_TRUE(
            recgen::writeRecording((card / "DRIVING" / "REC_20240512_093013_F.AVI").string(), o));
        fs::resize_file(card / "DRIVING" / "REC_20240512_093013_F.AVI", 100);
        openWindowOn(card);
        ASSERT_EQ(window->list()->topLevelItemCount(), 3);
    }
    QString status() const { return window->statusLine()->message(); }
};

// Played from the bottom, the damaged one is skipped with a line and play
// goes on to the top; double-clicked, it is refused with a line.
TEST_F(PlaybackOverDamaged, SkippedWithALineAndPlayGoesOn)
{
    window->OnListDoubleClicked(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->m_currentRow == 0; }, 30000));
    EXPECT_EQ(status(), "Could not read REC_20240512_093013_F.AVI; skipped it.");
    EXPECT_TRUE(window->positionTimerActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->m_currentRow == -1; }, 30000));

    window->OnListDoubleClicked(1);
    EXPECT_EQ(status(), "Could not read REC_20240512_093013_F.AVI.");
    EXPECT_EQ(window->m_currentRow, -1);
    EXPECT_EQ(window->player()->GetState(), kStateStopped);
}

// The recording playing is cut under the player (a card going bad): the
// status line says so and playback ends as at the recording's end.
TEST_F(PlaybackOverDamaged, CutWhilePlayingEndsWithALine)
{
    window->OnListDoubleClicked(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->player()->GetPosition() >= 500; }, 30000));
    const std::string path = window->rowPath(0);
    fs::resize_file(path, fs::file_size(path) / 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->m_currentRow == -1; }, 30000));
    EXPECT_EQ(status(),
              "REC_20240512_093014_F.AVI ended early: the rest of the file could not be read.");
    EXPECT_FALSE(window->positionTimerActive());
}

// A drive the camera cut into five recordings plays as one: each row
// becomes current in turn while the player goes straight on; a recording
// after a break in the drive starts the ordinary way.
class PlaybackTrip : public Playback
{
protected:
    void SetUp() override
    {
        recgen::RecordingOptions o = smallRecording(2000);
        o.rear = true;
        openCardWith("trip-card",
                     {"REC_20240512_100000_D.AVI", "REC_20240512_100002_D.AVI",
                      "REC_20240512_100004_D.AVI", "REC_20240512_100006_D.AVI",
                      "REC_20240512_100008_D.AVI", "REC_20240512_110000_D.AVI"},
                     o);
    }
};

TEST_F(PlaybackTrip, PlaysFromTheFirstRecordingToTheEndAsOneDrive)
{
    VMediaPlayer* player = window->player();
    const int switchesBefore = player->switchCount();
    window->OnListDoubleClicked(5); // the oldest, at the bottom
    std::vector<int> rows{5};
    bool played = false;
    bool stoppedInTrip = false;
    bool selectionFollows = true;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const int row = window->m_currentRow;
            if (row != rows.back()) {
                rows.push_back(row);
                QTreeWidget* list = window->list();
                selectionFollows =
                    selectionFollows &&
                    (row < 0 || list->indexOfTopLevelItem(list->currentItem()) == row);
            }
            const int state = player->GetState();
            played = played || state == kStatePlaying;
            stoppedInTrip = stoppedInTrip || (played && row >= 1 && state == kStateStopped);
            return row == -1;
        },
        60000));
    EXPECT_EQ(rows, (std::vector<int>{5, 4, 3, 2, 1, 0, -1}));
    EXPECT_TRUE(selectionFollows);
    EXPECT_FALSE(stoppedInTrip) << "the player stopped between recordings of the trip";
    // Four seamless switches; the recording an hour later was opened anew.
    EXPECT_EQ(player->switchCount() - switchesBefore, 4);
}
