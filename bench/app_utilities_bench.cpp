// The window's long-running panel commands on the real widgets (offscreen): decimal commas over a
// listing of 100,000 lines (target: below 2 s), PATT with 16 items, 65,536 lines (below 1 s), and
// "r in k" with 25 items, 2^25 patterns (below 2 s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "app_bench_window.h"
#include "mainform.h"
#include "rm_export.h"
#include "services.h"
#include "textpane_qt.h"

namespace {

// One developer-mode window for all benchmarks.
kv::TMainForm& Window() { return kvbench::BenchWindow(0, false); }

void BM_DecimalCommasOfAListing(benchmark::State& state)
{
    kv::TMainForm& form = Window();
    kv::TTextPaneQt pane(form.Controls().As<QPlainTextEdit>("log"));
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "   " + std::to_string(i) + "   0.125  -1.500   12.25  p = 0.0500\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        pane.SetText(text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(kv::ReplaceDotsWithCommas(pane));
    }
}
BENCHMARK(BM_DecimalCommasOfAListing)->Unit(benchmark::kMillisecond)->Iterations(2);

void RunUtility(benchmark::State& state, const char* box, const char* value, const char* button)
{
    kv::TMainForm& form = Window();
    form.Controls().As<QLineEdit>(box)->setText(QString::fromLatin1(value));
    auto* memo = form.Controls().As<QPlainTextEdit>("divmemo");
    for (auto _ : state) {
        state.PauseTiming();
        memo->clear();
        state.ResumeTiming();
        form.Controls().As<QPushButton>(button)->click();
    }
}

void BM_PatternsOf16Items(benchmark::State& state) { RunUtility(state, "kbox", "16", "pattbut"); }
BENCHMARK(BM_PatternsOf16Items)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScoresOf25Items(benchmark::State& state)
{
    Window().Controls().As<QLineEdit>("rrrbox")->setText(QStringLiteral("12"));
    RunUtility(state, "kkkbox", "25", "rinkbut");
}
BENCHMARK(BM_ScoresOf25Items)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
