#include "rm_gamm.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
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

// The values of a previous row as the schemes read them, one per step. A stored value whose
// exponent lies within the range of a double is rebuilt from its bits: the 64-bit significand
// loaded as an integer (less 2^64, the integer load being signed), 2^64 added back and the sum
// scaled by a power of two, every operation exact, and all of it faster than the microcoded 80-bit
// load. A positive zero (all bits clear) is scaled by 0 and so comes back exactly. Any other value
// (a negative, a negative zero, a tiny or huge one) sets `outside`, and the caller runs the steps
// again with plain loads; the rebuilt values are then never used.
constexpr std::array<double, 2048> PowersOfTwo()
{
    // Entry f is the double with the exponent field f, 2^(f - 1023); the unused ends hold 0.
    std::array<double, 2048> powers{};
    for (std::uint64_t f = 1; f <= 2046; ++f) powers[f] = std::bit_cast<double>(f << 52);
    return powers;
}
constexpr std::array<double, 2048> kPowersOfTwo = PowersOfTwo();

// The summation rows hold zeros (an item counted as 0 leaves a 0 at the top of every later row),
// the difference rows hardly ever: only the summation's reader pays for the zero path. The field
// window [Low, High) narrows the accepted values below the whole range of a double; field 960 + E
// stands for a value in [2^E, 2^(E+1)).
template <bool PositiveZeroToo, unsigned Low = 1, unsigned High = 2047>
struct TRebuiltRows {
    static_assert(Low >= 1 && Low < High && High <= 2047);
    unsigned outside = 0;
    long double operator()(const long double* p)
    {
        std::int64_t significand = 0;
        std::uint16_t exponent = 0;
        std::memcpy(&significand, p, sizeof significand);
        std::memcpy(&exponent, reinterpret_cast<const unsigned char*>(p) + 8, sizeof exponent);
        // The double exponent field of 2^(exponent - 16383 - 63); a sign bit puts it out of range.
        const unsigned field = static_cast<unsigned>(exponent) - (16383u + 63u - 1023u);
        const bool inRange = field - Low < High - Low;
        const long double scaled = static_cast<long double>(significand) + 18446744073709551616.0L;
        if constexpr (PositiveZeroToo) {
            const bool positiveZero =
                (static_cast<std::uint64_t>(exponent) | static_cast<std::uint64_t>(significand)) == 0;
            outside |= static_cast<unsigned>(!inRange && !positiveZero);
            return scaled * kPowersOfTwo[inRange ? field : 0u];
        } else {
            static_assert(Low == 1 && High == 2047, "a window needs the zero path's table index");
            outside |= static_cast<unsigned>(!inRange);
            return scaled * kPowersOfTwo[field & 2047u];
        }
    }
};

struct TPlainRows {
    long double operator()(const long double* p) const { return *p; }
};

// The rows that one summation run passes from step to step are never seen outside it, and are kept
// as the exact sum of two doubles: the nearest double, then the remainder. Two plain stores and a
// subtraction cost less than the microcoded 80-bit store, two plain loads and an addition less than
// the 80-bit load. The remainder is exact while the value lies well inside a double's range: the
// run's inputs are held to 2^-600..2^600 (or 0) and its parameters to 2^-128..2^128 (or 0), so that
// every value a step makes from them lies within 2^-984..2^987 or is 0, and the pair reader checks
// each pair it reads against the same window. Anything outside sets `outside`, and the run is made
// again the plain way.
constexpr unsigned kSplitWindow = 600;     // inputs of a step: 2^-600 .. 2^600
constexpr unsigned kParameterWindow = 128;  // parameters: 2^-128 .. 2^128

// A row of pairs, the high and the low parts apart: side by side, the compiler would write both
// through one 16-byte store assembled on the stack, which waits for the two 8-byte stores before it.
struct TPairRow {
    std::array<double, 51> high;
    std::array<double, 51> low;
};

// Entry r of a row of pairs, to read and to write; the kernels move them along the row as they
// move a plain pointer.
struct TPairEntry {
    const TPairRow* row;
    std::int32_t r;
    TPairEntry operator+(std::int32_t d) const { return {row, r + d}; }
};

