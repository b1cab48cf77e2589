// Loading a 5000 x 70 data set through the window, offscreen: an SPSS file with every case
// shown in the grid, READ of a text file into the record and the grid, and the text tokenizer
// with its conversion alone. Aims: under 0.5 s, 0.5 s and 30 ms.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include "app_bench_window.h"
#include "appglobals.h"
#include "mainform.h"
#include "text_data.h"

namespace {

constexpr std::int32_t Cases = 5000;
constexpr std::int32_t Variables = 70;

// One offscreen window over a scratch folder holding the two data files.
struct TBench {
    TBench() : form(&kvbench::BenchWindow(100, true))
    {
        kv::HistoryFileName = Path("kv.hst");

        kv::TSPSSDataFile f;
        f.FileName = Path("data.sav");
        f.OpenInMode(kv::fmOpenWrite);
        for (std::int32_t i = 1; i <= Variables; ++i) f.CreateVariable("v" + std::to_string(i), "", false, 8);
        f.CommitHeader();
        std::uint32_t seed = 1;
        for (std::int32_t r = 0; r < Cases; ++r) {
            for (std::int32_t i = 0; i < Variables; ++i) {
                seed = seed * 134775813u + 1u;
                const double value = seed >> 31;
                f.Variables[i].ValueNumeric = value;
                text += value != 0 ? "1 " : "0 ";
            }
            f.Post();
            text += "\r\n";
        }
        f.Close();
        QFile out(QString::fromStdString(Path("data.dat")));
        out.open(QIODevice::WriteOnly);
        out.write(text.data(), static_cast<qint64>(text.size()));
    }
    std::string Path(const char* name) const { return QDir(dir.path()).filePath(QLatin1String(name)).toStdString(); }

    kv::TMainForm* form;
    QTemporaryDir dir;
    std::string text;
};

TBench& Bench()
{
    static TBench bench;
    return bench;
}

// The first load of a process also takes the memory of the grid's items (some 80 MB with the
// parsed file) from the system; on a virtual machine whose page faults are slow that adds up to
// a second. One load before the timing leaves that out: it measures the load itself.
void BM_LoadSpssFileShowingAllCases(benchmark::State& state)
{
    TBench& b = Bench();
    b.form->Controls().As<QComboBox>("nprevbox")->setCurrentIndex(0);
    if (!b.form->LoadDataFile(b.Path("data.sav"), 1, false)) state.SkipWithError("the load failed");
    for (auto _ : state) {
        const bool loaded = b.form->LoadDataFile(b.Path("data.sav"), 1, false);
        if (!loaded) state.SkipWithError("the load failed");
    }
}
BENCHMARK(BM_LoadSpssFileShowingAllCases)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadTextFileIntoTheGrid(benchmark::State& state)
{
    TBench& b = Bench();
    for (auto _ : state) {
        // READ follows a preview, which leaves a grid without cells.
        state.PauseTiming();
        const bool previewed = b.form->LoadDataFile(b.Path("data.dat"), 2, false);
        state.ResumeTiming();
        if (!previewed) state.SkipWithError("the preview failed");
        b.form->ASCIIReadButClick();
    }
    if (kv::AnalysisData.CaseCount != Cases || kv::AnalysisData.VariableCount != Variables)
        state.SkipWithError("wrong counts");
}
BENCHMARK(BM_ReadTextFileIntoTheGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewTextFile(benchmark::State& state)
{
    TBench& b = Bench();
    for (auto _ : state) b.form->LoadDataFile(b.Path("data.dat"), 2, false);
}
BENCHMARK(BM_PreviewTextFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TokenizeAndConvert(benchmark::State& state)
{
    const std::string& text = Bench().text;
    const kv::TSeparatorSet separators = kv::AsciiSeparatorSet();
    for (auto _ : state) {
        const kv::TTextValues values = kv::ReadTextValues(text, separators, false, true, Cases, Variables);
        benchmark::DoNotOptimize(values.Values.data());
    }
}
BENCHMARK(BM_TokenizeAndConvert)->Unit(benchmark::kMillisecond);

}  // namespace
