// Parametric bootstrap of the likelihood-ratio statistic of one group split (rm_lrt.h): data sets
// generated from the fitted model under H0 (both groups follow the total sample's item parameters)
// and H1 (each group its own), by three methods (fixed row marginals, free row marginals, normally
// distributed abilities), kept only as sufficient statistics and re-estimated by CML.
//
// Samples are independent once the position of their first random number in the program's
// sequence is known: that position is found sequentially, the samples are generated and
// estimated on several threads, and lines, counters and stores are committed in sample order, so
// that the result does not depend on the thread count.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kv_core.h"
#include "kv_text.h"
#include "rm_gamm.h"
#include "rm_record.h"

namespace kv {

// ---- services of the window ---------------------------------------------------------------------

// A moment of the local clock.
struct TBootMoment {
    std::int32_t Year = 2000;
    std::int32_t Month = 1;
    std::int32_t Day = 1;
    std::int32_t Hour = 0;
    std::int32_t Minute = 0;
    std::int32_t Second = 0;
    std::int32_t Millisecond = 0;
};

// The local time now.
TBootMoment BootClockNow();

// "yymmddhhnnss" and, with milliseconds, "yymmddhhnnsszzz".
std::string BootStamp(const TBootMoment& moment, bool milliseconds);

struct TBootstrapEnvironment {
    // Called once per sample so that the window stays responsive; may be empty.
    std::function<void()> ProcessMessages;
    // The clock of the file name and the time stamps; empty means BootClockNow.
    std::function<TBootMoment()> Clock;
    // Folder of the result file; empty means the current directory.
    std::string Folder;
    // Threads that estimate the samples; 0 means one per core.
    std::int32_t Threads = 0;
};

// What the window supplies for the bootstraps of its runs (the core links no window toolkit).
extern TBootstrapEnvironment BootstrapEnvironment;

// ---- sufficient statistics of one generated data set ----------------------------------------

using TBootTotals = CheckedArray<CheckedArray<std::int32_t, 0, 50>, 0, 2>;    // T[g][i]
using TBootScores = CheckedArray<CheckedArray<std::int32_t, 0, 5000>, 0, 2>;  // X[g][v]
using TBootCounts = CheckedArray<std::int32_t, 0, 50>;                        // s[i] or f[r]

// About 60 KB: kept on the heap.
struct TBootSet {
    TBootTotals T{};
    TBootScores X{};
};

// R[method][hypothesis]: methods 1 fixed, 2 free, 3 normal, 4 naive; hypotheses 1 H0, 2 H1.
using TBootResult = CheckedArray<CheckedArray<long double, 0, 2>, 0, 4>;

enum class TBootMethod : std::int32_t { Fixed = 1, Free = 2, Normal = 3 };

// The program's generator (kv_random.h) with a state of its own: a worker continues the sequence
// from the position of its sample and gets exactly the numbers of the sequential order.
struct TBootRandom {
    std::uint32_t Seed = 0;
    long double Uniform();
    long double Normal(long double mean, long double sd);
};

// The model that one bootstrap generates from, taken from the record before the first sample.
// PerRow recomputes the fixed-marginal probabilities from the symmetric functions for every row
// and item and the free-marginal ones for every response, instead of looking them up in the
// tables built once per group slot, and decides every normal-abilities response by the 80-bit
// formulas, where the tables' generator decides nearly all in double precision; both give the same
// numbers.
class TBootGenerator {
public:
    TBootGenerator(const TRMData& Data, const TLrtSettings& Settings, bool PerRow = false);
    ~TBootGenerator();
    TBootGenerator(const TBootGenerator&) = delete;
    TBootGenerator& operator=(const TBootGenerator&) = delete;

    // Clears Set and draws one data set of the method under H0 or H1. Work serves the symmetric
    // functions of the per-row path.
    void Generate(TBootMethod Method, bool H1, TBootRandom& Random, TBootSet& Set, TGammaTable& Work) const;

    // Advances Random past the numbers that Generate would draw for the method, without generating.
    void Skip(TBootMethod Method, TBootRandom& Random) const;

    struct TModel;

private:
    std::unique_ptr<TModel> model_;
};

// ---- estimation on sufficient statistics ------------------------------------------------------

// The conditional log-likelihood of one group at its CML estimates, from the item totals s and
// the score frequencies f, by fixed-point iteration; MissingValue when an item has no 1-response,
// a denominator is not positive or the sum faults. Uses TRMData.Gamma as work table.
long double BootstrapLogL(TRMData& Data, const TBootCounts& s, const TBootCounts& f);

// 2 (L1 + L2 - L0) of one generated set, the total formed from the rows of both groups;
// MissingValue when a log-likelihood is missing. Uses TRMData.Gamma as work table.
long double BootstrapSampleLRT(TRMData& Data, const TBootTotals& T, const TBootScores& X);

// As above with a work table of the caller's (one per thread).
long double BootstrapLogL(const TRMData& Data, TGammaTable& Work, const TBootCounts& s, const TBootCounts& f);
long double BootstrapSampleLRT(const TRMData& Data, TGammaTable& Work, const TBootTotals& T, const TBootScores& X);

// ---- the bootstrap of one test -----------------------------------------------------------------

// Runs Settings.Samples samples of test TestNo against the observed statistic, writes the result
// file "<title>_<yymmddhhnnss>.dat" and fills R and the stores of the bootstrap distributions.
void BootstrapLRT(TRMData& Data, std::int32_t TestNo, TLrtSettings Settings, long double Observed, TBootResult& R);
void BootstrapLRT(TRMData& Data, std::int32_t TestNo, TLrtSettings Settings, long double Observed, TBootResult& R,
                  const TBootstrapEnvironment& Environment);

// The bootstrap part of a likelihood-ratio test when samples are requested: after a successful
// test the bootstrap against TRMData.LrtChiSquare and its summary block, after a failed one the
// note that it cannot run.
void RunTestBootstrap(TRMData& Data, std::int32_t TestNo, const TLrtSettings& Settings, bool TestOk, ITextPane& Memo);

// The summary block of the proportions.
void ListBootstrapSummary(const TBootResult& R, std::int32_t Samples, ITextPane& Memo);

// The title as one safe file-name component: no separators, control or reserved characters, no
// leading dot; "default" when empty.
std::string BootFileTitle(const std::string& Title);

}  // namespace kv
