#include "rm_cml.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "rm_format.h"
#include "rm_gamm.h"
#include "rm_marginals.h"
#include "rm_person.h"

namespace kv {

namespace {

bool Fail(TRMData& Data, const std::string& line)
{
    ListError(Data, line);
    return false;
}

std::string CMLTraceLine(std::int32_t Iteration, long double L, const TParamVector& next, std::int32_t k)
{
    std::string line = "       CML" + FormatInt(5, Iteration) + ":  logL=" + FormatExt(L, 25, 15) + "   EPS: ";
    for (std::int32_t i = 1; i <= k; ++i) AppendFields(line, {FormatExt(next[i], 8, 2)});
    return line;
}

// The log-likelihood of every iteration is stored, but only the last one stays: its logarithms
// (two per item) cost as much as a step of the symmetric functions, and are taken only when the
// value is read (in the trace, after the last iteration, or when the estimation stops early, by a
// failure or an exception), from the values of the iteration it belongs to, kept aside.
class TDeferredLogL {
public:
    TDeferredLogL(TRMData& data, std::int32_t g, std::int32_t k, const TParamVector& t, const TParamVector& nr,
                  long double& logL)
        : data_(data), g_(g), k_(k), t_(t), nr_(nr), logL_(logL)
    {
    }
    TDeferredLogL(const TDeferredLogL&) = delete;
    TDeferredLogL& operator=(const TDeferredLogL&) = delete;
    ~TDeferredLogL() { Settle(); }

    // The iteration at eps, with the functions gamma_r = gx[r][0] of eps, is the last one so far.
    // Copied as stored bytes: the 80-bit unit would load and store each value slower.
    void Defer(const TParamVector& eps, const TGammaMatrix& gx)
    {
        for (std::int32_t i = 1; i <= k_; ++i) std::memcpy(&eps_[i], &eps[i], 10);
        for (std::int32_t r = 1; r <= k_; ++r) std::memcpy(&gamma_[r], &gx[r][0], 10);
        pending_ = true;
    }

