/*
 * Turns pairwise answer counts into item difficulties by minimum chi-square and then derives a
 * person parameter for each raw score from 1 to k - 1. EstimateMINCHI counts the pairs, converts
 * both counts of a pair into weights and passes these to IterateEasiness, which repeats a
 * fixed-point step on easiness values that start at 1. The score-group stage needs the finished
 * easiness values, so it runs after that. Results stay in locals until both stages are through,
 * and an aborted iteration leaves the record's estimates untouched.
 */
#include "rm_minchi.h"

#include <cmath>
#include <string>

#include "rm_format.h"
#include "rm_pair.h"

namespace kv {

namespace {

// x(ij), i, j = 1..50.
using TPairWeights = CheckedArray<CheckedArray<long double, 1, 50>, 1, 50>;

bool MinChiAbort(TRMData& Data, const std::string& line)
{
    ListError(Data, line);
    return false;
}

void ListPairWeights(ITextPane& Memo, std::int32_t k, const TPairWeights& x)
{
    std::string header = "            Xij";
    std::string rule = "            ---";
    for (std::int32_t j = 1; j <= k; ++j) {
        header += FormatInt(8, j) + "-";
        rule += " --------";
    }
    std::vector<std::string> lines{"", header, rule};
    for (std::int32_t i = 1; i <= k; ++i) {
        std::string line = "        " + FormatInt(6, i) + "+";
        for (std::int32_t j = 1; j <= k; ++j) line += (j == i) ? std::string("        -") : FormatExt(x[i][j], 9, 2);
        lines.push_back(line);
    }
    lines.push_back(rule);
    lines.push_back("");
    AppendLines(Memo, lines);
}

// The fixed-point passes over the easiness values; false after an error line.
bool IterateEasiness(TRMData& Data, const TPairWeights& x, TEasiness& eps)
{
    const std::int32_t k = Data.ItemCount;
    const long double criterion = Data.ConvergenceCriterion;
    TEasiness next{};
    std::int32_t passes = 0;
    // Before any pass no item has been seen to settle.
    std::int32_t moving = k;
    bool converged = false;
    TLineBlock trace(Data.TraceItems ? &LogOf(Data) : nullptr);

    for (std::int32_t pass = 1; pass <= Data.MaxIterations; ++pass) {
        passes = pass;
        // All next[i] of a pass are computed from the eps of the pass before, so the result does
        // not depend on the order of the items.
        for (std::int32_t i = 1; i <= k; ++i) {
            long double a = 0.0L;
            long double b = 0.0L;
            for (std::int32_t j = 1; j <= k; ++j) {
                a += x[i][j] * eps[j];
                b += x[j][i] / eps[j];
            }
            // b is 0 when no other item j has a positive weight x[j][i], and the test must come
            // before the division. If a alone is 0, next[i] becomes 0 and the logarithm check
            // below ends the run instead.
            if (b == 0.0L) return MinChiAbort(Data, "        *** ERROR: zero frequency in x(ij)-matrix. Estimation aborted.");
            next[i] = std::sqrt(CheckFinite(a / b));
        }

        long double lnSum = 0.0L;
        for (std::int32_t i = 1; i <= k; ++i) {
            if (!(next[i] > 0))
                return MinChiAbort(Data, "       *** ERROR: ln(0) encountered (item " + FormatInt(0, i) + "). Estimation aborted.");
            lnSum += CheckedLn(next[i]);
        }
        // The equations fix the easiness values only up to a common factor. Dividing by the
        // geometric mean sets that factor: 4, 1 and 2 have the mean 2 and become 2, 0.5 and 1.
        const long double g = CheckedExp(lnSum / k);
        for (std::int32_t i = 1; i <= k; ++i) next[i] = CheckedDiv(next[i], g);

        if (trace.Active()) {
            std::string line = "       MINCHI" + FormatInt(5, pass) + ": " + "   EPS: ";
            for (std::int32_t i = 1; i <= k; ++i)
                line += FormatExt(next[i], 7, 3) + " (" + FormatExt(next[i] - eps[i], 8, 5) + ")  ";
            trace.Add(line);
        }

        moving = 0;
        for (std::int32_t i = 1; i <= k; ++i) {
            if (!(std::fabs(eps[i] - next[i]) <= criterion)) ++moving;
        }
        for (std::int32_t i = 1; i <= k; ++i) eps[i] = next[i];
        if (moving == 0) {
            converged = true;
            break;
        }
    }

    trace.Flush();
    // Running out of passes is reported but still returns true, so the caller goes on with the
    // values of the last pass.
    if (converged)
        ListingOf(Data).Append("           Converged after " + FormatInt(0, passes) + " iterations.");
    else
        ListingOf(Data).Append("           " + FormatInt(0, moving) + " items failed to converge within " +
                               FormatInt(0, Data.MaxIterations) + " iterations.");
    return true;
}

}  // namespace

void EstimateMINCHI(TRMData& Data, bool PrintNij, bool PrintXij)
{
    ITextPane& listing = ListingOf(Data);
    const std::int32_t k = Data.ItemCount;

    listing.Append("\r\n     > MINCHI");

    TPairCounts counts{};
    CountPairs(Data, counts);

    TPairWeights x{};
    for (std::int32_t i = 1; i <= k; ++i) {
        for (std::int32_t j = i + 1; j <= k; ++j) {
            // Counts of 30 and 10 give the total 40 and the weights 900 / 40 = 22.5 and 100 / 40 =
            // 2.5. A pair without counts keeps weight 0 both ways, which avoids a division by
            // zero.
            const std::int32_t total = AddInt32(counts[i][j], counts[j][i]);
            if (total > 0) {
                const long double nij = counts[i][j];
                const long double nji = counts[j][i];
                x[i][j] = nij * nij / total;
                x[j][i] = nji * nji / total;
            }
        }
    }

    if (PrintNij) ListPairCounts(listing, k, counts);
    if (PrintXij) ListPairWeights(listing, k, x);

    TEasiness eps{};
    for (std::int32_t i = 1; i <= k; ++i) eps[i] = 1.0L;
    if (!IterateEasiness(Data, x, eps)) return;

    TItemVector ksi = Data.MinchiKsi;
    TLineBlock personLines(Data.TracePersons ? &LogOf(Data) : nullptr);
    TScorePassTrace trace;
    // Without person tracing the callback stays empty. When set, it refers to personLines, which
    // therefore has to outlive the EstimateScoreGroups call.
    if (personLines.Active()) {
        trace = [&personLines, k](std::int32_t pass, const TInnerScoreValues& t, const TInnerScoreValues& next) {
            std::string line = "       MINCHI" + FormatInt(5, pass) + ": " + "   THETA: ";
            for (std::int32_t r = 1; r <= k - 1; ++r)
                line += FormatExt(next[r], 7, 3) + " (" + FormatExt(next[r] - t[r], 8, 5) + ")  ";
            personLines.Add(line);
        };
    }
    EstimateScoreGroups(Data, eps, ksi, trace);
    personLines.Flush();

    for (std::int32_t i = 1; i <= k; ++i) Data.MinchiSigma[i] = NegLn(eps[i]);
    for (std::int32_t r = 1; r <= k - 1; ++r) Data.MinchiKsi[r] = ksi[r];
}

}  // namespace kv
