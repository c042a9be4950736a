#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

// One line series of the graph: a ring of the last 1024 stored heights
// (pixels above the plot bottom).
struct GraphSeries {
    static constexpr int kCapacity = 1024;
    QColor color;
    int penWidth = 1;
    bool visible = true;
    std::array<int, kCapacity> values{};
    int m_writeIndex = 0;
};

// Draws any number of series as dot-and-line plots over a dark background
// with a faint grid, newest value at the left. Everything is drawn into an
// off-screen image; painting is a single copy of it.
//
// A change only marks the image stale, and it is drawn again once, when it
// is next painted or read: rebuilding a series of n values therefore costs
// one drawing, not 3n.
//
// The geometry is fixed when the graph is created: moving or resizing the
// widget later changes neither the image nor the plot.
class CGraphStatic : public QWidget
{
    Q_OBJECT
public:
    explicit CGraphStatic(QSize clientSize, QWidget* parent = nullptr);
    ~CGraphStatic() override;

    void SetRange(int range, int divisions);
    void SetPointSpacing(int pixels);
    void ShowGrid(bool show);
    // The graph owns the series; the pointer is the handle for the calls below.
    GraphSeries* AddSeries(QColor color, int penWidth);
    // Both ignore a series that is not this graph's.
    void AddValue(GraphSeries* series, int value);
    void ClearSeries(GraphSeries* series);
    // Marks the image stale and asks for a repaint.
    void Redraw();
    // Event marks as vertical lines under the series, each given as how many
    // points back from the newest value it stands (0 is the newest).
    void SetMarks(std::vector<int> pointsBack);
    const std::vector<int>& marks() const { return m_marks; }
    QColor m_markColor{255, 160, 0};

    // The off-screen image, brought up to date.
    const QImage& image() const;
    QRect plotRect() const { return m_plotRect; }
    int range() const { return m_range; }
    int gridStep() const { return m_gridStep; }

    QColor m_backColor{1, 0, 0};
    QColor m_gridColor{0x29, 0x29, 0x29};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool owns(const GraphSeries* series) const;
    void render() const;

    QRect m_clientRect;
    // Inclusive-exclusive edges as the drawing uses them.
    QRect m_plotRect;
    int m_plotLeft, m_plotTop, m_plotRight, m_plotBottom;
    bool m_showGrid = true;
    int m_range = 100;
    int m_gridStep = 10;
    int m_pointSpacing = 10;
    int m_divisions = 10;
    int m_height = 0;
    int m_width = 0;
    mutable QImage m_image;
    mutable bool m_stale = true;
    std::vector<std::unique_ptr<GraphSeries>> m_series;
    std::vector<int> m_marks;
};
