// A whole run through the window at 5000 observations and 50 items with the default options
// (the model-fit block and the median split included), beside the estimation calls it makes,
// called directly on the same record and panes; a run with the Martin-L\u00f6f test of two halves
// beside the same calls and the two part estimations; and the
// same run from a .sav file of 51 numeric variables beside its text copy in the data store (and
// beside runs that parse the file every time, as when the window keeps no read), and the loading
// step of each alone.
// The run should cost at most 10% (or 5 ms) more than the direct calls, and the run from the
// .sav file at most 10% more than the run from the store.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <thread>

#include "mainform.h"
#include "appglobals.h"
#include "file_identity.h"
#include "rm_chisample.h"
#include "rm_cml.h"
#include "rm_itemfit.h"
#include "rm_listing.h"
#include "rm_lrt.h"
#include "rm_marginals.h"
#include "rm_modelfit.h"
#include "rm_prepare.h"
#include "rm_split.h"
#include "spssio.h"
#include "rm_vector.h"
#include "tests/cml_testdata.h"

namespace {

using namespace kv;

constexpr int Items = 50;
constexpr int Variables = 51;  // the items and one variable that is not analysed
constexpr int Cases = 5000;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "run_bench";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    kv::spssSetReaderPath(KV_SAV_READER_PATH);
    return app;
}

// A benchmark asks nothing: a question or message means the run was refused.
class TSilentPrompts : public IPromptService {
public:
    int Count = 0;
    void ShowMessage(const std::string&) override { ++Count; }
    bool AskYesNo(const std::string&) override { return ++Count, false; }
    bool ShowFileDialog(TFileDialogKind, TFileDialogSettings&) override { return ++Count, false; }
    bool ChooseColour(QColor&) override { return ++Count, false; }
    bool ChooseFont(QFont&) override { return ++Count, false; }
};

class TBenchScreen : public IScreenInfo {
public:
    QSize ScreenSize() const override { return {1280, 1024}; }
};

class TNoBeep : public IBeeper {
public:
    void Beep() override {}
};

// The window with the simulated data set in the record's store and the first 50 variables
// checked, as after reading its text copy; "Replace listing" keeps the listing from growing.
struct TBenchWindow {
    TSilentPrompts Prompts;
    TSystemClock Clock;
    TBenchScreen Screen;
    TNoBeep Beeper;
    std::unique_ptr<TMainForm> Form;

    TBenchWindow()
    {
        App();
        Form = std::make_unique<TMainForm>(100, TServices{&Prompts, &Clock, &Screen, &Beeper}, AnalysisData);
        const kvtest::Responses rows = kvtest::Simulate(kvtest::Bench50());
        TRMData& d = AnalysisData;
        d.DataSource = 2;
        d.DataFileName = "bench.dat";
        d.VariableCount = Variables;
        d.CaseCount = Cases;
        d.DataValues = CheckedVector<CheckedVector<long double>>(Cases + 1, CheckedVector<long double>(Variables + 1));
        d.VariableNames = CheckedVector<std::string>(Variables + 1);
        d.VariableLabels = CheckedVector<std::string>(Variables + 1);
        for (int v = 1; v <= Variables; ++v) d.VariableNames[v] = "v" + std::to_string(v);
        for (int c = 1; c <= Cases; ++c) {
            for (int v = 1; v <= Items; ++v)
                d.DataValues[c][v] = rows[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(v - 1)];
            d.DataValues[c][Variables] = c % 3;
        }
        auto* items = Form->Controls().As<QListWidget>("usevarlist");
        auto* criteria = Form->Controls().As<QListWidget>("LRCritList");
        for (int v = 1; v <= Variables; ++v) {
            AddCheckItem(items, d.VariableNames[v], v <= Items);
            AddCheckItem(criteria, d.VariableNames[v], false);
        }
        Form->Controls().As<QAbstractButton>("opt_lst_rep")->setChecked(true);
    }

    void Run() { Form->RunButClick(Form->Controls().Widget("RunBut")); }
};

