// The map view with the real browser plugin: the page from the plugin's
// resources, script calls by name and the marker command, with the network
// reported either way.
#include "sensors/MapView.h"
#include "sensors/SensorRecords.h"
#include "tests/sensors/fixed_connectivity.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Coordinates are given as degrees times 100 plus minutes: 3733.9629 is 37 + 33.9629 / 60 =
// 37.566048.
CGPSData fix(double latitude, double longitude, bool valid)
{
    CGPSData data;
    data.m_latitude = latitude;
    data.m_longitude = longitude;
    data.m_valid = valid ? 1 : 0;
    return data;
}

struct MapFixture : ::testing::Test {
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char arg0[] = "map_test";
        static char* argv[] = {arg0, nullptr};
        // As the viewer starts: the browser renders through a shared context.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }

    // Waits for a script call's answer.
    QString call(const QString& command)
    {
        bool answered = false;
        QString result;
        // CallScript answers through the callback. qWaitFor runs the event loop for up to 20 s
        // until it does, and the result stays empty on timeout.
        view.CallScript(command, [&](const QString& text) {
            result = text;
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000)) << qPrintable(command);
        return result;
    }
    QString evaluate(const QString& script)
    {
        bool answered = false;
        QString result;
        // evaluate runs raw script straight in the engine, bypassing CallScript's parsing, so it
        // needs an engine to exist.
        if (!view.engine()) {
            ADD_FAILURE() << "no browser engine";
            return result;
        }
        view.engine()->runScript(script, [&](const QVariant& value) {
            result = value.toString();
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000)) << qPrintable(script);
        return result;
    }
    QString markerAt()
    {
        // Gives the marker's position to seven decimals, or "none" when the page has no marker.
        return evaluate("marker ? marker.getLatLng().lat.toFixed(7) + ',' + "
                        "marker.getLatLng().lng.toFixed(7) : 'none'");
    }

    // Loads the page as the main window does when a recording opens; the
    // browser starts when the layout shows the map.
    void loadPage()
    {
        view.setConnectivity(std::make_unique<FixedConnectivity>(true));
        // The spy is set up before LoadMapPage so an engineStarted emitted during the load cannot
        // be missed.
        QSignalSpy started(&view, &CMapView::engineStarted);
        ASSERT_TRUE(view.LoadMapPage());
        EXPECT_FALSE(view.hasEngine()) << "nothing starts while the map is collapsed";
        view.resize(320, 180); // the layout gives the view its pane again
        view.show();
        ASSERT_TRUE(started.wait(30000));
        // engineStarted carries whether the engine came up; on failure the view's error text is
        // printed.
        ASSERT_TRUE(started[0][0].toBool()) << qPrintable(view.engineError());
        // The engine being up is not enough: the test waits until the page script has defined
        // marker.
        ASSERT_TRUE(QTest::qWaitFor([&] { return evaluate("typeof marker") == "object"; }, 30000))
            << "the page loads from the plugin's resources";
    }

    CMapView view;
};

