/*
 * Checks RunLRT, which compares the CML log-likelihood of a whole sample with the sum over two
 * groups. The usual path is Simulate or Load to fill the data, EstimateTotal for the reference in
 * slot 0, Split to assign group codes, then Run, which estimates slots 1 and 2, stores the
 * statistic and z-values in the record and writes a memo to out. The order matters, because
 * EstimateTotal puts the rows back into group 0. Numbers are held against tabulated results of two
 * independent programs, and the memo is checked line by line. Further tests cover identical
 * groups, a negative statistic, a failed group and the limits of the z store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kv_random.h"
#include "kv_text.h"
#include "record_fixture.h"
#include "rm_cml.h"
#include "rm_format.h"
#include "rm_lrt.h"
#include "rm_marginals.h"
#include "rm_split.h"

using namespace kv;

namespace {

// One split with its reference results. The name does double duty: it selects the split inside the
// oracle test and becomes part of the test's name. Field order must match the initializers in the
// included table.
struct OracleCase {
    const char* name;
    double lrErm;
    double lrPsychotools;
    int df;
    double wald;
    double L1;
    double L2;
    double L0;
};

const OracleCase OracleCases[] = {
#include "oracles/lrt_oracle.inc"
};

// Separates the sections of the model-test block, and is also its last line.
const std::string TestRule = "       -------------------------------------";

// Base for the tests here; out is a member, so a test starts with an empty memo, but a test that
// calls Run twice must clear it itself.
class Lrt_ : public kv::testing::BoundRecordFixture {
protected:
    MemoryTextPane out;  // the memo of the test
    TLrtSettings settings{};

    void SetUp() override
    {
        BoundRecordFixture::SetUp();
        d->MaxIterations = 750;
        // Far tighter than the 1e-6 allowed against the reference values, so that the stopping
        // point of the iteration does not show in the comparison.
        d->ConvergenceCriterion = 1e-11L;
        d->GammaPrecision = 0.01L;
        d->DoWle = false;
        // With 0 the memo includes Effect, Impact, the Wald line and the Wilson-Hilferty line;
        // tests of the shorter block set 3 instead.
        d->EditionNumber = 0;
    }

    // As oracles/lrt_erm.R: per row one uniform for the ability, then one per item; criterion
    // (v mod 3) + 1 in column k + 1, and item 1 harder by dif for the rows with criterion 3.
    void Simulate(std::uint32_t seed, std::int32_t n, const std::vector<double>& b, double dif)
    {
        const auto k = static_cast<std::int32_t>(b.size());
        SetRandSeed(seed);
        std::vector<std::vector<int>> rows;
        for (std::int32_t v = 1; v <= n; ++v) {
            // Abilities are uniform between -2.5 and 2.5. The draw must stay ahead of the item
            // draws of the same row: another order would use the generator differently and change
            // the data the reference results were computed from.
            const double theta = -2.5 + 5.0 * static_cast<double>(RandomUniform());
            std::vector<int> row;
            for (std::int32_t i = 1; i <= k; ++i) {
                const double bi = b[static_cast<std::size_t>(i - 1)] + (i == 1 && v % 3 + 1 == 3 ? dif : 0.0);
                // A 1 is drawn with Rasch probability 1 / (1 + exp(b - theta)). At theta 0 an item
                // with b = -1.2 is solved with probability 0.77; raised by dif = 0.8 to -0.4, it
                // drops to 0.60.
                row.push_back(static_cast<double>(RandomUniform()) < 1.0 / (1.0 + std::exp(bi - theta)) ? 1 : 0);
            }
            rows.push_back(row);
        }
        Load(rows);
        // For 500 rows this gives criterion 1 to 166 rows and criteria 2 and 3 to 167 rows each.
        for (std::int32_t v = 1; v <= n; ++v) d->Data[v][k + 1] = v % 3 + 1;
    }

    // Copies 0-based rows into the 1-based data matrix, whose row 0 holds the item count and the
    // number of rows per column. The rows must be non-empty and of equal length, since the first
    // one sets the item count. Column k + 1 is declared as a criterion, but its values are left to
    // the caller.
    void Load(const std::vector<std::vector<int>>& rows)
    {
        const auto n = static_cast<std::int32_t>(rows.size());
        const auto k = static_cast<std::int32_t>(rows[0].size());
        d->ItemCount = k;
        d->ObservationCount = n;
        d->CriterionCount = 1;
        d->Data[0][0] = k;
        for (std::int32_t i = 1; i <= k + 1; ++i) {
            d->Data[0][i] = n;
            d->ItemNames[i] = "I" + std::to_string(i);
        }
        d->ItemNames[k + 1] = "crit";
        for (std::int32_t v = 1; v <= n; ++v)
            for (std::int32_t i = 1; i <= k; ++i)
                d->Data[v][i] = rows[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(i - 1)];
    }

    // What the analysis driver does before its tests: all rows in group 0, marginals and CML of the
    // total sample.
    void EstimateTotal()
    {
        std::int32_t c1 = 0, c2 = 0;
        long double x1 = 0, x2 = 0;
        SplitForLRT(*d, SplitNone, false, 0.0L, c1, c2, x1, x2);
        ComputeMarginals(*d, 0);
        std::int32_t n = 0, it = 0;
        long double L = 0;
        d->CmlOk[0] = EstimateCML(*d, 0, 0, false, n, it, L);
        // A fatal assertion in a helper leaves only the helper, so after a failure here the
        // calling test still goes on.
        ASSERT_TRUE(d->CmlOk[0]);
    }

    // Assigns the groups and drops the counts and cut values SplitForLRT hands back. It belongs
    // after EstimateTotal, which would otherwise undo the split.
    void Split(TSplitMode mode, bool strict = false, long double cut = 0.0L)
    {
        std::int32_t c1 = 0, c2 = 0;
        long double x1 = 0, x2 = 0;
        SplitForLRT(*d, mode, strict, cut, c1, c2, x1, x2);
    }

    // testNo is also the column of LrtItemZ that receives the item z-values. The result is false
    // when a group cannot be estimated.
    bool Run(std::int32_t testNo, bool wald, const std::string& name = "median split")
    {
        return RunLRT(*d, testNo, 0, wald, settings, name, out);
    }

    // The lines of the memo from the one that equals `first` on.
    std::vector<std::string> From(const std::string& first) const
    {
        // The match is on the whole line and the first one counts. Without a match the result is
        // empty, so callers check the size before they index into it.
        const auto& lines = out.Lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == first) return {lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end()};
        return {};
    }

    std::string LineStarting(const std::string& prefix) const
    {
        // Returns the first line that begins with the prefix. The fallback text \"(none)\" is
        // itself used as an expected value where a line must be absent.
        for (const auto& line : out.Lines())
            if (line.rfind(prefix, 0) == 0) return line;
        return "(none)";
    }
};

// ---- against eRm and psychotools ---------------------------------------------------------------

class LrtOracle_ : public Lrt_, public ::testing::WithParamInterface<OracleCase> {};

// Compares numbers at 1e-6 and then the printed lines, so both the computation and the formatting
// are pinned. The Wald statistic is checked twice, in the memo and recomputed from the record.
TEST_P(LrtOracle_, StatisticAndWaldAgreeWithIndependentPrograms)
{
    const OracleCase& c = GetParam();
    // The two programs agree with each other first.
    ASSERT_NEAR(c.lrErm, c.lrPsychotools, 1e-7);
    // Guards the table itself: the statistic must be twice the gain in log-likelihood, 2 * (L1 +
    // L2 - L0), before anything is compared with it.
    ASSERT_NEAR(c.lrErm, 2 * (c.L1 + c.L2 - c.L0), 1e-7);

    Simulate(4711u, 500, {-1.2, -0.6, -0.1, 0.3, 0.7, 1.1}, 0.8);
    EstimateTotal();
    // The name decides which split runs. A case added to the table needs a branch here, or its
    // rows would stay in group 0 from EstimateTotal.
    const std::string name = c.name;
    if (name == "ScoreCut3Strict") Split(SplitByScore, true, 3.0L);
    if (name == "ScoreCut2") Split(SplitByScore, false, 2.0L);
    if (name == "Criterion") Split(7);
    if (name == "Random99") {
        // Simulate has already used up draws, so the generator is seeded again to make the split
        // depend on 99 alone.
        SetRandSeed(99u);
        Split(SplitRandom);
    }

    ASSERT_TRUE(Run(1, true));
    EXPECT_TRUE(d->CmlOk[1]);
    EXPECT_TRUE(d->CmlOk[2]);
    EXPECT_NEAR(static_cast<double>(d->LrtChiSquare), c.lrErm, 1e-6);
    EXPECT_NEAR(static_cast<double>(d->CmlLogLikByGroup[1]), c.L1, 1e-6);
    EXPECT_NEAR(static_cast<double>(d->CmlLogLikByGroup[2]), c.L2, 1e-6);
    EXPECT_EQ(LineStarting("                              df:"), "                              df: " + FormatInt(6, c.df));
    EXPECT_EQ(LineStarting("                  LRT Chi-Square:"),
              "                  LRT Chi-Square: " + FormatExt(c.lrErm, 10, 3));
    EXPECT_EQ(LineStarting("                 Wald Chi-Square:"),
              "                 Wald Chi-Square: " + FormatExt(c.wald, 10, 3));
    // Group slots 1 and 2 still hold the groups' estimates, so the statistic can be recomputed.
    EXPECT_NEAR(static_cast<double>(WaldStatistic(*d)), c.wald, 1e-6);
    EXPECT_EQ(d->WarningCount, 0);
    EXPECT_EQ(d->ErrorCount, 0);
}

// The case name becomes the test suffix, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Splits, LrtOracle_, ::testing::ValuesIn(OracleCases),
                         [](const ::testing::TestParamInfo<OracleCase>& p) { return std::string(p.param.name); });

// Rows outside both groups (criterion value 1) are left out of the reference log-likelihood as
// well; the total columns still show the whole sample.
TEST_F(Lrt_, RowsInNeitherGroupLeaveTheReferenceAndKeepTheTotalColumn)
{
    Simulate(4711u, 500, {-1.2, -0.6, -0.1, 0.3, 0.7, 1.1}, 0.8);
    EstimateTotal();
    // With six items the criterion is in column 7, the number passed here. Value 2 forms group 1
    // and value 3 group 2.
    Split(7);
    const long double totalL = d->CmlLogLikelihood;
    // Remembered so that the heading count below skips what the estimation of the total sample has
    // already listed.
    const std::int32_t listingLines = lst.LineCount();
    ASSERT_TRUE(Run(1, false, "crit"));
    // Taken by position; the assertion on the name catches a reordered table before its numbers
    // are used.
    const OracleCase& c = OracleCases[2];
    ASSERT_EQ(std::string(c.name), "Criterion");
    EXPECT_NEAR(static_cast<double>(d->LrtChiSquare), c.lrErm, 1e-6);
    // A log-likelihood over 500 rows is much lower than one over 334, so using it as the reference
    // would inflate the statistic.
    EXPECT_GT(2 * (d->CmlLogLikByGroup[1] + d->CmlLogLikByGroup[2] - totalL), 100.0L);  // what the total would give
    const std::string note = LineStarting("       * NOTE:");
    const std::string head = "       * NOTE: 166 observation(s) in neither group: the LRT compares with log.L. ";
    const std::string tail = " of the 334 observations of both groups.";
    // Keeps the subtraction of lengths below from wrapping around when the note is missing or
    // shorter than expected.
    ASSERT_GT(note.size(), head.size() + tail.size());
    EXPECT_EQ(note.substr(0, head.size()), head);
    EXPECT_EQ(note.substr(note.size() - tail.size()), tail);
    EXPECT_NEAR(static_cast<double>(ParseFloat(note.substr(head.size(), note.size() - head.size() - tail.size()))), c.L0,
                1e-6);
    // Item 1: 330 of the 500 rows answered 1; the percentage is relative to the 334 of the groups.
    EXPECT_EQ(LineStarting("           1").substr(0, 28), "           1     330    98.8");
    EXPECT_EQ(LineStarting("       Total  "), "       Total     334                     167                     167");
    // The listing of the record gets the two group estimations only, not the reference's.
    EXPECT_EQ(d->CmlLogLikelihood, totalL);
    std::int32_t headings = 0;
    for (std::int32_t l = listingLines; l < lst.LineCount(); ++l) headings += lst.Line(l).find("> CML") != std::string::npos;
    EXPECT_EQ(headings, 2);
    for (std::int32_t v = 1; v <= 500; ++v) ASSERT_EQ(d->GroupCode[v], v % 3 + 1 == 2 ? 1 : v % 3 + 1 == 3 ? 2 : 0);
    // Item 1 is harder for group 2 (criterion 3): its z is negative, as the difference of the
    // difficulties.
    EXPECT_LT(d->LrtItemZ[1][1], -2.0L);
    EXPECT_LT(d->CmlSigma[1][1], d->CmlSigma[1][2]);
}

// ---- the model-test block ----------------------------------------------------------------------

TEST_F(Lrt_, ModelTestBlockHasNineLinesOutsideDeveloperMode)
{
    Simulate(4711u, 500, {-1.2, -0.6, -0.1, 0.3, 0.7, 1.1}, 0.8);
    // Switches off the extra lines, so that the block shrinks to nine. Six items give 5 degrees of
    // freedom, and 8.185 stays below the critical 11.071, which is why Sign. shows a dash.
    d->EditionNumber = 3;
    EstimateTotal();
    Split(SplitByScore, true, 3.0L);
    ASSERT_TRUE(Run(1, true));  // the Wald flag alone does not show the Wald line
    const std::vector<std::string> expected = {
        "       Model tests (median split)",
        TestRule,
        "                  LRT Chi-Square:      8.185",
        "                              df:      5",
        "              crit. Chi-Sq. (5%):     11.071",  // 11.0705 in the table
        TestRule,
        "                           Sign.:          -",
        "                               p:      0.146",
        TestRule};
    EXPECT_EQ(From("       Model tests (median split)"), expected);
    const auto& lines = out.Lines();
    // The block is the last nine lines of the memo, so the tenth and eleventh from the end are the
    // two blank lines before it and the twelfth is the closing rule of the table.
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[lines.size() - 10], "");
    EXPECT_EQ(lines[lines.size() - 11], "");
    EXPECT_EQ(lines[lines.size() - 12], "       ------- ---------------------   ---------------------   ---------------------");
}

TEST_F(Lrt_, DeveloperModeAddsEffectImpactWaldAndWilsonHilferty)
{
    Simulate(4711u, 500, {-1.2, -0.6, -0.1, 0.3, 0.7, 1.1}, 0.8);
    EstimateTotal();
    Split(7);
    ASSERT_TRUE(Run(2, true, "crit"));
    const std::vector<std::string> block = From("       Model tests (crit)");
    ASSERT_EQ(block.size(), 14u);
    EXPECT_EQ(block[1], TestRule);
    EXPECT_EQ(block[2].substr(0, 34), "                          Effect: ");
    EXPECT_EQ(block[3].substr(0, 34), "                          Impact: ");
    EXPECT_EQ(block[5], "                  LRT Chi-Square:     17.813");
    EXPECT_EQ(block[6], "                 Wald Chi-Square:     17.199");
    EXPECT_EQ(block[9], TestRule);
    // 17.813 lies above the critical 11.071 for 5 degrees of freedom, hence the star.
    EXPECT_EQ(block[10], "                           Sign.:          *");
    EXPECT_EQ(block[11], "                               p:      0.003");
    // The cube-root approximation can be checked by hand: 17.813 / 5 is 3.5626 with cube root
    // 1.5273; minus 1 - 2/45 = 0.9556 this leaves 0.5717, and divided by sqrt(2/45) = 0.2108 it
    // gives 2.712.
    EXPECT_EQ(block[12], "        Wilson-Hilferty z-approx:      2.712");
    EXPECT_EQ(block[13], TestRule);
    EXPECT_GT(log.LineCount(), 0);  // the Wald matrices

    // Needed because both search helpers return the first match and would otherwise find the Wald
    // line of the first run.
    out.Clear();
    Split(7);
    ASSERT_TRUE(Run(2, false, "crit"));
    EXPECT_EQ(From("       Model tests (crit)").size(), 13u);
    EXPECT_EQ(LineStarting("                 Wald"), "(none)");
}

// Two groups holding the same rows: every estimate equals the total's, and the statistic is 0.
TEST_F(Lrt_, IdenticalGroupsGiveZeroEverywhere)
{
    std::vector<std::vector<int>> rows = {{1, 0, 0, 1}, {1, 1, 0, 0}, {0, 1, 1, 0}, {1, 1, 1, 0}, {1, 0, 1, 1},
                                          {0, 0, 1, 0}, {1, 1, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
    const std::vector<std::vector<int>> half = rows;
    rows.insert(rows.end(), half.begin(), half.end());
    Load(rows);
    EstimateTotal();
    for (std::int32_t v = 1; v <= 20; ++v) d->GroupCode[v] = v <= 10 ? 1 : 2;
    // The codes were set by hand just above, and this mode keeps them as they are.
    Split(SplitPreset);
    ASSERT_TRUE(Run(3, true, "halves"));
    // Compared without tolerance: doubling the same ten rows must not change the estimates or
    // leave a rounding remainder in the statistic.
    EXPECT_EQ(d->LrtChiSquare, 0.0L);
    for (std::int32_t i = 1; i <= 4; ++i) EXPECT_EQ(d->LrtItemZ[i][3], 0.0L);
    EXPECT_EQ(LineStarting("                          Effect:"), "                          Effect:      0.000");
    EXPECT_EQ(LineStarting("                          Impact:"), "                          Impact:      0.000");
    EXPECT_EQ(LineStarting("                  LRT Chi-Square:"), "                  LRT Chi-Square:      0.000");
    EXPECT_EQ(LineStarting("                 Wald Chi-Square:"), "                 Wald Chi-Square:      0.000");
    EXPECT_EQ(LineStarting("                               p:"), "                               p:      1.000");
    // Item rows: the same estimate in all three columns, z 0, the name last.
    const std::vector<std::string> table = From("       Frequencies and estimates");
    ASSERT_GE(table.size(), 11u);
    for (std::int32_t i = 1; i <= 4; ++i) {
        // Six lines come before the first item, so item 1 is at index 6.
        const std::string& row = table[static_cast<std::size_t>(5 + i)];
        // A row is 12 characters of item number, three blocks of 24 for total, group 1 and group
        // 2, then z and name. Inside a block the count, percentage and estimate take 8 characters
        // each, so the estimates start at 28, 52 and 76 and the z part at 84.
        ASSERT_EQ(row.size(), 12u + 3 * 24 + 5 + 8 + 5 + 2) << row;
        EXPECT_EQ(row.substr(0, 12), "          " + FormatInt(2, i));
        EXPECT_EQ(row.substr(28, 8), row.substr(52, 8));
        EXPECT_EQ(row.substr(28, 8), row.substr(76, 8));
        EXPECT_EQ(row.substr(84), "        0.000     I" + std::to_string(i));
        // Twice the count over twice the rows: the same percentage in all three columns.
        EXPECT_EQ(row.substr(20, 8), row.substr(44, 8));
        EXPECT_EQ(row.substr(20, 8), row.substr(68, 8));
    }
    // Score rows 0..k; the outer scores have no estimate.
    const std::vector<std::string> scores = From("       Score       n       %    Est.       n       %    Est.       n       %    Est.         Diff");
    ASSERT_GE(scores.size(), 12u);
    // Index 2 is score 0, after the heading and its rule. None of the ten rows has score 0, so the
    // count is 0 and the percentage 0.0, but the estimate is a dot.
    EXPECT_EQ(scores[2].substr(12, 24), "       0     0.0       .");
    EXPECT_EQ(scores[2].substr(scores[2].size() - 13), "            .");
    // Indexes 3 to 5 are scores 1 to 3, which have estimates in both groups, so their difference
    // prints as 0.000 and not as a dot.
    for (std::size_t r = 3; r <= 5; ++r) EXPECT_EQ(scores[r].substr(scores[r].size() - 13), "        0.000");
    EXPECT_EQ(scores[7], "       ------- ---------------------   ---------------------   ---------------------   --------------");
    EXPECT_EQ(scores[8], "       Total      20   100.0              10   100.0              10   100.0");
}

TEST_F(Lrt_, NegativeStatisticIsWarnedAndMissing)
{
    Simulate(4711u, 500, {-1.2, -0.6, -0.1, 0.3, 0.7, 1.1}, 0.8);
    d->EditionNumber = 3;
    EstimateTotal();
    Split(SplitByScore, true, 3.0L);
    // The score split leaves no row out, so the reference comes straight from the record. Raising
    // it by 10 lowers the statistic by 20, from 8.185 to -11.815.
    d->CmlLogLikelihood += 10;  // a reference above the groups' sum
    // A negative statistic is not a failure of the run: the call still succeeds, with one warning,
    // and the memo shows a question mark for the significance and a dot for p.
    ASSERT_TRUE(Run(1, false));
    EXPECT_EQ(d->LrtChiSquare, MissingValue);
    EXPECT_EQ(d->WarningCount, 1);
    const std::vector<std::string> warning = From("       ** WARNING: Total log-likelihood exceeds sum of subgroup log-likelihoods:");
    ASSERT_GE(warning.size(), 4u);
    EXPECT_EQ(warning[1], "                   A negative chisquare value would result: " + FormatExt(8.184848062731L - 20, 10, 6));
    EXPECT_EQ(warning[2], "                   The result has been set to missing.");
    EXPECT_EQ(warning[3], "");
    EXPECT_EQ(LineStarting("                  LRT Chi-Square:"), "                  LRT Chi-Square:          .");
    EXPECT_EQ(LineStarting("                           Sign.:"), "                           Sign.:          ?");
    EXPECT_EQ(LineStarting("                               p:"), "                               p:          .");
}

// With no answer of 1 to item 1, group 2 has no finite CML estimate for it, while the total sample
// and group 1 both have such answers.
TEST_F(Lrt_, FailedGroupEstimationListsNothing)
{
    // Nobody in group 2 answers item 1.
    Load({{1, 0, 1}, {0, 1, 1}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}});
    EstimateTotal();
    for (std::int32_t v = 1; v <= 8; ++v) d->GroupCode[v] = v <= 4 ? 1 : 2;
    // Leftovers of a supposed earlier test: the statistic must be reset to missing, so that it
    // cannot pass for a result of this run, but the stored z-value in column 4 must survive.
    d->LrtChiSquare = 5;
    d->LrtItemZ[1][4] = 9;
    EXPECT_FALSE(Run(4, true));
    EXPECT_TRUE(d->CmlOk[1]);
    EXPECT_FALSE(d->CmlOk[2]);
    EXPECT_EQ(out.LineCount(), 0);
    EXPECT_EQ(d->LrtChiSquare, MissingValue);
    EXPECT_EQ(d->LrtItemZ[1][4], 9.0L);
}

TEST_F(Lrt_, TestNumbersBeyondTheZStoreAreNotedNotFatal)
{
    Simulate(4711u, 200, {-1.0, 0.0, 1.0}, 0.0);
    EstimateTotal();
    // 100 is the last column of the z store and 101 the first number beyond it. Both runs must
    // succeed and report 2 degrees of freedom; only the second adds the note. Seeding inside the
    // loop gives both the same split.
    for (const std::int32_t t : {100, 101}) {
        out.Clear();
        SetRandSeed(5u);
        Split(SplitRandom);
        ASSERT_TRUE(Run(t, false, "Random 1"));
        const bool kept = t <= 100;
        EXPECT_EQ(LineStarting("       * NOTE: The z-values"),
                  kept ? "(none)" : "       * NOTE: The z-values of test 101 are not kept (room for tests 0 to 100).");
        if (kept) {
            // A value other than zero shows that the last column was really written.
            EXPECT_NE(d->LrtItemZ[2][100], 0.0L);
        }
        EXPECT_EQ(LineStarting("                              df:"), "                              df:      2");
    }
}

// Two items leave a single free difficulty, so the Wald part works with its smallest possible
// size; 3.841 is the 5% point for one degree of freedom.
TEST_F(Lrt_, TwoItemsGiveOneDegreeOfFreedom)
{
    Simulate(4711u, 300, {-0.5, 0.5}, 0.0);
    EstimateTotal();
    SetRandSeed(3u);
    Split(SplitRandom);
    ASSERT_TRUE(Run(1, true));
    EXPECT_EQ(LineStarting("                              df:"), "                              df:      1");
    EXPECT_EQ(LineStarting("              crit. Chi-Sq. (5%):"), "              crit. Chi-Sq. (5%):      3.841");
}

}  // namespace