struct TPairSlot {
    TPairRow* row;
    std::int32_t r;
    TPairSlot operator+(std::int32_t d) const { return {row, r + d}; }
};

struct TPairRows {
    unsigned outside = 0;
    long double operator()(TPairEntry p)
    {
        const double high = p.row->high[static_cast<std::size_t>(p.r)];
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(high);
        // The field of the high part, with the sign bit above it: a negative value is outside too.
        const std::uint64_t field = bits >> 52;
        outside |= static_cast<unsigned>((bits != 0) & (field - (1023u - kSplitWindow) >= 2u * kSplitWindow));
        return static_cast<long double>(high) + p.row->low[static_cast<std::size_t>(p.r)];
    }
};

// Entry r of a column of the table (rows of 51 entries), where a run may write its final row.
struct TColumnSlot {
    long double* p;
    TColumnSlot operator+(std::int32_t d) const { return {p + static_cast<std::ptrdiff_t>(d) * 51}; }
};

// Writers of the rows: the 80-bit value itself, or the pair that TPairRows reads back.
struct TPlainStore {
    void operator()(long double* p, long double x) const { *p = x; }
    void operator()(TColumnSlot p, long double x) const { *p.p = x; }
};

struct TPairStore {
    void operator()(TPairSlot p, long double x) const
    {
        double& high = p.row->high[static_cast<std::size_t>(p.r)];
        high = static_cast<double>(x);
        p.row->low[static_cast<std::size_t>(p.r)] = static_cast<double>(x - high);
    }
};

// The first entry of a row, as the kernels take it, to read or to write.
const long double* Begin(const TGammaRow& row) { return &row[0]; }
long double* Begin(TGammaRow& row) { return &row[0]; }
TPairEntry Begin(const TPairRow& row) { return {&row, 0}; }
TPairSlot Begin(TPairRow& row) { return {&row, 0}; }

// The readers of a starting row: the fast one, which may set `outside`, and one that reads every
// value exactly, for the plain rerun. A row of pairs holds exact values only (its maker checked
// them), so both read it as pairs.
template <class Row>
struct TStartReaders;

template <>
struct TStartReaders<TGammaRow> {
    using Fast = TRebuiltRows<true, 960u - kSplitWindow, 960u + kSplitWindow>;
    using Exact = TPlainRows;
};

template <>
struct TStartReaders<TPairRow> {
    using Fast = TPairRows;
    using Exact = TPairRows;
};

// ---- The steps of the triangular summation scheme -------------------------------------------------
//
// Row n of the scheme holds gamma_0..gamma_n of the first n items; every entry of row n is
// e_n * (entry r-1 of row n-1) + (entry r of row n-1), its top entry e_n * (entry n-1 of row n-1),
// and entry 0 is 1. The kernels below compute exactly these operations on every entry. They take
// positions in rows (plain pointers, entries of rows of pairs, a column of the table) and check
// nothing: their callers have checked the item count (at most 50), which bounds every index, since
// the rows have 51 entries. The loads and stores of the rows, not the arithmetic, set the pace; the
// kernels that advance several rows at once keep the rows in between in registers. They are always
// inlined: called, they would keep their reader's `outside` flag in memory and add to it there.

// Row n (cur) from row n-1 (prev), item n having the parameter e.
template <class Rows, class Store, class In, class Out>
[[gnu::always_inline]] inline void StepRow(Rows& read, const Store& store, In prev, Out cur, std::int32_t n,
                                           long double e)
{
    store(cur, 1);
    long double below = read(prev);
    for (std::int32_t r = 1; r <= n - 1; ++r) {
        const long double here = read(prev + r);
        store(cur + r, e * below + here);
        below = here;
    }
    store(cur + n, below * e);
}

