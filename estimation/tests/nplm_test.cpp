/*
 * Checks the estimation of the logistic model P = gamma + (1 - gamma) / (1 + exp(-1.7 delta (theta
 * - beta))), from the response function through the single Newton steps to the full calibration.
 * The step tests call one calib function on prepared answers and compare with closed forms; the
 * calibration tests load answers, set start values, choose which parameters are held, run
 * EstimateNPLM and read the record and the listing. Messages of failed steps go to the log, while
 * summaries and the item table go to the listing. Reference fits come from the included oracle
 * tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "rasch_fixture.h"
#include "rm_format.h"
#include "rm_nplm.h"

namespace kv::testing {
#include "oracles/nplm_glm.inc"
}

using namespace kv;
using kv::testing::RecordFixture;

namespace {

long double Logit(long double p) { return std::log(p / (1.0L - p)); }
long double Logistic(long double z) { return 1.0L / (1.0L + std::exp(-z)); }

const std::string NplmHeading = " > nPLM - n-Parametric Logistic Model (Birnbaum, 1968)";
// Compared character by character, and also the anchor from which Row finds an item's line.
const std::string Header = "                  Item       Beta       S.E.      Delta       S.E.      Gamma       S.E.";
const std::string Rule = "            ---------- ---------- ---------- ---------- ---------- ---------- ----------";

struct Nplm_ : RecordFixture {
    void SetUp() override
    {
        RecordFixture::SetUp();
        d->NplmOrder = 1;
        // Tight enough that what is left after convergence stays well below the tolerances of the
        // comparisons, which are 1e-10 at their strictest for iterated estimates.
        d->ConvergenceCriterion = 1e-12L;
    }

    // Rows of answers and one ability per row (start value, or held when abilities are fixed).
    void LoadWith(const std::vector<std::string>& rows, const std::vector<long double>& theta)
    {
        Load(rows);
        // Observations count from 1 in the record, while the vector counts from 0.
        for (std::size_t v = 0; v < theta.size(); ++v) d->NplmTheta[static_cast<std::int64_t>(v + 1)] = theta[v];
    }

    // Starts as the analysis driver writes them for free parameters.
    void FreeStarts(long double beta = 0.0L)
    {
        // Uses ItemCount, so the answers must be loaded before the starts are written.
        for (std::int32_t i = 1; i <= d->ItemCount; ++i) {
            d->NplmBeta[i] = beta;
            d->NplmDelta[i] = 1.0L;
            d->NplmGamma[i] = 0.0L;
        }
    }

    // A negative limit means the abilities are held at their start values and no person step
    // changes them.
    void FixAbilities() { d->NplmThetaLimit = -1.0L; }
    void FixGamma(long double c)
    {
        // The flag is needed beside the limit: for c = 0 the limit becomes -0.0, which does not
        // compare below zero, so its sign could not mark gamma as held.
        d->NplmGammaFixed = true;
        d->NplmGammaConstant = c;
        d->NplmGammaLimit = -c;
    }
    // Same scheme as FixGamma: the calibration writes c into delta for the items, replacing
    // whatever start values were there.
    void FixDelta(long double c)
    {
        d->NplmDeltaFixed = true;
        d->NplmDeltaConstant = c;
        d->NplmDeltaLimit = -c;
    }

    // Item j's answers as the item steps take them: element 0 holds N.
    std::unique_ptr<TObsVector> ItemVector(std::int32_t j) const
    {
        auto x = std::make_unique<TObsVector>();
        (*x)[0] = d->ObservationCount;
        for (std::int32_t v = 1; v <= d->ObservationCount; ++v) (*x)[v] = d->Data[v][j];
        return x;
    }

    // Position of a line in the listing, -1 when absent.
    int Find(const std::string& line) const
    {
        // Matches whole lines only and returns the first hit, so a line that differs by one blank
        // counts as absent.
        const auto& l = lst.Lines();
        for (std::size_t i = 0; i < l.size(); ++i)
            if (l[i] == line) return static_cast<int>(i);
        return -1;
    }
    bool ListingHasPrefix(const std::string& prefix) const
    {
        for (const auto& l : lst.Lines())
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::string Row(std::int32_t j) const
    {
        // The rule takes the line after the header, so item j stands at header + 1 + j. Without a
        // table the result is an empty string, which fails the comparison instead of reading a
        // wrong line.
        const int at = Find(Header);
        return at < 0 ? std::string() : lst.Line(at + 1 + j);
    }
};

// n observations at one ability c, the first s of them answering 1.
std::vector<std::string> Column(int n, int s)
{
    std::vector<std::string> rows;
    for (int v = 0; v < n; ++v) rows.push_back(v < s ? "1" : "0");
    return rows;
}

// ---- response function -------------------------------------------------------------------------

TEST_F(Nplm_, ProbabilityAtTheLocationIsHalfWayAboveTheAsymptote)
{
    // Exact equality is possible because theta equals beta: the exponent is 0, exp gives exactly 1
    // and the logistic part exactly 0.5, whatever delta is.
    for (long double g : {0.0L, 0.2L, 0.5L})
        for (long double delta : {0.5L, 1.0L, 3.0L})
            EXPECT_EQ(NplmProbability(*d, 0.7L, delta, 0.7L, g), g + (1.0L - g) * 0.5L);
    // Far below the location: tiny but positive, accepted without a line.
    const long double p = NplmProbability(*d, -20.0L, 1.0L, 0.0L, 0.0L);
    EXPECT_GT(p, 0.0L);
    // The exponent is 1.7 * 20 = 34. The exact value differs from exp(-34) by a relative exp(-34),
    // about 2e-15, well inside the tolerance.
    EXPECT_NEAR(p / std::exp(-34.0L), 1.0L, 1e-12L);
    // Scaled logistic: P(theta) for (beta, delta) equals the plain logistic of 1.7 delta (theta - beta).
    EXPECT_NEAR(NplmProbability(*d, 1.0L, 2.0L, 0.5L, 0.0L), 1.0L / (1.0L + std::exp(-1.7L)), 1e-18L);
    EXPECT_EQ(log.LineCount(), 0);
}

// The fields follow the argument order of NplmProbability, with delta before beta. The logged line
// has them the other way round, bb for beta first and then dd for delta.
struct ProbabilityCase {
    long double theta, delta, beta, gamma;
    const char* line;
};

class NplmProbabilityWarning : public Nplm_, public ::testing::WithParamInterface<ProbabilityCase> {};

TEST_P(NplmProbabilityWarning, WritesOneLineAndGivesTheMarker)
{
    const ProbabilityCase c = GetParam();
    EXPECT_EQ(NplmProbability(*d, c.theta, c.delta, c.beta, c.gamma), MissingValue);
    ASSERT_EQ(log.LineCount(), 1);
    EXPECT_EQ(log.Line(0), c.line);
    // The message goes to the log only; the warning counter of the record is not raised by a
    // single failed probability.
    EXPECT_EQ(d->WarningCount, 0);
}

// Worked values: in the second case gamma = 1 leaves P = 1 + 0 = 1. In the fourth the negative
// delta turns a high ability into P = 0. The fifth gives -0.5 + 1.5 exp(-8.5), just above -0.5,
// and the sixth 1.5 - 0.5 * 0.5 = 1.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, NplmProbabilityWarning,
    ::testing::Values(
        // exp(-51) no longer changes 1 + exp(...) in extended precision
        ProbabilityCase{30.0L, 1.0L, 0.0L, 0.0L, " ** WARNING: p(+) = 1  bb=   0.000 dd=   1.000 gg=   0.000"},
        ProbabilityCase{0.0L, 2.0L, 1.25L, 1.0L, " ** WARNING: p(+) = 1  bb=   1.250 dd=   2.000 gg=   1.000"},
        // an exponent beyond the extended range underflows instead of overflowing
        ProbabilityCase{-20000.0L, 1.0L, 0.0L, 0.0L, " ** WARNING: p(+) = 0  bb=   0.000 dd=   1.000 gg=   0.000"},
        ProbabilityCase{20000.0L, -1.0L, 0.5L, 0.0L, " ** WARNING: p(+) = 0  bb=   0.500 dd=  -1.000 gg=   0.000"},
        ProbabilityCase{-5.0L, 1.0L, 0.0L, -0.5L, " ** WARNING: p(+) < 0  bb=   0.000 dd=   1.000 gg=  -0.500"},
        ProbabilityCase{0.0L, 1.0L, 0.0L, 1.5L, " ** WARNING: p(+) > 1  bb=   0.000 dd=   1.000 gg=   1.500"}));

// ---- scoring steps: closed forms at one common ability -----------------------------------------

struct CommonAbilityCase {
    // Here c is the common ability and s of the n observations answer 1. delta is held in the
    // location and asymptote steps, beta in the asymptote step only. The closed forms need s / n
    // above gamma and, for the asymptote, above the logistic value at beta.
    int n, s;
    long double c, delta, beta, gamma;
};

class NplmCommonAbility : public Nplm_, public ::testing::WithParamInterface<CommonAbilityCase> {};

// With every ability equal, P is the same for all observations and the estimate solves P = s / n.
TEST_P(NplmCommonAbility, EachItemStepSolvesPEqualsTheObservedProportion)
{
    const CommonAbilityCase c = GetParam();
    LoadWith(Column(c.n, c.s), std::vector<long double>(static_cast<std::size_t>(c.n), c.c));
    const auto x = ItemVector(1);
    const long double ph = static_cast<long double>(c.s) / c.n;
    // Logistic part left after removing the asymptote: 20 of 25 with gamma 0.2 gives (0.8 - 0.2) /
    // 0.8 = 0.75.
    const long double l = (ph - c.gamma) / (1.0L - c.gamma);

    // The three item steps share one argument order: delta, beta, gamma, then the bound. The
    // argument of the estimated parameter is its start value and the other two are held. Here the
    // start is 0, and the bound 999 is too wide to interfere.
    const long double beta = calib_beta(*d, 1, *x, d->NplmTheta, c.delta, 0.0L, c.gamma, 999.0L);
    EXPECT_NEAR(beta, c.c - Logit(l) / (1.7L * c.delta), 1e-10L);
    // information of beta at P = s/n: n (1.7 delta)^2 (1 - P)(P - g)^2 / ((1 - g)^2 P)
    const long double i2 = c.n * std::pow(1.7L * c.delta, 2) * (1.0L - ph) * std::pow(ph - c.gamma, 2) /
                           (std::pow(1.0L - c.gamma, 2) * ph);
    EXPECT_NEAR(d->NplmBetaSE[1], 1.0L / std::sqrt(i2), 1e-8L);

    // discrimination with the location held one unit on the side that makes it positive
    const long double side = l > 0.5L ? 1.0L : -1.0L;
    const long double delta = calib_delta(*d, 1, *x, d->NplmTheta, 1.0L, c.c - side, c.gamma, 999.0L);
    EXPECT_NEAR(delta, side * Logit(l) / 1.7L, 1e-10L);

    // lower asymptote with location and discrimination held: P linear in gamma
    const long double lb = Logistic(1.7L * c.delta * (c.c - c.beta));
    // gamma solves ph = gamma + (1 - gamma) lb. If ph were not above lb the solution would be zero
    // or negative, and the step replaces a negative asymptote. In the first case lb = 0.154 and
    // gamma = 0.645.
    ASSERT_GT(ph, lb);
    const long double gamma = calib_gamma(*d, 1, *x, d->NplmTheta, c.delta, c.beta, 0.3L, 999.0L);
    EXPECT_NEAR(gamma, (ph - lb) / (1.0L - lb), 1e-10L);
    EXPECT_EQ(log.LineCount(), 0) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Cases, NplmCommonAbility,
                         ::testing::Values(CommonAbilityCase{10, 7, 0.0L, 1.0L, 1.0L, 0.0L},
                                           CommonAbilityCase{40, 9, 1.5L, 0.6L, 3.0L, 0.0L},
                                           CommonAbilityCase{25, 20, 0.2L, 1.2L, 0.0L, 0.2L},
                                           CommonAbilityCase{200, 150, 0.3L, 1.3L, 0.0L, 0.25L}));

// k items with equal parameters: the ability of score r solves k P = r.
TEST_F(Nplm_, AbilityStepSolvesTheScoreEquationForEqualItems)
{
    const long double b = 0.4L, dl = 1.3L, g = 0.1L;
    d->ItemCount = 5;
    for (std::int32_t i = 1; i <= 5; ++i) {
        d->NplmBeta[i] = b;
        d->NplmDelta[i] = dl;
        d->NplmGamma[i] = g;
    }
    // Scores 0 and 5 are left out because no finite ability solves them. The lowest score used, 1,
    // gives P = 0.2, still above the asymptote 0.1. r also serves as the observation number, so
    // the four results land in separate elements.
    for (int r = 1; r <= 4; ++r) {
        TItemVector x{};
        // Which items are solved does not matter, since the five have equal parameters; only the
        // score r enters the result.
        for (std::int32_t i = 1; i <= 5; ++i) x[i] = i <= r ? 1.0L : 0.0L;
        d->NplmTheta[r] = 0.0L;
        calib_theta(*d, r, x, 999.0L);
        const long double ph = r / 5.0L;
        const long double l = (ph - g) / (1.0L - g);
        // For r = 1 the logistic part is 0.1 / 0.9 = 0.111, so the ability is 0.4 - 2.079 / 2.21 =
        // -0.541.
        EXPECT_NEAR(d->NplmTheta[r], b + Logit(l) / (1.7L * dl), 1e-10L) << r;
        const long double i2 =
            5.0L * std::pow(1.7L * dl, 2) * ((1.0L - ph) / ph) * std::pow((ph - g) / (1.0L - g), 2);
        EXPECT_NEAR(d->NplmThetaSE[r], 1.0L / std::sqrt(i2), 1e-8L) << r;
    }
}

TEST_F(Nplm_, AbilityStepThatOvershootsItsBoundStopsAtTheBound)
{
    // three items at 0, score 2: the first Newton step from 0 goes to 0.85 / 2.1675 > 0.2
    d->ItemCount = 3;
    for (std::int32_t i = 1; i <= 3; ++i) {
        d->NplmBeta[i] = 0.0L;
        d->NplmDelta[i] = 1.0L;
        d->NplmGamma[i] = 0.0L;
    }
    TItemVector x{};
    x[1] = 1.0L;
    x[2] = 1.0L;
    x[3] = 0.0L;
    d->NplmTheta[1] = 0.0L;
    calib_theta(*d, 1, x, 0.2L);
    EXPECT_EQ(d->NplmTheta[1], 0.2L);
    // The information is the one at the start ability 0, where P = 0.5, not the one at the bound:
    // 3 * 2.89 / 4 = 2.1675, so the standard error is 0.679.
    EXPECT_NEAR(d->NplmThetaSE[1], 1.0L / std::sqrt(3.0L * 1.7L * 1.7L / 4.0L), 1e-15L);

    // Reversed answers give score 1 and a first step of -0.392, which checks the lower side of the
    // bound.
    for (std::int32_t i = 1; i <= 3; ++i) x[i] = 1.0L - x[i];
    d->NplmTheta[2] = 0.0L;
    calib_theta(*d, 2, x, 0.2L);
    EXPECT_EQ(d->NplmTheta[2], -0.2L);
}

TEST_F(Nplm_, OneIterationMakesExactlyOneNewtonUpdate)
{
    d->MaxIterations = 1;
    LoadWith(Column(10, 8), std::vector<long double>(10, 0.0L));
    const auto x = ItemVector(1);
    // from beta = 0: P = 0.5, score -1.7 n (p - P), information n 1.7^2 / 4
    const long double beta = calib_beta(*d, 1, *x, d->NplmTheta, 1.0L, 0.0L, 0.0L, 999.0L);
    // The score is -1.7 * 10 * 0.3 = -5.1 and the information 7.225, so beta becomes -0.706.
    EXPECT_NEAR(beta, -1.7L * 10 * 0.3L / (10 * 1.7L * 1.7L / 4), 1e-15L);
    // The standard error belongs to the P from which the update started, 0.5, and is not
    // recomputed at the new location.
    EXPECT_NEAR(d->NplmBetaSE[1], 1.0L / std::sqrt(10 * 1.7L * 1.7L / 4), 1e-15L);
}

TEST_F(Nplm_, StandardErrorAboveNinetyNineIsStoredAsNinetyNine)
{
    // abilities a hair above the location carry almost no information on the discrimination
    LoadWith(Column(10, 6), std::vector<long double>(10, 0.001L));
    const auto x = ItemVector(1);
    // The information is 10 * 0.0017^2 * 0.24 = 6.9e-6, a standard error of about 380 before the
    // cap. The estimate itself is near 238.5 and is not capped, as the bound is set far out.
    const long double delta = calib_delta(*d, 1, *x, d->NplmTheta, 1.0L, 0.0L, 0.0L, 1e18L);
    EXPECT_NEAR(delta, Logit(0.6L) / (1.7L * 0.001L), 1e-6L);
    EXPECT_EQ(d->NplmDeltaSE[1], 99.0L);
}

// The common signature of the three item steps, so one test body can run any of them through this
// pointer.
struct EmptyStepCase {
    long double (*step)(TRMData&, std::int32_t, const TObsVector&, const TObsVector&, long double, long double,
                        long double, long double);
    const char* line;
};

class NplmEmptyItem : public Nplm_, public ::testing::WithParamInterface<EmptyStepCase> {};

TEST_P(NplmEmptyItem, NoObservationsEndTheStepWithTheDivisionLine)
{
    // Element 0 is the number of observations, so a zeroed vector means none: the sums stay 0 and
    // so does the information the step would divide by.
    TObsVector x{};
    d->NplmBetaSE[1] = 5.0L;
    d->NplmDeltaSE[1] = 5.0L;
    d->NplmGammaSE[1] = 5.0L;
    EXPECT_EQ(GetParam().step(*d, 1, x, d->NplmTheta, 1.0L, 0.0L, 0.2L, 999.0L), MissingValue);
    ASSERT_EQ(log.LineCount(), 1);
    EXPECT_EQ(log.Line(0), GetParam().line);
    // The sum stays 15 because a step that ends early leaves the earlier standard errors in place;
    // clearing them is done by the calibration, not by the step.
    EXPECT_EQ(d->NplmBetaSE[1] + d->NplmDeltaSE[1] + d->NplmGammaSE[1], 15.0L);
}

// The texts are compared exactly, and the gamma line begins without the leading blank that the
// other two have.
INSTANTIATE_TEST_SUITE_P(
    Steps, NplmEmptyItem,
    ::testing::Values(EmptyStepCase{calib_beta, " ** WARNING: Division by zero detected (calib_beta: iter 1)."},
                      EmptyStepCase{calib_delta, " ** WARNING: Division by zero detected (calib_delta: iter 1)."},
                      EmptyStepCase{calib_gamma, "** WARNING: Division by zero detected (calib_gamma: iter 1)."}));

// The derivative of P by delta carries the factor theta - beta. With the abilities equal to the
// location it is 0, so the information vanishes although there are six observations.
TEST_F(Nplm_, DiscriminationAtTheLocationHasNoInformation)
{
    LoadWith(Column(6, 3), std::vector<long double>(6, 0.5L));
    const auto x = ItemVector(1);
    EXPECT_EQ(calib_delta(*d, 1, *x, d->NplmTheta, 1.0L, 0.5L, 0.0L, 999.0L), MissingValue);
    ASSERT_EQ(log.LineCount(), 1);
    EXPECT_EQ(log.Line(0), " ** WARNING: Division by zero detected (calib_delta: iter 1).");
}

TEST_F(Nplm_, NegativeDiscriminationIsReportedAndRestartsAtOneThousandth)
{
    // low abilities solve the item, high ones fail it
    d->MaxIterations = 1;
    LoadWith({"1", "1", "0", "0"}, {-1.0L, -1.0L, 1.0L, 1.0L});
    const auto x = ItemVector(1);
    // The score is -5.75 and the information 1.51, so the update goes from 1 to about -2.81. The
    // log shows the negative value and the step returns 0.001, from which a further iteration
    // would go on.
    EXPECT_EQ(calib_delta(*d, 1, *x, d->NplmTheta, 1.0L, 0.0L, 0.0L, 999.0L), 0.001L);
    ASSERT_EQ(log.LineCount(), 1);
    const std::string prefix = " ** WARNING: Boundary value: delta=";
    ASSERT_EQ(log.Line(0).rfind(prefix, 0), 0u);
    const std::string value = log.Line(0).substr(prefix.size());
    // The value is printed in a fixed width of 12, so the check covers the width and the sign but
    // not the digits.
    EXPECT_EQ(value.size(), 12u);
    EXPECT_LT(ParseFloat(value), 0.0L);
}

TEST_F(Nplm_, AsymptoteBelowZeroIsReportedSetToOneThousandthAndBounded)
{
    // all answers 0 at P = 0.6 from gamma 0.2: one step of -P / (1 - L) lands at 0.2 - 1.2 = -1
    d->MaxIterations = 1;
    LoadWith(Column(8, 0), std::vector<long double>(8, 0.0L));
    const auto x = ItemVector(1);
    EXPECT_EQ(calib_gamma(*d, 1, *x, d->NplmTheta, 1.0L, 0.0L, 0.2L, 999.0L), 0.001L);
    // A bound of 0.0005 lies below the replacement value 0.001 and wins, which shows that the
    // bound is applied after the replacement.
    EXPECT_EQ(calib_gamma(*d, 1, *x, d->NplmTheta, 1.0L, 0.0L, 0.2L, 0.0005L), 0.0005L);
    ASSERT_EQ(log.LineCount(), 2);
    EXPECT_EQ(log.Line(0), " ** WARNING: Invalid value for gamma:    -1.000000");
    EXPECT_EQ(log.Line(1), log.Line(0));
}

TEST_F(Nplm_, FailedProbabilityEndsTheStepWithoutStandardError)
{
    LoadWith({"1", "0", "1"}, {40.0L, 0.0L, 1.0L});
    const auto x = ItemVector(1);
    d->NplmBetaSE[1] = 3.0L;
    // For the first observation the exponent is 1.7 * 40 = 68, and exp(-68) is lost beside 1, so P
    // is exactly 1. One such observation fails the whole item step.
    EXPECT_EQ(calib_beta(*d, 1, *x, d->NplmTheta, 1.0L, 0.0L, 0.0L, 999.0L), MissingValue);
    EXPECT_EQ(d->NplmBetaSE[1], 3.0L);
    ASSERT_EQ(log.LineCount(), 1);
    EXPECT_EQ(log.Line(0), " ** WARNING: p(+) = 1  bb=   0.000 dd=   1.000 gg=   0.000");

    // the ability step puts back the ability it started from
    d->ItemCount = 2;
    // Item 1 lies 50.25 below the ability, an exponent of about 85, so its P rounds to 1 and the
    // person step fails.
    d->NplmBeta[1] = -50.0L;
    d->NplmDelta[1] = 1.0L;
    d->NplmGamma[1] = 0.0L;
    d->NplmBeta[2] = 0.0L;
    d->NplmDelta[2] = 1.0L;
    d->NplmGamma[2] = 0.0L;
    TItemVector p{};
    p[1] = 1.0L;
    p[2] = 0.0L;
    d->NplmTheta[1] = 0.25L;
    d->NplmThetaSE[1] = 4.0L;
    calib_theta(*d, 1, p, 999.0L);
    EXPECT_EQ(d->NplmTheta[1], 0.25L);
    EXPECT_EQ(d->NplmThetaSE[1], 4.0L);
}

// ---- calibration: checks, flags and listing ----------------------------------------------------

struct EmptyCase {
    int k, n;
    std::vector<std::string> errors;
};

// With no items or no observations, the calibration must list the errors and return before it
// writes any estimate or clears a standard error.
class NplmEmptyData : public Nplm_, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(NplmEmptyData, ListsTheErrorsAndTouchesNothing)
{
    d->ItemCount = GetParam().k;
    d->ObservationCount = GetParam().n;
    d->NplmBeta[1] = 2.5L;
    d->NplmBetaSE[1] = 0.5L;
    EstimateNPLM(*d);
    std::vector<std::string> want = {"", NplmHeading, ""};
    for (const auto& e : GetParam().errors) want.push_back(e);
    EXPECT_EQ(lst.Lines(), want);
    EXPECT_EQ(d->NplmBeta[1], 2.5L);
    EXPECT_EQ(d->NplmBetaSE[1], 0.5L);
    // Empty data is listed as an error but not counted, unlike an invalid held value, which raises
    // ErrorCount to 1.
    EXPECT_EQ(d->ErrorCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NplmEmptyData,
                         ::testing::Values(EmptyCase{0, 0,
                                                     {"  * * * Error: No variables in dataset (nPLM)",
                                                      "  * * * Error: No observations in dataset (nPLM)"}},
                                           EmptyCase{0, 5, {"  * * * Error: No variables in dataset (nPLM)"}},
                                           EmptyCase{3, 0, {"  * * * Error: No observations in dataset (nPLM)"}}));

// Persons 1 to 3 solve both items and still count towards P = 4/5: with abilities held nobody is
// left out as extreme, and the expected listing has no note about it.
TEST_F(Nplm_, TraceOfTwoItemsConvergingInTheSecondIteration)
{
    // abilities held at 0, discrimination 1, no guessing: the first iteration lands on the
    // location that solves P = 4/5 and the second changes nothing
    d->NplmPrintIterations = true;
    LoadWith({"11", "11", "11", "10", "01"}, std::vector<long double>(5, 0.0L));
    FreeStarts(1.0L);
    FixAbilities();
    FixDelta(1.0L);
    FixGamma(0.0L);
    EstimateNPLM(*d);

    // b is -ln 4 / 1.7 = -0.815, and the information 5 * 2.89 * 0.16 = 2.312 gives a standard
    // error of 0.658.
    const long double b = -Logit(0.8L) / 1.7L;
    const long double se = 1.0L / std::sqrt(5 * 1.7L * 1.7L * 0.16L);
    // ndif is a running count of the changes above the criterion within one iteration. It goes 1,
    // 2 in the first iteration and starts again at 0 in the second, where it stays 0 and ends the
    // run.
    auto trace = [&](int t, int j, int ndif) {
        return "   Iter " + FormatInt(5, t) + ", Item " + FormatInt(5, j) + ":      1.0000" + FormatExt(b, 10, 4) +
               "    0.0000   ndif=" + IntText(ndif);
    };
    // Held parameters show a dot instead of a standard error, since none was estimated.
    auto row = [&](int j) {
        return "            " + FormatInt(10, j) + FormatExt(b, 11, 3) + FormatExt(se, 11, 3) +
               "      1.000          .      0.000          .";
    };
    const std::vector<std::string> want = {"",          NplmHeading,  "",         trace(1, 1, 1), trace(1, 2, 2), "",
                                           trace(2, 1, 0), trace(2, 2, 0), "   Procedure converged after 2 Iterations",
                                           "",          "",       Header,     Rule,           row(1),         row(2),
                                           Rule,        ""};
    EXPECT_EQ(lst.Lines(), want);
    EXPECT_NEAR(d->NplmBeta[1], b, 1e-12L);
    EXPECT_EQ(d->WarningCount, 0);
}

TEST_F(Nplm_, UnknownOrderRunsOnePassOfPersonStepsAndListsTheStarts)
{
    Load(kv::testing::FixtureRows());
    FreeStarts(0.5L);
    for (std::int32_t v = 1; v <= d->ObservationCount; ++v) d->NplmTheta[v] = 0.0L;
    // Code 0 selects no item step, so beta keeps its start 0.5 without a standard error, while the
    // person steps still run.
    d->NplmOrder = 0;
    EstimateNPLM(*d);
    // The run counts as converged although the abilities have moved away from 0: their changes do
    // not keep this run going.
    EXPECT_GE(Find("   Procedure converged after 1 Iterations"), 0);
    for (std::int32_t i = 1; i <= d->ItemCount; ++i) {
        EXPECT_EQ(d->NplmBeta[i], 0.5L);
        EXPECT_EQ(d->NplmBetaSE[i], MissingValue);
    }
    // observation 1 answered "110000" to six equal items: the ability solving 6 P = 2
    EXPECT_NEAR(d->NplmTheta[1], 0.5L + Logit(1.0L / 3.0L) / 1.7L, 1e-10L);
    EXPECT_NE(d->NplmThetaSE[1], MissingValue);
}

TEST_F(Nplm_, NoIterationsListTheStartValuesWithoutConvergence)
{
    d->MaxIterations = 0;
    Load(kv::testing::FixtureRows());
    FreeStarts(0.25L);
    EstimateNPLM(*d);
    // Both the exact line and its prefix must be absent, as zero iterations must not pass for
    // convergence just because nothing changed.
    EXPECT_LT(Find("   Procedure converged after 0 Iterations"), 0);
    EXPECT_FALSE(ListingHasPrefix("   Procedure converged"));
    EXPECT_GE(Find("   Procedure did not converge within 0 Iterations"), 0);
    EXPECT_EQ(Row(1), "                     1      0.250          .      1.000          .      0.000          .");
}

TEST_F(Nplm_, HeldParametersKeepTheirStartValues)
{
    Load(kv::testing::FixtureRows());
    FreeStarts();
    for (std::int32_t i = 1; i <= d->ItemCount; ++i) d->NplmDelta[i] = 0.5L + 0.1L * i;
    // Small values between -0.03 and 0.03 that differ between neighbours, so an ability
    // overwritten by a step or by a common constant would show up.
    for (std::int32_t v = 1; v <= d->ObservationCount; ++v) d->NplmTheta[v] = 0.01L * (v % 7) - 0.03L;
    // Copies taken before the run, for comparison with the same arrays afterwards.
    const auto theta = d->NplmTheta;
    const auto delta = d->NplmDelta;
    d->NplmThetaLimit = -1.0L;
    d->NplmDeltaLimit = MissingValue;  // item-wise constants
    // NplmGammaFixed is not set here, so the negative limit only holds gamma: it stays at its
    // start 0 and is not replaced by 0.5.
    d->NplmGammaLimit = -0.5L;
    d->NplmDeltaSE.Fill(7.0L);
    EstimateNPLM(*d);
    for (std::int32_t v = 1; v <= d->ObservationCount; ++v) EXPECT_EQ(d->NplmTheta[v], theta[v]);
    for (std::int32_t i = 1; i <= d->ItemCount; ++i) {
        EXPECT_EQ(d->NplmDelta[i], delta[i]);
        EXPECT_EQ(d->NplmGamma[i], 0.0L);
        // no standard error of an earlier run is shown beside the held values
        EXPECT_EQ(d->NplmDeltaSE[i], MissingValue);
        EXPECT_NE(d->NplmBetaSE[i], MissingValue);
    }
}

TEST_F(Nplm_, ConstantModesWriteTheConstantEvenWhenItIsZero)
{
    Load(kv::testing::FixtureRows());
    FreeStarts();
    // what an earlier three-parameter run would have left in the arrays
    for (std::int32_t i = 1; i <= d->ItemCount; ++i) {
        // These leftovers differ from both constants, so the run has to write the constants
        // itself; holding the values found in the arrays would leave 1.9 and 0.2.
        d->NplmDelta[i] = 1.9L;
        d->NplmGamma[i] = 0.2L;
    }
    FixDelta(0.75L);
    FixGamma(0.0L);
    EstimateNPLM(*d);
    for (std::int32_t i = 1; i <= d->ItemCount; ++i) {
        EXPECT_EQ(d->NplmDelta[i], 0.75L);
        EXPECT_EQ(d->NplmGamma[i], 0.0L);
        EXPECT_EQ(d->NplmGammaSE[i], MissingValue);
    }
    EXPECT_TRUE(ListingHasPrefix("   Procedure converged after "));
}

// Pairs the parameter name expected in the message with a function that damages the record after
// loading. The lambdas capture nothing, so they convert to plain function pointers.
struct InvalidHeld {
    const char* name;
    void (*set)(TRMData&);
};

class NplmInvalidHeld : public Nplm_, public ::testing::WithParamInterface<InvalidHeld> {};

TEST_P(NplmInvalidHeld, IsAnErrorBeforeAnyEstimate)
{
    Load({"10", "01", "11"});
    FreeStarts(0.5L);
    GetParam().set(*d);
    d->NplmBetaSE[1] = 2.0L;
    EstimateNPLM(*d);
    EXPECT_EQ(lst.Lines(), (std::vector<std::string>{"", NplmHeading, "",
                                                     std::string("  * * * Error: Invalid constant or start value for ") +
                                                         GetParam().name + " (nPLM)"}));
    EXPECT_EQ(d->ErrorCount, 1);
    EXPECT_EQ(d->NplmBeta[1], 0.5L);
    // The earlier standard error survives because the check comes before the step that clears
    // them.
    EXPECT_EQ(d->NplmBetaSE[1], 2.0L);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NplmInvalidHeld,
    ::testing::Values(InvalidHeld{"gamma",
                                  [](TRMData& r) {
                                      r.NplmGammaFixed = true;
                                      // With gamma = 1 there is nothing left for the logistic
                                      // part: P would be 1 at any ability.
                                      r.NplmGammaConstant = 1.0L;
                                  }},
                      InvalidHeld{"delta",
                                  [](TRMData& r) {
                                      r.NplmDeltaFixed = true;
                                      r.NplmDeltaConstant = MissingValue;  // an unreadable box
                                  }},
                      InvalidHeld{"delta",
                                  [](TRMData& r) {
                                      r.NplmDeltaLimit = MissingValue;
                                      // With item-wise constants the start values themselves are
                                      // held, so a single missing one among the items is enough
                                      // for the error.
                                      r.NplmDelta[2] = MissingValue;
                                  }},
                      InvalidHeld{"theta", [](TRMData& r) {
                                      r.NplmThetaLimit = -1.0L;
                                      r.NplmTheta[3] = MissingValue;  // a CML without estimate
                                  }}));

TEST_F(Nplm_, LocationRangeKeepsEveryLocationInside)
{
    Load({"1110", "1100", "1110", "1000", "1101", "1110", "1100", "1000", "1111", "1100", "0100", "1010"});
    FreeStarts();
    // Only the location is bounded; discrimination, asymptote and abilities remain free, and
    // convergence is not required for this check.
    d->NplmBetaLimit = 0.5L;
    EstimateNPLM(*d);
    bool atBound = false;
    for (std::int32_t i = 1; i <= d->ItemCount; ++i) {
        EXPECT_LE(std::fabs(d->NplmBeta[i]), 0.5L) << i;
        // Exact equality is meant: a step that passes the bound returns the bound itself, not a
        // value close to it.
        atBound = atBound || std::fabs(d->NplmBeta[i]) == 0.5L;
    }
    EXPECT_TRUE(atBound);  // the easy first item and the hard last one press against it
}

// ---- calibration: failures and extreme answers -------------------------------------------------

TEST_F(Nplm_, FailedItemKeepsItsValueIsMarkedAndBlocksConvergence)
{
    // an ability of 40 makes P of item 1 exactly 1 at every location the step could try
    LoadWith({"1.", "01", "11", "00", "10"}, {40.0L, 0.0L, 1.0L, -1.0L, 0.5L});
    // The dot in the first row leaves the person of ability 40 out of item 2, so only item 1 meets
    // the P of 1 and item 2 can still be estimated.
    FreeStarts(0.3L);
    d->NplmBeta[1] = 0.0L;
    FixAbilities();
    FixDelta(1.0L);
    FixGamma(0.0L);
    d->NplmBetaSE[1] = 0.125L;  // an earlier run's
    EstimateNPLM(*d);

    EXPECT_EQ(d->NplmBeta[1], 0.0L);
    // The calibration clears the standard error of the earlier run, so a failed item cannot show
    // an old figure beside its unchanged value.
    EXPECT_EQ(d->NplmBetaSE[1], MissingValue);
    EXPECT_FALSE(ListingHasPrefix("   Procedure converged"));
    EXPECT_TRUE(ListingHasPrefix("   Procedure stopped after "));
    EXPECT_EQ(Row(1), "                     1          .          .      1.000          .      0.000          .");
    EXPECT_GE(Find("  ** WARNING: Estimation failed for item 1 (see log)"), 0);
    // One warning per failed item is counted, independent of how many lines its failed steps leave
    // in the log.
    EXPECT_EQ(d->WarningCount, 1);
    ASSERT_GE(log.LineCount(), 1);
    EXPECT_EQ(log.Line(0), " ** WARNING: p(+) = 1  bb=   0.000 dd=   1.000 gg=   0.000");
    // item 2 is estimated all the same
    EXPECT_NE(d->NplmBetaSE[2], MissingValue);
}

TEST_F(Nplm_, ExtremeItemsAndPersonsAreLeftOutWithFiniteValues)
{
    // item 4 never solved, item 5 always; persons 1 and 2 solve none or all of items 1-3
    Load({"00001", "11101", "10001", "01001", "11001", "00101", "10101", "01101"});
    FreeStarts(0.0L);
    d->NplmBeta[4] = 0.3L;
    for (std::int32_t v = 1; v <= d->ObservationCount; ++v) d->NplmTheta[v] = 0.0L;
    FixDelta(1.0L);
    FixGamma(0.0L);
    EstimateNPLM(*d);

    // Persons are judged on items 1 to 3 only, after items 4 and 5 have dropped out. Person 2
    // answers 11101, which is not a full score over five items, but it is 111 on those that
    // remain.
    EXPECT_GE(Find("   * NOTE: Not estimated: 2 items answered all 0 or all 1, 2 persons answering the other items all 0 or all 1"), 0);
    EXPECT_TRUE(ListingHasPrefix("   Procedure converged after "));
    for (std::int32_t j : {4, 5}) {
        // The first 44 characters cover the item number, beta and its standard error: 12 blanks
        // and columns of 10, 11 and 11.
        EXPECT_EQ(Row(j).substr(0, 44), "            " + FormatInt(10, j) + "          .          .") << Row(j);
        EXPECT_EQ(d->NplmBetaSE[j], MissingValue);
    }
    // The start value is kept in the record even though the listing shows a dot for it.
    EXPECT_EQ(d->NplmBeta[4], 0.3L);
    for (std::int32_t v : {1, 2}) {
        EXPECT_EQ(d->NplmTheta[v], 0.0L);
        EXPECT_EQ(d->NplmThetaSE[v], MissingValue);
    }
    for (std::int32_t v = 1; v <= d->ObservationCount; ++v) EXPECT_TRUE(std::isfinite(d->NplmTheta[v]));
    // Leaving out extreme answers is reported as a note and does not count as a warning.
    EXPECT_EQ(d->WarningCount, 0);
}

TEST_F(Nplm_, SteepItemsFailEveryStepAndEachFailureKindIsCountedOnce)
{
    // at a discrimination of a million every probability away from the location is exactly 0 or 1
    Load({"110", "100", "011", "010", "101"});
    FreeStarts(0.1L);
    for (std::int32_t v = 1; v <= d->ObservationCount; ++v) d->NplmTheta[v] = 0.0L;
    FixDelta(1e6L);
    FixGamma(0.0L);
    EstimateNPLM(*d);
    // Three item steps and five person steps fail. Nothing can change after that, so the run stops
    // at once instead of using up its iterations.
    EXPECT_GE(Find("   Procedure stopped after 1 Iterations: 8 estimation steps failed in the last iteration (see log)"),
              0)
        << lst.Text();
    for (std::int32_t j = 1; j <= 3; ++j) {
        EXPECT_EQ(Row(j).substr(22, 22), "          .          .") << Row(j);
        EXPECT_EQ(d->NplmBeta[j], 0.1L);
        EXPECT_GE(Find("  ** WARNING: Estimation failed for item " + IntText(j) + " (see log)"), 0);
    }
    EXPECT_GE(Find("  ** WARNING: Ability estimation failed for 5 persons (see log)"), 0);
    // Three items with a warning of their own plus one line for the five persons together.
    EXPECT_EQ(d->WarningCount, 4);
    for (std::int32_t v = 1; v <= d->ObservationCount; ++v) EXPECT_EQ(d->NplmTheta[v], 0.0L);
    EXPECT_EQ(log.LineCount(), 8);
}

TEST_F(Nplm_, ChangeEqualToTheCriterionIsNotCounted)
{
    // at the location, answers 1 and 0 in turn: the score terms cancel pair by pair, so the
    // update is exactly 0, as is the criterion
    d->ConvergenceCriterion = 0.0L;
    d->MaxIterations = 5;
    LoadWith({"1", "0", "1", "0", "1", "0", "1", "0"}, std::vector<long double>(8, 0.25L));
    FreeStarts(0.25L);
    FixAbilities();
    FixDelta(1.0L);
    FixGamma(0.0L);
    EstimateNPLM(*d);
    // A change counts only when it is greater than the criterion. If equality counted, 0 against 0
    // would keep ndif at 1 and the run would use up its 5 iterations.
    EXPECT_GE(Find("   Procedure converged after 1 Iterations"), 0) << lst.Text();
    EXPECT_EQ(d->NplmBeta[1], 0.25L);
}

// With discrimination 1 and no guessing the fixed point is the joint maximum likelihood
// solution: observed and expected totals agree for every item and every person left in.
TEST_F(Nplm_, JointFixedPointMatchesObservedTotals)
{
    Load(kv::testing::FixtureRows());
    FreeStarts();
    for (std::int32_t v = 1; v <= d->ObservationCount; ++v) d->NplmTheta[v] = 0.0L;
    FixDelta(1.0L);
    FixGamma(0.0L);
    d->ConvergenceCriterion = 1e-10L;
    EstimateNPLM(*d);
    ASSERT_TRUE(ListingHasPrefix("   Procedure converged after ")) << lst.Text();
    const std::int32_t k = d->ItemCount, n = d->ObservationCount;
    // Computes P independently of NplmProbability, so the totals are not checked with the function
    // under test.
    auto p = [&](std::int32_t v, std::int32_t i) {
        return Logistic(1.7L * (d->NplmTheta[v] - d->NplmBeta[i]));
    };
    // Persons with score 0 or k have no finite estimate and are left out of the calibration, so
    // the item totals must leave them out too, or the residuals would not sum to 0.
    auto extreme = [&](std::int32_t v) { return d->RawScore[v][0] == 0 || d->RawScore[v][0] == k; };
    for (std::int32_t i = 1; i <= k; ++i) {
        long double r = 0;
        for (std::int32_t v = 1; v <= n; ++v)
            if (!extreme(v)) r += d->Data[v][i] - p(v, i);
        EXPECT_NEAR(r, 0.0L, 1e-6L) << i;
    }
    for (std::int32_t v = 1; v <= n; ++v) {
        if (extreme(v)) continue;
        long double r = 0;
        for (std::int32_t i = 1; i <= k; ++i) r += d->Data[v][i] - p(v, i);
        EXPECT_NEAR(r, 0.0L, 1e-6L) << v;
    }
}

// ---- calibration against independent fits ------------------------------------------------------

// Items 1.. of a record array against the expected values in order.
void ExpectItems(const TItemVector& got, const std::vector<long double>& want, long double tolerance, const char* what)
{
    // The wanted values count from 0 and the record arrays from 1. A tolerance of 0 demands exact
    // equality, which is used for held values.
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[static_cast<std::int64_t>(i + 1)], want[i], tolerance) << what << " of item " << i + 1;
}

class NplmOrder_ : public Nplm_, public ::testing::WithParamInterface<int> {};

// With gamma 0 the logit of P is 1.7 delta theta - 1.7 delta beta, a regression on the known
// abilities with slope 1.7 delta. The solution must not depend on the order code.
TEST_P(NplmOrder_, TwoParameterItemsAtHeldAbilitiesAreLogisticRegressions)
{
    LoadWith(kv::testing::kGlmRows, kv::testing::kGlmTheta);
    FreeStarts();
    FixAbilities();
    FixGamma(0.0L);
    d->NplmOrder = GetParam();
    EstimateNPLM(*d);
    ASSERT_TRUE(ListingHasPrefix("   Procedure converged after ")) << lst.Text();
    ExpectItems(d->NplmBeta, kv::testing::kGlmBeta, 1e-8L, "beta");
    ExpectItems(d->NplmDelta, kv::testing::kGlmDelta, 1e-8L, "delta");
    ExpectItems(d->NplmBetaSE, kv::testing::kGlmBetaSE, 1e-7L, "S.E. of beta");
    ExpectItems(d->NplmDeltaSE, kv::testing::kGlmDeltaSE, 1e-7L, "S.E. of delta");
}

// With delta fixed at 1 the term 1.7 theta is a known offset and only the intercept -1.7 beta is
// estimated.
TEST_P(NplmOrder_, UnitDiscriminationIsARegressionWithOffset)
{
    LoadWith(kv::testing::kGlmRows, kv::testing::kGlmTheta);
    FreeStarts();
    FixAbilities();
    FixDelta(1.0L);
    FixGamma(0.0L);
    d->NplmOrder = GetParam();
    EstimateNPLM(*d);
    // Beta is the only free parameter, so the first iteration solves it completely and the second
    // merely confirms that nothing changes.
    EXPECT_GE(Find("   Procedure converged after 2 Iterations"), 0) << lst.Text();
    ExpectItems(d->NplmBeta, kv::testing::kOffsetBeta, 1e-9L, "beta");
    ExpectItems(d->NplmBetaSE, kv::testing::kOffsetBetaSE, 1e-9L, "S.E. of beta");
    ExpectItems(d->NplmDelta, {1.0L, 1.0L, 1.0L, 1.0L}, 0.0L, "delta");
}

TEST_P(NplmOrder_, ThreeParameterItemsReachTheMaximumLikelihood)
{
    LoadWith(kv::testing::kThreeRows, kv::testing::kThreeTheta);
    FreeStarts();
    for (std::int32_t j = 1; j <= 3; ++j) d->NplmGamma[j] = 0.1L;
    FixAbilities();
    // The parameters are updated in turn and influence one another, so the change in one iteration
    // can be smaller than the distance still to go. The estimates are therefore compared at 1e-5
    // only.
    d->ConvergenceCriterion = 1e-9L;
    d->NplmOrder = GetParam();
    EstimateNPLM(*d);
    ASSERT_TRUE(ListingHasPrefix("   Procedure converged after ")) << lst.Text();
    ExpectItems(d->NplmBeta, kv::testing::kThreeBeta, 1e-5L, "beta");
    ExpectItems(d->NplmDelta, kv::testing::kThreeDelta, 1e-5L, "delta");
    ExpectItems(d->NplmGamma, kv::testing::kThreeGamma, 1e-5L, "gamma");
}

INSTANTIATE_TEST_SUITE_P(Codes, NplmOrder_, ::testing::Values(1, 2, 3, 4, 5, 6));

// ---- start values from CML ---------------------------------------------------------------------

TEST_F(Nplm_, AbilityStartsComeOnlyFromASuccessfulCml)
{
    Load({"000", "100", "110", "111", "010"});
    d->CmlKsi[1][0] = -0.8L;
    d->CmlKsi[2][0] = 0.9L;

    d->CmlOk[0] = false;
    NplmThetaStartFromCml(*d);
    // Fallback without a usable CML: ln((r + 0.5) / (k - r + 0.5)) for raw score r. The halves
    // keep the scores 0 and k finite; with k = 3 and r = 0 this is ln(0.5 / 3.5).
    const long double want0[] = {std::log(0.5L / 3.5L), std::log(1.5L / 2.5L), std::log(2.5L / 1.5L),
                                 std::log(3.5L / 0.5L), std::log(1.5L / 2.5L)};
    for (std::int32_t v = 1; v <= 5; ++v) EXPECT_NEAR(d->NplmTheta[v], want0[v - 1], 1e-18L) << v;

    d->CmlOk[0] = true;
    NplmThetaStartFromCml(*d);
    // Scores 1 and 2 take their CML estimates. The extreme scores have none and are placed one
    // unit outside their neighbours: -0.8 - 1 = -1.8 and 0.9 + 1 = 1.9.
    const long double want1[] = {-1.8L, -0.8L, 0.9L, 1.9L, -0.8L};
    for (std::int32_t v = 1; v <= 5; ++v) EXPECT_EQ(d->NplmTheta[v], want1[v - 1]) << v;

    // a score without estimate falls back; so do its neighbours at 0 and k
    d->CmlKsi[2][0] = MissingValue;
    NplmThetaStartFromCml(*d);
    EXPECT_NEAR(d->NplmTheta[3], std::log(2.5L / 1.5L), 1e-18L);
    EXPECT_NEAR(d->NplmTheta[4], std::log(3.5L / 0.5L), 1e-18L);
    // Score 0 leans on score 1, which still has its estimate, so the fallback is chosen score by
    // score and not for the whole run.
    EXPECT_EQ(d->NplmTheta[1], -1.8L);
}

TEST_F(Nplm_, LocationStartsComeOnlyFromASuccessfulCml)
{
    Load({"10", "01"});
    d->CmlSigma[1][0] = 0.4L;
    d->CmlSigma[2][0] = MissingValue;
    d->CmlOk[0] = true;
    NplmBetaStartFromCml(*d);
    EXPECT_EQ(d->NplmBeta[1], 0.4L);
    // A missing CML location starts at 0 instead of passing the marker on to the steps.
    EXPECT_EQ(d->NplmBeta[2], 0.0L);
    d->CmlOk[0] = false;
    NplmBetaStartFromCml(*d);
    // The value 0.4 is still in CmlSigma, but without a successful CML it is ignored and the
    // earlier start is overwritten with 0.
    EXPECT_EQ(d->NplmBeta[1], 0.0L);
}

}  // namespace
