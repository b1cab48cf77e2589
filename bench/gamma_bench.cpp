// Elementary symmetric functions as the CML iteration and the bootstrap call them: summation
// (code 2) over 50 items with spread difficulties, and beside it, interleaved in one loop, the
// same leave-one-out recurrences written as a plain double-precision loop. The counter "ratio"
// is the time of the 80-bit table over the time of the double loop, measured in the same run so
// that the load of a shared machine cancels.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>

#include "rm_gamm.h"

namespace {

kv::TParamVector SpreadParameters(int k)
{
    kv::TParamVector eps{};
    eps[0] = k;
    for (int i = 1; i <= k; ++i) eps[i] = std::exp(3.0L - 6.0L * (i - 1) / (k - 1));
    return eps;
}

void BM_ComputeGammaSummation(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    const kv::TParamVector eps = SpreadParameters(k);
    auto table = std::make_unique<kv::TGammaTable>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(kv::ComputeGamma(*table, eps, kv::GammaSummationCode, 0.0001L));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComputeGammaSummation)->Arg(50)->Arg(20);

// The reference: prefix rows of the scheme, then for every left-out item v the rows v..k with
// item v counted as 0, one row at a time, in double precision.
using TRow = std::array<double, 51>;

void StepDouble(const TRow& prev, TRow& cur, int n, double e)
{
    cur[0] = 1;
    for (int r = 1; r <= n - 1; ++r) cur[r] = e * prev[r - 1] + prev[r];
    cur[n] = prev[n - 1] * e;
}

void LeaveOneOutDouble(const double* eps, int k, std::array<TRow, 51>& table)
{
    static std::array<TRow, 51> rows;
    rows[0][0] = 1;
    for (int n = 1; n <= k; ++n) StepDouble(rows[n - 1], rows[n], n, eps[n]);
    table[0] = rows[k];
    TRow a{};
    TRow b{};
    for (int v = 1; v <= k; ++v) {
        const TRow* in = &rows[v - 1];
        TRow* out = &a;
        for (int n = v; n <= k; ++n) {
            StepDouble(*in, *out, n, n == v ? 0.0 : eps[n]);
            in = out;
            out = out == &a ? &b : &a;
        }
        table[v] = *in;
    }
}

void BM_SummationAgainstDoubleLoop(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    const kv::TParamVector eps = SpreadParameters(k);
    std::array<double, 51> epsDouble{};
    for (int i = 1; i <= k; ++i) epsDouble[static_cast<std::size_t>(i)] = static_cast<double>(eps[i]);
    auto table = std::make_unique<kv::TGammaTable>();
    auto doubleTable = std::make_unique<std::array<TRow, 51>>();
    using Clock = std::chrono::steady_clock;
    Clock::duration extended{};
    Clock::duration plain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(kv::ComputeGamma(*table, eps, kv::GammaSummationCode, 0.0001L));
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        LeaveOneOutDouble(epsDouble.data(), k, *doubleTable);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        extended += t1 - t0;
        plain += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["extended_us"] = std::chrono::duration<double, std::micro>(extended).count() / n;
    state.counters["double_us"] = std::chrono::duration<double, std::micro>(plain).count() / n;
    state.counters["ratio"] = static_cast<double>(extended.count()) / static_cast<double>(plain.count());
}
BENCHMARK(BM_SummationAgainstDoubleLoop)->Arg(50);

}  // namespace
