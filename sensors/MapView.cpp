#include "sensors/MapView.h"

#include "sensors/SensorRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineScript>
#include <QWebEngineSettings>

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
    : QWebEngineView(parent), m_connectivity(std::make_unique<NetworkConnectivity>())
{
    // The page is local; its map tiles come from the internet.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
}

CMapView::~CMapView() = default;

void CMapView::setConnectivity(std::unique_ptr<Connectivity> connectivity)
{
    m_connectivity =
        connectivity ? std::move(connectivity) : std::make_unique<NetworkConnectivity>();
}

QUrl CMapView::pageUrl()
{
    return QUrl(QStringLiteral("qrc:/trailview/map/map.html"));
}

bool CMapView::LoadMapPage()
{
    const bool online = m_connectivity->isOnline();
    if (online)
        load(pageUrl());
    setGeometry(QRect(m_collapsePoint, QSize(0, 0)));
    return online;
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
    if (call.name.isEmpty()) {
        if (done)
            done(QString());
        return;
    }
    // Name and arguments travel as JSON strings, so nothing in them is ever
    // read as script.
    const QString name =
        QString::fromUtf8(QJsonDocument(QJsonArray{call.name}).toJson(QJsonDocument::Compact));
    const QString arguments = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(call.arguments)).toJson(QJsonDocument::Compact));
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
    page()->runJavaScript(script, QWebEngineScript::MainWorld, [done](const QVariant& result) {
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
