#include "rm_person.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "rm_format.h"
#include "rm_listing.h"

namespace kv {

void TrackChange(TRMData& Data, std::int32_t j, long double change, std::int32_t it)
{
    if (change <= Data.ConvergenceCriterion) return;
    Data.ConvergenceTrack[j] = it;
    Data.ConvergenceTrack[0] = AddInt32(Data.ConvergenceTrack[0], 1);
}

namespace {

// The new value of a score depends on nothing but its current value (and the fixed item
// parameters): a value that reproduced itself exactly reproduces itself in every later iteration,
// so it is not computed again. The scores settle at very different speeds; the slowest decides the
// number of iterations, and most of the others stand still for most of them.
using TSettledScores = CheckedArray<bool, 0, 50>;

// The item parameters eps[1..k] as a plain row for the inner loops of the person stages: the
// stages check k once against the vector's bounds, so the loops over the items check nothing.
const long double* ItemRow(const TParamVector& eps, std::int32_t k)
{
    if (k < 0 || k > 50) RaiseRangeError();
    return eps.data();
}

// Expected score at u: sum_i eps_i / (eps_i u + 1), which times u is sum_i p_i(u).
long double ScoreSum(const long double* e, std::int32_t k, long double u)
{
    long double s = 0;
    for (std::int32_t i = 1; i <= k; ++i) s += e[i] / (e[i] * u + 1);
    return s;
}

// ScoreSum at two values in one pass over the items: each sum is formed exactly as ScoreSum forms
// it, but the two chains of divisions and additions overlap, and each parameter is loaded once.
void ScoreSumPair(const long double* e, std::int32_t k, long double u1, long double u2, long double& s1,
                  long double& s2)
{
    long double a = 0;
    long double b = 0;
    for (std::int32_t i = 1; i <= k; ++i) {
        const long double x = e[i];
        a += x / (x * u1 + 1);
        b += x / (x * u2 + 1);
    }
    s1 = a;
    s2 = b;
}

// The scores that still move, in increasing order: the stages step them in pairs.
struct TOpenScores {
    CheckedArray<std::int32_t, 0, 50> score{};
    std::int32_t count = 0;
};

TOpenScores OpenScores(const TSettledScores& settled, std::int32_t first, std::int32_t last)
{
    TOpenScores open;
    for (std::int32_t r = first; r <= last; ++r)
        if (!settled[r]) open.score[open.count++] = r;
    return open;
}

// TrackChange for the scores 1..last of one iteration that went from `from` to `to`. A settled score
// (its new value equal to its old one) changed by 0, which tracks nothing under a criterion of 0 or
// more: only the open scores are looked at then, as most scores stand still most of the time.
void TrackScoreChanges(TRMData& Data, const TScoreValues& from, const TScoreValues& to, const TSettledScores& settled,
                       std::int32_t last, std::int32_t it)
{
    const bool settledTrackNothing = 0 <= Data.ConvergenceCriterion;
    for (std::int32_t r = 1; r <= last; ++r)
        if (!(settled[r] && settledTrackNothing)) TrackChange(Data, r, std::fabs(to[r] - from[r]), it);
}

// to[first..last] := from[first..last], copied as stored bytes: the 80-bit unit would load and
// store each value slower.
void CopyScoreValues(TScoreValues& to, const TScoreValues& from, std::int32_t first, std::int32_t last)
{
    if (first < 0 || last > 50) RaiseRangeError();
    for (std::int32_t r = first; r <= last; ++r) std::memcpy(&to[r], &from[r], 10);
}

// e / (1 + e)^2 with e = exp(x), the item information at distance x; the function is even, so it
// is evaluated at -|x|, where exp cannot overflow.
long double LogisticInformation(long double x)
{
    const long double e = std::exp(-std::fabs(x));
    return e / ((1 + e) * (1 + e));
}

long double InverseRoot(long double information)
{
    // No information (a score without an estimate, a group without inner scores): no standard error.
    if (!(information > 0)) return MissingValue;
    return 1 / std::sqrt(information);
}

// The warning block of a person stage that used up its iterations: the heading, then per inner
// score the last iteration in which it still moved; counted once.
void WarnNotConverged(TRMData& Data, std::string heading, const std::string& rowLabel)
{
    std::vector<std::string> lines;
    lines.push_back(std::move(heading));
    for (std::int32_t r = 1; r <= Data.ItemCount - 1; ++r)
        lines.push_back(rowLabel + FormatInt(2, r) + ": " + FormatInt(4, Data.ConvergenceTrack[r]) + " iterations");
    AppendLines(ListingOf(Data), lines);
    Data.WarningCount = AddInt32(Data.WarningCount, 1);
}

}  // namespace

void PersonStageML(TRMData& Data, const TParamVector& eps, TScoreValues& u)
{
    const std::int32_t k = Data.ItemCount;
    const long double* e = ItemRow(eps, k);
    for (std::int32_t r = 1; r <= k - 1; ++r) u[r] = 1;
    TScoreValues next = u;
    TSettledScores settled{};
    bool converged = false;
    {
        TLineBlock trace(Data.TracePersons ? &LogOf(Data) : nullptr);
        for (std::int32_t it = 1; it <= Data.MaxIterations; ++it) {
            const TOpenScores open = OpenScores(settled, 1, k - 1);
            std::int32_t j = 0;
            for (; j + 1 < open.count; j += 2) {
                const std::int32_t r1 = open.score[j];
                const std::int32_t r2 = open.score[j + 1];
                long double s1 = 0;
                long double s2 = 0;
                ScoreSumPair(e, k, u[r1], u[r2], s1, s2);
                next[r1] = r1 / s1;
                next[r2] = r2 / s2;
            }
            if (j < open.count) {
                const std::int32_t r = open.score[j];
                next[r] = r / ScoreSum(e, k, u[r]);
            }
            for (std::int32_t n = 0; n < open.count; ++n) {
                const std::int32_t r = open.score[n];
                settled[r] = next[r] == u[r];
            }

            if (trace.Active()) {
                std::string line = "        ML " + FormatInt(5, it) + ": ";
                for (std::int32_t r = 1; r <= k - 1; ++r)
                    AppendFields(line, {FormatExt(u[r], 6, 3), " (" + FormatExt(next[r] - u[r], 6, 3) + ")"});
                trace.Add(std::move(line));
            }

            Data.ConvergenceTrack[0] = 0;
            TrackScoreChanges(Data, u, next, settled, k - 1, it);
            CopyScoreValues(u, next, 1, k - 1);

            if (Data.ConvergenceTrack[0] == 0) {
                ListingOf(Data).Append("       MLE converged after " + FormatInt(3, it) + " iterations (abilities).");
                converged = true;
                break;
            }
        }
    }
    if (Data.MaxIterations > 0 && !converged)
        WarnNotConverged(Data,
                         "    ** WARNING: " + FormatInt(2, Data.ConvergenceTrack[0]) +
                             " parameter failed to converge within" + IntText(Data.MaxIterations) + " iterations (MLE):",
                         "                  ksi ");
}

namespace {

// The sums of one step of Warm's equation r + J = sum_i p_i(w) at w: J = A / (2 B), and S is
// sum_i p_i(w) / w, or for the mirrored step below sum_i (1 - p_i(w)).
struct TWarmSums {
    long double A = 0;
    long double B = 0;
    long double S = 0;
};

// The sums of the scores 0..k-1 at w.
TWarmSums WarmSums(const long double* e, std::int32_t k, long double w)
{
    long double A = 0;
    long double B = 0;
    long double S = 0;
    for (std::int32_t i = 1; i <= k; ++i) {
        // One division serves p_i and the term eps_i / (eps_i w + 1) of the score sum. The
        // score-sum term is formed first, so that eps_i is read once and every value fits the
        // register stack: a value spilled to memory costs an 80-bit store and load.
        const long double x = e[i];
        const long double xw = x * w;
        const long double d = 1 / (xw + 1);
        S += x * d;
        const long double p = xw * d;
        const long double q = p * (1 - p);
        A += q * (1 - 2 * p);
        B += q;
    }
    return {A, B, S};
}

// The sums of score k's step. At r = k the map of the other scores contracts with a factor near
// 1 - B / k and needs thousands of steps; score k takes the same step as score 0 of the mirrored
// test instead (items 1/eps_i, scale 1/w, answers 1 - x), which contracts as fast as score 0
// does: with p'_i = 1 - p_i = 1 / (eps_i w + 1) and J' the correction of the p'_i,
// w' = w sum_i p'_i / J'.
TWarmSums MirroredWarmSums(const long double* e, std::int32_t k, long double w)
{
    long double A = 0;
    long double B = 0;
    long double S = 0;
    for (std::int32_t i = 1; i <= k; ++i) {
        const long double p = 1 / (e[i] * w + 1);
        const long double q = p * (1 - p);
        A += q * (1 - 2 * p);
        B += q;
        S += p;
    }
    return {A, B, S};
}

// The next value of score r from the sums at w, or false when Warm's correction is undefined there.
bool WarmNext(const TWarmSums& sums, std::int32_t r, bool mirrored, long double w, long double& next)
{
    const long double A = sums.A;
    const long double B = sums.B;
    const long double S = sums.S;
    // B = 0: every p_i is 0 or 1 at this value and Warm's correction is undefined. An extreme
    // score's iterate may pass through negative values (where B < 0) and come back; only one that
    // hits a pole (eps_i w = -1) makes the sums infinite, which is the same division by zero, as is
    // a mirrored step that divides by a correction of 0.
    if (B == 0 || !std::isfinite(A) || !std::isfinite(B) || !std::isfinite(S)) return false;
    const long double J = A / (2 * B);
    next = mirrored ? w * S / J : (r + J) / S;
    return std::isfinite(next);
}

// Warm's function of score r at the ability theta: r + J - sum_i p_i, which falls from r + 1/2 far
// below the items to r - k - 1/2 far above them. Each p_i and 1 - p_i comes from its own
// logistic, whose exponential cannot overflow, so the function is defined where the fixed point's
// sums lose the information (every p_i rounded to 0 or 1, or w at 0). False when it is not
// defined even so: every item more than some 11000 logits away.
bool WarmFunction(const TParamVector& logEps, std::int32_t k, std::int32_t r, long double theta, long double& f)
{
    long double A = 0;
    long double B = 0;
    long double S = 0;
    for (std::int32_t i = 1; i <= k; ++i) {
        const long double z = logEps[i] + theta;
        const long double p = Logistic(z);
        const long double q = Logistic(-z);
        const long double pq = p * q;
        A += pq * (q - p);
        B += pq;
        S += p;
    }
    if (!(B > 0) || !std::isfinite(A) || !std::isfinite(S)) return false;
    f = r + A / (2 * B) - S;
    return std::isfinite(f);
}

// The value of score r where its fixed-point step divides by zero: the root of Warm's equation,
// bracketed and bisected on the ability scale. At L logits below the easiest item (eps_i largest)
// every p_i is below 1 / (4e(k + 1)) and the function exceeds r + 1/4; L logits above the hardest
// it is below -1/4; the root lies between. The fixed point goes on from the root, so the score
// settles there as it does wherever its steps are defined. False when the function cannot be
// evaluated at the ends of the bracket.
[[gnu::noinline]] bool WarmRootStep(const long double* e, std::int32_t k, std::int32_t r, long double& next)
{
    TParamVector logEps{};
    long double lowest = 0;
    long double highest = 0;
    for (std::int32_t i = 1; i <= k; ++i) {
        if (!(e[i] > 0) || !std::isfinite(e[i])) return false;
        logEps[i] = std::log(e[i]);
        if (i == 1 || logEps[i] < lowest) lowest = logEps[i];
        if (i == 1 || logEps[i] > highest) highest = logEps[i];
    }
    const long double L = std::log(4.0L * (k + 1)) + 1;
    long double lo = -highest - L;
    long double hi = -lowest + L;
    long double f = 0;
    if (!WarmFunction(logEps, k, r, lo, f) || !(f > 0)) return false;
    if (!WarmFunction(logEps, k, r, hi, f) || !(f < 0)) return false;
    // Halving a bracket of at most some 22000 logits 128 times leaves less than 1e-34.
    for (int step = 0; step < 128; ++step) {
        const long double mid = lo + (hi - lo) / 2;
        if (mid == lo || mid == hi) break;
        if (!WarmFunction(logEps, k, r, mid, f)) return false;
        if (f == 0) {
            lo = hi = mid;
            break;
        }
        (f > 0 ? lo : hi) = mid;
    }
    next = std::exp(lo + (hi - lo) / 2);
    return std::isfinite(next);
}

}  // namespace

void PersonStageWLE(TRMData& Data, const TParamVector& eps, std::int32_t ItemIterations, TScoreValues& w)
{
    const std::int32_t k = Data.ItemCount;
    const long double* e = ItemRow(eps, k);
    for (std::int32_t r = 0; r <= k; ++r) w[r] = 1;
    TScoreValues next = w;
    TSettledScores settled{};
    TSettledScores undefined{};
    bool anyUndefined = false;
    bool converged = false;
    {
        TLineBlock trace(Data.TracePersons ? &LogOf(Data) : nullptr);
        for (std::int32_t it = 1; it <= Data.MaxIterations; ++it) {
            for (std::int32_t r = 0; r <= k; ++r) {
                if (settled[r]) continue;
                // Score k takes the mirrored step; two scores stepped in one pass over the items
                // would not fit the register stack and cost more than they overlap.
                bool mirrored = r == k && k > 0;
                TWarmSums sums = mirrored ? MirroredWarmSums(e, k, w[r]) : WarmSums(e, k, w[r]);
                // The mirrored step divides by its correction, which is exactly 0 where the items
                // lie symmetrically about w (all items alike, say); Warm's own step is defined
                // there and is taken instead.
                if (mirrored && sums.A == 0 && sums.B != 0) {
                    mirrored = false;
                    sums = WarmSums(e, k, w[r]);
                }
                if (!WarmNext(sums, r, mirrored, w[r], next[r])) {
                    undefined[r] = true;
                    anyUndefined = true;
                    continue;
                }
                settled[r] = next[r] == w[r];
            }
            // Where the step divides by zero (at w = 0, where score 0 lands when the items lie
            // symmetrically about its last value and Warm's correction there is exactly 0), the
            // score goes to its root by bisection instead. Each score's step depends on its own
            // value alone, so it may wait until the others have stepped; a call inside their loop
            // would cost every step.
            if (anyUndefined) {
                anyUndefined = false;
                for (std::int32_t r = 0; r <= k; ++r) {
                    if (!undefined[r]) continue;
                    undefined[r] = false;
                    if (!WarmRootStep(e, k, r, next[r])) {
                        ListError(Data, "   *** ERROR: Division by zero detected in WLE-routine (iteration " +
                                            IntText(ItemIterations) + "/" + IntText(it) + " r=" + IntText(r) + ")");
                        return;
                    }
                    settled[r] = next[r] == w[r];
                }
            }

            if (trace.Active()) {
                std::string line = "       WLE: iter " + FormatInt(5, it);
                for (std::int32_t r = 1; r <= k - 1; ++r)
                    AppendFields(line, {FormatExt(next[r], 6, 3), " (" + FormatExt(next[r] - w[r], 6, 3) + ")"});
                trace.Add(std::move(line));
            }

            // The extreme scores must settle as well, but the count and the warning lines are those
            // of the inner scores.
            Data.ConvergenceTrack[0] = 0;
            TrackScoreChanges(Data, w, next, settled, k - 1, it);
            bool extremesSettled = true;
            for (const std::int32_t r : {0, k})
                if (!(std::fabs(next[r] - w[r]) <= Data.ConvergenceCriterion)) extremesSettled = false;
            CopyScoreValues(w, next, 0, k);

            if (Data.ConvergenceTrack[0] == 0 && extremesSettled) {
                ListingOf(Data).Append("       WLE converged after " + FormatInt(3, it) +
                                       " iterations (abilities weighted).");
                converged = true;
                break;
            }
        }
    }
    if (Data.MaxIterations > 0 && !converged)
        WarnNotConverged(Data,
                         "    ** WARNING: " + FormatInt(5, Data.ConvergenceTrack[0]) +
                             " Parameter failed to converge within " + IntText(Data.MaxIterations) + " iterations (WLE):",
                         "                  ksi(w) ");
}

void StorePersonResults(TRMData& Data, std::int32_t Group, const TScoreValues& u, const TScoreValues& w)
{
    const std::int32_t k = Data.ItemCount;
    for (std::int32_t r = 1; r <= k - 1; ++r) Data.CmlKsi[r][Group] = u[r] > 0 ? CheckedLn(u[r]) : MissingValue;
    if (Data.DoWle)
        for (std::int32_t r = 0; r <= k; ++r) Data.WleKsi[r][Group] = w[r] > 0 ? CheckedLn(w[r]) : MissingValue;
}

void ComputeInformation(TRMData& Data, std::int32_t Group)
{
    const std::int32_t k = Data.ItemCount;
    for (std::int32_t r = 1; r <= k - 1; ++r)
        for (std::int32_t i = 1; i <= k; ++i) Data.InformationMatrix[r][i] = 0;
    for (std::int32_t r = 1; r <= k - 1; ++r) {
        const long double xi = Data.CmlKsi[r][Group];
        if (IsMissing(xi)) continue;
        for (std::int32_t i = 1; i <= k; ++i)
            Data.InformationMatrix[r][i] = LogisticInformation(xi - Data.CmlSigma[i][Group]);
    }

    for (std::int32_t r = 1; r <= k - 1; ++r) {
        long double T = 0;
        for (std::int32_t i = 1; i <= k; ++i) T += Data.InformationMatrix[r][i];
        Data.CmlTestInformation[r][Group] = T;
        Data.CmlKsiSE[r][Group] = InverseRoot(T);
    }
    for (std::int32_t i = 1; i <= k; ++i) {
        long double H = 0;
        for (std::int32_t r = 1; r <= k - 1; ++r) H += Data.ScoreFrequency[r][Group] * Data.InformationMatrix[r][i];
        Data.CmlItemInformation[i][Group] = H;
        Data.CmlSigmaSE[i][Group] = InverseRoot(H);
    }
}

}  // namespace kv
