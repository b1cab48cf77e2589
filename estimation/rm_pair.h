// The explicit pairwise estimation of the item difficulties, and the pieces that the minimum
// chi-square estimation shares with it: the pair count matrix, its listing and the person
// parameters by raw score for given item easiness values.
#pragma once

#include <cstdint>
#include <functional>

#include "kv_core.h"
#include "kv_text.h"
#include "rm_record.h"

namespace kv {

// n(ij), i, j = 1..50: observations with a 1 on item i and a 0 on item j. The diagonal stays 0.
using TPairCounts = CheckedArray<CheckedArray<std::int32_t, 1, 50>, 1, 50>;
// Item easiness eps(i) = exp(-sigma(i)), items 1..50.
using TEasiness = CheckedArray<long double, 1, 50>;
// One value per inner raw score r = 1..49.
using TInnerScoreValues = CheckedArray<long double, 1, 49>;

// Counts n(ij) over the rows 1..N and items 1..k of the analysed matrix; only cells that are
// exactly 0.0 or 1.0 take part, pair by pair.
void CountPairs(const TRMData& Data, TPairCounts& Counts);

// The count matrix as a table: a header of column numbers, one row per item, rules around it.
void ListPairCounts(ITextPane& Memo, std::int32_t ItemCount, const TPairCounts& Counts);

// Called after every pass of the score-group iteration with the pass number, the values the pass
// started from and the values it computed.
using TScorePassTrace =
    std::function<void(std::int32_t Pass, const TInnerScoreValues& Current, const TInnerScoreValues& Next)>;

// Person parameter of every inner raw score r = 1..k-1 from the easiness of items 1..k: the
// solution t of r = sum_i eps(i) t / (1 + eps(i) t), by the fixed point t := r / sum_i eps(i) /
// (1 + eps(i) t), from t = 1, at most TRMData.MaxIterations passes, until no score moves by more
// than TRMData.ConvergenceCriterion (that last pass is not taken over). Result[r] := ln t(r), or
// the missing marker when t(r) is not positive. Other elements of Result are left alone.
void EstimateScoreGroups(const TRMData& Data, const TEasiness& Eps, TItemVector& Result,
                         const TScorePassTrace& Trace = {});

// Explicit pairwise estimation: TRMData.PairSigma and TRMData.PairKsi, with Correction also the
// estimates from the count matrix whose zero cells are set to 1 (TRMData.PairCorrSigma,
// TRMData.PairCorrKsi, TRMData.PairCorrectionApplied). PrintNij lists the count matrix.
void EstimatePAIR(TRMData& Data, bool Correction, bool PrintNij);

}  // namespace kv
