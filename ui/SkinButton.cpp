/*
 * Paints a button from caller-supplied state images on top of QAbstractButton and tracks its own
 * check, hover and press flags. SetSkin stores the images, draw mode and window mask. The mouse,
 * key, focus and hover handlers update m_pressed, m_hot and m_checked, and paintEvent picks an
 * image from those flags plus isDown, isEnabled and hasFocus. completeClick turns a finished click
 * into a check change according to the kind.
 */
#include "ui/SkinButton.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CxSkinButton::CxSkinButton(Kind kind, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_textColor(palette().buttonText().color())
{
    setFocusPolicy(Qt::StrongFocus);
}

void CxSkinButton::SetSkin(const QImage& normal, const QImage& down, const QImage& over,
                           const QImage& disabled, const QImage& focus, const QImage& mask,
                           int drawMode, bool border, int focusMargin)
{
    m_normal = normal;
    m_down = down;
    m_over = over;
    m_disabled = disabled.isNull() ? normal : disabled;
    m_focus = focus;
    // Clamps the mode: anything above Stretch becomes Tile and negatives become Copy, so 7 gives
    // Tile and -3 gives Copy.
    m_drawMode = drawMode > Stretch ? Tile : (drawMode < 0 ? Copy : drawMode);
    m_border = border;
    m_focusMargin = std::max(0, focusMargin);
    if (mask.isNull()) {
        clearMask();
    } else {
        // Converted to RGB32 so each pixel is compared as opaque colour against qRgb's opaque
        // black; black pixels are cut out and the rest shape the widget.
        QImage opaque = mask.convertToFormat(QImage::Format_RGB32);
        setMask(QBitmap::fromImage(opaque.createMaskFromColor(qRgb(0, 0, 0), Qt::MaskOutColor)));
    }
}

QSize CxSkinButton::sizeHint() const
{
    return m_normal.isNull() ? QSize(24, 24) : m_normal.size();
}

void CxSkinButton::SetCheck(bool checked)
{
    const bool value = checked && m_kind != PushButton;
    const bool changed = value != m_checked;
    m_checked = value;
    // Repaints even when nothing changed, but the signal fires only on a real change, so
    // SetCheck(true) on a checked box emits nothing.
    update();
    if (changed)
        emit checkChanged(m_checked);
}

void CxSkinButton::completeClick()
{
    // A check box flips, a radio button only ever sets itself, and a push button's check is left
    // alone.
    if (m_kind == CheckBox)
        SetCheck(!m_checked);
    else if (m_kind == RadioButton)
        SetCheck(true);
}

void CxSkinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_hot = false;
        m_pressed = true;
    }
    // The base shows the button pushed and keeps the pointer until release.
    QAbstractButton::mousePressEvent(event);
}

void CxSkinButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click counts as a second press, so a check box toggles twice.
    mousePressEvent(event);
}

void CxSkinButton::mouseMoveEvent(QMouseEvent* event)
{
    // The base follows the pointer with the pushed look while held.
    QAbstractButton::mouseMoveEvent(event);
    // Restores the hover look after a release inside the button, since enterEvent skips it while a
    // press is held.
    if (!m_pressed && !m_hot && rect().contains(event->position().toPoint())) {
        m_hot = true;
        update();
    }
}

void CxSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Completes only if the press started here and the release lands on the button; it runs
        // before the base handler, so checkChanged comes ahead of the base class's clicked signal.
        if (m_pressed && hitButton(event->position().toPoint()))
            completeClick();
        m_pressed = false;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void CxSkinButton::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is ignored, so holding space toggles once.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        completeClick();
    QAbstractButton::keyPressEvent(event);
}

void CxSkinButton::focusOutEvent(QFocusEvent* event)
{
    // Forgets the press, so a later release cannot complete a click.
    m_pressed = false;
    QAbstractButton::focusOutEvent(event);
}