// Rows n and n+1 at once from row n-1, only row n+1 stored.
template <class Rows, class Store, class In, class Out>
[[gnu::always_inline]] inline void StepTwoRows(Rows& read, const Store& store, In prev, Out out, std::int32_t n,
                                               long double e1, long double e2)
{
    store(out, 1);
    long double pBelow = read(prev);  // row n-1, entry r-1
    long double aBelow = 1;           // row n, entry r-1
    for (std::int32_t r = 1; r <= n - 1; ++r) {
        const long double p = read(prev + r);
        const long double a = e1 * pBelow + p;
        store(out + r, e2 * aBelow + a);
        pBelow = p;
        aBelow = a;
    }
    const long double an = pBelow * e1;
    store(out + n, e2 * aBelow + an);
    store(out + n + 1, an * e2);
}

// Rows n, n+1 and n+2 at once from row n-1, only row n+2 stored: three parameters, three carried
// entries and the one being built fill the register stack of the 80-bit unit.
template <class Rows, class Store, class In, class Out>
[[gnu::always_inline]] inline void StepThreeRows(Rows& read, const Store& store, In prev, Out out, std::int32_t n,
                                                 long double e1, long double e2, long double e3)
{
    store(out, 1);
    long double pBelow = read(prev);  // row n-1, entry r-1
    long double aBelow = 1;           // row n
    long double bBelow = 1;           // row n+1
    for (std::int32_t r = 1; r <= n - 1; ++r) {
        const long double p = read(prev + r);
        const long double a = e1 * pBelow + p;
        const long double b = e2 * aBelow + a;
        store(out + r, e3 * bBelow + b);
        pBelow = p;
        aBelow = a;
        bBelow = b;
    }
    const long double an = pBelow * e1;
    const long double bn = e2 * aBelow + an;
    store(out + n, e3 * bBelow + bn);
    const long double bn1 = an * e2;
    store(out + n + 1, e3 * bn + bn1);
    store(out + n + 2, bn1 * e3);
}

// The rows of the scheme for all items: rows[n] = gamma_0..gamma_n of the first n items.
void SummationRows(TScratchMatrix& rows, const TParamVector& eps, std::int32_t K)
{
    TPlainRows plain;
    rows[0][0] = 1;
    for (std::int32_t n = 1; n <= K; ++n) StepRow(plain, TPlainStore{}, &rows[n - 1][0], &rows[n][0], n, eps[n]);
}

// One step of `rows` (1 to 3) rows from in to out, item n the first.
template <class Rows, class Store, class In, class Out, class Param>
void StepRows(Rows& read, const Store& store, In in, Out out, std::int32_t n, std::int32_t rows, Param at)
{
    if (rows == 3)
        StepThreeRows(read, store, in, out, n, at(n), at(n + 1), at(n + 2));
    else if (rows == 2)
        StepTwoRows(read, store, in, out, n, at(n), at(n + 1));
    else
        StepRow(read, store, in, out, n, at(n));
}

// The steps of SummationTail. Each step advances three rows, the last one the rest. The starting
// row is read by `first`, the final row is written to `out` as 80-bit values; the rows in between
// are written by `between` to the two buffers of type Row and read back by `again`.
template <class First, class Again, class Between, class Start, class Row, class Param, class Out>
void TailSteps(First& first, Again& again, const Between& between, const Start& start, std::int32_t from,
               std::int32_t K, Param at, Row* pending, Row* spare, Out out)
{
    if (from > K) {
        for (std::int32_t r = 0; r <= K; ++r) TPlainStore{}(out + r, first(Begin(start) + r));
        return;
    }
    const Row* in = nullptr;
    for (std::int32_t n = from; n <= K;) {
        const std::int32_t rows = std::min<std::int32_t>(3, K - n + 1);
        const bool last = n + rows > K;
        if (n == from) {
            if (last)
                StepRows(first, TPlainStore{}, Begin(start), out, n, rows, at);
            else
                StepRows(first, between, Begin(start), Begin(*pending), n, rows, at);
        } else {
            if (last)
                StepRows(again, TPlainStore{}, Begin(*in), out, n, rows, at);
            else
                StepRows(again, between, Begin(*in), Begin(*pending), n, rows, at);
        }
        if (last) break;
        in = pending;
        std::swap(pending, spare);
        n += rows;
    }
}

