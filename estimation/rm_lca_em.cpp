#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "kv_random.h"
#include "rm_format.h"
#include "rm_lca.h"

namespace kv {

namespace {

const long double StartLow = 0.2L;
const long double StartSpan = 0.6L;

// The order of the draws is part of the result: a seed must give the same starting values whether
// the program's generator or a private copy of it is used.
template <class Uniform>
void DrawStartingTable(Uniform uniform, std::int32_t G, std::int32_t k, TLcaParamTable& Param)
{
    Param[1][0] = StartLow + StartSpan * uniform();
    for (std::int32_t g = 2; g <= G; ++g) Param[g][0] = (1 - Param[1][0]) / (G - 1);
    for (std::int32_t g = 1; g <= G; ++g)
        for (std::int32_t i = 1; i <= k; ++i) Param[g][i] = StartLow + StartSpan * uniform();
}

// x as high + low with two doubles, into to[0] and to[1]; false where their sum in the 80-bit type
// is not x (far below the doubles' range, or not finite). From 2^-1010 up, x - high is a multiple
// of the 80-bit unit of x that a double holds, so the sum is x without being formed.
inline bool SplitInto(long double x, double* to)
{
    const double high = static_cast<double>(x);
    const double low = static_cast<double>(x - high);
    to[0] = high;
    to[1] = low;
    const double size = std::fabs(high);
    if (size >= 0x1p-1010 && std::isfinite(size)) return true;
    return static_cast<long double>(high) + static_cast<long double>(low) == x;
}

// The item probabilities laid out for the E-step, class by class: entry 2 (i - 1) + x of class g
// is the probability of response x to item i. A select on the response instead of
// p^x (1-p)^(1-x). Each probability is also kept as the sum of two doubles, which restores it
// exactly in the 80-bit type: loading two doubles and adding them costs the processor far less
// than loading one 80-bit number, and the E-step loads one per response and class. Where a value
// cannot be split exactly (far below the doubles' range) the 80-bit values serve.
struct TResponseTable {
    std::vector<long double>& cell;
    std::vector<double>& pairs;  // entry e as pairs[2 e] + pairs[2 e + 1]
    std::int32_t k = 0;
    bool split = true;

