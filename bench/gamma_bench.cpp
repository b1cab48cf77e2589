// Elementary symmetric functions as the CML iteration and the bootstrap call them: summation
// (code 2) over 50 items with spread difficulties.
#include <benchmark/benchmark.h>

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

}  // namespace
