/*
 * Draws a horizontal slider from a channel image and a thumb image and maps between slider
 * positions and the x of the thumb centre. The usable track is the control width minus the thumb
 * width, so the thumb never overhangs either end. Mouse presses and drags go through dragTo, which
 * emits moving, and release emits moved. Key presses go through SetPos and also emit moved. Marks
 * are drawn as ticks over the channel and answer tooltip events when the pointer is within four
 * pixels of one.
 */
#include "ui/BitmapSlider.h"

#include "ui/TransparentImage.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>
#include <cstdlib>

CBitmapSlider::CBitmapSlider(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

bool CBitmapSlider::prepare(const QImage& image, const QImage& activeImage, bool transparent,
                            QColor color, int x, int y, Pair& out)
{
    if (image.isNull())
        return false;
    // With no transparency the image is only converted to RGB32, which drops any alpha. Otherwise
    // the key is the given colour, or the pixel at (x, y) clamped into this source. The active
    // image therefore takes its key from its own pixel.
    auto keyed = [&](const QImage& source) {
        if (!transparent)
            return source.convertToFormat(QImage::Format_RGB32);
        QRgb key = color.isValid() ? color.rgb()
                                   : source.pixel(qBound(0, x, source.width() - 1),
                                                  qBound(0, y, source.height() - 1));
        return keyedImage(source, key);
    };
    out.main = keyed(image);
    out.active = activeImage.isNull() ? QImage() : keyed(activeImage);
    return true;
}

bool CBitmapSlider::SetBitmapChannel(const QImage& channel, const QImage& active, bool transparent,
                                     QColor transColor, int x, int y)
{
    if (channel.isNull()) {
        m_channelLoaded = false;
        m_channel = {};
        update();
        return true;
    }
    // The channel is known to be non-null here, so prepare cannot fail.
    prepare(channel, active, transparent, transColor, x, y, m_channel);
    m_width = channel.width();
    m_height = channel.height();
    resize(m_width, m_height);
    m_transparentChannel = transparent;
    m_channelLoaded = true;
    update();
    return true;
}

bool CBitmapSlider::SetBitmapThumb(const QImage& thumb, const QImage& active, bool transparent,
                                   QColor transColor, int x, int y)
{
    if (!prepare(thumb, active, transparent, transColor, x, y, m_thumb)) {
        m_thumbLoaded = false;
        return false;
    }
    m_thumbWidth = thumb.width();
    m_thumbHeight = thumb.height();
    // Without a channel, the track width comes from the widget's current size.
    if (!m_channelLoaded) {
        m_width = width();
        m_height = height();
    }
    m_thumbLoaded = true;
    update();
    return true;
}

QSize CBitmapSlider::sizeHint() const
{
    return m_channelLoaded ? QSize(m_width, m_height) : QSize(100, 14);
}

void CBitmapSlider::SetRange(int minimum, int maximum, bool redraw)
{
    // The current position is not re-clamped here; only SetPos clamps.
    m_minimum = minimum;
    m_maximum = maximum;
    if (redraw)
        update();
}

void CBitmapSlider::SetRangeMin(int minimum, bool redraw)
{
    m_minimum = minimum;
    if (redraw)
        update();
}

void CBitmapSlider::SetRangeMax(int maximum, bool redraw)
{
    m_maximum = maximum;
    if (redraw)
        update();
}

void CBitmapSlider::SetPos(int position)
{
    // For example, with range 0..100, 150 becomes 100 and -5 becomes 0. If minimum exceeds
    // maximum, the result is the minimum.
    m_position = std::max(std::min(position, m_maximum), m_minimum);
    update();
}

int CBitmapSlider::SetPageSize(int page)
{
    const int previous = m_page;
    m_page = page;
    return previous;
}

void CBitmapSlider::SetDrawFocusRect(bool draw, bool redraw)
{
    m_drawFocusRect = draw;
    if (redraw)
        update();
}

int CBitmapSlider::PosToPixel(int position) const
{
    const int half = m_thumbWidth / 2;
    if (m_maximum == m_minimum)
        return half;
    // Example: width 200, thumb 10, range 0..100, position 50 gives 50/100 × 190 = 95, plus 5, so
    // x = 100. Truncation is toward zero.
    const double fraction =
        double(position - m_minimum) / double(m_maximum - m_minimum) * (m_width - m_thumbWidth);
    return int(std::trunc(fraction)) + half;
}

int CBitmapSlider::PixelToPos(int pixel) const
{
    const int track = m_width - m_thumbWidth;
    if (track <= 0)
        return m_minimum;
    // This is the inverse of PosToPixel: pixel 100 with the numbers above gives (100 − 5)/190 ×
    // 100 = 50. Truncation means pixels 100 and 101 both map to 50.
    const double value =
        double(pixel - m_thumbWidth / 2) / track * double(m_maximum - m_minimum) + m_minimum;
    return int(std::trunc(value));
}

void CBitmapSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect control(0, 0, m_width, m_height);
    // A keyed channel leaves the parent's background showing through, so the fill is skipped.
    if (!m_transparentChannel)
        painter.fillRect(control, palette().window());

    const int px = PosToPixel(m_position);
    if (m_channelLoaded) {
        if (!m_channel.active.isNull()) {
            // The active channel covers everything left of the thumb centre and the main channel
            // the rest, so the channel appears filled up to the current position.
            const int split = qBound(0, px, m_width);
            painter.drawImage(QPoint(split, 0), m_channel.main,
                              QRect(split, 0, m_width - split, m_height));
            painter.drawImage(QPoint(0, 0), m_channel.active, QRect(0, 0, split, m_height));
        } else {
            painter.drawImage(0, 0, m_channel.main);
        }
    }
    for (const Mark& mark : m_marks)
        painter.fillRect(QRect(PosToPixel(mark.position) - 1, 0, 2, m_height), QColor(255, 160, 0));
    if (m_thumbLoaded) {
        const QImage& thumb =
            m_dragging && !m_thumb.active.isNull() ? m_thumb.active : m_thumb.main;
        painter.drawImage(px - m_thumbWidth / 2, 0, thumb);
    }
    if (hasFocus() && m_drawFocusRect) {
        painter.setPen(QPen(palette().windowText().color(), 1, Qt::DotLine));
        // The -1 adjustment keeps the right and bottom edges of the 1-pixel pen inside the widget.
        painter.drawRect(control.adjusted(0, 0, -1, -1));
    }
}