    void Fill(const TLcaParamTable& Param, std::int32_t classes, std::int32_t items)
    {
        k = items;
        const std::size_t size = static_cast<std::size_t>(classes) * 2 * static_cast<std::size_t>(k);
        cell.resize(size);
        for (std::int32_t g = 1; g <= classes; ++g) {
            long double* c = Class(g);
            for (std::int32_t i = 1; i <= k; ++i) {
                c[2 * (i - 1)] = 1 - Param[g][i];
                c[2 * (i - 1) + 1] = Param[g][i];
            }
        }
        pairs.resize(2 * size);
        split = true;
        for (std::size_t e = 0; e < size; ++e) split = SplitInto(cell[e], pairs.data() + 2 * e) && split;
    }
    long double* Class(std::int32_t g) { return cell.data() + Offset(g); }
    const long double* Class(std::int32_t g) const { return cell.data() + Offset(g); }
    const double* Pairs(std::int32_t g) const { return pairs.data() + 2 * Offset(g); }
    std::size_t Offset(std::int32_t g) const { return static_cast<std::size_t>(g - 1) * 2 * static_cast<std::size_t>(k); }
};

// The sum of the pair at p: the 80-bit value it was split from.
inline long double Joined(const double* p) { return static_cast<long double>(p[0]) + static_cast<long double>(p[1]); }

// The products of W classes g..g+W-1 for one pattern with the responses x: taken up after the
// first `from` items from row `from` of `partial` (row d holds every class's product over items
// 0..d-1, row 0 p(g)), carried on item after item to item k-1 and written to out[g..g+W-1]. Rows
// from + 1 .. keep are stored on the way for the patterns that follow and share those items. The
// products are named: an array of them would live in memory rather than in the 80-bit registers,
// which hold six with room for the factor. W = 1 serves the classes left over. The products are
// also added to total, one after the other.
template <std::int32_t W, class Source, class Value>
void CarryGroup(Source source, std::size_t stride, std::int32_t g, std::int32_t from, std::int32_t keep, std::int32_t k,
                const unsigned char* x, long double* partial, std::size_t G, long double* out, long double& total,
                Value value)
{
    static_assert(W == 1 || W == 4 || W == 6);
    const auto t0 = source(g + 1);
    auto t1 = t0, t2 = t0, t3 = t0, t4 = t0, t5 = t0;
    const long double* start = partial + static_cast<std::size_t>(from) * G + static_cast<std::size_t>(g);
    long double p0 = start[0], p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0;
    if constexpr (W >= 4) {
        t1 = source(g + 2);
        t2 = source(g + 3);
        t3 = source(g + 4);
        p1 = start[1];
        p2 = start[2];
        p3 = start[3];
    }
    if constexpr (W == 6) {
        t4 = source(g + 5);
        t5 = source(g + 6);
        p4 = start[4];
        p5 = start[5];
    }
    auto step = [&](std::int32_t i) {
        const std::size_t o = stride * static_cast<std::size_t>(2 * i + x[i]);
        p0 *= value(t0 + o);
        if constexpr (W >= 4) {
            p1 *= value(t1 + o);
            p2 *= value(t2 + o);
            p3 *= value(t3 + o);
        }
        if constexpr (W == 6) {
            p4 *= value(t4 + o);
            p5 *= value(t5 + o);
        }
    };
    auto put = [&](long double* to) {
        to[0] = p0;
        if constexpr (W >= 4) {
            to[1] = p1;
            to[2] = p2;
            to[3] = p3;
        }
        if constexpr (W == 6) {
            to[4] = p4;
            to[5] = p5;
        }
    };
    std::int32_t i = from;
    for (; i < keep; ++i) {
        step(i);
        put(partial + static_cast<std::size_t>(i + 1) * G + static_cast<std::size_t>(g));
    }
    for (; i < k; ++i) step(i);
    put(out + g);
    total += p0;
    if constexpr (W >= 4) {
        total += p1;
        total += p2;
        total += p3;
    }
    if constexpr (W == 6) {
        total += p4;
        total += p5;
    }
}

// The products p(g) times the probabilities of pattern j's responses for every class, into
// out[j rowStride .. j rowStride + G - 1], six (then four, then single) classes at a time, and
// their sum in class order, the pattern's probability, into probability[j]. The patterns are taken
// in the order of their responses, so that each one takes up the products over the items it
// shares with the pattern before it: the same factors in the same order, only not formed twice.
// Row 0 of partial ((k + 1) G entries) holds p(g) on entry.
template <class Source, class Value>
void CarryProducts(Source source, std::size_t stride, const TLcaPatternView& View, std::int32_t G,
                   std::size_t rowStride, long double* partial, long double* out, long double* probability,
                   Value value)
{
    const std::int32_t k = View.Items;
    const auto Gs = static_cast<std::size_t>(G);
    for (std::size_t s = 0; s < View.Sorted.size(); ++s) {
        const auto j = static_cast<std::size_t>(View.Sorted[s]);
        const std::int32_t from = View.SharedBefore[s], keep = View.SharedAfter[s];
        const unsigned char* x = View.Response.data() + j * static_cast<std::size_t>(k);
        long double* to = out + j * rowStride;
        long double total = 0;
        std::int32_t g = 0;
        for (; g + 6 <= G; g += 6) CarryGroup<6>(source, stride, g, from, keep, k, x, partial, Gs, to, total, value);
        for (; g + 4 <= G; g += 4) CarryGroup<4>(source, stride, g, from, keep, k, x, partial, Gs, to, total, value);
        for (; g < G; ++g) CarryGroup<1>(source, stride, g, from, keep, k, x, partial, Gs, to, total, value);
        probability[j] = total;
    }
}

void ClassProducts(const TResponseTable& table, const TLcaPatternView& View, std::int32_t G, std::size_t rowStride,
                   long double* partial, long double* out, long double* probability)
{
    if (table.split)
        CarryProducts([&table](std::int32_t g) { return table.Pairs(g); }, 2, View, G, rowStride, partial, out,
                      probability, [](const double* at) { return Joined(at); });
    else
        CarryProducts([&table](std::int32_t g) { return table.Class(g); }, 1, View, G, rowStride, partial, out,
                      probability, [](const long double* at) { return *at; });
}

// n_jg = f_j p_jg / p_j of the four classes of one block for every pattern, in pattern order:
// their sums over the patterns into classSum (width of them), each n_jg as its pair into pairs
// (pattern by pattern, four pairs each). False when some n_jg does not split exactly. The
// products' rows have `stride` entries, zeros beyond the classes, which give n_jg = 0.
bool BlockShares(const long double* products, std::size_t stride, const std::vector<long double>& freq,
                 const std::vector<long double>& probability, std::size_t width, double* pairs, long double* classSum)
{
    long double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    bool split = true;
    const std::size_t P = probability.size();
    for (std::size_t j = 0; j < P; ++j) {
        const long double* n = products + j * stride;
        const long double f = freq[j], pj = probability[j];
        double* to = pairs + 8 * j;
        const long double x0 = f * n[0] / pj, x1 = f * n[1] / pj, x2 = f * n[2] / pj, x3 = f * n[3] / pj;
        s0 += x0;
        s1 += x1;
        s2 += x2;
        s3 += x3;
        split = SplitInto(x0, to) && split;
        split = SplitInto(x1, to + 2) && split;
        split = SplitInto(x2, to + 4) && split;
        split = SplitInto(x3, to + 6) && split;
    }
    const long double sums[4] = {s0, s1, s2, s3};
    for (std::size_t w = 0; w < width; ++w) classSum[w] = sums[w];
    return split;
}

// The sums over the patterns ones[0..count-1], in that order, of the W entries of each pattern's
// row in one block of n_jg, from the pairs where they split exactly, else from the 80-bit values
// (rows of `stride` entries). The sums are named for the same reason as the products above.
template <std::size_t W>
void BlockSums(const double* pairs, const long double* values, std::size_t stride, bool split,
               const std::int32_t* ones, std::int32_t count, long double* out)
{
    static_assert(W == 4 || W == 6);
    long double s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0;
    auto add = [&](auto at) {
        s0 += at(0);
        s1 += at(1);
        s2 += at(2);
        s3 += at(3);
        if constexpr (W == 6) {
            s4 += at(4);
            s5 += at(5);
        }
    };
    if (split) {
        for (std::int32_t m = 0; m < count; ++m) {
            const double* p = pairs + static_cast<std::size_t>(ones[m]) * 2 * W;
            add([p](std::size_t w) { return Joined(p + 2 * w); });
        }
    } else {
        for (std::int32_t m = 0; m < count; ++m) {
            const long double* n = values + static_cast<std::size_t>(ones[m]) * stride;
            add([n](std::size_t w) { return n[w]; });
        }
    }
    out[0] = s0;
    out[1] = s1;
    out[2] = s2;
    out[3] = s3;
    if constexpr (W == 6) {
        out[4] = s4;
        out[5] = s5;
    }
}

std::string TraceLine(std::int32_t t, long double logLik, const TLcaParamTable& Param, std::int32_t G, std::int32_t k)
{
    std::string s = "                  iter" + FormatInt(3, t) + "      LL " + FormatExt(logLik, 15, 4) + "  p(g) ";
    for (std::int32_t g = 1; g <= G; ++g) s += FormatExt(Param[g][0], 5, 2);
    s += "   p(i|g) ";
    for (std::int32_t g = 1; g <= G; ++g) {
        s += " [" + IntText(g) + "]: ";
        for (std::int32_t i = 1; i <= k; ++i) s += FormatExt(Param[g][i], 6, 3);
    }
    return s;
}

bool Positive(long double x) { return x > 0 && std::isfinite(x); }

// Pattern statistics of a completed EM run from the pattern probabilities of its last E-step.
void ComputeFitStatistics(TLcaParameterSet& Set, const TLcaPatternView& View, long double N,
                          const std::vector<long double>& Probability)
{
    for (std::int32_t r = 0; r <= 4; ++r) Set.Residuals[r].Fill(MissingValue);
    long double x2 = 0, g2 = 0, cr = 0, ft = 0, absSum = 0, sqSum = 0;
    const long double lambda = 2.0L / 3.0L;
    for (std::int32_t j = 1; j <= View.Patterns; ++j) {
        const long double pj = Probability[static_cast<std::size_t>(j - 1)];
        const long double o = View.Freq[static_cast<std::size_t>(j - 1)];
        const long double e = N * pj;
        Set.ExpectedFreq[j] = e;
        const long double d = o - e;
        x2 += CheckedDiv(d * d, e);
        g2 += o * CheckedLn(CheckedDiv(o, e));
        cr += o * (std::pow(CheckedDiv(o, e), lambda) - 1);
        const long double rootDiff = CheckedSqrt(o) - CheckedSqrt(e);
        ft += rootDiff * rootDiff;
        absSum += std::fabs(d);
        sqSum += d * d;
        Set.Residuals[0][j] = d;
        Set.Residuals[1][j] = CheckedDiv(d, CheckedSqrt(e));
        Set.Residuals[2][j] = CheckedSqrt(o) + CheckedSqrt(o + 1) - CheckedSqrt(4 * e + 1);
        Set.Residuals[3][j] = CheckedDiv(d, CheckedSqrt(N * pj * (1 - pj)));
    }
    Set.FitStatistics[0] = CheckFinite(x2);
    Set.FitStatistics[1] = CheckFinite(2 * g2);
    Set.FitStatistics[2] = CheckFinite(1.8L * cr);
    Set.FitStatistics[3] = CheckFinite(4 * ft);
    Set.FitStatistics[5] = CheckFinite(absSum);
    Set.FitStatistics[6] = CheckFinite(sqSum);
}

}  // namespace

TLcaRun::TLcaRun(TRMData& data, const TDataMatrix& matrix, const TLcaParameterSet& reference)
    : Data(data),
      Matrix(&matrix),
      Work(std::make_unique<TLcaParameterSet>(reference))
{
}

bool LcaPatternsUsable(const TRMData& Data)
{
    const std::int32_t k = Data.ItemCount;
    for (std::int64_t j = 1; j <= Data.PatternCount; ++j) {
        const TPatternRow& row = Data.Patterns[j];
        if (row[0] < 1) return false;
        for (std::int32_t i = 1; i <= k; ++i)
            if (row[i] != 0 && row[i] != 1) return false;
    }
    return true;
}

std::shared_ptr<const TLcaPatternView> MakeLcaPatternView(const TRMData& Data)
{
    auto view = std::make_shared<TLcaPatternView>();
    view->Patterns = ToInt32(Data.PatternCount);
    view->Items = Data.ItemCount;
    const auto P = static_cast<std::size_t>(view->Patterns);
    const auto k = static_cast<std::size_t>(view->Items);
    view->Freq.resize(P);
    view->Response.resize(P * k);
    for (std::size_t j = 0; j < P; ++j) {
        const TPatternRow& row = Data.Patterns[static_cast<std::int64_t>(j) + 1];
        view->Freq[j] = row[0];
        for (std::size_t i = 0; i < k; ++i)
            view->Response[j * k + i] = row[static_cast<std::int64_t>(i) + 1] != 0 ? 1 : 0;
    }
    view->OnesStart.assign(k + 1, 0);
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < P; ++j)
            if (view->Response[j * k + i] != 0) view->Ones.push_back(static_cast<std::int32_t>(j));
        view->OnesStart[i + 1] = static_cast<std::int32_t>(view->Ones.size());
    }
    auto row = [&view, k](std::int32_t j) { return view->Response.data() + static_cast<std::size_t>(j) * k; };
    view->Sorted.resize(P);
    for (std::size_t j = 0; j < P; ++j) view->Sorted[j] = static_cast<std::int32_t>(j);
    std::sort(view->Sorted.begin(), view->Sorted.end(), [&row, k](std::int32_t a, std::int32_t b) {
        return std::lexicographical_compare(row(a), row(a) + k, row(b), row(b) + k);
    });
    view->SharedBefore.assign(P, 0);
    view->SharedAfter.assign(P, 0);
    for (std::size_t s = 1; s < P; ++s) {
        const unsigned char* a = row(view->Sorted[s - 1]);
        const unsigned char* b = row(view->Sorted[s]);
        const auto shared = static_cast<std::int32_t>(std::mismatch(a, a + k, b).first - a);
        view->SharedBefore[s] = shared;
        view->SharedAfter[s - 1] = shared;
    }
    return view;
}

