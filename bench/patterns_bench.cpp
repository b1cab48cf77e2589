// Counting the response patterns of a full sample: 5000 rows of 50 items. The two data sets are
// the extremes of the index: every row a new pattern, and a few patterns repeated throughout.
#include <benchmark/benchmark.h>

#include <memory>

#include "kv_random.h"
#include "rm_patterns.h"

namespace {

constexpr std::int32_t Rows = 5000;
constexpr std::int32_t Items = 50;

// varyingItems items answered at random, the others all 1.
std::unique_ptr<kv::TRMData> MakeSample(std::int32_t varyingItems)
{
    auto data = std::make_unique<kv::TRMData>();
    data->ItemCount = Items;
    data->ObservationCount = Rows;
    kv::SetRandSeed(12345u);
    for (std::int32_t v = 1; v <= Rows; ++v)
        for (std::int32_t i = 1; i <= Items; ++i)
            data->Data[v][i] = i <= varyingItems ? static_cast<long double>(kv::RandomBelow(2)) : 1.0L;
    return data;
}

void CountPatterns(benchmark::State& state, std::int32_t varyingItems)
{
    auto data = MakeSample(varyingItems);
    for (auto _ : state) {
        kv::AnalysePatterns(*data, data->Data, false, false, false);
        benchmark::DoNotOptimize(data->PatternCount);
    }
    state.counters["patterns"] = static_cast<double>(data->PatternCount);
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_PatternsAllDistinct(benchmark::State& state) { CountPatterns(state, Items); }
BENCHMARK(BM_PatternsAllDistinct)->Unit(benchmark::kMillisecond);

void BM_PatternsFewRepeated(benchmark::State& state) { CountPatterns(state, 4); }
BENCHMARK(BM_PatternsFewRepeated)->Unit(benchmark::kMillisecond);

}  // namespace
