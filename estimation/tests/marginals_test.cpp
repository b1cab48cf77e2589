#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kv_random.h"
#include "kv_text.h"
#include "record_fixture.h"
#include "rm_marginals.h"

using namespace kv;

namespace {

using Row = std::vector<long double>;  // items, then criteria

class Marginals_ : public kv::testing::BoundRecordFixture {
protected:
    // Rows of k items and c criteria; every row in group 0.
    void Load(std::int32_t k, std::int32_t c, const std::vector<Row>& rows)
    {
        d->ItemCount = k;
        d->CriterionCount = c;
        d->ObservationCount = static_cast<std::int32_t>(rows.size());
        for (std::size_t v = 0; v < rows.size(); ++v) {
            ASSERT_EQ(rows[v].size(), static_cast<std::size_t>(k + c));
            const auto row = static_cast<std::int64_t>(v + 1);
            for (std::int32_t j = 1; j <= k + c; ++j) d->Data[row][j] = rows[v][static_cast<std::size_t>(j - 1)];
            d->GroupCode[row] = 0;
        }
        d->Data[0][0] = k;
        for (std::int32_t j = 1; j <= k + c; ++j) d->Data[0][j] = d->ObservationCount;
    }

    // Three items and one criterion; raw scores 1 2 0 3 2 1.
    void LoadSix()
    {
        Load(3, 1, {{1, 0, 0, 7}, {1, 1, 0, 8}, {0, 0, 0, 7}, {1, 1, 1, 9}, {1, 0, 1, 8}, {0, 1, 0, 7}});
    }

    std::vector<std::int32_t> Totals(std::int32_t g) const
    {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i <= d->ItemCount; ++i) out.push_back(d->ItemTotal[i][g]);
        return out;
    }
    std::vector<std::int32_t> Scores(std::int32_t g) const
    {
        std::vector<std::int32_t> out;
        for (std::int32_t v = 1; v <= d->ObservationCount; ++v) out.push_back(d->RawScore[v][g]);
        return out;
    }
    std::vector<std::int32_t> Frequencies(std::int32_t g) const
    {
        std::vector<std::int32_t> out;
        for (std::int32_t r = 0; r <= d->ItemCount; ++r) out.push_back(d->ScoreFrequency[r][g]);
        return out;
    }
    std::vector<std::int32_t> ScoreItemRow(std::int32_t r) const
    {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 1; i <= d->ItemCount; ++i) out.push_back(d->ScoreItemCount[r][i]);
        return out;
    }
};

// ---- counting ---------------------------------------------------------------------------------

