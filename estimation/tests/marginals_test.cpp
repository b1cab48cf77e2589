/*
 * Checks how ComputeMarginals counts one group slot of a response record, and how ListDataMatrix
 * and ListScoreByItem print the result. A test fills the fixture's record d through Load, may then
 * spread the rows over slots by writing GroupCode, calls ComputeMarginals and reads the tables
 * back from d. Small matrices are compared with hand counts, larger and faulty ones with
 * CountPlainly, a second and simpler count. Load puts all rows in slot 0, so other group codes
 * have to be written after it. The listings print what an earlier count left in d, so the count
 * comes first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kv_random.h"
#include "kv_text.h"
#include "record_fixture.h"
#include "rm_marginals.h"

using namespace kv;

namespace {

using Row = std::vector<long double>;  // items, then criteria

// Reads the tables of d back as vectors, so that one expectation can compare a whole column or
// row. The helpers take their bounds from ItemCount and ObservationCount in d and follow whatever
// a test sets there.
class Marginals_ : public kv::testing::BoundRecordFixture {
protected:
    // Rows of k items and c criteria; every row in group 0.
    void Load(std::int32_t k, std::int32_t c, const std::vector<Row>& rows)
    {
        // A second Load in the same test overwrites just the cells inside its own bounds; those of
        // a larger matrix loaded earlier stay in the record.
        d->ItemCount = k;
        d->CriterionCount = c;
        d->ObservationCount = static_cast<std::int32_t>(rows.size());
        for (std::size_t v = 0; v < rows.size(); ++v) {
            // A row must hold k + c values, because the copy below indexes that many.
            ASSERT_EQ(rows[v].size(), static_cast<std::size_t>(k + c));
            const auto row = static_cast<std::int64_t>(v + 1);
            for (std::int32_t j = 1; j <= k + c; ++j) d->Data[row][j] = rows[v][static_cast<std::size_t>(j - 1)];
            d->GroupCode[row] = 0;
        }
        // Row 0 describes the matrix: cell 0 holds the item count, the cells of the items and
        // criteria hold the row count. Observations therefore start at row 1.
        d->Data[0][0] = k;
        for (std::int32_t j = 1; j <= k + c; ++j) d->Data[0][j] = d->ObservationCount;
    }

    // Three items and one criterion; raw scores 1 2 0 3 2 1.
    void LoadSix()
    {
        // The fourth number of each row is the criterion, which stays out of the raw score: row 4
        // scores 3, not 12.
        Load(3, 1, {{1, 0, 0, 7}, {1, 1, 0, 8}, {0, 0, 0, 7}, {1, 1, 1, 9}, {1, 0, 1, 8}, {0, 1, 0, 7}});
    }

    // Cell 0 holds the number of members and cells 1 to k the item totals, so {6, 4, 3, 2} means
    // six rows with column sums 4, 3 and 2.
    std::vector<std::int32_t> Totals(std::int32_t g) const
    {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i <= d->ItemCount; ++i) out.push_back(d->ItemTotal[i][g]);
        return out;
    }
    // Gives one entry per row of the record, not per member. A row of another slot shows 0, just
    // like a member that solved nothing.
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
    // Takes no slot, because the score-by-item table is kept for slot 0 alone.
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
    // Running sums of the frequencies 1, 2, 2, 1 over six rows. The stored value is a sum of
    // rounded shares, hence the tolerance.
    const double cumulative[] = {1.0 / 6, 3.0 / 6, 5.0 / 6, 1.0};
    for (std::int32_t r = 0; r <= 3; ++r) {
        EXPECT_DOUBLE_EQ(static_cast<double>(d->ScoreProportion[r][0]), d->ScoreFrequency[r][0] / 6.0) << r;
        EXPECT_NEAR(static_cast<double>(d->ScoreCumulative[r][0]), cumulative[r], 1e-15) << r;
    }

    // Row r adds up the answers of the rows with score r. Score 2 belongs to rows 2 (1 1 0) and 5
    // (1 0 1), which gives 2 1 1; divided by those two rows, item 1 has the share 1.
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
    // The codes change after slot 0 is counted, so its tables go on describing all six rows. Row 5
    // gets the missing code and joins neither split slot.
    for (std::int32_t v = 1; v <= 6; ++v) d->GroupCode[v] = codes[v - 1];

    ASSERT_TRUE(ComputeMarginals(*d, 1));
    EXPECT_EQ(Totals(1), (std::vector<std::int32_t>{3, 1, 1, 0}));
    EXPECT_EQ(d->GroupSize, 3);
    // Rows 1, 3 and 6 are the members. The zeros of rows 2, 4 and 5 mean "not counted" and must
    // stay out of the frequencies: score 0 has frequency 1, from row 3.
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
    // A count sets the flags of its own members and leaves the others as they were, so row 5 still
    // carries the flag from the count of slot 0.
    EXPECT_TRUE(d->InGroup[5]);
}

TEST_F(Marginals_, SlotWhoseMembersShareOneScore)
{
    // Rows 1, 2 and 4 form slot 2 and all have score 2, so the cumulative share steps from 0 to 1
    // at that score. The shares 0 / 3 and 3 / 3 are exact, which allows comparison without a
    // tolerance. Slot 2 is counted here without a count of slot 0 before it.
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

// An empty slot returns false but still stores zeros, so that counts of an earlier run do not
// linger. The item proportions would need a division by zero members and are left alone.
TEST_F(Marginals_, EmptyGroupWritesCountsButNotItemProportions)
{
    LoadSix();
    for (std::int32_t v = 1; v <= 6; ++v) d->GroupCode[v] = 1;
    ASSERT_TRUE(ComputeMarginals(*d, 1));
    // Clears the flags set for slot 1, so that the last check shows that the empty slot marks no
    // row.
    d->InGroup.Fill(false);
    // Planted values tell the two outcomes apart: a cell that is written reads 0 afterwards, a
    // cell that is skipped keeps its value.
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

// Unlike an empty slot, a record without rows or without items makes the count return before its
// first write. The planted 42 and 17 survive both calls; not even GroupSize becomes 0.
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
    // Each answer is rounded before it is added: item 1 gets 0 + 2 and item 2 gets 2 + 1. Rounding
    // the finished sums 3.0 and 2.1 would give 3 and 2 instead.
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
    // Item 1 totals 2 + 1 + 2 = 5 from three rows. Row 1 scores 3, but its 2 adds nothing to the
    // score-by-item table, so score 3 reads 0 1 0 and the share of item 1 there is 0 / 1.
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
    // Here rounded is what the value adds to the item total and the raw score, and exactOne what
    // it adds to the score-by-item table. They differ for the two neighbours of 1.
    struct Case {
        long double value;
        std::int32_t rounded;
        std::int32_t exactOne;
    };
    // Besides plain answers the list holds a negative zero, subnormal values of both signs and, as
    // 2^-16382, the smallest normal number of the 80-bit format. A test that looked at part of the
    // bits could mistake one of these for an answer.
    const Case cases[] = {
        {1.0L, 1, 1},
        {0.0L, 0, 0},
        {-0.0L, 0, 0},
        {std::nextafter(1.0L, 2.0L), 1, 0},
        {std::nextafter(1.0L, 0.0L), 1, 0},
        {std::numeric_limits<long double>::denorm_min(), 0, 0},
        {-std::numeric_limits<long double>::denorm_min(), 0, 0},
        {std::numeric_limits<long double>::min() / 2, 0, 0},
        {std::ldexp(1.0L, -16382), 0, 0},
        {0.5L, 0, 0},
    };
    for (const Case& c : cases) {
        // The second item is an exact 1, so that the row's score lies in 1..2.
        Load(2, 0, {{c.value, 1.0L}});
        ASSERT_TRUE(ComputeMarginals(*d, 0));
        // The score picks the table row to read: 1 for a value that rounds to 0, 2 for one that
        // rounds to 1. The record is reused from case to case, so each count must replace the
        // previous one.
        const std::int32_t score = c.rounded + 1;
        EXPECT_EQ(Totals(0), (std::vector<std::int32_t>{1, c.rounded, 1})) << static_cast<double>(c.value);
        EXPECT_EQ(Scores(0), (std::vector<std::int32_t>{score})) << static_cast<double>(c.value);
        EXPECT_EQ(ScoreItemRow(score), (std::vector<std::int32_t>{c.exactOne, 1})) << static_cast<double>(c.value);
    }
}

// Checks sums that have to agree in any matrix of 0 and 1, so no expected table is needed. The
// fixed seed repeats the same matrix in each run.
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
    // With answers 0 and 1 a score cannot pass k, so each of the 700 rows falls into some score
    // class.
    EXPECT_EQ(frequencies, 700);
    EXPECT_NEAR(static_cast<double>(d->ScoreCumulative[k][0]), 1.0, 1e-15);
    std::int64_t scoreSum = 0;
    for (std::int32_t v = 1; v <= 700; ++v) scoreSum += d->RawScore[v][0];
    std::int64_t totalSum = 0;
    for (std::int32_t i = 1; i <= k; ++i) {
        std::int32_t column = 0;
        std::int32_t byScore = 0;
        // Recounts the column from the data, so that the item total and the score-by-item column
        // are held against the matrix and not just against each other.
        for (std::int32_t v = 1; v <= 700; ++v) column += d->Data[v][i] == 1.0L ? 1 : 0;
        for (std::int32_t r = 0; r <= k; ++r) byScore += d->ScoreItemCount[r][i];
        EXPECT_EQ(d->ItemTotal[i][0], column) << i;
        EXPECT_EQ(byScore, column) << i;
        totalSum += column;
    }
    // The same ones are summed once along the rows and once along the columns.
    EXPECT_EQ(scoreSum, totalSum);
    // Within score group r the counts of 1-answers add up to r times the group's size.
    for (std::int32_t r = 0; r <= k; ++r) {
        std::int64_t ones = 0;
        for (std::int32_t i = 1; i <= k; ++i) ones += d->ScoreItemCount[r][i];
        EXPECT_EQ(ones, static_cast<std::int64_t>(r) * d->ScoreFrequency[r][0]) << r;
    }
}

// The slots are 0, 1 and 2. Each answer of 2.0e9 fits by itself, and so do the scores 2000000000
// and 2000000001, but item 1 reaches 4.0e9 in row 2, past the 32-bit limit of 2147483647.
TEST_F(Marginals_, BadSlotAndOverflowingSumsAreRunErrors)
{
    LoadSix();
    EXPECT_THROW(ComputeMarginals(*d, 3), ERunError);
    EXPECT_THROW(ComputeMarginals(*d, -1), ERunError);
    d->Data[1][1] = 2.0e9L;
    d->Data[2][1] = 2.0e9L;
    EXPECT_THROW(ComputeMarginals(*d, 0), ERunError);
}

// ---- the pass against a plain count -----------------------------------------------------------

// What counting group g should store, counted the plain way: rows in order, items in order, every
// answer rounded and every sum checked as it is formed. A fault stops the count where it occurs,
// with the sums formed before it.
struct TPlainCount {
    std::vector<std::int32_t> totals;                // members, then items 1..k
    std::vector<std::int32_t> scores;                // rows 1..n
    std::vector<std::int32_t> frequencies;           // scores 0..k
    std::vector<std::vector<std::int32_t>> byScore;  // [score][item - 1]
    // Set together with kind when a sum or a conversion fails. The frequencies are then still
    // zero, because they are formed after all rows have been read.
    bool raised = false;
    RunErrorKind kind = RunErrorKind::Internal;
};

// Reports a fault in the result instead of throwing it on, so that the caller can compare the
// partial sums. It reads d without changing it.
TPlainCount CountPlainly(const TRMData& d, std::int32_t g)
{
    const std::int32_t n = d.ObservationCount;
    const std::int32_t k = d.ItemCount;
    TPlainCount c;
    c.totals.assign(static_cast<std::size_t>(k + 1), 0);
    c.scores.assign(static_cast<std::size_t>(n), 0);
    c.frequencies.assign(static_cast<std::size_t>(k + 1), 0);
    c.byScore.assign(static_cast<std::size_t>(k + 1), std::vector<std::int32_t>(static_cast<std::size_t>(k), 0));
    // Forms the sum in 64 bits and checks it before storing, so a sum that would overflow keeps
    // its last value: 2147483647 plus 1 raises and leaves 2147483647.
    auto add = [](std::int32_t& sum, std::int64_t x) {
        const std::int64_t s = sum + x;
        if (s < std::numeric_limits<std::int32_t>::min() || s > std::numeric_limits<std::int32_t>::max())
            throw ERunError(RunErrorKind::IntOverflow, "overflow");
        sum = static_cast<std::int32_t>(s);
    };
    auto at = [](std::int32_t i) { return static_cast<std::size_t>(i); };
    try {
        for (std::int32_t v = 1; v <= n; ++v) {
            const bool member = d.GroupCode[v] == g;
            // A row outside the group matters to slot 0 alone. There it goes on with score 0, and
            // its answers are compared with 1 but not rounded, so a NaN in it raises nothing.
            if (!member && g != 0) continue;
            std::int32_t score = 0;
            if (member) {
                for (std::int32_t i = 1; i <= k; ++i) {
                    const std::int32_t x = RoundToInt32(d.Data[v][i]);
                    // The item total comes before the score. When the score overflows at an
                    // answer, that answer is already in its item total, and ComputeMarginals is
                    // held to the same order.
                    add(c.totals[at(i)], x);
                    add(score, x);
                }
                // Score and member count are stored once the row is complete. A row that faults
                // keeps score 0 and is not counted as a member, though its earlier answers stay in
                // the totals.
                c.scores[at(v - 1)] = score;
                add(c.totals[0], 1);
            }
            // Rows outside the sample enter the whole sample's table under score 0.
            if (g == 0 && score >= 0 && score <= k)
                for (std::int32_t i = 1; i <= k; ++i) c.byScore[at(score)][at(i - 1)] += d.Data[v][i] == 1.0L ? 1 : 0;
        }
    } catch (const ERunError& e) {
        c.raised = true;
        c.kind = e.Kind();
        return c;
    }
    for (std::int32_t v = 1; v <= n; ++v) {
        const std::int32_t score = c.scores[at(v - 1)];
        // The membership test is needed because rows of other slots hold score 0 too. A score
        // below 0 or above k, possible with answers such as -1 or 2, has no class.
        if (d.GroupCode[v] == g && score >= 0 && score <= k) ++c.frequencies[at(score)];
    }
    return c;
}

// Compares the ten bytes of the 80-bit extended format and leaves out the padding behind them,
// whose content is unspecified. Unlike ==, it tells -0 from +0.
bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// Adds the comparison with CountPlainly to the fixture. CountAndCompare takes data that count
// without a fault; tests of faults compare the partial sums themselves.
class MarginalsPass_ : public Marginals_ {
protected:
    // Counts group g and checks every stored value against the plain count.
    void CountAndCompare(std::int32_t g, const std::string& what)
    {
        SCOPED_TRACE(what + ", group " + std::to_string(g));
        const std::int32_t n = d->ObservationCount;
        const std::int32_t k = d->ItemCount;
        // A count leaves the flags of earlier counts standing, so they are cleared to let the
        // check below see this group's members alone.
        d->InGroup.Fill(false);
        const TPlainCount plain = CountPlainly(*d, g);
        ASSERT_FALSE(plain.raised);
        const bool counted = ComputeMarginals(*d, g);
        const std::int32_t size = plain.totals[0];
        EXPECT_EQ(counted, size > 0);
        EXPECT_EQ(d->GroupSize, size);
        EXPECT_EQ(Totals(g), plain.totals);
        EXPECT_EQ(Scores(g), plain.scores);
        // The row after the last must read 0 as well, since a shorter matrix can follow a longer
        // one in the same record, such as 257 rows after 300. Row 5000 is the last, so a full
        // record has no next row.
        if (n < 5000) {
            EXPECT_EQ(d->RawScore[n + 1][g], 0);
        }
        EXPECT_EQ(Frequencies(g), plain.frequencies);
        for (std::int32_t v = 1; v <= n; ++v) ASSERT_EQ(d->InGroup[v], d->GroupCode[v] == g) << v;
        if (size == 0) return;
        const long double s = size;
        for (std::int32_t i = 1; i <= k; ++i)
            EXPECT_TRUE(SameBits(d->ItemProportion[i][g], plain.totals[static_cast<std::size_t>(i)] / s)) << i;
        long double cumulative = 0;
        for (std::int32_t r = 0; r <= k; ++r) {
            const long double share = plain.frequencies[static_cast<std::size_t>(r)] / s;
            // Equal bits require the shares to be added in the same order, from score 0 upwards;
            // another order can round differently.
            cumulative = r == 0 ? share : cumulative + share;
            EXPECT_TRUE(SameBits(d->ScoreProportion[r][g], share)) << r;
            EXPECT_TRUE(SameBits(d->ScoreCumulative[r][g], cumulative)) << r;
        }
        if (g != 0) return;
        for (std::int32_t r = 0; r <= k; ++r) {
            const std::vector<std::int32_t>& counts = plain.byScore[static_cast<std::size_t>(r)];
            EXPECT_EQ(ScoreItemRow(r), counts) << r;
            // Counts members alone. The table row of score 0 can also hold ones from rows outside
            // the sample, so a share there can exceed 1.
            const std::int32_t f = plain.frequencies[static_cast<std::size_t>(r)];
            for (std::int32_t i = 1; i <= k; ++i) {
                // Without the cast, 1 / 2 would be an integer division and give 0. A score that no
                // member has gets the share 0 instead of a division by zero.
                const long double share = f > 0 ? static_cast<long double>(counts[static_cast<std::size_t>(i - 1)]) / f : 0.0L;
                EXPECT_TRUE(SameBits(d->ScoreItemProportion[r][i], share)) << r << " " << i;
            }
        }
    }
};

// Random answers 0 and 1 with other values sprinkled in at the given rate, and rows spread over
// the slots 0, 1, 2 and none; every slot is counted and compared.
TEST_F(MarginalsPass_, AgreesWithThePlainCountOnRandomMatrices)
{
    // The largest magnitude is 1.0e6, so even forty rows made of specials alone add up to at most
    // 4.0e7 in a column, well inside 32 bits.
    const long double specials[] = {2.0L, 3.0L, -1.0L, 0.5L, 1.5L, 2.5L, 0.6L, -0.0L, -0.0L,
                                    std::nextafter(1.0L, 2.0L), std::nextafter(1.0L, 0.0L),
                                    std::numeric_limits<long double>::denorm_min(),
                                    std::numeric_limits<long double>::min() / 2, 262144.0L, -262144.0L,
                                    262145.0L, -262145.5L, 1.0e6L, -1.0e6L};
    struct Case {
        std::uint32_t seed;
        std::int32_t n;
        std::int32_t k;
        double specialRate;  // share of the answers replaced by a value from specials
        bool split;          // rows spread over the slots; otherwise all in slot 0
    };
    // The shapes run from one row and one item up to 5000 rows and 50 items. Cases that are not
    // split leave slots 1 and 2 empty, which compares the empty group as well.
    const Case cases[] = {
        {1, 1, 1, 0.0, false},    {2, 9, 3, 0.0, true},      {3, 300, 50, 0.0, false},
        {4, 300, 50, 0.0, true},  {5, 257, 49, 0.002, true}, {6, 1000, 13, 0.01, true},
        {7, 64, 4, 0.3, true},    {8, 500, 47, 0.05, false}, {9, 5000, 50, 0.0005, true},
        {10, 40, 5, 1.0, true},   {11, 200, 8, 0.0, true},   {12, 123, 50, 0.3, false},
    };
    for (const Case& c : cases) {
        std::mt19937 random(c.seed);
        // The generator yields 32-bit values, so p is scaled by 2^32: a rate of 0 is never met and
        // a rate of 1 always is.
        auto chance = [&](double p) { return static_cast<double>(random()) < p * 4294967296.0; };
        std::vector<Row> rows(static_cast<std::size_t>(c.n), Row(static_cast<std::size_t>(c.k)));
        for (auto& row : rows)
            for (auto& x : row)
                x = chance(c.specialRate) ? specials[random() % std::size(specials)] : static_cast<long double>(random() % 2);
        Load(c.k, 0, rows);
        if (c.split) {
            // Slots 1 and 2 are listed twice and get about a third of the rows each; slot 0 and no
            // slot get about a sixth each.
            const std::int32_t codes[] = {0, 1, 2, MissingInt, 1, 2};
            for (std::int32_t v = 1; v <= c.n; ++v) d->GroupCode[v] = codes[random() % std::size(codes)];
        }
        for (std::int32_t g = 0; g <= 2; ++g) CountAndCompare(g, "seed " + std::to_string(c.seed));
    }
}

// Faults stop the count where the count in row order meets them, with the same kind, and leave the
// totals and raw scores formed before them. Lead rows of 0 and 1 come first, so that the fault
// meets sums already formed.
TEST_F(MarginalsPass_, FaultsRaiseWhereThePlainCountRaises)
{
    const long double big = 2147483647.0L;
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    struct Case {
        const char* what;
        std::vector<Row> rows;             // three items
        std::vector<std::int32_t> codes;  // slot of each row (empty: all 0)
        std::int32_t group;
        bool raises;
        // Compared just where raises is true; in the cases that count through it is not read.
        RunErrorKind kind;
    };
    // A NaN gives InvalidOp, an infinity or a value too large for 32 bits gives IntOverflow. If
    // one row meets both faults, the item further left decides the kind.
    const RunErrorKind overflow = RunErrorKind::IntOverflow;
    const RunErrorKind invalid = RunErrorKind::InvalidOp;
    // Item 1 is 0 in all lead rows, so its sum depends on the case alone. From big - 2 two ones
    // reach the limit and a third passes it; 1, 0, 1, big - 2 ends exactly on it. The sequence
    // big, -5, 1 fits at each step, while big, 1, -5 faults at the second although the final sum
    // would fit.
    const std::vector<Case> cases = {
        {"item total overflows", {{2.0e9L, 0, 1}, {0, 1, 1}, {2.0e9L, 1, 0}}, {}, 0, true, overflow},
        {"score overflows within a row", {{2.0e9L, 2.0e9L, 0}}, {}, 0, true, overflow},
        {"not a number", {{1, 0, 1}, {1, nan, 0}}, {}, 0, true, invalid},
        {"infinity", {{-inf, 1, 0}}, {}, 0, true, overflow},
        {"too large to convert", {{0, 1, 1.0e10L}}, {}, 0, true, overflow},
        {"the overflow before a NaN in the row", {{big, 0, 0}, {1, nan, 0}}, {}, 0, true, overflow},
        {"a NaN before the overflow in the row", {{big, 0, 0}, {nan, 1, 0}}, {}, 0, true, invalid},
        {"ones after a large answer", {{big - 2, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}}, {}, 0, true, overflow},
        {"a large answer after ones", {{1, 0, 0}, {0, 0, 1}, {1, 1, 0}, {big - 1, 0, 0}}, {}, 0, true, overflow},
        {"a large answer and the ones before it just fit", {{1, 0, 0}, {0, 0, 1}, {1, 1, 0}, {big - 2, 0, 0}}, {}, 0,
         false, overflow},
        {"large answers that cancel in row order", {{big, 0, 0}, {-5, 1, 1}, {1, 1, 0}}, {}, 0, false, overflow},
        {"a one between large answers that would cancel", {{big, 0, 0}, {1, 1, 1}, {-5, 1, 0}}, {}, 0, true,
         overflow},
        {"the missing value twice", {{MissingValue, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {-1, 1, 1}}, {}, 0, true, overflow},
        {"a row outside the sample is only read for its ones", {{1, 0, 1}, {nan, big, 1}, {big, 1, 1}}, {0, 1, 1}, 0,
         false, overflow},
        {"a row of another group is not read", {{1, 0, 1}, {nan, 0, 1}, {1, 1, 1}}, {1, 2, 1}, 1, false, overflow},
        {"a fault in the group's own row", {{1, 0, 1}, {nan, 0, 1}, {1, 1, 1}}, {1, 2, 1}, 2, true, invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> rows;
        std::vector<std::int32_t> codes;
        for (std::int32_t v = 0; v < 37; ++v) {
            // The 37 lead rows add 0, 18 and 13 to the items. After the score overflow in the row
            // 2.0e9, 2.0e9, 0 the totals therefore read 37 members, 2000000000, 2000000018 and 13.
            rows.push_back({0, static_cast<long double>(v % 2), static_cast<long double>(v % 3 == 0)});
            codes.push_back(c.group);
        }
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        for (std::size_t j = 0; j < c.rows.size(); ++j) codes.push_back(c.codes.empty() ? 0 : c.codes[j]);
        Load(3, 0, rows);
        for (std::size_t v = 0; v < codes.size(); ++v) d->GroupCode[static_cast<std::int64_t>(v + 1)] = codes[v];

        const TPlainCount plain = CountPlainly(*d, c.group);
        // Holds the case's own expectation against the plain count first, so that a mistake in the
        // table is not put down to ComputeMarginals.
        ASSERT_EQ(plain.raised, c.raises);
        if (!c.raises) {
            CountAndCompare(c.group, c.what);
            continue;
        }
        ASSERT_EQ(plain.kind, c.kind);
        try {
            ComputeMarginals(*d, c.group);
            // Records the failure without leaving the test, so the partial sums are still
            // compared.
            ADD_FAILURE() << "no fault raised";
        } catch (const ERunError& e) {
            EXPECT_EQ(e.Kind(), c.kind);
        }
        // Totals and scores must match up to the very answer that faulted. The frequencies are not
        // compared, because the plain count returns before forming them.
        EXPECT_EQ(Totals(c.group), plain.totals);
        EXPECT_EQ(Scores(c.group), plain.scores);
    }
}

// A row count beyond the rows of the record is a range error when the count reaches that row; the
// rows before it are counted.
TEST_F(MarginalsPass_, RowCountBeyondTheRecordIsARangeError)
{
    std::vector<Row> rows(5000, Row{1, 0});
    Load(2, 0, rows);
    // Raised after Load has filled rows 1 to 5000, as there is no row 5001 to hold data.
    d->ObservationCount = 5001;
    try {
        ComputeMarginals(*d, 0);
        ADD_FAILURE() << "no fault raised";
    } catch (const ERunError& e) {
        EXPECT_EQ(e.Kind(), RunErrorKind::RangeCheck);
    }
    EXPECT_EQ(d->ItemTotal[0][0], 5000);
    EXPECT_EQ(d->ItemTotal[1][0], 5000);
    EXPECT_EQ(d->ItemTotal[2][0], 0);
    EXPECT_EQ(d->RawScore[5000][0], 1);
}

// ---- listings ---------------------------------------------------------------------------------

TEST_F(Marginals_, DataMatrixListsRowsScoresCriteriaAndTotals)
{
    LoadSix();
    ComputeMarginals(*d, 0);
    // Group -1 lists all rows. The text goes to the pane passed in, so lst stays empty.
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
    // The new codes come after the count of slot 0, and the listing takes its scores and totals
    // from that slot: 4 3 2, where slot 2 by itself has 2 2 1.
    const std::int32_t codes[] = {1, 2, 1, 2, 1, 1};
    for (std::int32_t v = 1; v <= 6; ++v) d->GroupCode[v] = codes[v - 1];
    ComputeMarginals(*d, 2);
    // Without criteria their columns drop out of the listing, although the values are still in the
    // record.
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
    // This data source brings in the two columns before the items. Ksi shows SimTrueAbility;
    // nothing is set here for Sit, which prints 0.000. The closing totals then start with rules
    // instead of the word Total.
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
    // The scores are 1, 2, 0 and 1. For r=1 the right column shows 2.00 rows and below it their
    // share of the sample, 2 / 4 = 0.50, while each item has one 1 among those two rows, 50.00
    // percent. Score 0 gets no lines of its own.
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
    // Has to be set before the listing, which then adds ten lines to the fifteen of the table.
    d->Annotate = true;
    ComputeMarginals(*d, 0);
    ListScoreByItem(*d);
    const std::vector<std::string>& lines = lst.Lines();
    ASSERT_EQ(lines.size(), 25u);
    // Score group 1 is empty: its shares are 0, not missing.
    EXPECT_EQ(lines[5], "         r=1      0      0      0    0.00");
    EXPECT_EQ(lines[6], std::string(15, ' ') + "0.00   0.00   0.00    0.00");
    // Each score takes three entries from index 5 on, so the percentages of r=3 are at 12. One row
    // of three gives 0.33.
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
