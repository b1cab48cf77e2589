/*
 * Turns zero/one responses into pair counts, item easiness values and difficulties, and from these
 * a person parameter for each inner raw score. The counts feed a closed-form easiness per item,
 * whose negative log is the difficulty; a fixed-point iteration over the easiness values then
 * yields the score parameters. A zero count breaks the closed form for both items of the pair, so
 * the plain estimates go missing there, while the optional corrected run works on a copy of the
 * counts with zeros raised to 1. Results go into the shared record, messages and tables to the
 * listing.
 */
#include "rm_pair.h"

#include <cmath>
#include <string>

#include "rm_format.h"

namespace kv {

namespace {

// -ln x, with ln 1 giving a plain 0 rather than -0 (which the listing would print as "-0.000").
// The easiness of every item from a count matrix without zero cells in its rows and columns: the
// k-th root of the product of n(ij) / n(ji) over the other items.
long double ExplicitEasiness(const TPairCounts& n, std::int32_t k, std::int32_t i)
{
    // Starting at 1 stands for the skipped factor j = i, which is why the root is the k-th and not
    // the (k-1)-th. With k = 2, n(12) = 8 and n(21) = 2, item 1 gets sqrt(4) = 2 and item 2 gets
    // sqrt(0.25) = 0.5. Each ratio meets its reciprocal in the other item, so the easiness values
    // multiply to 1 and the difficulties sum to 0, up to rounding.
    long double eps = 1.0L;
    for (std::int32_t j = 1; j <= k; ++j) {
        if (j == i) continue;
        eps = CheckedDiv(static_cast<long double>(n[i][j]), static_cast<long double>(n[j][i])) * eps;
    }
    return CheckFinite(std::pow(eps, 1.0L / k));
}

}  // namespace

void CountPairs(const TRMData& Data, TPairCounts& Counts)
{
    const std::int32_t k = Data.ItemCount;
    const std::int32_t n = Data.ObservationCount;
    for (auto& row : Counts) row.Fill(0);
    for (std::int32_t i = 1; i <= k; ++i) {
        // Starting at j = i visits each pair once, and the two branches below fill both of its
        // cells. For j = i neither condition can hold, so the diagonal stays 0.
        for (std::int32_t j = i; j <= k; ++j) {
            for (std::int32_t v = 1; v <= n; ++v) {
                const long double xi = Data.Data[v][i];
                const long double xj = Data.Data[v][j];
                if (xi == 1.0L && xj == 0.0L) Counts[i][j] = AddInt32(Counts[i][j], 1);
                else if (xi == 0.0L && xj == 1.0L) Counts[j][i] = AddInt32(Counts[j][i], 1);
            }
        }
    }
}

void ListPairCounts(ITextPane& Memo, std::int32_t ItemCount, const TPairCounts& Counts)
{
    // The lead texts are 15 characters wide, like the row label built below, and each column adds
    // 5; the widths must change together.
    std::string header = "            Nij";
    std::string rule = "            ---";
    for (std::int32_t j = 1; j <= ItemCount; ++j) {
        header += PadLeft(FormatInt(0, j) + "-", 5);
        rule += " ----";
    }
    std::vector<std::string> lines{"", header, rule};
    for (std::int32_t i = 1; i <= ItemCount; ++i) {
        std::string line = "         " + PadLeft(FormatInt(0, i) + "+", 6);
        for (std::int32_t j = 1; j <= ItemCount; ++j)
            line += (j == i) ? std::string("    -") : PadLeft(FormatInt(0, Counts[i][j]), 5);
        lines.push_back(line);
    }
    lines.push_back(rule);
    AppendLines(Memo, lines);
}

void EstimateScoreGroups(const TRMData& Data, const TEasiness& Eps, TItemVector& Result,
                         const TScorePassTrace& Trace)
{
    const std::int32_t k = Data.ItemCount;
    const long double criterion = Data.ConvergenceCriterion;
    TInnerScoreValues t{};
    TInnerScoreValues next{};
    for (std::int32_t r = 1; r <= k - 1; ++r) t[r] = 1.0L;

    for (std::int32_t pass = 1; pass <= Data.MaxIterations; ++pass) {
        for (std::int32_t r = 1; r <= k - 1; ++r) {
            long double s = 0.0L;
            for (std::int32_t i = 1; i <= k; ++i) s += Eps[i] / (1.0L + Eps[i] * t[r]);
            // Each score iterates independently of the others. With three items of easiness 1 and
            // r = 1, t goes 1, 0.667, 0.556 and on towards 0.5, where 3t / (1 + t) = 1.
            next[r] = CheckedDiv(static_cast<long double>(r), s);
        }
        // Runs before the convergence test, so the trace also sees the final pass whose values are
        // not taken over.
        if (Trace) Trace(pass, t, next);
        std::int32_t moving = 0;
        for (std::int32_t r = 1; r <= k - 1; ++r) {
            // The negated comparison counts a NaN difference as still moving, so it cannot pass
            // for convergence.
            if (!(std::fabs(t[r] - next[r]) <= criterion)) ++moving;
        }
        if (moving == 0) break;
        for (std::int32_t r = 1; r <= k - 1; ++r) t[r] = next[r];
    }

    // If the passes run out first, t holds the values of the last pass and is used just the same.
    for (std::int32_t r = 1; r <= k - 1; ++r) Result[r] = (t[r] > 0) ? CheckedLn(t[r]) : MissingValue;
}

void EstimatePAIR(TRMData& Data, bool Correction, bool PrintNij)
{
    ITextPane& listing = ListingOf(Data);
    const std::int32_t k = Data.ItemCount;
    const std::int32_t n = Data.ObservationCount;

    listing.Append(std::string("\r\n     > PAIR ") + (Correction ? "(with correction)" : "(no correction)"));
    listing.Append("\r\n" + FormatInt(8, k) + FormatInt(8, n));

    TPairCounts counts{};
    CountPairs(Data, counts);

    CheckedArray<bool, 1, 50> blocked{};
    bool anyBlocked = false;
    for (std::int32_t i = 1; i <= k; ++i) {
        for (std::int32_t j = 1; j <= k; ++j) {
            // A zero n(ij) would make the product of item i zero and put a zero divisor into that
            // of item j, so both items are blocked. The test runs over ordered pairs: if n(ij) and
            // n(ji) are both 0, two warnings appear.
            if (j == i || counts[i][j] != 0) continue;
            ListWarning(Data, "         ** WARNING: Zero frequency in nij-matrix - explicit method cannot be applied for eps(" +
                              FormatInt(0, i) + ") and eps(" + FormatInt(0, j) + ")");
            blocked[i] = true;
            blocked[j] = true;
            anyBlocked = true;
        }
    }

    if (PrintNij) ListPairCounts(listing, k, counts);

    TEasiness eps{};
    for (std::int32_t i = 1; i <= k; ++i) {
        if (blocked[i]) {
            eps[i] = MissingValue;
            Data.PairSigma[i] = MissingValue;
        } else {
            eps[i] = ExplicitEasiness(counts, k, i);
            Data.PairSigma[i] = NegLn(eps[i]);
        }
    }

    TEasiness corrEps{};
    if (Correction) {
        // Works on a copy, so the zero test and the uncorrected estimates keep the observed
        // counts.
        TPairCounts corrected = counts;
        std::int32_t replaced = 0;
        for (std::int32_t i = 1; i <= k; ++i) {
            for (std::int32_t j = 1; j <= k; ++j) {
                if (j != i && corrected[i][j] == 0) {
                    corrected[i][j] = 1;
                    ++replaced;
                }
            }
        }
        if (replaced == 0) {
            listing.Append("          * NOTE: No zero-entries were encountered, therefore no correction had to be applied.");
        } else {
            listing.Append("          * NOTE: Correction has been applied " + FormatInt(0, replaced) + " time(s).");
            Data.PairCorrectionApplied = true;
        }
        // Runs for every item even when nothing was replaced; the corrected estimates then equal
        // the plain ones.
        for (std::int32_t i = 1; i <= k; ++i) {
            corrEps[i] = ExplicitEasiness(corrected, k, i);
            Data.PairCorrSigma[i] = NegLn(corrEps[i]);
        }
    }

    // A blocked item has no easiness: person parameters computed over the other items alone would
    // belong to a different test, so the uncorrected ones stay missing.
    if (!anyBlocked) EstimateScoreGroups(Data, eps, Data.PairKsi);
    if (Correction) EstimateScoreGroups(Data, corrEps, Data.PairCorrKsi);
}

}  // namespace kv