void DrawStartingValues(TLcaRun& Run, std::int32_t Seed)
{
    SetRandSeed(static_cast<std::uint32_t>(Seed));
    DrawStartingTable([] { return RandomUniform(); }, Run.Classes, Run.Data.ItemCount, Run.Work->Param);
}

void DrawStartingValuesFrom(std::uint32_t& Seed, std::int32_t Classes, std::int32_t Items, TLcaParamTable& Param)
{
    DrawStartingTable([&Seed] { return UniformFrom(Seed); }, Classes, Items, Param);
}

bool IterateEm(const TLcaPatternView& View, std::int32_t G, long double N, long double Criterion,
               std::int32_t MaxIterations, TLcaParamTable& Param, std::int32_t& Iterations, long double& LogLik,
               std::vector<std::string>* Trace, std::vector<long double>* PatternProbability,
               std::int32_t FirstIteration, TLcaResumePoint* Resume, TLcaEmWork* Work)
{
    const std::int32_t P = View.Patterns;
    const std::int32_t k = View.Items;
    const auto Gs = static_cast<std::size_t>(G);
    LogLik = MissingValue;

    TLcaEmWork own;
    TLcaEmWork& work = Work != nullptr ? *Work : own;
    TResponseTable table{work.Cells, work.CellPairs};
    std::vector<long double> classSum(Gs);                                     // A[g][0]
    std::vector<long double> itemSum(static_cast<std::size_t>(k) * Gs);        // A[g][i] at [(i - 1) G + g - 1]
    // The products over the items that a pattern shares with the one before it in the order of
    // the responses, row d for items 1..d; row 0 holds p(g).
    std::vector<long double>& partial = work.Partial;
    partial.resize(static_cast<std::size_t>(k + 1) * Gs);
    // The products of the E-step, pattern by pattern, each row padded with zeros to whole blocks
    // of four classes. The sums of the M-step run through one block of every pattern at a time,
    // from the shares n_jg laid out block by block, which stays in the processor's cache where the
    // whole table would not: entry (j, g) at [((g - 1) / 4 P + j) 4 + (g - 1) mod 4]. Each n_jg is
    // kept there as a pair of doubles whose sum it is, which the sums read far faster than 80-bit
    // numbers, while every n_jg of the iteration splits exactly; else the products become n_jg in
    // place and the sums read those.
    constexpr std::size_t W = 4;
    const std::size_t blocks = (Gs + W - 1) / W;
    const std::size_t stride = blocks * W;
    const auto Ps = static_cast<std::size_t>(P);
    std::vector<long double>& share = work.Products;
    share.assign(Ps * stride, 0.0L);
    std::vector<double>& sharePairs = work.ProductPairs;
    sharePairs.assign(2 * Ps * stride, 0.0);
    TLcaParamTable previous{};
    // The pattern probabilities of the current E-step. The log-likelihood is a sum over them in
    // pattern order; only the last iteration's (and, for the trace, every iteration's) is wanted,
    // so it is summed when it is needed, with the same terms in the same order.
    std::vector<long double>& probability = PatternProbability != nullptr ? *PatternProbability : work.Probability;
    probability.assign(static_cast<std::size_t>(P), 0.0L);
    std::int32_t stored = 0;  // patterns of the current E-step whose probability is in place
    auto logLikelihood = [&] {
        long double ll = 0;
        for (std::int32_t j = 0; j < stored; ++j)
            ll += View.Freq[static_cast<std::size_t>(j)] * std::log(probability[static_cast<std::size_t>(j)]);
        return ll;
    };

    try {
        for (std::int32_t t = FirstIteration; t <= MaxIterations; ++t) {
            if (Resume != nullptr && t <= Resume->Upto) {
                Resume->Iteration = t;
                Resume->TraceLines = Trace != nullptr ? Trace->size() : 0;
                Resume->Param = Param;
            }
            for (std::int32_t g = 1; g <= G; ++g) previous[g] = Param[g];
            Iterations = t;
            stored = 0;
            table.Fill(Param, G, k);
            for (std::size_t g = 0; g < Gs; ++g) partial[g] = Param[static_cast<std::int64_t>(g) + 1][0];

            // E-step over the distinct patterns, weighted by their frequencies: the products and
            // pattern probabilities of every pattern first, then the shares class by class, each
            // summed in pattern order.
            ClassProducts(table, View, G, stride, partial.data(), share.data(), probability.data());
            for (std::int32_t j = 0; j < P; ++j) {
                if (!Positive(probability[static_cast<std::size_t>(j)])) {
                    stored = j;
                    LogLik = logLikelihood();
                    return false;
                }
            }
            stored = P;
            bool shareSplit = true;
            for (std::size_t block = 0; block < blocks; ++block)
                shareSplit = BlockShares(share.data() + W * block, stride, View.Freq, probability,
                                         std::min(W, Gs - W * block), sharePairs.data() + 2 * block * Ps * W,
                                         classSum.data() + W * block) &&
                             shareSplit;
            // Where some share does not split exactly, the sums read the 80-bit shares.
            if (!shareSplit)
                for (std::size_t j = 0; j < Ps; ++j) {
                    long double* n = share.data() + j * stride;
                    const long double f = View.Freq[j], pj = probability[j];
                    for (std::size_t g = 0; g < Gs; ++g) n[g] = f * n[g] / pj;
                }
            // A[g][i]: the expected counts of the patterns with a 1 on item i, in pattern order.
            for (std::size_t block = 0; block < blocks; ++block) {
                const double* pairs = sharePairs.data() + 2 * block * Ps * W;
                const std::size_t width = std::min(W, Gs - W * block);
                for (std::int32_t i = 0; i < k; ++i) {
                    const std::int32_t* ones = View.Ones.data() + View.OnesStart[static_cast<std::size_t>(i)];
                    const std::int32_t count = View.OnesStart[static_cast<std::size_t>(i) + 1] - View.OnesStart[static_cast<std::size_t>(i)];
                    std::array<long double, W> found{};
                    BlockSums<W>(pairs, share.data() + W * block, stride, shareSplit, ones, count, found.data());
                    long double* sum = itemSum.data() + static_cast<std::size_t>(i) * Gs + W * block;
                    for (std::size_t w = 0; w < width; ++w) sum[w] = found[w];
                }
            }

            // M-step; an empty class ends the run with the classes before it updated.
            for (std::int32_t g = 1; g <= G; ++g) {
                const long double a = classSum[static_cast<std::size_t>(g - 1)];
                bool usable = N > 0;
                if (usable) {
                    Param[g][0] = a / N;
                    usable = Positive(a);
                }
                if (!usable) {
                    LogLik = logLikelihood();
                    return false;
                }
                for (std::int32_t i = 1; i <= k; ++i)
                    Param[g][i] = itemSum[static_cast<std::size_t>(i - 1) * Gs + static_cast<std::size_t>(g - 1)] / a;
            }

            std::int32_t changed = 0;
            for (std::int32_t g = 1; g <= G; ++g)
                for (std::int32_t i = 0; i <= k; ++i)
                    if (std::fabs(Param[g][i] - previous[g][i]) > Criterion) ++changed;
            if (changed == 0) break;
            if (Trace != nullptr) Trace->push_back(TraceLine(t, logLikelihood(), Param, G, k));
        }
        LogLik = logLikelihood();
    } catch (const ERunError&) {
        LogLik = logLikelihood();
        return false;
    }
    return true;
}

