// Elementary symmetric functions as the CML iteration and the bootstrap call them: summation
// (code 2, the program's default) and the automatic code (0: the difference scheme, accepted at the
// precision 0.01)
// over 50 items with spread difficulties, and beside each, interleaved in one loop, the same
// leave-one-out recurrences written as a plain double-precision loop. The counter "ratio" is the
// time of the 80-bit table over the time of the double loop, measured in the same run so that the
// load of a shared machine cancels.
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

// Both passes of the difference scheme, in double precision: upward to the middle, downward from
// the full products.
void DifferenceDouble(const double* eps, int k, std::array<TRow, 51>& h, TRow& g)
{
    const int m = k / 2;
    double sum = 0;
    for (int i = 1; i <= k; ++i) sum += eps[i];
    g[1] = sum;
    for (int i = 1; i <= k; ++i) h[0][i] = 1;
    for (int r = 2; r <= m + 1; ++r) {
        double acc = 0;
        for (int i = 1; i <= k; ++i) {
            h[r - 1][i] = g[r - 1] - eps[i] * h[r - 2][i];
            acc += eps[i] * h[r - 1][i];
        }
        g[r] = acc / r;
    }
    double before = 1;
    for (int i = 1; i <= k; ++i) {
        double without = before;
        for (int j = i + 1; j <= k; ++j) without *= eps[j];
        h[k - 1][i] = without;
        before *= eps[i];
    }
    g[k] = before;
    for (int s = k - 1; s >= m + 1; --s) {
        double acc = 0;
        for (int i = 1; i <= k; ++i) acc += h[s][i];
        g[s] = acc / (k - s);
        for (int i = 1; i <= k; ++i) h[s - 1][i] = (g[s] - h[s][i]) / eps[i];
    }
}

// The 80-bit table by `code` and its double reference, timed in alternation.
template <class Reference>
void AgainstDoubleLoop(benchmark::State& state, std::int32_t code, Reference&& reference)
{
    const int k = static_cast<int>(state.range(0));
    const kv::TParamVector eps = SpreadParameters(k);
    std::array<double, 51> epsDouble{};
    for (int i = 1; i <= k; ++i) epsDouble[static_cast<std::size_t>(i)] = static_cast<double>(eps[i]);
    auto table = std::make_unique<kv::TGammaTable>();
    using Clock = std::chrono::steady_clock;
    Clock::duration extended{};
    Clock::duration plain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(kv::ComputeGamma(*table, eps, code, 0.01L));
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        reference(epsDouble.data(), k);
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
void BM_SummationAgainstDoubleLoop(benchmark::State& state)
{
    auto doubleTable = std::make_unique<std::array<TRow, 51>>();
    AgainstDoubleLoop(state, kv::GammaSummationCode,
                      [&](const double* eps, int k) { LeaveOneOutDouble(eps, k, *doubleTable); });
}
BENCHMARK(BM_SummationAgainstDoubleLoop)->Arg(50);

void BM_AutoCodeAgainstDoubleLoop(benchmark::State& state)
{
    auto h = std::make_unique<std::array<TRow, 51>>();
    TRow g{};
    AgainstDoubleLoop(state, kv::GammaAuto, [&](const double* eps, int k) { DifferenceDouble(eps, k, *h, g); });
    // 1 when the difference scheme's table was accepted, 0 when summation had to follow it.
    auto table = std::make_unique<kv::TGammaTable>();
    state.counters["difference_accepted"] =
        kv::ComputeGamma(*table, SpreadParameters(static_cast<int>(state.range(0))), kv::GammaDifferenceCode, 0.01L);
}
BENCHMARK(BM_AutoCodeAgainstDoubleLoop)->Arg(50);

}  // namespace