// The store's data set as a .sav file that the window's SPSS component names.
void WriteSav(TBenchWindow& w, const std::string& path)
{
    TRMData& d = AnalysisData;
    TSPSSDataFile file;
    file.FileName = path;
    file.OpenInMode(fmOpenWrite);
    for (int v = 1; v <= Variables; ++v) file.CreateVariable(d.VariableNames[v], "", false, 0);
    file.CommitHeader();
    for (int c = 1; c <= Cases; ++c) {
        for (int v = 1; v <= Variables; ++v) file.Variables[v - 1].ValueNumeric = static_cast<double>(d.DataValues[c][v]);
        file.Post();
    }
    file.Close();
    w.Form->SPSSData.FileName = path;
    d.DataSource = 1;
    // Loaded a moment before RUN is pressed, as a user loads it (a file that changed just now is
    // never kept): the loader's read is the one the runs find kept.
    TFileIdentity identity;
    if (ReadFileIdentity(path, identity))
        while (!IdentitySettledNow(identity)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    w.Form->SPSSData.OpenInMode(fmOpenRead);
    w.Form->SPSSData.Close();
}

void Check(benchmark::State& state, const TBenchWindow& w)
{
    if (w.Prompts.Count > 0) state.SkipWithError("the run was refused");
    if (!AnalysisData.CmlOk[0]) state.SkipWithError("CML failed");
}

void BM_RunFromStore(benchmark::State& state)
{
    TBenchWindow w;
    for (auto _ : state) w.Run();
    Check(state, w);
}

void BM_RunFromSav(benchmark::State& state)
{
    TBenchWindow w;
    QTemporaryDir dir;
    WriteSav(w, (dir.path() + QStringLiteral("/bench.sav")).toStdString());
    for (auto _ : state) w.Run();
    Check(state, w);
}

// The same with every run parsing the file again in the reader program, as when nothing is kept.
void BM_RunFromSavParsed(benchmark::State& state)
{
    TBenchWindow w;
    w.Form->SPSSData.KeepLastRead = false;
    QTemporaryDir dir;
    WriteSav(w, (dir.path() + QStringLiteral("/bench.sav")).toStdString());
    for (auto _ : state) w.Run();
    Check(state, w);
}

// The loading step alone, the part of a run in which the two sources differ: the taken columns
// from the .sav file, served from the window's last read of the unchanged file or parsed again
// in the reader program, and from the store.
void LoadRepeatedly(benchmark::State& state, TBenchWindow& w, std::int32_t source)
{
    for (auto _ : state)
        if (!w.Form->LoadAnalysisData(source)) state.SkipWithError("the load failed");
}

void BM_LoadFromStore(benchmark::State& state)
{
    TBenchWindow w;
    LoadRepeatedly(state, w, 2);
}

void BM_LoadFromSav(benchmark::State& state)
{
    TBenchWindow w;
    QTemporaryDir dir;
    WriteSav(w, (dir.path() + QStringLiteral("/bench.sav")).toStdString());
    LoadRepeatedly(state, w, 1);
}

void BM_LoadFromSavParsed(benchmark::State& state)
{
    TBenchWindow w;
    w.Form->SPSSData.KeepLastRead = false;
    QTemporaryDir dir;
    WriteSav(w, (dir.path() + QStringLiteral("/bench.sav")).toStdString());
    LoadRepeatedly(state, w, 1);
}

// The whole-sample estimation of a default run, called directly.
void EstimateDirect(const TRecodeList& recodeToZero, const TRecodeList& recodeToOne)
{
    TRMData& d = AnalysisData;
    ListingOf(d).Clear();
    ClearAnalysisResults(d);
    d.ItemCount = Items;
    d.RecodeToZero = recodeToZero;
    d.RecodeToOne = recodeToOne;
    for (int c = 1; c <= Cases; ++c) {
        TDataRow& row = d.RawData[c];
        row[0] = 1.0L;
        for (int v = 1; v <= Items; ++v) row[v] = d.DataValues[c][v];
    }
    PrepareData(d, MissingDeleteObservation, 0.5L);
    std::int32_t count1 = 0;
    std::int32_t count2 = 0;
    long double value1 = 0;
    long double value2 = 0;
    SplitForLRT(d, SplitNone, false, 0.0L, count1, count2, value1, value2);
    ComputeMarginals(d, 0);
    std::int32_t n = 0;
    std::int32_t iterations = 0;
    long double logL = 0;
    d.CmlOk[0] = EstimateCML(d, 0, GammaSummationCode, false, n, iterations, logL);
    ListResults(d);
    SimulateChiSquareSample(d, Items - 1, 5000);
}

// The model-fit block and the median split of a default run, called directly.
void FitAndMedianSplitDirect()
{
    TRMData& d = AnalysisData;
    ComputeInfoCriteria(d);
    ItemFitStatistics(d, false, true, true);
    std::vector<long double> p(Items, 0.0L);
    p[0] = Items - 1;
    for (int r = 1; r <= Items - 1; ++r) p[static_cast<std::size_t>(r)] = d.ScoreProportion[r][0];
    const std::int32_t median = MedianIndex(TExtVector(p.data(), Items));
    std::int32_t count1 = 0;
    std::int32_t count2 = 0;
    long double value1 = 0;
    long double value2 = 0;
    SplitForLRT(d, SplitByScore, true, median, count1, count2, value1, value2);
    RunLRT(d, 1, GammaSummationCode, false, LrtSettings, "median split", ListingOf(d));
}

// What the run calls of the estimation, with the arguments of a default run.
void BM_EstimationCallsDirect(benchmark::State& state)
{
    TBenchWindow w;
    w.Run();
    const TRecodeList recodeToZero = AnalysisData.RecodeToZero;
    const TRecodeList recodeToOne = AnalysisData.RecodeToOne;
    for (auto _ : state) {
        EstimateDirect(recodeToZero, recodeToOne);
        FitAndMedianSplitDirect();
    }
    Check(state, w);
}

// A default run with the Martin-L\u00f6f test of two halves of the items, beside the same calls
// with the test's two part estimations made directly on the halves.
void MartinLofHalves(TBenchWindow& w)
{
    auto* items = w.Form->Controls().As<QListWidget>("usevarlist");
    for (const char* name : {"MLCritList1", "MLCritList2"}) {
        auto* list = w.Form->Controls().As<QListWidget>(name);
        list->clear();
        for (int v = 0; v < Items; ++v)
            AddCheckItem(list, Ss(items->item(v)->text()), (v < Items / 2) == (std::string(name) == "MLCritList1"));
    }
    w.Form->Controls().As<QAbstractButton>("opt_mlt")->setChecked(true);
    w.Form->Controls().As<QAbstractButton>("opt_mlt_list")->setChecked(true);
}

void BM_RunWithMartinLof(benchmark::State& state)
{
    TBenchWindow w;
    MartinLofHalves(w);
    for (auto _ : state) w.Run();
    Check(state, w);
}

void BM_MartinLofPartsDirect(benchmark::State& state)
{
    TBenchWindow w;
    w.Run();
    const TRecodeList recodeToZero = AnalysisData.RecodeToZero;
    const TRecodeList recodeToOne = AnalysisData.RecodeToOne;
    TRMData& d = AnalysisData;
    for (auto _ : state) {
        EstimateDirect(recodeToZero, recodeToOne);
        FitAndMedianSplitDirect();
        const auto saved = std::make_unique<TDataMatrix>(d.Data);
        for (std::int32_t g = 1; g <= 2; ++g) {
            for (int c = 1; c <= Cases; ++c)
                for (int i = 1; i <= Items / 2; ++i) d.Data[c][i] = (*saved)[c][i + (g - 1) * Items / 2];
            d.ItemCount = Items / 2;
            for (int c = 1; c <= Cases; ++c) d.GroupCode[c] = g;
            std::int32_t n = 0;
            std::int32_t iterations = 0;
            long double logL = 0;
            EstimateCML(d, g, GammaSummationCode, false, n, iterations, logL);
        }
        d.Data = *saved;
        d.ItemCount = Items;
    }
    Check(state, w);
}

BENCHMARK(BM_EstimationCallsDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFromStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFromSav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFromSavParsed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromSav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromSavParsed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MartinLofPartsDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunWithMartinLof)->Unit(benchmark::kMillisecond);

}  // namespace
