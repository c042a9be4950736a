#include "app/PicturePane.h"

#include <QMetaObject>
#include <QPainter>

PicturePane::PicturePane(QWidget* parent) : QWidget(parent)
{
    // See-through until the first picture: an empty pane shows the window.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PicturePane::targetSize(int& width, int& height) const
{
    width = m_width.load();
    height = m_height.load();
}

void PicturePane::present(const FrameImage& frame)
{
    if (frame.isEmpty() || !frame.imageData())
        return;
    // No copy: holding the frame keeps the worker from writing into these
    // pixels (it takes fresh memory for the next picture instead).
    {
        std::lock_guard<std::mutex> lock(m_frameMutex);
        m_frame = frame;
    }
    m_framesPresented.fetch_add(1);
    // One queued repaint at a time; a burst of frames paints the latest.
    if (!m_repaintQueued.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_repaintQueued.store(false);
                // A picture covers the whole pane: nothing under it needs
                // painting first.
                setAttribute(Qt::WA_OpaquePaintEvent, true);
                update();
            },
            Qt::QueuedConnection);
    }
}

FrameImage PicturePane::latestFrame() const
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    return m_frame;
}

QImage PicturePane::currentImage() const
{
    const FrameImage frame = latestFrame();
    return frame.isEmpty() ? QImage() : wrap(frame).copy();
}

QImage PicturePane::wrap(const FrameImage& frame)
{
    return QImage(frame.imageData(), frame.width(), frame.height(), frame.widthStep(),
                  QImage::Format_RGB32);
}

void PicturePane::place(const QRect& rect)
{
    if (rect.isEmpty()) {
        {
            std::lock_guard<std::mutex> lock(m_frameMutex);
            m_frame.clear();
        }
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    setGeometry(rect);
    publishSize();
}

void PicturePane::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    publishSize();
}

void PicturePane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    publishSize();
}

void PicturePane::publishSize()
{
    const bool shown = !isHidden();
    m_width.store(shown ? width() : 0);
    m_height.store(shown ? height() : 0);
}

void PicturePane::paintEvent(QPaintEvent*)
{
    // The copy keeps the pixels alive, and unwritten, until painting ends.
    const FrameImage frame = latestFrame();
    if (frame.isEmpty())
        return;
    const QImage image = wrap(frame);
    QPainter painter(this);
    if (image.size() == size()) {
        painter.drawImage(0, 0, image);
    } else {
        // Only between a resize and the first picture of the new size.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), image);
    }
}
