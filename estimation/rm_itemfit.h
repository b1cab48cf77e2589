// Item fit of the Rasch model after the whole-sample CML estimation: the score-group and the
// residual chi-square of every item, its outfit and infit mean squares with their t values, and
// the person mean squares beside them. The statistics live only for one call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rm_record.h"

namespace kv {

using TObsItemTable = CheckedArray<CheckedArray<long double, 0, 50>, 0, 5000>;  // [v 0..5000][i 0..50]

// The statistics of one call without the cells, about 0.5 MB: allocate it on the heap. Only
// observations with a raw score strictly between 0 and k are used; every person statistic of the
// others holds the missing marker, their sums 0.
struct TItemFitSums {
    std::int32_t Used = 0;  // n, the number of used observations
    TItemVector Chi1{};     // observed against expected proportions per raw score, df k - 2
    TItemVector Chi2{};     // summed squared residuals, df n - 1
    TItemVector OutfitMsq{};
    TItemVector OutfitT{};
    TItemVector InfitMsq{};
    TItemVector InfitT{};
    TItemVector ItemSW{};   // sum of the response variances W
    TItemVector ItemSD{};   // sum of M4 - W^2 (M4 the fourth central moment)
    TItemVector ItemSQ{};   // sum of M4 / W^2
    TItemVector ItemZ{};    // sum of the squared standardized residuals of item i; [0] of all
    TObsVector PersonZ{};   // the same of observation v
    TObsVector PersonSW{};
    TObsVector PersonOutfitMsq{};
    TObsVector PersonOutfitT{};
    TObsVector PersonInfitMsq{};
    TObsVector PersonInfitT{};
};

// The statistics with the cells, about 8.5 MB: allocate it on the heap.
struct TItemFitWork : TItemFitSums {
    TObsItemTable P{};  // probability of a 1-answer; missing for observations not used
    TObsItemTable Z{};  // squared standardized residual; Z[v][0] row sums, Z[0][i] column sums
};

// Computes every statistic into Work from CmlSigma, CmlKsi, the raw scores and the score-by-item
// proportions of slot 0. A probability of exactly 0 or 1, a logarithm or root of a value that is
// not positive and a bad index raise the run error. Every observation with raw score r answers
// item i with one of two residuals, so the model values are formed once per score and item; the
// item sums are the counts of 1- and 0-answers of each score times these values, the person sums
// follow each observation's own answers.
void ComputeItemFit(TRMData& Data, TItemFitWork& Work);
// The same without the cells.
void ComputeItemFit(TRMData& Data, TItemFitSums& Sums);

// The item table and its notes as the listing shows them.
std::vector<std::string> ItemFitTable(const TRMData& Data, const TItemFitSums& Sums);

// The 8-character cells under a p-value and a t value: "*" when the p-value is at most 0.05 (an
// undefined one gets no mark), and when |t| exceeds 2.
std::string ItemFitPMark(long double p);
std::string ItemFitTMark(long double t);

// Writes, in developer mode, the probabilities and squared residuals as R code to the log; with
// PrintResiduals the casewise residuals; then the item table and its notes to the listing. Does
// nothing and returns false when both run flags are false. False after the counted error line when
// no observation has an inner raw score, and false without a line of its own when the computation
// faults (lines already written stay).
bool ItemFitStatistics(TRMData& Data, bool PrintResiduals, bool Flag2, bool Flag3);

}  // namespace kv