// Continues the scheme from the row of the first `from`-1 items (an 80-bit row or a row of pairs)
// up to all K items, with the items `zero` and `zero2` (0 = none) counted as 0, and writes
// gamma_0..gamma_K to out (a row or a column of the table). Rows below the first zeroed item are
// the same with and without it, so every run starts there. K is checked by the caller; from lies
// in 1..K+1. The parameters are read rebuilt from their bits and the rows in between as pairs of
// doubles. False when a value lay outside what these readers hold exactly: out then holds nothing
// of use, and SummationTailPlain must make the run. Otherwise every value written is finite (all
// lie within 2^-984..2^987 or are 0).
template <class Start, class Out>
bool SummationTailFast(const Start& start, std::int32_t from, std::int32_t K, const TParamVector& eps,
                       std::int32_t zero, std::int32_t zero2, Out out)
{
    if (from < 1 || from > K + 1 || zero < 0 || zero > K || zero2 < 0 || zero2 > K) RaiseRangeError();
    const long double* const e = eps.data();
    // The parameter of item n as this run counts it: the zeroed items are replaced here, once per
    // step, instead of in a copy of the whole vector per run.
    TRebuiltRows<true, 960u - kParameterWindow, 960u + kParameterWindow> parameters;
    auto checked = [&](std::int32_t n) { return n == zero || n == zero2 ? 0.0L : parameters(e + n); };
    typename TStartReaders<Start>::Fast startRow;
    TPairRows pairs;
    TPairRow pending;  // left uninitialised: every entry is written before it is read
    TPairRow spare;
    TailSteps(startRow, pairs, TPairStore{}, start, from, K, checked, &pending, &spare, out);
    return (parameters.outside | startRow.outside | pairs.outside) == 0;
}

// The same run with plain loads and stores throughout; the result lies in `one`.
template <class Start>
const long double* SummationTailPlain(const Start& start, std::int32_t from, std::int32_t K, const TParamVector& eps,
                                      std::int32_t zero, std::int32_t zero2, TGammaRow& one, TGammaRow& two)
{
    if (from < 1 || from > K + 1 || zero < 0 || zero > K || zero2 < 0 || zero2 > K) RaiseRangeError();
    const long double* const e = eps.data();
    typename TStartReaders<Start>::Exact exact;
    TPlainRows plain;
    auto at = [&](std::int32_t n) { return n == zero || n == zero2 ? 0.0L : e[n]; };
    TGammaRow third;
    TailSteps(exact, plain, TPlainStore{}, start, from, K, at, &two, &third, &one[0]);
    return &one[0];
}

// The run into `one`, the fast way where it holds, else the plain way.
template <class Start>
const long double* SummationTail(const Start& start, std::int32_t from, std::int32_t K, const TParamVector& eps,
                                 std::int32_t zero, std::int32_t zero2, TGammaRow& one, TGammaRow& two)
{
    if (SummationTailFast(start, from, K, eps, zero, zero2, &one[0])) return &one[0];
    return SummationTailPlain(start, from, K, eps, zero, zero2, one, two);
}

