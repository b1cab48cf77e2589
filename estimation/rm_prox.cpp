/*
 * Estimates Rasch item difficulties and person measures in closed form, without iteration, from
 * the marginal scores of the analysed matrix. EstimatePROX counts item and person scores, turns
 * them into logits, derives two expansion factors from the variances of these logits and stretches
 * both sides with them. Only then does DiscIndex run for the usable items, because it reads the
 * finished measures back from the record. Results go into the record passed by reference; the list
 * helpers just append text, and the closing tables appear only when details are wanted.
 */
#include "rm_prox.h"

#include <cmath>
#include <string>
#include <vector>

#include "rm_format.h"
#include "rm_vector.h"

namespace kv {

namespace {

// The scaling constant between the logistic and the normal ogive, and its powers as the
// expansion factors use them.
constexpr long double ProxScale = 1.7L;

using TScoreCounts = CheckedArray<std::int32_t, 0, 50>;

constexpr const char* ProxIndent = "         ";

void ListAnnotation(ITextPane& listing)
{
    AppendLines(listing, {
        "   +++ ANNOTATION: The PROX-Estimation",
        "       " + RepeatChar('-', 98),
        "       This algorithm is apt for paper&pencil calculation. Assuming normal distribution for both person  ",
        "       and item parameter the estimation uses an approximation of the normal ogive to the logistic ogive.",
        "       The algorithm requires the dataset to be free of missings. Further all items and observations must",
        "       not have zero or perfect scores",
        "                                         (Wright,B. & Stone,M.H. (1979). Best Test Design. Chicago: MESA)",
    });
}

// Reached only when both Details and Data.Annotate are set, unlike ListAnnotation, which depends
// on Data.Annotate alone and is printed before anything is estimated.
void ListExpansionAnnotation(ITextPane& listing)
{
    AppendLines(listing, {
        "         +++ ANNOTATION: Expansion Factors",
        "             " + RepeatChar('-', 78),
        "             The difficulty expansion factor corrects the initial item difficulty estimates",
        "             for the effect of sample spread.",
        "             The ability expansion factor corrects the initial ability estimates for the",
        "             effect of test width.",
        "",
    });
}

void ListDiscAnnotation(ITextPane& listing)
{
    AppendLines(listing, {
        "         +++ ANNOTATION: Item Discrimination Index (DISC)",
        "             " + RepeatChar('-', 81),
        "             This Index was used in BICAL (Wrigth & Mead, 1976). It describes the departure",
        "             of item discrimination from 1 (i.e. RM).",
        "             If the index is substantially greater than 1, then the item gives the appearance",
        "             of differentiating abilities more distinctly than the average items in the test.",
        "             When the index is substantially less than 1, then the obserec ICC is flatter than",
        "             expected and the particular item is failing to differenciate among abilities as",
        "             well as the other items do.",
        RepeatChar(' ', 35) + "(Wright & Stone, 1979, p.53)",
    });
}

// A frequency block: the title, one column per item (heads "i1", "i2", ...) or per score, a rule,
// the counts and the initial logits.
void ListFrequencies(ITextPane& listing, const std::string& title, bool items, std::int32_t count, TIntVector freq,
                     TExtVector logits)
{
    std::string heads = ProxIndent, rule = ProxIndent, counts = ProxIndent, values = ProxIndent;
    // Element 0 of both vectors is a count, so the columns start at 1. Each column is six
    // characters wide in all four lines; changing one width breaks the alignment with the others.
    for (std::int32_t j = 1; j <= count; ++j) {
        heads += items ? PadLeft("i" + IntText(j), 6) : FormatInt(6, j);
        rule += "------";
        AppendFields(counts, {FormatInt(6, freq[j])});
        AppendFields(values, {FormatExt(logits[j], 6, 2)});
    }
    AppendLines(listing, {"", title, heads, rule, counts, values, ""});
}

// DISC of one item at difficulty d: one plus the slope of the residuals z = (x - p) / (p (1 - p))
// on the distances b - d. Observations with score 0 or k have no measure and take no part; one
// whose residual variance vanishes has no residual and adds nothing to the products.
long double DiscIndex(const TRMData& Data, const CheckedVector<std::int32_t>& score, std::int32_t item, long double d)
{
    const std::int32_t k = Data.ItemCount;
    const std::int32_t n = Data.ObservationCount;

    // Collects the row numbers first, so that dist and z can be sized to the observations that
    // really have a measure.
    std::vector<std::int32_t> used;
    for (std::int32_t v = 1; v <= n; ++v) {
        if (score[v] > 0 && score[v] < k) used.push_back(v);
    }
    const auto m = static_cast<std::int32_t>(used.size());
    if (m == 0) return MissingValue;

    // Count-first: element 0 holds the number of values.
    CheckedVector<long double> dist(static_cast<std::size_t>(m) + 1, MissingValue);
    // Starting from the missing marker lets an entry without a residual stay recognisable in the
    // product loop below.
    CheckedVector<long double> z(static_cast<std::size_t>(m) + 1, MissingValue);
    dist[0] = m;
    z[0] = m;
    for (std::int32_t u = 1; u <= m; ++u) {
        const std::int32_t v = used[static_cast<std::size_t>(u - 1)];
        const long double b = Data.ProxKsi[score[v]];
        dist[u] = b - d;
        // Far beyond the item the probability is 1 and the residual has no variance.
        const long double e = std::exp(b - d);
        const long double p = std::isinf(e) ? 1.0L : e / (e + 1.0L);
        const long double var = p * (1.0L - p);
        // Example: at b = d, p is 0.5 and var 0.25, so a 1-answer gives z = 0.5 / 0.25 = 2 and a
        // 0-answer gives -2.
        if (var != 0.0L) z[u] = (Data.Data[v][item] - p) / var;
    }

    const long double zbar = Mean(z);
    if (zbar == MissingValue) return MissingValue;
    // The mean distance as an offset from the first one: equal distances then deviate by exactly
    // 0 and leave no slope, where a plain sum divided by m may miss their value by a rounding
    // error and turn DISC into a quotient of rounding errors.
    long double offset = 0.0L;
    for (std::int32_t u = 1; u <= m; ++u) offset += dist[u] - dist[1];
    const long double mean = dist[1] + offset / m;

    long double sxy = 0.0L;
    long double sxx = 0.0L;
    for (std::int32_t u = 1; u <= m; ++u) {
        const long double dev = dist[u] - mean;
        // The marker is a huge negative number; letting it into the product would swamp the real
        // residuals.
        if (z[u] != MissingValue) sxy += (z[u] - zbar) * dev;
        sxx += dev * dev;
    }
    // Happens when the observations used all share one measure, for instance a single raw score:
    // no slope can be drawn through one point.
    if (sxx == 0.0L) return MissingValue;
    // Residuals unrelated to distance leave the index at 1. Example: distances -1 and 1 answered 0
    // and 1 give z = -1.37 and 1.37, so sxy = 2.74, sxx = 2 and DISC is about 2.37, a sharply
    // separating item.
    return CheckFinite(1.0L + sxy / sxx);
}

}  // namespace

// Expects the columns 1..k of Data.Data to hold 0/1 answers for rows 1..n. Old estimates are wiped
// first, so an item that drops out shows the missing marker and no stale number. If the expansion
// factors cannot be formed, the method ends early with a warning and not with an error.
void EstimatePROX(TRMData& Data, bool Details)
{
    ITextPane& listing = ListingOf(Data);
    const std::int32_t k = Data.ItemCount;
    const std::int32_t n = Data.ObservationCount;

    AppendLines(listing, {"", "     > PROX (Wright & Stone, 1979)", ""});
    if (Data.Annotate) ListAnnotation(listing);

    for (std::int32_t i = 1; i <= k; ++i) {
        Data.ProxSigma[i] = MissingValue;
        Data.ProxSigmaSE[i] = MissingValue;
    }
    Data.ProxSigma[0] = k;
    Data.ProxSigmaSE[0] = k;
    for (std::int32_t r = 0; r <= k - 1; ++r) {
        Data.ProxKsi[r] = MissingValue;
        Data.ProxKsiSE[r] = MissingValue;
    }
    // The loop above also put the marker into element 0, so the count has to be written after it.
    // It is k - 1 because scores 0 and k have no finite logit.
    Data.ProxKsi[0] = k - 1;
    Data.ProxKsiSE[0] = k - 1;

    // Raw scores of the items and of the observations.
    CheckedArray<std::int32_t, 0, 50> itemScore{};
    CheckedVector<std::int32_t> score(static_cast<std::size_t>(n) + 1, 0);
    itemScore[0] = k;
    score[0] = n;
    for (std::int32_t i = 1; i <= k; ++i) {
        for (std::int32_t v = 1; v <= n; ++v) {
            // One pass feeds both marginals: the same answer is added to the score of its item and
            // to that of its observation.
            const std::int32_t x = RoundToInt32(Data.Data[v][i]);
            itemScore[i] = AddInt32(itemScore[i], x);
            score[v] = AddInt32(score[v], x);
        }
    }

    TScoreCounts freq{};
    freq[0] = k - 1;
    for (std::int32_t v = 1; v <= n; ++v) {
        const std::int32_t r = score[v];
        // Observations with score 0 or k are left out here and so carry no weight in the person
        // variance, although they still count in n and in the item scores.
        if (r >= 1 && r <= k - 1) ++freq[r];
    }

    CheckedArray<bool, 1, 50> usable{};
    for (std::int32_t i = 1; i <= k; ++i) {
        const std::int32_t s = itemScore[i];
        // With s = 0 the logit would divide by zero, and with s = n it would be the logarithm of
        // 0. The item keeps the missing marker, and usable stays false for the later loops.
        if (s < 1 || s >= n) {
            ListWarning(Data, "        *** WARNING: Invalid score for Item " + FormatInt(4, i) + ": " + IntText(s) +
                              ". Item skipped.");
            continue;
        }
        usable[i] = true;
        // Wrong over right answers, so harder items get larger values. Example: n = 100 and s = 25
        // give ln(75 / 25) = 1.10.
        Data.ProxSigma[i] = CheckedLn(static_cast<long double>(n - s) / s);
    }

    const long double itemMean = Mean(Data.ProxSigma);
    const long double itemVar = Variance(Data.ProxSigma);

    if (Details) ListFrequencies(listing, "         Item frequencies & initial estimates", true, k, itemScore, Data.ProxSigma);

    // Right over wrong, the reverse of the item logit, so that ability rises with the score: k =
    // 10 and r = 8 give ln(8 / 2) = 1.39. Scores nobody reached get a value too; freq only weights
    // them in the variance.
    for (std::int32_t r = 1; r <= k - 1; ++r) Data.ProxKsi[r] = CheckedLn(static_cast<long double>(r) / (k - r));
    const long double personVar = WeightedVariance(Data.ProxKsi, freq);

    if (Details) ListFrequencies(listing, "         Score frequencies & initial estimates", false, k - 1, freq, Data.ProxKsi);

    // The expansion factors exist only with a spread on both sides (two usable items, two
    // observations with a measure) and while the two spreads together stay below 1.7^4.
    const long double scale2 = ProxScale * ProxScale;
    const long double scale4 = std::pow(ProxScale, 4.0L);
    // A missing variance is mapped to 0, so the single test below covers this case as well as
    // spreads that are too large.
    const long double denom = (itemVar == MissingValue || personVar == MissingValue) ? 0.0L : 1.0L - itemVar * personVar / scale4;
    if (!(denom > 0)) {
        ListWarning(Data, "        *** WARNING: Expansion factors cannot be computed. PROX estimation skipped.");
        // The initial logits are already in the record and must not pass for estimates. The
        // standard errors still hold the marker from the start.
        for (std::int32_t i = 1; i <= k; ++i) {
            Data.ProxSigma[i] = MissingValue;
            Data.ProxDisc[i] = MissingValue;
        }
        for (std::int32_t r = 1; r <= k - 1; ++r) Data.ProxKsi[r] = MissingValue;
        return;
    }
    // Each factor takes the variance of its own side in the numerator and shares the denominator.
    // Example: itemVar = 1 and personVar = 2 give denom = 0.76, testWidth = 1.33 and sampleSpread
    // = 1.49.
    const long double testWidth = CheckFinite(std::sqrt((1.0L + itemVar / scale2) / denom));
    const long double sampleSpread = CheckFinite(std::sqrt((1.0L + personVar / scale2) / denom));

    for (std::int32_t i = 1; i <= k; ++i) {
        if (!usable[i]) continue;
        const std::int32_t s = itemScore[i];
        // The factors cross over: items are stretched by the spread of the persons, and measures
        // below by the spread of the items. Subtracting the mean first centres the usable
        // difficulties at 0.
        Data.ProxSigma[i] = sampleSpread * (Data.ProxSigma[i] - itemMean);
        // Example: n = 100 and s = 25 give sqrt(100 / (25 * 75)) = 0.23 before stretching; the
        // error is smallest when half the answers are right.
        Data.ProxSigmaSE[i] = sampleSpread * std::sqrt(static_cast<long double>(n) / MulInt32(s, n - s));
    }
    for (std::int32_t r = 1; r <= k - 1; ++r) {
        Data.ProxKsi[r] = testWidth * Data.ProxKsi[r];
        Data.ProxKsiSE[r] = testWidth * std::sqrt(static_cast<long double>(k) / (r * (k - r)));
    }

    for (std::int32_t i = 1; i <= k; ++i) Data.ProxDisc[i] = MissingValue;
    for (std::int32_t i = 1; i <= k; ++i) {
        // Has to follow both scaling loops: DiscIndex takes the difficulty as an argument but
        // reads ProxKsi from the record, and the two must be on the same scale.
        if (usable[i]) Data.ProxDisc[i] = DiscIndex(Data, score, i, Data.ProxSigma[i]);
    }

    // All estimates are stored by now, so Details changes the listing and not the results.
    if (!Details) return;

    const std::string bar = ProxIndent + RepeatChar('-', 53);
    AppendLines(listing, {"                          Mean       Var      Expansion Factor", bar,
                          JoinFields({"         Difficulty ", FormatExt(itemMean, 10, 3), FormatExt(itemVar, 10, 3),
                                      FormatExt(testWidth, 10, 3)}),
                          JoinFields({"         Ability    ", FormatExt(WeightedMean(Data.ProxKsi, freq), 10, 3),
                                      FormatExt(WeightedVariance(Data.ProxKsi, freq), 10, 3),
                                      FormatExt(sampleSpread, 10, 3)}),
                          bar, ""});
    if (Data.Annotate) ListExpansionAnnotation(listing);

    std::string itemHead = "         Item    ", itemRule = "         --------", plus = "         n+      ",
                minus = "         n-      ", sigma = "         Sigma   ", se = "         S.E.    ",
                disc = "         Disc.   ";
    // Builds the table sideways, one string per row and one seven-character column per item.
    // Skipped items keep their column, with their counts but missing estimates.
    for (std::int32_t i = 1; i <= k; ++i) {
        itemHead += FormatInt(7, i);
        itemRule += " ------";
        plus += FormatInt(7, itemScore[i]);
        minus += FormatInt(7, n - itemScore[i]);
        AppendFields(sigma, {FormatExt(Data.ProxSigma[i], 7, 2)});
        AppendFields(se, {FormatExt(Data.ProxSigmaSE[i], 7, 2)});
        AppendFields(disc, {FormatExt(Data.ProxDisc[i], 7, 2)});
    }
    AppendLines(listing, {itemHead, itemRule, plus, minus, itemRule, sigma, se, disc, itemRule, ""});

    std::string scoreHead = "         Score   ", scoreRule = "         --------", freqLine = "         Freq    ",
                ksi = "         Ksi     ", ksiSe = "         S.E.    ";
    // Stops at k - 1, the last score with a measure, so the columns match the entries of ProxKsi
    // and freq.
    for (std::int32_t r = 1; r <= k - 1; ++r) {
        scoreHead += FormatInt(7, r);
        scoreRule += " ------";
        freqLine += FormatInt(7, freq[r]);
        AppendFields(ksi, {FormatExt(Data.ProxKsi[r], 7, 2)});
        AppendFields(ksiSe, {FormatExt(Data.ProxKsiSE[r], 7, 2)});
    }
    AppendLines(listing, {scoreHead, scoreRule, freqLine, scoreRule, ksi, ksiSe, scoreRule, ""});

    if (Data.Annotate) ListDiscAnnotation(listing);
    listing.Append("");
}

}  // namespace kv
