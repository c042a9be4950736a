// The G-sensor graph: scaling, clamping, the ring and the rendered picture.
#include "sensors/GraphStatic.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace
{

// Qt allows one QApplication per process, so it is created once and never deleted. argc and argv
// are static because QApplication needs them to outlive its construction.
struct GraphFixture : ::testing::Test {
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char arg0[] = "graph_test";
        static char* argv[] = {arg0, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
    // The main window's set-up on its 760 x 104 graph.
    void SetUp() override
    {
        // A 760 x 104 graph with range 200 and grid step 50. Points are 13 px apart and the grid
        // is shown, with three series added in the order x, y, z, which is also their drawing
        // order.
        graph = std::make_unique<CGraphStatic>(QSize(760, 104));
        graph->SetRange(200, 50);
        graph->SetPointSpacing(13);
        graph->ShowGrid(true);
        x = graph->AddSeries(QColor(0, 0, 255), 1);
        y = graph->AddSeries(QColor(255, 255, 0), 1);
        z = graph->AddSeries(QColor(255, 0, 0), 1);
    }
    QRgb pixel(int px, int py) const { return graph->image().pixel(px, py); }

    std::unique_ptr<CGraphStatic> graph;
    GraphSeries* x = nullptr;
    GraphSeries* y = nullptr;
    GraphSeries* z = nullptr;
};

TEST_F(GraphFixture, ScalesAndClampsStoredHeights)
{
    const struct {
        int value, stored;
    } cases[] = {{150, 78}, {100, 52}, {50, 26}, {0, 0}, {300, 100}, {-10, 0}, {200, 100}};
    for (const auto& c : cases) {
        graph->ClearSeries(x);
        graph->AddValue(x, c.value);
        EXPECT_EQ(x->values[0], c.stored) << c.value;
    }
}

// A series the graph did not create is left untouched by AddValue, and ClearSeries with null does
// nothing.
TEST_F(GraphFixture, IgnoresForeignSeries)
{
    GraphSeries stranger;
    graph->AddValue(&stranger, 100);
    graph->ClearSeries(nullptr);
    EXPECT_EQ(stranger.m_writeIndex, 0);
}

TEST_F(GraphFixture, NewestAtTheLeftAndTheRingWraps)
{
    // Plot coordinates: x 4 is the left edge and row 102 the bottom. A point at stored height h is
    // drawn at row 102 - h, and each older point sits 13 px further right.
    const int bottom = 102, left = 4;
    graph->AddValue(x, 50);  // a: 26 px
    graph->AddValue(x, 100); // b: 52 px
    graph->AddValue(x, 150); // c: 78 px
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_EQ(pixel(left, bottom - 78), blue);
    EXPECT_EQ(pixel(left + 13, bottom - 52), blue);
    EXPECT_EQ(pixel(left + 26, bottom - 26), blue);
    // Left of the oldest point there is only the background colour qRgb(1, 0, 0).
    EXPECT_EQ(pixel(left + 39, bottom), qRgb(1, 0, 0)) << "nothing older than a";

    graph->ClearSeries(x);
    // Filling all kCapacity slots, 1024 by the comment below, brings the write index back to 0.
    for (int i = 0; i < GraphSeries::kCapacity; ++i)
        graph->AddValue(x, 100);
    EXPECT_EQ(x->m_writeIndex, 0);
    graph->AddValue(x, 200); // the 1025th overwrites slot 0
    EXPECT_EQ(x->m_writeIndex, 1);
    // The 200 is stored clamped to 100, so slot 0 reads 100; the full-height pixel shows that the
    // new value was drawn.
    EXPECT_EQ(x->values[0], 100);
    EXPECT_EQ(pixel(left, bottom - 100), blue);
    EXPECT_NE(pixel(left + 13, bottom - 52), blue) << "only the value after the wrap is drawn";
}

TEST_F(GraphFixture, GridBackgroundAndDrawingOrder)
{
    const QRgb back = qRgb(1, 0, 0), grid = qRgb(0x29, 0x29, 0x29);
    // Empty series each draw one point at the plot's bottom-left; z is drawn last.
    graph->Redraw();
    // Red at the bottom-left shows z is painted last over the empty x and y points.
    EXPECT_EQ(pixel(4, 102), qRgb(255, 0, 0));
    EXPECT_EQ(pixel(300, 50), back);
    // Band height 100 / 4 = 25: lines at 77, 52, 27; the outer lines on 4 and 758.
    for (int row : {77, 52, 27})
        EXPECT_EQ(pixel(300, row), grid) << row;
    EXPECT_EQ(pixel(300, 102), back) << "no line on the plot bottom";
    EXPECT_EQ(pixel(4, 50), grid);
    EXPECT_EQ(pixel(758, 50), grid);
    EXPECT_EQ(pixel(2, 50), back);

    // Crossing series: the later one paints over.
    graph->AddValue(x, 100);
    graph->AddValue(y, 100);
    // x and y land on the same pixel; y is drawn after x, so yellow shows.
    EXPECT_EQ(pixel(4, 50), qRgb(255, 255, 0));

    graph->ShowGrid(false);
    // ShowGrid redraws at once: no Redraw call is needed before the pixels change.
    EXPECT_EQ(pixel(300, 52), back);
    EXPECT_EQ(pixel(758, 50), back);
}

TEST_F(GraphFixture, EventMarksAreLinesUnderTheSeries)
{
    const QRgb mark = qRgb(255, 160, 0), back = qRgb(1, 0, 0);
    graph->AddValue(x, 100); // the newest point, at the left edge
    // A mark is counted in points back from the newest, at x = 4 + 13 * index: 0 is at the left
    // edge and 2 is 26 px right. 1000 lies beyond the plot.
    graph->SetMarks({0, 2, 1000});
    EXPECT_EQ(pixel(4 + 26, 30), mark) << "two points back";
    EXPECT_EQ(pixel(4 + 26, 90), mark);
    EXPECT_EQ(pixel(4 + 13, 30), back);
    EXPECT_EQ(pixel(4, 50), qRgb(0, 0, 255)) << "the series is drawn over the mark";
    EXPECT_EQ(pixel(4, 30), mark);
    graph->SetMarks({});
    EXPECT_EQ(pixel(4 + 26, 30), back);
}

TEST_F(GraphFixture, KeepsItsGeometryAndPaintsTheImage)
{
    graph->AddValue(z, 100);
    graph->resize(300, 50);
    // Resizing the widget keeps the image at the size given at construction.
    EXPECT_EQ(graph->image().size(), QSize(760, 104));
    graph->resize(800, 120);
    const QImage shown = graph->grab().toImage();
    EXPECT_EQ(shown.pixel(4, 50), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(300, 52), qRgb(0x29, 0x29, 0x29));
    // The grab is 800 x 120, but only the 760 x 104 image is painted, so pixels past it are black.
    EXPECT_EQ(shown.pixel(790, 110), qRgb(0, 0, 0)) << "nothing beyond the attach-time size";

    // Clearing keeps the last picture until the next value.
    graph->ClearSeries(z);
    EXPECT_EQ(pixel(4, 50), qRgb(255, 0, 0));
    graph->AddValue(z, 50);
    // 50 scales to 26 px, so the point is at row 102 - 26 = 76.
    EXPECT_EQ(pixel(4, 76), qRgb(255, 0, 0));
    EXPECT_NE(pixel(4, 50), qRgb(255, 0, 0));

    // A grid step of 0 draws the frame lines only.
    graph->SetRange(200, 0);
    // With a step of 0 the inner grid lines vanish while the frame lines stay.
    EXPECT_EQ(pixel(300, 52), qRgb(1, 0, 0));
    EXPECT_EQ(pixel(758, 50), qRgb(0x29, 0x29, 0x29));
}

} // namespace
