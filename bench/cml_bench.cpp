// A whole CML estimation of the full sample (items, ML and WLE person parameters, information) at
// 5000 observations and 50 items with the default options. For scale (oracles/cml_timing.R on the
// same data): psychotools' raschmodel takes 0.3 to 0.4 s for the items alone, 1.2 s with
// personpar, and eRm's RM about 2 to 3 s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "tests/cml_testdata.h"
#include "kv_text.h"
#include "rm_cml.h"
#include "rm_gamm.h"
#include "rm_marginals.h"
#include "rm_person.h"
#include "rm_record.h"

namespace {

// The record with the simulated 5000 x 50 responses and its own listing and log. It stays where
// it was made: the record points at the panes.
struct TBenchRecord {
    std::unique_ptr<kv::TRMData> data = std::make_unique<kv::TRMData>();
    kv::MemoryTextPane listing;
    kv::MemoryTextPane log;

    TBenchRecord()
    {
        kv::ClearAnalysisResults(*data);
        data->ListingMemo = &listing;
        data->LogMemo = &log;
        kvtest::LoadResponses(*data, kvtest::Simulate(kvtest::Bench50()));
    }
    TBenchRecord(const TBenchRecord&) = delete;
    TBenchRecord& operator=(const TBenchRecord&) = delete;
};

void EstimateWholeSample(benchmark::State& state, std::int32_t gammaCode)
{
    TBenchRecord record;
    kv::TRMData* const data = record.data.get();
    kv::MemoryTextPane& listing = record.listing;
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

// The one pass over the responses that every estimation starts with.
void BM_ComputeMarginals(benchmark::State& state)
{
    TBenchRecord record;
    for (auto _ : state) {
        const bool ok = kv::ComputeMarginals(*record.data, 0);
        benchmark::DoNotOptimize(ok);
    }
}

// For scale beside it: the same responses only read, their first eight bytes summed as integers.
void BM_ReadResponsesOnly(benchmark::State& state)
{
    TBenchRecord record;
    const kv::TRMData& data = *record.data;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::int32_t v = 1; v <= data.ObservationCount; ++v) {
            const long double* row = data.Data[v].data();
            for (std::int32_t i = 1; i <= data.ItemCount; ++i) {
                std::uint64_t bits = 0;
                std::memcpy(&bits, row + i, sizeof bits);
                sum += bits;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_ReadResponsesOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeMarginals)->Unit(benchmark::kMicrosecond);

// The person stages alone, at the item parameters that the estimation above ends with.
void PersonStage(benchmark::State& state, bool weighted)
{
    TBenchRecord record;
    kv::TRMData* const data = record.data.get();
    kv::MemoryTextPane& listing = record.listing;
    std::int32_t n = 0;
    std::int32_t iterations = 0;
    long double logL = 0;
    if (!kv::EstimateCML(*data, 0, kv::GammaAuto, false, n, iterations, logL)) state.SkipWithError("no estimate");
    kv::TParamVector eps{};
    eps[0] = data->ItemCount;
    for (std::int32_t i = 1; i <= data->ItemCount; ++i) eps[i] = data->CmlEps[i][0];
    kv::TScoreValues values{};
    for (auto _ : state) {
        listing.Clear();
        if (weighted)
            kv::PersonStageWLE(*data, eps, iterations, values);
        else
            kv::PersonStageML(*data, eps, values);
        benchmark::DoNotOptimize(values);
    }
}

void BM_PersonStageML(benchmark::State& state) { PersonStage(state, false); }
void BM_PersonStageWLE(benchmark::State& state) { PersonStage(state, true); }

BENCHMARK(BM_PersonStageML)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PersonStageWLE)->Unit(benchmark::kMicrosecond);

}  // namespace
