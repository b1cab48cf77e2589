// One latent class count at the limits of the record: 5000 distinct patterns of 50 items, 12
// classes, 48 starting sets of 40 iterations (of the 500 allowed) and a short final run, on 1 to
// 8 threads. The output is the same whatever the thread count; only the time differs.
#include <benchmark/benchmark.h>

#include <memory>

#include "kv_random.h"
#include "rm_lca.h"
#include "rm_marginals.h"
#include "rm_patterns.h"

namespace {

constexpr std::int32_t Rows = 5000;
constexpr std::int32_t Items = 50;
constexpr std::int32_t StartSets = 48;

struct TSample {
    std::unique_ptr<kv::TRMData> data = std::make_unique<kv::TRMData>();
    kv::MemoryTextPane listing;
    kv::MemoryTextPane log;
    std::unique_ptr<kv::TLcaParameterSet> reference = std::make_unique<kv::TLcaParameterSet>();
    std::unique_ptr<kv::TLcaParameterSet> result = std::make_unique<kv::TLcaParameterSet>();

    TSample()
    {
        kv::TRMData& d = *data;
        d.ListingMemo = &listing;
        d.LogMemo = &log;
        d.ItemCount = Items;
        d.ObservationCount = Rows;
        d.Data[0][0] = Items;
        kv::SetRandSeed(2026u);
        for (std::int32_t i = 1; i <= Items; ++i) d.Data[0][i] = Rows;
        for (std::int32_t v = 1; v <= Rows; ++v)
            for (std::int32_t i = 1; i <= Items; ++i) d.Data[v][i] = static_cast<long double>(kv::RandomBelow(2));
        kv::ComputeMarginals(d, 0);
        kv::AnalysePatterns(d, d.Data, false, false, false);
    }
};

void BM_LcaTwelveClasses(benchmark::State& state)
{
    TSample s;
    const auto threads = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        s.listing.Clear();
        kv::SetRandSeed(7u);
        const bool ok = kv::RunLCA(*s.data, s.data->Data, -1, 12, StartSets, 40, 1, 20, 0.0001L, *s.reference,
                                   kv::TLcaOptions{}, *s.result, threads);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["patterns"] = static_cast<double>(s.data->PatternCount);
    state.counters["sets"] = StartSets;
}
BENCHMARK(BM_LcaTwelveClasses)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
