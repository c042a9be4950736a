/*
 * Builds the map as a QQuickView that loads a QML page from resources, wrapped in a container
 * widget, and bridges it to the MapEngine interface. Each script goes to the page's run method
 * with a new id; the page's scriptDone signal brings back that id, and the matching callback is
 * taken from m_pending and called once. Page messages go to one replaceable handler. The C entry
 * point reports the reason only when given a place for it.
 */
#include "sensors/webmap/WebMapEngine.h"

#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>
#include <QWidget>

WebMapEngine* WebMapEngine::create(QWidget* parent, QString& error)
{
    auto* view = new QQuickView;
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setColor(Qt::white);
    view->setSource(QUrl(QStringLiteral("qrc:/trailview/webmap/WebMap.qml")));
    auto* page = qobject_cast<QQuickItem*>(view->rootObject());
    // Fails when the QML did not load or its root is not a QQuickItem.
    if (view->status() != QQuickView::Ready || !page) {
        QStringList reasons;
        for (const QQmlError& e : view->errors())
            reasons << e.toString();
        error = QStringLiteral("the map's browser view could not be made: %1")
                    .arg(reasons.isEmpty() ? QStringLiteral("no view") : reasons.join("; "));
        // No container owns the view yet, so it is deleted here.
        delete view;
        return nullptr;
    }
    auto* engine = new WebMapEngine;
    engine->m_view = view;
    engine->m_page = page;
    // The container owns the view from here on.
    engine->m_container = QWidget::createWindowContainer(view, parent);
    engine->m_container->setFocusPolicy(Qt::NoFocus);
    connect(page, SIGNAL(scriptDone(int, QVariant)), engine, SLOT(onScriptDone(int, QVariant)));
    connect(page, SIGNAL(pageMessage(QString)), engine, SLOT(onPageMessage(QString)));
    return engine;
}

WebMapEngine::~WebMapEngine()
{
    // Deleting the container also removes the view it owns; m_view and m_page are not deleted
    // separately.
    delete m_container;
}

void WebMapEngine::load(const QUrl& url)
{
    m_page->setProperty("url", url);
}

void WebMapEngine::runScript(const QString& script, ScriptDone done)
{
    // Ids count up from 0, and a script without a callback stores nothing, so its result is
    // dropped.
    const int id = m_nextScript++;
    if (done)
        m_pending.insert(id, std::move(done));
    QMetaObject::invokeMethod(m_page, "run", Q_ARG(QVariant, id), Q_ARG(QVariant, script));
}

void WebMapEngine::onScriptDone(int id, const QVariant& result)
{
    // take removes the entry, so each callback runs at most once; an unknown id gives an empty
    // function and nothing runs.
    if (ScriptDone done = m_pending.take(id))
        done(result);
}

void WebMapEngine::setPageMessageHandler(PageMessage handler)
{
    m_pageMessage = std::move(handler);
}

void WebMapEngine::onPageMessage(const QString& message)
{
    if (m_pageMessage)
        m_pageMessage(message);
}

extern "C" Q_DECL_EXPORT MapEngine* trailview_create_map_engine(QWidget* parent, QString* error)
{
    QString reason;
    MapEngine* engine = WebMapEngine::create(parent, reason);
    // error may be null; the reason is then dropped.
    if (error)
        *error = reason;
    return engine;
}