void CBitmapSlider::dragTo(int pointerX)
{
    const int half = m_thumbWidth / 2;
    // Subtracting the grab offset keeps the thumb at the same spot under the pointer. Clamping to
    // [half, width − half] keeps the whole thumb inside the control.
    int x = pointerX - m_grabOffset;
    x = std::min(std::max(x, half), m_width - half);
    // moving is emitted whenever the clamped pixel differs from the thumb's current pixel.
    if (x != PosToPixel(m_position)) {
        SetPos(PixelToPos(x));
        emit moving(m_controlId, m_position);
    }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Qt grabs the pointer for the widget that took the press.
    setFocus(Qt::MouseFocusReason);
    m_dragging = true;
    const int pointerX = event->position().toPoint().x();
    // Example: thumb 10 wide centred at 100; a press at 103 gives offset 3 and no jump. A press at
    // 150 is farther than 5, so the offset becomes 0 and the centre moves to 150.
    m_grabOffset = pointerX - PosToPixel(m_position);
    if (std::abs(m_grabOffset) > m_thumbWidth / 2)
        m_grabOffset = 0; // off the thumb: the centre jumps under the pointer
    dragTo(pointerX);
    update();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        dragTo(event->position().toPoint().x());
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a drag begun by a left press ends here and emits moved.
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    update();
    emit moved(m_controlId, m_position);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event)
{
    int target = m_position;
    switch (event->key()) {
    // PageUp moves toward the minimum and PageDown toward the maximum, by the page size. Left and
    // Up, or Right and Down, step by one.
    case Qt::Key_PageUp:
        target = m_position - m_page;
        break;
    case Qt::Key_PageDown:
        target = m_position + m_page;
        break;
    case Qt::Key_End:
        target = m_maximum;
        break;
    case Qt::Key_Home:
        target = m_minimum;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        target = m_position - 1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        target = m_position + 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    SetPos(target);
    // SetPos clamps the target. moved is emitted even when the position did not change, for
    // example Home at the minimum.
    emit moved(m_controlId, m_position);
}

void CBitmapSlider::focusInEvent(QFocusEvent* event)
{
    // Repainting on focus changes draws or removes the dotted focus rectangle.
    update();
    QWidget::focusInEvent(event);
}

void CBitmapSlider::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void CBitmapSlider::setMarks(std::vector<Mark> marks)
{
    m_marks = std::move(marks);
    update();
}

QString CBitmapSlider::markTipAt(int x) const
{
    constexpr int kReachPixels = 4;
    const Mark* nearest = nullptr;
    // Starting at reach + 1 admits only distances of 4 or less. Strict < keeps the first of
    // equally near marks: at x = 50, marks at 47 and 53 both lie 3 away, and the earlier one wins.
    int best = kReachPixels + 1;
    for (const Mark& mark : m_marks) {
        const int distance = std::abs(PosToPixel(mark.position) - x);
        if (distance < best) {
            best = distance;
            nearest = &mark;
        }
    }
    return nearest ? nearest->tip : QString();
}

bool CBitmapSlider::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = markTipAt(help->pos().x());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // The event is consumed in both cases, so no default tooltip is shown.
        return true;
    }
    return QWidget::event(event);
}
