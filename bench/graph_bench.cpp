// G-sensor graph rebuild: the main window clears the three series and adds
// every sample again once per second of play. Measures that rebuild, with
// the image brought up to date once at the end (as the next paint does),
// against the same rebuild drawing the image after every value.
#include "sensors/GraphStatic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace
{

double rebuildMs(int samples, bool drawEachValue)
{
    CGraphStatic graph(QSize(760, 104));
    graph.SetRange(200, 50);
    graph.SetPointSpacing(13);
    GraphSeries* series[] = {graph.AddSeries(Qt::blue, 1), graph.AddSeries(Qt::yellow, 1),
                             graph.AddSeries(Qt::red, 1)};
    QElapsedTimer timer;
    timer.start();
    for (GraphSeries* s : series)
        graph.ClearSeries(s);
    for (int i = 0; i < samples; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            graph.AddValue(series[axis], 150 - 50 * axis + (i * 7 + axis) % 23 - 11);
            if (drawEachValue)
                (void)graph.image();
        }
    }
    (void)graph.image();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("samples  rebuild ms  drawn-per-value ms  ratio\n");
    for (int samples : {60, 180, 600, 1024}) {
        const double lazy = rebuildMs(samples, false);
        const double eager = rebuildMs(samples, true);
        std::printf("%7d  %10.2f  %18.2f  %5.0fx\n", samples, lazy, eager, eager / lazy);
    }
    return 0;
}
