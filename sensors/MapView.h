#pragma once

#include "sensors/Connectivity.h"
#include "sensors/MapEngine.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class CGPSData;

// The map area of the main window: a web map with one marker that follows
// the current GPS fix. The page comes from the map plugin's resources; the
// marker is moved by calling a function of the page's script by name.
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
    // Moves the marker to a valid fix; an invalid fix does nothing.
    void MoveMarker(const CGPSData& fix);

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

signals:
    // The engine was started (or failed to start) on the first show.
    void engineStarted(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool isShownWithArea() const;
    void startEngineWhenShown();
    void startEngine();
    void fitEngineWidget();

    std::unique_ptr<Connectivity> m_connectivity;
    MapEngineFactory m_engineFactory;
    std::unique_ptr<MapEngine> m_engine;
    QString m_engineError;
    QPoint m_collapsePoint{650, 268};
    bool m_pageWanted = false;
    bool m_startQueued = false;
};
