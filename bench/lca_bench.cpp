// One latent class count at the limits of the record: 5000 distinct patterns of 50 items, 12
// classes, 48 starting sets of 40 iterations (of the 500 allowed) and a short final run, on 1 to
// 8 threads. The output is the same whatever the thread count; only the time differs. The CPU
// column counts the processor time of all threads.
//
// Beside it, the same count by the EM engine as it stood before it was made faster (kept below,
// copied whole): the same starting sets in the same thread pool, the final run from the best
// set's starting values, and the copy of the data matrix that the run made. Its final parameters
// are checked against the run's, bit for bit, before it is timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "kv_random.h"
#include "rm_lca.h"
#include "rm_marginals.h"
#include "rm_patterns.h"

namespace {

// Times kv::RunLCA and the EM engine in the namespace before on the same random 0/1 data. TSample
// builds the record outside the timed loops, and its Run reseeds the generator so that repeated
// runs start alike. before::Count draws the seeds of the starting sets in sequence, lets the
// threads take sets from a shared counter, and iterates again from the best one. IterateEm does
// the estimation for one set, using ClassProducts and TResponseTable for the pattern
// probabilities. The second benchmark needs a successful Run first, since its result is what Count
// is compared with.
constexpr std::int32_t Rows = 5000;
constexpr std::int32_t Items = 50;
constexpr std::int32_t Classes = 12;
constexpr std::int32_t StartSets = 48;
constexpr std::int32_t StartIterations = 40;
constexpr std::int32_t FinalIterations = 20;
constexpr std::uint32_t EntrySeed = 7u;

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
        // Row 0 holds totals, the item count in cell 0 and the number of rows in the item cells;
        // the responses start at row 1.
        d.Data[0][0] = Items;
        // A fixed seed gives the same responses whenever a TSample is built, so both benchmarks
        // work on equal data.
        kv::SetRandSeed(2026u);
        for (std::int32_t i = 1; i <= Items; ++i) d.Data[0][i] = Rows;
        for (std::int32_t v = 1; v <= Rows; ++v)
            for (std::int32_t i = 1; i <= Items; ++i) d.Data[v][i] = static_cast<long double>(kv::RandomBelow(2));
        kv::ComputeMarginals(d, 0);
        kv::AnalysePatterns(d, d.Data, false, false, false);
    }

    // Clearing the listing stops text piling up over the iterations. The seed is the one
    // before::Count starts from, which makes the two results comparable. The estimates are left in
    // result.
    bool Run(std::int32_t threads)
    {
        listing.Clear();
        kv::SetRandSeed(EntrySeed);
        return kv::RunLCA(*data, data->Data, -1, Classes, StartSets, StartIterations, 1, FinalIterations, 0.0001L,
                          *reference, kv::TLcaOptions{}, *result, threads);
    }
};

// ---- the engine before -------------------------------------------------------------------------

namespace before {

// Guards the logarithm and the divisions below: zero, negative values, infinity and NaN all give
// false, NaN because it fails x > 0.
bool Positive(long double x) { return x > 0 && std::isfinite(x); }

// Response probabilities in one flat array, 2 * k cells per class. An item's cells for the answers
// 0 and 1 lie side by side, so the answer itself serves as an offset and no branch is needed. With
// k = 50, class 2 starts at cell 100, and its item 3 has the answers 0 and 1 in cells 104 and 105.
struct TResponseTable {
    std::int32_t k = 0;
    std::vector<long double> cell;

