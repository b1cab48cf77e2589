// Person parameters by raw score from the final item parameters of a CML estimation: maximum
// likelihood for the scores 1..k-1, Warm's weighted likelihood for 0..k, and the information
// matrix with the standard errors of persons and items. These are the closing stages of
// EstimateCML and run in this order: PersonStageML, PersonStageWLE (when DoWle), the item results,
// StorePersonResults, the marginal log-likelihood, ComputeInformation.
#pragma once

#include <cstdint>

#include "rm_record.h"
#include "rm_vector.h"

namespace kv {

// One value per raw score 0..50, on the multiplicative scale u = exp(xi).
using TScoreValues = CheckedArray<long double, 0, 50>;

// Convergence bookkeeping of the item and person iterations: a change above the criterion (or one
// that does not compare) marks parameter j with the iteration and counts it in ConvergenceTrack[0].
void TrackChange(TRMData& Data, std::int32_t j, long double change, std::int32_t it);

// Solves r = sum_i p_i(u_r) for r = 1..k-1 by fixed point from u_r = 1; eps[1..k] are the item
// parameters. Writes the trace to the log, the convergence line or the warning block to the
// listing.
void PersonStageML(TRMData& Data, const TParamVector& eps, TScoreValues& u);

// Solves Warm's equation r + J_r = sum_i p_i(w_r) for r = 0..k from w_r = 1, score k in the form
// mirrored to score 0. Every score, 0 and k included, must settle within the criterion; the count
// and the lines of the warning name the scores 1..k-1. A score whose step divides by zero (a
// vanishing information sum) is set to its root by bisection and iterated on from there; only
// where not even that can be evaluated does the stage end with an error line that names
// ItemIterations, w then holding the values of the last completed iteration.
void PersonStageWLE(TRMData& Data, const TParamVector& eps, std::int32_t ItemIterations, TScoreValues& w);

// CmlKsi[1..k-1][Group] := ln u_r, and when DoWle WleKsi[0..k][Group] := ln w_r; a value that is
// not positive is stored as the missing marker.
void StorePersonResults(TRMData& Data, std::int32_t Group, const TScoreValues& u, const TScoreValues& w);

// InformationMatrix, CmlTestInformation, CmlKsiSE, CmlItemInformation and CmlSigmaSE of slot Group
// from the stored CmlKsi and CmlSigma. A standard error whose information is not positive is stored
// as the missing marker.
void ComputeInformation(TRMData& Data, std::int32_t Group);

}  // namespace kv