void CxSkinButton::enterEvent(QEnterEvent* event)
{
    if (!m_pressed) {
        m_hot = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void CxSkinButton::leaveEvent(QEvent* event)
{
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CxSkinButton::drawSkin(QPainter& painter, const QImage& image, const QRect& rect) const
{
    if (image.isNull()) {
        // A missing image leaves the area in the palette's button colour.
        painter.fillRect(rect, palette().button());
        return;
    }
    switch (m_drawMode) {
    case Stretch:
        painter.drawImage(rect, image);
        break;
    case Tile:
        painter.drawTiledPixmap(rect, QPixmap::fromImage(image));
        break;
    default:
        painter.fillRect(rect, palette().button());
        // Copy mode crops to the widget: a 30x20 image in a 40x20 button leaves a 10-pixel strip
        // of button colour on the right.
        painter.drawImage(rect.topLeft(), image, QRect(QPoint(0, 0), rect.size()));
        break;
    }
}

void CxSkinButton::drawEdge(QPainter& painter, const QRect& r, bool sunken) const
{
    // A two-pixel 3-D edge: light outside top-left for raised, dark for sunken.
    const QPalette& pal = palette();
    const QColor outerTL = sunken ? pal.mid().color() : pal.light().color();
    const QColor outerBR = sunken ? pal.light().color() : pal.shadow().color();
    const QColor innerTL = sunken ? pal.shadow().color() : pal.midlight().color();
    const QColor innerBR = sunken ? pal.midlight().color() : pal.mid().color();
    auto frame = [&](const QRect& f, const QColor& tl, const QColor& br) {
        painter.setPen(tl);
        painter.drawLine(f.topLeft(), f.topRight());
        painter.drawLine(f.topLeft(), f.bottomLeft());
        painter.setPen(br);
        painter.drawLine(f.bottomLeft(), f.bottomRight());
        painter.drawLine(f.topRight(), f.bottomRight());
    };
    frame(r, outerTL, outerBR);
    frame(r.adjusted(1, 1, -1, -1), innerTL, innerBR);
}

void CxSkinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    // Text keeps 2 pixels plus the focus margin clear on each side, so a margin of 3 leaves 5
    // pixels.
    QRect textRect = r.adjusted(m_focusMargin + 2, 0, -(m_focusMargin + 2), 0);
    const int textFlags = Qt::AlignCenter | Qt::TextSingleLine;

    if (!isEnabled()) {
        drawSkin(painter, m_disabled, r);
        if (m_border)
            drawEdge(painter, r, false);
        if (m_checked)
            textRect.translate(1, 1);
        // Highlight text first, then disabled text one pixel up and left, gives an engraved look.
        painter.setPen(palette().highlight().color());
        painter.drawText(textRect, textFlags, text());
        painter.setPen(palette().color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(textRect.translated(-1, -1), textFlags, text());
        return;
    }

    bool sunken = false;
    // A checked button stays sunken like a held one, and its text shifts one pixel down and right.
    if (isDown() || m_checked) {
        drawSkin(painter, m_down, r);
        textRect.translate(1, 1);
        sunken = true;
    } else if (!m_normal.isNull()) {
        if (m_hot && !m_over.isNull())
            drawSkin(painter, m_over, r);
        else if (hasFocus() && !m_focus.isNull())
            drawSkin(painter, m_focus, r);
        else
            drawSkin(painter, m_normal, r);
    } else {
        drawSkin(painter, QImage(), r);
    }
    if (m_border)
        drawEdge(painter, r, sunken);
    if (hasFocus() && m_focusMargin > 0) {
        painter.setPen(QPen(palette().windowText().color(), 1, Qt::DotLine));
        // The extra -1 keeps the pen's right and bottom lines at the same inset as the top and
        // left.
        painter.drawRect(
            r.adjusted(m_focusMargin, m_focusMargin, -m_focusMargin - 1, -m_focusMargin - 1));
    }
    painter.setPen(m_textColor);
    painter.drawText(textRect, textFlags, text());
}
