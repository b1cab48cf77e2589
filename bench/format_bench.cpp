// Every number of a listing goes through FormatExt; option boxes go through ParseFloat.
#include <benchmark/benchmark.h>

#include <array>

#include "rm_format.h"

namespace {

// Times single calls that turn numbers into text or text into a number, one benchmark for each
// kind of input, handing the results to DoNotOptimize so that the calls are not dropped as unused.
void BM_FormatExtTypical(benchmark::State& state)
{
    const std::array<long double, 8> values{0.5L, -1.2345678L, 12.75L, 0.000123L,
                                            -3.14159265358979L, 987.654321L, 1e-12L, 42.0L};
    std::size_t i = 0;
    for (auto _ : state) {
        // Masking with 7 wraps the index over the eight values: i = 8 reads values[0] again.
        benchmark::DoNotOptimize(kv::FormatExt(values[i++ & 7], 10, 3));
    }
}
BENCHMARK(BM_FormatExtTypical);

void BM_FormatExtLarge(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(kv::FormatExt(123456789012345678901234.5L, 30, 2));
}
BENCHMARK(BM_FormatExtLarge);

void BM_FormatExtExponentForm(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(kv::FormatExt(1.5e300L, 16, 2));
}
BENCHMARK(BM_FormatExtExponentForm);

void BM_FormatInt(benchmark::State& state)
{
    std::int64_t v = 0;
    // The mask keeps the argument within 0 to 4095, so its length varies from one to four digits.
    for (auto _ : state) benchmark::DoNotOptimize(kv::FormatInt(6, v++ & 4095));
}
BENCHMARK(BM_FormatInt);

void BM_ParseFloat(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(kv::ParseFloat(" 0.001 "));
}
BENCHMARK(BM_ParseFloat);

}  // namespace
