#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kv_random.h"
#include "rm_format.h"
#include "rm_lca.h"
#include "rm_lca_recovery.h"

namespace kv {

namespace {

// What the EM of one starting seed leaves; equal seeds give equal outcomes.
struct TStartOutcome {
    bool ok = false;
    std::int32_t iterations = 0;
    long double logLik = 0;
    TLcaParamTable param{};
    std::vector<std::string> trace;
    // The refit of the best set starts from the same values with the final iteration limit: it
    // repeats this run up to its resume point and is taken up there.
    TLcaResumePoint resume{};
};

void Report(TRMData& Data, const std::string& line, bool error)
{
    AppendLines(ListingOf(Data), {line});
    if (error)
        Data.ErrorCount = AddInt32(Data.ErrorCount, 1);
    else
        Data.WarningCount = AddInt32(Data.WarningCount, 1);
}

// The seeds of the starting sets: each one is drawn from the generator as the previous set's
// starting values left it. Returns the generator state after the last set's draws.
std::uint32_t SeedChain(TLcaRun& Run, std::int32_t Sets, std::uint32_t state)
{
    TLcaParamTable scratch{};
    for (std::int32_t s = 1; s <= Sets; ++s) {
        Run.StartSeed[s] = TruncToInt32(UniformFrom(state) * 1000000.0L);
        state = static_cast<std::uint32_t>(Run.StartSeed[s]);
        DrawStartingValuesFrom(state, Run.Classes, Run.Data.ItemCount, scratch);
    }
    return state;
}

void RunStartingSets(TLcaRun& Run, const std::vector<std::int32_t>& seeds, std::int32_t StartIterations,
                     std::int32_t MaxIterations, std::int32_t Threads, std::vector<TStartOutcome>& outcomes)
{
    const TLcaPatternView& view = *Run.Patterns;
    const long double N = Run.Data.ObservationCount;
    const bool trace = Run.Options.PrintIterations;
    outcomes.assign(seeds.size(), TStartOutcome{});
    for (auto& o : outcomes) {
        o.param = Run.Work->Param;
        o.resume.Upto = MaxIterations;
    }

    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    auto work = [&] {
        try {
            TLcaEmWork tables;
            for (std::size_t n = next++; n < seeds.size() && !failed; n = next++) {
                TStartOutcome& o = outcomes[n];
                std::uint32_t seed = static_cast<std::uint32_t>(seeds[n]);
                DrawStartingValuesFrom(seed, Run.Classes, view.Items, o.param);
                o.ok = IterateEm(view, Run.Classes, N, Run.Criterion, StartIterations, o.param, o.iterations, o.logLik,
                                 trace ? &o.trace : nullptr, nullptr, 1, &o.resume, &tables);
            }
        } catch (...) {
            if (!failed.exchange(true)) failure = std::current_exception();
        }
    };
    std::size_t threads = Threads > 0 ? static_cast<std::size_t>(Threads) : std::thread::hardware_concurrency();
    threads = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(seeds.size(), 1));
    if (threads == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(work);
        for (auto& t : pool) t.join();
    }
    if (failure) std::rethrow_exception(failure);
}

// The starting-set loop: outcomes computed once per distinct seed (in parallel), then written in
// set order exactly as one set after the other would write them. Returns the best set, 0 when
// every set failed, and its outcome in bestOutcome.
std::int32_t ProbeStartingSets(TLcaRun& Run, std::int32_t Sets, std::int32_t StartIterations, std::int32_t MaxIterations,
                               std::int32_t Threads, TStartOutcome& bestOutcome)
{
    TRMData& d = Run.Data;
    const std::uint32_t endState = SeedChain(Run, Sets, GetRandSeed());

    std::map<std::int32_t, std::size_t> slot;
    std::vector<std::int32_t> seeds;
    for (std::int32_t s = 1; s <= Sets; ++s)
        if (slot.try_emplace(Run.StartSeed[s], seeds.size()).second) seeds.push_back(Run.StartSeed[s]);
    std::vector<TStartOutcome> outcomes;
    RunStartingSets(Run, seeds, StartIterations, MaxIterations, Threads, outcomes);

    TLcaParameterSet& set = *Run.Work;
    const std::int32_t G = Run.Classes, k = d.ItemCount;
    std::vector<std::string> lines;
    std::int32_t best = 0;
    for (std::int32_t s = 1; s <= Sets; ++s) {
        const TStartOutcome& o = outcomes[slot.at(Run.StartSeed[s])];
        if (Run.Options.PrintStartValues) {
            std::uint32_t seed = static_cast<std::uint32_t>(Run.StartSeed[s]);
            DrawStartingValuesFrom(seed, G, k, set.Param);
            lines.push_back(StartingSetLine(Run, s));
        }
        lines.insert(lines.end(), o.trace.begin(), o.trace.end());
        if (!o.ok) {
            lines.push_back("   *** ERROR: EM-Algorithm failed at starting set " + IntText(s) + ".");
            d.ErrorCount = AddInt32(d.ErrorCount, 1);
        }
        set.Param = o.param;
        set.Iterations = o.iterations;
        set.Criteria[0] = o.logLik;
        Run.StartLogLik[s] = o.logLik;
        if (Run.Options.PrintStartSets) lines.insert(lines.end(), {StartingSetLine(Run, s), ""});
        // A failed set holds only part of a likelihood: it takes no part in the choice.
        if (o.ok && (best == 0 || Run.StartLogLik[s] > Run.StartLogLik[best])) best = s;
    }
    AppendLines(ListingOf(d), lines);
    SetRandSeed(endState);
    if (best > 0) bestOutcome = std::move(outcomes[slot.at(Run.StartSeed[best])]);
    return best;
}

void InformationCriteria(TLcaRun& Run, long double LL)
{
    TLcaParameterSet& s = *Run.Work;
    const long double p = Run.ParamCount;
    const long double N = Run.Data.ObservationCount;
    s.Criteria[0] = LL;
    for (std::int32_t c = 1; c <= 4; ++c) s.Criteria[c] = MissingValue;
    if (LL == MissingValue) return;
    s.Criteria[1] = -2 * LL + 2 * p;
    s.Criteria[2] = -2 * LL + p * std::log(N);
    s.Criteria[3] = -2 * LL + p * std::log(N) + p;
    if (N - p - 1 > 0) s.Criteria[4] = s.Criteria[1] + 2 * p * (p + 1) / (N - p - 1);
}

}  // namespace

