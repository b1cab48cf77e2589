#include <algorithm>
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

// The item probabilities laid out for the E-step, class by class: entry 2 (i - 1) + x of class g
// is the probability of response x to item i. A select on the response instead of
// p^x (1-p)^(1-x).
struct TResponseTable {
    std::int32_t k = 0;
    std::vector<long double> cell;

    void Fill(const TLcaParamTable& Param, std::int32_t classes, std::int32_t items)
    {
        k = items;
        cell.assign(static_cast<std::size_t>(classes) * 2 * static_cast<std::size_t>(k), 0.0L);
        for (std::int32_t g = 1; g <= classes; ++g) {
            long double* c = Class(g);
            for (std::int32_t i = 1; i <= k; ++i) {
                c[2 * (i - 1)] = 1 - Param[g][i];
                c[2 * (i - 1) + 1] = Param[g][i];
            }
        }
    }
    long double* Class(std::int32_t g) { return cell.data() + static_cast<std::size_t>(g - 1) * 2 * static_cast<std::size_t>(k); }
};

// p(g) times the probabilities of the responses x[0..k-1], for every class, written to out[0..G-1].
// Four classes at a time, each product still formed item after item.
void ClassProducts(TResponseTable& table, const long double* prior, std::int32_t G, std::int32_t k,
                   const unsigned char* x, long double* out)
{
    std::int32_t g = 0;
    for (; g + 4 <= G; g += 4) {
        const long double* t0 = table.Class(g + 1);
        const long double* t1 = table.Class(g + 2);
        const long double* t2 = table.Class(g + 3);
        const long double* t3 = table.Class(g + 4);
        long double p0 = prior[g], p1 = prior[g + 1], p2 = prior[g + 2], p3 = prior[g + 3];
        for (std::int32_t i = 0; i < k; ++i) {
            const std::int32_t o = 2 * i + x[i];
            p0 *= t0[o];
            p1 *= t1[o];
            p2 *= t2[o];
            p3 *= t3[o];
        }
        out[g] = p0;
        out[g + 1] = p1;
        out[g + 2] = p2;
        out[g + 3] = p3;
    }
    for (; g < G; ++g) {
        const long double* t = table.Class(g + 1);
        long double p = prior[g];
        for (std::int32_t i = 0; i < k; ++i) p *= t[2 * i + x[i]];
        out[g] = p;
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
               std::int32_t FirstIteration, TLcaResumePoint* Resume)
{
    const std::int32_t P = View.Patterns;
    const std::int32_t k = View.Items;
    const auto Gs = static_cast<std::size_t>(G);
    LogLik = MissingValue;

    TResponseTable table;
    std::vector<long double> prior(Gs);
    std::vector<long double> classSum(Gs);                                     // A[g][0]
    std::vector<long double> itemSum(static_cast<std::size_t>(k) * Gs);        // A[g][i] at [(i - 1) G + g - 1]
    std::vector<long double> share(static_cast<std::size_t>(P) * Gs);         // n_jg at [j G + g - 1]
    TLcaParamTable previous{};
    // The pattern probabilities of the current E-step. The log-likelihood is a sum over them in
    // pattern order; only the last iteration's (and, for the trace, every iteration's) is wanted,
    // so it is summed when it is needed, with the same terms in the same order.
    std::vector<long double> local;
    std::vector<long double>& probability = PatternProbability != nullptr ? *PatternProbability : local;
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
            std::fill(classSum.begin(), classSum.end(), 0.0L);
            table.Fill(Param, G, k);
            for (std::size_t g = 0; g < Gs; ++g) prior[g] = Param[static_cast<std::int64_t>(g) + 1][0];

            // E-step over the distinct patterns, weighted by their frequencies.
            for (std::int32_t j = 0; j < P; ++j) {
                long double* n = share.data() + static_cast<std::size_t>(j) * Gs;
                ClassProducts(table, prior.data(), G, k, View.Response.data() + static_cast<std::size_t>(j) * k, n);
                long double pj = 0;
                for (std::size_t g = 0; g < Gs; ++g) pj += n[g];
                if (!Positive(pj)) {
                    LogLik = logLikelihood();
                    return false;
                }
                const long double f = View.Freq[static_cast<std::size_t>(j)];
                probability[static_cast<std::size_t>(j)] = pj;
                stored = j + 1;
                for (std::size_t g = 0; g < Gs; ++g) {
                    n[g] = f * n[g] / pj;
                    classSum[g] += n[g];
                }
            }
            // A[g][i]: the expected counts of the patterns with a 1 on item i, in pattern order.
            for (std::int32_t i = 0; i < k; ++i) {
                const std::int32_t* ones = View.Ones.data() + View.OnesStart[static_cast<std::size_t>(i)];
                const std::int32_t count = View.OnesStart[static_cast<std::size_t>(i) + 1] - View.OnesStart[static_cast<std::size_t>(i)];
                long double* sum = itemSum.data() + static_cast<std::size_t>(i) * Gs;
                std::size_t g = 0;
                for (; g + 4 <= Gs; g += 4) {
                    long double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                    for (std::int32_t m = 0; m < count; ++m) {
                        const long double* n = share.data() + static_cast<std::size_t>(ones[m]) * Gs + g;
                        s0 += n[0];
                        s1 += n[1];
                        s2 += n[2];
                        s3 += n[3];
                    }
                    sum[g] = s0;
                    sum[g + 1] = s1;
                    sum[g + 2] = s2;
                    sum[g + 3] = s3;
                }
                for (; g < Gs; ++g) {
                    long double s0 = 0;
                    for (std::int32_t m = 0; m < count; ++m) s0 += share[static_cast<std::size_t>(ones[m]) * Gs + g];
                    sum[g] = s0;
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
        TResponseTable table;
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
