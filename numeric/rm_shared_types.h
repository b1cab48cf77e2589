// Records that the numeric helpers and the model estimation share: the analysed data matrix, the
// table of distinct response patterns, one latent class solution and the option bytes of a latent
// class run. They live here so that numeric/ needs nothing from estimation/.
#pragma once

#include <cstdint>

#include "kv_core.h"

namespace kv {

// Observations 0..5000 by analysis columns 0..70. Row 0 holds counts (column 0: k; column j: the
// rows filled in column j); column 0 of the other rows carries no analysed value.
using TDataRow = CheckedArray<long double, 0, 70>;
using TDataMatrix = CheckedArray<TDataRow, 0, 5000>;

// Distinct response patterns: row p = 1..P holds the frequency in element 0 and the responses in
// elements 1..k; row 0 holds P in element 0 and the item totals in elements 1..k.
using TPatternRow = CheckedArray<std::int32_t, 0, 50>;
using TPatternTable = CheckedArray<TPatternRow, 0, 5000>;

// One latent class solution. A plain value record: solutions are copied whole.
struct TLcaParameterSet {
    std::int32_t Items = 0;
    std::int32_t Classes = 0;
    std::int32_t Iterations = 0;
    // [g][0] class size, [g][i] probability of a 1 on item i within class g; [0][0] holds the
    // missing marker when the analysis failed.
    CheckedArray<CheckedArray<long double, 0, 50>, 0, 12> Param{};
    // [v][g] posterior of class g for observation v; [v][0] the largest of them.
    CheckedArray<CheckedArray<long double, 0, 12>, 1, 5000> Posterior{};
    // The item probabilities class by class: [0] = Items * Classes.
    CheckedArray<long double, 0, 600> ParamVector{};
    CheckedArray<long double, 0, 5000> ExpectedFreq{};
    // [0] log-likelihood, [1] AIC, [2] BIC, [3] CAIC, [4] AICc.
    CheckedArray<long double, 0, 4> Criteria{};
    // [0] Pearson X2, [1] G2, [2] Cressie-Read, [3] Freeman-Tukey, [4] unused, [5] sum of absolute
    // raw residuals, [6] sum of squared raw residuals.
    CheckedArray<long double, 0, 6> FitStatistics{};
    // Per pattern: [0] raw, [1] standardized, [2] variance-standardized, [3] binomial; [4] unused.
    CheckedArray<CheckedArray<long double, 0, 5000>, 0, 4> Residuals{};
};

// The twelve option bytes of a latent class run, each the checked state of its check box.
struct TLcaOptions {
    bool ShowInformationCriteria = false;  // 0
    bool ShowPowerDivergence = false;      // 1
    bool ShowPatternResiduals = false;     // 2
    bool ShowOddsRatios = false;           // 3
    bool PrintObservedPatterns = false;    // 4
    bool ExPostSplit = false;              // 5
    bool PrintStartValues = false;         // 6
    bool PrintAllocation = false;          // 7
    bool PrintStartSets = false;           // 8
    bool PrintIterations = false;          // 9
    bool StartTrue = false;                // 10
    bool Recovery = false;                 // 11
};
static_assert(sizeof(TLcaOptions) == 12);

}  // namespace kv