namespace {

bool EmIterationsFrom(TLcaRun& Run, std::int32_t FirstIteration, std::int32_t MaxIterations, std::vector<std::string> trace)
{
    TRMData& d = Run.Data;
    TLcaParameterSet& set = *Run.Work;
    if (!Run.Patterns) Run.Patterns = MakeLcaPatternView(d);
    const long double N = d.ObservationCount;

    std::vector<long double> probability;
    const bool ok = IterateEm(*Run.Patterns, Run.Classes, N, Run.Criterion, MaxIterations, set.Param, set.Iterations,
                              set.Criteria[0], Run.Options.PrintIterations ? &trace : nullptr, &probability,
                              FirstIteration);
    if (!trace.empty()) AppendLines(ListingOf(d), trace);
    if (!ok) return false;
    ComputeFitStatistics(set, *Run.Patterns, N, probability);
    return true;
}

}  // namespace

bool RunEmIterations(TLcaRun& Run, std::int32_t MaxIterations) { return EmIterationsFrom(Run, 1, MaxIterations, {}); }

bool ResumeEmIterations(TLcaRun& Run, std::int32_t MaxIterations, const TLcaResumePoint& Resume,
                        const std::vector<std::string>& Trace)
{
    if (Resume.Upto != MaxIterations || Resume.Iteration < 1 || Resume.Iteration > MaxIterations ||
        Resume.TraceLines > Trace.size())
        RaiseInternalError("LCA: resume point does not fit the run");
    Run.Work->Param = Resume.Param;
    std::vector<std::string> before;
    if (Run.Options.PrintIterations)
        before.assign(Trace.begin(), Trace.begin() + static_cast<std::ptrdiff_t>(Resume.TraceLines));
    return EmIterationsFrom(Run, Resume.Iteration, MaxIterations, std::move(before));
}

