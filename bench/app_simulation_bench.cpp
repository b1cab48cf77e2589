// GENERATE on the simulation page (offscreen): 5000 cases of 50 Rasch-model items, the data grid
// and the lists included (target: below 1 s), beside the draws and the store alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <cstdlib>
#include <memory>

#include "kv_random.h"
#include "mainform.h"
#include "rm_simulate.h"
#include "services.h"
#include "snapshot/snapshot_support.h"

namespace {

// The developer-mode window of the benchmarks; main builds it before and destroys it after them,
// while the application and Qt's own globals still live.
kv::TMainForm* window = nullptr;

void DefineFiftyItems()
{
    window->Controls().As<QComboBox>("SimAnz")->setEditText(QStringLiteral("50"));
    window->Controls().As<QComboBox>("SimRange")->setEditText(QStringLiteral("2"));
    window->def_rmClick();
    window->Controls().As<QComboBox>("SimObs")->setEditText(QStringLiteral("5000"));
    kv::SetRandSeed(1);
}

// Every GENERATE fills a grid that has no cells yet (the first one after the program starts
// pays for the memory of its cells besides).
void BM_GenerateRasch5000x50IntoANewGrid(benchmark::State& state)
{
    DefineFiftyItems();
    for (auto _ : state) {
        state.PauseTiming();
        window->Controls().As<QTableWidget>("DATAGrid")->setRowCount(1);
        state.ResumeTiming();
        window->GenButClick();
    }
    if (kv::AnalysisData.CaseCount != 5000 || kv::AnalysisData.ItemCount != 50) state.SkipWithError("no set generated");
}
BENCHMARK(BM_GenerateRasch5000x50IntoANewGrid)->Unit(benchmark::kMillisecond);

// GENERATE again over a grid of the same size.
void BM_GenerateRasch5000x50AgainInTheGrid(benchmark::State& state)
{
    DefineFiftyItems();
    window->GenButClick();
    for (auto _ : state) window->GenButClick();
}
BENCHMARK(BM_GenerateRasch5000x50AgainInTheGrid)->Unit(benchmark::kMillisecond);

void BM_SimulateRasch5000x50(benchmark::State& state)
{
    kv::TRaschSimSettings s;
    s.Cases = 5000;
    for (const long double b : kv::ProposeLocations(kv::LocationsEquidistant, 50, 2.0L)) s.Items.push_back({b, 1, 0, 0, 0});
    kv::SetRandSeed(1);
    for (auto _ : state) kv::SimulateRasch(kv::AnalysisData, s);
}
BENCHMARK(BM_SimulateRasch5000x50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    kv::snapshot::TSilentPrompts prompts;
    kv::TSystemClock clock;
    kv::snapshot::TFixedScreen screen;
    kv::snapshot::TQuietBeeper beeper;
    kv::TMainForm form(0, kv::TServices{&prompts, &clock, &screen, &beeper}, kv::AnalysisData);
    window = &form;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window = nullptr;
    return 0;
}
