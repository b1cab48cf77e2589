// The parametric bootstrap of one likelihood-ratio test at the size limits (5000 observations,
// 50 items, a random split): whole bootstraps by sample count and thread count, and the
// generation of one data set with the per-slot tables against the recomputation for every row.
// Arguments of BM_Bootstrap: samples, threads (0 = one per core).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "tests/cml_testdata.h"
#include "kv_random.h"
#include "kv_text.h"
#include "rm_bootstrap.h"
#include "rm_cml.h"
#include "rm_lrt.h"
#include "rm_marginals.h"
#include "rm_record.h"
#include "rm_split.h"

namespace {

struct TBench {
    std::unique_ptr<kv::TRMData> data = std::make_unique<kv::TRMData>();
    kv::MemoryTextPane listing;
    kv::MemoryTextPane log;
    kv::MemoryTextPane memo;
    kv::TLrtSettings settings{};

    TBench()
    {
        kv::ClearAnalysisResults(*data);
        data->ListingMemo = &listing;
        data->LogMemo = &log;
        data->MaxIterations = 750;
        data->ConvergenceCriterion = 0.00001L;
        data->GammaPrecision = 0.01L;
        data->Title = "bench";
        kvtest::LoadResponses(*data, kvtest::Simulate(kvtest::Bench50()));
        std::int32_t c1 = 0, c2 = 0, n = 0, it = 0;
        long double x1 = 0, x2 = 0, L = 0;
        data->CmlOk[0] = kv::EstimateCML(*data, 0, kv::GammaSummationCode, false, n, it, L);
        kv::SetRandSeed(20261212u);
        kv::SplitForLRT(*data, kv::SplitRandom, false, 0.0L, c1, c2, x1, x2);
        kv::RunLRT(*data, 1, kv::GammaSummationCode, false, settings, "Random 1", memo);
        settings.H0 = true;
        settings.H1 = true;
        settings.Variance = 1;
    }
};

TBench& Bench()
{
    static TBench bench;
    return bench;
}

void BM_Bootstrap(benchmark::State& state)
{
    TBench& b = Bench();
    const auto folder = std::filesystem::temp_directory_path() / "kv_bootstrap_bench";
    std::filesystem::create_directories(folder);
    kv::TBootstrapEnvironment env;
    env.Folder = folder.string();
    env.Threads = static_cast<std::int32_t>(state.range(1));
    b.settings.Samples = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        kv::SetRandSeed(1u);
        kv::TBootResult R{};
        kv::BootstrapLRT(*b.data, 1, b.settings, b.data->LrtChiSquare, R, env);
        benchmark::DoNotOptimize(R);
    }
    std::filesystem::remove_all(folder);
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void Generate(benchmark::State& state, kv::TBootMethod method, bool perRow)
{
    TBench& b = Bench();
    const kv::TBootGenerator generator(*b.data, b.settings, perRow);
    auto work = std::make_unique<kv::TGammaTable>();
    auto set = std::make_unique<kv::TBootSet>();
    kv::TBootRandom random{1u};
    for (auto _ : state) {
        generator.Generate(method, true, random, *set, *work);
        benchmark::DoNotOptimize(set->T[0][1]);
    }
}

void BM_GenerateFixedTables(benchmark::State& state) { Generate(state, kv::TBootMethod::Fixed, false); }
void BM_GenerateFixedPerRow(benchmark::State& state) { Generate(state, kv::TBootMethod::Fixed, true); }
void BM_GenerateFree(benchmark::State& state) { Generate(state, kv::TBootMethod::Free, false); }
void BM_GenerateNormal(benchmark::State& state) { Generate(state, kv::TBootMethod::Normal, false); }

// The speed-up of a bootstrap on several threads against the machine's own ceiling: the same
// sample work (generate and estimate six data sets) run by every thread on its own, with nothing
// shared and nothing committed. Arguments: samples of the bootstrap, threads. Counters: the two
// speed-ups over one thread and their ratio ("efficiency", 1 = as good as the ceiling).
double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The processor time of the whole process (all its threads) so far, in seconds.
double ProcessSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Wall and processor seconds of one timed piece of work.
struct TTimes {
    double wall = 0;
    double cpu = 0;
};

template <class Work>
TTimes Timed(Work work)
{
    const double c0 = ProcessSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return {Seconds(std::chrono::steady_clock::now() - t0), ProcessSeconds() - c0};
}

TTimes TimeBootstrap(TBench& b, std::int32_t samples, std::int32_t threads)
{
    const auto folder = std::filesystem::temp_directory_path() / "kv_bootstrap_bench";
    std::filesystem::create_directories(folder);
    kv::TBootstrapEnvironment env;
    env.Folder = folder.string();
    env.Threads = threads;
    b.settings.Samples = samples;
    kv::SetRandSeed(1u);
    kv::TBootResult R{};
    const TTimes times = Timed([&] { kv::BootstrapLRT(*b.data, 1, b.settings, b.data->LrtChiSquare, R, env); });
    std::filesystem::remove_all(folder);
    return times;
}

// Every thread generates and estimates `perThread` samples of the six sets on its own.
TTimes TimeReference(TBench& b, std::int32_t perThread, std::int32_t threads)
{
    const kv::TBootGenerator generator(*b.data, b.settings);
    return Timed([&] {
        std::vector<std::jthread> pool;
        for (std::int32_t w = 0; w < threads; ++w)
            pool.emplace_back([&b, &generator, perThread, w]() {
                auto work = std::make_unique<kv::TGammaTable>();
                auto set = std::make_unique<kv::TBootSet>();
                kv::TBootRandom random{static_cast<std::uint32_t>(1000 + w)};
                for (std::int32_t s = 0; s < perThread; ++s)
                    for (const kv::TBootMethod method : {kv::TBootMethod::Fixed, kv::TBootMethod::Free, kv::TBootMethod::Normal})
                        for (const bool h1 : {false, true}) {
                            generator.Generate(method, h1, random, *set, *work);
                            benchmark::DoNotOptimize(kv::BootstrapSampleLRT(*b.data, *work, set->T, set->X));
                        }
            });
    });
}

void BM_BootstrapAgainstParallelReference(benchmark::State& state)
{
    TBench& b = Bench();
    const auto samples = static_cast<std::int32_t>(state.range(0));
    const auto threads = static_cast<std::int32_t>(state.range(1));
    const std::int32_t perThread = std::max(1, samples / threads);
    for (auto _ : state) {
        const TTimes boot1 = TimeBootstrap(b, samples, 1);
        const TTimes bootN = TimeBootstrap(b, samples, threads);
        const TTimes ref1 = TimeReference(b, perThread, 1);
        const TTimes refN = TimeReference(b, perThread, threads);
        const double bootSpeedup = boot1.wall / bootN.wall;
        const double refSpeedup = threads * ref1.wall / refN.wall;
        state.counters["boot_1_s"] = boot1.wall;
        state.counters["boot_n_s"] = bootN.wall;
        // Processor seconds of all threads: equal to the one-thread figure where running on
        // several threads costs nothing beyond the work itself.
        state.counters["boot_1_cpu_s"] = boot1.cpu;
        state.counters["boot_n_cpu_s"] = bootN.cpu;
        state.counters["ref_1_cpu_s"] = ref1.cpu * threads;
        state.counters["ref_n_cpu_s"] = refN.cpu;
        state.counters["boot_speedup"] = bootSpeedup;
        state.counters["ref_speedup"] = refSpeedup;
        state.counters["efficiency"] = bootSpeedup / refSpeedup;
    }
}
BENCHMARK(BM_BootstrapAgainstParallelReference)->Args({32, 2})->Args({32, 4})->Args({32, 8})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK(BM_GenerateFixedTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateFixedPerRow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GenerateFree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bootstrap)
    ->Args({16, 1})
    ->Args({16, 2})
    ->Args({16, 4})
    ->Args({16, 8})
    ->Args({64, 8})
    ->Args({1000, 8})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
