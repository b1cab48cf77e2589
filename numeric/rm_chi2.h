// Chi-square upper-tail probabilities, the normal integral, the 95% critical values for 1 to 5000
// degrees of freedom and the small helpers that the test summaries print beside a statistic.
#pragma once

#include <cstdint>

namespace kv {

// P(chi2_df > x) by the power series, answered by Chi2UpperTail where the series faults.
// Undefined degrees of freedom (df <= 0) give MissingValue.
long double Chi2UpperTailSeries(std::int32_t df, long double x);

// P(chi2_df > x) by the upper-tail algorithm of Hill and Pike (ACM 299), the series' fallback;
// x <= 0 or df < 1 gives MissingValue.
long double Chi2UpperTail(std::int32_t df, long double x);

// Standard normal integral from -inf to z (ACM 209): exactly 0 at or below -6, 1 at or above 6.
long double NormalCdf(long double z);

// 0.95 quantile of chi2_df for df = 1..5000 (7 significant digits); MissingValue otherwise.
long double CritChi2_95(std::int32_t df);

// '*' when x exceeds the 5% critical value, '-' when it does not, '?' when there is none.
char SignificanceMark(std::int32_t df, long double x);

// Wilson-Hilferty normal deviate of the statistic x with the given root (3 = cube root);
// MissingValue when x <= 0, df <= 0 or root <= 0.
long double CritChi2Alpha(std::int32_t df, std::int32_t root, long double x);

bool IsEven(std::int32_t n);

}  // namespace kv
