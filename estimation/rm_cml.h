// Conditional maximum-likelihood estimation of the Rasch model for one group slot, through the
// elementary symmetric functions of the easiness parameters eps_i = exp(-sigma_i). The same call
// estimates the person parameters by raw score and the standard errors (rm_person.h).
#pragma once

#include <cstdint>

#include "rm_record.h"

namespace kv {

// Estimates slot Group (0 whole sample, 1 and 2 the groups or parts of a split) with the gamma
// algorithm GammaCode (0..4). AutoCorrect sets zero totals to 1 and perfect totals to n_g - 1
// instead of refusing such items. N receives the group size, Iterations the item iterations run,
// LogL the conditional log-likelihood of the values that entered the last iteration. False after
// any error line (the slot's person results, CmlEps and standard errors are then left alone);
// true when every stage ran, converged or not.
bool EstimateCML(TRMData& Data, std::int32_t Group, std::int32_t GammaCode, bool AutoCorrect,
                 std::int32_t& N, std::int32_t& Iterations, long double& LogL);

}  // namespace kv
