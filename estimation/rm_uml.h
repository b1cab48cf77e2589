// Unconditional (joint) maximum-likelihood estimation of the item difficulties and the person
// parameters by raw score, in two variants that solve the same likelihood equations.
#pragma once

#include "rm_record.h"

namespace kv {

// Iterates sigma and ksi on the logarithmic scale: TRMData.Uml1Sigma (items 1..k) and
// TRMData.Uml1Ksi (scores 1..k-1). Needs the marginals of slot 0. BiasCorrection multiplies every
// written value by (k - 1) / k.
void EstimateUMLSigma(TRMData& Data, bool BiasCorrection);

// Iterates eps = exp(-sigma) and xi = exp(ksi), with the item totals reduced by the perfect
// scorers: TRMData.Uml2Sigma and TRMData.Uml2Ksi.
void EstimateUMLEps(TRMData& Data, bool BiasCorrection);

}  // namespace kv
