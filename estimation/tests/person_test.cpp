#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cml_fixture.h"
#include "rm_format.h"
#include "rm_person.h"

using namespace kv;
using kvtest::CmlFixture;

namespace {

TParamVector EasinessOf(const std::vector<long double>& sigma)
{
    TParamVector eps{};
    eps[0] = static_cast<long double>(sigma.size());
    for (std::size_t i = 0; i < sigma.size(); ++i) eps[static_cast<std::int64_t>(i + 1)] = std::exp(-sigma[i]);
    return eps;
}

long double ExpectedScore(const std::vector<long double>& sigma, long double xi)
{
    long double s = 0;
    for (const long double b : sigma) s += 1 / (1 + std::exp(b - xi));
    return s;
}

struct Persons : public CmlFixture {
    TScoreValues u{};
    TScoreValues w{};

    void Estimate(const std::vector<long double>& sigma) { EstimateAt(EasinessOf(sigma), 1); }

    void EstimateAt(const TParamVector& eps, std::int32_t itemIterations)
    {
        d->ItemCount = static_cast<std::int32_t>(eps[0]);
        d->MaxIterations = 750;
        d->ConvergenceCriterion = 1e-12L;
        d->DoWle = true;
        PersonStageML(*d, eps, u);
        PersonStageWLE(*d, eps, itemIterations, w);
    }
};

using PersonRun = CmlFixture;

// ---- properties of the solutions --------------------------------------------------------------

// Items placed symmetrically about 0 give antisymmetric person parameters, the extreme WLE
// estimates included.
TEST_F(Persons, SymmetricItemsGiveAntisymmetricEstimates)
{
    const std::vector<long double> sigma = {-1.7L, -0.6L, -0.2L, 0.2L, 0.6L, 1.7L};
    Estimate(sigma);
    const std::int32_t k = 6;
    for (std::int32_t r = 1; r <= k - 1; ++r)
        EXPECT_NEAR(std::log(u[r]), -std::log(u[k - r]), 1e-12L) << "score " << r;
    for (std::int32_t r = 1; r <= k - 1; ++r)
        EXPECT_NEAR(std::log(w[r]), -std::log(w[k - r]), 1e-9L) << "score " << r;
    // Score k is solved in the form mirrored to score 0, so the two meet as closely as the others.
    EXPECT_NEAR(std::log(w[0]), -std::log(w[k]), 1e-9L);
    EXPECT_NEAR(std::log(u[3]), 0.0L, 1e-15L);
    EXPECT_TRUE(std::isfinite(std::log(w[0])));
}

// The ML estimate solves r = sum_i p_i; Warm's correction keeps the WLE expected score within
// half a point of r, on the side of the middle of the scale.
TEST_F(Persons, MlSolvesTheScoreEquationAndWleStaysWithinHalfAPoint)
{
    const std::vector<long double> sigma = {-2.3L, -1.1L, -0.9L, 0.1L, 0.4L, 1.5L, 2.3L};
    Estimate(sigma);
    const std::int32_t k = 7;
    for (std::int32_t r = 1; r <= k - 1; ++r) EXPECT_NEAR(ExpectedScore(sigma, std::log(u[r])), r, 1e-12L);
    for (std::int32_t r = 0; r <= k; ++r) {
        const long double e = ExpectedScore(sigma, std::log(w[r]));
        EXPECT_LT(std::fabs(e - r), 0.5L) << "score " << r;
        EXPECT_GT(e, r < k / 2.0L ? r : r - 0.5L) << "score " << r;
        EXPECT_LT(e, r > k / 2.0L ? r : r + 0.5L) << "score " << r;
    }
    EXPECT_LT(w[0], u[1]);
    EXPECT_GT(w[k], u[k - 1]);
}

// ---- Warm's equation against a root finder ---------------------------------------------------

// r + J(xi) - sum_i p_i(xi) in terms of the difficulties: positive below the WLE of score r,
// negative above it. 1 - p_i is formed on its own, so that items far below xi still count.
long double WarmResidual(const std::vector<long double>& sigma, std::int32_t r, long double xi)
{
    long double A = 0;
    long double B = 0;
    long double S = 0;
    for (const long double b : sigma) {
        const long double p = 1 / (1 + std::exp(b - xi));
        const long double q = 1 / (1 + std::exp(xi - b));
        A += p * q * (q - p);
        B += p * q;
        S += p;
    }
    return r + A / (2 * B) - S;
}

// The root of Warm's equation for score r by bisection on [-100, 100], to the last bit that the
// residual can tell apart.
long double WarmRoot(const std::vector<long double>& sigma, std::int32_t r)
{
    long double lo = -100;
    long double hi = 100;
    for (int step = 0; step < 250; ++step) {
        const long double mid = (lo + hi) / 2;
        (WarmResidual(sigma, r, mid) > 0 ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

struct WarmCase {
    const char* name;
    std::vector<long double> sigma;
};

class WarmRootCases : public CmlFixture, public ::testing::WithParamInterface<WarmCase> {};

// Every score, 0 and k included, meets the root at a tight criterion, and at the default one without
// running out of iterations. At k = 50 score k would need about 2800 steps of the inner scores'
// fixed point for 1e-12; a listing with three decimals showed it off by 0.02 at the default.
TEST_P(WarmRootCases, EveryScoreMeetsTheRoot)
{
    const std::vector<long double>& sigma = GetParam().sigma;
    const auto k = static_cast<std::int32_t>(sigma.size());
    for (const long double criterion : {1e-12L, 1e-5L}) {
        lst.Clear();
        d->WarningCount = 0;
        d->ItemCount = k;
        // The inner scores of 50 items need more than the default 750 steps at 1e-12.
        d->MaxIterations = criterion < 1e-10L ? 5000 : 750;
        d->ConvergenceCriterion = criterion;
        TScoreValues w{};
        PersonStageWLE(*d, EasinessOf(sigma), 1, w);
        EXPECT_EQ(ListingCount("       WLE converged after "), 1) << criterion;
        EXPECT_EQ(d->WarningCount, 0);
        EXPECT_EQ(d->ErrorCount, 0);
        // The criterion bounds the change of w = exp(xi); the low scores' small w make it loose
        // on the logarithmic scale.
        const long double tolerance = criterion < 1e-10L ? 1e-8L : 2e-3L;
        for (std::int32_t r = 0; r <= k; ++r)
            EXPECT_NEAR(std::log(w[r]), WarmRoot(sigma, r), tolerance) << "score " << r << " at " << criterion;
    }
}

std::vector<long double> Spread(std::int32_t k, long double lo, long double hi)
{
    std::vector<long double> b;
    for (std::int32_t i = 0; i < k; ++i) b.push_back(lo + (hi - lo) * i / (k - 1));
    return b;
}

// The symmetric sets are those whose correction at w = 1 is exactly 0 in extended arithmetic, so
// that score 0's first step lands on w = 0, where the next one divides by zero.
INSTANTIATE_TEST_SUITE_P(
    ItemSets, WarmRootCases,
    ::testing::Values(WarmCase{"TwoItems", {-1.0L, 0.5L}}, WarmCase{"SevenUneven", {-2.3L, -1.1L, -0.9L, 0.1L, 0.4L, 1.5L, 2.3L}},
                      WarmCase{"TwentyEasy", Spread(20, -4.0L, -1.0L)}, WarmCase{"TwentyHard", Spread(20, 1.0L, 4.0L)},
                      WarmCase{"Fifty", Spread(50, -2.0L, 2.0L)}, WarmCase{"TwoSymmetric", {-0.8L, 0.8L}},
                      WarmCase{"ThreeSymmetric", {-0.5L, 0.0L, 0.5L}},
                      WarmCase{"FiveSymmetric", {-1.0L, -0.5L, 0.0L, 0.5L, 1.0L}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- the stages give the plain fixed points' numbers -----------------------------------------

// The fixed points of both stages as first written: every score stepped alone in every iteration,
// until every change is within the criterion. Returns the iterations run (0 when they ran out).
std::int32_t PlainMl(const TParamVector& eps, std::int32_t k, std::int32_t maxIt, long double criterion,
                     TScoreValues& u)
{
    for (std::int32_t r = 1; r <= k - 1; ++r) u[r] = 1;
    for (std::int32_t it = 1; it <= maxIt; ++it) {
        TScoreValues next = u;
        bool moved = false;
        for (std::int32_t r = 1; r <= k - 1; ++r) {
            long double s = 0;
            for (std::int32_t i = 1; i <= k; ++i) s += eps[i] / (eps[i] * u[r] + 1);
            next[r] = r / s;
            moved = moved || !(std::fabs(next[r] - u[r]) <= criterion);
        }
        u = next;
        if (!moved) return it;
    }
    return 0;
}

std::int32_t PlainWle(const TParamVector& eps, std::int32_t k, std::int32_t maxIt, long double criterion,
                      TScoreValues& w)
{
    for (std::int32_t r = 0; r <= k; ++r) w[r] = 1;
    for (std::int32_t it = 1; it <= maxIt; ++it) {
        TScoreValues next = w;
        bool moved = false;
        for (std::int32_t r = 0; r <= k; ++r) {
            long double A = 0, B = 0, S = 0;
            const bool mirrored = r == k;
            for (std::int32_t i = 1; i <= k; ++i) {
                const long double ew = eps[i] * w[r];
                const long double d = 1 / (ew + 1);
                const long double p = mirrored ? d : ew * d;
                const long double q = p * (1 - p);
                A += q * (1 - 2 * p);
                B += q;
                S += mirrored ? p : eps[i] * d;
            }
            const long double J = A / (2 * B);
            next[r] = mirrored ? w[r] * S / J : (r + J) / S;
            moved = moved || !(std::fabs(next[r] - w[r]) <= criterion);
        }
        w = next;
        if (!moved) return it;
    }
    return 0;
}

// The stages skip the scores that reproduced themselves and step the others two at a time; neither
// may change a bit of any estimate or the count of iterations. Item counts with an odd and an even
// number of inner scores, criteria at which many or few scores settle early.
TEST_F(Persons, SameNumbersAsThePlainFixedPointsToTheLastBit)
{
    struct Case {
        const char* name;
        std::vector<long double> sigma;
        long double criterion;
    };
    const Case cases[] = {
        {"one item", {0.4L}, 1e-12L},
        {"two items", {-1.0L, 0.5L}, 1e-12L},
        {"three items", {-0.8L, 0.1L, 1.3L}, 1e-12L},
        {"seven uneven", {-2.3L, -1.1L, -0.9L, 0.1L, 0.4L, 1.5L, 2.3L}, 1e-12L},
        {"twenty easy", Spread(20, -4.0L, -1.0L), 1e-5L},
        {"fifty, default criterion", Spread(50, -3.0L, 2.0L), 0.001L},
    };
    for (const Case& c : cases) {
        lst.Clear();
        const auto k = static_cast<std::int32_t>(c.sigma.size());
        const TParamVector eps = EasinessOf(c.sigma);
        d->ItemCount = k;
        d->MaxIterations = 5000;
        d->ConvergenceCriterion = c.criterion;
        d->DoWle = true;
        PersonStageML(*d, eps, u);
        PersonStageWLE(*d, eps, 1, w);
        TScoreValues plainU{};
        TScoreValues plainW{};
        const std::int32_t mlIt = PlainMl(eps, k, 5000, c.criterion, plainU);
        const std::int32_t wleIt = PlainWle(eps, k, 5000, c.criterion, plainW);
        ASSERT_GT(wleIt, 0) << c.name;
        EXPECT_EQ(ListingCount("       MLE converged after " + FormatInt(3, mlIt) + " iterations (abilities)."), 1)
            << c.name;
        EXPECT_EQ(ListingCount("       WLE converged after " + FormatInt(3, wleIt) + " iterations (abilities weighted)."), 1)
            << c.name;
        for (std::int32_t r = 1; r <= k - 1; ++r) EXPECT_EQ(u[r], plainU[r]) << c.name << " ML score " << r;
        for (std::int32_t r = 0; r <= k; ++r) EXPECT_EQ(w[r], plainW[r]) << c.name << " WLE score " << r;
    }
}

// A score that reproduced itself changed by exactly 0: under a criterion of 0 it is settled, under a
// negative one (a box may hold anything) it still counts as moving in every iteration, so that the
// warnings name the last iteration for every score.
TEST_F(Persons, SettledScoresUnderZeroAndNegativeCriteria)
{
    const std::vector<long double> sigma = {-2.3L, -1.1L, -0.9L, 0.1L, 0.4L, 1.5L, 2.3L};
    const auto k = static_cast<std::int32_t>(sigma.size());
    const TParamVector eps = EasinessOf(sigma);
    for (const long double criterion : {0.0L, -1.0L}) {
        lst.Clear();
        d->WarningCount = 0;
        d->ItemCount = k;
        d->MaxIterations = 3000;
        d->ConvergenceCriterion = criterion;
        PersonStageML(*d, eps, u);
        TScoreValues plainU{};
        const std::int32_t mlIt = PlainMl(eps, k, 3000, criterion, plainU);
        for (std::int32_t r = 1; r <= k - 1; ++r) EXPECT_EQ(u[r], plainU[r]) << criterion << " ML score " << r;
        PersonStageWLE(*d, eps, 1, w);
        TScoreValues plainW{};
        const std::int32_t wleIt = PlainWle(eps, k, 3000, criterion, plainW);
        for (std::int32_t r = 0; r <= k; ++r) EXPECT_EQ(w[r], plainW[r]) << criterion << " WLE score " << r;
        if (criterion == 0) {
            // The ML scores of these items all reach their fixed points exactly; a WLE score does not.
            ASSERT_GT(mlIt, 0);
            EXPECT_EQ(wleIt, 0);
            EXPECT_EQ(ListingCount("       MLE converged after " + FormatInt(3, mlIt) + " iterations (abilities)."), 1);
            EXPECT_EQ(d->WarningCount, 1);
        } else {
            EXPECT_EQ(mlIt, 0);
            EXPECT_EQ(d->WarningCount, 2);
            for (std::int32_t r = 1; r <= k - 1; ++r) {
                EXPECT_EQ(ListingCount("                  ksi " + FormatInt(2, r) + ": 3000 iterations"), 1) << r;
                EXPECT_EQ(ListingCount("                  ksi(w) " + FormatInt(2, r) + ": 3000 iterations"), 1) << r;
            }
        }
    }
}

// ---- small item counts ------------------------------------------------------------------------

// Two items: one ML parameter; WLE estimates the three scores but only score 1 is tested for
// convergence, so each trace line shows one pair.
TEST_F(Persons, TwoItemsTraceOnePairPerLine)
{
    d->TracePersons = true;
    const std::vector<long double> sigma = {-1.0L, 0.5L};
    Estimate(sigma);
    // From u = 1: S = p_1 + p_2 = 0.731059 + 0.377541, u' = 1 / S = 0.902039.
    EXPECT_EQ(log.Line(0), "        ML     1:  1.000 (-0.098)");
    EXPECT_NEAR(ExpectedScore(sigma, std::log(u[1])), 1.0L, 1e-12L);
    int wle = 0;
    for (int j = 0; j < log.LineCount(); ++j) {
        const std::string line = log.Line(j);
        const bool ml = line.rfind("        ML ", 0) == 0;
        wle += ml ? 0 : 1;
        EXPECT_EQ(line.size(), (ml ? 18u : 22u) + 15u) << line;
    }
    EXPECT_EQ(ListingCount("       WLE converged after " + FormatInt(3, wle) + " iterations (abilities weighted)."), 1);
}

// ---- steps that divide by zero --------------------------------------------------------------

// k equal difficulties b: every p_i is the same p, J = (1 - 2p) / 2, and Warm's equation
// r + J = k p gives p = (r + 1/2) / (k + 1), xi_r = b + ln((r + 1/2) / (k - r + 1/2)). At b = 0
// the items lie symmetrically about the start value: the correction there is exactly 0, score 0
// steps to w = 0 and its next step divides by zero. Elsewhere the fixed point reaches the same
// form on its own.
TEST_F(Persons, EqualItemsMeetTheClosedForm)
{
    struct Case {
        std::int32_t k;
        long double b;
    };
    const Case cases[] = {{1, 0.0L}, {2, 0.0L}, {4, 0.0L}, {7, 0.0L}, {50, 0.0L}, {4, 1.3L}, {20, -0.6L}};
    for (const Case& c : cases) {
        lst.Clear();
        d->ErrorCount = 0;
        d->WarningCount = 0;
        d->ItemCount = c.k;
        // Fifty inner scores need more than the default 750 steps at 1e-12.
        d->MaxIterations = c.k == 50 ? 5000 : 750;
        d->ConvergenceCriterion = 1e-12L;
        PersonStageWLE(*d, EasinessOf(std::vector<long double>(static_cast<std::size_t>(c.k), c.b)), 5, w);
        const std::string name = "k=" + IntText(c.k) + " b=" + FormatExt(c.b, 4, 1);
        EXPECT_EQ(ListingCount("       WLE converged after "), 1) << name;
        EXPECT_EQ(d->ErrorCount, 0) << name;
        EXPECT_EQ(d->WarningCount, 0) << name;
        for (std::int32_t r = 0; r <= c.k; ++r)
            EXPECT_NEAR(std::log(w[r]), c.b + std::log((r + 0.5L) / (c.k - r + 0.5L)), 1e-9L) << name << " score " << r;
    }
}

// A whole estimation of four items that every pattern answers equally often: the difficulties
// are 0 and the weighted stage of the run meets the closed form above, with no error.
TEST_F(PersonRun, AllPatternsOfFourItemsGetTheirWeightedEstimates)
{
    std::vector<std::string> rows;
    for (int copy = 0; copy < 5; ++copy)
        for (int m = 0; m < 16; ++m) {
            std::string row;
            for (int i = 0; i < 4; ++i) row += (m >> i & 1) != 0 ? '1' : '0';
            rows.push_back(row);
        }
    LoadRows(rows);
    d->DoWle = true;
    ASSERT_TRUE(Run());
    EXPECT_EQ(d->ErrorCount, 0);
    EXPECT_EQ(ListingCount("       WLE converged after "), 1);
    for (std::int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(d->CmlSigma[i][0], 0.0L, 1e-15L) << i;
    // The default criterion bounds the change of w = exp(xi).
    for (std::int32_t r = 0; r <= 4; ++r)
        EXPECT_NEAR(d->WleKsi[r][0], std::log((r + 0.5L) / (4 - r + 0.5L)), 1e-4L) << "score " << r;
}

// With every easiness 2^70 or more each p_i is exactly 1 at w = 1: the information is 0 and the
// first step of every score but k (whose mirrored step counts the 1 - p_i) divides by zero. Those
// scores go to their roots; the ML stage is not affected.
TEST_F(Persons, ItemsFarTooEasyForTheStartValueGoToTheirRoots)
{
    TParamVector eps{};
    eps[0] = 3;
    eps[1] = std::ldexp(1.0L, 70);
    eps[2] = std::ldexp(1.0L, 72);
    eps[3] = std::ldexp(1.0L, 75);
    EstimateAt(eps, 7);
    EXPECT_EQ(ListingCount("   *** ERROR:"), 0);
    EXPECT_EQ(ListingCount("       WLE converged after "), 1);
    EXPECT_EQ(d->ErrorCount, 0);
    const std::vector<long double> sigma = {-70 * std::log(2.0L), -72 * std::log(2.0L), -75 * std::log(2.0L)};
    for (std::int32_t r = 0; r <= 2; ++r) EXPECT_NEAR(std::log(w[r]), WarmRoot(sigma, r), 1e-8L) << "score " << r;
    EXPECT_EQ(ListingCount("       MLE converged after "), 1);
}

// Where not even the root can be sought (an item parameter that is no finite number), the stage
// stops at once with its error line and keeps its start values.
TEST_F(Persons, WleStageThatCannotGoOnEndsWithItsError)
{
    d->ErrorCount = 3;
    TParamVector eps{};
    eps[0] = 3;
    eps[1] = 1;
    eps[2] = std::numeric_limits<long double>::infinity();
    eps[3] = 0.5L;
    d->ItemCount = 3;
    d->MaxIterations = 750;
    d->ConvergenceCriterion = 1e-12L;
    PersonStageWLE(*d, eps, 7, w);
    EXPECT_EQ(ListingCount("   *** ERROR: Division by zero detected in WLE-routine (iteration 7/1 r=0)"), 1);
    EXPECT_EQ(ListingCount("       WLE converged"), 0);
    EXPECT_EQ(ListingCount("    ** WARNING:"), 0);
    EXPECT_EQ(d->ErrorCount, 4);
    for (std::int32_t r = 0; r <= 3; ++r) EXPECT_EQ(w[r], 1.0L);
}

// Without WLE the weighted estimates of the slot keep what they held.
TEST_F(PersonRun, WithoutWleTheWeightedEstimatesStay)
{
    LoadRows({"110000", "001100", "111000", "000000", "011100", "111110", "100100", "100000", "110010", "010011"});
    d->DoWle = false;
    for (std::int32_t r = 0; r <= 6; ++r) d->WleKsi[r][0] = 9;
    ASSERT_TRUE(Run());
    for (std::int32_t r = 0; r <= 6; ++r) EXPECT_EQ(d->WleKsi[r][0], 9);
    EXPECT_EQ(ListingCount("       WLE converged"), 0);
    EXPECT_EQ(ListingCount("       MLE converged"), 1);
}

}  // namespace
