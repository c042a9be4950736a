/*
 * Paints a QAbstractButton from up to five stored images, choosing one per paint from the pressed,
 * focus, enabled and hover state. Each chosen image is keyed with the current transparent colour
 * on first paint and cached per slot. Enter, leave and move events feed setHot, which tracks
 * hover.
 */
#include "ui/BitmapButtonTrans.h"

#include "ui/TransparentImage.h"

#include <QMouseEvent>
#include <QPainter>

CBitmapButtonTrans::CBitmapButtonTrans(QWidget* parent) : QAbstractButton(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
}

void CBitmapButtonTrans::LoadBitmaps(const QImage& normal, const QImage& selected,
                                     const QImage& focused, const QImage& disabled)
{
    m_bitmaps[Normal] = normal;
    m_bitmaps[Selected] = selected;
    m_bitmaps[Focused] = focused;
    m_bitmaps[Disabled] = disabled;
    for (int i = Normal; i <= Disabled; ++i)
        m_keyed[i] = QImage();
    if (!normal.isNull())
        resize(normal.size());
    update();
}

void CBitmapButtonTrans::SetTransColor(QColor color)
{
    m_transColor = color;
}

void CBitmapButtonTrans::SetHoverBitmap(const QImage& hover)
{
    m_bitmaps[Hover] = hover;
    m_keyed[Hover] = QImage();
}

QSize CBitmapButtonTrans::sizeHint() const
{
    return m_bitmaps[Normal].isNull() ? QSize(16, 16) : m_bitmaps[Normal].size();
}

const QImage& CBitmapButtonTrans::keyed(Slot slot) const
{
    const QRgb key = m_transColor.rgb();
    // The cache is rebuilt when its emptiness disagrees with the bitmap's or the key changed.
    // LoadBitmaps and SetHoverBitmap clear the cache, so a replaced bitmap is always caught.
    if (m_keyed[slot].isNull() != m_bitmaps[slot].isNull() || m_keyedColor[slot] != key) {
        m_keyed[slot] = keyedImage(m_bitmaps[slot], key);
        m_keyedColor[slot] = key;
    }
    return m_keyed[slot];
}

void CBitmapButtonTrans::paintEvent(QPaintEvent*)
{
    // Pressed takes priority over focused, and focused over disabled, each only if its bitmap
    // exists; otherwise Normal is used. An enabled hot button then shows Hover over any of these.
    Slot slot = Normal;
    if (isDown() && !m_bitmaps[Selected].isNull())
        slot = Selected;
    else if (hasFocus() && !m_bitmaps[Focused].isNull())
        slot = Focused;
    else if (!isEnabled() && !m_bitmaps[Disabled].isNull())
        slot = Disabled;
    if (m_hot && isEnabled() && !m_bitmaps[Hover].isNull())
        slot = Hover;

    const QImage& image = keyed(slot);
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void CBitmapButtonTrans::setHot(bool hot)
{
    if (m_hot == hot)
        return;
    m_hot = hot;
    // Without a hover bitmap the picture does not change, so no repaint is needed.
    if (!m_bitmaps[Hover].isNull())
        update();
}

void CBitmapButtonTrans::enterEvent(QEnterEvent* event)
{
    setHot(true);
    QAbstractButton::enterEvent(event);
}

void CBitmapButtonTrans::leaveEvent(QEvent* event)
{
    setHot(false);
    QAbstractButton::leaveEvent(event);
}

void CBitmapButtonTrans::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking, set in the constructor, delivers moves without a button held. Dragging
    // outside the rect clears hot.
    setHot(rect().contains(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}
