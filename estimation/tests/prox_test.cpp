/*
 * Checks EstimatePROX against a second calculation of the same formulas, made from the response
 * strings alone. Compute turns rows of 0 and 1 into logits, expansion factors, measures, standard
 * errors and DISC; the fixture compares these with the arrays in the data object, and the listing
 * is compared as text. Where the factors do not exist, the tests bypass Compute and expect the
 * missing marker directly. Responses are loaded before the estimation, and a test that reads the
 * listing of a further run clears the pane first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "rasch_fixture.h"
#include "rm_format.h"
#include "rm_prox.h"

using namespace kv;
using kv::testing::FixtureRows;
using kv::testing::RecordFixture;
using kv::testing::WithRows;

namespace {

// PROX worked out from the rows alone, with two-pass sums: the item and person logits, their
// spreads, the expansion factors, the final values with their standard errors and DISC over the
// observations that have a measure. Vectors are indexed from 1; a skipped item holds the marker.
struct ProxByHand {
    int k = 0;
    int n = 0;
    // s counts the solvers per item and f the observations per raw score. score is indexed from 0,
    // one entry per row, and includes the scores 0 and k that f leaves out.
    std::vector<int> s, f, score;
    // M and U are mean and variance of the item logits y, V is the variance of the person logits x
    // weighted by f. The factors cross over: X, with U in its numerator, stretches the person
    // logits, and Y, with V, the item logits.
    long double M = 0, U = 0, V = 0, X = 0, Y = 0;
    std::vector<long double> y, d, seD, disc, x, b, seB;
};

// Needs rows of equal length, two or more items with a finite logit, two or more observations
// scoring between 1 and k - 1, and U * V below 8.3521. Otherwise a divisor is zero or a root has
// no real value.
ProxByHand Compute(const std::vector<std::string>& rows)
{
    ProxByHand h;
    h.k = static_cast<int>(rows[0].size());
    h.n = static_cast<int>(rows.size());
    const int k = h.k;
    const auto K = static_cast<std::size_t>(k + 1);
    h.s.assign(K, 0);
    h.f.assign(K, 0);
    for (const auto& row : rows) {
        int r = 0;
        for (int i = 1; i <= k; ++i) {
            const int a = row[static_cast<std::size_t>(i - 1)] - '0';
            h.s[static_cast<std::size_t>(i)] += a;
            r += a;
        }
        h.score.push_back(r);
        // Scores 0 and k have no finite logit, so they stay out of f, although their answers are
        // already in the item sums.
        if (r > 0 && r < k) ++h.f[static_cast<std::size_t>(r)];
    }
    h.y.assign(K, MissingValue);
    // Copied while y holds nothing but markers, so a skipped item keeps the marker in each vector.
    h.d = h.seD = h.disc = h.y;
    int used = 0;
    for (int i = 1; i <= k; ++i) {
        const int s = h.s[static_cast<std::size_t>(i)];
        // An item solved by nobody or by everybody has no finite logit. n counts the observations
        // with score 0 or k too.
        if (s < 1 || s >= h.n) continue;
        // Harder items get larger logits. Fixture item 1 is solved by 62 of 80: ln(18 / 62) =
        // -1.24.
        h.y[static_cast<std::size_t>(i)] = std::log(static_cast<long double>(h.n - s) / s);
        h.M += h.y[static_cast<std::size_t>(i)];
        ++used;
    }
    h.M /= used;
    for (int i = 1; i <= k; ++i)
        if (h.y[static_cast<std::size_t>(i)] != MissingValue) h.U += std::pow(h.y[static_cast<std::size_t>(i)] - h.M, 2);
    h.U /= used - 1;

    h.x.assign(K, MissingValue);
    // Taken before x is filled, so elements 0 and k, which have no measure, keep the marker.
    h.b = h.seB = h.x;
    long double wx = 0;
    int w = 0;
    for (int r = 1; r <= k - 1; ++r) {
        // k includes skipped items. With k = 6 a score of 1 gives ln(1 / 5) = -1.61 and a score of
        // 5 gives +1.61.
        h.x[static_cast<std::size_t>(r)] = std::log(static_cast<long double>(r) / (k - r));
        wx += h.f[static_cast<std::size_t>(r)] * h.x[static_cast<std::size_t>(r)];
        w += h.f[static_cast<std::size_t>(r)];
    }
    for (int r = 1; r <= k - 1; ++r)
        h.V += h.f[static_cast<std::size_t>(r)] * std::pow(h.x[static_cast<std::size_t>(r)] - wx / w, 2);
    h.V /= w - 1;

    // 8.3521 is 2.89 squared and 2.89 is 1.7 squared. In the fixture U = 1.386 and V is about
    // 0.90, so D is about 0.85, which leads to X = 1.319 and Y = 1.242.
    const long double D = 1 - h.U * h.V / 8.3521L;
    h.X = std::sqrt((1 + h.U / 2.89L) / D);
    h.Y = std::sqrt((1 + h.V / 2.89L) / D);
    for (int i = 1; i <= k; ++i) {
        const auto I = static_cast<std::size_t>(i);
        if (h.y[I] == MissingValue) continue;
        // Subtracting the mean centres the usable items on zero. For fixture item 1: 1.242 *
        // (-1.237 - 0.214) = -1.80.
        h.d[I] = h.Y * (h.y[I] - h.M);
        h.seD[I] = h.Y * std::sqrt(static_cast<long double>(h.n) / (h.s[I] * (h.n - h.s[I])));
    }
    for (int r = 1; r <= k - 1; ++r) {
        h.b[static_cast<std::size_t>(r)] = h.X * h.x[static_cast<std::size_t>(r)];
        // Smallest in the middle of the score range: with k = 6, score 3 gives 1.319 * sqrt(6 / 9)
        // = 1.08 and score 1 gives 1.319 * sqrt(6 / 5) = 1.44.
        h.seB[static_cast<std::size_t>(r)] = h.X * std::sqrt(static_cast<long double>(k) / (r * (k - r)));
    }

    // DISC is 1 plus the slope of a least-squares line of the residuals z on the distances t.
    // Answers that follow the model give a slope near 0; answers that climb more steeply with
    // ability push DISC above 1.
    for (int i = 1; i <= k; ++i) {
        const auto I = static_cast<std::size_t>(i);
        if (h.d[I] == MissingValue) continue;
        std::vector<long double> t, z;
        for (std::size_t v = 0; v < rows.size(); ++v) {
            const int r = h.score[v];
            if (r == 0 || r == k) continue;
            t.push_back(h.b[static_cast<std::size_t>(r)] - h.d[I]);
            const long double p = 1 / (1 + std::exp(-t.back()));
            // Dividing by p (1 - p), the slope of the curve at t, puts the residual in logit
            // units. It also makes z large at the ends: a wrong answer at p = 0.99 gives -100.
            z.push_back(((rows[v][I - 1] - '0') - p) / (p * (1 - p)));
        }
        long double tbar = 0, zbar = 0;
        for (std::size_t u = 0; u < t.size(); ++u) {
            // Summed from rounded quotients, the mean can miss even identical distances by a tiny
            // amount. That is why sxx is compared with 1e-24 below and not with 0.
            tbar += t[u] / t.size();
            zbar += z[u] / z.size();
        }
        long double sxy = 0, sxx = 0;
        for (std::size_t u = 0; u < t.size(); ++u) {
            sxy += (z[u] - zbar) * (t[u] - tbar);
            sxx += (t[u] - tbar) * (t[u] - tbar);
        }
        // With every distance alike the slope does not exist.
        if (sxx > 1e-24L) h.disc[I] = 1 + sxy / sxx;
    }
    return h;
}

// Appends one item that each observation answers with c. A '0' leaves the raw scores as they are,
// a '1' raises them by one.
std::vector<std::string> WithColumn(const std::vector<std::string>& rows, char c)
{
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row + c);
    return out;
}

const std::vector<std::string> ProxHeading = {"", "     > PROX (Wright & Stone, 1979)", ""};

struct Prox_ : RecordFixture {
    // Every result of the routine against the hand values, to 1e-15 relative to values above 1
    // (DISC 1e-12: its residuals divide by p (1 - p)); factor widens both for ill-conditioned data,
    // whose DISC is left out.
    void ExpectHandValues(const ProxByHand& h, long double factor = 1)
    {
        const int k = h.k;
        // Element 0 of these four arrays is the number of entries: k items, but k - 1 scores,
        // since 0 and k have no measure.
        EXPECT_EQ(d->ProxSigma[0], k);
        EXPECT_EQ(d->ProxSigmaSE[0], k);
        EXPECT_EQ(d->ProxKsi[0], k - 1);
        EXPECT_EQ(d->ProxKsiSE[0], k - 1);
        // The marker must match exactly. Other values get an absolute tolerance up to 1 and a
        // relative one above: at 1e-15 a value of 2.46 may be off by 2.46e-15.
        auto same = [factor](long double got, long double want, long double tol, const std::string& what) {
            if (want == MissingValue) EXPECT_EQ(got, MissingValue) << what;
            else EXPECT_NEAR(got, want, tol * factor * std::max(1.0L, std::fabs(want))) << what;
        };
        for (int i = 1; i <= k; ++i) {
            const auto I = static_cast<std::size_t>(i);
            same(d->ProxSigma[i], h.d[I], 1e-15L, "sigma " + IntText(i));
            same(d->ProxSigmaSE[i], h.seD[I], 1e-15L, "se " + IntText(i));
            if (factor == 1) same(d->ProxDisc[i], h.disc[I], 1e-12L, "disc " + IntText(i));
        }
        for (int r = 1; r <= k - 1; ++r) {
            const auto R = static_cast<std::size_t>(r);
            same(d->ProxKsi[r], h.b[R], 1e-15L, "ksi " + IntText(r));
            same(d->ProxKsiSE[r], h.seB[R], 1e-15L, "ksi se " + IntText(r));
        }
    }
};

// ---- estimates and listing ---------------------------------------------------------------------

TEST_F(Prox_, FixtureEqualsTheHandFormulasAndListsEveryBlock)
{
    Load(FixtureRows());
    d->Annotate = true;
    // Planted before the run, like the 456 below, to show that EstimatePROX leaves both elements
    // untouched.
    d->ProxKsi[6] = 123.0L;
    d->ProxDisc[0] = 456.0L;
    EstimatePROX(*d, true);
    const ProxByHand h = Compute(FixtureRows());
    ExpectHandValues(h);
    // Element k of the person measures and element 0 of DISC belong to other routines.
    EXPECT_EQ(d->ProxKsi[6], 123.0L);
    EXPECT_EQ(d->ProxDisc[0], 456.0L);
    long double sum = 0;
    for (int i = 1; i <= 6; ++i) sum += d->ProxSigma[i];
    EXPECT_NEAR(sum, 0.0L, 1e-15L);
    // The spreads and factors of the expansion table.
    ASSERT_GT(lst.Lines().size(), 27u);
    // The label takes 20 characters and each figure 10. X stands in the Difficulty row, although
    // it multiplies the person logits.
    EXPECT_EQ(lst.Lines()[26].substr(20), FormatExt(h.M, 10, 3) + FormatExt(h.U, 10, 3) + FormatExt(h.X, 10, 3));
    // The Ability row: weighted mean and variance of the final measures, then Y.
    long double wm = 0, wv = 0;
    int w = 0;
    for (int r = 1; r <= 5; ++r) {
        wm += h.f[static_cast<std::size_t>(r)] * h.b[static_cast<std::size_t>(r)];
        w += h.f[static_cast<std::size_t>(r)];
    }
    // This row describes the final measures, not the initial logits: their variance is X squared
    // times V, about 1.57 in the fixture.
    wm /= w;
    for (int r = 1; r <= 5; ++r) wv += h.f[static_cast<std::size_t>(r)] * std::pow(h.b[static_cast<std::size_t>(r)] - wm, 2);
    wv /= w - 1;
    EXPECT_EQ(lst.Lines()[27].substr(20), FormatExt(wm, 10, 3) + FormatExt(wv, 10, 3) + FormatExt(h.Y, 10, 3));

    // n+ and n- add up to 80 observations, the score frequencies to 78. Both blocks contain 224
    // solved answers, so the other two observations have score 0: they count in n- but have no
    // score column.
    const std::vector<std::string> want = {
        "",
        "     > PROX (Wright & Stone, 1979)",
        "",
        "   +++ ANNOTATION: The PROX-Estimation",
        "       --------------------------------------------------------------------------------------------------",
        "       This algorithm is apt for paper&pencil calculation. Assuming normal distribution for both person  ",
        "       and item parameter the estimation uses an approximation of the normal ogive to the logistic ogive.",
        "       The algorithm requires the dataset to be free of missings. Further all items and observations must",
        "       not have zero or perfect scores",
        "                                         (Wright,B. & Stone,M.H. (1979). Best Test Design. Chicago: MESA)",
        "",
        "         Item frequencies & initial estimates",
        "             i1    i2    i3    i4    i5    i6",
        "         ------------------------------------",
        "             62    49    44    35    26     8",
        "          -1.24 -0.46 -0.20  0.25  0.73  2.20",
        "",
        "",
        "         Score frequencies & initial estimates",
        "              1     2     3     4     5",
        "         ------------------------------",
        "             12    20    20    18     8",
        "          -1.61 -0.69  0.00  0.69  1.61",
        "",
        "                          Mean       Var      Expansion Factor",
        "         -----------------------------------------------------",
        "         Difficulty      0.214     1.386     1.319",
        "         Ability        -0.132     1.565     1.242",
        "         -----------------------------------------------------",
        "",
        "         +++ ANNOTATION: Expansion Factors",
        "             ------------------------------------------------------------------------------",
        "             The difficulty expansion factor corrects the initial item difficulty estimates",
        "             for the effect of sample spread.",
        "             The ability expansion factor corrects the initial ability estimates for the",
        "             effect of test width.",
        "",
        "         Item          1      2      3      4      5      6",
        "         -------- ------ ------ ------ ------ ------ ------",
        "         n+           62     49     44     35     26      8",
        "         n-           18     31     36     45     54     72",
        "         -------- ------ ------ ------ ------ ------ ------",
        "         Sigma     -1.80  -0.83  -0.51   0.05   0.64   2.46",
        "         S.E.       0.33   0.28   0.28   0.28   0.30   0.46",
        "         Disc.      0.06   1.31   0.85   1.05   1.37   1.04",
        "         -------- ------ ------ ------ ------ ------ ------",
        "",
        "         Score         1      2      3      4      5",
        "         -------- ------ ------ ------ ------ ------",
        "         Freq         12     20     20     18      8",
        "         -------- ------ ------ ------ ------ ------",
        "         Ksi       -2.12  -0.91   0.00   0.91   2.12",
        "         S.E.       1.44   1.14   1.08   1.14   1.44",
        "         -------- ------ ------ ------ ------ ------",
        "",
        "         +++ ANNOTATION: Item Discrimination Index (DISC)",
        "             ---------------------------------------------------------------------------------",
        "             This Index was used in BICAL (Wrigth & Mead, 1976). It describes the departure",
        "             of item discrimination from 1 (i.e. RM).",
        "             If the index is substantially greater than 1, then the item gives the appearance",
        "             of differentiating abilities more distinctly than the average items in the test.",
        "             When the index is substantially less than 1, then the obserec ICC is flatter than",
        "             expected and the particular item is failing to differenciate among abilities as",
        "             well as the other items do.",
        "                                   (Wright & Stone, 1979, p.53)",
        "",
    };
    EXPECT_EQ(lst.Lines(), want);
    EXPECT_EQ(d->WarningCount, 0);
}

TEST_F(Prox_, WithoutDetailsOnlyTheHeadingAndAnnotationAreListedWhileEveryResultIsWritten)
{
    Load(FixtureRows());
    d->Annotate = true;
    EstimatePROX(*d, false);
    ExpectHandValues(Compute(FixtureRows()));
    const auto& lines = lst.Lines();
    // Three heading lines and seven of annotation; the blank line that follows them in the full
    // listing comes with the details.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), ProxHeading);
    EXPECT_EQ(lines[3], "   +++ ANNOTATION: The PROX-Estimation");
    EXPECT_EQ(lines[9], "                                         (Wright,B. & Stone,M.H. (1979). Best Test Design. Chicago: MESA)");
}

TEST_F(Prox_, AllObservationsAtOneScoreLeaveEveryDiscMissing)
{
    // Every distance b - d of an item is the same number, whatever the count of observations.
    const std::vector<std::string> cycle = {"100", "010", "001", "010", "100", "001", "100"};
    // Three is the smallest count at which this cycle has each item solved by someone and not by
    // all. Counts up to 40 vary the rounding in the means, which must not be taken for a slope.
    for (std::size_t n = 3; n <= 40; ++n) {
        std::vector<std::string> rows;
        for (std::size_t v = 0; v < n; ++v) rows.push_back(cycle[v % cycle.size()]);
        Load(rows);
        lst.Clear();
        EstimatePROX(*d, true);
        ExpectHandValues(Compute(rows));
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(d->ProxDisc[i], MissingValue) << "n " << n << " item " << i;
        // With a single score the person variance is 0, so D = 1 and Y = 1: the factors exist and
        // the difficulties stay finite.
        EXPECT_TRUE(std::isfinite(d->ProxSigma[1]));
        const auto& lines = lst.Lines();
        // rfind from position 0 can match just at the start, which makes it a prefix test.
        const auto disc = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("         Disc.   ", 0) == 0; });
        ASSERT_NE(disc, lines.end());
        EXPECT_EQ(*disc, "         Disc.         .      .      .") << "n " << n;
    }
    EXPECT_EQ(d->WarningCount, 0);
}

// ---- skipped items -------------------------------------------------------------------------------

struct SkipCase {
    const char* name;
    std::vector<std::string> rows;
    std::string warning;
};

struct ProxSkip : Prox_, ::testing::WithParamInterface<SkipCase> {};

TEST_P(ProxSkip, AnItemWithoutSpreadIsWarnedAndMissingWhileItStillCountsInTheScores)
{
    const SkipCase& c = GetParam();
    Load(c.rows);
    // A start above zero shows that the warning adds one to the count and does not set it.
    d->WarningCount = 4;
    EstimatePROX(*d, false);
    std::vector<std::string> want = ProxHeading;
    want.push_back(c.warning);
    EXPECT_EQ(lst.Lines(), want);
    EXPECT_EQ(d->WarningCount, 5);
    // The hand values keep the skipped item in the raw scores and take the observations with
    // score 0 or k out of the score frequencies and of DISC.
    ExpectHandValues(Compute(c.rows));

    lst.Clear();
    EstimatePROX(*d, true);
    for (const char* label : {"         Sigma   ", "         S.E.    ", "         Disc.   "}) {
        const auto& lines = lst.Lines();
        const auto line = std::find_if(lines.begin(), lines.end(), [label](const std::string& l) { return l.rfind(label, 0) == 0; });
        ASSERT_NE(line, lines.end()) << label;
        // A label of 17 characters and seven columns of 7: the skipped item keeps its column.
        EXPECT_EQ(line->size(), 17u + 7 * 7) << *line;
        EXPECT_EQ(line->substr(line->size() - 7), "      .") << *line;
    }
    // The initial logit of the item frequency block.
    EXPECT_EQ(lst.Lines()[9].substr(lst.Lines()[9].size() - 6), "     .");
}

// Both cases add item 7. Solved by nobody, it leaves the fixture's two observations with score 0
// unmeasured. Solved by all, it lifts them to score 1, and the three added rows, with 7 of 7, are
// unmeasured instead; they also make the invalid score 80 + 3 = 83.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxSkip,
    ::testing::Values(SkipCase{"NeverSolved", WithColumn(FixtureRows(), '0'),
                               "        *** WARNING: Invalid score for Item    7: 0. Item skipped."},
                      SkipCase{"SolvedByAll", WithColumn(WithRows(FixtureRows(), "111111", 3), '1'),
                               "        *** WARNING: Invalid score for Item    7: 83. Item skipped."}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- expansion factors that do not exist ---------------------------------------------------------

// Three items: one solved by 1 of 100 observations, one by 50, one by 99, so that the item
// variance (21.1) times the person variance (0.49) exceeds 1.7^4.
std::vector<std::string> WideSpreads() { return WithRows(WithRows({"100"}, "011", 50), "001", 49); }

const std::string NoExpansion = "        *** WARNING: Expansion factors cannot be computed. PROX estimation skipped.";

struct ExpansionCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::string> lines;  // after the heading
};

struct ProxExpansion : Prox_, ::testing::WithParamInterface<ExpansionCase> {};

TEST_P(ProxExpansion, IsWarnedAndLeavesEveryResultMissing)
{
    const ExpansionCase& c = GetParam();
    Load(c.rows);
    EstimatePROX(*d, false);
    std::vector<std::string> want = ProxHeading;
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(lst.Lines(), want);
    // Each expected line is one warning, so the number of lines is also the count.
    EXPECT_EQ(d->WarningCount, static_cast<std::int32_t>(c.lines.size()));
    const int k = d->ItemCount;
    EXPECT_EQ(d->ProxSigma[0], k);
    EXPECT_EQ(d->ProxKsi[0], k - 1);
    // Usable items end up missing too, since no measure can be formed without the factors; the
    // counts in element 0 are set all the same.
    for (int i = 1; i <= k; ++i) {
        EXPECT_EQ(d->ProxSigma[i], MissingValue) << i;
        EXPECT_EQ(d->ProxSigmaSE[i], MissingValue) << i;
        EXPECT_EQ(d->ProxDisc[i], MissingValue) << i;
    }
    for (int r = 1; r <= k - 1; ++r) {
        EXPECT_EQ(d->ProxKsi[r], MissingValue) << r;
        EXPECT_EQ(d->ProxKsiSE[r], MissingValue) << r;
    }
}

// With item 2 solved by all four, one item is left and its variance has the divisor 0. With scores
// 1, 2 and 0 on two items, one observation is measured, which does the same to the person
// variance. In the last case U * V is about 10.2, so D is negative.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxExpansion,
    ::testing::Values(
        ExpansionCase{"OneUsableItem", {"11", "01", "11", "01"},
                      {"        *** WARNING: Invalid score for Item    2: 4. Item skipped.", NoExpansion}},
        ExpansionCase{"OneMeasuredObservation", {"10", "11", "00"}, {NoExpansion}},
        ExpansionCase{"SpreadsTooWide", WideSpreads(), {NoExpansion}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Prox_, SpreadsBetweenTheRoundedAndTheExactLimitStillExpand)
{
    // U V = 8.35204: above 8.35, below 1.7^4 = 8.3521, so that D is tiny but positive and the
    // factors grow large.
    const std::vector<std::string> rows = WithRows(WithRows(WithRows({}, "100", 4), "011", 110), "001", 232);
    const ProxByHand h = Compute(rows);
    // Guards the data themselves: outside this narrow gap the test would no longer cover a tiny
    // positive D.
    ASSERT_LT(h.U * h.V, 8.3521L);
    ASSERT_GT(h.U * h.V, 8.352L);
    Load(rows);
    EstimatePROX(*d, false);
    EXPECT_EQ(lst.Lines(), ProxHeading);
    // D is roughly 7e-6, the difference of two nearly equal numbers, so rounding in U * V is
    // magnified by about 1 / D, more than 1e5. The factor widens the tolerance to 1e-10 to match.
    ExpectHandValues(h, 1e5L);
    // Score 2 of 3 starts at ln 2 = 0.69, so a measure above 100 shows how strongly X stretches
    // it.
    EXPECT_GT(d->ProxKsi[2], 100.0L);
    EXPECT_EQ(d->WarningCount, 0);
}

}  // namespace
