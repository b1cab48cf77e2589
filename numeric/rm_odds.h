// Odds ratios of two dichotomous variables, the table of distinct values of a data column, and
// three small record utilities of the latent class analysis.
#pragma once

#include <cstdint>

#include "kv_core.h"
#include "rm_shared_types.h"
#include "rm_vector.h"

namespace kv {

// Either cleared (MissingValue in both floats, -2147483647 in the counts) or completely filled.
struct TOddsRatio {
    long double Ratio = MissingValue;     // N00 * N11 / (N01 * N10)
    long double StdError = MissingValue;  // Ratio * sqrt(1/N00 + 1/N01 + 1/N10 + 1/N11)
    // First digit: value of the first variable, second digit: value of the second.
    std::int32_t N00 = MissingInt;
    std::int32_t N01 = MissingInt;
    std::int32_t N10 = MissingInt;
    std::int32_t N11 = MissingInt;
};

// Distinct values in order of first occurrence: Values[0] = Freq[0] = d, Values[1..d] the values,
// Freq[j] how often Values[j] occurs. Entries beyond d are no part of the result.
struct TValueFrequencyTable {
    CheckedArray<long double, 0, 5000> Values{};
    CheckedArray<std::int32_t, 0, 5000> Freq{};
};

void ClearOddsRatio(TOddsRatio& r);

// Odds ratio of two count-first 0/1 columns; n is taken from x[0] for both. A value that does not
// cut to 0 or 1, or an empty cell, leaves r cleared.
void OddsRatio(TExtVector x, TExtVector y, TOddsRatio& r);

// Odds ratio of items i and j (1..50) over the distinct patterns, counts weighted by the pattern
// frequencies.
void OddsRatioFromPatterns(const TPatternTable& patterns, std::int32_t i, std::int32_t j, TOddsRatio& r);

// Distinct values of x[1..n], n = x[0] cut, with their frequencies; missing values count as values.
void ValueFrequencyTable(const TCaseVector& x, TValueFrequencyTable& t);

// s.ParamVector[(g-1) * Items + i] := s.Param[g][i] for every class g and item i, [0] := Items * Classes.
void FlattenMatrix(TLcaParameterSet& s);

// All twelve option flags false.
void ClearIntTriple(TLcaOptions& o);

}  // namespace kv