    // The log-likelihood of the last iteration, stored where the estimation reports it.
    long double Settle()
    {
        if (!pending_) return L_;
        pending_ = false;
        long double L = 0;
        for (std::int32_t i = 1; i <= k_; ++i) L += t_[i] * std::log(eps_[i]);
        for (std::int32_t r = 1; r <= k_; ++r) L -= nr_[r] * std::log(gamma_[r]);
        L_ = L;
        logL_ = L;
        data_.CmlLogLikByGroup[g_] = L;
        return L;
    }

private:
    TRMData& data_;
    std::int32_t g_;
    std::int32_t k_;
    const TParamVector& t_;
    const TParamVector& nr_;
    long double& logL_;
    TParamVector eps_{};
    TParamVector gamma_{};
    long double L_ = 0;
    bool pending_ = false;
};

// Items that nobody (or everybody) in the group answered with 1 have no finite estimate. Writes
// one error line per such item and, when there was one, the item table; true when there was none.
bool CheckDegenerateItems(TRMData& Data, std::int32_t g, std::int32_t k, std::int32_t ng)
{
    std::vector<std::string> lines;
    auto itemText = [&](std::int32_t i) {
        return Data.ItemNames[i] + ": " + Data.ItemLabels[i] + " (item no. " + FormatInt(3, i) + ").";
    };
    for (std::int32_t i = 1; i <= k; ++i) {
        if (Data.ItemTotal[i][g] != 0) continue;
        lines.push_back("       *** ERROR: Zero frequency for Item " + itemText(i));
        Data.ErrorCount = AddInt32(Data.ErrorCount, 1);
    }
    for (std::int32_t i = 1; i <= k; ++i) {
        if (Data.ItemTotal[i][g] != ng) continue;
        lines.push_back("       *** ERROR: Perfect score  for Item " + itemText(i));
        Data.ErrorCount = AddInt32(Data.ErrorCount, 1);
    }
    if (lines.empty()) return true;

    const std::string rule = "           --------------------------";
    lines.emplace_back();
    lines.push_back("           Item     n+    %      Name");
    lines.push_back(rule);
    for (std::int32_t i = 1; i <= k; ++i)
        lines.push_back("          " + FormatInt(7, i) + FormatInt(5, Data.ItemTotal[i][g]) +
                        FormatExt(100.0L * Data.ItemProportion[i][g], 8, 2) + "   " + Data.ItemNames[i]);
    lines.push_back(rule);
    lines.push_back("           Total" + FormatInt(6, ng));
    lines.push_back(rule);
    lines.push_back("           Estimation aborted.");
    TLineBlock block(&ListingOf(Data));
    for (auto& line : lines) block.Add(std::move(line));
    return false;
}

void CorrectDegenerateItems(TRMData& Data, std::int32_t g, std::int32_t k, std::int32_t ng)
{
    for (std::int32_t i = 1; i <= k; ++i)
        if (Data.ItemTotal[i][g] == 0) Data.ItemTotal[i][g] = 1;
    for (std::int32_t i = 1; i <= k; ++i)
        if (Data.ItemTotal[i][g] == ng) Data.ItemTotal[i][g] = ng - 1;
}

}  // namespace

bool EstimateCML(TRMData& Data, std::int32_t Group, std::int32_t GammaCode, bool AutoCorrect,
                 std::int32_t& N, std::int32_t& Iterations, long double& LogL)
{
    ITextPane& listing = ListingOf(Data);
    const std::string groupName = Group == 0 ? "(total sample)" : "(split group " + IntText(Group) + ")";
    if (Group < 0 || Group > 2)
        return Fail(Data, "   *** ERROR: Invalid selection code: " + IntText(Group) + ". CML-Estimation cannot continue.");
    const std::int32_t g = Group;

    if (!ComputeMarginals(Data, g)) return Fail(Data, "     *** ERROR counting selected observations.");
    const std::int32_t k = Data.ItemCount;
    const std::int32_t ng = Data.GroupSize;
    if (k < 1 || k > 50) RaiseRangeError();
    N = ng;
    listing.Append("\r\n     > CML " + groupName + ": n=" + FormatInt(0, ng) + "\r\n");

    if (GammaCode < GammaAuto || GammaCode > GammaSummation2Code)
        return Fail(Data, "        *** ERROR: Unknown code for elementary symmetric function (gamma): " + IntText(GammaCode));

    if (!AutoCorrect && !CheckDegenerateItems(Data, g, k, ng)) return false;
    CorrectDegenerateItems(Data, g, k, ng);
    // Only the scores 1..k-1 carry information on the items: without them every item total is the
    // number of perfect scorers, the first iteration "converges" on equal parameters and the
    // person stages divide by nothing.
    std::int32_t inner = 0;
    for (std::int32_t r = 1; r <= k - 1; ++r) inner = AddInt32(inner, Data.ScoreFrequency[r][g]);
    if (inner == 0) return Fail(Data, "       *** ERROR: Every observation has a raw score of 0 or " + IntText(k) + ".");

    for (std::int32_t i = 1; i <= k; ++i) Data.CmlSigma[i][g] = MissingValue;

    // Work copies of the counts, read many times per iteration.
    TParamVector t{};
    TParamVector nr{};
    for (std::int32_t i = 1; i <= k; ++i) t[i] = Data.ItemTotal[i][g];
    for (std::int32_t r = 0; r <= k; ++r) nr[r] = Data.ScoreFrequency[r][g];

    TParamVector eps{};
    eps[0] = k;
    for (std::int32_t i = 1; i <= k; ++i) eps[i] = CheckedExp(Data.UmlItemStart[i]);
    TParamVector next = eps;

    const TGammaMatrix& gx = Data.Gamma.GX;
    long double L = 0;
    Iterations = 0;
    bool converged = false;
    {
        TDeferredLogL deferred(Data, g, k, t, nr, LogL);
        TLineBlock trace(Data.TraceItems ? &LogOf(Data) : nullptr);
        if (trace.Active()) trace.Add(CMLTraceLine(0, L, next, k));

        for (std::int32_t it = 1; it <= Data.MaxIterations; ++it) {
            Iterations = it;
            // The subset enumeration is refused above its item limit; its warning is wanted once per
            // estimation, not once per iteration.
            const bool warnOnce = it == 1 && GammaCode == GammaRecursionCode && k > GammaRecursionMaxItems;
            ComputeGamma(Data.Gamma, eps, GammaCode, Data.GammaPrecision, warnOnce ? &listing : nullptr);
            if (warnOnce) Data.WarningCount = AddInt32(Data.WarningCount, 1);

            // The current values and the functions are checked before anything is divided by them:
            // a gamma that underflowed to 0 would otherwise fault in the sums below.
            for (std::int32_t i = 1; i <= k; ++i)
                if (!(eps[i] > 0))
                    return Fail(Data, "       *** ERROR: Invalid value for epsison " + IntText(i) + ": " +
                                          FormatExt(eps[i], 10, 5) + ".");
            for (std::int32_t r = 1; r <= k; ++r)
                if (!(gx[r][0] > 0))
                    return Fail(Data, "       *** ERROR: Invalid value for gamma " + IntText(r) + ": " +
                                          FormatExt(gx[r][0], 10, 5) + ".");

            TParamVector s{};
            ScoreWeightedSums(Data.Gamma, nr, s);
            for (std::int32_t i = 1; i <= k; ++i) {
                if (!(s[i] > 0))
                    return Fail(Data, "     *** ERROR: Invalid value for epsilon " + IntText(i) + ": " +
                                          FormatExt(s[i], 10, 5) + " at iteration " + IntText(it) +
                                          " - Procedure stopped.");
                next[i] = t[i] / s[i];
            }

            // Geometric mean 1: the difficulties sum to 0.
            long double logSum = 0;
            for (std::int32_t i = 1; i <= k; ++i) {
                if (!(next[i] > 0))
                    return Fail(Data, "     *** ERROR: Invalid value for epsilon " + IntText(i) + ": " +
                                          FormatExt(next[i], 10, 5) + " at iteration " + IntText(it) +
                                          " - Procedure stopped.");
                logSum += std::log(next[i]);
            }
            const long double G = CheckedExp(logSum / k);
            for (std::int32_t i = 1; i <= k; ++i) next[i] /= G;

            Data.ConvergenceTrack[0] = 0;
            for (std::int32_t i = 1; i <= k; ++i) TrackChange(Data, i, std::fabs(next[i] - eps[i]), it);
            const bool settled = Data.ConvergenceTrack[0] == 0;

            deferred.Defer(eps, gx);
            if (trace.Active() || settled || it == Data.MaxIterations) L = deferred.Settle();
            if (trace.Active()) trace.Add(CMLTraceLine(it, L, next, k));

            for (std::int32_t i = 1; i <= k; ++i) eps[i] = next[i];

            if (settled) {
                trace.Flush();
                listing.Append("       CML converged after " + FormatInt(3, it) + " iterations (difficulties).");
                converged = true;
                break;
            }
        }
    }

    if (Data.MaxIterations > 0 && !converged) {
        TLineBlock block(&listing);
        block.Add("    ** WARNING: " + FormatInt(2, Data.ConvergenceTrack[0]) + " item(s) failed to converge within " +
                  IntText(Data.MaxIterations) + " iterations (CML):");
        for (std::int32_t i = 1; i <= k; ++i)
            block.Add("                  item " + FormatInt(2, i) + ": " + FormatInt(4, Data.ConvergenceTrack[i]) +
                      " iterations [" + Data.ItemNames[i] + "].");
        Data.WarningCount = AddInt32(Data.WarningCount, 1);
    }

    if (g == 0) {
        Data.CmlIterations = Iterations;
        Data.CmlLogLikelihood = LogL;
    }

    TScoreValues u{};
    TScoreValues w{};
    PersonStageML(Data, eps, u);
    if (Data.DoWle) PersonStageWLE(Data, eps, Iterations, w);

    for (std::int32_t i = 1; i <= k; ++i) {
        Data.CmlEps[i][g] = eps[i];
        Data.CmlSigma[i][g] = -CheckedLn(eps[i]);
    }

    StorePersonResults(Data, g, u, w);

    if (g == 0) {
        Data.MmlParamCount = MulInt32(2, k) - 1;
        try {
            FloatFaultScope faults;
            long double mml = L;
            for (std::int32_t r = 0; r <= k; ++r) {
                const long double p = Data.ScoreProportion[r][0];
                if (p > 0) mml += Data.ScoreFrequency[r][0] * std::log(p);
            }
            faults.Check();
            Data.MmlLogLik = CheckFinite(mml);
        } catch (const ERunError&) {
            Data.MmlLogLik = MissingValue;
        }
    }

    ComputeInformation(Data, g);
    return true;
}

}  // namespace kv
