// A Monte Carlo sample of the chi-square distribution, shown beside the bootstrap distributions of
// the likelihood-ratio statistic as the theoretical H0 distribution.
#pragma once

#include <cstdint>

#include "rm_record.h"

namespace kv {

// TRMData.McChiSquare[1..reps] := sums of df squared standard normal deviates drawn from the
// program's generator, element by element, and McChiSquare[0] := reps. With df < 1 elements
// 0..reps become the missing marker and the result is false. A reps outside the store (below 0 or
// above 200000) writes nothing and gives false.
bool SimulateChiSquareSample(TRMData& Data, std::int32_t df, std::int32_t reps);

}  // namespace kv
