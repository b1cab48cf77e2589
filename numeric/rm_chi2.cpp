/*
 * Answers chi-square tail questions with a power series and, where that leaves the number range,
 * with a finite sum that restarts in logarithms if it faults too. Odd degrees of freedom start the
 * finite sum from the normal integral, even ones from an exponential. Critical values come from a
 * table, and undefined arguments give MissingValue. Between calls the series keeps one logarithm
 * sum per thread; the rest is constant data.
 */
#include "rm_chi2.h"

#include <cmath>
#include <numbers>

#include "kv_core.h"

namespace kv {

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;

const CheckedArray<long double, 1, 5000> CritTable95 = {{
#include "rm_chi2_table.inc"
}};

bool IsFinite(long double v) { return std::isfinite(v); }

}  // namespace

bool IsEven(std::int32_t n) { return (n & 1) == 0; }

long double NormalCdf(long double z)
{
    // w is the probability between -|z| and |z|, so the return line only adds or removes half of
    // it: z = 0 leaves w = 0 and gives 0.5.
    long double w = 0;
    if (z != 0) {
        long double y = std::fabs(z) / 2;
        if (y >= 3) {
            w = 1;
        } else if (y < 1) {
            const long double v = y * y;
            w = ((((((((0.000124818987L * v - 0.001075204047L) * v + 0.005198775019L) * v -
                      0.019198292004L) * v + 0.059054035642L) * v - 0.151968751364L) * v +
                   0.319152932694L) * v - 0.531923007300L) * v + 0.797884560593L) * y * 2;
        } else {
            // Here y lies in [1, 3), and the shift centres it to [-1, 1), the range this
            // polynomial takes.
            y -= 2;
            w = (((((((((((((-0.000045255659L * y + 0.000152529290L) * y - 0.000019538132L) * y -
                           0.000676904986L) * y + 0.001390604284L) * y - 0.000794620820L) * y -
                        0.002034254874L) * y + 0.006549791214L) * y - 0.010557625006L) * y +
                     0.011630447319L) * y - 0.009279453341L) * y + 0.005353579108L) * y -
                  0.002141268741L) * y + 0.000535310849L) * y + 0.999936657524L;
        }
    }
    return z > 0 ? (1 + w) / 2 : (1 - w) / 2;
}

long double Chi2UpperTail(std::int32_t df, long double x)
{
    // Written as a negated comparison so that a NaN x is turned away too.
    if (!(x > 0) || df < 1) return MissingValue;
    if (std::isinf(x)) return 0;
    const bool even = IsEven(df);
    const long double a = x / 2;
    const long double y = df > 1 ? std::exp(-a) : 0;  // underflow gives 0
    // The tail for df 2 (even) or df 1 (odd). The loops below add one term for every two further
    // degrees: df = 6 takes z = 1 and 2, df = 5 takes z = 0.5 and 1.5.
    long double s = even ? y : 2 * NormalCdf(-std::sqrt(x));
    if (df <= 2) return s;

    const long double limit = (static_cast<long double>(df) - 1) / 2;
    const long double zStart = even ? 1.0L : 0.5L;

    // Direct form; a term or sum that leaves the range sends us to the logarithmic form.
    {
        long double e = even ? 1.0L : (1 / std::sqrt(Pi)) / std::sqrt(a);
        long double g = 0;
        bool faulted = !IsFinite(e);
        for (long double z = zStart; !faulted && z <= limit; z += 1) {
            e = e * a / z;
            g += e;
            faulted = !IsFinite(e) || !IsFinite(g);
        }
        if (!faulted) {
            const long double result = g * y + s;
            if (IsFinite(result)) return result;
        }
    }

    // Each term is now exponentiated as a whole, so a huge power and a tiny exp(-a) cancel before
    // either can leave the range. s still holds its starting value, because the direct form never
    // changed it.
    long double e = even ? 0.0L : std::log(std::sqrt(Pi));
    const long double g = std::log(a);
    for (long double z = zStart; z <= limit; z += 1) {
        e += std::log(z);
        s += std::exp(g * z - a - e);
    }
    return CheckFinite(s);
}

long double Chi2UpperTailSeries(std::int32_t df, long double x)
{
    // No distribution has zero or negative degrees of freedom; the series would answer 0 or a
    // negative "probability" there.
    if (df <= 0) return MissingValue;
    // Also keeps zero and negative x away from the logarithm and the division by x below.
    if (x < 1e-9L) return 1;

    // ln(df * (df-2) * ...), summed as logarithms so that large df cannot overflow. A table of
    // p-values shares its degrees of freedom, and the sum costs df/2 logarithms: the last one is
    // kept (per thread) and reused.
    thread_local std::int32_t lastDf = 0;
    // The initial lastDf of 0 cannot match, since df is positive here.
    thread_local long double lastLnProduct = 0;
    long double lnProduct = 0;
    if (df == lastDf) {
        lnProduct = lastLnProduct;
    } else {
        std::int64_t factors = 0;
        for (std::int64_t f = df; f >= 2 && factors < 1000000; f -= 2, ++factors)
            lnProduct += std::log(static_cast<long double>(f));
        lastDf = df;
        lastLnProduct = lnProduct;
    }

    // Rounded up for odd df; dfac takes the surplus half power of x back. For df = 2, x = 2: b =
    // 0.3679, sum = 1.7183, p = 0.3679.
    const std::int64_t halfDf = (static_cast<std::int64_t>(df) + 1) / 2;
    const long double b =
        std::exp(static_cast<long double>(halfDf) * std::log(std::fabs(x)) - x / 2 - lnProduct);
    const long double dfac = IsEven(df) ? 1.0L : std::sqrt(2 / (Pi * x));
    if (!IsFinite(b) || !IsFinite(dfac)) return Chi2UpperTail(df, x);

    long double sum = 1;
    long double term = 1;
    long double d = df;
    // Terms grow while d is below x and shrink afterwards, so a large x needs many rounds.
    for (std::int64_t n = 0; n < 1000001; ++n) {
        d += 2;
        term = term * x / d;
        sum += term;
        if (!IsFinite(term) || !IsFinite(sum)) return Chi2UpperTail(df, x);
        if (term < 1e-8L) break;
    }

    long double p = 1 - dfac * b * sum;
    if (!IsFinite(p)) return Chi2UpperTail(df, x);
    // The subtraction from 1 leaves only rounding noise at this size, possibly negative.
    if (std::fabs(p) < 1e-9L) p = 0;
    return p;
}

long double CritChi2_95(std::int32_t df)
{
    if (df < 1 || df > 5000) return MissingValue;
    return CritTable95[df];
}

char SignificanceMark(std::int32_t df, long double x)
{
    const long double crit = CritChi2_95(df);
    if (crit == MissingValue) return '?';
    return x > crit ? '*' : '-';
}

long double CritChi2Alpha(std::int32_t df, std::int32_t root, long double x)
{
    if (!(x > 0) || df <= 0 || root <= 0) return MissingValue;
    // As a long double, r keeps 1 / r from being an integer division and r * r from overflowing.
    // With root 3, df = 8 and x = 8, h is 1/36 and the result 1/6.
    const long double r = root;
    const long double h = 2 / (r * r * static_cast<long double>(df));
    return (std::pow(x / df, 1 / r) - (1 - h)) / std::sqrt(h);
}

}  // namespace kv
