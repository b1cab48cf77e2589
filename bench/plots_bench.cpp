// One redraw of each plot family with every option on, for an analysis of 5000 observations and
// 50 items: the cleared canvas and the routine, on the recording canvas and on a 1600 x 1000
// picture. Arguments: 0 recording canvas, 1 picture.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <memory>

#include "estimate_plots.h"
#include "plot_canvas.h"
#include "plot_fixture.h"
#include "plot_frame.h"
#include "scatter_plots.h"

namespace {

// Times four plot routines through one template, Redraw, which takes the routine as a callable and
// picks the canvas from the benchmark's argument. Data, options and the Qt application sit in a
// single TBench that is built on first use and shared by all the benchmarks, so a routine that
// needs other options must work on a copy. Canvas construction and clearing are part of the
// measured time.
constexpr int Width = 1600;
constexpr int Height = 1000;

struct TBench {
    std::unique_ptr<kv::TRMData> data = std::make_unique<kv::TRMData>();
    std::unique_ptr<QGuiApplication> app;
    kv::TEstimatePlotOptions estimates;
    kv::TScatterPlotOptions scatter;
    // QGuiApplication keeps using argc and argv after its constructor, so they are members that
    // live as long as it does. Their initialisers run before the constructor body creates the
    // application.
    int argc = 1;
    char name[12] = "plots_bench";
    char* argv[2] = {name, nullptr};

    TBench()
    {
        // Text on a picture needs the fonts of an application; no display is needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform must be set before this line, because Qt chooses its platform plugin while
        // the application is constructed. A value already in the environment is kept.
        app = std::make_unique<QGuiApplication>(argc, argv);
        kv::snapshot::FillPlotFixture(*data, 50, 5000);
        estimates.Frequencies = estimates.Bars = estimates.Line = estimates.Values = true;
        estimates.Grid = estimates.XLabels = true;
        for (const kv::TEstimateCurveControls& c : kv::EstimateCurveTable) estimates.Curve(c.Curve) = {true, true, c.Colour};
        scatter.Values = scatter.ZValues = scatter.XGrid = scatter.YGrid = true;
    }
};

TBench& Bench()
{
    // A process may have only one QGuiApplication, hence one static instance.
    static TBench bench;
    return bench;
}

template <class Draw>
void Redraw(benchmark::State& state, Draw draw)
{
    TBench& b = Bench();
    // Allocated once outside the loop, so the timing covers drawing on the picture but not its
    // allocation.
    QImage picture(Width, Height, QImage::Format_RGB32);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            // A new canvas per iteration keeps the recorded calls from piling up.
            kv::TRecordingCanvas canvas(Width, Height);
            kv::ClearPlotCanvas(canvas, " Title");
            draw(canvas, b);
            benchmark::DoNotOptimize(canvas.Calls.data());
        } else {
            kv::TQImageCanvas canvas(picture, QFont());
            kv::ClearPlotCanvas(canvas, " Title");
            draw(canvas, b);
        }
    }
}

void BM_ItemEstimates(benchmark::State& state)
{
    Redraw(state, [](kv::IPlotCanvas& c, TBench& b) { kv::DrawItemEstimatesPlot(c, *b.data, b.estimates); });
}

void BM_PersonEstimates(benchmark::State& state)
{
    Redraw(state, [](kv::IPlotCanvas& c, TBench& b) {
        // A copy, so that Cumulative does not stay set in the shared options for the other
        // benchmarks.
        kv::TEstimatePlotOptions o = b.estimates;
        o.Cumulative = true;
        kv::DrawPersonEstimatesPlot(c, *b.data, o);
    });
}

void BM_SplitScatter(benchmark::State& state)
{
    Redraw(state, [](kv::IPlotCanvas& c, TBench& b) { kv::DrawSplitScatterPlot(c, *b.data, b.scatter, 1); });
}

void BM_SimCmlScatter(benchmark::State& state)
{
    Redraw(state, [](kv::IPlotCanvas& c, TBench& b) {
        kv::TItemVector sim{};
        kv::TItemVector cml{};
        // The bound matches the 50 items given to FillPlotFixture. The copying is timed along with
        // the drawing.
        for (int i = 1; i <= 50; ++i) {
            sim[i] = b.data->SimItemParams[i][0];
            cml[i] = b.data->CmlSigma[i][0];
        }
        kv::DrawSimCmlScatterPlot(c, *b.data, b.scatter, sim, cml);
    });
}

}  // namespace

// The arguments 0 and 1 arrive as state.range(0) and select the branch in Redraw.
BENCHMARK(BM_ItemEstimates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersonEstimates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitScatter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimCmlScatter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
