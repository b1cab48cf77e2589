/*
 * Checks PrepareData on small matrices whose results can be worked out by hand: which cases are
 * left out, how item values are recoded or replaced, how weights turn into rows and when the run
 * is refused. A test starts from reset data with a text pane attached, fills RawData, sets any
 * recode lists or random seed, calls PrepareData and compares the matrix, flags, counts and
 * listing. Tests that loop over a table reset the data and clear the pane for each row, since both
 * are shared within a test.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kv_random.h"
#include "kv_text.h"
#include "rm_prepare.h"

using namespace kv;

namespace {

const std::string kRule = "   " + std::string(64, '-');

// One case: its weight, then its item values, then its criterion values.
using Case = std::vector<long double>;

// Data rows start at 1. Column 0 of a raw row is the weight, columns 1 to k are the items and k +
// 1 to k + c the criteria; row 0 of Data holds counts.
class PrepareData_ : public ::testing::Test {
protected:
    std::unique_ptr<TRMData> d = std::make_unique<TRMData>();
    MemoryTextPane lst;

    void SetUp() override
    {
        // The tests rely on this reset for what PrepareData leaves alone: unused cells of Data
        // hold MissingValue and unused rows are flagged as excluded.
        ClearAnalysisResults(*d);
        d->ListingMemo = &lst;
        // Starting at 3 tells an increment from an assignment: a refused run must end at 4, a
        // passed one at 3.
        d->ErrorCount = 3;
    }

    // Each case needs 1 + k + c numbers, and cases[v] goes to row v + 1. With k = 2 and c = 1, {1,
    // 0, 1, 7} becomes weight 1, items 0 and 1 and criterion 7.
    void Load(std::int32_t k, std::int32_t c, const std::vector<Case>& cases)
    {
        d->ItemCount = k;
        d->CriterionCount = c;
        d->CaseCount = static_cast<std::int32_t>(cases.size());
        for (std::size_t v = 0; v < cases.size(); ++v) {
            ASSERT_EQ(cases[v].size(), static_cast<std::size_t>(1 + k + c));
            for (std::int32_t j = 0; j <= k + c; ++j) d->RawData[static_cast<std::int64_t>(v + 1)][j] = cases[v][static_cast<std::size_t>(j)];
        }
    }

    // n cases of weight w, every item 1.
    void LoadUniform(std::int32_t k, std::int32_t n, long double w)
    {
        d->ItemCount = k;
        d->CriterionCount = 0;
        d->CaseCount = n;
        for (std::int32_t v = 1; v <= n; ++v) {
            d->RawData[v][0] = w;
            for (std::int32_t i = 1; i <= k; ++i) d->RawData[v][i] = 1.0L;
        }
    }

    // Reads the analysed rows 1 to ObservationCount, so left-out cases are absent and a weighted
    // case appears once per row it was given.
    std::vector<long double> Column(std::int32_t j) const
    {
        std::vector<long double> out;
        for (std::int32_t v = 1; v <= d->ObservationCount; ++v) out.push_back(d->Data[v][j]);
        return out;
    }

    // Expects exactly one error since the last SetUp. The emptiness check comes first because
    // back() on an empty listing is undefined.
    void ExpectRefused(const std::string& lastLine)
    {
        ASSERT_FALSE(lst.Lines().empty());
        EXPECT_EQ(lst.Lines().back(), lastLine);
        EXPECT_EQ(d->ErrorCount, 4);
    }
};

TEST_F(PrepareData_, UnweightedCompleteDataPassUnchanged)
{
    Load(3, 1, {{1, 0, 1, 1, 7}, {1, 1, 1, 0, 8}, {1, 0, 0, 0, 7}, {1, 1, 0, 1, 9}});
    ASSERT_TRUE(PrepareData(*d, 1, 0.5L));
    const std::vector<std::string> expected = {
        "   Number of observations total:      4 unweighted",
        "                                      4 weighted",
        "                        skipped:      0 missing or invalid values",
        kRule,
        "   Effective sample size:             4",
        "",
    };
    EXPECT_EQ(lst.Lines(), expected);
    EXPECT_EQ(d->ErrorCount, 3);
    EXPECT_EQ(d->ObservationCount, 4);
    // Column 0 of row 0 takes the number of items, 3 without the criterion; the columns after it
    // take the number of observations, the criterion's column 4 included.
    EXPECT_EQ(d->Data[0][0], 3.0L);
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(d->Data[0][j], 4.0L) << j;
    EXPECT_EQ(Column(2), (std::vector<long double>{1, 1, 0, 0}));
    EXPECT_EQ(Column(4), (std::vector<long double>{7, 8, 7, 9}));
    // Beyond the analysed rows and columns the reset's marker remains.
    EXPECT_EQ(d->Data[5][1], MissingValue);
    EXPECT_EQ(d->Data[1][5], MissingValue);
    for (int v = 1; v <= 4; ++v) EXPECT_FALSE(d->Excluded[v]);
    EXPECT_TRUE(d->Excluded[5]);
}

TEST_F(PrepareData_, DeletedObservationsCountInTheWeightedTotalButNotInTheSample)
{
    std::vector<Case> cases;
    // The criterion carries the case number, so column 3 later shows which cases survived.
    for (int v = 1; v <= 10; ++v) cases.push_back({1, v % 2 ? 1.0L : 0.0L, 1, static_cast<long double>(v)});
    cases[2][1] = 9;             // an invalid value
    cases[6][2] = MissingValue;  // a missing value
    cases[6][1] = 5;             // a second one in the same case: still one skipped case
    cases[4][3] = MissingValue;  // criteria are neither checked nor recoded
    Load(2, 1, cases);
    ASSERT_TRUE(PrepareData(*d, 1, 0.5L));
    const std::vector<std::string> expected = {
        "   Number of observations total:     10 unweighted",
        "                                     10 weighted",
        "                        skipped:      2 missing or invalid values",
        kRule,
        "   Effective sample size:             8",
        "",
    };
    EXPECT_EQ(lst.Lines(), expected);
    EXPECT_EQ(d->ObservationCount, 8);
    EXPECT_TRUE(d->Excluded[3]);
    EXPECT_TRUE(d->Excluded[7]);
    // Cases 3 and 7 are gone and the rows have closed up; case 5 stays, with its missing criterion
    // carried over.
    EXPECT_EQ(Column(3), (std::vector<long double>{1, 2, 4, MissingValue, 6, 8, 9, 10}));
}

// Codes 0 and 1 drop the case with the invalid value, 2 replaces the value by 0 and 3 by 1; with
// -1 and 7 the case stays and so does the 9.
TEST_F(PrepareData_, TreatmentCodes)
{
    struct Row {
        std::int32_t code;
        bool excluded;
        long double value;  // what the invalid value 9 becomes when the case is kept
    };
    const Row rows[] = {
        {0, true, 0}, {1, true, 0}, {2, false, 0.0L}, {3, false, 1.0L}, {-1, false, 9.0L}, {7, false, 9.0L},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        SetUp();
        lst.Clear();
        Load(2, 0, {{1, 0, 1}, {1, 9, 1}, {1, 1, 0}});
        ASSERT_TRUE(PrepareData(*d, r.code, 0.5L));
        EXPECT_EQ(d->Excluded[2], r.excluded);
        if (r.excluded) {
            EXPECT_EQ(Column(1), (std::vector<long double>{0, 1}));
        } else {
            EXPECT_EQ(Column(1), (std::vector<long double>{0, r.value, 1}));
            // The raw matrix is treated in place.
            EXPECT_EQ(d->RawData[2][1], r.value);
        }
    }
}

// Six values need a draw: items 1 and 3 of case 1, item 2 of case 2 and the three items of case 3.
// Valid values use up no random number.
TEST_F(PrepareData_, ReplaceWithRandomDrawsOncePerInvalidValueInCaseThenItemOrder)
{
    // oracles/replace_random.py
    Load(3, 0, {{1, 9, 0, 9}, {1, 1, MissingValue, 1}, {1, 9, 9, 9.5L}, {1, 0, 1, 0}});
    SetRandSeed(20240101);
    ASSERT_TRUE(PrepareData(*d, 4, 0.5L));
    const std::vector<std::vector<long double>> expected = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 1, 0}};
    for (int v = 1; v <= 4; ++v) {
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(d->Data[v][i], expected[v - 1][i - 1]) << v << "," << i;
    }
    EXPECT_EQ(GetRandSeed(), 3942548047u);  // six draws, no more
}

// A draw must exceed p to give 1. The state after the draw is 2147483648 = 2^31, half of 2^32, so
// with p = 0.5 a strict "draw < p" test for zero would give 1 here.
TEST_F(PrepareData_, ReplaceWithRandomGivesZeroWhenTheDrawEqualsP)
{
    // oracles/replace_random.py: the next uniform number is exactly 1/2.
    Load(2, 0, {{1, 9, 1}, {1, 0, 1}});
    SetRandSeed(2796574515u);
    ASSERT_TRUE(PrepareData(*d, 4, 0.5L));
    EXPECT_EQ(GetRandSeed(), 2147483648u);
    EXPECT_EQ(d->Data[1][1], 0.0L);
}

TEST_F(PrepareData_, ReplaceWithRandomFollowsTheProbabilityOfZero)
{
    // oracles/replace_random.py: 5000 replaced values each.
    const struct {
        long double p;
        std::uint32_t seed;
        int zeros;
    } runs[] = {{0.5L, 1, 2515}, {0.9L, 2, 4514}};
    for (const auto& run : runs) {
        SetUp();
        lst.Clear();
        LoadUniform(2, 5000, 1.0L);
        for (int v = 1; v <= 5000; ++v) d->RawData[v][1] = MissingValue;
        SetRandSeed(run.seed);
        ASSERT_TRUE(PrepareData(*d, 4, run.p));
        int zeros = 0;
        for (int v = 1; v <= 5000; ++v) zeros += d->Data[v][1] == 0.0L;
        // Exact counts, not a tolerance around 2500 and 4500: the seed fixes the sequence, so a
        // changed draw order or comparison shows up.
        EXPECT_EQ(zeros, run.zeros);
    }
}

// Element 0 of each list is the number of codes that follow. A 3 becomes 0 through the zero list
// and the one list, which has no 0, leaves it; in the other order it would end as 1.
TEST_F(PrepareData_, RecodeListsCompareExactlyAndRunZeroListFirst)
{
    // Codes: 2 and 3 to zero, 3 and 4 to one.
    d->RecodeToZero[0] = 2;
    d->RecodeToZero[1] = 2;
    d->RecodeToZero[2] = 3;
    d->RecodeToOne[0] = 2;
    d->RecodeToOne[1] = 3;
    d->RecodeToOne[2] = 4;
    Load(2, 1, {{1, 2, 4, 2}, {1, 3, 1, 4}, {1, 2.5L, 0, 3}, {1, 0, 1, 2}});
    ASSERT_TRUE(PrepareData(*d, 1, 0.5L));
    // 2.5 matches no code and is then invalid; 3 is in both lists and ends as 0.
    EXPECT_TRUE(d->Excluded[3]);
    EXPECT_EQ(Column(1), (std::vector<long double>{0, 0, 0}));
    EXPECT_EQ(Column(2), (std::vector<long double>{1, 1, 1}));
    EXPECT_EQ(Column(3), (std::vector<long double>{2, 4, 2}));  // criteria untouched
}

TEST_F(PrepareData_, CodeZeroInTheOneListTurnsEveryZeroIntoOne)
{
    // The one list works on what the zero list produced: a 5 becomes 0 and then 1, just as an
    // original 0 becomes 1.
    d->RecodeToZero[0] = 1;
    d->RecodeToZero[1] = 5;
    d->RecodeToOne[0] = 1;
    d->RecodeToOne[1] = 0;
    Load(2, 0, {{1, 0, 5}, {1, 1, 0}});
    ASSERT_TRUE(PrepareData(*d, 1, 0.5L));
    EXPECT_EQ(Column(1), (std::vector<long double>{1, 1}));
    EXPECT_EQ(Column(2), (std::vector<long double>{1, 1}));
}

// Halves round to the even neighbour, so 1.5 and 2.5 both give two rows and 0.5 gives none.
TEST_F(PrepareData_, RoundedWeightsExpandConsecutiveRows)
{
    // 0.5 -> 0 rows, 1.5 -> 2, 2.5 -> 2, 0.6 -> 1, a negative weight -> none and not skipped.
    Load(2, 1, {{0.5L, 1, 1, 1}, {1.5L, 0, 1, 2}, {2.5L, 1, 0, 3}, {-0.4L, 1, 1, 4}, {0.6L, 0, 0, 5}});
    ASSERT_TRUE(PrepareData(*d, 1, 0.5L));
    // The plain sum is 0.5 + 1.5 + 2.5 - 0.4 + 0.6 = 4.7, shown as 5. The sample size is a
    // different figure: 0 + 2 + 2 + 0 + 1 = 5 rows.
    EXPECT_EQ(lst.Line(1), "                                      5 weighted");
    EXPECT_EQ(lst.Line(2), "                        skipped:      0 missing or invalid values");
    EXPECT_EQ(lst.Line(4), "   Effective sample size:             5");
    EXPECT_EQ(d->ObservationCount, 5);
    EXPECT_EQ(Column(3), (std::vector<long double>{2, 2, 3, 3, 5}));
    EXPECT_EQ(Column(1), (std::vector<long double>{0, 0, 1, 1, 0}));
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(d->Data[0][j], 5.0L);
}

TEST_F(PrepareData_, SumOfWeightsOfExactly5000IsAccepted)
{
    LoadUniform(2, 5000, 1.0L);
    ASSERT_TRUE(PrepareData(*d, 1, 0.5L));
    EXPECT_EQ(d->ObservationCount, 5000);
    EXPECT_EQ(d->Data[0][2], 5000.0L);
}

TEST_F(PrepareData_, WeightChecks)
{
    // 3000 weights of 1.5 pass as a sum of 4500 but call for 3000 * 2 = 6000 rows. 4000 + 1001 -
    // 10 = 4991 passes too, but a negative weight takes no rows back, which leaves 5001. In the
    // 32-bit row the plain sum is just 100.
    const struct {
        const char* name;
        // The full value is tested, not the printed one: 4999 + 1.001 = 5000.001 is refused
        // although the message shows 5000.00.
        std::vector<long double> weights;
        std::string line;
    } rows[] = {
        {"just above 5000", {4999.0L, 1.001L},
         "      *** ERROR: Sum of weights (5000.00) exceeds maximum sample size of 5000."},
        {"far above", {3000.0L, 2500.25L}, "      *** ERROR: Sum of weights (5500.25) exceeds maximum sample size of 5000."},
        {"zero", {0.0L, 0.0L, 0.0L}, "      *** ERROR: Sum of weights is zero."},
        {"balanced", {2.0L, -2.0L}, "      *** ERROR: Sum of weights is zero."},
        {"negative", {1.0L, -3.5L}, "      *** ERROR: Sum of weights is negative (   -2.50)."},
        // Weights that round up call for more rows than the matrix holds.
        {"rounded up", std::vector<long double>(3000, 1.5L),
         "      *** ERROR: Sum of rounded weights (6000) exceeds maximum sample size of 5000."},
        {"offset by a negative weight", {4000.0L, 1001.0L, -10.0L},
         "      *** ERROR: Sum of rounded weights (5001) exceeds maximum sample size of 5000."},
        {"beyond 32 bits", {1e12L, -1e12L + 100.0L},
         "      *** ERROR: Sum of rounded weights (1000000000000) exceeds maximum sample size of 5000."},
        // The first weight that is no finite number is named, before any sum is formed.
        {"not a number", {1.0L, std::numeric_limits<long double>::quiet_NaN(), 1.0L},
         "      *** ERROR: Weight of case 2 is not a finite number."},
        {"infinite", {1.0L, 1.0L, -std::numeric_limits<long double>::infinity(), std::numeric_limits<long double>::infinity()},
         "      *** ERROR: Weight of case 3 is not a finite number."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        lst.Clear();
        LoadUniform(2, static_cast<std::int32_t>(r.weights.size()), 1.0L);
        for (std::size_t v = 0; v < r.weights.size(); ++v) d->RawData[static_cast<std::int64_t>(v + 1)][0] = r.weights[v];
        bool ok = true;
        ASSERT_NO_THROW(ok = PrepareData(*d, 1, 0.5L));
        EXPECT_FALSE(ok);
        ExpectRefused(r.line);
    }
}

TEST_F(PrepareData_, RoundedWeightsOfExcludedCasesDoNotCount)
{
    // 4000 + 1000 rows from the kept cases; the excluded case would add 1000 more.
    Load(2, 0, {{4000, 1, 0}, {1000, 0, 1}, {1000, 9, 1}, {-1000, 1, 1}});
    // The plain sum includes the excluded case: 4000 + 1000 + 1000 - 1000 = 5000, which just
    // passes.
    ASSERT_TRUE(PrepareData(*d, 1, 0.5L));
    EXPECT_EQ(d->ObservationCount, 5000);
    // Case 1 fills rows 1 to 4000 and case 2 rows 4001 to 5000; these cells lie on the seam and in
    // the last row.
    EXPECT_EQ(d->Data[4000][1], 1.0L);
    EXPECT_EQ(d->Data[4001][1], 0.0L);
    EXPECT_EQ(d->Data[5000][2], 1.0L);
}

TEST_F(PrepareData_, SizeChecks)
{
    // These refusals come after the weight checks. Weights 0.4 and 0.5 add up to 0.9, which passes
    // there, yet both round to no row.
    const struct {
        const char* name;
        std::int32_t k;
        std::vector<Case> cases;
        std::string line;
    } rows[] = {
        {"nobody left", 2, {{1, 9, 1}, {1, 0, MissingValue}},
         "       *** ERROR: Effective sample size is zero."},
        {"weights round to zero", 2, {{0.4L, 1, 1}, {0.5L, 0, 1}},
         "       *** ERROR: Effective sample size is zero."},
        {"one left", 2, {{1, 9, 1}, {1, 0, 1}},
         "       *** ERROR: Only one observation left for analysis. Analysis stopped."},
        {"no items", 0, {{1}, {1}, {1}}, "       *** ERROR: No variables to analyze. Analysis stopped"},
        {"one item", 1, {{1, 0}, {1, 1}}, "       *** ERROR: Only one variable left for analysis. Analysis stopped."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        lst.Clear();
        Load(r.k, 0, r.cases);
        EXPECT_FALSE(PrepareData(*d, 1, 0.5L));
        ExpectRefused(r.line);
        // The refusal follows the complete summary.
        ASSERT_EQ(lst.LineCount(), 7);
        EXPECT_EQ(lst.Line(3), kRule);
        EXPECT_EQ(lst.Line(5), "");
    }
}

TEST_F(PrepareData_, TwoObservationsAndTwoItemsPass)
{
    // The smallest sample that passes: the 9 removes case 1, leaving two observations on two
    // items.
    Load(2, 0, {{1, 9, 1}, {1, 0, 1}, {1, 1, 0}});
    EXPECT_TRUE(PrepareData(*d, 1, 0.5L));
    EXPECT_EQ(d->ObservationCount, 2);
    EXPECT_EQ(d->ErrorCount, 3);
}

TEST_F(PrepareData_, ASecondRunSeesNoRowOfTheFirst)
{
    LoadUniform(3, 10, 1.0L);
    ASSERT_TRUE(PrepareData(*d, 1, 0.5L));
    ClearAnalysisResults(*d);
    lst.Clear();
    Load(2, 0, {{1, 0, 1}, {1, 1, 0}, {1, 1, 1}});
    ASSERT_TRUE(PrepareData(*d, 1, 0.5L));
    EXPECT_EQ(d->ObservationCount, 3);
    EXPECT_EQ(d->Data[0][0], 2.0L);
    for (int v = 4; v <= 10; ++v) {
        EXPECT_EQ(d->Data[v][1], MissingValue) << v;
        EXPECT_TRUE(d->Excluded[v]) << v;
    }
    // Column 3 was an item in the first run and is unused in the second, so even an analysed row
    // holds the marker there.
    EXPECT_EQ(d->Data[1][3], MissingValue);
    // Row 0 is the loaders' and this step's: column 3 still counts the first run's rows.
    EXPECT_EQ(d->Data[0][3], 10.0L);
}

TEST_F(PrepareData_, MoreThan5000CasesIsARangeError)
{
    LoadUniform(2, 5000, 1.0L);
    // Just the count goes past the limit; no row 5001 is written. The result is an exception, not
    // a false return with an error line.
    d->CaseCount = 5001;
    EXPECT_THROW(PrepareData(*d, 1, 0.5L), ERunError);
}

}  // namespace
