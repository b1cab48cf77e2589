/*
 * Checks the measures and tables that compare estimated latent classes with the true classes of
 * simulated data, mostly through the listed text. MakeSet turns literal profiles into parameter
 * sets, SetClasses writes predicted and true classes into the record d, and the calls under test
 * list into lst, which ExpectListing or single line checks then read. Classes, items and persons
 * are numbered from 1, with element 0 of a class vector holding its count, while listing lines are
 * numbered from 0. Tests that loop over cases clear lst first, because lines left from an earlier
 * case would shift the positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "rasch_fixture.h"
#include "rm_format.h"
#include "rm_lca_recovery.h"

using namespace kv;
using kv::testing::RecordFixture;

namespace {

using TLines = std::vector<std::string>;

// The item count comes from the first profile, so there must be at least one profile and the
// others must be as long as the first. Only the item probabilities are written; column 0, the
// class size, is left as it is in a new set. A set passed as *MakeSet(...) lives until the end of
// that statement, long enough for the call that reads it.
std::unique_ptr<TLcaParameterSet> MakeSet(const std::vector<std::vector<long double>>& profiles)
{
    auto s = std::make_unique<TLcaParameterSet>();
    s->Classes = static_cast<std::int32_t>(profiles.size());
    s->Items = static_cast<std::int32_t>(profiles[0].size());
    for (std::int32_t g = 1; g <= s->Classes; ++g)
        for (std::int32_t i = 1; i <= s->Items; ++i)
            s->Param[g][i] = profiles[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(i - 1)];
    return s;
}

// The fixture of oracles/lca_recovery.R: three true classes (one true probability of 0) and a
// two-class estimate.
const std::vector<std::vector<long double>> kTrue = {
    {0.9L, 0.8L, 0.7L, 0.6L}, {0.1L, 0.2L, 0.3L, 0.0L}, {0.5L, 0.9L, 0.1L, 0.5L}};
// Estimated class 1 lies close to true class 1 (differences 0.05, 0.05, 0.02, 0.05) and class 2
// close to true class 2, so both matches are plain in the tables below.
const std::vector<std::vector<long double>> kEstimate = {{0.85L, 0.75L, 0.72L, 0.55L}, {0.15L, 0.25L, 0.2L, 0.1L}};
// Persons are paired by position with kTrueClass. Predicted class 1 meets true class 1 three times
// (persons 1, 2 and 7) and true class 3 twice (5 and 10), which gives the row 3, 0, 2 of the
// crosstab.
const std::vector<std::int32_t> kPredicted = {1, 1, 2, 2, 1, 2, 1, 2, 2, 1};
const std::vector<std::int32_t> kTrueClass = {1, 1, 2, 2, 3, 3, 1, 2, 1, 3};

struct LcaRecovery : public RecordFixture {
    // Each vector gets its own count, so a test can store vectors of unequal length. A shorter
    // vector leaves older elements standing behind it; only the count in element 0 says where the
    // valid ones end.
    void SetClasses(const std::vector<std::int32_t>& predicted, const std::vector<std::int32_t>& trueClass)
    {
        d->GroupCode[0] = static_cast<std::int32_t>(predicted.size());
        d->LcaTrueClass[0] = static_cast<std::int32_t>(trueClass.size());
        for (std::size_t v = 0; v < predicted.size(); ++v) d->GroupCode[static_cast<std::int64_t>(v) + 1] = predicted[v];
        for (std::size_t v = 0; v < trueClass.size(); ++v) d->LcaTrueClass[static_cast<std::int64_t>(v) + 1] = trueClass[v];
    }
    // The common lines are compared before the line counts, so a listing with a line too many or
    // too few still reports the first place where it departs from the expected text.
    void ExpectListing(const TLines& expected)
    {
        const auto& got = lst.Lines();
        for (std::size_t n = 0; n < std::min(got.size(), expected.size()); ++n)
            EXPECT_EQ(got[n], expected[n]) << "line " << n;
        EXPECT_EQ(got.size(), expected.size());
    }
};

TEST_F(LcaRecovery, ThreeTrueClassesAgainstTwoEstimated)
{
    SetClasses(kPredicted, kTrueClass);
    // Mink r is the r-th root of the summed absolute differences to the power r. For Est 1 against
    // True 1, Mink 1 is 0.05 + 0.05 + 0.02 + 0.05 = 0.17 and Mink 2 is the root of 0.0079, 0.0889.
    // The Null column measures against a constant 0.5: 0.35 + 0.25 + 0.22 + 0.05 = 0.87.
    LCARecoveryTable(*d, *MakeSet(kTrue), *MakeSet(kEstimate));
    const std::string dashes30(30, '-');
    const std::string rule = "         --------------- ---------- " + dashes30 + " ----------";
    const std::string s = "         ----------" + std::string(40, '-');
    // K-L-D sums p ln(p / q) over the items without a term for 1 - p, so it can be negative. In
    // the Est rows p is the column's profile: 0.5 ln(0.5 / 0.85) and the three like terms give
    // -0.6980 for Null. In the Null row p is the constant 0.5 instead. True 2 has a probability of
    // 0 and shows a dot both ways. The later Corr table is turned round, with true classes as rows
    // and estimated classes as columns.
    ExpectListing({
        "",
        "         Class   Measure       Null     True 1    True 2    True 3      Total",
        rule,
        "         Est 1    Mink 1     0.8700     0.1700    2.2700    1.1700",
        "                  Mink 2     0.4857     0.0889    1.1593    0.7293",
        "                  Mink 3     0.4107     0.0726    0.9393    0.6579",
        "                  Mink 4     0.3819     0.0659    0.8535    0.6357",
        "                   K-L-D    -0.6980     0.1356         .   -0.3463",
        "                    Corr          *     0.9626    0.4244    0.0982",
        "         --------------- ---------- " + dashes30,
        "         Est 2    Mink 1     1.3000     2.3000    0.3000    1.5000          .",
        "                  Mink 2     0.6595     1.1683    0.1581    0.8456          .",
        "                  Mink 3     0.5307     0.9429    0.1310    0.7259          .",
        "                  Mink 4     0.4789     0.8544    0.1207    0.6843          .",
        "                   K-L-D     2.2114     4.4951         .    2.4902          .",
        "                    Corr          *     0.4000    0.8000    0.3162          .",
        rule,
        "         Null     Mink 1          *     1.0000    1.4000    0.8000          .",
        "                  Mink 2          *     0.5477    0.7348    0.5657          .",
        "                  Mink 3          *     0.4642    0.6073    0.5040          .",
        "                  Mink 4          *     0.4338    0.5592    0.4757          .",
        "                   K-L-D          *    -0.7883         .    0.5108          .",
        "                    Corr          *          .         .         .          .",
        rule,
        "         * Correlation not applicable: Null-model has constant parameters.",
        "",
        "",
        "         Corr          1         2",
        "         -----" + std::string(20, '-'),
        "             1    0.9626    0.4000",
        "             2    0.4244    0.8000",
        "             3    0.0982    0.3162",
        "           " + std::string(20, '-'),
        "",
        "",
        "                        true class membership",
        "         pred.class         1         2         3     Total",
        s,
        "          1       n         3         0         2         5",
        "              row %     60.00      0.00     40.00       100",
        "              col %     75.00      0.00     66.67     50.00",
        "          2       n         1         3         1         5",
        "              row %     20.00     60.00     20.00       100",
        "              col %     25.00    100.00     33.33     50.00",
        s,
        "              Total         4         3         3        10",
        "              row %     40.00     30.00     30.00       100",
    });
    // Undefined measures are shown as dots in the table and do not count as warnings.
    EXPECT_EQ(d->WarningCount, 0);
}

TEST_F(LcaRecovery, OverallCorrelationPairsClassesInTheirOrder)
{
    // Two true classes (the first two of the fixture); the same estimate in both orders.
    const std::vector<std::vector<long double>> two = {kTrue[0], kTrue[1]};
    struct TCase {
        std::vector<std::vector<long double>> estimate;
        std::string total;
    };
    // The overall correlation pools all eight pairs of probabilities, class 1 with class 1 and
    // class 2 with class 2. Swapping the estimated classes leaves the values alone but changes the
    // partners, which turns 0.9845 into -0.8514: classes are not matched by likeness first.
    const TCase cases[] = {{kEstimate, "    0.9845"}, {{kEstimate[1], kEstimate[0]}, "   -0.8514"}};
    for (const auto& c : cases) {
        lst.Clear();
        LCARecoveryTable(*d, *MakeSet(two), *MakeSet(c.estimate));
        // The "Corr" row of the last estimated class ends in the overall correlation.
        const std::string& line = lst.Line(15);
        // Three heading lines, six lines for the first estimated class and a rule come before the
        // second class, so its sixth line, Corr, has index 15. The label is asserted first,
        // because the last ten characters of another line would be a different measure.
        ASSERT_EQ(line.substr(0, 24), "                    Corr");
        EXPECT_EQ(line.substr(line.size() - 10), c.total);
    }
}

TEST_F(LcaRecovery, NothingForDifferentItemCountsOrWithoutSimulatedData)
{
    // Valid classes are stored so that the silence below comes from the parameter sets and not
    // from absent class vectors; even the crosstab is left out.
    SetClasses(kPredicted, kTrueClass);
    auto threeItems = MakeSet({{0.5L, 0.2L, 0.3L}});
    auto empty = std::make_unique<TLcaParameterSet>();
    LCARecoveryTable(*d, *threeItems, *MakeSet(kEstimate));
    LCARecoveryTable(*d, *empty, *MakeSet(kEstimate));
    ListClassCorrelations(*d, *threeItems, *MakeSet(kEstimate));
    EXPECT_EQ(lst.LineCount(), 0);
    EXPECT_EQ(d->WarningCount + d->ErrorCount, 0);
}

TEST_F(LcaRecovery, MeasuresOfIdenticalAndConstantProfiles)
{
    auto x = MakeSet(kEstimate);
    // Exact equality is right here: the differences are exactly 0, and so is each root of their
    // sum. The divergence of a profile from itself is exact too, as ln(1) is 0, while the
    // correlation goes through rounded sums and gets a tolerance.
    for (long double r : {1.0L, 2.0L, 3.0L, 4.0L}) EXPECT_EQ(MinkowskiDistance(*x, *x, 1, 1, r), 0.0L);
    EXPECT_EQ(KullbackLeiblerDivergence(*x, *x, 2, 2), 0.0L);
    EXPECT_NEAR(ParameterCorrelation(*x, *x, 1, 1), 1.0L, 1e-18L);
    auto null = std::make_unique<TLcaParameterSet>();
    SetNullParameters(3, 4, *null);
    EXPECT_EQ(null->Classes, 3);
    EXPECT_EQ(null->Items, 4);
    EXPECT_EQ(null->Param[3][4], 0.5L);
    // Only the item probabilities of the null model are 0.5; the class size in column 0 stays 0.
    EXPECT_EQ(null->Param[3][0], 0.0L);
    // A constant profile has no variance to divide by, so the correlation is reported as missing.
    EXPECT_EQ(ParameterCorrelation(*null, *x, 1, 1), MissingValue);
    // A negative probability has no divergence either.
    auto negative = MakeSet({{0.5L, -0.1L, 0.3L, 0.2L}});
    EXPECT_EQ(KullbackLeiblerDivergence(*negative, *x, 1, 1), MissingValue);
}

TEST_F(LcaRecovery, CrosstabRefusals)
{
    struct TCase {
        const char* name;
        std::vector<std::int32_t> predicted, trueClass;
        std::string line;  // the warning, or empty for silence
    };
    std::vector<std::int32_t> wide = {1, 2, 13, 4};
    // The span is tested before the range: codes 3 to 16 also leave 1-12, yet the span warning is
    // the one listed. Codes 13 and 14 span just two classes and so reach the range check. The
    // limits apply to predicted and true classes alike.
    const TCase cases[] = {
        {"predicted span", wide, {1, 1, 2, 2}, "    *** WARNING: more than 12 classes (1-13), crosstab cannot be drawn."},
        {"true span", {1, 1, 2, 2}, {3, 16, 4, 5}, "    *** WARNING: more than 12 classes (3-16), crosstab cannot be drawn."},
        {"no class drawn", {1, 1, 2, 2}, {0, 1, 2, 2}, "    *** WARNING: class codes outside 1-12 (0-2), crosstab cannot be drawn."},
        {"predicted above 12", {13, 14, 13, 13}, {1, 1, 2, 2},
         "    *** WARNING: class codes outside 1-12 (13-14), crosstab cannot be drawn."},
        {"unequal counts", {1, 2, 1}, {1, 2, 1, 2}, ""},
    };
    for (const auto& c : cases) {
        lst.Clear();
        // The record is shared by the cases and SetClasses leaves the counter alone, so it has to
        // be reset for the check of exactly one warning.
        d->WarningCount = 0;
        SetClasses(c.predicted, c.trueClass);
        ListClassesCrosstab(*d, d->GroupCode, d->LcaTrueClass);
        if (c.line.empty()) {
            EXPECT_EQ(lst.LineCount(), 0) << c.name;
            EXPECT_EQ(d->WarningCount, 0) << c.name;
        } else {
            ASSERT_EQ(lst.LineCount(), 1) << c.name;
            EXPECT_EQ(lst.Line(0), c.line);
            EXPECT_EQ(d->WarningCount, 1) << c.name;
        }
    }
    // A vector marked missing: silence as well.
    lst.Clear();
    SetClasses({1, 2}, {1, 2});
    d->LcaTrueClass[0] = MissingInt;
    ListClassesCrosstab(*d, d->GroupCode, d->LcaTrueClass);
    EXPECT_EQ(lst.LineCount(), 0);
}

TEST_F(LcaRecovery, CrosstabRowWithoutObservationsShowsDots)
{
    // Predicted codes 1 and 3: class 2 lies between them and has no observation.
    SetClasses({1, 3, 3, 1}, {1, 2, 2, 2});
    ListClassesCrosstab(*d, d->GroupCode, d->LcaTrueClass);
    // Three heading lines, three lines for each of the codes 1 to 3, then a rule and the two total
    // lines. The rows run from the lowest to the highest code, so class 2 has its own block at
    // indexes 6 to 8.
    ASSERT_EQ(lst.LineCount(), 3 + 9 + 3);
    EXPECT_EQ(lst.Line(6), "          2       n         0         0         0");
    // Row percentages would divide by the row sum 0 and become dots, while the column percentages
    // divide by 1, 3 and 4 and are true zeros. The closing 100 is printed even for the empty row.
    EXPECT_EQ(lst.Line(7), "              row %         .         .       100");
    EXPECT_EQ(lst.Line(8), "              col %      0.00      0.00      0.00");
    EXPECT_EQ(lst.Line(13), "              Total         1         3         4");
}

}  // namespace
