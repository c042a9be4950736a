// A first session on the demo card, on a real (virtual) X screen, as a new
// user would take it: list, play, switch views, full screen and back,
// capture, zoom, settings. Each state is saved as a screenshot in the test's
// scratch folder ("walk/NN-state.png") for a person to look at.

#include "app/PicturePane.h"
#include "app/ZivezoRidaraDlg.h"
#include "config/SettingDlg.h"
#include "library/CardLayout.h"
#include "media/MediaPlayer.h"
#include "tests/app/test_app.h"
#include "tools/recgen/RecordingWriter.h"
#include "ui/ZoomDlg.h"

#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

class Walk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureTestApp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run through ctest)";
        root = fs::path(testTmpDir());
        shots = root / "walk";
        fs::remove_all(shots);
        fs::create_directories(shots);
        card = root / "demo-card";
        if (!fs::exists(card / "DRIVING")) {
            std::string error;
            ASSERT_TRUE(recgen::writeDemoCard(card.string(), nullptr, &error)) << error;
        }
        oldDir = fs::current_path();
        fs::current_path(root);
    }
    void TearDown() override
    {
        if (!oldDir.empty())
            fs::current_path(oldDir);
    }

    void shoot(const char* name)
    {
        QTest::qWait(300); // let the last pictures and the repaint reach the screen
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        ASSERT_TRUE(shot.save(QString::fromStdString((shots / name).string())));
    }

    static std::string readFile(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path root, shots, card, oldDir;
};

TEST_F(Walk, FirstSessionOnTheDemoCard)
{
    MainWindowOptions options;
    options.withMapView = false; // offline: the map page would stay empty anyway
    CZivezoRidaraDlg window(std::move(options));
    std::vector<QString> messages;
    window.hooks.messageBox = [&](QWidget*, const QString& text, const QString&,
                                  QMessageBox::StandardButtons) {
        messages.push_back(text);
        return QMessageBox::No;
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.OpenCard(QString::fromStdString(DriveEntryOfRoot(card.string() + "/")));
    ASSERT_GE(window.list()->topLevelItemCount(), 3);
    shoot("01-listed.png");

    // Play the minute-long recording with front and rear (third row), so it
    // is still playing at the end of the walk.
    window.OnListDoubleClicked(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.frontPane()->framesPresented() > 10; }, 20000));
    ASSERT_EQ(window.player()->GetChannelCount(), 2);
    EXPECT_EQ(window.m_places.front, ViewPlace::Large);
    EXPECT_EQ(window.m_places.rear, ViewPlace::Small);
    shoot("02-playing.png");

    window.OnBnClickedButtonChangeView();
    EXPECT_EQ(window.m_places.rear, ViewPlace::Large);
    shoot("03-rear-large.png");
    window.OnBnClickedButtonChangeView();
    window.OnMapLargeOrSmall();
    EXPECT_EQ(window.m_places.map, ViewPlace::Large);
    shoot("04-map-large.png");

    // Full screen (Enter) takes the picture back into the large pane.
    QTest::keyClick(window.list(), Qt::Key_Return);
    EXPECT_EQ(window.m_viewMode, ViewMode::FullScreen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }, 5000));
    shoot("05-full-screen.png");
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(window.m_viewMode, ViewMode::Normal);
    EXPECT_EQ(window.size(), QSize(975, 635));
    shoot("06-normal-again.png");

    // Capture both pictures.
    const fs::path chosen = root / "snap.jpg";
    window.hooks.chooseCaptureFile = [&](QWidget*, const std::string&) {
        return chosen.string();
    };
    window.OnCapture();
    EXPECT_EQ(QImage(QString::fromStdString((root / "snap_front.jpg").string())).size(),
              QSize(1280, 720));
    EXPECT_FALSE(QImage(QString::fromStdString((root / "snap_rear.jpg").string())).isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.player()->GetState() == kStatePlaying; }));

    // The magnifier over the front picture.
    window.ShowZoomWindow();
    const QPoint overPicture = window.frontPane()->mapToGlobal(QPoint(200, 150));
    QCursor::setPos(overPicture);
    QTest::qWait(200);
    shoot("07-zoom.png");
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CZoomDlg*>(w))
            w->close();

    // The recorder settings: change the driving share and save.
    const fs::path cfg = card / "SETTING" / "blackbox.cfg";
    const std::string before = readFile(cfg);
    bool saved = false;
    window.hooks.runSettingDialog = [&](CSettingDlg& dialog) {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The worker reports the pause on its next pass.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.player()->GetState() == kStatePaused; }));
        shoot("08-settings.png");
        auto* driving = dialog.findChild<QComboBox*>("ctl1173");
        auto* user = dialog.findChild<QComboBox*>("ctl1178");
        const int total = driving->currentText().toInt() + user->currentText().toInt();
        const int newUser = user->currentText() == "5" ? 10 : 5;
        driving->setCurrentText(QString::number(total - newUser));
        user->setCurrentText(QString::number(newUser));
        dialog.onSave();
        saved = dialog.result() == QDialog::Accepted;
    };
    QTest::keyClick(window.list(), Qt::Key_F3);
    EXPECT_TRUE(saved);
    EXPECT_NE(readFile(cfg), before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.player()->GetState() == kStatePlaying; }));
    shoot("09-after-settings.png");
    EXPECT_TRUE(messages.empty());
}

} // namespace