TEST(MapCommand, ParsesNameAndTokens)
{
    const struct {
        const char* command;
        const char* name;
        QStringList arguments;
    } cases[] = {
        {"javascript:DrawCurrent('37.566048', '126.977930')",
         "DrawCurrent",
         {"37.566048", "126.977930"}},
        {"DrawCurrent(1, 2)", "DrawCurrent", {"1", "2"}},
        {"xx javascript:  f ( \"a\";\t-3.5,,'' )", "f", {"a", "-3.5"}},
        {"DrawCurrent", "", {}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        const auto call = CMapView::parseCommand(c.command);
        EXPECT_EQ(call.name, c.name) << c.command;
        EXPECT_EQ(call.arguments, c.arguments) << c.command;
    }
}

TEST(MapCommand, MarkerCommandUsesSixDecimalsAndAPoint)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Both the Qt default and the C numeric locale are German. Only EXPECTs follow, so the locale
    // is always restored at the end.
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Six decimals with a point: 3733.9629 becomes 37.566048, and -7040.5 becomes -(70 + 40.5 /
    // 60) = -70.675000.
    EXPECT_EQ(CMapView::markerCommand(fix(3733.9629, 12658.6758, true)),
              "javascript:DrawCurrent('37.566048', '126.977930')");
    EXPECT_EQ(CMapView::markerCommand(fix(-3352.0, -7040.5, true)),
              "javascript:DrawCurrent('-33.866667', '-70.675000')");
    setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

TEST(MapCommand, RouteJsonIsWhatThePageReads)
{
    // A locale with a decimal comma must not reach the numbers.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QString json =
        CMapView::routeJson({{0, 37.566048, 126.97793, 0.0}, {1000, -33.866667, -70.675, 88.5}});
    // The locale is restored before the ASSERTs below, so a failed assertion cannot leave it
    // German for later tests.
    setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(json);
    const QJsonArray points = doc.array();
    ASSERT_EQ(points.size(), 2) << qPrintable(json);
    EXPECT_EQ(points[0].toArray(), (QJsonArray{37.566048, 126.97793, 0.0}));
    EXPECT_EQ(points[1].toArray(), (QJsonArray{-33.866667, -70.675, 88.5}));
    EXPECT_EQ(CMapView::routeJson({}), "[]") << "no fixes: the page clears the line";
}

TEST_F(MapFixture, OfflineLoadsNothingButCollapses)
{
    view.setConnectivity(std::make_unique<FixedConnectivity>(false));
    view.setGeometry(0, 0, 320, 180);
    EXPECT_FALSE(view.LoadMapPage());
    // Offline, the view collapses to 0 x 0 at (650, 268), the same top-left it takes when online.
    EXPECT_EQ(view.geometry(), QRect(650, 268, 0, 0));
    view.setGeometry(0, 0, 320, 180);
    view.show();
    QTest::qWait(50);
    EXPECT_FALSE(view.hasEngine()) << "no page asked for: no browser";
    // Even without an engine, CallScript still answers, with empty text.
    EXPECT_EQ(call("DrawCurrent(1, 2)"), "") << "marker moves quietly do nothing";
}

TEST_F(MapFixture, MarkerFollowsValidFixes)
{
    loadPage();
    EXPECT_EQ(view.geometry().topLeft(), QPoint(650, 268));
    // Before any fix, the marker sits at the page's own starting point.
    EXPECT_EQ(markerAt(), "37.5660483,126.9779299") << "initial centre";
    EXPECT_EQ(evaluate("map.getZoom()"), "16");
    EXPECT_EQ(evaluate("document.getElementById('map-canvas').offsetWidth"), "320");

    view.MoveMarker(fix(-3352.0, -7040.5, false));
    EXPECT_EQ(markerAt(), "37.5660483,126.9779299") << "an invalid fix moves nothing";

    view.MoveMarker(fix(3733.9629, 12658.6758, true));
    // Seven decimals show the six-decimal value passed: 37.566048 prints as 37.5660480.
    EXPECT_EQ(markerAt(), "37.5660480,126.9779300");

    view.MoveMarker(fix(-3352.0, -7040.5, true));
    EXPECT_EQ(markerAt(), "-33.8666670,-70.6750000");
}

TEST_F(MapFixture, ScriptCallsByName)
{
    loadPage();
    EXPECT_EQ(call("DrawCurrent(1, 2)"), "");
    EXPECT_EQ(markerAt(), "1.0000000,2.0000000");
    EXPECT_EQ(call("javascript:parseInt('42')"), "42") << "a result comes back as text";
    EXPECT_EQ(call("javascript:NoSuchFunction('1')"), "");
    EXPECT_EQ(call("javascript:DrawCurrent"), "");
    EXPECT_EQ(call("javascript:DrawCurrent('x', 'y')"), "") << "a failing call stays quiet";
    EXPECT_EQ(markerAt(), "1.0000000,2.0000000");
    // Only the first name and its arguments are used, so parseInt('7') runs and its 7 comes back,
    // while DrawCurrent('3','4') is never called.
    EXPECT_EQ(call("javascript:parseInt('7');DrawCurrent('3','4')"), "7");
    EXPECT_EQ(markerAt(), "1.0000000,2.0000000") << "only one function is called";
}

TEST_F(MapFixture, RouteIsDrawnFittedAndAClickSeeks)
{
    // Given before the page is up, as when a recording opens.
    view.ShowRoute({{0, 37.5600, 126.9700, 0.0},
                    {1000, 37.5610, 126.9710, 130.0},
                    {2000, 37.5620, 126.9720, 130.0}});
    loadPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return evaluate("route ? 'yes' : 'no'") == "yes"; }, 20000))
        << "the route arrives once the page is ready";
    // Three fixes give two stretches, one between each pair of consecutive fixes.
    EXPECT_EQ(evaluate("route.getLayers().length"), "2") << "one line a stretch";
    // The second stretch is at 130 km/h and is coloured at hue 0.
    EXPECT_EQ(evaluate("route.getLayers()[1].options.color").toStdString(), "hsl(0, 90%, 42%)")
        << "red past 120 km/h";
    EXPECT_EQ(evaluate("String(map.getBounds().contains(route.getBounds()))"), "true")
        << "fitted to the view";

    QSignalSpy clicked(&view, &CMapView::routeClicked);
    // The click is nearer the third fix (37.5620, 126.9720) than the second, so its position, 2000
    // ms, is expected.
    evaluate("route.fire('click', {latlng: L.latLng(37.5618, 126.9719)})");
    // The signal can arrive while evaluate is still spinning the event loop, so the spy is checked
    // before waiting.
    ASSERT_TRUE(!clicked.isEmpty() || clicked.wait(10000)) << "the click comes back to the window";
    EXPECT_EQ(clicked[0][0].toLongLong(), 2000) << "the fix nearest the click";

    // Clearing the route removes the line but leaves the marker where it was.
    view.ShowRoute({});
    EXPECT_TRUE(QTest::qWaitFor([&] { return evaluate("route ? 'yes' : 'no'") == "no"; }, 20000))
        << "no fixes: no line";
    EXPECT_EQ(markerAt(), "37.5660483,126.9779299") << "the marker stays";
}

} // namespace