bool RunLCA(TRMData& Data, const TDataMatrix& Matrix, std::int32_t AllocationTarget, std::int32_t Classes,
            std::int32_t StartSets, std::int32_t StartIterations, std::int32_t Layout, std::int32_t MaxIterations,
            long double Criterion, const TLcaParameterSet& Reference, TLcaOptions Options, TLcaParameterSet& Result,
            std::int32_t Threads)
{
    auto stop = [&Result] {
        Result.Param[0][0] = MissingValue;
        return false;
    };
    if (Classes < 1 || StartSets < 0 || StartSets > LcaMaxStartSets || StartIterations < 1 || MaxIterations < 1) {
        Report(Data,
               "   ** ERROR: LCA arguments out of range: " + IntText(Classes) + " classes, " + IntText(StartSets) +
                   " starting sets, " + IntText(StartIterations) + " and " + IntText(MaxIterations) + " iterations.",
               true);
        return stop();
    }

    TLcaRun run(Data, Matrix, Reference);
    run.AllocationTarget = AllocationTarget;
    run.StartSets = StartSets;
    run.Criterion = Criterion;
    run.Options = Options;

    if (!Data.PatternsValid) {
        Report(Data, "   ** WARNING: LCA could not be performed", false);
        return stop();
    }
    std::int32_t G = Classes;
    if (G > LcaMaxClasses) {
        Report(Data, "   ** WARNING: " + IntText(G) + " classes requested - limited to " + IntText(LcaMaxClasses), false);
        G = LcaMaxClasses;
    }
    run.Classes = G;
    const std::int32_t k = Data.ItemCount;
    run.ParamCount = SubInt32(MulInt32(AddInt32(k, 1), G), 1);
    if (run.ParamCount > Data.PatternCount) {
        Report(Data,
               "   ** ERROR: " + IntText(run.ParamCount) + " parameter cannot be estimated through " +
                   IntText(Data.PatternCount) + " observed pattern.",
               true);
        return stop();
    }
    if (static_cast<long double>(G) > std::pow(2.0L, static_cast<long double>(k)) / (k + 1)) {
        Report(Data,
               "   ** ERROR: " + IntText(run.ParamCount) + " parameter cannot be estimated through " + IntText(k) +
                   " items.",
               true);
        return stop();
    }
    // Other codes or empty patterns would take logarithms of 0 in the fit statistics.
    if (!LcaPatternsUsable(Data)) {
        Report(Data, "   ** ERROR: LCA needs responses 0 and 1 and pattern frequencies of at least 1.", true);
        return stop();
    }
    run.Patterns = MakeLcaPatternView(Data);
    for (std::int32_t s = 1; s <= StartSets; ++s) run.StartLogLik[s] = MissingValue;

    TStartOutcome best;
    run.BestStartSet = ProbeStartingSets(run, StartSets, StartIterations, MaxIterations, Threads, best);
    bool fitted = false;
    if (run.BestStartSet > 0) {
        // The refit from the best set's starting values repeats that set's run up to its resume
        // point; the generator is left where the draws of those values leave it.
        DrawStartingValues(run, run.StartSeed[run.BestStartSet]);
        fitted = ResumeEmIterations(run, MaxIterations, best.resume, best.trace);
    } else if (StartSets > 0) {
        Report(Data, "   *** ERROR: EM-Algorithm failed at every starting set.", true);
        return stop();
    } else {
        fitted = RunEmIterations(run, MaxIterations);
    }
    if (!fitted) {
        Report(Data, "   *** ERROR: EM-Algorithm failed.", true);
        return stop();
    }
    const long double LL = AllocateExPost(run);
    run.StartLogLik[0] = LL;
    InformationCriteria(run, LL);
    run.Work->Items = k;
    run.Work->Classes = G;

    ListLcaResults(run, Layout, run.BestStartSet);
    if (Options.PrintStartSets) ListStartingSet(run, 0);
    if (Options.PrintAllocation) ListPatternAllocation(run);
    if (Options.Recovery) LCARecoveryTable(Data, Data.LcaTrue, *run.Work);

    // A reference that marks a failed analysis must not make this success look like one.
    if (run.Work->Param[0][0] == MissingValue) run.Work->Param[0][0] = 0;
    Result = *run.Work;
    return true;
}

}  // namespace kv
