#pragma once

#include "sensors/Connectivity.h"
#include "sensors/MapEngine.h"
#include "sensors/MapRoute.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class CGPSData;

// The map area of the main window: a web map with one marker that follows
// the current GPS fix along the recording's route. The page comes from the
// map plugin's resources; the marker and the route go in by calling a
// function of the page's script by name, and a click on the route comes
// back as a line the page writes to its console.
//
// The browser engine starts only when a loaded page is first shown (a
// non-empty, visible area), and in a native window of its own: until then
// the viewer carries no browser, and afterwards the picture panes never
// share a composition with it.
class CMapView : public QWidget
{
    Q_OBJECT
public:
    using ScriptResult = std::function<void(const QString&)>;

    explicit CMapView(QWidget* parent = nullptr);
    ~CMapView() override;

    // Takes ownership; null restores the platform's answer.
    void setConnectivity(std::unique_ptr<Connectivity> connectivity);
    // Where LoadMapPage collapses the view to zero size (parent coordinates).
    void setCollapsePoint(QPoint point) { m_collapsePoint = point; }
    // Where the engine comes from (default: the plugin); set before the
    // first show.
    void setEngineFactory(MapEngineFactory factory);

    // Asks for the page when the computer is online (it loads when the map
    // is shown); in every case collapses the view. Returns whether the page
    // was asked for.
    bool LoadMapPage();

    // Calls a function of the page, e.g. "javascript:DrawCurrent('1', '2')",
    // with each token as a string argument. `done` gets the function's result
    // as text, or an empty text on any failure (no page yet included); it
    // runs later, on this thread, or at once when there is no page.
    void CallScript(const QString& command, ScriptResult done = {});
    // The same with the name and the string arguments apart, for arguments
    // of any text (a JSON document, say).
    void CallFunction(const QString& name, const QStringList& arguments, ScriptResult done = {});
    // Moves the marker to a valid fix; an invalid fix does nothing.
    void MoveMarker(const CGPSData& fix);
    // Draws the route, coloured by speed and fitted to the view, once the
    // page is ready; an empty route clears the line.
    void ShowRoute(std::vector<RoutePoint> route);
    const std::vector<RoutePoint>& route() const { return m_route; }

    // Whether the browser engine was started, and why it could not be.
    bool hasEngine() const { return m_engine != nullptr; }
    MapEngine* engine() const { return m_engine.get(); }
    QString engineError() const { return m_engineError; }

    static QUrl pageUrl();
    static QString markerCommand(const CGPSData& fix);
    struct ScriptCall {
        QString name;
        QStringList arguments;
    };
    static ScriptCall parseCommand(const QString& command);
    // The route as the page's DrawRoute reads it: [[latitude, longitude,
    // km/h], ...] in play order.
    static QString routeJson(const std::vector<RoutePoint>& route);

signals:
    // The engine was started (or failed to start) on the first show.
    void engineStarted(bool ok);
    // The route was clicked; the play position of the fix nearest the click.
    void routeClicked(qint64 positionMs);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool isShownWithArea() const;
    void startEngineWhenShown();
    void startEngine();
    void fitEngineWidget();
    void loadPage();
    void onPageMessage(const QString& message);
    void drawRouteWhenReady();

    std::unique_ptr<Connectivity> m_connectivity;
    MapEngineFactory m_engineFactory;
    std::unique_ptr<MapEngine> m_engine;
    QString m_engineError;
    QPoint m_collapsePoint{650, 268};
    bool m_pageWanted = false;
    bool m_startQueued = false;
    bool m_pageReady = false; // the page loaded and said so
    std::vector<RoutePoint> m_route;
};
