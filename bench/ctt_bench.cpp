// The classical test statistics of a run at the limits of the record: 5000 rows of 50 items,
// every table chosen, listing included.
#include <benchmark/benchmark.h>

#include <memory>

#include "kv_random.h"
#include "rm_ctt.h"

namespace {

constexpr std::int32_t Rows = 5000;
constexpr std::int32_t Items = 50;

void BM_ClassicalBlock(benchmark::State& state)
{
    auto data = std::make_unique<kv::TRMData>();
    kv::MemoryTextPane listing;
    kv::TRMData& d = *data;
    d.ListingMemo = &listing;
    d.ItemCount = Items;
    d.ObservationCount = Rows;
    kv::SetRandSeed(2026u);
    for (std::int32_t v = 1; v <= Rows; ++v)
        for (std::int32_t i = 1; i <= Items; ++i) d.Data[v][i] = static_cast<long double>(kv::RandomBelow(2));
    kv::TCttOptions options;
    options.Covariances = true;
    options.FullMatrices = true;
    for (auto _ : state) {
        listing.Clear();
        kv::ListClassicalStatistics(d, options);
        benchmark::DoNotOptimize(d.CttCorrelation[1][2]);
    }
}
BENCHMARK(BM_ClassicalBlock)->Unit(benchmark::kMillisecond);

}  // namespace
