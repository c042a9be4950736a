// The main window's map area: the browser starts only when a map is first
// shown, in every place a map can be shown, and the marker reaches it then.
#include "app/ZivezoRidaraDlg.h"
#include "sensors/MapView.h"
#include "sensors/RecordingSensors.h"
#include "tests/app/fake_player.h"
#include "tests/app/test_app.h"
#include "tests/sensors/fixed_connectivity.h"
#include "tests/support/scratch.h"

#include <QAbstractButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{

// Notes what the map asks of its browser.
struct EngineLog {
    // Counts every call of the engine factory, including calls that fail and return no engine, so
    // a test can tell a retried start from a single one.
    int created = 0;
    // Each URL the map passed to load, in order; a second entry means the page was loaded again in
    // the same engine.
    std::vector<QUrl> loads;
    // Scripts run in the page, in order; tests read them to see what was drawn and when.
    std::vector<QString> scripts;
    // The handler the map registered for messages from the page; tests call it to act as the page,
    // e.g. with "trailview:ready".
    MapEngine::PageMessage fromPage;
};

// A browser engine that only notes calls into an EngineLog owned by the fixture, so the log
// outlives every engine made from it.
class FakeEngine : public MapEngine
{
public:
    FakeEngine(QWidget* parent, EngineLog& log) : m_widget(new QWidget(parent)), m_log(log) {}
    ~FakeEngine() override { delete m_widget; }
    QWidget* widget() override { return m_widget; }
    void load(const QUrl& url) override { m_log.loads.push_back(url); }
    // Answers every script at once with an empty string result, so the map's completion callbacks
    // run inside the call itself.
    void runScript(const QString& script, ScriptDone done) override
    {
        m_log.scripts.push_back(script);
        if (done)
            done(QVariant(QString()));
    }
    void setPageMessageHandler(PageMessage handler) override
    {
        m_log.fromPage = std::move(handler);
    }

private:
    QWidget* m_widget;
    EngineLog& m_log;
};

// Builds a main window whose map engine factory and connectivity are replaced, playing through a
// FakePlayer that the window borrows from the fixture.
class MapArea : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureTestApp();
        oldDir = fs::current_path();
        // Tests run inside the scratch folder, so anything the window writes relative to the
        // working folder lands there.
        fs::current_path(testTmpDir());
    }
    void TearDown() override
    {
        // The window is destroyed first, while the scratch folder is still current and the player
        // and log it points at are still alive.
        window.reset();
        fs::current_path(oldDir);
    }

    // A window whose map gets a fake browser (or none, with a reason).
    void open(bool online, bool engineFails = false)
    {
        MainWindowOptions options;
        options.borrowedPlayer = &player;
        // Called with the parent for the engine's widget; on failure it returns an empty pointer
        // and fills error, and either way log.created goes up by one.
        options.mapEngine = [this, engineFails](QWidget* parent, QString& error) {
            std::unique_ptr<MapEngine> engine;
            if (engineFails)
                error = "no browser here";
            else
                engine = std::make_unique<FakeEngine>(parent, log);
            ++log.created;
            return engine;
        };
        // Assigning a new window destroys the one from an earlier open, so a loop can open once
        // per case.
        window = std::make_unique<CZivezoRidaraDlg>(std::move(options));
        // Set after construction but before show, so the first show already sees the chosen online
        // state.
        window->mapView()->setConnectivity(std::make_unique<FixedConnectivity>(online));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Opens a recording with the channel count, as a double click does.
    void play(int channels, const std::string& path = "/card/DRIVING/a")
    {
        player.channels = channels;
        player.durationMs = 60000;
        ASSERT_TRUE(window->OpenAndPlay(path));
    }
    void click(int id) { static_cast<QAbstractButton*>(window->control(id))->click(); }
    // Lets the queued start run.
    void settle() { QTest::qWait(20); }
    // True only when the map widget is visible with a non-empty size, that is, when some view
    // place gave it room.
    bool mapShown() const
    {
        CMapView* map = window->mapView();
        return map->isVisible() && !map->size().isEmpty();
    }

    fs::path oldDir;
    FakePlayer player;
    EngineLog log;
    std::unique_ptr<CZivezoRidaraDlg> window;
};

} // namespace

