/*
 * Tallies pairs of 0/1 values into a two-by-two table and turns the four counts into an odds ratio
 * with its standard error. Raw columns and weighted pattern rows take separate routes to the
 * counts but share the cell update and the final step. The result is cleared first, so an early
 * exit leaves it cleared. Separate helpers tabulate distinct values, flatten class parameters and
 * reset options.
 */
#include "rm_odds.h"

#include <cmath>

namespace kv {

namespace {

// A value counts as a response when it cuts toward zero to 0 or 1 (0.5 and -0.5 pass).
bool CutsToResponse(long double x)
{
    const long double cut = std::trunc(x);
    return cut == 0.0L || cut == 1.0L;
}

// Pairs with a code other than 0 or 1 match no cell and are dropped.
void AddToCell(TOddsRatio& r, std::int32_t a, std::int32_t b, std::int32_t weight)
{
    std::int32_t* cell = nullptr;
    if (a == 0 && b == 0) cell = &r.N00;
    else if (a == 0 && b == 1) cell = &r.N01;
    else if (a == 1 && b == 0) cell = &r.N10;
    else if (a == 1 && b == 1) cell = &r.N11;
    if (cell != nullptr) *cell = AddInt32(*cell, weight);
}

// Fills r from the four counts, or leaves it cleared when a cell is empty.
void Complete(TOddsRatio& r, std::int32_t n00, std::int32_t n01, std::int32_t n10, std::int32_t n11)
{
    // Tested before the division because either zero would make the divisor zero. Counts 10, 5, 4,
    // 8 give 80 / 20 = 4 and an error of 4 * sqrt(0.675), about 3.29.
    if (n01 == 0 || n10 == 0) return;
    const long double ratio =
        static_cast<long double>(MulInt32(n00, n11)) / static_cast<long double>(MulInt32(n01, n10));
    if (n00 == 0 || n11 == 0) return;
    r.Ratio = ratio;
    r.StdError = ratio * std::sqrt(1.0L / n00 + 1.0L / n01 + 1.0L / n10 + 1.0L / n11);
    r.N00 = n00;
    r.N01 = n01;
    r.N10 = n10;
    r.N11 = n11;
}

}  // namespace

void ClearOddsRatio(TOddsRatio& r) { r = TOddsRatio{}; }

void OddsRatio(TExtVector x, TExtVector y, TOddsRatio& r)
{
    ClearOddsRatio(r);
    const std::int32_t n = TruncToInt32(x[0]);
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!CutsToResponse(x[i]) || !CutsToResponse(y[i])) return;
    }
    // Explicit zeros are needed, since the default members hold MissingInt and would corrupt the
    // sums.
    TOddsRatio counts{0, 0, 0, 0, 0, 0};
    for (std::int32_t i = 1; i <= n; ++i) {
        // Exact comparisons: a value such as 0.5 passed the test above but is counted nowhere.
        const long double a = x[i];
        const long double b = y[i];
        if ((a == 0.0L || a == 1.0L) && (b == 0.0L || b == 1.0L))
            AddToCell(counts, static_cast<std::int32_t>(a), static_cast<std::int32_t>(b), 1);
    }
    Complete(r, counts.N00, counts.N01, counts.N10, counts.N11);
}

void OddsRatioFromPatterns(const TPatternTable& patterns, std::int32_t i, std::int32_t j, TOddsRatio& r)
{
    ClearOddsRatio(r);
    TOddsRatio counts{0, 0, 0, 0, 0, 0};
    const std::int32_t count = patterns[0][0];
    for (std::int32_t p = 1; p <= count; ++p) {
        const TPatternRow& row = patterns[p];
        AddToCell(counts, row[i], row[j], row[0]);
    }
    Complete(r, counts.N00, counts.N01, counts.N10, counts.N11);
}

void ValueFrequencyTable(const TCaseVector& x, TValueFrequencyTable& t)
{
    const std::int32_t n = TruncToInt32(x[0]);
    t.Values[0] = 0.0L;
    t.Freq[0] = 0;
    // Zeroed frequencies let a new value's first increment give exactly 1, which is checked below.
    // At most n distinct values can occur, so clearing 1..n suffices.
    for (std::int32_t j = 1; j <= n; ++j) {
        t.Values[j] = MissingValue;
        t.Freq[j] = 0;
    }
    if (n < 1) return;

    std::int32_t d = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        std::int32_t found = 0;
        // Linear search by exact equality: 2, 5, 2 yields values 2, 5 with frequencies 2, 1.
        for (std::int32_t j = 1; j <= d; ++j) {
            if (x[i] == t.Values[j]) {
                found = j;
                break;
            }
        }
        if (found > 0) {
            t.Freq[found] = AddInt32(t.Freq[found], 1);
        } else {
            ++d;
            t.Values[d] = x[i];
            t.Freq[d] = AddInt32(t.Freq[d], 1);
            if (t.Freq[d] != 1) RaiseInternalError("First occurence of value exceeded frequency of 1");
        }
    }
    t.Values[0] = d;
    t.Freq[0] = d;
}

void FlattenMatrix(TLcaParameterSet& s)
{
    for (std::int32_t i = 1; i <= s.Items; ++i) {
        for (std::int32_t g = 1; g <= s.Classes; ++g) {
            // With 3 items, item 1 of class 2 lands at index 4.
            s.ParamVector[MulInt32(g - 1, s.Items) + i] = s.Param[g][i];
        }
    }
    s.ParamVector[0] = static_cast<long double>(MulInt32(s.Items, s.Classes));
}

void ClearIntTriple(TLcaOptions& o) { o = TLcaOptions{}; }

}  // namespace kv
