/*
 * Tests how SplitForLRT divides the observations into groups 1 and 2 for each split mode, and
 * which outputs each mode leaves alone. Load builds rows with chosen raw scores and one criterion
 * column, Split makes the call, and Codes reads back the group of each row. Counters and values
 * start from odd numbers, so an unwanted write is visible. Load has to come first, since it
 * computes the marginals and places the sentinel codes that Split checks after every call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kv_random.h"
#include "kv_text.h"
#include "record_fixture.h"
#include "rm_marginals.h"
#include "rm_split.h"

using namespace kv;

namespace {

using kv::testing::M;

class Split_ : public kv::testing::BoundRecordFixture {
protected:
    // What the counters and values hold before a call, so that a rule that must not write them
    // shows it.
    std::int32_t n1 = -7;
    std::int32_t n2 = -8;
    // Only the criterion split reports values through these two; the score split must leave them
    // as they are.
    long double v1 = 91.0L;
    long double v2 = 92.0L;

    // k items answered so that row v has raw score scores[v-1]; one criterion column (k + 1).
    void Load(std::int32_t k, const std::vector<std::int32_t>& scores, const std::vector<long double>& criterion = {})
    {
        d->ItemCount = k;
        d->CriterionCount = 1;
        d->ObservationCount = static_cast<std::int32_t>(scores.size());
        for (std::size_t v = 0; v < scores.size(); ++v) {
            const auto row = static_cast<std::int64_t>(v + 1);
            // Answers the first scores[v] items with 1 and the rest with 0, so score 2 on 4 items
            // gives 1 1 0 0. A score must not exceed k, or the row ends up with score k.
            for (std::int32_t i = 1; i <= k; ++i) d->Data[row][i] = i <= scores[v] ? 1 : 0;
            // The criterion list is either empty, which gives 0 for all rows, or at least as long
            // as the scores.
            d->Data[row][k + 1] = criterion.empty() ? 0.0L : criterion[v];
            d->GroupCode[row] = 0;
        }
        d->ItemNames[k + 1] = "crit";
        ComputeMarginals(*d, 0);
        // Sentinels beside the rows: a rule must never write them.
        d->GroupCode[0] = 55;
        d->GroupCode[d->ObservationCount + 1] = 66;
    }

    // The codes of rows 1 to N only; the sentinels are left out.
    std::vector<std::int32_t> Codes() const
    {
        std::vector<std::int32_t> c;
        for (std::int32_t v = 1; v <= d->ObservationCount; ++v) c.push_back(d->GroupCode[v]);
        return c;
    }

    // Calls the split and then verifies the sentinels, so each test that goes through here also
    // proves that rows 0 and N + 1 were not touched.
    void Split(TSplitMode mode, bool strict = false, long double cut = 0.0L)
    {
        SplitForLRT(*d, mode, strict, cut, n1, n2, v1, v2);
        EXPECT_EQ(d->GroupCode[0], 55);
        EXPECT_EQ(d->GroupCode[d->ObservationCount + 1], 66);
    }
};

// ---- raw score ---------------------------------------------------------------------------------

struct ScoreCase {
    long double cut;
    bool strict;
    std::vector<std::int32_t> codes;  // of the scores 0, 2, 3, 3, 4, 6
};

// Without strict, group 2 takes the scores at or above the cut; with strict, only those above it.
class SplitByScore_ : public Split_, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(SplitByScore_, PlacesEachScoreByTheCutAndCountsBothGroups)
{
    const ScoreCase& c = GetParam();
    Load(6, {0, 2, 3, 3, 4, 6});
    Split(SplitByScore, c.strict, c.cut);
    EXPECT_EQ(Codes(), c.codes);
    std::int32_t ones = 0;
    for (std::int32_t code : c.codes) ones += code == 1;
    EXPECT_EQ(n1, ones);
    // Every row falls into one of the groups here, so the second count is the remainder of the 6
    // rows.
    EXPECT_EQ(n2, 6 - ones);
    EXPECT_EQ(v1, 91.0L);
    EXPECT_EQ(v2, 92.0L);
    EXPECT_EQ(lst.LineCount(), 0);
}

// A cut of 3.5 equals no score, so strict makes no difference there. The cuts 0 and 6 leave a
// group empty or nearly so: at 0 without strict all six rows go up and n1 is 0, at 6 with strict
// n2 is 0.
INSTANTIATE_TEST_SUITE_P(Cuts, SplitByScore_,
                         ::testing::Values(ScoreCase{3.0L, false, {1, 1, 2, 2, 2, 2}},  // a score at the cut goes up
                                           ScoreCase{3.0L, true, {1, 1, 1, 1, 2, 2}},   // ... or stays low when strict
                                           ScoreCase{3.5L, false, {1, 1, 1, 1, 2, 2}},
                                           ScoreCase{3.5L, true, {1, 1, 1, 1, 2, 2}},
                                           ScoreCase{0.0L, false, {2, 2, 2, 2, 2, 2}},
                                           ScoreCase{0.0L, true, {1, 2, 2, 2, 2, 2}},
                                           ScoreCase{6.0L, true, {1, 1, 1, 1, 1, 1}}));

TEST_F(Split_, ScoreSplitLeavesRowsThatTheMarginalsDidNotCount)
{
    Load(4, {1, 3, 2, 4});
    // Set after Load, whose marginals count the row. Its score of 3 would put it in group 2 at a
    // cut of 2; left out, it keeps code 0 and enters neither count, so the counts add up to 3 for
    // 4 rows.
    d->InGroup[2] = false;
    d->GroupCode[2] = 0;
    Split(SplitByScore, false, 2.0L);
    EXPECT_EQ(Codes(), (std::vector<std::int32_t>{1, 0, 2, 2}));
    EXPECT_EQ(n1, 1);
    EXPECT_EQ(n2, 2);
}

// ---- external criterion ------------------------------------------------------------------------

struct CriterionCase {
    const char* name;
    std::vector<long double> values;
    std::vector<std::int32_t> codes;
    long double value1;
    long double value2;
    std::int32_t count1;
    std::int32_t count2;
    bool note;  // fewer than two present values
};

// Groups follow the order in which values first appear, not their size: in 0, 0, -1, 0 the value 0
// makes group 1 and -1 group 2.
class SplitByCriterion_ : public Split_, public ::testing::WithParamInterface<CriterionCase> {};

TEST_P(SplitByCriterion_, GroupsTheFirstTwoPresentValues)
{
    const CriterionCase& c = GetParam();
    Load(3, std::vector<std::int32_t>(c.values.size(), 1), c.values);
    d->GroupCode[2] = 9;  // every row is written, whatever it held
    // With 3 items, mode 4 is the column of the criterion, k + 1.
    Split(4);
    EXPECT_EQ(Codes(), c.codes);
    EXPECT_EQ(v1, c.value1);
    EXPECT_EQ(v2, c.value2);
    EXPECT_EQ(n1, c.count1);
    EXPECT_EQ(n2, c.count2);
    if (c.note) {
        ASSERT_EQ(lst.LineCount(), 1);
        EXPECT_EQ(lst.Line(0), "       * NOTE: Criterion crit has fewer than two valid values.");
    } else {
        EXPECT_EQ(lst.LineCount(), 0);
    }
    EXPECT_EQ(d->InternalErrorCount, 0);
}

// When only one value is present, both group values are equal and its rows match both: they end
// with code 2 and are counted twice, so 4, M, 4, M gives counts 2 and 2 from two rows.
INSTANTIATE_TEST_SUITE_P(
    Values, SplitByCriterion_,
    ::testing::Values(
        CriterionCase{"ThirdValueInNoGroup", {1, 2, 3, 2, 1, 3}, {1, 2, 0, 2, 1, 0}, 1, 2, 2, 2, false},
        CriterionCase{"MissingRowsInNoGroup", {M, 5, M, 7.25L, 5, M}, {0, 1, 0, 2, 1, 0}, 5, 7.25L, 2, 1, false},
        // A value below the marker is missing as well, and compares with nothing.
        CriterionCase{"BelowMarkerIsMissing", {-3e9L, 0, 1, -3e9L}, {0, 1, 2, 0}, 0, 1, 1, 1, false},
        CriterionCase{"ZeroIsAValue", {0, 0, -1, 0}, {1, 1, 2, 1}, 0, -1, 3, 1, false},
        // One present value: both groups are that value's rows (the caller sees equal values).
        CriterionCase{"OneValueLastPresent", {M, 4, 4}, {0, 2, 2}, 4, 4, 2, 2, true},
        // ... also when the last row is missing: the missing rows must not become group 2.
        CriterionCase{"OneValueLastMissing", {4, M, 4, M}, {2, 0, 2, 0}, 4, 4, 2, 2, true},
        CriterionCase{"AllMissing", {M, M, M}, {2, 2, 2}, M, M, 3, 3, true}),
    [](const ::testing::TestParamInfo<CriterionCase>& p) { return std::string(p.param.name); });

// With no rows there is no note either, although fewer than two values were found.
TEST_F(Split_, CriterionWithoutRowsWritesOnlyTheCounters)
{
    Load(3, {});
    Split(4);
    EXPECT_EQ(n1, 0);
    EXPECT_EQ(n2, 0);
    EXPECT_EQ(v1, 91.0L);
    EXPECT_EQ(v2, 92.0L);
    EXPECT_EQ(lst.LineCount(), 0);
}

// ---- random, true ability, preset, none ----------------------------------------------------------

TEST_F(Split_, RandomSplitDrawsOneUniformPerRowInRowOrder)
{
    Load(2, std::vector<std::int32_t>(24, 1));
    SetRandSeed(20261212u);
    Split(SplitRandom);
    // The sequence seed := seed * 134775813 + 1 (mod 2^32) from 20261212, computed outside the
    // program: below 2^31 gives group 1.
    EXPECT_EQ(Codes(), (std::vector<std::int32_t>{2, 2, 1, 2, 1, 2, 1, 1, 2, 2, 2, 1, 2, 1, 2, 1, 1, 2, 2, 1, 1, 2, 1, 2}));
    // Repeats the 24 steps independently; unsigned 32-bit arithmetic wraps around and so supplies
    // the modulus. An extra or a skipped draw would leave the generator at a different seed.
    std::uint32_t seed = 20261212u;
    for (int v = 0; v < 24; ++v) seed = seed * 134775813u + 1u;
    EXPECT_EQ(GetRandSeed(), seed);  // exactly N draws
    // This mode assigns codes without counting them.
    EXPECT_EQ(n1, -7);
    EXPECT_EQ(n2, -8);

    const std::vector<std::int32_t> first = Codes();
    // The same seed must give the same groups even though the rows now hold codes from the first
    // split.
    SetRandSeed(20261212u);
    Split(SplitRandom);
    EXPECT_EQ(Codes(), first);
}

// The boundary is exactly 0 with no tolerance: 1e-30 goes to group 2 and -1e-30 to group 1.
TEST_F(Split_, TrueAbilityGoesUpFromZero)
{
    Load(2, {1, 1, 1, 1});
    const long double ability[] = {-0.5L, 0.0L, 1e-30L, -1e-30L};
    for (int v = 0; v < 4; ++v) d->SimTrueAbility[v + 1] = ability[v];
    Split(SplitByTrueAbility);
    EXPECT_EQ(Codes(), (std::vector<std::int32_t>{1, 2, 2, 1}));
    EXPECT_EQ(n1, -7);
}

TEST_F(Split_, PresetKeepsTheCodesAndNoneClearsThem)
{
    Load(2, {0, 1, 2});
    for (const TSplitMode mode : {SplitPreset, SplitPresetAlias}) {
        // The pattern 2 1 2 does not rise with the scores 0, 1, 2, so no split by score could
        // produce it by chance.
        d->GroupCode[1] = 2;
        d->GroupCode[2] = 1;
        d->GroupCode[3] = 2;
        Split(mode);
        EXPECT_EQ(Codes(), (std::vector<std::int32_t>{2, 1, 2}));
    }
    Split(SplitNone);
    EXPECT_EQ(Codes(), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(lst.LineCount(), 0);
}

TEST_F(Split_, ItemColumnsAndUnknownModesAreInternalErrors)
{
    Load(10, {1, 2});
    d->GroupCode[1] = 1;
    d->GroupCode[2] = 2;
    // With 10 items, modes 1, 3 and 10 name item columns, 10 being the last before the criterion;
    // -6 is no mode at all. Each is refused with one message and leaves codes and counters
    // unchanged.
    for (const TSplitMode mode : {3, 1, 10, -6}) {
        lst.Clear();
        Split(mode);
        ASSERT_EQ(lst.LineCount(), 1);
        EXPECT_EQ(lst.Line(0), " *** Internal ERROR: split by item " + std::to_string(mode) + " requested. ");
    }
    EXPECT_EQ(d->InternalErrorCount, 4);
    EXPECT_EQ(Codes(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(n1, -7);
}

}  // namespace