    void Fill(const kv::TLcaParamTable& Param, std::int32_t classes, std::int32_t items)
    {
        k = items;
        cell.assign(static_cast<std::size_t>(classes) * 2 * static_cast<std::size_t>(k), 0.0L);
        for (std::int32_t g = 1; g <= classes; ++g) {
            long double* c = Class(g);
            for (std::int32_t i = 1; i <= k; ++i) {
                c[2 * (i - 1)] = 1 - Param[g][i];
                c[2 * (i - 1) + 1] = Param[g][i];
            }
        }
    }
    // Classes count from 1 here, while the callers' prior and out arrays count from 0.
    long double* Class(std::int32_t g) { return cell.data() + static_cast<std::size_t>(g - 1) * 2 * static_cast<std::size_t>(k); }
};

void ClassProducts(TResponseTable& table, const long double* prior, std::int32_t G, std::int32_t k,
                   const unsigned char* x, long double* out)
{
    // out[g] becomes the class size times the probabilities of the pattern's answers. Four classes
    // share one pass over the items, each with its own running product; twelve classes take three
    // passes, at g = 0, 4 and 8. The answers in x must be 0 or 1, because they index the table.
    std::int32_t g = 0;
    for (; g + 4 <= G; g += 4) {
        const long double* t0 = table.Class(g + 1);
        const long double* t1 = table.Class(g + 2);
        const long double* t2 = table.Class(g + 3);
        const long double* t3 = table.Class(g + 4);
        long double p0 = prior[g], p1 = prior[g + 1], p2 = prior[g + 2], p3 = prior[g + 3];
        for (std::int32_t i = 0; i < k; ++i) {
            const std::int32_t o = 2 * i + x[i];
            p0 *= t0[o];
            p1 *= t1[o];
            p2 *= t2[o];
            p3 *= t3[o];
        }
        out[g] = p0;
        out[g + 1] = p1;
        out[g + 2] = p2;
        out[g + 3] = p3;
    }
    // Handles the classes left when G is not a multiple of four: with G = 6, those at g = 4 and 5.
    for (; g < G; ++g) {
        const long double* t = table.Class(g + 1);
        long double p = prior[g];
        for (std::int32_t i = 0; i < k; ++i) p *= t[2 * i + x[i]];
        out[g] = p;
    }
}

// Compiled into this program, where the class count is known at the call, GCC 12 warns falsely
// about the loop over the classes left over (it never runs at twelve classes).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Waggressive-loop-optimizations"
bool IterateEm(const kv::TLcaPatternView& View, std::int32_t G, long double N, long double Criterion,
               std::int32_t MaxIterations, kv::TLcaParamTable& Param, std::int32_t& Iterations, long double& LogLik)
{
    // Each round splits the pattern frequencies over the classes, then recomputes Param from the
    // shares. The result is false when a pattern probability or a class sum is not positive and
    // finite, or N is not positive. Reaching MaxIterations without meeting the criterion still
    // returns true.
    const std::int32_t P = View.Patterns;
    const std::int32_t k = View.Items;
    const auto Gs = static_cast<std::size_t>(G);
    LogLik = kv::MissingValue;

    TResponseTable table;
    std::vector<long double> prior(Gs);
    std::vector<long double> classSum(Gs);
    std::vector<long double> itemSum(static_cast<std::size_t>(k) * Gs);
    std::vector<long double> share(static_cast<std::size_t>(P) * Gs);
    kv::TLcaParamTable previous{};

    for (std::int32_t t = 1; t <= MaxIterations; ++t) {
        // Kept for the convergence test at the end of the round, because Param is overwritten in
        // place.
        for (std::int32_t g = 1; g <= G; ++g) previous[g] = Param[g];
        Iterations = t;
        long double ll = 0;
        LogLik = 0;
        std::fill(classSum.begin(), classSum.end(), 0.0L);
        table.Fill(Param, G, k);
        for (std::size_t g = 0; g < Gs; ++g) prior[g] = Param[static_cast<std::int64_t>(g) + 1][0];

        for (std::int32_t j = 0; j < P; ++j) {
            long double* n = share.data() + static_cast<std::size_t>(j) * Gs;
            ClassProducts(table, prior.data(), G, k, View.Response.data() + static_cast<std::size_t>(j) * k, n);
            long double pj = 0;
            for (std::size_t g = 0; g < Gs; ++g) pj += n[g];
            // Stops before the logarithm and the division by pj; LogLik then covers only the
            // patterns before this one.
            if (!Positive(pj)) {
                LogLik = ll;
                return false;
            }
            const long double f = View.Freq[static_cast<std::size_t>(j)];
            // This uses the parameters from the start of the round, so on return LogLik belongs to
            // the values before the last update of Param.
            ll += f * std::log(pj);
            LogLik = ll;
            for (std::size_t g = 0; g < Gs; ++g) {
                // Splits the frequency in proportion to the class products. With f = 3 and
                // products 0.02 and 0.06, pj is 0.08 and the shares are 0.75 and 2.25, which add
                // up to 3 again.
                n[g] = f * n[g] / pj;
                classSum[g] += n[g];
            }
        }
        for (std::int32_t i = 0; i < k; ++i) {
            // Ones lists the patterns that answer item i with 1, between two neighbouring entries
            // of OnesStart. Only these add to the item's sum, so patterns with the answer 0 are
            // not visited.
            const std::int32_t* ones = View.Ones.data() + View.OnesStart[static_cast<std::size_t>(i)];
            const std::int32_t count = View.OnesStart[static_cast<std::size_t>(i) + 1] - View.OnesStart[static_cast<std::size_t>(i)];
            long double* sum = itemSum.data() + static_cast<std::size_t>(i) * Gs;
            std::size_t g = 0;
            // Four classes are summed in one walk through the list. Each sum adds its terms in
            // list order, as the loop for the remaining classes does, so the grouping does not
            // alter the rounding.
            for (; g + 4 <= Gs; g += 4) {
                long double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                for (std::int32_t m = 0; m < count; ++m) {
                    const long double* n = share.data() + static_cast<std::size_t>(ones[m]) * Gs + g;
                    s0 += n[0];
                    s1 += n[1];
                    s2 += n[2];
                    s3 += n[3];
                }
                sum[g] = s0;
                sum[g + 1] = s1;
                sum[g + 2] = s2;
                sum[g + 3] = s3;
            }
            for (; g < Gs; ++g) {
                long double s0 = 0;
                for (std::int32_t m = 0; m < count; ++m) s0 += share[static_cast<std::size_t>(ones[m]) * Gs + g];
                sum[g] = s0;
            }
        }

        for (std::int32_t g = 1; g <= G; ++g) {
            const long double a = classSum[static_cast<std::size_t>(g - 1)];
            if (!(N > 0)) return false;
            Param[g][0] = a / N;
            if (!Positive(a)) return false;
            // The share of the class that gives the answer 1: a class sum of 200 with an item sum
            // of 150 gives 0.75. The check above has ruled out a division by zero.
            for (std::int32_t i = 1; i <= k; ++i)
                Param[g][i] = itemSum[static_cast<std::size_t>(i - 1) * Gs + static_cast<std::size_t>(g - 1)] / a;
        }

        // Counts class sizes (i = 0) as well as item probabilities; one value moving by more than
        // Criterion is enough for another round.
        std::int32_t changed = 0;
        for (std::int32_t g = 1; g <= G; ++g)
            for (std::int32_t i = 0; i <= k; ++i)
                if (std::fabs(Param[g][i] - previous[g][i]) > Criterion) ++changed;
        if (changed == 0) break;
    }
    return true;
}
#pragma GCC diagnostic pop

// The starting sets on `threads` threads, then the final run from the best set's starting values
// (the first of equal log-likelihoods). Returns the final parameters.
kv::TLcaParamTable Count(const kv::TRMData& d, std::int32_t threads)
{
    const auto matrix = std::make_unique<kv::TDataMatrix>(d.Data);
    // The copy is not read afterwards; passing its address here keeps the compiler from removing
    // it, so its cost stays in the timing.
    benchmark::DoNotOptimize(matrix.get());
    const auto view = kv::MakeLcaPatternView(d);
    const long double N = d.ObservationCount;

    std::vector<std::int32_t> seeds;
    std::uint32_t state = EntrySeed;
    kv::TLcaParamTable scratch{};
    // This loop must stay sequential: a seed is drawn from the state that the previous set's
    // starting values left behind. scratch is filled only to advance that state. A draw of
    // 0.1234567 gives the seed 123456.
    for (std::int32_t s = 0; s < StartSets; ++s) {
        seeds.push_back(kv::TruncToInt32(kv::UniformFrom(state) * 1000000.0L));
        state = static_cast<std::uint32_t>(seeds.back());
        kv::DrawStartingValuesFrom(state, Classes, Items, scratch);
    }
    std::vector<long double> logLik(seeds.size());
    // char rather than bool, because vector<bool> packs several flags into one byte and threads
    // writing neighbouring flags would race.
    std::vector<char> ok(seeds.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic increment hands a set to exactly one thread, which writes only element n of
        // ok and logLik, so no lock is needed.
        for (std::size_t n = next++; n < seeds.size(); n = next++) {
            kv::TLcaParamTable param{};
            std::uint32_t seed = static_cast<std::uint32_t>(seeds[n]);
            kv::DrawStartingValuesFrom(seed, Classes, Items, param);
            std::int32_t iterations = 0;
            ok[n] = IterateEm(*view, Classes, N, 0.0001L, StartIterations, param, iterations, logLik[n]) ? 1 : 0;
        }
    };
    if (threads == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (std::int32_t t = 0; t < threads; ++t) pool.emplace_back(work);
        // The results may be read only after all threads have been joined.
        for (auto& t : pool) t.join();
    }

    // seeds.size() stands for no set found yet. Failed sets are passed over, and the strict
    // comparison keeps the earlier set on a tie, whatever order the threads finished in.
    std::size_t best = seeds.size();
    for (std::size_t n = 0; n < seeds.size(); ++n)
        if (ok[n] != 0 && (best == seeds.size() || logLik[n] > logLik[best])) best = n;
    kv::TLcaParamTable param{};
    if (best == seeds.size()) return param;
    // Drawing again from the stored seed reproduces the set's starting values, so the threads need
    // not keep their parameter tables.
    std::uint32_t seed = static_cast<std::uint32_t>(seeds[best]);
    kv::DrawStartingValuesFrom(seed, Classes, Items, param);
    std::int32_t iterations = 0;
    long double ll = 0;
    IterateEm(*view, Classes, N, 0.0001L, FinalIterations, param, iterations, ll);
    return param;
}

}  // namespace before