long double AllocateExPost(TLcaRun& Run)
{
    TRMData& d = Run.Data;
    TLcaParameterSet& set = *Run.Work;
    const std::int32_t G = Run.Classes;
    const std::int32_t k = d.ItemCount;
    const std::int32_t N = d.ObservationCount;
    const TDataMatrix& m = *Run.Matrix;
    long double ll = 0;
    try {
        TLcaEmWork work;
        TResponseTable table{work.Cells, work.CellPairs};
        table.Fill(set.Param, G, k);
        std::vector<long double> L(static_cast<std::size_t>(G) + 1);
        for (std::int32_t v = 1; v <= N; ++v) {
            long double S = 0;
            for (std::int32_t g = 1; g <= G; ++g) {
                long double prod = set.Param[g][0];
                const long double* c = table.Class(g);
                for (std::int32_t i = 1; i <= k; ++i) prod *= c[2 * (i - 1) + (m[v][i] != 0 ? 1 : 0)];
                L[static_cast<std::size_t>(g)] = prod;
                S += prod;
            }
            ll += CheckedLn(CheckFinite(S));
            std::int32_t modal = 1;
            long double pmax = 0;
            for (std::int32_t g = 1; g <= G; ++g) {
                const long double post = CheckedDiv(L[static_cast<std::size_t>(g)], S);
                set.Posterior[v][g] = post;
                if (g == 1 || post > pmax) {
                    modal = g;
                    pmax = post;
                }
            }
            set.Posterior[v][0] = pmax;
            if (Run.AllocationTarget == -1) d.GroupCode[v] = modal;
            Run.ClassCount[modal] = AddInt32(Run.ClassCount[modal], 1);
            Run.PmaxSum[modal] += pmax;
            Run.PmaxSum[0] += pmax;
        }
        CheckFinite(ll);
        d.GroupCode[0] = N;
        return ll;
    } catch (const ERunError&) {
        AppendLines(ListingOf(d), {" *** ERROR: Likelihood of LCA (" + IntText(G) + " classes) could not be computed."});
        d.ErrorCount = AddInt32(d.ErrorCount, 1);
        return MissingValue;
    }
}

}  // namespace kv
