/*
 * Plots series into an off-screen image that is redrawn lazily. Each setter stores its state and
 * calls Redraw, which only marks the image stale and schedules a paint. Both image() and
 * paintEvent call render once to catch up. The graph owns each series, and owns() checks every
 * handle it is given. AddValue converts values into pixel heights when they arrive, so a later
 * SetRange does not rescale heights already stored.
 */
#include "sensors/GraphStatic.h"

#include <QPainter>
#include <algorithm>

namespace
{
constexpr int kInitialStep = 10;
}

CGraphStatic::CGraphStatic(QSize clientSize, QWidget* parent) : QWidget(parent)
{
    resize(clientSize);
    m_clientRect = QRect(QPoint(0, 0), clientSize);
    // The plot sits 4 px in from the left and 2 px in from the other edges. For example, a 200x100
    // client gets a plot from (4,2) to (198,98).
    m_plotLeft = m_clientRect.left() + 4;
    m_plotTop = m_clientRect.top() + 2;
    m_plotRight = clientSize.width() - 2;
    m_plotBottom = clientSize.height() - 2;
    m_plotRect = QRect(QPoint(m_plotLeft, m_plotTop), QPoint(m_plotRight, m_plotBottom));
    m_divisions = kInitialStep;
    m_pointSpacing = kInitialStep;
    m_width = clientSize.width();
    m_height = clientSize.height();
    // This uses the default range, so 100 / 10 gives 10.
    m_gridStep = m_range / m_divisions;
    // The image is at least 1x1, so a zero client size still has an image to draw into.
    m_image = QImage(std::max(1, m_width), std::max(1, m_height), QImage::Format_RGB32);
    m_image.fill(m_backColor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CGraphStatic::~CGraphStatic() = default;

void CGraphStatic::SetRange(int range, int divisions)
{
    m_range = range;
    m_divisions = divisions;
    // Integer division: a range of 100 in 3 divisions gives a grid step of 33.
    m_gridStep = divisions != 0 ? range / divisions : 0;
    Redraw();
}

void CGraphStatic::SetPointSpacing(int pixels)
{
    m_pointSpacing = pixels;
    Redraw();
}

void CGraphStatic::ShowGrid(bool show)
{
    m_showGrid = show;
    Redraw();
}

GraphSeries* CGraphStatic::AddSeries(QColor color, int penWidth)
{
    auto series = std::make_unique<GraphSeries>();
    series->color = color;
    series->penWidth = penWidth;
    m_series.push_back(std::move(series));
    return m_series.back().get();
}

bool CGraphStatic::owns(const GraphSeries* series) const
{
    return std::any_of(m_series.begin(), m_series.end(),
                       [series](const auto& s) { return s.get() == series; });
}

void CGraphStatic::AddValue(GraphSeries* series, int value)
{
    if (!owns(series))
        return;
    // A zero range has no scale; such values lie on the bottom line.
    long long px = m_range != 0 ? static_cast<long long>(value) * m_height / m_range : 0;
    const int plotHeight = m_plotBottom - m_plotTop;
    // Scaling uses the whole client height, but clamping uses the plot height. With a range of 100
    // and a height of 100, the value 50 becomes 50 px. The value 150 is cut to 96 px, and negative
    // values become 0.
    px = std::clamp<long long>(px, 0, plotHeight);
    series->values[series->m_writeIndex] = static_cast<int>(px);
    // The write index wraps to 0 after 1024 values.
    series->m_writeIndex = (series->m_writeIndex + 1) % GraphSeries::kCapacity;
    Redraw();
}

void CGraphStatic::ClearSeries(GraphSeries* series)
{
    if (!owns(series))
        return;
    // Clearing does not redraw: the picture drawn so far stays until the
    // next value.
    if (m_stale)
        render();
    series->m_writeIndex = 0;
    series->values.fill(0);
}

void CGraphStatic::Redraw()
{
    m_stale = true;
    update();
}

const QImage& CGraphStatic::image() const
{
    if (m_stale)
        render();
    return m_image;
}

void CGraphStatic::render() const
{
    // The flag is cleared before drawing, which is why m_image and m_stale are mutable for this
    // const method.
    m_stale = false;
    QPainter painter(&m_image);
    painter.fillRect(m_clientRect, m_backColor);

    if (m_showGrid) {
        painter.setPen(QPen(m_gridColor, 1));
        painter.drawLine(m_plotLeft, m_plotTop, m_plotLeft, m_plotBottom - 1);
        painter.drawLine(m_plotRight, m_plotTop, m_plotRight, m_plotBottom - 1);
        // A band of 0 pixels (plot lower than the grid step) has no lines.
        const int band = m_gridStep > 0 ? (m_plotBottom - m_plotTop) / m_gridStep : 0;
        if (band > 0) {
            for (int y = m_plotBottom; y >= m_plotTop; y -= band) {
                if (y != m_plotTop && y != m_plotBottom)
                    painter.drawLine(m_plotLeft, y, m_plotRight - 1, y);
            }
        }
    }

    painter.setPen(QPen(m_markColor, 1));
    for (int back : m_marks) {
        // A mark 3 points back with 10 px spacing and the plot's left edge at 4 lands at x = 34.
        const int x = m_plotLeft + back * m_pointSpacing;
        if (back >= 0 && x < m_plotRight)
            painter.drawLine(x, m_plotTop, x, m_plotBottom - 1);
    }

    for (const auto& series : m_series) {
        if (!series->visible)
            continue;
        painter.setPen(QPen(series->color, series->penWidth));
        const int n = series->m_writeIndex;
        const int count = std::max(n, 1);
        QPoint previous;
        for (int j = 0; j < count; ++j) {
            // The newest value, in slot n-1, is drawn at the left and older ones follow to the
            // right. An empty series draws one point from slot 0.
            const int slot = n > 0 ? n - 1 - j : 0;
            const QPoint point(m_plotLeft + j * m_pointSpacing,
                               m_plotBottom - series->values[slot]);
            // The walk stops at the first point a full spacing past the image, after at least one
            // point has been drawn.
            if (point.x() >= m_width + m_pointSpacing && j > 0)
                break; // the rest is clipped away
            painter.drawPoint(point);
            if (j > 0)
                painter.drawLine(point, previous);
            previous = point;
        }
    }
}

void CGraphStatic::SetMarks(std::vector<int> pointsBack)
{
    // Setting the same marks again does not cause a redraw.
    if (pointsBack == m_marks)
        return;
    m_marks = std::move(pointsBack);
    Redraw();
}

void CGraphStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, image());
    // Beyond the attach-time size there is nothing to show.
    for (const QRect& outside : QRegion(rect()).subtracted(QRegion(m_image.rect())))
        painter.fillRect(outside, Qt::black);
}
