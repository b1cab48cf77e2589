/*
 * Tests pairwise estimation of item difficulties and the person parameters derived from them.
 * Answers are given as strings, one per person, and the fixture loads them into the shared record
 * d; the estimator leaves its results in d and its listing in lst, and the tests read both.
 * Difficulties come directly from the counts n(ij), so they are checked against a closed form
 * recomputed from the rows. Person parameters need an iteration per score, which the last tests
 * run alone, with a callback that records each pass. Items, scores and the matrices in d are
 * indexed from 1, the helper's counts from 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rasch_fixture.h"
#include "rm_format.h"
#include "rm_pair.h"

using namespace kv;
using kv::testing::FixtureRows;
using kv::testing::RecordFixture;

namespace {

// n(ij) counted straight from the rows: a '1' on item i and a '0' on item j (0-based items).
std::vector<std::vector<int>> CountFromRows(const std::vector<std::string>& rows)
{
    // The first row sets the item count, so there must be at least one row and none may be shorter
    // than it.
    const std::size_t k = rows[0].size();
    std::vector<std::vector<int>> n(k, std::vector<int>(k, 0));
    // A '.' is neither '1' nor '0', so a missing answer adds nothing to the pairs of its item,
    // while the other answers in that row still count.
    for (const auto& row : rows)
        for (std::size_t i = 0; i < k; ++i)
            for (std::size_t j = 0; j < k; ++j)
                if (i != j && row[i] == '1' && row[j] == '0') ++n[i][j];
    return n;
}

// Expected score given the person parameter ksi and the difficulties sigma.
long double ExpectedScore(long double ksi, const std::vector<long double>& sigma)
{
    long double s = 0;
    // Each term is the probability of solving one item, 1 / (1 + exp(d - ksi)). It is 0.5 where
    // ksi equals d, so two items at d = ksi give an expected score of 1.
    for (long double d : sigma) s += 1.0L / (1.0L + std::exp(d - ksi));
    return s;
}

using Pair_ = RecordFixture;

// ---- count matrix ----------------------------------------------------------------------------

TEST_F(Pair_, CountsSkipAMissingAnswerOnlyForThePairsItBelongsTo)
{
    Load({"110", "1.0", "01.", ".01", "100", "011"});
    TPairCounts n{};
    CountPairs(*d, n);
    // Cell (1,3) is 3 from the rows 110, 1.0 and 100: the gap on item 2 in the second row does not
    // matter there. Cell (1,2) is only 1, from 100, because that same gap removes the row from
    // this pair.
    const int want[3][3] = {{0, 1, 3}, {2, 0, 1}, {1, 1, 0}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(n[i][j], want[i - 1][j - 1]) << i << "," << j;
}

// The second argument asks for the correction, the third for the count matrix. The row "3+" must
// show the counted 0 under "1-" even though the correction was applied, so the listing cannot be
// taken from the corrected values. The one zero cell gives one warning and one correction.
TEST_F(Pair_, CountMatrixListingFollowsTheWarningsAndShowsTheUncorrectedCounts)
{
    // Item 3 is never solved while item 1 is failed: n(31) = 0.
    Load({"110", "100", "111", "101", "010"});
    EstimatePAIR(*d, true, true);
    const std::vector<std::string> want = {
        "",
        "     > PAIR (with correction)",
        "",
        "       3       5",
        "         ** WARNING: Zero frequency in nij-matrix - explicit method cannot be applied for eps(3) and eps(1)",
        "",
        "            Nij   1-   2-   3-",
        "            --- ---- ---- ----",
        "             1+    -    2    2",
        "             2+    1    -    2",
        "             3+    0    1    -",
        "            --- ---- ---- ----",
        "          * NOTE: Correction has been applied 1 time(s).",
    };
    EXPECT_EQ(lst.Lines(), want);
    EXPECT_EQ(d->WarningCount, 1);
    EXPECT_TRUE(d->PairCorrectionApplied);
}

// ---- estimates -------------------------------------------------------------------------------

TEST_F(Pair_, DifficultiesEqualTheClosedFormAndSumToZero)
{
    Load(FixtureRows());
    d->ConvergenceCriterion = 1e-13L;
    EstimatePAIR(*d, false, false);

    // Counted independently of CountPairs, so that a counting mistake in the estimator cannot
    // cancel out in the comparison.
    const auto n = CountFromRows(FixtureRows());
    const int k = 6;
    long double sum = 0;
    for (int i = 0; i < k; ++i) {
        // The difficulty of item i is minus the mean over k of ln(n(ij)/n(ji)), where the pair of
        // i with itself contributes 0 but still counts in k. This requires every off-diagonal cell
        // to be above zero.
        long double s = 0;
        for (int j = 0; j < k; ++j)
            if (j != i) s += std::log(static_cast<long double>(n[i][j]) / n[j][i]);
        const long double closed = -s / k;
        EXPECT_NEAR(d->PairSigma[i + 1], closed, 1e-15L) << "item " << i + 1;
        sum += d->PairSigma[i + 1];
    }
    // ln(n(ij)/n(ji)) and ln(n(ji)/n(ij)) cancel, so the difficulties sum to zero up to rounding.
    EXPECT_NEAR(sum, 0.0L, 1e-15L);
    EXPECT_EQ(d->WarningCount, 0);
    EXPECT_FALSE(d->PairCorrectionApplied);
    EXPECT_EQ(lst.Lines(), (std::vector<std::string>{"", "     > PAIR (no correction)", "", "       6      80"}));
    // Nothing is corrected without the option.
    for (int i = 1; i <= k; ++i) EXPECT_EQ(d->PairCorrSigma[i], MissingValue);
    for (int r = 0; r <= k; ++r) EXPECT_EQ(d->PairCorrKsi[r], MissingValue);
}

TEST_F(Pair_, PersonParametersSolveTheScoreEquationsAndLeaveTheExtremeScores)
{
    Load(FixtureRows());
    // The score equation is checked to 1e-10 below, so the iteration has to stop much closer to
    // the solution than that.
    d->ConvergenceCriterion = 1e-13L;
    EstimatePAIR(*d, false, false);
    std::vector<long double> sigma;
    for (int i = 1; i <= 6; ++i) sigma.push_back(d->PairSigma[i]);
    // For each inner score r, the parameter must make the expected score over all six items equal
    // to r.
    for (int r = 1; r <= 5; ++r) EXPECT_NEAR(ExpectedScore(d->PairKsi[r], sigma), r, 1e-10L) << "score " << r;
    for (int r = 1; r <= 4; ++r) EXPECT_LT(d->PairKsi[r], d->PairKsi[r + 1]);
    // Scores 0 and 6 would need an infinite parameter, since the expected score lies strictly
    // between 0 and the number of items. They keep the missing marker.
    EXPECT_EQ(d->PairKsi[0], MissingValue);
    EXPECT_EQ(d->PairKsi[6], MissingValue);
}

TEST_F(Pair_, CorrectionWithoutZeroCellsChangesNothing)
{
    Load(FixtureRows());
    EstimatePAIR(*d, true, false);
    EXPECT_EQ(lst.Lines().back(), "          * NOTE: No zero-entries were encountered, therefore no correction had to be applied.");
    EXPECT_FALSE(d->PairCorrectionApplied);
    // Compared exactly: without a zero cell the corrected results have to be the same values, not
    // merely close ones.
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(d->PairCorrSigma[i], d->PairSigma[i]);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(d->PairCorrKsi[r], d->PairKsi[r]);
}

TEST_F(Pair_, AnItemSolvedByEveryoneBlocksEveryItem)
{
    // Item 2 is solved by all; every other pair has both cells filled.
    Load({"110", "011", "111", "010", "110", "011"});
    EstimatePAIR(*d, true, false);
    const std::string head = "         ** WARNING: Zero frequency in nij-matrix - explicit method cannot be applied for ";
    // Nobody fails item 2, so n(12) and n(32) are both 0. The pair 1 and 3 has two answers in each
    // direction and is not reported.
    const std::vector<std::string> want = {head + "eps(1) and eps(2)", head + "eps(3) and eps(2)",
                                           "          * NOTE: Correction has been applied 2 time(s)."};
    const auto lines = lst.Lines();
    // Four heading lines, two warnings and the note. The assertion also guards the iterator
    // arithmetic that follows.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), want);
    EXPECT_EQ(d->WarningCount, 2);
    EXPECT_TRUE(d->PairCorrectionApplied);
    // Each item shares a zero cell with item 2, item 2 included through its partners, so no
    // uncorrected difficulty can be formed.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(d->PairSigma[i], MissingValue) << i;
        EXPECT_TRUE(std::isfinite(d->PairCorrSigma[i])) << i;
    }
    // The easiest item gets the lowest corrected difficulty.
    EXPECT_LT(d->PairCorrSigma[2], d->PairCorrSigma[1]);
    // Person parameters over blocked items would be meaningless: they stay missing, while the
    // corrected ones exist.
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(d->PairKsi[r], MissingValue) << r;
        EXPECT_TRUE(std::isfinite(d->PairCorrKsi[r])) << r;
    }
}

TEST_F(Pair_, BothCellsOfAPairZeroAreWarnedInEachOrder)
{
    // Items 1 and 2 are answered alike by everyone.
    Load({"110", "001", "111", "000", "110"});
    EstimatePAIR(*d, false, false);
    const std::string head = "         ** WARNING: Zero frequency in nij-matrix - explicit method cannot be applied for ";
    const auto lines = lst.Lines();
    // Without the correction there is no closing note, so the four heading lines are followed by
    // the two warnings alone.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], head + "eps(1) and eps(2)");
    EXPECT_EQ(lines[5], head + "eps(2) and eps(1)");
    EXPECT_EQ(d->WarningCount, 2);
    EXPECT_EQ(d->PairSigma[1], MissingValue);
    EXPECT_EQ(d->PairSigma[2], MissingValue);
    // Item 3 is not blocked: n(31)/n(13) = n(32)/n(23) = 1/2, so its difficulty is
    // -ln((1/4)^(1/3)).
    EXPECT_NEAR(d->PairSigma[3], std::log(4.0L) / 3, 1e-18L);
}

TEST_F(Pair_, SingleItemGivesDifficultyZeroAndNoScore)
{
    Load({"1", "0", "1"});
    EstimatePAIR(*d, true, false);
    EXPECT_EQ(d->PairSigma[1], 0.0L);
    // Zero and negative zero compare equal, so the sign needs its own check: negating the empty
    // sum over pairs would give -0.
    EXPECT_FALSE(std::signbit(d->PairSigma[1]));
    EXPECT_EQ(d->PairCorrSigma[1], 0.0L);
    EXPECT_EQ(d->WarningCount, 0);
    EXPECT_EQ(d->PairKsi[0], MissingValue);
    EXPECT_EQ(d->PairKsi[1], MissingValue);
    EXPECT_EQ(lst.Lines(), (std::vector<std::string>{"", "     > PAIR (with correction)", "", "       1       3",
                                                     "          * NOTE: No zero-entries were encountered, therefore no correction had to be applied."}));
}

TEST_F(Pair_, NoPassesLeaveEveryScoreAtZero)
{
    Load(FixtureRows());
    // With no pass allowed, each score keeps its starting value t = 1, and the parameter is ln 1 =
    // 0.
    d->MaxIterations = 0;
    EstimatePAIR(*d, true, false);
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(d->PairKsi[r], 0.0L) << r;
        EXPECT_EQ(d->PairCorrKsi[r], 0.0L) << r;
    }
    // The difficulties do not depend on the iteration limit.
    EXPECT_TRUE(std::isfinite(d->PairSigma[1]));
}

// ---- the score-group iteration ---------------------------------------------------------------

struct PassRecord {
    // Holds copies of the values before and after one pass, so passes can still be compared once
    // the iteration has ended.
    std::int32_t pass;
    TInnerScoreValues current;
    TInnerScoreValues next;
};

TEST_F(Pair_, ScoreIterationKeepsTheValuesBeforeTheConvergedPass)
{
    d->ItemCount = 4;
    // A coarse criterion leaves a visible gap between the last two sets of values, which lets the
    // test tell which of them was taken.
    d->ConvergenceCriterion = 0.01L;
    TEasiness eps{};
    const long double e[4] = {2.5L, 1.0L, 0.6L, 0.3L};
    for (int i = 1; i <= 4; ++i) eps[i] = e[i - 1];
    std::vector<PassRecord> passes;
    TItemVector result{};
    // A recognisable filler shows which elements the iteration writes.
    result.Fill(7.0L);
    EstimateScoreGroups(*d, eps, result, [&](std::int32_t p, const TInnerScoreValues& t, const TInnerScoreValues& n) {
        passes.push_back({p, t, n});
    });
    ASSERT_GE(passes.size(), 2u);
    const PassRecord& last = passes.back();
    EXPECT_EQ(last.pass, static_cast<std::int32_t>(passes.size()));
    for (int r = 1; r <= 3; ++r) {
        EXPECT_LE(std::fabs(last.next[r] - last.current[r]), 0.01L);
        // On convergence the result is the logarithm of the values that entered the last pass, not
        // of those it produced.
        EXPECT_EQ(result[r], std::log(last.current[r])) << r;
        EXPECT_NE(result[r], std::log(last.next[r])) << r;
    }
    // Only the inner scores are written.
    EXPECT_EQ(result[0], 7.0L);
    EXPECT_EQ(result[4], 7.0L);
    // The first pass starts from t = 1.
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(passes.front().current[r], 1.0L);
}

TEST_F(Pair_, ScoreIterationAtItsLimitTakesTheLastPass)
{
    d->ItemCount = 3;
    d->MaxIterations = 2;
    // Too strict to be met in two passes, so the limit ends the iteration.
    d->ConvergenceCriterion = 1e-15L;
    TEasiness eps{};
    eps[1] = 4.0L;
    eps[2] = 1.0L;
    eps[3] = 0.25L;
    std::vector<PassRecord> passes;
    TItemVector result{};
    EstimateScoreGroups(*d, eps, result, [&](std::int32_t p, const TInnerScoreValues& t, const TInnerScoreValues& n) {
        passes.push_back({p, t, n});
    });
    ASSERT_EQ(passes.size(), 2u);
    for (int r = 1; r <= 2; ++r) {
        // When the limit ends the iteration, the values produced by the last pass are taken,
        // unlike on convergence. Each pass starts from what the one before it produced.
        EXPECT_EQ(result[r], std::log(passes.back().next[r])) << r;
        EXPECT_EQ(passes.back().current[r], passes.front().next[r]) << r;
    }
    // First pass by hand: sum of eps / (1 + eps) = 0.8 + 0.5 + 0.2.
    EXPECT_EQ(passes.front().next[1], 1.0L / 1.5L);
    EXPECT_EQ(passes.front().next[2], 2.0L / 1.5L);
}

}  // namespace
