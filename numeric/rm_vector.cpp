/*
 * Computes extremes, means, variances, covariance, correlation and a few scalar helpers over
 * count-first vectors. The means and variances read the count from element 0, gather running sums
 * over the present values in one pass and close with a single formula, whose divisor comes from
 * what was kept rather than from the count. Covariance and correlation share one gatherer of pair
 * sums, and the standard deviation is built on the variance.
 */
#include "rm_vector.h"

#include <cmath>

namespace kv {

namespace {

// Sums that ran out of range would carry an infinity or a not-a-number into the result.
long double Finite(long double x) { return CheckFinite(x); }

}  // namespace

std::int32_t IntVectorMin(TIntVector v)
{
    const std::int32_t n = v[0];
    if (n < 1) return MissingInt;
    // Element 1 is read only after the count test, so a vector {0} never reaches it. {3, 5, 2, 9}
    // starts at 5 and ends at 2.
    std::int32_t r = v[1];
    for (std::int32_t i = 2; i <= n; ++i)
        if (v[i] < r) r = v[i];
    return r;
}

std::int32_t IntVectorMax(TIntVector v)
{
    const std::int32_t n = v[0];
    if (n < 1) return MissingInt;
    std::int32_t r = v[1];
    for (std::int32_t i = 2; i <= n; ++i)
        if (v[i] > r) r = v[i];
    return r;
}

namespace {

struct TPairSums {
    // Pairs actually kept; smaller than the vector count once a pair is left out, and the divisor
    // for both statistics.
    std::int32_t m = 0;
    long double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
};

// The sums over the pairs in which both members are present; false when the counts do not allow
// a statistic (fewer than two values or counts that differ).
bool SumPairs(TExtVector x, TExtVector y, TPairSums& p)
{
    const std::int32_t nx = RoundToInt32(x[0]);
    const std::int32_t ny = RoundToInt32(y[0]);
    if (nx < 2 || ny < 2 || nx != ny) return false;
    for (std::int32_t i = 1; i <= nx; ++i) {
        const long double xi = x[i];
        const long double yi = y[i];
        // One missing member drops the whole pair, so the five sums cover the same m pairs. A
        // not-a-number also fails this comparison and is left out.
        if (xi > MissingValue && yi > MissingValue) {
            ++p.m;
            p.sx += xi;
            p.sy += yi;
            p.sxy += xi * yi;
            p.sxx += xi * xi;
            p.syy += yi * yi;
        }
    }
    // The sums of squares are not checked here because only the correlation uses them; it checks
    // them itself.
    Finite(p.sx);
    Finite(p.sy);
    Finite(p.sxy);
    return true;
}

}  // namespace

long double Covariance(TExtVector x, TExtVector y)
{
    TPairSums p;
    if (!SumPairs(x, y, p) || p.m == 0) return MissingValue;
    const long double m = p.m;
    // The divisor is m, not m - 1. For x = 1, 2, 3 and y = 2, 4, 6: (28 - 6 * 12 / 3) / 3 = 4/3.
    return Finite((p.sxy - p.sx * p.sy / m) / m);
}

long double Correlation(TExtVector x, TExtVector y)
{
    TPairSums p;
    if (!SumPairs(x, y, p) || p.m == 0) return MissingValue;
    const long double m = p.m;
    const long double cov = (p.sxy - p.sx * p.sy / m) / m;
    const long double vx = Finite((Finite(p.sxx) - p.sx * p.sx / m) / m);
    const long double vy = Finite((Finite(p.syy) - p.sy * p.sy / m) / m);
    // A constant vector has no spread, so no correlation exists. The negated form also catches a
    // variance that rounding pushed below zero.
    if (!(vx > 0) || !(vy > 0)) return MissingValue;
    // Taking the roots separately keeps the product of two large variances from overflowing.
    return CheckedDiv(Finite(cov), std::sqrt(vx) * std::sqrt(vy));
}

long double Difference(long double a, long double b)
{
    if (a == MissingValue || b == MissingValue) return MissingValue;
    return a - b;
}

std::int64_t IntPower(std::int32_t base, std::int32_t exponent)
{
    if (base == 2 && exponent > 60) return MissingInt;
    // Tested before the bases, so 0 to the power 0 is 1, and so is any base with a negative
    // exponent.
    if (exponent < 1) return 1;
    // Bases 0, 1 and -1 never leave the range; any other base does within 64 factors.
    if (base == 0) return 0;
    if (base == 1) return 1;
    if (base == -1) return (exponent % 2 == 0) ? 1 : -1;
    std::int64_t p = 1;
    for (std::int32_t i = 0; i < exponent; ++i)
        if (__builtin_mul_overflow(p, static_cast<std::int64_t>(base), &p)) return MissingInt;
    return p;
}

void SwapExt(long double& a, long double& b)
{
    const long double t = a;
    a = b;
    b = t;
}

std::int32_t MedianIndex(TExtVector p)
{
    const std::int32_t n = TruncToInt32(p[0]);
    long double sum = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        sum += p[i];
        // Strictly above one half: 0.1, 0.2, 0.3, 0.4 gives index 3, while 0.5, 0.5 gives 2.
        if (sum > 0.5L) return i;
    }
    return MissingInt;
}

