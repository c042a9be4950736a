#include "ui/ZoomDlg.h"

#include "media/Log.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimerEvent>

ZoomSource zoomSourceRect(int screenW, int screenH, int clientW, int clientH, int cursorX,
                          int cursorY, int factor)
{
    ZoomSource s;
    if (factor < 1)
        factor = 1;
    s.width = clientW / factor;
    s.height = clientH / factor;
    // Floor division: the cursor may sit left of or above the primary screen.
    auto floorHalf = [](int v) {
        return v >= 0 ? v / 2 : -((-v + 1) / 2);
    };
    s.x = cursorX - floorHalf(s.width);
    s.y = cursorY - floorHalf(s.height);
    if (s.x < 0)
        s.x = 0;
    if (s.y < 0)
        s.y = 0;
    if (s.x + s.width > screenW)
        s.x = screenW - s.width;
    if (s.y + s.height > screenH)
        s.y = screenH - s.height;
    return s;
}

void preferXcbOnWayland()
{
    // Only with XWayland running (DISPLAY set); otherwise xcb could not start.
    if (qgetenv("XDG_SESSION_TYPE") == "wayland" && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

CZoomDlg::CZoomDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Zoom"));
    setModal(false);
    // The tick repaints every pixel; no background erase in between.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A magnifier left open must not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
}

CZoomDlg::~CZoomDlg()
{
    m_timer.stop();
}

void CZoomDlg::showAtHome()
{
    setGeometry(kLeft, kTop, kWidth, kHeight);
    if (!m_timer.isActive()) {
        Log::debug("OnInitDialog()");
        m_timer.start(kTickMs, this);
    }
    show();
    raise();
    update();
}

void CZoomDlg::zoomTick()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize clientSize = size();
    if (clientSize.isEmpty())
        return;
    const QRect screenRect = screen->geometry();
    const QPoint cursor = QCursor::pos(screen) - screenRect.topLeft();
    m_lastSource = zoomSourceRect(screenRect.width(), screenRect.height(), clientSize.width(),
                                  clientSize.height(), cursor.x(), cursor.y(), m_zoomFactor);
    const ZoomSource& s = m_lastSource;
    if (s.width <= 0 || s.height <= 0)
        return;

    // Only the source is copied: a whole 4K screen every 40 ms would take
    // longer than the period. A failed grab leaves the last picture in place.
    QImage part = screen->grabWindow(0, s.x, s.y, s.width, s.height)
                      .toImage()
                      .convertToFormat(QImage::Format_RGB32);
    if (part.isNull())
        return;

    // Grey out our own area so the magnifier never magnifies its own picture.
    {
        QPainter p(&part);
        const QPoint ownTopLeft =
            mapToGlobal(QPoint(0, 0)) - screenRect.topLeft() - QPoint(s.x, s.y);
        p.fillRect(QRect(ownTopLeft, clientSize), QColor::fromRgb(kOwnAreaColour));
    }

    // Nearest-neighbour stretch: each screen pixel becomes a clean 2 x 2 block.
    m_picture = part.scaled(clientSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    update();
}

void CZoomDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        zoomTick();
    else
        QDialog::timerEvent(event);
}

void CZoomDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_picture.isNull())
        p.fillRect(rect(), QColor::fromRgb(kOwnAreaColour));
    else
        p.drawImage(rect(), m_picture);
}

void CZoomDlg::closeEvent(QCloseEvent* event)
{
    m_timer.stop();
    QDialog::closeEvent(event);
}

void CZoomDlg::hideEvent(QHideEvent* event)
{
    // Closed or hidden: nothing to refresh until the next press of the button.
    m_timer.stop();
    QDialog::hideEvent(event);
}

void CZoomDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Log::debug("VK_ESCAPE");
        m_timer.stop();
    }
    QDialog::keyPressEvent(event);
}
