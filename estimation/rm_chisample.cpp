/*
 * Draws the simulated chi-square values into the data record's own store, after refusing a request
 * that does not fit it.
 */
#include "rm_chisample.h"

#include "kv_random.h"

namespace kv {

bool SimulateChiSquareSample(TRMData& Data, std::int32_t df, std::int32_t reps)
{
    auto& sample = Data.McChiSquare;
    if (reps < 0 || reps > sample.High) return false;
    // Marked before df is checked, so a refused df leaves no stale values.
    for (std::int32_t j = 0; j <= reps; ++j) sample[j] = MissingValue;
    if (df < 1) return false;
    for (std::int32_t j = 1; j <= reps; ++j) {
        long double sum = 0;
        for (std::int32_t l = 1; l <= df; ++l) {
            const long double z = RandomNormal(0.0L, 1.0L);
            sum += z * z;
        }
        sample[j] = sum;
    }
    sample[0] = reps;
    return true;
}

}  // namespace kv
