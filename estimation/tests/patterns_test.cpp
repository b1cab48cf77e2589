/*
 * Tests the grouping of equal answer rows into a pattern table with frequencies, and the listings
 * made from it. Load fills the record d, Analyse runs the grouping on the record's own matrix, and
 * Table turns the result into values that compare with ==. Load must come before Analyse, and
 * Table reads whatever the last successful analysis left in d. The summary line goes to lst, while
 * the observed and complete pattern lists go to log. A slow grouping written separately serves as
 * the reference for random data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kv_random.h"
#include "kv_text.h"
#include "record_fixture.h"
#include "rm_marginals.h"
#include "rm_patterns.h"

using namespace kv;

namespace {

using Row = std::vector<long double>;

struct Pattern {
    std::int32_t frequency;
    std::vector<std::int32_t> responses;
    // Compares the frequency and all responses, so whole tables can be compared, order included.
    bool operator==(const Pattern&) const = default;
};

class Patterns_ : public kv::testing::BoundRecordFixture {
protected:
    // Copies rows counted from 0 into the record, which counts persons and items from 1. Only the
    // cells covered by the given rows are overwritten; the two counts tell the analysis how far to
    // read.
    void Load(std::int32_t k, const std::vector<Row>& rows)
    {
        d->ItemCount = k;
        d->ObservationCount = static_cast<std::int32_t>(rows.size());
        for (std::size_t v = 0; v < rows.size(); ++v) {
            // A fatal assertion here leaves only Load, not the calling test, which then goes on
            // with a partly filled record.
            ASSERT_EQ(rows[v].size(), static_cast<std::size_t>(k));
            for (std::int32_t i = 1; i <= k; ++i)
                d->Data[static_cast<std::int64_t>(v + 1)][i] = rows[v][static_cast<std::size_t>(i - 1)];
            d->GroupCode[static_cast<std::int64_t>(v + 1)] = 0;
        }
    }

    bool Analyse(bool summary = false, bool observed = false, bool all = false)
    {
        return AnalysePatterns(*d, d->Data, summary, observed, all);
    }

    // Column 0 of a table row holds the frequency and columns 1 to ItemCount the responses. Row 0
    // holds totals and is not part of the result.
    std::vector<Pattern> Table() const
    {
        std::vector<Pattern> out;
        for (std::int64_t p = 1; p <= d->PatternCount; ++p) {
            Pattern pattern{d->Patterns[p][0], {}};
            for (std::int32_t i = 1; i <= d->ItemCount; ++i) pattern.responses.push_back(d->Patterns[p][i]);
            out.push_back(pattern);
        }
        return out;
    }
};

// The grouping as first described: every unassigned row opens a pattern and collects all later
// unassigned rows that equal it exactly. Quadratic, but obviously right.
std::vector<Pattern> ReferenceGrouping(const std::vector<Row>& rows)
{
    std::vector<Pattern> out;
    std::vector<bool> assigned(rows.size(), false);
    for (std::size_t v = 0; v < rows.size(); ++v) {
        if (assigned[v]) continue;
        Pattern pattern{0, {}};
        // The pattern stores its responses cut to whole numbers, but rows are compared uncut
        // below. A row such as (0.5, 1) therefore opens the pattern (0, 1) without matching it.
        for (long double x : rows[v]) pattern.responses.push_back(static_cast<std::int32_t>(std::trunc(x)));
        // Starts at v itself, so a row of whole numbers counts itself, while a row with a fraction
        // leaves its own pattern at 0 until a later row joins.
        for (std::size_t w = v; w < rows.size(); ++w) {
            if (assigned[w]) continue;
            bool same = true;
            for (std::size_t i = 0; i < rows[w].size(); ++i)
                if (rows[w][i] != static_cast<long double>(pattern.responses[i])) same = false;
            if (same) {
                assigned[w] = true;
                ++pattern.frequency;
            }
        }
        out.push_back(pattern);
    }
    return out;
}

// ---- the pattern table ------------------------------------------------------------------------

TEST_F(Patterns_, RepeatedPatternsInOrderOfFirstOccurrence)
{
    Load(3, {{1, 0, 1}, {0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 1}});
    ASSERT_TRUE(Analyse());
    const std::vector<Pattern> expected = {{3, {1, 0, 1}}, {2, {0, 0, 0}}, {1, {1, 1, 1}}};
    EXPECT_EQ(Table(), expected);
    EXPECT_EQ(d->PatternCount, 3);
    // Row 0 holds the number of patterns, then each item's total of frequency times response: item
    // 1 gets 3*1 + 2*0 + 1*1 = 4.
    EXPECT_EQ(d->Patterns[0][0], 3);
    EXPECT_EQ(d->Patterns[0][1], 4);
    EXPECT_EQ(d->Patterns[0][2], 1);
    EXPECT_EQ(d->Patterns[0][3], 4);
    EXPECT_TRUE(d->PatternsValid);
    // Two answers on three items allow 2^3 = 8 patterns.
    EXPECT_EQ(d->PossiblePatterns, 8);

    // Rows past the table: frequency 0 up to row N, the marker beyond; responses all marked.
    EXPECT_EQ(d->Patterns[4][0], 0);
    EXPECT_EQ(d->Patterns[6][0], 0);
    EXPECT_EQ(d->Patterns[7][0], MissingInt);
    EXPECT_EQ(d->Patterns[5000][0], MissingInt);
    EXPECT_EQ(d->Patterns[4][1], MissingInt);
    // Columns beyond the item count carry the marker too, even in rows that are in use.
    EXPECT_EQ(d->Patterns[1][4], MissingInt);
    EXPECT_EQ(d->Patterns[5000][50], MissingInt);
}

TEST_F(Patterns_, AllEqualAndAllDifferentRows)
{
    Load(2, {{1, 0}, {1, 0}, {1, 0}, {1, 0}});
    ASSERT_TRUE(Analyse());
    EXPECT_EQ(Table(), (std::vector<Pattern>{{4, {1, 0}}}));

    // Analysed on the same record, so the second table must fully replace the first. Its four rows
    // fill the table up to row N, and row 5 holds the marker.
    Load(2, {{1, 1}, {0, 0}, {1, 0}, {0, 1}});
    ASSERT_TRUE(Analyse());
    EXPECT_EQ(Table(), (std::vector<Pattern>{{1, {1, 1}}, {1, {0, 0}}, {1, {1, 0}}, {1, {0, 1}}}));
    EXPECT_EQ(d->Patterns[5][0], MissingInt);
}

TEST_F(Patterns_, NonIntegerRowsOpenPatternsThatOnlyLaterRowsJoin)
{
    Load(2, {{0.5L, 1}, {1, 1}, {0, 1}, {0.5L, 1}, {0, 1}, {2, 0}});
    ASSERT_TRUE(Analyse());
    // Row 1 opens (0, 1) and is joined by rows 3 and 5, giving 2. Row 4 does not equal that
    // pattern, opens a second (0, 1), and finds no later unassigned row, giving 0. The same
    // responses can thus appear twice in the table.
    const std::vector<Pattern> expected = {{2, {0, 1}}, {1, {1, 1}}, {0, {0, 1}}, {1, {2, 0}}};
    EXPECT_EQ(Table(), expected);
    EXPECT_EQ(d->Patterns[0][1], 3);
    // The totals are weighted by frequency: 2*1 + 1*1 + 0*1 + 1*0 = 3. The two rows with 0.5 add
    // nothing, although their answer to item 2 is 1.
    EXPECT_EQ(d->Patterns[0][2], 3);
}

TEST_F(Patterns_, SameTableAsComparingEveryRowWithEveryLaterOne)
{
    // A fixed seed makes the same rows on every run.
    SetRandSeed(77u);
    const long double odd[] = {2.0L, 0.5L, 1.25L, -1.0L, 7.0L};
    // One item makes nearly all rows repeats, while seven items allow 128 patterns of 0 and 1
    // alone, so both long and short groups occur.
    for (std::int32_t k : {1, 3, 7}) {
        std::vector<Row> rows(600, Row(static_cast<std::size_t>(k)));
        for (auto& row : rows)
            for (auto& x : row)
                x = RandomBelow(40) == 0 ? odd[RandomBelow(5)] : static_cast<long double>(RandomBelow(2));
        Load(k, rows);
        ASSERT_TRUE(Analyse());
        EXPECT_EQ(Table(), ReferenceGrouping(rows)) << "k = " << k;
    }
}

TEST_F(Patterns_, ItemTotalBeyondThirtyTwoBitsIsARunError)
{
    // Two rows holding the missing marker would total below the 32-bit range.
    Load(2, {{MissingValue, 1}, {MissingValue, 1}});
    EXPECT_THROW(Analyse(), ERunError);
}

TEST_F(Patterns_, ItemTotalsAgreeWithTheMarginals)
{
    SetRandSeed(4242u);
    const std::int32_t k = 9;
    std::vector<Row> rows(400, Row(static_cast<std::size_t>(k)));
    for (auto& row : rows)
        for (auto& x : row) x = static_cast<long double>(RandomBelow(2));
    Load(k, rows);
    ASSERT_TRUE(ComputeMarginals(*d, 0));
    ASSERT_TRUE(Analyse());
    std::int32_t frequencies = 0;
    // With only 0 and 1 in the data every row belongs to the pattern it opens or joins, so the
    // frequencies add up to the number of rows.
    for (const Pattern& p : Table()) frequencies += p.frequency;
    EXPECT_EQ(frequencies, 400);
    for (std::int32_t i = 1; i <= k; ++i) EXPECT_EQ(d->Patterns[0][i], d->ItemTotal[i][0]) << i;
}

TEST_F(Patterns_, TableComesFromTheMatrixPassed)
{
    Load(2, {{1, 1}, {1, 1}});
    auto copy = std::make_unique<TDataMatrix>(d->Data);
    (*copy)[2][2] = 0.0L;
    // The record still holds two equal rows. Only the copy differs in row 2, so two patterns prove
    // that the argument was read.
    ASSERT_TRUE(AnalysePatterns(*d, *copy, false, false, false));
    EXPECT_EQ(Table(), (std::vector<Pattern>{{1, {1, 1}}, {1, {1, 0}}}));
}

TEST_F(Patterns_, RefusesNoRowsOrTooManyAndChangesNothing)
{
    Load(2, {{1, 0}, {0, 1}});
    ASSERT_TRUE(Analyse());
    // Cleared by hand, so a refused call that sets the flag would be noticed.
    d->PatternsValid = false;
    // The limit is 5000 rows, so 5001 is the first count above it. The count and the table from
    // the earlier analysis must survive, and the requested listings must stay empty.
    for (std::int32_t n : {0, 5001}) {
        d->ObservationCount = n;
        EXPECT_FALSE(Analyse(true, true, true));
        EXPECT_FALSE(d->PatternsValid);
        EXPECT_EQ(d->PatternCount, 2);
        EXPECT_EQ(d->Patterns[1][1], 1);
    }
    EXPECT_TRUE(lst.Lines().empty());
    EXPECT_TRUE(log.Lines().empty());
}

// ---- listings ---------------------------------------------------------------------------------

TEST_F(Patterns_, SummaryLine)
{
    // Nine rows but eight patterns, as (1, 1, 1) occurs twice: the percentage is taken from
    // distinct patterns, not from rows.
    Load(3, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}, {1, 1, 1}});
    ASSERT_TRUE(Analyse(true));
    EXPECT_EQ(lst.Lines(), (std::vector<std::string>{"   Number of patterns observed:       8 (=100.00% of 8)"}));

    // Listings accumulate between analyses, so each case starts with an empty one.
    lst.Clear();
    Load(3, {{1, 0, 1}, {0, 0, 0}, {1, 1, 1}});
    ASSERT_TRUE(Analyse(true));
    EXPECT_EQ(lst.Lines(), (std::vector<std::string>{"   Number of patterns observed:       3 (=37.50% of 8)"}));

    lst.Clear();
    std::vector<Row> rows(2, Row(50, 1.0L));
    rows[1][49] = 0.0L;
    Load(50, rows);
    ASSERT_TRUE(Analyse(true));
    // 2^50 needs a 64-bit integer, and two patterns out of that many round to 0.00 percent.
    EXPECT_EQ(d->PossiblePatterns, 1125899906842624LL);
    EXPECT_EQ(lst.Lines(),
              (std::vector<std::string>{"   Number of patterns observed:       2 (=0.00% of 1125899906842624)"}));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Patterns_, ObservedPatternList)
{
    Load(3, {{1, 0, 1}, {0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 1}});
    ASSERT_TRUE(Analyse(false, true));
    // The last column is the frequency divided by the number of rows: 3/6, 2/6 and 1/6.
    const std::vector<std::string> expected = {
        "",
        "Observed pattern",
        "----------------",
        "",
        "    1  1 0 1     3   0.500",
        "    2  0 0 0     2   0.333",
        "    3  1 1 1     1   0.167",
        "Sum of frequencies: 6",
    };
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_TRUE(lst.Lines().empty());
}

TEST_F(Patterns_, CompletePatternListForTwoItems)
{
    // Row 4 holds a 2 and is unidentified; row 5's 0.7 is cut to 0 and reads as "0 1".
    Load(2, {{0, 1}, {1, 1}, {0, 1}, {2, 0}, {0.7L, 1}});
    ASSERT_TRUE(Analyse(false, false, true));
    // The number in brackets reads the responses as binary digits with item 1 first, so "1 0" is
    // 2. Rows 1, 3 and 5 make up the 3 at [1]. The closing 4 is the sum of the listed frequencies
    // and leaves out the unidentified row.
    const std::vector<std::string> expected = {
        "",
        "Complete pattern analysis",
        "-------------------------",
        "",
        " [0]    0 0     0",
        " [1]    0 1     3",
        " [2]    1 0     0",
        " [3]    1 1     1",
        "1 pattern could not be identified.",
        "4",
    };
    EXPECT_EQ(log.Lines(), expected);
    // The row with the 2 is its own pattern in the table.
    EXPECT_EQ(Table(), (std::vector<Pattern>{{2, {0, 1}}, {1, {1, 1}}, {1, {2, 0}}, {0, {0, 1}}}));
    EXPECT_EQ(d->WarningCount, 0);
}

TEST_F(Patterns_, CompletePatternListAtTheLargestItemCount)
{
    const std::int32_t k = MaxItemsForCompletePatternList;
    std::vector<Row> rows = {Row(static_cast<std::size_t>(k), 1.0L), Row(static_cast<std::size_t>(k), 0.0L),
                             Row(static_cast<std::size_t>(k), 1.0L)};
    rows[1][0] = 1.0L;  // item 1 is the most significant digit
    Load(k, rows);
    ASSERT_TRUE(Analyse(false, false, true));
    const std::int64_t possible = std::int64_t{1} << k;
    ASSERT_EQ(log.LineCount(), possible + 5);
    EXPECT_EQ(log.Line(4), " [    0]    0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0     0");
    // The second row has only item 1 solved, which is the digit worth 2^15 = 32768.
    EXPECT_EQ(log.Line(4 + 32768), " [32768]    1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0     1");
    EXPECT_EQ(log.Line(static_cast<int>(3 + possible)), " [65535]    1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1     2");
    EXPECT_EQ(log.Lines().back(), "3");
}

TEST_F(Patterns_, CompletePatternListIsRefusedAboveTheLimitWithAWarning)
{
    const std::int32_t k = MaxItemsForCompletePatternList + 1;
    Load(k, {Row(static_cast<std::size_t>(k), 1.0L), Row(static_cast<std::size_t>(k), 0.0L)});
    // Starts above zero to show that the warning is added to the count rather than replacing it.
    d->WarningCount = 2;
    // Refusing the complete list is not a failure: the call still returns true and the other
    // results are produced.
    ASSERT_TRUE(Analyse(true, false, true));
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"", "  ** WARNING: Complete pattern analysis not performed: 17 items give "
                                            "131072 patterns (at most 16 items)."}));
    EXPECT_EQ(d->WarningCount, 3);
    // The table and the summary are unaffected.
    EXPECT_TRUE(d->PatternsValid);
    EXPECT_EQ(d->PatternCount, 2);
    EXPECT_EQ(lst.LineCount(), 1);

    // With 40 items the count 2^40 no longer fits the numbering, which is refused the same way.
    log.Clear();
    Load(40, {Row(40, 1.0L), Row(40, 0.0L)});
    ASSERT_TRUE(Analyse(false, false, true));
    EXPECT_EQ(log.Line(1), "  ** WARNING: Complete pattern analysis not performed: 40 items give "
                           "1099511627776 patterns (at most 16 items).");
}

}  // namespace
