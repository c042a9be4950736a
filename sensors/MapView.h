#pragma once

#include "sensors/Connectivity.h"

#include <QPoint>
#include <QStringList>
#include <QWebEngineView>
#include <functional>
#include <memory>

class CGPSData;

// The web map with one marker that follows the current GPS fix. The page
// comes from the program's resources; the marker is moved by calling a
// function of the page's script by name.
class CMapView : public QWebEngineView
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

    // Loads the page when the computer is online; in every case collapses
    // the view. Returns whether a load was started.
    bool LoadMapPage();

    // Calls a function of the page, e.g. "javascript:DrawCurrent('1', '2')",
    // with each token as a string argument. `done` gets the function's result
    // as text, or an empty text on any failure; it runs later, on this thread.
    void CallScript(const QString& command, ScriptResult done = {});
    // Moves the marker to a valid fix; an invalid fix does nothing.
    void MoveMarker(const CGPSData& fix);

    static QUrl pageUrl();
    static QString markerCommand(const CGPSData& fix);
    struct ScriptCall {
        QString name;
        QStringList arguments;
    };
    static ScriptCall parseCommand(const QString& command);

private:
    std::unique_ptr<Connectivity> m_connectivity;
    QPoint m_collapsePoint{650, 268};
};
