#include "app/PicturePane.h"

#include <QMetaObject>
#include <QPainter>

PicturePane::PicturePane(QWidget* parent) : QWidget(parent)
{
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
    // A deep copy on the worker: the player may reuse its buffer as soon as
    // this returns, and the UI thread paints whenever it gets to it.
    QImage image = QImage(frame.imageData(), frame.width(), frame.height(), frame.widthStep(),
                          QImage::Format_BGR888)
                       .copy();
    {
        std::lock_guard<std::mutex> lock(m_frameMutex);
        m_frame = std::move(image);
    }
    m_framesPresented.fetch_add(1);
    // One queued repaint at a time; a burst of frames paints the latest.
    if (!m_repaintQueued.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_repaintQueued.store(false);
                update();
            },
            Qt::QueuedConnection);
    }
}

QImage PicturePane::currentImage() const
{
    std::lock_guard<std::mutex> lock(m_frameMutex);
    return m_frame;
}

void PicturePane::place(const QRect& rect)
{
    if (rect.isEmpty()) {
        std::lock_guard<std::mutex> lock(m_frameMutex);
        m_frame = QImage();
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
    QImage frame = currentImage();
    if (frame.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, frame.size() != size());
    painter.drawImage(rect(), frame);
}
