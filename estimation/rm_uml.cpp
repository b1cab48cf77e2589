/*
 * Estimates item and person parameters together by alternating fixed-point steps, once on the
 * logarithmic scale and once on the exponential scale. Both variants first let TotalsUsable refuse
 * data without a finite solution, then iterate on local copies of the start values until a pass
 * moves no checked parameter by more than the criterion or MaxIterations is reached. JointLogL
 * supplies the likelihood of a pass for the trace and takes no part in the convergence test. The
 * record receives the estimates after the loop, also when it ended without convergence.
 */
#include "rm_uml.h"

#include <cmath>
#include <string>
#include <utility>

#include "rm_format.h"

namespace kv {

namespace {

// Lists the message with a closing line and counts one error. It does not stop anything itself:
// the caller has to return after it.
void Abort(TRMData& Data, const std::string& line)
{
    AppendLines(ListingOf(Data), {line, "                  Estimation aborted."});
    Data.ErrorCount = AddInt32(Data.ErrorCount, 1);
}

std::string ItemText(const TRMData& Data, std::int32_t i)
{
    return Data.ItemNames[i] + ": " + Data.ItemLabels[i] + " (item no. " + FormatInt(3, i) + ").";
}

// The checks both variants make before they iterate; false after the error lines.
bool TotalsUsable(TRMData& Data, const std::string& perfectScoreText)
{
    const std::int32_t k = Data.ItemCount;
    const std::int32_t n = Data.ObservationCount;
    for (std::int32_t i = 1; i <= k; ++i) {
        // An item that nobody solved has no finite difficulty, and its total enters the sigma
        // variant as a logarithm, where 0 is not allowed.
        if (Data.ItemTotal[i][0] == 0) {
            Abort(Data, "       *** ERROR: Zero frequency for Item " + ItemText(Data, i));
            return false;
        }
    }
    for (std::int32_t i = 1; i <= k; ++i) {
        // For an item that everyone solved the likelihood keeps rising as its difficulty falls, so
        // the iteration would have no finite value to settle on.
        if (Data.ItemTotal[i][0] == n) {
            Abort(Data, perfectScoreText + ItemText(Data, i));
            return false;
        }
    }
    // Only the scores 1..k-1 carry information on the items; without them the item step has
    // nothing to sum and would take the logarithm of 0 or divide by 0.
    std::int32_t inner = 0;
    // With a single item this loop is empty, inner stays 0 and the data are refused as well.
    for (std::int32_t r = 1; r <= k - 1; ++r) inner = AddInt32(inner, Data.ScoreFrequency[r][0]);
    if (inner == 0) {
        Abort(Data, "       *** ERROR: Every observation has a raw score of 0 or " + IntText(k) + ".");
        return false;
    }
    return true;
}

// ln of a / b, or nothing when the quotient is not a positive finite number (an overflow on the
// way or the logarithm of 0).
bool LogOfRatio(long double a, long double b, long double& result)
{
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    const long double q = a / b;
    // Written as a negated comparison so that a quotient that is not a number is refused together
    // with 0 and negative values.
    if (!(q > 0) || !std::isfinite(q)) return false;
    result = std::log(q);
    return std::isfinite(result);
}

// The joint log-likelihood over items (outer) and the observations with an inner raw score
// (inner), term(x, r, i) being the log-probability of response x. The terms of 0 and 1 answers
// are computed once per score and item; the sum keeps the order of the observations. The
// missing marker when any term cannot be computed.
template <class Term>
long double JointLogL(const TRMData& Data, Term term)
{
    const std::int32_t k = Data.ItemCount;
    const std::int32_t n = Data.ObservationCount;
    enum : unsigned char { Unknown, Known, Failed };
    struct Cached {
        unsigned char state = Unknown;
        long double value = 0.0L;
    };
    // [x][r][i] flattened, x = 0 or 1, r = 0..50, i = 0..50.
    CheckedVector<Cached> cache(2 * 51 * 51);

    long double sum = 0.0L;
    for (std::int32_t i = 1; i <= k; ++i) {
        for (std::int32_t v = 1; v <= n; ++v) {
            const std::int32_t r = Data.RawScore[v][0];
            // Rows with score 0 or k are left out, as no person parameter is iterated for them.
            // This also keeps r within the cache.
            if (r < 1 || r > k - 1) continue;
            const long double x = Data.Data[v][i];
            long double value = 0.0L;
            if (x == 0.0L || x == 1.0L) {
                // The strides of 51 give each triple its own cell: x = 1, r = 2, i = 3 lands at
                // 2601 + 102 + 3 = 2706 of 5202 cells.
                Cached& c = cache[((x == 1.0L) ? 1 : 0) * 51 * 51 + r * 51 + i];
                // A failed term is remembered too, but the first failure already ends the sum,
                // because a partial likelihood would be misleading.
                if (c.state == Unknown) c.state = term(x, r, i, c.value) ? Known : Failed;
                if (c.state == Failed) return MissingValue;
                value = c.value;
            } else if (!term(x, r, i, value)) {
                // Responses other than 0 and 1 have no cell in the cache, so their term is
                // computed anew for each row.
                return MissingValue;
            }
            sum += value;
        }
    }
    return std::isfinite(sum) ? sum : MissingValue;
}

// Number of decimal digits of the iteration limit: the width of the pass numbers in the trace.
std::int32_t LimitDigits(std::int32_t limit) { return static_cast<std::int32_t>(IntText(limit).size()); }

// The factor that every written estimate gets: (k - 1) / k with the correction of the known
// bias of the joint estimates, 1 without.
long double BiasFactor(std::int32_t k, bool BiasCorrection)
{
    // The cast comes before the division, which would otherwise be done in integers and give 0.
    // Five items give a factor of 0.8.
    return BiasCorrection ? static_cast<long double>(k - 1) / k : 1.0L;
}

void ReportConvergence(TRMData& Data, bool converged, std::int32_t passes)
{
    if (converged)
        ListingOf(Data).Append("           Converged after " + IntText(passes) + " iterations.");
    else
        ListingOf(Data).Append("           Failed to converge within " + IntText(Data.MaxIterations) +
                               " iterations.");
}

}  // namespace

// Each pass centres sigma, updates ksi from the current sigma, and then updates sigma from the new
// ksi. When TotalsUsable refuses the data, the function returns before anything is written to
// Uml1Sigma or Uml1Ksi.
void EstimateUMLSigma(TRMData& Data, bool BiasCorrection)
{
    const std::int32_t k = Data.ItemCount;
    const long double criterion = Data.ConvergenceCriterion;
    ListingOf(Data).Append("\r\n     > UML (Iterate sigma)");
    if (!TotalsUsable(Data, "       *** ERROR: Perfect score for  Item ")) return;

    TItemVector sigma{};
    TItemVector ksi{};
    TItemVector prevSigma{};
    TItemVector prevKsi{};
    for (std::int32_t i = 1; i <= k; ++i) {
        sigma[i] = Data.UmlItemStart[i];
        // The previous values start at -1, so the changes shown and tested in the first pass are
        // distances from -1 and not from the start values.
        prevSigma[i] = -1.0L;
    }
    for (std::int32_t r = 1; r <= k; ++r) {
        ksi[r] = Data.UmlScoreStart[r];
        prevKsi[r] = -1.0L;
    }

    // The lambdas hold sigma and ksi by reference, so one definition gives the likelihood of
    // whatever pass is current when it is called.
    auto logL = [&Data, &sigma, &ksi]() {
        return JointLogL(Data, [&sigma, &ksi](long double x, std::int32_t r, std::int32_t i, long double& out) {
            const long double d = ksi[r] - sigma[i];
            return LogOfRatio(std::exp(x * d), 1.0L + std::exp(d), out);
        });
    };

    // The log is hidden during a run: the trace goes there as one block, also when a run error
    // ends the iteration.
    TLineBlock trace(Data.TraceItems || Data.TracePersons ? &LogOf(Data) : nullptr);
    const std::int32_t digits = LimitDigits(Data.MaxIterations);
    std::int32_t passes = 0;
    bool converged = false;
    for (std::int32_t pass = 1; pass <= Data.MaxIterations; ++pass) {
        passes = pass;

        // Only differences ksi - sigma enter the model, so the scale has no origin of its own.
        // Centring sigma before the two steps fixes it and keeps the values from drifting.
        long double mean = 0.0L;
        for (std::int32_t i = 1; i <= k; ++i) mean += sigma[i];
        mean /= k;
        for (std::int32_t i = 1; i <= k; ++i) sigma[i] -= mean;

        // The expected score must equal r. Taking exp(ksi) out of that sum leaves exp(ksi) = r /
        // s, with the old ksi still inside s. For two items with sigma 0 and ksi 0, r = 1 gives s
        // = 1 and ksi stays 0.
        for (std::int32_t r = 1; r <= k - 1; ++r) {
            long double s = 0.0L;
            for (std::int32_t i = 1; i <= k; ++i)
                s += CheckedExp(-sigma[i]) / (1.0L + CheckedExp(ksi[r] - sigma[i]));
            ksi[r] = CheckedLn(r) - CheckedLn(s);
        }

        // The same rearrangement for an item: t is its expected total without the factor
        // exp(-sigma), so sigma is the logarithm of t over the observed total. The ksi values used
        // are those just updated.
        for (std::int32_t i = 1; i <= k; ++i) {
            long double t = 0.0L;
            for (std::int32_t r = 1; r <= k - 1; ++r)
                t += Data.ScoreFrequency[r][0] * CheckedExp(ksi[r]) / (1.0L + CheckedExp(ksi[r] - sigma[i]));
            sigma[i] = CheckedLn(t) - CheckedLn(Data.ItemTotal[i][0]);
        }

        const long double likelihood = logL();

        if (trace.Active()) {
            std::string line = "       UML " + PadLeft(IntText(pass), digits) + ":   LogL=" + FormatExt(likelihood, 20, 15);
            if (Data.TraceItems) {
                line += "    | Sigma: ";
                for (std::int32_t i = 1; i <= k; ++i)
                    line += FormatExt(sigma[i], 7, 3) + " (" + FormatExt(sigma[i] - prevSigma[i], 8, 5) + ")  ";
            }
            if (Data.TracePersons) {
                line += "    | Ksi: ";
                for (std::int32_t r = 1; r <= k - 1; ++r)
                    line += FormatExt(ksi[r], 7, 3) + " (" + FormatExt(ksi[r] - prevKsi[r], 8, 5) + ")  ";
            }
            trace.Add(std::move(line));
        }

        std::int32_t moving = 0;
        for (std::int32_t i = 1; i <= k; ++i) {
            // The negated comparison counts a difference that is not a number as moving, so such a
            // pass cannot pass for converged.
            if (!(std::fabs(sigma[i] - prevSigma[i]) <= criterion)) ++moving;
        }
        for (std::int32_t r = 1; r <= k - 1; ++r) {
            if (!(std::fabs(ksi[r] - prevKsi[r]) <= criterion)) ++moving;
        }
        if (moving == 0) {
            converged = true;
            break;
        }
        // Copied only after the trace line and the test, both of which need the values of the
        // preceding pass.
        prevSigma = sigma;
        prevKsi = ksi;
    }

    ReportConvergence(Data, converged, passes);
    const long double factor = BiasFactor(k, BiasCorrection);
    // The bias factor is applied to the written values only; the iteration and the traced
    // likelihood use the uncorrected ones. CheckFinite sees each estimate before it reaches the
    // record.
    for (std::int32_t i = 1; i <= k; ++i) Data.Uml1Sigma[i] = CheckFinite(sigma[i]) * factor;
    for (std::int32_t r = 1; r <= k - 1; ++r) Data.Uml1Ksi[r] = CheckFinite(ksi[r]) * factor;
}

// Works in two nested loops: with xi held fixed the item step is repeated until eps settles or the
// step limit is reached, then xi gets a single step. MaxIterations limits both loops separately.
void EstimateUMLEps(TRMData& Data, bool BiasCorrection)
{
    const std::int32_t k = Data.ItemCount;
    const long double criterion = Data.ConvergenceCriterion;
    ListingOf(Data).Append("\r\n     > UML (Iterate epsilon) ");
    if (!TotalsUsable(Data, "       *** ERROR: Perfect score for Item ")) return;

    // The observations that solved every item tell nothing about the items.
    CheckedArray<std::int32_t, 1, 50> reduced{};
    // An item solved by 30 observations, 4 of them with a perfect score, enters with 26, which
    // matches the item step's sum over the scores 1 to k - 1.
    for (std::int32_t i = 1; i <= k; ++i) reduced[i] = SubInt32(Data.ItemTotal[i][0], Data.ScoreFrequency[k][0]);

    TItemVector eps{};
    TItemVector xi{};
    TItemVector next{};
    for (std::int32_t i = 1; i <= k; ++i) eps[i] = CheckedExp(-Data.UmlItemStart[i]);
    for (std::int32_t r = 1; r <= k; ++r) xi[r] = CheckedExp(Data.UmlScoreStart[r]);

    auto logL = [&Data, &eps, &xi]() {
        return JointLogL(Data, [&eps, &xi](long double x, std::int32_t r, std::int32_t i, long double& out) {
            const long double y = xi[r] * eps[i];
            // With y = xi * eps, a response of 1 gives y / (1 + y) and a response of 0 gives 1 /
            // (1 + y), because y to the power 0 is 1.
            return LogOfRatio(std::pow(y, x), 1.0L + y, out);
        });
    };

    TLineBlock trace(Data.TraceItems || Data.TracePersons ? &LogOf(Data) : nullptr);
    std::int32_t passes = 0;
    bool converged = false;
    for (std::int32_t pass = 1; pass <= Data.MaxIterations; ++pass) {
        passes = pass;

        for (std::int32_t step = 1; step <= Data.MaxIterations; ++step) {
            for (std::int32_t i = 1; i <= k; ++i) {
                long double u = 0.0L;
                for (std::int32_t r = 1; r <= k - 1; ++r)
                    u += Data.ScoreFrequency[r][0] * xi[r] / (1.0L + eps[i] * xi[r]);
                next[i] = CheckedDiv(reduced[i], u);
                // Reached, for example, when an item was solved by perfect scorers only, so that
                // its reduced total is 0. The return leaves Uml2Sigma and Uml2Ksi as they were.
                if (!(next[i] > 0)) {
                    ListError(Data, "       *** ERROR: Epsilon(" + IntText(i) + ") not > 0: " +
                                    FormatExt(next[i], 10, 6));
                    return;
                }
            }
            // Divides by the geometric mean, which fixes the origin like a sigma sum of 0: eps
            // values 1 and 4 have g = 2 and become 0.5 and 2. Summing logarithms avoids a long
            // product.
            long double lnSum = 0.0L;
            for (std::int32_t i = 1; i <= k; ++i) lnSum += CheckedLn(next[i]);
            const long double g = CheckedExp(lnSum / k);
            for (std::int32_t i = 1; i <= k; ++i) next[i] = CheckedDiv(next[i], g);

            std::int32_t moving = 0;
            for (std::int32_t i = 1; i <= k; ++i) {
                if (!(std::fabs(next[i] - eps[i]) <= criterion)) ++moving;
            }
            for (std::int32_t i = 1; i <= k; ++i) eps[i] = next[i];
            if (moving == 0) break;
        }

        // This count concerns xi alone and hides nothing of the inner loop's own count, which has
        // gone out of scope. Convergence of the outer loop is therefore judged by the person step.
        std::int32_t moving = 0;
        for (std::int32_t r = 1; r <= k - 1; ++r) {
            long double v = 0.0L;
            for (std::int32_t i = 1; i <= k; ++i) v += eps[i] / (1.0L + eps[i] * xi[r]);
            // The array next serves as scratch space for the scores here; its item values were
            // copied to eps before the inner loop ended.
            next[r] = CheckedDiv(static_cast<long double>(r), v);
            if (!(std::fabs(next[r] - xi[r]) <= criterion)) ++moving;
        }
        for (std::int32_t r = 1; r <= k - 1; ++r) xi[r] = next[r];

        const long double likelihood = logL();

        if (trace.Active()) {
            std::string line = "       UML" + FormatInt(5, pass) + ":   LogL=" + FormatExt(likelihood, 20, 12);
            if (Data.TraceItems) {
                line += "   |  Eps: ";
                for (std::int32_t i = 1; i <= k; ++i) line += FormatExt(eps[i], 7, 3);
            }
            if (Data.TracePersons) {
                line += "   |  Theta: ";
                for (std::int32_t r = 1; r <= k - 1; ++r) line += FormatExt(xi[r], 7, 3);
            }
            trace.Add(std::move(line));
        }

        if (moving == 0) {
            converged = true;
            break;
        }
    }

    ReportConvergence(Data, converged, passes);
    ITextPane& listing = ListingOf(Data);
    const long double factor = BiasFactor(k, BiasCorrection);
    for (std::int32_t i = 1; i <= k; ++i) {
        // Back to the difficulty scale, where sigma is -ln(eps). A value that is not positive has
        // no logarithm, so it is listed and its place in the record is not written.
        if (eps[i] > 0) Data.Uml2Sigma[i] = NegLn(eps[i]) * factor;
        else listing.Append(" ERROR: invalid Epsilon(" + IntText(i) + "): " + FormatExt(eps[i], 10, 6));
    }
    for (std::int32_t r = 1; r <= k - 1; ++r) {
        if (xi[r] > 0) Data.Uml2Ksi[r] = CheckedLn(xi[r]) * factor;
        else listing.Append(" ERROR: invalid Theta(" + IntText(r) + "): " + FormatExt(xi[r], 10, 6));
    }
}

}  // namespace kv