// The rows of the scheme for the first 0..K-1 items as rows of pairs, and the row of all K items
// as 80-bit values in `all`; false when a row or a parameter lies outside what the pairs hold
// exactly (the rows are then of no use). Row n-1 ends with an extra 0 in entry n: so extended, it is
// row n with item n counted as 0, whose step (every entry 0 * below + here, the top 0 * below)
// gives exactly these values for the positive rows that the pairs hold.
bool PairSummationRows(std::array<TPairRow, 51>& rows, TGammaRow& all, const TParamVector& eps, std::int32_t K)
{
    TRebuiltRows<true, 960u - kParameterWindow, 960u + kParameterWindow> parameters;
    TPairRows pairs;
    TPairStore{}(Begin(rows[0]), 1);
    TPairStore{}(Begin(rows[0]) + 1, 0);
    for (std::int32_t n = 1; n <= K - 1; ++n) {
        const TPairSlot row = Begin(rows[static_cast<std::size_t>(n)]);
        StepRow(pairs, TPairStore{}, Begin(std::as_const(rows[static_cast<std::size_t>(n - 1)])), row, n,
                parameters(&eps[n]));
        TPairStore{}(row + (n + 1), 0);
    }
    if (K >= 1)
        StepRow(pairs, TPlainStore{}, Begin(std::as_const(rows[static_cast<std::size_t>(K - 1)])), Begin(all), K,
                parameters(&eps[K]));
    else
        all[0] = 1;
    return (parameters.outside | pairs.outside) == 0;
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

// GX[0..K][v] := gamma_0..gamma_K, each checked to be finite. The values are tested on their bits
// and copied as stored bytes: loading and storing them through the 80-bit unit costs as much as a
// step of the scheme.
void StoreColumn(TGammaMatrix& gx, std::int32_t v, const long double* gamma, std::int32_t K)
{
    for (std::int32_t r = 0; r <= K; ++r) {
        std::uint16_t exponent = 0;
        std::memcpy(&exponent, reinterpret_cast<const unsigned char*>(&gamma[r]) + 8, sizeof exponent);
        if ((exponent & 0x7FFF) == 0x7FFF) CheckFinite(gamma[r]);
        std::memcpy(&gx[r][v], &gamma[r], 10);
    }
}

// dst[0..n-1] := value, written as stored bytes: an 80-bit store through the floating-point unit
// is microcoded and costs as much as a step of the difference scheme.
void FillBytes(long double* dst, long double value, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i) std::memcpy(dst + i, &value, sizeof value);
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
    const std::int32_t K = CheckedItemCount(table.K);
    table.GX[0][0] = MissingValue;
    FillBytes(&table.GX[K][1], MissingValue, K);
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

// True when the stored value is an infinity or a NaN, read from its exponent bits: integer work that
// leaves the 80-bit unit free.
bool NotFiniteBits(const long double& x)
{
    std::uint16_t exponent = 0;
    std::memcpy(&exponent, reinterpret_cast<const unsigned char*>(&x) + 8, sizeof exponent);
    return (exponent & 0x7FFF) == 0x7FFF;
}

// ---- The difference scheme -----------------------------------------------------------------------
//
// Upward, gamma_r = sum_i e_i h_{r-1,i} / r with h_{r-1,i} = gamma_{r-1} - e_i h_{r-2,i}, up to the
// middle; downward from the full products, h_{s-1,i} = (gamma_s - h_{s,i}) / e_i with gamma_s =
// sum_i h_{s,i} / (K - s). The two values of the middle function measure the accuracy.

// The item parameters as the passes read them, one parameter per step of every row. An 80-bit load
// from memory is microcoded on current processors and costs about as much as the rest of a step;
// the same value read as the exact sum of two doubles (two plain loads, one addition) arrives far
// sooner. Both readers give the passes the same numbers.
struct TExtendedParams {
    const long double* e;
    long double operator[](std::int32_t i) const { return e[i]; }
};

struct TSplitParams {
    const double* high;
    const double* low;
    long double operator[](std::int32_t i) const { return static_cast<long double>(high[i]) + low[i]; }
};

// high[i] + low[i] := e[i] for i = 1..K, the high part the nearest double. True when every sum gives
// the parameter back bit for bit and no parameter is 0: not so beyond the range of a double, among
// its subnormals, for a NaN. A zero (of either sign) goes the plain way, as telling the sign of a zero
// would take a slow test, and the downward pass fails on it anyway.
bool SplitParameters(const long double* e, std::int32_t K, double* high, double* low)
{
    bool exact = true;
    for (std::int32_t i = 1; i <= K; ++i) {
        const long double x = e[i];
        double h = 0;
        double l = 0;
        if (std::fabs(x) <= std::numeric_limits<double>::max()) {
            h = static_cast<double>(x);
            l = static_cast<double>(x - h);
        }
        high[i] = h;
        low[i] = l;
        const long double back = static_cast<long double>(h) + l;
        exact = exact && back == x && x != 0;
    }
    return exact;
}

// Both passes into g[1..K] and the rows h(0..K-1), the upward value of the middle function into up.
// faulted is set when a parameter is 0 and the downward pass runs (its rows then hold 0 there).
// Every value is a function of the parameters alone: the passes may run again over their own rows.
template <class Params, class Rows>
void DifferencePasses(const Params& e, Rows& read, std::int32_t K, long double* hBase, long double* g,
                      long double& up, bool& faulted)
{
    const std::int32_t m = K / 2;
    auto h = [hBase](std::int32_t s) { return hBase + static_cast<std::ptrdiff_t>(s) * 51; };

    long double sum = 0;
    for (std::int32_t i = 1; i <= K; ++i) sum += e[i];
    g[1] = sum;
    FillBytes(h(0) + 1, 1.0L, K);

    // The last upward row is written over by the downward pass when that runs: only its sum counts.
    auto upward = [&](std::int32_t r, auto stored) {
        const long double* below = h(r - 2);
        long double* row = h(r - 1);
        const long double top = g[r - 1];
        long double acc = 0;
        for (std::int32_t i = 1; i <= K; ++i) {
            const long double x = e[i];
            const long double without = top - x * read(below + i);
            if constexpr (decltype(stored)::value) row[i] = without;
            acc += x * without;
        }
        g[r] = acc / r;
    };
    for (std::int32_t r = 2; r <= m + 1; ++r) {
        if (r == m + 1 && m + 1 < K)
            upward(r, std::false_type{});
        else
            upward(r, std::true_type{});
    }
    up = g[m + 1];

    // Every product without item i starts with the product of the items before i, built from the
    // left; that part is shared and carried along, and ends as the product of all items. Five
    // products are built side by side, each in its own order: one chain of multiplications waits on
    // the latency of the last, five fill the unit, and with the parameter, the carried product and
    // the sum they fill the register stack. The sum of the row, needed first below, is taken in the
    // order of the items on the way.
    long double* top = h(K - 1);
    long double topSum = 0;
    long double before = 1;
    std::int32_t i0 = 1;
    for (; i0 + 4 <= K; i0 += 5) {
        long double w0 = before;
        long double w1 = w0 * e[i0];
        long double w2 = w1 * e[i0 + 1];
        long double w3 = w2 * e[i0 + 2];
        long double w4 = w3 * e[i0 + 3];
        before = w4 * e[i0 + 4];
        w0 *= e[i0 + 1];
        w0 *= e[i0 + 2];
        w1 *= e[i0 + 2];
        w0 *= e[i0 + 3];
        w1 *= e[i0 + 3];
        w2 *= e[i0 + 3];
        w0 *= e[i0 + 4];
        w1 *= e[i0 + 4];
        w2 *= e[i0 + 4];
        w3 *= e[i0 + 4];
        for (std::int32_t j = i0 + 5; j <= K; ++j) {
            const long double x = e[j];
            w0 *= x;
            w1 *= x;
            w2 *= x;
            w3 *= x;
            w4 *= x;
        }
        top[i0] = w0;
        top[i0 + 1] = w1;
        top[i0 + 2] = w2;
        top[i0 + 3] = w3;
        top[i0 + 4] = w4;
        topSum += w0;
        topSum += w1;
        topSum += w2;
        topSum += w3;
        topSum += w4;
    }
    for (std::int32_t i = i0; i <= K; ++i) {
        long double without = before;
        for (std::int32_t j = i + 1; j <= K; ++j) without *= e[j];
        top[i] = without;
        topSum += without;
        before *= e[i];
    }
    g[K] = before;

    // A zero parameter cannot be divided out: the downward pass has no answer then.
    for (std::int32_t i = 1; i <= K && m + 1 < K; ++i)
        if (e[i] == 0) faulted = true;
    // The sum of each row is taken while the row is written, in the order of the items.
    long double rowSum = topSum;
    for (std::int32_t t = 1; t <= K - m - 1; ++t) {
        const std::int32_t s = K - t;
        const long double* row = h(s);
        long double* lower = h(s - 1);
        const long double gs = rowSum / t;
        g[s] = gs;
        long double acc = 0;
        if (faulted) {
            for (std::int32_t i = 1; i <= K; ++i) lower[i] = e[i] == 0 ? 0 : (gs - read(row + i)) / e[i];
        } else {
            for (std::int32_t i = 1; i <= K; ++i) {
                const long double value = (gs - read(row + i)) / e[i];
                lower[i] = value;
                acc += value;
            }
        }
        rowSum = acc;
    }
}

// True when h(s)[1..K] holds an infinity or a NaN. The exponent words of the row are combined first,
// so that the scan has no branch per entry.
bool RowNotFinite(const long double* row, std::int32_t K)
{
    unsigned bad = 0;
    for (std::int32_t i = 1; i <= K; ++i) {
        std::uint16_t exponent = 0;
        std::memcpy(&exponent, reinterpret_cast<const unsigned char*>(&row[i]) + 8, sizeof exponent);
        bad |= ((exponent & 0x7FFFu) + 1u) & 0x8000u;
    }
    return bad != 0;
}

// GammaDifference; wrote tells whether the table was written (it is not when the scheme faults).
// In place, the rows without one item are built in the table itself, which then holds partial
// values after a fault (the caller clears it); otherwise they are built aside and copied only when
// the scheme succeeded. The passes read the parameters and the rows of h through plain pointers:
// K is checked once, and every index below lies in 0..K.
long double DifferenceScheme(TGammaTable& table, const TParamVector& eps, bool inPlace, bool& wrote)
{
    wrote = false;
    const std::int32_t K = CheckedItemCount(table.K);
    const std::int32_t m = K / 2;
    TGammaRow gRow;
    TScratch<TGammaRow, 50> aside;
    // h[s][i] = gamma_s without item i, laid out as the table (rows of 51 entries).
    long double* const hBase = inPlace ? table.GX.data()->data() : aside.items.data()->items.data();
    long double* g = &gRow[0];
    auto h = [hBase](std::int32_t s) { return hBase + static_cast<std::ptrdiff_t>(s) * 51; };
    static_assert(sizeof(TGammaMatrix) == 51 * 51 * sizeof(long double) && sizeof(aside) == sizeof(TGammaMatrix));
    bool faulted = false;
    long double up = 0;
    std::array<double, 51> high;
    std::array<double, 51> low;
    if (SplitParameters(eps.data(), K, high.data(), low.data())) {
        const TSplitParams split{high.data(), low.data()};
        TRebuiltRows<false> rebuilt;
        DifferencePasses(split, rebuilt, K, hBase, g, up, faulted);
        if (rebuilt.outside != 0) {
            TPlainRows plain;
            faulted = false;
            DifferencePasses(split, plain, K, hBase, g, up, faulted);
        }
    } else {
        TPlainRows plain;
        DifferencePasses(TExtendedParams{eps.data()}, plain, K, hBase, g, up, faulted);
    }
    const long double down = g[m + 1];

    // An infinity or a NaN in a row carries into the row's sum, and so into a value of g (a product
    // with 0 gives a NaN, a sum never returns to a finite value): a finite g vouches for every row
    // whose sum it is. Only the row h(m) that the downward pass ends on and the products h(K-1),
    // which are summed only when the downward pass runs, are scanned.
    for (std::int32_t r = 1; r <= K && !faulted; ++r) faulted = NotFiniteBits(g[r]);
    if (!faulted && K >= 1) faulted = RowNotFinite(h(m), K) || RowNotFinite(h(K - 1), K);
    if (faulted || NotFiniteBits(up)) return 1;

    // The disagreement counts in both directions: an upward value far above the downward one is as
    // wrong as one far below it.
    long double a = down == 0 ? 1.0L : std::fabs(1 - up / down);
    for (std::int32_t r = 1; r <= K; ++r)
        if (g[r] < 0) a = 1;

    wrote = true;
    for (std::int32_t r = 1; r <= K; ++r) std::memcpy(&table.GX[r][0], &g[r], 10);
    // Copied as stored bytes: loading and storing each value through the 80-bit unit is slower.
    if (!inPlace)
        for (std::int32_t s = 0; s <= K - 1; ++s) std::memcpy(&table.GX[s][1], h(s) + 1, sizeof(long double) * K);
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
    return DifferenceScheme(table, eps, false, wrote);
}

void GammaSummation(TGammaTable& table, const TParamVector& eps)
{
    const std::int32_t K = CheckedItemCount(table.K);
    TGammaRow one;
    TGammaRow two;
    {
        std::array<TPairRow, 51> pairRows;  // left uninitialised: rows 0..K-1 are written before use
        TGammaRow all;
        if (PairSummationRows(pairRows, all, eps, K)) {
            StoreColumn(table.GX, 0, &all[0], K);
            // Run v starts from row v-1 extended by its 0, which is row v with item v counted as 0,
            // and writes straight into column v; a run that cannot stay exact is made again aside
            // and copied with its check.
            static_assert(sizeof(TGammaMatrix) == 51 * 51 * sizeof(long double));
            for (std::int32_t v = 1; v <= K; ++v) {
                const TPairRow& start = pairRows[static_cast<std::size_t>(v - 1)];
                if (!SummationTailFast(start, v + 1, K, eps, v, 0, TColumnSlot{&table.GX[0][v]}))
                    StoreColumn(table.GX, v, SummationTailPlain(start, v + 1, K, eps, v, 0, one, two), K);
            }
            return;
        }
    }
    TScratchMatrix rows;
    SummationRows(rows, eps, K);
    StoreColumn(table.GX, 0, &rows[K][0], K);
    for (std::int32_t v = 1; v <= K; ++v) StoreColumn(table.GX, v, SummationTail(rows[v - 1], v, K, eps, v, 0, one, two), K);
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
    TGammaRow one;
    TGammaRow two;
    TPlainRows plain;
    for (std::int32_t u = 1; u <= K; ++u) {
        StepRow(plain, TPlainStore{}, &rows[u - 1][0], &withoutU[u][0], u, 0);
        for (std::int32_t n = u + 1; n <= K; ++n)
            StepRow(plain, TPlainStore{}, &withoutU[n - 1][0], &withoutU[n][0], n, eps[n]);
        for (std::int32_t v = u + 1; v <= K; ++v) {
            const long double* result = SummationTail(withoutU[v - 1], v, K, eps, v, u, one, two);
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
        // Cleared below when the scheme faults: the rows may be built in the table itself.
        const long double disagreement = DifferenceScheme(table, eps, true, wrote);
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

namespace {

// ScoreWeightedSums with one reader of the table's entries.
template <class Rows>
void WeightedSums(Rows& read, const TGammaTable& table, const TParamVector& counts, TParamVector& sums)
{
    const std::int32_t K = CheckedItemCount(table.K);
    const TGammaMatrix& gx = table.GX;
    // Four items at a time keep their sums in registers over all r: each row of the table and each
    // count and divisor is read once per four items, and no sum goes through memory. The rows are
    // read through plain pointers within the checked K.
    std::int32_t i = 1;
    for (; i + 3 <= K; i += 4) {
        long double a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        for (std::int32_t r = 1; r <= K; ++r) {
            const long double count = counts[r];
            const long double scale = gx[r][0];
            const long double* without = gx[r - 1].data() + i;
            a0 += count * read(without) / scale;
            a1 += count * read(without + 1) / scale;
            a2 += count * read(without + 2) / scale;
            a3 += count * read(without + 3) / scale;
        }
        sums[i] = a0;
        sums[i + 1] = a1;
        sums[i + 2] = a2;
        sums[i + 3] = a3;
    }
    for (; i <= K; ++i) {
        long double a = 0;
        for (std::int32_t r = 1; r <= K; ++r) a += counts[r] * read(&gx[r - 1][i]) / gx[r][0];
        sums[i] = a;
    }
}

}  // namespace

void ScoreWeightedSums(const TGammaTable& table, const TParamVector& counts, TParamVector& sums)
{
    // The functions without one item are read rebuilt from their bits, which is exact within a
    // double's range; a table with a value beyond it is read again with plain loads.
    TRebuiltRows<false> rebuilt;
    WeightedSums(rebuilt, table, counts, sums);
    if (rebuilt.outside == 0) return;
    TPlainRows plain;
    WeightedSums(plain, table, counts, sums);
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
