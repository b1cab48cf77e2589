/*
 * Tests the odds ratio of a 2x2 table, which can be computed from two count-first columns or from
 * a table of weighted patterns, and then the value frequency table, the flattening of a parameter
 * set and two clearing functions. The helpers turn the same four cell counts into either input
 * form, so both routes can be held against the same expected numbers. Results come back through
 * reference arguments, and several tests fill these beforehand to show that old contents do not
 * survive. A table without a usable ratio yields a record of missing markers, whereas reading
 * outside an array raises ERunError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "rm_odds.h"

using namespace kv;

namespace {

// A count-first column pair holding the four cells of a 2x2 table, in a shuffled row order.
struct Columns {
    std::vector<long double> x;
    std::vector<long double> y;
};

// In each count name the first digit is the x value and the second the y value. Element 0 of both
// columns holds the number of rows, so four zero counts give columns with the single element 0.
Columns ColumnsOf(int n00, int n01, int n10, int n11)
{
    Columns c;
    c.x.push_back(n00 + n01 + n10 + n11);
    c.y.push_back(c.x[0]);
    // Interleave the cells so that no cell forms one block.
    int left[4] = {n00, n01, n10, n11};
    while (left[0] + left[1] + left[2] + left[3] > 0) {
        // Each round takes at most one row from each cell, from n11 down to n00. The counts 1, 1,
        // 1, 2 give the rows (1,1), (1,0), (0,1), (0,0) and then (1,1).
        for (int cell = 3; cell >= 0; --cell) {
            if (left[cell] == 0) continue;
            --left[cell];
            // The cell number holds x in its upper bit and y in its lower one: cell 2 is n10, with
            // 2 / 2 = 1 and 2 % 2 = 0.
            c.x.push_back(cell / 2);
            c.y.push_back(cell % 2);
        }
    }
    return c;
}

void ExpectCleared(const TOddsRatio& r)
{
    EXPECT_EQ(r.Ratio, MissingValue);
    EXPECT_EQ(r.StdError, MissingValue);
    EXPECT_EQ(r.N00, MissingInt);
    EXPECT_EQ(r.N01, MissingInt);
    EXPECT_EQ(r.N10, MissingInt);
    EXPECT_EQ(r.N11, MissingInt);
}

// The ratio is n00 * n11 / (n01 * n10), and the error is the ratio times the root of the summed
// reciprocals of the cells. For 10, 5, 3, 12 the ratio is 120 / 15 = 8.
struct TableCase {
    int n00, n01, n10, n11;
    long double ratio, stdError;  // oracles/odds_oracle.py
};

const TableCase kTables[] = {
    {1, 1, 1, 2, 2.0L, 3.74165738677394138558374873232L},
    {10, 5, 3, 12, 8.0L, 6.77249338624015687319336359872L},
    {7, 2, 9, 4, 1.55555555555555555555555555556L, 1.55863891944450465110813983592L},
    {40, 13, 17, 25, 4.52488687782805429864253393665L, 2.02736447597121542537407989513L},
};

// Cell [0][0] takes the number of patterns. Pattern p goes to row p + 1 with its weight in column
// 0, so item numbers equal column numbers.
std::unique_ptr<TPatternTable> PatternsOf(const std::vector<std::vector<int>>& rows)
{
    auto t = std::make_unique<TPatternTable>();
    (*t)[0][0] = static_cast<int>(rows.size());
    for (std::size_t p = 0; p < rows.size(); ++p) {
        for (std::size_t e = 0; e < rows[p].size(); ++e) (*t)[p + 1][e] = rows[p][e];
    }
    return t;
}

}  // namespace

TEST(OddsRatio, SmallTableOfThePart)
{
    const std::vector<long double> x = {5, 0, 0, 1, 1, 1};
    const std::vector<long double> y = {5, 0, 1, 0, 1, 1};
    TOddsRatio r;
    OddsRatio(x, y, r);
    EXPECT_EQ(r.N00, 1);
    EXPECT_EQ(r.N01, 1);
    EXPECT_EQ(r.N10, 1);
    EXPECT_EQ(r.N11, 2);
    EXPECT_EQ(r.Ratio, 2.0L);
    // The reciprocals of the cells add up to 1 + 1 + 1 + 1/2 = 3.5, and the ratio 2 scales the
    // root.
    EXPECT_NEAR(static_cast<double>(r.StdError), static_cast<double>(2.0L * std::sqrt(3.5L)), 1e-15);
}

TEST(OddsRatio, HandComputedTablesFromColumnsAndFromPatterns)
{
    for (const TableCase& c : kTables) {
        SCOPED_TRACE(testing::Message() << c.n00 << " " << c.n01 << " " << c.n10 << " " << c.n11);
        const Columns cols = ColumnsOf(c.n00, c.n01, c.n10, c.n11);
        TOddsRatio r;
        OddsRatio(cols.x, cols.y, r);
        EXPECT_EQ(r.N00, c.n00);
        EXPECT_EQ(r.N01, c.n01);
        EXPECT_EQ(r.N10, c.n10);
        EXPECT_EQ(r.N11, c.n11);
        // The tolerance is multiplied by the expected value, which makes it a relative one for
        // small and large tables alike.
        EXPECT_NEAR(static_cast<double>(r.Ratio), static_cast<double>(c.ratio), 1e-15 * static_cast<double>(c.ratio));
        EXPECT_NEAR(static_cast<double>(r.StdError), static_cast<double>(c.stdError),
                    1e-15 * static_cast<double>(c.stdError));

        // The same table as four weighted patterns of three items; items 1 and 3 carry the table,
        // item 2 is noise that must not matter.
        auto patterns = PatternsOf({{c.n11, 1, 0, 1}, {c.n00, 0, 1, 0}, {c.n10, 1, 1, 0}, {c.n01, 0, 0, 1}});
        TOddsRatio q;
        OddsRatioFromPatterns(*patterns, 1, 3, q);
        EXPECT_EQ(q.N00, c.n00);
        EXPECT_EQ(q.N01, c.n01);
        EXPECT_EQ(q.N10, c.n10);
        EXPECT_EQ(q.N11, c.n11);
        // Both routes end in the same four counts, so the results must agree exactly and need no
        // tolerance.
        EXPECT_EQ(q.Ratio, r.Ratio);
        EXPECT_EQ(q.StdError, r.StdError);
    }
}

TEST(OddsRatio, SwappedColumnsSwapTheMixedCells)
{
    const Columns cols = ColumnsOf(10, 5, 3, 12);
    TOddsRatio xy, yx;
    OddsRatio(cols.x, cols.y, xy);
    OddsRatio(cols.y, cols.x, yx);
    EXPECT_EQ(yx.N01, xy.N10);
    EXPECT_EQ(yx.N10, xy.N01);
    EXPECT_EQ(yx.N00, xy.N00);
    // Exchanging n01 and n10 leaves their product unchanged, so the ratio stays 120 / 15 in both
    // directions.
    EXPECT_EQ(yx.Ratio, xy.Ratio);
}

TEST(OddsRatio, AnyEmptyCellLeavesTheWholeRecordCleared)
{
    // Each of the first four tables has a different cell empty, which would make the ratio zero or
    // its divisor zero. The last one has no rows at all.
    const int tables[][4] = {{0, 5, 3, 12}, {10, 0, 3, 12}, {10, 5, 0, 12}, {10, 5, 3, 0}, {0, 0, 0, 0}};
    for (const auto& t : tables) {
        SCOPED_TRACE(testing::Message() << t[0] << " " << t[1] << " " << t[2] << " " << t[3]);
        const Columns cols = ColumnsOf(t[0], t[1], t[2], t[3]);
        TOddsRatio r;
        r.Ratio = 99;  // a filled record must not survive
        OddsRatio(cols.x, cols.y, r);
        ExpectCleared(r);

        auto patterns = PatternsOf({{t[3], 1, 1}, {t[0], 0, 0}, {t[2], 1, 0}, {t[1], 0, 1}});
        TOddsRatio q;
        OddsRatioFromPatterns(*patterns, 1, 2, q);
        ExpectCleared(q);
    }
}

TEST(OddsRatio, InvalidValuesClearTheRecordAndInBetweenValuesCountNowhere)
{
    const Columns base = ColumnsOf(10, 5, 3, 12);
    const long double invalid[] = {2.0L, -1.0L, MissingValue, 7.5L, NAN};
    for (long double bad : invalid) {
        Columns c = base;
        // Row 17 of 30 has valid rows before it, so one bad value late in the column must still
        // discard what was counted so far. The second half puts the bad value in the very first
        // row of x.
        c.y[17] = bad;
        TOddsRatio r;
        OddsRatio(c.x, c.y, r);
        ExpectCleared(r);
        c = base;
        c.x[1] = bad;
        OddsRatio(c.x, c.y, r);
        ExpectCleared(r);
    }

    // 0.5, 1.9 and -0.5 cut to 0 or 1: the record is computed, but those rows count in no cell.
    Columns c = ColumnsOf(10, 5, 3, 12);
    c.x.push_back(0.5L);
    c.y.push_back(1.0L);
    c.x.push_back(1.0L);
    c.y.push_back(1.9L);
    c.x.push_back(-0.5L);
    c.y.push_back(0.0L);
    // The count has to grow from 30 to 33, or the three appended rows would lie past the length
    // and never be read.
    c.x[0] += 3;
    TOddsRatio r;
    OddsRatio(c.x, c.y, r);
    EXPECT_EQ(r.N00, 10);
    EXPECT_EQ(r.N01, 5);
    EXPECT_EQ(r.N10, 3);
    EXPECT_EQ(r.N11, 12);
    EXPECT_EQ(r.Ratio, 8.0L);
}

TEST(OddsRatio, LengthComesFromTheFirstColumn)
{
    // Rows beyond x[0] are ignored, also where the second column holds invalid values.
    std::vector<long double> x = {4, 0, 0, 1, 1, 1, 0};
    std::vector<long double> y = {99, 0, 1, 0, 1, 5, 5};
    TOddsRatio r;
    OddsRatio(x, y, r);
    // Only rows 1 to 4 count, one in each cell, which gives 1 * 1 / (1 * 1). The 99 in y[0] plays
    // no part.
    EXPECT_EQ(r.Ratio, 1.0L);
    // A first column longer than the second one reads past its end: a run error, not a guess.
    x[0] = 6;
    // y now ends at index 4 while x[0] asks for rows up to 6; x itself still has all of them.
    y.resize(5);
    EXPECT_THROW(OddsRatio(x, y, r), ERunError);
}

TEST(OddsRatio, PatternCodesOtherThanZeroAndOneCountNowhere)
{
    // The two patterns with foreign codes weigh 50 each, so counting either by mistake would be
    // obvious. Unlike an invalid value in a column, such a code drops its own pattern and leaves
    // the record computed: 6 * 4 / (3 * 2) = 4.
    auto patterns = PatternsOf({{4, 1, 1}, {6, 0, 0}, {2, 1, 0}, {3, 0, 1}, {50, 9, 1}, {50, 0, -2147483647}});
    TOddsRatio r;
    OddsRatioFromPatterns(*patterns, 1, 2, r);
    EXPECT_EQ(r.N00, 6);
    EXPECT_EQ(r.N01, 3);
    EXPECT_EQ(r.N10, 2);
    EXPECT_EQ(r.N11, 4);
    EXPECT_EQ(r.Ratio, 4.0L);
    EXPECT_THROW(OddsRatioFromPatterns(*patterns, 1, 51, r), ERunError);
}

TEST(ValueFrequencyTable, DistinctValuesInOrderOfFirstOccurrence)
{
    auto x = std::make_unique<TCaseVector>();
    auto t = std::make_unique<TValueFrequencyTable>();
    const long double values[] = {3, 1, 3, MissingValue, 1, 3};
    (*x)[0] = 6;
    // Moves the values up by one, since element 0 is the length. The table is laid out alike:
    // element 0 of Values and Freq holds the number of distinct values, and the missing marker
    // gets an entry like any other value.
    for (int i = 0; i < 6; ++i) (*x)[i + 1] = values[i];
    ValueFrequencyTable(*x, *t);
    EXPECT_EQ(t->Values[0], 3.0L);
    EXPECT_EQ(t->Freq[0], 3);
    EXPECT_EQ(t->Values[1], 3.0L);
    EXPECT_EQ(t->Values[2], 1.0L);
    EXPECT_EQ(t->Values[3], MissingValue);
    EXPECT_EQ(t->Freq[1], 3);
    EXPECT_EQ(t->Freq[2], 2);
    EXPECT_EQ(t->Freq[3], 1);
}

TEST(ValueFrequencyTable, FrequenciesSumToTheLengthAndAnEarlierTableLeavesNoTrace)
{
    auto x = std::make_unique<TCaseVector>();
    auto t = std::make_unique<TValueFrequencyTable>();
    // A first, longer table fills many entries.
    (*x)[0] = 5000;
    // The remainders start with 1 and reach 0 only at i = 7, so value 1 is entry 1 and value 0 is
    // entry 7.
    for (int i = 1; i <= 5000; ++i) (*x)[i] = i % 7;
    ValueFrequencyTable(*x, *t);
    EXPECT_EQ(t->Freq[0], 7);
    int sum = 0;
    for (int j = 1; j <= t->Freq[0]; ++j) sum += t->Freq[j];
    EXPECT_EQ(sum, 5000);
    EXPECT_EQ(t->Values[1], 1.0L);
    EXPECT_EQ(t->Values[7], 0.0L);

    // Then a short one: exact comparison, so -0.0 equals 0.0 while a near value is a value of its own.
    (*x)[0] = 4;
    (*x)[1] = 0.0L;
    (*x)[2] = -0.0L;
    (*x)[3] = 1.0L / 3.0L;
    (*x)[4] = 0.333333333333333333L;
    ValueFrequencyTable(*x, *t);
    // Four elements give three entries. The literal with 18 digits differs from 1/3 by about
    // 3e-19, so the last two stay apart only where long double is precise enough to tell them
    // apart.
    EXPECT_EQ(t->Freq[0], 3);
    EXPECT_EQ(t->Freq[1], 2);
    EXPECT_EQ(t->Freq[2], 1);
    EXPECT_EQ(t->Freq[3], 1);
}

TEST(ValueFrequencyTable, EmptyColumn)
{
    auto x = std::make_unique<TCaseVector>();
    auto t = std::make_unique<TValueFrequencyTable>();
    // The nines make sure that the zeros found below were written by the call.
    t->Values[0] = 9;
    t->Freq[0] = 9;
    (*x)[0] = 0;
    ValueFrequencyTable(*x, *t);
    EXPECT_EQ(t->Values[0], 0.0L);
    EXPECT_EQ(t->Freq[0], 0);
}

TEST(FlattenMatrix, ClassByClassItemsWithinAClass)
{
    auto s = std::make_unique<TLcaParameterSet>();
    s->Items = 3;
    s->Classes = 2;
    for (int g = 1; g <= 2; ++g)
        for (int i = 1; i <= 3; ++i) s->Param[g][i] = 10 * g + i;
    s->ParamVector[7] = -5;  // beyond Items * Classes: untouched
    FlattenMatrix(*s);
    EXPECT_EQ(s->ParamVector[0], 6.0L);
    const long double expected[] = {11, 12, 13, 21, 22, 23};
    // Class g, item i lands at (g - 1) * Items + i, for example class 2, item 1 at 1 * 3 + 1 = 4,
    // which holds 21.
    for (int e = 0; e < 6; ++e) EXPECT_EQ(s->ParamVector[e + 1], expected[e]) << e;
    EXPECT_EQ(s->ParamVector[7], -5.0L);

    // The largest solution fills exactly the 600 entries.
    s->Items = 50;
    s->Classes = 12;
    s->Param[12][50] = 0.25L;
    FlattenMatrix(*s);
    EXPECT_EQ(s->ParamVector[0], 600.0L);
    EXPECT_EQ(s->ParamVector[600], 0.25L);
}

TEST(ClearIntTriple, AllTwelveFlagsFalse)
{
    TLcaOptions o{true, true, true, true, true, true, true, true, true, true, true, true};
    EXPECT_TRUE(o.Recovery);
    ClearIntTriple(o);
    const unsigned char zero[sizeof(TLcaOptions)] = {};
    // Comparing the bytes covers all the flags at once, without naming them one by one.
    EXPECT_EQ(std::memcmp(&o, zero, sizeof o), 0);
}

TEST(ClearOddsRatio, SetsTheMissingMarkers)
{
    // Six different ordinary values, so a field that is not cleared is noticed.
    TOddsRatio r{1, 2, 3, 4, 5, 6};
    ClearOddsRatio(r);
    ExpectCleared(r);
}
