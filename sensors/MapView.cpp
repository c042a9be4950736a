#include "sensors/MapView.h"

#include "sensors/SensorRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

#if defined(__SANITIZE_ADDRESS__)
// Qt WebEngine's Chromium frees some of its own objects through a base of
// another size, which AddressSanitizer reports as a new/delete type mismatch
// inside libQt6WebEngineCore and aborts. Every program that shows the map
// gets this one check switched off; everything else stays checked.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

CMapView::CMapView(QWidget* parent)
    : QWidget(parent), m_connectivity(std::make_unique<NetworkConnectivity>()),
      m_engineFactory(LoadWebMapEngine)
{
}

// The engine's widget is a child, but the engine must go first: it deletes
// that widget and its browser itself.
CMapView::~CMapView()
{
    m_engine.reset();
}

void CMapView::setConnectivity(std::unique_ptr<Connectivity> connectivity)
{
    m_connectivity =
        connectivity ? std::move(connectivity) : std::make_unique<NetworkConnectivity>();
}

void CMapView::setEngineFactory(MapEngineFactory factory)
{
    m_engineFactory = factory ? std::move(factory) : MapEngineFactory(LoadWebMapEngine);
}

QUrl CMapView::pageUrl()
{
    return QUrl(QStringLiteral("qrc:/trailview/map/map.html"));
}

bool CMapView::LoadMapPage()
{
    const bool online = m_connectivity->isOnline();
    if (online) {
        m_pageWanted = true;
        if (m_engine)
            loadPage();
    }
    setGeometry(QRect(m_collapsePoint, QSize(0, 0)));
    return online;
}

bool CMapView::isShownWithArea() const
{
    return isVisible() && width() > 0 && height() > 0;
}

void CMapView::startEngineWhenShown()
{
    if (m_engine || m_startQueued || !m_pageWanted || !m_engineError.isEmpty() ||
        !isShownWithArea())
        return;
    // Started from the event loop, not inside the layout pass that showed
    // the map.
    m_startQueued = true;
    QMetaObject::invokeMethod(this, &CMapView::startEngine, Qt::QueuedConnection);
}

void CMapView::startEngine()
{
    m_startQueued = false;
    if (m_engine || !isShownWithArea())
        return;
    QString error;
    m_engine = m_engineFactory(this, error);
    if (!m_engine) {
        m_engineError = error.isEmpty() ? QStringLiteral("unknown error") : error;
        update();
        emit engineStarted(false);
        return;
    }
    fitEngineWidget();
    m_engine->setPageMessageHandler([this](const QString& message) { onPageMessage(message); });
    loadPage();
    emit engineStarted(true);
}

void CMapView::loadPage()
{
    m_pageReady = false;
    m_engine->load(pageUrl());
}

void CMapView::onPageMessage(const QString& message)
{
    static const QString kReady = QStringLiteral("trailview:ready");
    static const QString kRouteClick = QStringLiteral("trailview:route-click ");
    if (message == kReady) {
        m_pageReady = true;
        drawRouteWhenReady();
    } else if (message.startsWith(kRouteClick)) {
        const QStringList place = message.mid(kRouteClick.size()).split(QLatin1Char(' '));
        bool latitudeOk = false;
        bool longitudeOk = false;
        const double latitude = place.value(0).toDouble(&latitudeOk);
        const double longitude = place.value(1).toDouble(&longitudeOk);
        const int nearest =
            latitudeOk && longitudeOk ? NearestRoutePoint(m_route, latitude, longitude) : -1;
        if (nearest >= 0)
            emit routeClicked(m_route[static_cast<size_t>(nearest)].positionMs);
    }
}

void CMapView::fitEngineWidget()
{
    if (!m_engine)
        return;
    QWidget* widget = m_engine->widget();
    widget->setGeometry(rect());
    // A native window cannot be 0 x 0: a collapsed map hides it instead.
    widget->setVisible(width() > 0 && height() > 0);
}

void CMapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startEngineWhenShown();
}

void CMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitEngineWidget();
    startEngineWhenShown();
}

void CMapView::paintEvent(QPaintEvent*)
{
    // Under the browser's window, or the empty map until a page is shown.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_engineError.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         tr("The map could not be started: %1").arg(m_engineError));
    }
}

CMapView::ScriptCall CMapView::parseCommand(const QString& command)
{
    static const QString kPrefix = QStringLiteral("javascript:");
    static const QString kSeparators = QStringLiteral(" ,'\"\t();");
    QString text = command;
    const qsizetype prefix = text.indexOf(kPrefix);
    if (prefix >= 0)
        text = text.mid(prefix + kPrefix.size());

    ScriptCall call;
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open < 0)
        return call;
    call.name = text.left(open).trimmed();
    QString token;
    for (const QChar c : text.mid(open + 1)) {
        if (kSeparators.contains(c)) {
            if (!token.isEmpty())
                call.arguments << token;
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.isEmpty())
        call.arguments << token;
    return call;
}

void CMapView::CallScript(const QString& command, ScriptResult done)
{
    const ScriptCall call = parseCommand(command);
    CallFunction(call.name, call.arguments, std::move(done));
}

void CMapView::CallFunction(const QString& functionName, const QStringList& functionArguments,
                            ScriptResult done)
{
    if (functionName.isEmpty() || !m_engine) {
        if (done)
            done(QString());
        return;
    }
    // Name and arguments travel as JSON strings, so nothing in them is ever
    // read as script.
    const QString name =
        QString::fromUtf8(QJsonDocument(QJsonArray{functionName}).toJson(QJsonDocument::Compact));
    const QString arguments =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(functionArguments))
                              .toJson(QJsonDocument::Compact));
    const QString script =
        QStringLiteral("(function(name, args) {"
                       "  try {"
                       "    var f = window[name];"
                       "    if (typeof f !== 'function') return '';"
                       "    var r = f.apply(window, args);"
                       "    return (r === undefined || r === null) ? '' : String(r);"
                       "  } catch (e) { return ''; }"
                       "})(%1[0], %2)")
            .arg(name, arguments);
    m_engine->runScript(script, [done](const QVariant& result) {
        if (done)
            done(result.typeId() == QMetaType::QString ? result.toString() : QString());
    });
}

QString CMapView::markerCommand(const CGPSData& fix)
{
    // Always six decimals and a point, whatever the user's locale.
    return QStringLiteral("javascript:DrawCurrent('%1', '%2')")
        .arg(QString::number(fix.GetLatitude(), 'f', 6),
             QString::number(fix.GetLongitude(), 'f', 6));
}

void CMapView::MoveMarker(const CGPSData& fix)
{
    if (!fix.m_valid)
        return;
    CallScript(markerCommand(fix));
}

QString CMapView::routeJson(const std::vector<RoutePoint>& route)
{
    QJsonArray points;
    for (const RoutePoint& p : route)
        points.append(QJsonArray{p.latitude, p.longitude, p.speedKmh});
    return QString::fromUtf8(QJsonDocument(points).toJson(QJsonDocument::Compact));
}

void CMapView::ShowRoute(std::vector<RoutePoint> route)
{
    m_route = std::move(route);
    drawRouteWhenReady();
}

void CMapView::drawRouteWhenReady()
{
    // Before the page is ready the call would be lost; its ready message
    // brings the route then.
    if (m_pageReady)
        CallFunction(QStringLiteral("DrawRoute"), {routeJson(m_route)});
}
