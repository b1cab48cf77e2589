// Item and person fit on a record at the size limits (5000 observations, 50 items): the fit block
// runs once per analysis, with the casewise listing and, in developer mode, the R code of 2 x 5000
// rows; and the two fit routines beside the CML estimation they follow.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

#include "tests/cml_testdata.h"
#include "kv_random.h"
#include "kv_text.h"
#include "rm_cml.h"
#include "rm_itemfit.h"
#include "rm_marginals.h"
#include "rm_personfit.h"
#include "rm_record.h"

namespace {

struct TFullRecord {
    std::unique_ptr<kv::TRMData> d = std::make_unique<kv::TRMData>();
    kv::MemoryTextPane lst;
    kv::MemoryTextPane log;

    TFullRecord()
    {
        constexpr std::int32_t k = 50;
        constexpr std::int32_t n = 5000;
        kv::ClearAnalysisResults(*d);
        d->ListingMemo = &lst;
        d->LogMemo = &log;
        d->ItemCount = k;
        d->ObservationCount = n;
        d->Data[0][0] = k;
        kv::SetRandSeed(20261212);
        for (std::int32_t i = 1; i <= k; ++i) {
            d->Data[0][i] = n;
            d->CmlSigma[i][0] = -2.5L + 5.0L * (i - 1) / (k - 1);
        }
        for (std::int32_t v = 1; v <= n; ++v) {
            const long double theta = kv::RandomNormal(0, 1.5L);
            for (std::int32_t i = 1; i <= k; ++i) {
                const long double p = 1 / (1 + std::exp(d->CmlSigma[i][0] - theta));
                d->Data[v][i] = kv::RandomUniform() < p ? 1 : 0;
            }
            d->GroupCode[v] = 0;
        }
        kv::ComputeMarginals(*d, 0);
        for (std::int32_t r = 1; r < k; ++r) d->CmlKsi[r][0] = std::log(r / static_cast<long double>(k - r));
    }
};

void BM_ItemFitStatistics(benchmark::State& state)
{
    TFullRecord rec;
    rec.d->EditionNumber = static_cast<std::int32_t>(state.range(0));
    const bool casewise = state.range(1) != 0;
    for (auto _ : state) {
        rec.lst.Clear();
        rec.log.Clear();
        benchmark::DoNotOptimize(kv::ItemFitStatistics(*rec.d, casewise, true, true));
    }
}
// (edition, casewise): the table alone, and the developer build with everything written.
BENCHMARK(BM_ItemFitStatistics)->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

// Item and person fit against the whole CML estimation they follow, on the CML benchmark's data
// and in one loop, so that the load of a shared machine cancels in the counter "fit_over_cml".
void BM_FitAgainstCml(benchmark::State& state)
{
    auto d = std::make_unique<kv::TRMData>();
    kv::MemoryTextPane lst;
    kv::MemoryTextPane log;
    kv::ClearAnalysisResults(*d);
    d->ListingMemo = &lst;
    d->LogMemo = &log;
    d->EditionNumber = 1;
    kvtest::LoadResponses(*d, kvtest::Simulate(kvtest::Bench50()));
    std::int32_t n = 0;
    std::int32_t iterations = 0;
    long double logL = 0;
    using Clock = std::chrono::steady_clock;
    Clock::duration cml{};
    Clock::duration fit{};
    for (auto _ : state) {
        lst.Clear();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(kv::EstimateCML(*d, 0, kv::GammaSummationCode, false, n, iterations, logL));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(kv::ItemFitStatistics(*d, false, true, true));
        benchmark::DoNotOptimize(kv::PersonFitIndex(*d, false));
        const auto t2 = Clock::now();
        cml += t1 - t0;
        fit += t2 - t1;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["cml_ms"] = std::chrono::duration<double, std::milli>(cml).count() / runs;
    state.counters["fit_ms"] = std::chrono::duration<double, std::milli>(fit).count() / runs;
    state.counters["fit_over_cml"] = static_cast<double>(fit.count()) / static_cast<double>(cml.count());
}
BENCHMARK(BM_FitAgainstCml)->Unit(benchmark::kMillisecond);

void BM_PersonFitIndex(benchmark::State& state)
{
    TFullRecord rec;
    for (auto _ : state) {
        rec.lst.Clear();
        benchmark::DoNotOptimize(kv::PersonFitIndex(*rec.d, state.range(0) != 0));
    }
}
BENCHMARK(BM_PersonFitIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