// 1 to 8 threads, the wall time and the processor time of all threads.
void ThreadCounts(benchmark::internal::Benchmark* b)
{
    b->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

void BM_LcaTwelveClasses(benchmark::State& state)
{
    TSample s;
    const auto threads = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        const bool ok = s.Run(threads);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["patterns"] = static_cast<double>(s.data->PatternCount);
    state.counters["sets"] = StartSets;
}
BENCHMARK(BM_LcaTwelveClasses)->Apply(ThreadCounts);

void BM_LcaTwelveClassesBefore(benchmark::State& state)
{
    TSample s;
    const auto threads = static_cast<std::int32_t>(state.range(0));
    // Supplies the parameters to compare with; without them the benchmark cannot go on.
    if (!s.Run(threads)) {
        state.SkipWithError("the run failed");
        return;
    }
    const kv::TLcaParamTable expected = s.result->Param;
    for (auto _ : state) {
        const kv::TLcaParamTable param = before::Count(*s.data, threads);
        // Compares 12 * 51 = 612 values, class sizes included, without a tolerance. This happens
        // in every iteration, inside the timed loop.
        for (std::int32_t g = 1; g <= Classes; ++g)
            for (std::int32_t i = 0; i <= Items; ++i)
                if (param[g][i] != expected[g][i]) {
                    state.SkipWithError("the engine before reached other parameters");
                    return;
                }
    }
    state.counters["patterns"] = static_cast<double>(s.data->PatternCount);
    state.counters["sets"] = StartSets;
}
BENCHMARK(BM_LcaTwelveClassesBefore)->Apply(ThreadCounts);

}  // namespace
