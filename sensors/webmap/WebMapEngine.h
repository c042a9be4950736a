#pragma once

#include "sensors/MapEngine.h"

#include <QHash>
#include <QObject>

class QQuickView;
class QQuickItem;

// The map's browser as the plugin makes it: Qt WebEngine's QML view in a
// QQuickView, put into the main window through a window container. The
// browser thus renders into a native window of its own and the rest of the
// main window keeps plain raster painting.
class WebMapEngine : public QObject, public MapEngine
{
    Q_OBJECT
public:
    // Null, with the reason in error, when the view cannot be made (the QML
    // modules missing, for example).
    static WebMapEngine* create(QWidget* parent, QString& error);
    ~WebMapEngine() override;

    QWidget* widget() override { return m_container; }
    void load(const QUrl& url) override;
    void runScript(const QString& script, ScriptDone done) override;
    void setPageMessageHandler(PageMessage handler) override;

private slots:
    void onScriptDone(int id, const QVariant& result);
    void onPageMessage(const QString& message);

private:
    WebMapEngine() = default;

    QQuickView* m_view = nullptr;
    QWidget* m_container = nullptr;
    QQuickItem* m_page = nullptr;
    QHash<int, ScriptDone> m_pending;
    PageMessage m_pageMessage;
    int m_nextScript = 0;
};
