// The likelihood-based fit figures of a run's model-fit block and of its model tests, computed
// from the record without listing anything: information criteria, the test against the saturated
// model, the score-distribution term of the Martin-Löf statistic and the Šidák levels of several
// tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rm_record.h"

namespace kv {

// AIC, BIC, CAIC and AICc into InfoCriteria[0..3] from MmlLogLik with p = 2k - 1 parameters and
// N = ObservationCount. All four stay missing when MmlLogLik is missing; AICc alone when N = p + 1
// (its correction divides by zero). A correction that is negative (N < p + 1) stays as computed.
void ComputeInfoCriteria(TRMData& Data);

// Likelihood-ratio test of the Rasch model (MmlLogLik, MmlParamCount) against the saturated model
// of the counted patterns. Counts and degrees of freedom are 64-bit: 2^k - 1 exceeds 32 bits from
// k = 32 on.
struct TSaturatedTest {
    long double LogLik = 0.0L;        // sum of f ln(f / N) over the distinct patterns
    std::int64_t ParamCount = 0;      // 2^k - 1
    std::int64_t Df = 0;              // ParamCount - MmlParamCount
    std::int32_t ChiDf = 0;           // Df for the chi-square routines; MissingInt where it does not fit
    long double ChiSquare = 0.0L;     // -2 (L - LogLik); missing for a missing L and when negative
    long double Negative = 0.0L;      // the negative statistic that was set to missing, else missing
    long double P = 0.0L;             // upper tail; missing with the statistic or ChiDf
    char Mark = '?';                  // '*', '-' or '?' (no statistic or no critical value)
    long double AverageP = 0.0L;      // exp(L / (k N)), the geometric mean response probability
};
// Computes the test and writes SatLogLik, SatParamCount (MissingInt beyond 32 bits) and
// SatChiSquare. Needs PatternsValid.
TSaturatedTest SaturatedModelTest(TRMData& Data);

// The listing lines of the information criteria (InfoCriteria, the two log-likelihoods) and of
// the saturated-model test with the average response probability; the Wilson-Hilferty line only
// in developer mode. A missing value prints as ".".
std::vector<std::string> InfoCriteriaLines(const TRMData& Data);
std::vector<std::string> SaturatedModelLines(const TRMData& Data, const TSaturatedTest& Test, bool Developer);

// The largest df for which Chi2UpperTailSeries is exact (its product of df, df - 2, ... stops
// after a million factors).
inline constexpr std::int64_t MaxChiSquareDf = 2000000;

// Counts of observations by part scores a = 0..50 and b = 0..50 of the Martin-Löf test.
using TScorePairTable = CheckedArray<CheckedArray<std::int32_t, 0, 50>, 0, 50>;
// Q = sum_r n_r ln(n_r / N0) - sum_ab M_ab ln(M_ab / N0) over the non-empty cells, n_r =
// ScoreFrequency[r][0] for r = 0..k1 + k2 and M_ab for a = 0..k1, b = 0..k2: the logarithm of the
// ratio of the two score-distribution likelihoods, which as products underflow to 0 at ordinary
// sample sizes. MissingValue when a term is not finite (N0 = 0).
long double MartinLofScoreTerm(const TRMData& Data, const TScorePairTable& M, std::int32_t k1, std::int32_t k2,
                               std::int64_t N0);

// The level per test that keeps the overall level alpha over n independent tests:
// 1 - (1 - alpha)^(1/n), in extended precision.
long double SidakLevel(long double alpha, std::int32_t n);

}  // namespace kv
