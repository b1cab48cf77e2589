// A whole CML estimation of the full sample (items, ML and WLE person parameters, information) at
// 5000 observations and 50 items with the default options. For scale (oracles/cml_timing.R on the
// same data): psychotools' raschmodel takes 0.3 to 0.4 s for the items alone, 1.2 s with
// personpar, and eRm's RM about 2 to 3 s.
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/cml_testdata.h"
#include "kv_text.h"
#include "rm_cml.h"
#include "rm_gamm.h"
#include "rm_record.h"

namespace {

void EstimateWholeSample(benchmark::State& state, std::int32_t gammaCode)
{
    auto data = std::make_unique<kv::TRMData>();
    kv::MemoryTextPane listing;
    kv::MemoryTextPane log;
    kv::ClearAnalysisResults(*data);
    data->ListingMemo = &listing;
    data->LogMemo = &log;
    kvtest::LoadResponses(*data, kvtest::Simulate(kvtest::Bench50()));
    std::int32_t n = 0;
    std::int32_t iterations = 0;
    long double logL = 0;
    for (auto _ : state) {
        listing.Clear();
        const bool ok = kv::EstimateCML(*data, 0, gammaCode, false, n, iterations, logL);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(logL);
    }
    state.counters["item_iterations"] = iterations;
}

void BM_CmlSummation(benchmark::State& state) { EstimateWholeSample(state, kv::GammaSummationCode); }
void BM_CmlAuto(benchmark::State& state) { EstimateWholeSample(state, kv::GammaAuto); }

BENCHMARK(BM_CmlSummation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmlAuto)->Unit(benchmark::kMillisecond);

}  // namespace