TEST_F(MapArea, TheBrowserStartsWhenAMapIsFirstShown)
{
    const struct {
        const char* what;
        int channels;
        int command; // 0: none
        bool online;
        bool started;
    } cases[] = {
        {"two cameras: the rear picture, no map", 2, 0, true, false},
        {"two cameras, map tab", 2, IDC_MAP_TAB, true, true},
        {"two cameras, large map", 2, IDC_MAP_SIZE, true, true},
        {"one camera: the map beside the picture", 1, 0, true, true},
        {"offline: the map area shows, with no page", 1, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each case; open() then replaces the previous case's window.
        log = {};
        open(c.online);
        play(c.channels);
        if (c.command)
            click(c.command);
        settle();
        // Offline, the map area shows without an engine, so shown is expected when the engine
        // started or when offline; the last case gives false || true.
        EXPECT_EQ(mapShown(), c.started || !c.online);
        EXPECT_EQ(window->mapView()->hasEngine(), c.started);
        EXPECT_EQ(log.created, c.started ? 1 : 0);
        // Exactly one load of the map page when the engine starts, none otherwise.
        EXPECT_EQ(log.loads,
                  c.started ? std::vector<QUrl>{CMapView::pageUrl()} : std::vector<QUrl>{});
    }
}

TEST_F(MapArea, OneBrowserServesEveryRecordingAndTheMarker)
{
    open(true);
    play(2);
    settle();
    // Two cameras put the rear picture in the small pane, so no engine exists yet.
    EXPECT_EQ(log.created, 0);
    CGPSData fix;
    // The expected string below holds these as degrees: 37 + 33.9629 / 60 = 37.566048 and 126 +
    // 58.6758 / 60 = 126.977930.
    fix.m_latitude = 3733.9629;
    fix.m_longitude = 12658.6758;
    fix.m_valid = 1;
    window->mapView()->MoveMarker(fix);
    EXPECT_TRUE(log.scripts.empty()) << "no browser yet: the move is dropped quietly";

    click(IDC_MAP_TAB);
    settle();
    window->mapView()->MoveMarker(fix);
    // Once the engine exists, one marker move gives exactly one script.
    ASSERT_EQ(log.scripts.size(), 1u);
    EXPECT_TRUE(log.scripts[0].contains("\"DrawCurrent\"")) << qPrintable(log.scripts[0]);
    EXPECT_TRUE(log.scripts[0].contains("[\"37.566048\",\"126.977930\"]"));

    click(IDC_PICTURE_TAB);
    click(IDC_MAP_TAB);
    play(2); // the next recording reloads the page in the same browser
    click(IDC_MAP_TAB);
    settle();
    // Still one engine after the tab went away and came back and a second recording opened; the
    // second recording only added a second page load.
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(log.loads.size(), 2u);
}

TEST_F(MapArea, ABrowserThatCannotStartIsReportedInTheMapArea)
{
    open(true, /*engineFails=*/true);
    play(1);
    settle();
    // The failed start still counts as one call of the factory.
    EXPECT_EQ(log.created, 1);
    EXPECT_FALSE(window->mapView()->hasEngine());
    EXPECT_EQ(window->mapView()->engineError(), "no browser here");
    // With one channel the map area is shown anyway, though no engine runs in it.
    EXPECT_TRUE(mapShown());
    CGPSData fix;
    fix.m_valid = 1;
    window->mapView()->MoveMarker(fix); // nothing to call, nothing breaks
    play(1);
    settle();
    EXPECT_EQ(log.created, 1) << "a failed start is not retried on every show";
}

TEST_F(MapArea, TheOpenRecordingsRouteIsDrawnAndAClickOnItSeeks)
{
    const fs::path dir = ScratchDir();
    const std::string path = (dir / "REC_20240512_093012_D.AVI").string();
    std::string error;
    // A 4000 ms recording written by recgen; its points are read back the way the app reads them,
    // to get the expected route.
    ASSERT_TRUE(recgen::writeRecording(path, SmallRecording(4000, 15), nullptr, &error)) << error;
    RecordingSensors sensors;
    ASSERT_TRUE(ReadRecordingSensors(path, sensors, error)) << error;
    const std::vector<RoutePoint> route = RouteOf(sensors.fixes);
    // At least three points, so route[2] below exists.
    ASSERT_GE(route.size(), 3u);

    open(true);
    play(1, path);
    settle();
    ASSERT_TRUE(log.fromPage) << "the browser started with the one-camera map";
    EXPECT_TRUE(log.scripts.empty()) << "nothing is drawn before the page is ready";
    // Only the page's ready message lets the route be drawn, as a single DrawRoute script.
    log.fromPage("trailview:ready");
    ASSERT_EQ(log.scripts.size(), 1u);
    EXPECT_TRUE(log.scripts[0].contains("\"DrawRoute\"")) << qPrintable(log.scripts[0]);
    EXPECT_EQ(window->mapView()->route().size(), route.size());

    // The click is tried while the player reports playing.
    player.state = kStatePlaying;
    player.calls.clear();
    // The click carries route[2]'s own coordinates to 7 decimals, so the nearest point is route[2]
    // itself and the seek goes to its positionMs.
    log.fromPage(QString("trailview:route-click %1 %2")
                     .arg(route[2].latitude, 0, 'f', 7)
                     .arg(route[2].longitude, 0, 'f', 7));
    const std::string seek = "SeekTime " + std::to_string(route[2].positionMs);
    EXPECT_NE(std::find(player.calls.begin(), player.calls.end(), seek), player.calls.end())
        << "the player seeks to the fix nearest the click";

    play(1); // no such file: no fixes, no line, no message
    settle();
    // The route is cleared when the next recording gives no points.
    EXPECT_TRUE(window->mapView()->route().empty());
}

// With the seek bar over the trip, the map draws the whole trip, and a click
// near a fix of another recording opens that one at the fix.
TEST_F(MapArea, TheWholeTripsRouteIsDrawnAndAClickOpensItsRecording)
{
    const fs::path dir = ScratchDir();
    fs::current_path(dir); // the trip choice is kept in this test's own config.cfg
    std::vector<std::string> paths;
    std::vector<std::vector<RoutePoint>> routes;
    for (const char* name : {"REC_20240512_090000_F.AVI", "REC_20240512_090004_F.AVI"}) {
        paths.push_back((dir / name).string());
        recgen::RecordingOptions o = SmallRecording(4000, 10);
        // paths.size() is 1, then 2, so the two files get seeds 3 and 6.
        o.seed = static_cast<unsigned>(paths.size()) * 3; // the drives start apart
        std::string error;
        ASSERT_TRUE(recgen::writeRecording(paths.back(), o, nullptr, &error)) << error;
        RecordingSensors sensors;
        ASSERT_TRUE(ReadRecordingSensors(paths.back(), sensors, error)) << error;
        routes.push_back(RouteOf(sensors.fixes));
        ASSERT_GE(routes.back().size(), 2u);
    }
    open(true);
    play(1, paths[0]);
    settle();
    log.fromPage("trailview:ready");
    EXPECT_EQ(window->mapView()->route().size(), routes[0].size());

    // Switching the seek bar to the whole trip redraws the route as both recordings joined, the
    // first recording first.
    window->ToggleTripSeekBar();
    const std::vector<RoutePoint>& drawn = window->mapView()->route();
    ASSERT_EQ(drawn.size(), routes[0].size() + routes[1].size());
    const RoutePoint& later = drawn[routes[0].size() + 1];
    // Points of the second recording are shifted by the first one's 4000 ms, so index
    // routes[0].size() + 1 is routes[1][1] at 4000 plus its own time.
    EXPECT_EQ(later.positionMs, 4000 + routes[1][1].positionMs) << "trip time";
    EXPECT_TRUE(log.scripts.back().contains("\"DrawRoute\""));
    const size_t scripts = log.scripts.size();
    for (const std::string& path : {paths[1], paths[0]})
        window->FollowRecording(path); // as playing on into the next one does
    EXPECT_EQ(log.scripts.size(), scripts) << "the line is not drawn (and fitted) again";

    // This time the click is tried with the player paused.
    player.state = kStatePaused;
    log.fromPage(QString("trailview:route-click %1 %2")
                     .arg(later.latitude, 0, 'f', 7)
                     .arg(later.longitude, 0, 'f', 7));
    // A click on a point of the second recording opens that file and seeks to the point's time
    // within the file, not its trip time.
    EXPECT_EQ(player.opened.back(), paths[1]);
    EXPECT_EQ(player.calls.back(), "SeekTime " + std::to_string(routes[1][1].positionMs));
}