TEST_F(Marginals_, WholeSampleAgreesWithHandCounts)
{
    LoadSix();
    ASSERT_TRUE(ComputeMarginals(*d, 0));

    EXPECT_EQ(Totals(0), (std::vector<std::int32_t>{6, 4, 3, 2}));
    EXPECT_EQ(d->GroupSize, 6);
    EXPECT_EQ(Scores(0), (std::vector<std::int32_t>{1, 2, 0, 3, 2, 1}));
    EXPECT_EQ(Frequencies(0), (std::vector<std::int32_t>{1, 2, 2, 1}));

    EXPECT_DOUBLE_EQ(static_cast<double>(d->ItemProportion[1][0]), 4.0 / 6.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(d->ItemProportion[3][0]), 2.0 / 6.0);
    const double cumulative[] = {1.0 / 6, 3.0 / 6, 5.0 / 6, 1.0};
    for (std::int32_t r = 0; r <= 3; ++r) {
        EXPECT_DOUBLE_EQ(static_cast<double>(d->ScoreProportion[r][0]), d->ScoreFrequency[r][0] / 6.0) << r;
        EXPECT_NEAR(static_cast<double>(d->ScoreCumulative[r][0]), cumulative[r], 1e-15) << r;
    }

    EXPECT_EQ(ScoreItemRow(0), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(ScoreItemRow(1), (std::vector<std::int32_t>{1, 1, 0}));
    EXPECT_EQ(ScoreItemRow(2), (std::vector<std::int32_t>{2, 1, 1}));
    EXPECT_EQ(ScoreItemRow(3), (std::vector<std::int32_t>{1, 1, 1}));
    EXPECT_EQ(d->ScoreItemProportion[1][1], 0.5L);
    EXPECT_EQ(d->ScoreItemProportion[1][3], 0.0L);
    EXPECT_EQ(d->ScoreItemProportion[2][1], 1.0L);
    // A score group without observations reads 0, not the missing marker.
    EXPECT_EQ(d->ScoreItemProportion[0][2], 0.0L);
    for (std::int32_t v = 1; v <= 6; ++v) EXPECT_TRUE(d->InGroup[v]);
    EXPECT_FALSE(d->InGroup[7]);
    // Cells beyond k stay as the reset left them.
    EXPECT_EQ(d->ScoreItemCount[4][1], MissingInt);
    EXPECT_EQ(d->ScoreItemCount[1][4], MissingInt);
}

TEST_F(Marginals_, SplitSlotsCountOnlyTheirMembers)
{
    LoadSix();
    ASSERT_TRUE(ComputeMarginals(*d, 0));
    const std::int32_t codes[] = {1, 2, 1, 2, MissingInt, 1};
    for (std::int32_t v = 1; v <= 6; ++v) d->GroupCode[v] = codes[v - 1];

    ASSERT_TRUE(ComputeMarginals(*d, 1));
    EXPECT_EQ(Totals(1), (std::vector<std::int32_t>{3, 1, 1, 0}));
    EXPECT_EQ(d->GroupSize, 3);
    EXPECT_EQ(Scores(1), (std::vector<std::int32_t>{1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Frequencies(1), (std::vector<std::int32_t>{1, 2, 0, 0}));
    EXPECT_EQ(d->ItemProportion[3][1], 0.0L);
    EXPECT_NEAR(static_cast<double>(d->ScoreCumulative[3][1]), 1.0, 1e-15);

    ASSERT_TRUE(ComputeMarginals(*d, 2));
    EXPECT_EQ(Totals(2), (std::vector<std::int32_t>{2, 2, 2, 1}));
    EXPECT_EQ(d->GroupSize, 2);
    EXPECT_EQ(Scores(2), (std::vector<std::int32_t>{0, 2, 0, 3, 0, 0}));
    EXPECT_EQ(Frequencies(2), (std::vector<std::int32_t>{0, 0, 1, 1}));
    EXPECT_EQ(d->ItemProportion[1][2], 1.0L);
    EXPECT_EQ(d->ItemProportion[3][2], 0.5L);

    // Counting the split slots leaves the whole-sample tables alone.
    EXPECT_EQ(Totals(0), (std::vector<std::int32_t>{6, 4, 3, 2}));
    EXPECT_EQ(Scores(0), (std::vector<std::int32_t>{1, 2, 0, 3, 2, 1}));
    EXPECT_EQ(ScoreItemRow(2), (std::vector<std::int32_t>{2, 1, 1}));
    EXPECT_TRUE(d->InGroup[5]);
}

TEST_F(Marginals_, SlotWhoseMembersShareOneScore)
{
    Load(3, 0, {{1, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}});
    const std::int32_t codes[] = {2, 2, 1, 2};
    for (std::int32_t v = 1; v <= 4; ++v) d->GroupCode[v] = codes[v - 1];
    ASSERT_TRUE(ComputeMarginals(*d, 2));
    EXPECT_EQ(d->ScoreProportion[0][2], 0.0L);
    EXPECT_EQ(d->ScoreProportion[1][2], 0.0L);
    EXPECT_EQ(d->ScoreProportion[2][2], 1.0L);
    EXPECT_EQ(d->ScoreProportion[3][2], 0.0L);
    EXPECT_EQ(d->ScoreCumulative[1][2], 0.0L);
    EXPECT_EQ(d->ScoreCumulative[3][2], 1.0L);
}

TEST_F(Marginals_, EmptyGroupWritesCountsButNotItemProportions)
{
    LoadSix();
    for (std::int32_t v = 1; v <= 6; ++v) d->GroupCode[v] = 1;
    ASSERT_TRUE(ComputeMarginals(*d, 1));
    d->InGroup.Fill(false);
    d->ItemTotal[2][2] = 99;
    d->ItemProportion[1][2] = 0.25L;
    d->ScoreProportion[1][2] = 0.75L;
    d->ScoreFrequency[1][2] = 5;

    EXPECT_FALSE(ComputeMarginals(*d, 2));
    EXPECT_EQ(Totals(2), (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(d->GroupSize, 0);
    EXPECT_EQ(Frequencies(2), (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(d->ScoreProportion[1][2], 0.0L);
    EXPECT_EQ(d->ItemProportion[1][2], 0.25L);
    EXPECT_FALSE(d->InGroup[1]);
}

TEST_F(Marginals_, NoRowsOrNoItemsWriteNothing)
{
    LoadSix();
    d->ItemTotal[1][0] = 42;
    d->GroupSize = 17;
    d->ObservationCount = 0;
    EXPECT_FALSE(ComputeMarginals(*d, 0));
    d->ObservationCount = 6;
    d->ItemCount = 0;
    EXPECT_FALSE(ComputeMarginals(*d, 0));
    EXPECT_EQ(d->ItemTotal[1][0], 42);
    EXPECT_EQ(d->GroupSize, 17);
    EXPECT_FALSE(d->InGroup[1]);
}

TEST_F(Marginals_, ResponsesAreRoundedHalvesToEven)
{
    // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 0.6 -> 1
    Load(2, 0, {{0.5L, 1.5L}, {2.5L, 0.6L}});
    ASSERT_TRUE(ComputeMarginals(*d, 0));
    EXPECT_EQ(Totals(0), (std::vector<std::int32_t>{2, 2, 3}));
    EXPECT_EQ(Scores(0), (std::vector<std::int32_t>{2, 3}));
    // Score 3 lies beyond k = 2 and is counted nowhere.
    EXPECT_EQ(Frequencies(0), (std::vector<std::int32_t>{0, 0, 1}));
    // Only exact 1.0 values enter the score-by-item table: none here.
    EXPECT_EQ(ScoreItemRow(2), (std::vector<std::int32_t>{0, 0}));
}

TEST_F(Marginals_, ValueTwoCountsInTotalsButNotInScoreByItem)
{
    Load(3, 0, {{2, 1, 0}, {1, 1, 0}, {2, 1, 1}});
    ASSERT_TRUE(ComputeMarginals(*d, 0));
    EXPECT_EQ(Totals(0), (std::vector<std::int32_t>{3, 5, 3, 1}));
    EXPECT_EQ(Scores(0), (std::vector<std::int32_t>{3, 2, 4}));
    EXPECT_EQ(Frequencies(0), (std::vector<std::int32_t>{0, 0, 1, 1}));
    EXPECT_EQ(ScoreItemRow(3), (std::vector<std::int32_t>{0, 1, 0}));
    EXPECT_EQ(ScoreItemRow(2), (std::vector<std::int32_t>{1, 1, 0}));
    // The row with score 4 > k has no row in the table; the cell beyond k is left as it was.
    EXPECT_EQ(d->ScoreItemCount[4][2], MissingInt);
    EXPECT_EQ(d->ScoreItemProportion[3][1], 0.0L);
}

// The responses 1 and 0 are recognised on their stored bits: only +1 and the zeros of either sign
// are taken for them; a neighbour of 1 still rounds to 1 in the totals but is no answer 1 in the
// score-by-item table, and a value next to 0 rounds to 0.
TEST_F(Marginals_, OnlyExactOnesAndZerosAreTakenForAnswers)
{
    struct Case {
        long double value;
        std::int32_t rounded;
        std::int32_t exactOne;
    };
    const Case cases[] = {
        {1.0L, 1, 1},
        {0.0L, 0, 0},
        {-0.0L, 0, 0},
        {std::nextafter(1.0L, 2.0L), 1, 0},
        {std::nextafter(1.0L, 0.0L), 1, 0},
        {std::numeric_limits<long double>::denorm_min(), 0, 0},
        {-std::numeric_limits<long double>::denorm_min(), 0, 0},
        {std::ldexp(1.0L, -16382), 0, 0},
        {0.5L, 0, 0},
    };
    for (const Case& c : cases) {
        // The second item is an exact 1, so that the row's score lies in 1..2.
        Load(2, 0, {{c.value, 1.0L}});
        ASSERT_TRUE(ComputeMarginals(*d, 0));
        const std::int32_t score = c.rounded + 1;
        EXPECT_EQ(Totals(0), (std::vector<std::int32_t>{1, c.rounded, 1})) << static_cast<double>(c.value);
        EXPECT_EQ(Scores(0), (std::vector<std::int32_t>{score})) << static_cast<double>(c.value);
        EXPECT_EQ(ScoreItemRow(score), (std::vector<std::int32_t>{c.exactOne, 1})) << static_cast<double>(c.value);
    }
}

TEST_F(Marginals_, RandomDataKeepTheInvariants)
{
    SetRandSeed(20240611u);
    const std::int32_t k = 12;
    std::vector<Row> rows(700, Row(static_cast<std::size_t>(k)));
    for (auto& row : rows)
        for (auto& x : row) x = static_cast<long double>(RandomBelow(2));
    Load(k, 0, rows);
    ASSERT_TRUE(ComputeMarginals(*d, 0));

    std::int32_t frequencies = 0;
    for (std::int32_t r = 0; r <= k; ++r) frequencies += d->ScoreFrequency[r][0];
    EXPECT_EQ(frequencies, 700);
    EXPECT_NEAR(static_cast<double>(d->ScoreCumulative[k][0]), 1.0, 1e-15);
    std::int64_t scoreSum = 0;
    for (std::int32_t v = 1; v <= 700; ++v) scoreSum += d->RawScore[v][0];
    std::int64_t totalSum = 0;
    for (std::int32_t i = 1; i <= k; ++i) {
        std::int32_t column = 0;
        std::int32_t byScore = 0;
        for (std::int32_t v = 1; v <= 700; ++v) column += d->Data[v][i] == 1.0L ? 1 : 0;
        for (std::int32_t r = 0; r <= k; ++r) byScore += d->ScoreItemCount[r][i];
        EXPECT_EQ(d->ItemTotal[i][0], column) << i;
        EXPECT_EQ(byScore, column) << i;
        totalSum += column;
    }
    EXPECT_EQ(scoreSum, totalSum);
    // Within score group r the counts of 1-answers add up to r times the group's size.
    for (std::int32_t r = 0; r <= k; ++r) {
        std::int64_t ones = 0;
        for (std::int32_t i = 1; i <= k; ++i) ones += d->ScoreItemCount[r][i];
        EXPECT_EQ(ones, static_cast<std::int64_t>(r) * d->ScoreFrequency[r][0]) << r;
    }
}

TEST_F(Marginals_, BadSlotAndOverflowingSumsAreRunErrors)
{
    LoadSix();
    EXPECT_THROW(ComputeMarginals(*d, 3), ERunError);
    EXPECT_THROW(ComputeMarginals(*d, -1), ERunError);
    d->Data[1][1] = 2.0e9L;
    d->Data[2][1] = 2.0e9L;
    EXPECT_THROW(ComputeMarginals(*d, 0), ERunError);
}

// ---- listings ---------------------------------------------------------------------------------

TEST_F(Marginals_, DataMatrixListsRowsScoresCriteriaAndTotals)
{
    LoadSix();
    ComputeMarginals(*d, 0);
    ListDataMatrix(*d, -1, log);
    const std::vector<std::string> expected = {
        "",
        "",
        "     > Data Matrix",
        "",
        "       Data     1    2    3   Total    c 1",
        "      -----  ---- ---- ----   -----    ---",
        "          1:     1    0    0       1   7",
        "          2:     1    1    0       2   8",
        "          3:     0    0    0       0   7",
        "          4:     1    1    1       3   9",
        "          5:     1    0    1       2   8",
        "          6:     0    1    0       1   7",
        "      -----  ---- ---- ----",
        "      Total     4    3    2",
        "",
    };
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_TRUE(lst.Lines().empty());
}

TEST_F(Marginals_, DataMatrixOfOneGroupKeepsRowNumbersAndWholeSampleScores)
{
    LoadSix();
    ComputeMarginals(*d, 0);
    const std::int32_t codes[] = {1, 2, 1, 2, 1, 1};
    for (std::int32_t v = 1; v <= 6; ++v) d->GroupCode[v] = codes[v - 1];
    ComputeMarginals(*d, 2);
    d->CriterionCount = 0;
    ListDataMatrix(*d, 2, lst);
    ASSERT_EQ(lst.LineCount(), 11);
    EXPECT_EQ(lst.Line(4), "       Data     1    2    3   Total   ");
    EXPECT_EQ(lst.Line(5), "      -----  ---- ---- ----   -----   ");
    EXPECT_EQ(lst.Line(6), "          2:     1    1    0       2");
    EXPECT_EQ(lst.Line(7), "          4:     1    1    1       3");
    // The totals are those of the whole sample.
    EXPECT_EQ(lst.Line(9), "      Total     4    3    2");
}

TEST_F(Marginals_, DataMatrixOfRaschSimulationShowsTrueAbilities)
{
    Load(2, 0, {{1, 0}, {1, 1}, {1, 1}});
    d->DataSource = 31;
    d->SimTrueAbility[1] = -0.25L;
    d->SimTrueAbility[2] = 1.5L;
    d->SimTrueAbility[3] = 1.5L;
    ComputeMarginals(*d, 0);
    ListDataMatrix(*d, -1, log);
    const std::vector<std::string> expected = {
        "",
        "",
        "     > Data Matrix",
        "",
        "       Data     Ksi      Sit     1    2   Total   ",
        "      ----------------------- ---- ----   -----   ",
        "          1:   -0.250   0.000    1    0       1",
        "          2:    1.500   0.000    1    1       2",
        "          3:    1.500   0.000    1    1       2",
        "      -----   -----   -----  ---- ----",
        "      -----   -----   -----    3    2",
        "",
    };
    EXPECT_EQ(log.Lines(), expected);
}

TEST_F(Marginals_, DataMatrixShowsMissingValuesAsDots)
{
    Load(2, 1, {{1, 0, 3}, {0, 1, MissingValue}});
    ComputeMarginals(*d, 0);
    ListDataMatrix(*d, -1, log);
    EXPECT_EQ(log.Line(7), "          2:     0    1       1   .");
}

TEST_F(Marginals_, ScoreByItemTableForTwoItems)
{
    Load(2, 0, {{1, 0}, {1, 1}, {0, 0}, {0, 1}});
    ComputeMarginals(*d, 0);
    ListScoreByItem(*d);
    const std::vector<std::string> expected = {
        "",
        "     > Relative item frequencies by score",
        "",
        "         r\\i     i1     i2   Total",
        "       " + std::string(35, '-'),
        "         r=1      1      1    2.00",
        std::string(14, ' ') + "50.00  50.00    0.50",
        "",
        "         r=2      1      1    1.00",
        std::string(13, ' ') + "100.00 100.00    0.25",
        "       ---------------------------",
        "       Total      2      2       4",
    };
    EXPECT_EQ(lst.Lines(), expected);
}

TEST_F(Marginals_, ScoreByItemAnnotationAndScoreZeroInTotal)
{
    Load(3, 0, {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
    d->Annotate = true;
    ComputeMarginals(*d, 0);
    ListScoreByItem(*d);
    const std::vector<std::string>& lines = lst.Lines();
    ASSERT_EQ(lines.size(), 25u);
    // Score group 1 is empty: its shares are 0, not missing.
    EXPECT_EQ(lines[5], "         r=1      0      0      0    0.00");
    EXPECT_EQ(lines[6], std::string(15, ' ') + "0.00   0.00   0.00    0.00");
    EXPECT_EQ(lines[12], std::string(13, ' ') + "100.00 100.00 100.00    0.33");
    // The total counts the two rows of score 0 as well.
    EXPECT_EQ(lines[14], "       Total      1      1      1       3");
    const std::string rule = "     " + std::string(81, '-');
    const std::vector<std::string> annotation(lines.begin() + 15, lines.end());
    const std::vector<std::string> expected = {
        "",
        "     Annotation: Score-by-Item - matrix:",
        rule,
        "     This table shows the absolute and relative frequencies of each item (columns)",
        "     for each score group (rows). If the model holds, values should decrease with",
        "     increasing item difficulty. If items are ordered according to their difficulties,",
        "     rows will also show increasing values (apart from random disturbances).",
        std::string(55, ' ') + "(cf. Rasch, 1960, p.67, tab. 6)",
        rule,
        "",
    };
    EXPECT_EQ(annotation, expected);
}

}  // namespace
