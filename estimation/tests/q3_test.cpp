#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cml_fixture.h"
#include "rm_format.h"
#include "rm_marginals.h"
#include "rm_q3.h"

using namespace kv;
using kvtest::CmlFixture;
using kvtest::OracleSet;

namespace {

std::vector<std::string> Repeat(const std::string& row, int times) { return std::vector<std::string>(static_cast<std::size_t>(times), row); }

std::vector<std::string> Join(const std::vector<std::vector<std::string>>& parts)
{
    std::vector<std::string> rows;
    for (const auto& p : parts) rows.insert(rows.end(), p.begin(), p.end());
    return rows;
}

// ---- Q3 -----------------------------------------------------------------------------------------

class Q3Oracle : public CmlFixture, public ::testing::WithParamInterface<OracleSet> {};

// After a tight estimation the matrix is R's cor() of the residual matrix of the observations
// with an inner raw score.
TEST_P(Q3Oracle, EqualsTheCorrelationOfTheResiduals)
{
    const OracleSet& set = GetParam();
    kvtest::LoadResponses(*d, kvtest::Simulate(set.simulation()));
    d->ConvergenceCriterion = 1e-12L;
    d->MaxIterations = 5000;
    ASSERT_TRUE(Run());
    const std::int32_t k = d->ItemCount;
    auto q3 = std::make_unique<TItemMatrix>();
    const auto listed = lst.LineCount();
    ComputeQ3Matrix(*d, *q3);
    for (std::int32_t i = 1; i <= k; ++i)
        for (std::int32_t j = 1; j <= k; ++j)
            EXPECT_NEAR((*q3)[i][j], set.q3[(i - 1) * k + (j - 1)], 1e-9L) << i << "," << j;
    EXPECT_EQ(lst.LineCount(), listed);
}

INSTANTIATE_TEST_SUITE_P(SimulatedSets, Q3Oracle, ::testing::ValuesIn(kvtest::OracleSets()),
                         [](const auto& p) { return std::string(p.param.name); });

using Q3 = CmlFixture;

// With every person and item parameter at 0 each P is 1/2, and the residual correlations are the
// correlations of the answers of the inner-score rows: x1 = 1 0 1 0, x2 = 0 1 1 1, x3 = 0 0 0 1.
// The rows with score 0 and 3 carry no residual.
TEST_F(Q3, HandComputedCorrelations)
{
    LoadRows({"000", "100", "010", "111", "110", "011"});
    ComputeMarginals(*d, 0);
    for (std::int32_t i = 1; i <= 3; ++i) d->CmlSigma[i][0] = 0;
    for (std::int32_t r = 1; r <= 2; ++r) d->CmlKsi[r][0] = 0;
    auto q3 = std::make_unique<TItemMatrix>();
    ComputeQ3Matrix(*d, *q3);
    const long double third = 1 / std::sqrt(3.0L);
    const long double expected[3][3] = {{1, -third, -third}, {-third, 1, 1.0L / 3}, {-third, 1.0L / 3, 1}};
    for (std::int32_t i = 1; i <= 3; ++i)
        for (std::int32_t j = 1; j <= 3; ++j) EXPECT_NEAR((*q3)[i][j], expected[i - 1][j - 1], 1e-18L) << i << "," << j;
}

// Correlations that do not exist stay missing: an item whose residual never varies, and every
// cell when fewer than two rows have an inner score.
TEST_F(Q3, UndefinedCorrelationsStayMissing)
{
    auto q3 = std::make_unique<TItemMatrix>();
    // Both inner rows have score 1, so item 3 (0 in both) has the same residual twice.
    LoadRows({"100", "010", "000"});
    ComputeMarginals(*d, 0);
    for (std::int32_t i = 1; i <= 3; ++i) d->CmlSigma[i][0] = 0.1L * i;
    d->CmlKsi[1][0] = -0.4L;
    d->CmlKsi[2][0] = 0.7L;
    ComputeQ3Matrix(*d, *q3);
    EXPECT_NEAR((*q3)[1][1], 1.0L, 1e-18L);
    EXPECT_NEAR((*q3)[1][2], -1.0L, 1e-18L);
    EXPECT_EQ((*q3)[1][2], (*q3)[2][1]);
    for (std::int32_t j = 1; j <= 3; ++j) {
        EXPECT_EQ((*q3)[3][j], MissingValue);
        EXPECT_EQ((*q3)[j][3], MissingValue);
    }

    LoadRows({"100", "000", "111"});
    ComputeMarginals(*d, 0);
    ComputeQ3Matrix(*d, *q3);
    for (std::int32_t i = 1; i <= 3; ++i)
        for (std::int32_t j = 1; j <= 3; ++j) EXPECT_EQ((*q3)[i][j], MissingValue);
}

// ---- Q1 -----------------------------------------------------------------------------------------

// Items with eps = 2, 1, 1/2: gamma_1 = gamma_2 = 3.5, gamma_3 = 1, so the probabilities of a
// 1-answer at score 1 are 4/7, 2/7, 1/7 and at score 2 are 6/7, 5/7, 3/7.
struct Q1Case {
    const char* name;
    std::vector<std::string> rows;
    long double q1;
};

class Q1Hand : public CmlFixture, public ::testing::WithParamInterface<Q1Case> {};

TEST_P(Q1Hand, MatchesTheHandComputation)
{
    LoadRows(GetParam().rows);
    ComputeMarginals(*d, 0);
    d->CmlEps[1][0] = 2;
    d->CmlEps[2][0] = 1;
    d->CmlEps[3][0] = 0.5L;
    EXPECT_NEAR(ComputeQ1Index(*d), GetParam().q1, 1e-15L);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Q1Hand,
    ::testing::Values(
        // Score 1: O = 3 3 1 of 7 against E = 4 2 1; score 2: O = 7 4 3 of 7 against E = 6 5 3.
        // Terms (O-E)^2/E + (M-E')^2/E': 7/12 + 7/10 + 0 and 7/6 + 7/10 + 0; times 2/3.
        Q1Case{"TwoScoreGroups",
               Join({{"000", "111"}, Repeat("100", 3), Repeat("010", 3), {"001"}, Repeat("110", 4), Repeat("101", 3)}),
               2.1L},
        // An inner score nobody has adds nothing: (7/12 + 7/10) * 2/3.
        Q1Case{"EmptyScoreGroup", Join({{"000"}, Repeat("100", 3), Repeat("010", 3), {"001"}}), 77.0L / 90},
        // Observed equal to expected: 0.
        Q1Case{"PerfectFit",
               Join({Repeat("100", 4), Repeat("010", 2), {"001"}, Repeat("110", 4), Repeat("101", 2), {"011"}}), 0.0L}),
    [](const auto& p) { return std::string(p.param.name); });

using Q1 = CmlFixture;

TEST_F(Q1, ListsTheFrequenciesByScore)
{
    LoadRows({"000", "100", "110", "111"});
    ComputeMarginals(*d, 0);
    for (std::int32_t i = 1; i <= 3; ++i) d->CmlEps[i][0] = 1;
    lst.Append("before");
    ComputeQ1Index(*d);
    const std::string blank16 = RepeatChar(' ', 16);
    const std::string rule = blank16 + RepeatChar('-', 21);
    const std::vector<std::string> expected = {
        "before",
        "",
        "          Item frequencies by score",
        "",
        blank16 + "     1     2     3",
        rule,
        "               0     0     0     0     1",
        "               1     1     0     0     1",
        "               2     1     1     0     1",
        "               3     1     1     1     1",
        rule,
        blank16 + "     3     2     1",
        rule,
        "",
        "",
    };
    EXPECT_EQ(Lines(), expected);
}

// The index comes from the final parameters, not from the table of functions that the estimation
// left behind; the record is not changed.
TEST_F(Q1, UsesTheFinalParametersAndChangesNothing)
{
    LoadRows(Join({{"000", "111"}, Repeat("100", 3), Repeat("010", 3), {"001"}, Repeat("110", 4), Repeat("101", 3)}));
    ComputeMarginals(*d, 0);
    d->CmlEps[1][0] = 2;
    d->CmlEps[2][0] = 1;
    d->CmlEps[3][0] = 0.5L;
    d->Gamma.K = 3;
    for (std::int32_t r = 0; r <= 3; ++r)
        for (std::int32_t i = 0; i <= 3; ++i) d->Gamma.GX[r][i] = 5 + r + i;
    EXPECT_NEAR(ComputeQ1Index(*d), 2.1L, 1e-15L);
    for (std::int32_t r = 0; r <= 3; ++r)
        for (std::int32_t i = 0; i <= 3; ++i) EXPECT_EQ(d->Gamma.GX[r][i], 5 + r + i);
    EXPECT_EQ(d->ErrorCount, 0);
    EXPECT_EQ(d->WarningCount, 0);
}

// An expected count of 0 (an item parameter of 0) cannot be divided by: the result is missing and
// the table stays in the listing.
TEST_F(Q1, FaultGivesMissing)
{
    LoadRows(Join({Repeat("100", 3), Repeat("010", 3), {"001"}}));
    ComputeMarginals(*d, 0);
    d->CmlEps[1][0] = 0;
    d->CmlEps[2][0] = 1;
    d->CmlEps[3][0] = 1;
    EXPECT_EQ(ComputeQ1Index(*d), MissingValue);
    EXPECT_EQ(lst.LineCount(), 3 + 2 + 4 + 3 + 2);
}

// After an estimation of the whole sample the index is the same from the stored parameters.
TEST_F(Q1, AfterEstimation)
{
    kvtest::LoadResponses(*d, kvtest::Simulate(kvtest::Small6()));
    d->ConvergenceCriterion = 1e-12L;
    d->MaxIterations = 5000;
    ASSERT_TRUE(Run());
    const long double q1 = ComputeQ1Index(*d);
    EXPECT_TRUE(std::isfinite(q1));
    EXPECT_GT(q1, 0.0L);
    // By hand from the stored parameters and the score-by-item counts of the marginals.
    const std::int32_t k = 6;
    long double sum = 0;
    for (std::int32_t r = 1; r <= k - 1; ++r) {
        const long double nr = d->ScoreFrequency[r][0];
        for (std::int32_t i = 1; i <= k; ++i) {
            // gamma_(r-1) without item i and gamma_r of all items by their definitions.
            long double without = 0;
            long double all = 0;
            for (int set = 0; set < (1 << k); ++set) {
                if (__builtin_popcount(static_cast<unsigned>(set)) == r) {
                    long double prod = 1;
                    for (std::int32_t j = 1; j <= k; ++j)
                        if (set & (1 << (j - 1))) prod *= d->CmlEps[j][0];
                    all += prod;
                }
                if (__builtin_popcount(static_cast<unsigned>(set)) == r - 1 && !(set & (1 << (i - 1)))) {
                    long double prod = 1;
                    for (std::int32_t j = 1; j <= k; ++j)
                        if (set & (1 << (j - 1))) prod *= d->CmlEps[j][0];
                    without += prod;
                }
            }
            const long double e1 = nr * d->CmlEps[i][0] * without / all;
            const long double o1 = d->ScoreItemCount[r][i];
            sum += (o1 - e1) * (o1 - e1) / e1 + (o1 - e1) * (o1 - e1) / (nr - e1);
        }
    }
    EXPECT_NEAR(q1, sum * (k - 1) / k, 1e-12L);
}

}  // namespace
