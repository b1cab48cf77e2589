#include "rm_gamm.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "rm_format.h"

namespace kv {

namespace {

// A work array whose entries are all written before they are read. Unlike CheckedArray it is not
// cleared on construction: the tables below are built on every call of the CML iteration and the
// bootstrap, and clearing them cost about as much as filling them. Indices are still checked.
template <class T, std::int64_t Hi>
struct TScratch {
    std::array<T, static_cast<std::size_t>(Hi + 1)> items;  // left uninitialised on purpose

    T& operator[](std::int64_t i)
    {
        if (i < 0 || i > Hi) RaiseRangeError();
        return items[static_cast<std::size_t>(i)];
    }
    const T& operator[](std::int64_t i) const
    {
        if (i < 0 || i > Hi) RaiseRangeError();
        return items[static_cast<std::size_t>(i)];
    }
};

using TWorkVector = CheckedArray<long double, 0, 50>;

std::int32_t CheckedItemCount(std::int32_t k)
{
    if (k < 0 || k > 50) RaiseRangeError();
    return k;
}

using TGammaRow = TScratch<long double, 50>;
using TScratchMatrix = TScratch<TGammaRow, 50>;

// One step of the triangular summation scheme: from gamma_0..gamma_(n-1) of the first n-1 items
// (prev) to gamma_0..gamma_n of the first n items (cur), item n having the parameter e.
void SummationStep(const TGammaRow& prev, TGammaRow& cur, std::int32_t n, long double e)
{
    if (n < 1 || n > 50) RaiseRangeError();
    cur[0] = 1;
    if (n >= 2) cur[1] = prev[1] + e;
    // prev and cur are different rows; carrying prev[r-1] over saves one extended load per entry.
    long double below = prev[1];
    for (std::int32_t r = 2; r <= n - 1; ++r) {
        const long double here = prev[r];
        cur[r] = e * below + here;
        below = here;
    }
    cur[n] = prev[n - 1] * e;
}

// Two steps at once, from row n-1 (prev) over row n (parameter e1) to row n+1 (parameter e2), with
// row n held in registers only. Every entry gets the operands of the single steps, so the results
// are the same; the extended stores and loads of the skipped row, which dominate the cost of the
// scheme, are saved.
void SummationStep2(const TGammaRow& prev, TGammaRow& out, std::int32_t n, long double e1, long double e2)
{
    if (n < 1 || n > 49) RaiseRangeError();
    const long double a1 = n >= 2 ? prev[1] + e1 : prev[0] * e1;
    out[0] = 1;
    out[1] = a1 + e2;
    if (n == 1) {
        out[2] = a1 * e2;
        return;
    }
    long double aBelow = a1;       // row n, entry r-1
    long double pBelow = prev[1];  // row n-1, entry r-1
    for (std::int32_t r = 2; r <= n - 1; ++r) {
        const long double p = prev[r];
        const long double a = e1 * pBelow + p;
        out[r] = e2 * aBelow + a;
        pBelow = p;
        aBelow = a;
    }
    const long double an = prev[n - 1] * e1;
    out[n] = e2 * aBelow + an;
    out[n + 1] = an * e2;
}

// The rows of the scheme for all items: rows[n] = gamma_0..gamma_n of the first n items.
void SummationRows(TScratchMatrix& rows, const TParamVector& eps, std::int32_t K)
{
    rows[0][0] = 1;
    for (std::int32_t n = 1; n <= K; ++n) SummationStep(rows[n - 1], rows[n], n, eps[n]);
}

// Continues the scheme from the row of the first `from`-1 items up to all K items, with the items
// `zero` and `zero2` (0 = none) counted as 0, and leaves gamma_0..gamma_K in result. Rows below
// the first zeroed item are the same with and without it, so every run starts there.
void SummationTail(const TGammaRow& start, std::int32_t from, std::int32_t K, const TParamVector& eps,
                   std::int32_t zero, std::int32_t zero2, TGammaRow& result, TGammaRow& spare)
{
    auto par = [&](std::int32_t n) { return (n == zero || n == zero2) ? 0.0L : eps[n]; };
    // The rows written alternate between the two buffers so that the last one lands in `result`.
    const std::int32_t writes = (K - from + 2) / 2;
    TGammaRow* out = writes % 2 == 1 ? &result : &spare;
    TGammaRow* other = writes % 2 == 1 ? &spare : &result;
    const TGammaRow* in = &start;
    std::int32_t n = from;
    for (; n + 1 <= K; n += 2) {
        SummationStep2(*in, *out, n, par(n), par(n + 1));
        in = out;
        std::swap(out, other);
    }
    if (n <= K) SummationStep(*in, *out, n, par(n));
}

// Adds to sum the products of every increasing index sequence that continues with item j at depth
// d, in lexicographic order, each product built from the left.
void GammaRecursionStep(const TWorkVector& E, std::int32_t K, std::int32_t r, std::int32_t j,
                        std::int32_t d, long double product, long double& sum)
{
    product *= E[j];
    if (d == r) {
        sum += product;
        return;
    }
    for (std::int32_t next = j + 1; next <= K - r + d + 1; ++next)
        GammaRecursionStep(E, K, r, next, d + 1, product, sum);
}

long double EnumerateOrder(const TWorkVector& E, std::int32_t K, std::int32_t r)
{
    if (r == 0) return 1;
    long double sum = 0;
    for (std::int32_t j = 1; j <= K - r + 1; ++j) GammaRecursionStep(E, K, r, j, 1, 1.0L, sum);
    return sum;
}

std::string GammaHeaderLine(std::int32_t K)
{
    std::string line(11, ' ');
    for (std::int32_t j = 0; j <= K; ++j) line += FormatExt(j, 10, 0) + " ";
    return line;
}

std::string GammaRuleLine(std::int32_t K)
{
    std::string line(11, ' ');
    for (std::int32_t j = 0; j <= K; ++j) line += "---------- ";
    return line;
}

void ClearFirstOrder(TGammaTable& table)
{
    const std::int32_t K = table.K;
    for (std::int32_t r = 0; r <= K; ++r)
        for (std::int32_t i = 0; i <= K; ++i) table.GX[r][i] = MissingValue;
}

// The first-order entries that the difference scheme leaves unwritten: gamma_0 of all items and
// gamma_K without one item.
void ClearBesideDifference(TGammaTable& table)
{
    const std::int32_t K = table.K;
    table.GX[0][0] = MissingValue;
    for (std::int32_t i = 1; i <= K; ++i) table.GX[K][i] = MissingValue;
}

// Most calls never touch the second-order table, so it is cleared only when it may hold values.
void ClearSecondOrder(TGammaTable& table)
{
    const std::int32_t K = table.K;
    if (table.Gx2MissingSide >= K) return;
    for (std::int32_t r = 0; r <= K; ++r)
        for (std::int32_t i = 0; i <= K; ++i)
            for (std::int32_t j = 0; j <= K; ++j) table.GX2[r][i][j] = MissingValue;
    table.Gx2MissingSide = K;
}

// GammaDifference; wrote tells whether the table was written (it is not when the scheme faults).
long double DifferenceScheme(TGammaTable& table, const TParamVector& eps, bool& wrote)
{
    wrote = false;
    const std::int32_t K = CheckedItemCount(table.K);
    const std::int32_t m = K / 2;
    TGammaRow g;
    TScratchMatrix h;  // h[s][i] = gamma_s without item i, laid out as the table
    bool faulted = false;

    long double sum = 0;
    for (std::int32_t i = 1; i <= K; ++i) sum += eps[i];
    g[1] = sum;
    for (std::int32_t i = 1; i <= K; ++i) h[0][i] = 1;

    for (std::int32_t r = 2; r <= m + 1; ++r) {
        long double acc = 0;
        for (std::int32_t i = 1; i <= K; ++i) {
            const long double without = g[r - 1] - eps[i] * h[r - 2][i];
            h[r - 1][i] = without;
            acc += eps[i] * without;
        }
        g[r] = acc / r;
    }
    const long double up = g[m + 1];

    long double product = 1;
    for (std::int32_t i = 1; i <= K; ++i) product *= eps[i];
    g[K] = product;
    // Every product without item i starts with the product of the items before i, built from the
    // left; that part is shared and carried along.
    long double before = 1;
    for (std::int32_t i = 1; i <= K; ++i) {
        long double without = before;
        for (std::int32_t j = i + 1; j <= K; ++j) without *= eps[j];
        h[K - 1][i] = without;
        before *= eps[i];
    }

    for (std::int32_t t = 1; t <= K - m - 1; ++t) {
        const std::int32_t s = K - t;
        long double acc = 0;
        for (std::int32_t i = 1; i <= K; ++i) acc += h[s][i];
        g[s] = acc / t;
        for (std::int32_t i = 1; i <= K; ++i) {
            // A zero parameter cannot be divided out: the downward pass has no answer then.
            if (eps[i] == 0) {
                faulted = true;
                h[s - 1][i] = 0;
            } else {
                h[s - 1][i] = (g[s] - h[s][i]) / eps[i];
            }
        }
    }
    const long double down = g[m + 1];

    for (std::int32_t r = 1; r <= K && !faulted; ++r) faulted = !std::isfinite(g[r]);
    for (std::int32_t s = 0; s <= K - 1 && !faulted; ++s)
        for (std::int32_t i = 1; i <= K && !faulted; ++i) faulted = !std::isfinite(h[s][i]);
    if (faulted || !std::isfinite(up)) return 1;

    // The disagreement counts in both directions: an upward value far above the downward one is as
    // wrong as one far below it.
    long double a = down == 0 ? 1.0L : std::fabs(1 - up / down);
    for (std::int32_t r = 1; r <= K; ++r)
        if (g[r] < 0) a = 1;

    wrote = true;
    for (std::int32_t r = 1; r <= K; ++r) table.GX[r][0] = g[r];
    // Copied as stored bytes: loading and storing each value through the 80-bit unit is slower.
    for (std::int32_t s = 0; s <= K - 1; ++s) std::copy(&h[s][1], &h[s][K] + 1, &table.GX[s][1]);
    return a;
}

}  // namespace

void ClearGammaTable(TGammaTable& table)
{
    ClearFirstOrder(table);
    ClearSecondOrder(table);
}

long double GammaDifference(TGammaTable& table, const TParamVector& eps)
{
    bool wrote = false;
    return DifferenceScheme(table, eps, wrote);
}

void GammaSummation(TGammaTable& table, const TParamVector& eps)
{
    const std::int32_t K = CheckedItemCount(table.K);
    TScratchMatrix rows;
    SummationRows(rows, eps, K);
    for (std::int32_t r = 0; r <= K; ++r) table.GX[r][0] = CheckFinite(rows[K][r]);
    TGammaRow result;
    TGammaRow spare;
    for (std::int32_t v = 1; v <= K; ++v) {
        SummationTail(rows[v - 1], v, K, eps, v, 0, result, spare);
        for (std::int32_t r = 0; r <= K; ++r) table.GX[r][v] = CheckFinite(result[r]);
    }
}

void GammaSummation2(TGammaTable& table, const TParamVector& eps)
{
    GammaSummation(table, eps);
    const std::int32_t K = table.K;
    table.Gx2MissingSide = -1;
    // Leaving out no item or one item gives the first-order functions; leaving out u and v or v
    // and u zeroes the same parameters.
    for (std::int32_t u = 0; u <= K; ++u)
        for (std::int32_t r = 0; r <= K; ++r) {
            table.GX2[r][u][0] = table.GX[r][u];
            table.GX2[r][0][u] = table.GX[r][u];
            table.GX2[r][u][u] = table.GX[r][u];
        }
    TScratchMatrix rows;
    SummationRows(rows, eps, K);
    TScratchMatrix withoutU;  // rows of the scheme with item u counted as 0, from row u on
    TGammaRow result;
    TGammaRow spare;
    for (std::int32_t u = 1; u <= K; ++u) {
        SummationStep(rows[u - 1], withoutU[u], u, 0);
        for (std::int32_t n = u + 1; n <= K; ++n) SummationStep(withoutU[n - 1], withoutU[n], n, eps[n]);
        for (std::int32_t v = u + 1; v <= K; ++v) {
            SummationTail(withoutU[v - 1], v, K, eps, v, u, result, spare);
            for (std::int32_t r = 0; r <= K; ++r) {
                table.GX2[r][u][v] = CheckFinite(result[r]);
                table.GX2[r][v][u] = result[r];
            }
        }
    }
}

void GammaRecursion(TGammaTable& table, const TParamVector& eps)
{
    const std::int32_t K = CheckedItemCount(table.K);
    if (K > GammaRecursionMaxItems)
        RaiseInternalError("Subset enumeration of the elementary symmetric functions refused for " +
                           IntText(K) + " items");
    TWorkVector E{};
    for (std::int32_t i = 0; i <= K; ++i) E[i] = eps[i];
    for (std::int32_t s = 1; s <= K; ++s) {
        for (std::int32_t v = 1; v <= K; ++v) {
            const long double saved = E[v];
            E[v] = 0;
            table.GX[s - 1][v] = CheckFinite(EnumerateOrder(E, K, s - 1));
            E[v] = saved;
        }
    }
    for (std::int32_t s = 1; s <= K; ++s) table.GX[s][0] = CheckFinite(EnumerateOrder(E, K, s));
}

bool ComputeGamma(TGammaTable& table, const TParamVector& eps, std::int32_t code,
                  long double precision, ITextPane* listing)
{
    const std::int32_t K = CheckedItemCount(TruncToInt32(eps[0]));
    table.K = K;
    // Summation writes every first-order entry and second-order summation every entry, and the
    // difference scheme, when it writes, all but a few: what they overwrite anyway is not cleared.
    const bool differenceFirst = code == GammaAuto || code == GammaDifferenceCode;
    if (code != GammaSummationCode && code != GammaSummation2Code && !differenceFirst) ClearFirstOrder(table);
    if (code != GammaSummation2Code) ClearSecondOrder(table);
    if (differenceFirst) {
        bool wrote = false;
        const long double disagreement = DifferenceScheme(table, eps, wrote);
        if (wrote)
            ClearBesideDifference(table);
        else
            ClearFirstOrder(table);
        const bool accurate = disagreement <= precision;
        if (code == GammaDifferenceCode) return accurate;
        if (!accurate) GammaSummation(table, eps);
        return true;
    }
    switch (code) {
    case GammaSummationCode:
        GammaSummation(table, eps);
        return true;
    case GammaRecursionCode:
        if (K > GammaRecursionMaxItems) {
            if (listing != nullptr)
                listing->Append("    ** WARNING: Recursion for the elementary symmetric functions is limited to " +
                                IntText(GammaRecursionMaxItems) + " items (" + IntText(K) +
                                " items): summation used instead.");
            GammaSummation(table, eps);
        } else {
            GammaRecursion(table, eps);
        }
        return true;
    case GammaSummation2Code:
        GammaSummation2(table, eps);
        return true;
    default:
        return false;
    }
}

void ListGammaTable(const TGammaTable& table, ITextPane& memo)
{
    const std::int32_t K = table.K;
    const std::string header = GammaHeaderLine(K);
    const std::string rule = GammaRuleLine(K);
    auto rowLine = [&](std::int32_t r, auto&& cell) {
        std::string line = "   GX " + FormatInt(3, r) + ": ";
        for (std::int32_t i = 0; i <= K; ++i) line += FormatExt(cell(i), 10, 3) + " ";
        return line;
    };

    std::vector<std::string> lines;
    lines.push_back("");
    lines.push_back(header);
    lines.push_back(rule);
    for (std::int32_t r = 0; r <= K; ++r)
        lines.push_back(rowLine(r, [&](std::int32_t i) { return table.GX[r][i]; }));
    lines.push_back(rule);
    lines.push_back("");
    lines.push_back("");
    for (std::int32_t j = 0; j <= K; ++j) {
        lines.push_back("j=" + IntText(j));
        lines.push_back(header);
        lines.push_back(rule);
        for (std::int32_t r = 0; r <= K; ++r)
            lines.push_back(rowLine(r, [&](std::int32_t i) { return table.GX2[r][i][j]; }));
        lines.push_back(rule);
        lines.push_back("");
    }

    std::string entry;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (n > 0) entry += '\n';
        entry += lines[n];
    }
    memo.Append(entry);
}

}  // namespace kv