long double Mean(TExtVector x)
{
    const std::int32_t n = TruncToInt32(x[0]);
    if (n < 1) return MissingValue;
    std::int32_t m = 0;
    long double sum = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (x[i] == MissingValue) continue;
        ++m;
        sum += x[i];
    }
    if (m == 0) return MissingValue;
    return Finite(sum / m);
}

long double WeightedMean(TExtVector x, TIntVector w)
{
    if (x[0] != static_cast<long double>(w[0])) return MissingValue;
    const std::int32_t n = TruncToInt32(x[0]);
    if (n < 1) return MissingValue;
    std::int32_t total = 0;
    long double sum = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!(x[i] > MissingValue) || !(w[i] > MissingInt)) continue;
        total = AddInt32(total, w[i]);
        sum += w[i] * x[i];
    }
    if (total <= 0) return MissingValue;
    return Finite(sum / total);
}

long double Variance(TExtVector x)
{
    const std::int32_t n = TruncToInt32(x[0]);
    if (n < 1) return MissingValue;
    std::int32_t m = 0;
    long double s = 0;
    long double ss = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (x[i] == MissingValue) continue;
        ++m;
        s += x[i];
        ss += x[i] * x[i];
    }
    if (m <= 1) return MissingValue;
    // Divides by m - 1: for 1, 2, 3, 4 it is (30 - 100 / 4) / 3 = 5/3.
    return Finite((Finite(ss) - Finite(s) * s / m) * (1.0L / (m - 1)));
}

long double WeightedVariance(TExtVector x, TIntVector w)
{
    if (x[0] != static_cast<long double>(w[0])) return MissingValue;
    const std::int32_t n = TruncToInt32(x[0]);
    if (n < 1) return MissingValue;
    std::int32_t total = 0;
    long double s = 0;
    long double ss = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        // A missing weight leaves its entry out, as in the weighted mean; adding the marker to the
        // total would wreck it.
        if (x[i] == MissingValue || w[i] == MissingInt) continue;
        total = AddInt32(total, w[i]);
        s += w[i] * x[i];
        ss += x[i] * x[i] * w[i];
    }
    if (total <= 1) return MissingValue;
    // Weights count as repeated observations: values 1 and 3 with weights 3 and 1 give (12 - 36 /
    // 4) / 3 = 1, the variance of 1, 1, 1, 3.
    return Finite((Finite(ss) - Finite(s) * s / total) * (1.0L / (total - 1)));
}

long double StdDev(TExtVector x)
{
    const long double v = Variance(x);
    if (v <= 0) return MissingValue;
    return std::sqrt(v);
}

}  // namespace kv
