#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "rasch_fixture.h"
#include "rm_personfit.h"

using namespace kv;
using kv::testing::RecordFixture;

namespace {

const std::string FitRule = "          -----------------------------------------------------------------------";

std::vector<std::string> Summary(const std::string& mean, const std::string& sd)
{
    return {"", FitRule, "                      Mean: " + mean, "                  Std.Dev.: " + sd, FitRule};
}

class PersonFit : public RecordFixture {
protected:
    void Setup(const std::vector<std::string>& rows, const std::vector<long double>& sigma)
    {
        Load(rows);
        for (std::size_t i = 0; i < sigma.size(); ++i) d->CmlSigma[static_cast<std::int64_t>(i + 1)][0] = sigma[i];
    }
};

// Difficulties 0.5, -1.0, 0.5, 1.2: sorted, the items stand in the order 2, 1, 3, 4 (the tie of
// items 1 and 3 in item order). By hand, with s = (-1.0, 0.5, 0.5, 1.2) and r solved items:
//   G = s(1)+..+s(r), B = -(s(k-r+1)+..+s(k)), A = -(difficulties of the solved items),
//   index = (A + G) / (B + G).
//   row  answers  r  sorted y   A     B     G     index
//   1    0100     1  1000       1.0  -1.2  -1.0   0            Guttman
//   2    0001     1  0001      -1.2  -1.2  -1.0   1            anti-Guttman
//   3    1010     2  0110      -1.0  -1.7  -0.5   1.5/2.2 = 15/22
//   4    1100     2  1100       0.5  -1.7  -0.5   0
//   5    0110     2  1010       0.5  -1.7  -0.5   0            the other tied item: still Guttman
//   6    0000     0                               missing
//   7    1111     4                               missing
//   8    1011     3  0111      -2.2  -2.2   0.0   1
//   9    0010     1  0010      -0.5  -1.2  -1.0   15/22
// Mean of the seven defined indices 37/77 = 0.48052, sample standard deviation 0.46788.
const std::vector<std::string> HandRows = {"0100", "0001", "1010", "1100", "0110", "0000", "1111", "1011", "0010"};
const std::vector<long double> HandSigma = {0.5L, -1.0L, 0.5L, 1.2L};

TEST_F(PersonFit, IndexMatchesTheHandComputation)
{
    Setup(HandRows, HandSigma);
    ASSERT_TRUE(PersonFitIndex(*d, false));
    const long double want[] = {0, 1, 15.0L / 22, 0, 0, MissingValue, MissingValue, 1, 15.0L / 22};
    for (std::int32_t v = 1; v <= 9; ++v) EXPECT_NEAR(d->PersonFit[v], want[v - 1], 1e-15L) << v;
    EXPECT_FALSE(std::signbit(d->PersonFit[1])) << "a Guttman pattern is 0, not -0";
    EXPECT_EQ(d->PersonFit[0], 9.0L);
    EXPECT_EQ(d->PersonFit[10], MissingValue);  // beyond N: left as the reset put it
    EXPECT_EQ(lst.Lines(), Summary("  0.4805", "  0.4679"));
}

TEST_F(PersonFit, CasewiseListingSortsByDifficultyAndOmitsExtremeScores)
{
    Setup(HandRows, HandSigma);
    ASSERT_TRUE(PersonFitIndex(*d, true));
    std::vector<std::string> want = {
        "", "", "          Person      Score  PFI(*)   response vector (**)", FitRule,
        "               1       1      0.000   1  0  0  0   1.000  -1.200  -1.000",
        "               2       1      1.000   0  0  0  1  -1.200  -1.200  -1.000",
        "               3       2      0.682   0  1  1  0  -1.000  -1.700  -0.500",
        "               4       2      0.000   1  1  0  0   0.500  -1.700  -0.500",
        "               5       2      0.000   1  0  1  0   0.500  -1.700  -0.500",
        "               8       3      1.000   0  1  1  1  -2.200  -2.200   0.000",
        "               9       1      0.682   0  0  1  0  -0.500  -1.200  -1.000"};
    for (const auto& line : Summary("  0.4805", "  0.4679")) want.push_back(line);
    for (const char* line :
         {"", "          Notes", "          --------------------------------------------------------------------------",
          "          (*)  Person Fit Index: 0=Guttman pattern, 0.5=random, 1=Anti-Guttman.",
          "          (**) responses are sorted by increasing item difficulites.",
          "          Note: Observations with zero- or perfect score were omitted from the list.", "", ""})
        want.emplace_back(line);
    EXPECT_EQ(lst.Lines(), want);
}

// Cases where the Guttman and the anti-Guttman pattern weigh the same: no index at all.
struct UndefinedCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<long double> sigma;
};

class PersonFitUndefined : public PersonFit, public ::testing::WithParamInterface<UndefinedCase> {};

TEST_P(PersonFitUndefined, NoDefinedIndexShowsMissingSummary)
{
    const UndefinedCase& c = GetParam();
    Setup(c.rows, c.sigma);
    ASSERT_TRUE(PersonFitIndex(*d, false)) << c.name;
    for (std::int32_t v = 1; v <= d->ObservationCount; ++v) EXPECT_EQ(d->PersonFit[v], MissingValue) << c.name << v;
    EXPECT_EQ(d->PersonFit[0], static_cast<long double>(c.rows.size())) << c.name;
    EXPECT_EQ(lst.Lines(), Summary("       .", "       .")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PersonFitUndefined,
    ::testing::Values(UndefinedCase{"equal difficulties", {"100", "011", "010", "110"}, {0.3L, 0.3L, 0.3L}},
                      UndefinedCase{"extreme scores only", {"000", "111", "000"}, {-1.1L, 0.4L, 0.7L}},
                      UndefinedCase{"no observations", {}, {-1.1L, 0.4L, 0.7L}}));

// One defined index has a mean but no standard deviation.
TEST_F(PersonFit, SingleDefinedIndexHasNoStandardDeviation)
{
    Setup({"000", "001", "111"}, {-1.0L, 0.0L, 2.0L});
    ASSERT_TRUE(PersonFitIndex(*d, false));
    EXPECT_EQ(d->PersonFit[2], 1.0L);
    EXPECT_EQ(lst.Lines(), Summary("  1.0000", "       ."));
}

// A raw score that does not fit the item count is a fault: indices stored before it stay, and the
// summary is not written.
TEST_F(PersonFit, ImpossibleRawScoreEndsTheRoutineWithFalse)
{
    Setup(HandRows, HandSigma);
    d->RawScore[3][0] = 7;
    d->PersonFit[0] = -1;
    EXPECT_FALSE(PersonFitIndex(*d, true));
    EXPECT_EQ(d->PersonFit[1], 0.0L);
    EXPECT_EQ(d->PersonFit[2], 1.0L);
    EXPECT_EQ(d->PersonFit[3], MissingValue);
    EXPECT_EQ(d->PersonFit[0], -1.0L);
    ASSERT_EQ(lst.LineCount(), 6);
    EXPECT_EQ(lst.Line(5), "               2       1      1.000   0  0  0  1  -1.200  -1.200  -1.000");
    EXPECT_EQ(d->ErrorCount, 0);
}

}  // namespace
