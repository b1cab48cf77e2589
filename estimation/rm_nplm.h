// The n-parametric logistic model (Birnbaum): response function with the 1.7 scaling, the four
// one-parameter Fisher-scoring steps for location, discrimination, lower asymptote and ability,
// and the calibration that alternates person and item steps over the analysed matrix.
#pragma once

#include <cstdint>

#include "rm_record.h"

namespace kv {

// P = gamma + (1 - gamma) / (1 + exp(-1.7 delta (theta - beta))), computed so that no exponential
// overflows. A P outside the open interval (0, 1) writes its warning to the log and gives the
// missing marker.
long double NplmProbability(TRMData& Data, long double Theta, long double Delta, long double Beta, long double Gamma);

// Item steps for item Item: Responses[0] holds N, Responses[1..N] the answers (a missing marker
// leaves that observation out), Abilities[1..N] the abilities held fixed. Each iterates its one
// parameter to TRMData.ConvergenceCriterion, writes the standard error of the item on success and
// returns the new value, or the missing marker when a probability or the information failed.
long double calib_beta(TRMData& Data, std::int32_t Item, const TObsVector& Responses, const TObsVector& Abilities,
                       long double Delta, long double Beta, long double Gamma, long double Bound);
long double calib_delta(TRMData& Data, std::int32_t Item, const TObsVector& Responses, const TObsVector& Abilities,
                        long double Delta, long double Beta, long double Gamma, long double Bound);
long double calib_gamma(TRMData& Data, std::int32_t Item, const TObsVector& Responses, const TObsVector& Abilities,
                        long double Delta, long double Beta, long double Gamma, long double Bound);

// Ability step of observation Person against the item parameters in the record: Responses[1..k]
// (a missing marker leaves the item out). Updates TRMData.NplmTheta[Person] and its standard
// error; a failed step restores the ability it started from.
void calib_theta(TRMData& Data, std::int32_t Person, const TItemVector& Responses, long double Bound);

// Calibrates the model on TRMData.Data with the option block NplmBetaLimit .. NplmOrder, the
// constant modes NplmDeltaFixed / NplmGammaFixed and the start values in NplmBeta, NplmDelta,
// NplmGamma, NplmTheta; writes the estimates in place and the item table to the listing.
void EstimateNPLM(TRMData& Data);

// Start values from the CML estimates of the whole sample, for the analysis driver. Only a
// successful CML (CmlOk[0]) supplies values; scores 0 and k, and every score without a usable
// estimate, get a finite value next to the estimated ones.
void NplmThetaStartFromCml(TRMData& Data);
void NplmBetaStartFromCml(TRMData& Data);

}  // namespace kv
