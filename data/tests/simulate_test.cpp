// Simulated data sets: golden rows from an independent script, the number of draws each generator
// takes, recovery of the generating difficulties by CML, the response probabilities in closed
// form, the ability shapes, latent classes and the Guttman scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kv_random.h"
#include "kv_text.h"
#include "rm_cml.h"
#include "rm_format.h"
#include "rm_gamm.h"
#include "rm_prepare.h"
#include "rm_simulate.h"

namespace kv {
namespace {

#include "oracles/sim_golden.inc"

// Every test starts from a cleared record and seeds the generator itself; the seed is put back.
class Simulation : public ::testing::Test {
protected:
    std::unique_ptr<TRMData> d = std::make_unique<TRMData>();
    std::uint32_t savedSeed = GetRandSeed();

    void SetUp() override { ClearAnalysisResults(*d); }
    void TearDown() override { SetRandSeed(savedSeed); }

    long double Value(std::int32_t v, std::int32_t j) const { return d->DataValues[v][j]; }

    std::string Responses(std::int32_t v) const
    {
        std::string row;
        for (std::int32_t i = 1; i <= d->ItemCount; ++i) row += Value(v, i) == 1.0L ? '1' : (Value(v, i) == 0.0L ? '0' : '?');
        return row;
    }
};

TRaschSimSettings Rasch(std::int32_t n, const std::vector<long double>& sigma, std::int32_t shape, long double p1,
                        long double p2)
{
    TRaschSimSettings s;
    s.Cases = n;
    for (const long double b : sigma) {
        TRaschItem it;
        it.Sigma = b;
        s.Items.push_back(it);
    }
    s.Ability.Shape = shape;
    s.Ability.P1 = p1;
    s.Ability.P2 = p2;
    return s;
}

// Steps of the generator from one state to another.
std::int64_t StepsBetween(std::uint32_t from, std::uint32_t to)
{
    for (std::int64_t steps = 0; steps < 10000000; ++steps) {
        if (from == to) return steps;
        from = StepRandSeed(from);
    }
    return -1;
}

// |observed - p| within four binomial standard deviations (and never beyond a count of ones).
void ExpectProportion(std::int64_t ones, std::int64_t n, long double p, const std::string& what)
{
    ASSERT_GT(n, 0) << what;
    const long double observed = static_cast<long double>(ones) / n;
    const long double bound = 4.0L * std::sqrt(p * (1.0L - p) / n) + 1e-12L;
    EXPECT_LE(std::fabs(observed - p), bound) << what << ": " << static_cast<double>(observed) << " vs "
                                              << static_cast<double>(p);
}

long double Logit1(long double z) { return 1.0L / (1.0L + std::exp(-z)); }

// ---- golden rows -------------------------------------------------------------------------------

TEST_F(Simulation, RaschRowsEqualTheIndependentScript)
{
    SetRandSeed(12345);
    const std::vector<long double> sigma = ProposeLocations(LocationsEquidistant, 5, 2.0L);
    ASSERT_EQ(GetRandSeed(), 12345u);
    TRaschSimSettings s = Rasch(20, sigma, ShapeNormal, 0.0L, 1.0L);
    SimulateRasch(*d, s);
    for (std::int32_t v = 1; v <= 20; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(Responses(v), kGoldenRaschResponses[v - 1]);
        EXPECT_EQ(FormatExt(Value(v, 6), 5, 2), kGoldenRaschKsi[v - 1]);
        EXPECT_EQ(FormatExt(d->SimTrueAbility[v], 5, 2), kGoldenRaschKsi[v - 1]);
    }
    EXPECT_EQ(GetRandSeed(), kGoldenRaschSeedAfter);
}

TEST_F(Simulation, RandomRowsEqualTheIndependentScript)
{
    SetRandSeed(777);
    SimulateRandom(*d, 10, 6);
    for (std::int32_t v = 1; v <= 10; ++v) EXPECT_EQ(Responses(v), kGoldenRandomResponses[v - 1]) << v;
    EXPECT_EQ(GetRandSeed(), kGoldenRandomSeedAfter);
}

TEST_F(Simulation, ClassRowsEqualTheIndependentScript)
{
    SetRandSeed(2024);
    TLcaSimSettings s{20, 4, 2, {{0.4L, 0.9L, 0.8L, 0.3L, 0.2L}, {0.6L, 0.1L, 0.3L, 0.7L, 0.85L}}};
    SimulateClasses(*d, s);
    for (std::int32_t v = 1; v <= 20; ++v) {
        EXPECT_EQ(Responses(v), kGoldenClassResponses[v - 1]) << v;
        EXPECT_EQ(d->LcaTrueClass[v], kGoldenClasses[v - 1]) << v;
    }
    EXPECT_EQ(GetRandSeed(), kGoldenClassSeedAfter);
}

// ---- draw accounting ---------------------------------------------------------------------------

TEST_F(Simulation, EachGeneratorTakesItsNumberOfDraws)
{
    struct Case {
        const char* What;
        std::int32_t Model;
        std::int32_t Shape;
        bool Safety;
        std::int32_t N, K, Mode3Items;
        std::int64_t Steps;
    };
    const Case cases[] = {
        {"RM constant", SimRasch, ShapeConstant, false, 50, 5, 0, 50 * 5},
        {"RM constant, mode-3 items, safety", SimRasch, ShapeConstant, true, 50, 5, 2, 48 * 7},
        {"RM uniform", SimRasch, ShapeUniform, false, 50, 5, 0, 50 * 5 + 50},
        {"RM U-shaped, safety", SimRasch, ShapeUShaped, true, 30, 4, 1, 28 * 5 + 30},
        {"GUTT constant, safety", SimGuttman, ShapeConstant, true, 40, 4, 0, 38 * 4},
        {"GUTT uniform", SimGuttman, ShapeUniform, false, 40, 4, 0, 40 * 4 + 40},
        {"LCA", SimClasses, 0, false, 50, 4, 0, 50 * 5},
        {"NONE", SimNone, 0, false, 50, 6, 0, 50 * 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::uint32_t start = 99991u;
        SetRandSeed(start);
        if (c.Model == SimRasch) {
            TRaschSimSettings s = Rasch(c.N, std::vector<long double>(static_cast<std::size_t>(c.K), 0.0L), c.Shape, -1.0L, 1.0L);
            for (std::int32_t i = 0; i < c.Mode3Items; ++i) s.Items[static_cast<std::size_t>(i)].Mode = 3;
            s.Ability.Safety = c.Safety;
            SimulateRasch(*d, s);
        } else if (c.Model == SimGuttman) {
            TGuttmanSimSettings s{c.N, std::vector<TGuttmanItem>(static_cast<std::size_t>(c.K)), {c.Shape, -1.0L, 1.0L, c.Safety}};
            SimulateGuttman(*d, s);
        } else if (c.Model == SimClasses) {
            SimulateClasses(*d, {c.N, c.K, 2, {{0.5L, 0.5L, 0.5L, 0.5L, 0.5L}, {0.5L, 0.5L, 0.5L, 0.5L, 0.5L}}});
        } else {
            SimulateRandom(*d, c.N, c.K);
        }
        EXPECT_EQ(StepsBetween(start, GetRandSeed()), c.Steps);
    }
}

TEST_F(Simulation, EachProposalTakesItsNumberOfDraws)
{
    struct Case {
        const char* What;
        std::int64_t Steps;
        void (*Propose)();
    };
    const Case cases[] = {
        {"RM random, 7 items", 7, [] { ProposeLocations(LocationsRandom, 7, 3.0L); }},
        {"RM equidistant", 0, [] { ProposeLocations(LocationsEquidistant, 7, 3.0L); }},
        {"RM all 0", 0, [] { ProposeLocations(LocationsZero, 7, 3.0L); }},
        {"LCA drawn, 3 classes, 4 items", 1 + 3 * 4, [] { ProposeLcaTable(4, 3, false); }},
        {"LCA drawn, 1 class, 4 items", 4, [] { ProposeLcaTable(4, 1, false); }},
        {"LCA all equal", 0, [] { ProposeLcaTable(4, 3, true); }},
    };
    for (const Case& c : cases) {
        SetRandSeed(4242u);
        c.Propose();
        EXPECT_EQ(StepsBetween(4242u, GetRandSeed()), c.Steps) << c.What;
    }
}

// ---- proposals ---------------------------------------------------------------------------------

TEST_F(Simulation, ProposedLocationsFollowTheirRule)
{
    const std::vector<long double> equi = ProposeLocations(LocationsEquidistant, 11, 3.0L);
    ASSERT_EQ(equi.size(), 11u);
    for (std::size_t i = 0; i < equi.size(); ++i)
        EXPECT_EQ(FormatExt(equi[i], 4, 2), FormatExt(-3.0L + 0.6L * static_cast<long double>(i), 4, 2)) << i;

    SetRandSeed(31337u);
    const std::vector<long double> random = ProposeLocations(LocationsRandom, 40, 3.0L);
    long double sum = 0.0L, lo = 1e9L, hi = -1e9L;
    for (const long double x : random) {
        sum += x;
        lo = std::fmin(lo, x);
        hi = std::fmax(hi, x);
        // hundredths of an integer below 600, centred
        const long double hundredths = x * 100.0L - (random[0] * 100.0L);
        EXPECT_NEAR(static_cast<double>(hundredths), std::nearbyint(static_cast<double>(hundredths)), 1e-9);
    }
    EXPECT_NEAR(static_cast<double>(sum), 0.0, 1e-12);
    EXPECT_LT(hi - lo, 6.0L);
    EXPECT_GT(hi - lo, 3.0L);  // 40 draws below 600 spread widely

    // A range too small for one hundredth still proposes locations: all 0.
    for (const long double x : ProposeLocations(LocationsRandom, 5, 0.001L)) EXPECT_EQ(x, 0.0L);
    for (const long double x : ProposeLocations(LocationsZero, 5, 3.0L)) EXPECT_EQ(x, 0.0L);
}

TEST_F(Simulation, ProposedPositionsFormACyclicLatinSquare)
{
    const char* expected[] = {"1234", "2341", "3412", "4123"};
    for (std::int32_t g = 1; g <= 4; ++g) {
        std::string column;
        for (std::int32_t i = 1; i <= 4; ++i) column += std::to_string(ProposedPosition(g, i, 4));
        EXPECT_EQ(column, expected[g - 1]) << g;
    }
}

TEST_F(Simulation, ProposedClassTables)
{
    const auto equal = ProposeLcaTable(5, 4, true);
    ASSERT_EQ(equal.size(), 4u);
    for (const auto& row : equal) {
        EXPECT_EQ(FormatExt(row[0], 5, 3), "0.250");
        for (std::size_t i = 1; i <= 5; ++i) EXPECT_EQ(FormatExt(row[i], 5, 3), "0.500");
    }
    SetRandSeed(5u);
    const auto one = ProposeLcaTable(6, 1, false);
    EXPECT_EQ(one[0][0], 1.0L);
    SetRandSeed(6u);
    const auto drawn = ProposeLcaTable(6, 3, false);
    EXPECT_GE(drawn[0][0], 0.2L);
    EXPECT_LT(drawn[0][0], 0.8L);
    EXPECT_EQ(drawn[1][0], (1.0L - drawn[0][0]) / 2.0L);
    EXPECT_EQ(drawn[2][0], drawn[1][0]);
    for (const auto& row : drawn)
        for (std::size_t i = 1; i <= 6; ++i) {
            EXPECT_GE(row[i], 0.2L);
            EXPECT_LT(row[i], 0.8L);
        }
}

// ---- recovery ----------------------------------------------------------------------------------

TEST_F(Simulation, CmlRecoversTheGeneratingDifficulties)
{
    MemoryTextPane lst;
    d->ListingMemo = &lst;
    d->LogMemo = &lst;
    SetRandSeed(8675309u);
    const std::int32_t n = 5000, k = 10;
    const std::vector<long double> sigma = ProposeLocations(LocationsEquidistant, k, 2.0L);
    SimulateRasch(*d, Rasch(n, sigma, ShapeNormal, 0.0L, 1.0L));

    // The record as the run's loader leaves it: weight 1, the items, no criteria.
    d->CriterionCount = 0;
    for (std::int32_t v = 1; v <= n; ++v) {
        d->RawData[v][0] = 1.0L;
        d->GroupCode[v] = 0;
        for (std::int32_t i = 1; i <= k; ++i) d->RawData[v][i] = d->DataValues[v][i];
    }
    d->MaxIterations = 750;
    d->ConvergenceCriterion = 0.00001L;
    d->GammaPrecision = 0.01L;
    ASSERT_TRUE(PrepareData(*d, MissingDeleteObservation, 0.5L));
    std::int32_t groupSize = 0, iterations = 0;
    long double logL = 0.0L;
    ASSERT_TRUE(EstimateCML(*d, 0, GammaSummationCode, false, groupSize, iterations, logL)) << lst.Text();

    long double meanEst = 0.0L, meanTrue = 0.0L;
    for (std::int32_t i = 1; i <= k; ++i) {
        meanEst += d->CmlSigma[i][0] / k;
        meanTrue += sigma[static_cast<std::size_t>(i - 1)] / k;
    }
    TParamVector est{}, tru{};
    est[0] = tru[0] = k;
    for (std::int32_t i = 1; i <= k; ++i) {
        est[i] = d->CmlSigma[i][0] - meanEst;
        tru[i] = sigma[static_cast<std::size_t>(i - 1)] - meanTrue;
        const long double se = d->CmlSigmaSE[i][0];
        ASSERT_GT(se, 0.0L);
        EXPECT_LE(std::fabs(est[i] - tru[i]), 3.5L * se) << "item " << i;
    }
    long double sxy = 0, sxx = 0, syy = 0;
    for (std::int32_t i = 1; i <= k; ++i) {
        sxy += est[i] * tru[i];
        sxx += est[i] * est[i];
        syy += tru[i] * tru[i];
    }
    EXPECT_GT(sxy / std::sqrt(sxx * syy), 0.99L);
}

// ---- response probabilities in closed form ------------------------------------------------------

TEST_F(Simulation, ProportionsOfOnesFollowTheModel)
{
    struct Case {
        const char* What;
        long double Theta, Sigma, Delta, Gamma, Dif;
        std::int32_t Mode;
        bool Special;
        long double Odd, Even;  // expected p for odd and even cases
    };
    const auto L = [](long double z) { return Logit1(z); };
    const Case cases[] = {
        {"Rasch", 1, 0.5L, 1, 0, 0, 0, false, L(0.5L), L(0.5L)},
        {"discrimination 2", 1, -1, 2, 0, 0, 0, false, L(4), L(4)},
        {"discrimination 0.5, guessing 0.25", 1, 1, 0.5L, 0.25L, 0, 0, false, 0.625L, 0.625L},
        {"special discrimination", 1, 1.5L, 2, 0, 0, 0, true, L(-2), L(-2)},
        {"special discrimination, guessing", 1, -0.5L, 3, 0.2L, 0, 0, true, 0.2L + 0.8L * L(2.5L), 0.2L + 0.8L * L(2.5L)},
        {"DIF mode 1, ability above 0", 1, 1, 1, 0, 1, 1, false, L(0.5L), L(0.5L)},
        {"DIF mode 1, ability below 0", -0.5L, 0, 1, 0, 1, 1, false, L(-1), L(-1)},
        {"DIF mode 2: odd cases up, even down", 1, 0, 1, 0, 2, 2, false, L(0), L(2)},
        {"DIF mode 2 with discrimination", 1, 0, 2, 0, 1, 2, false, L(1), L(3)},
        {"DIF mode 3: half up, half down", 1, 1, 1, 0, 3, 3, false, 0.5L * (L(-1.5L) + L(1.5L)),
         0.5L * (L(-1.5L) + L(1.5L))},
        {"other modes leave the location", 1, 0, 1, 0, 3, 5, false, L(1), L(1)},
        {"guessing 1", 1, 40, 1, 1, 0, 0, false, 1, 1},
        {"extreme location", 1, 1e6L, 1, 0, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        SetRandSeed(1000u);
        TRaschSimSettings s = Rasch(5000, {c.Sigma}, ShapeConstant, c.Theta, 0.0L);
        s.Items[0].Delta = c.Delta;
        s.Items[0].Gamma = c.Gamma;
        s.Items[0].Dif = c.Dif;
        s.Items[0].Mode = c.Mode;
        s.SpecialDiscrimination = c.Special;
        SimulateRasch(*d, s);
        std::int64_t ones[2] = {0, 0}, count[2] = {0, 0};
        for (std::int32_t v = 1; v <= 5000; ++v) {
            const long double x = Value(v, 1);
            ASSERT_TRUE(x == 0.0L || x == 1.0L);
            ones[v % 2] += x == 1.0L;
            ++count[v % 2];
        }
        ExpectProportion(ones[1], count[1], c.Odd, "odd cases");
        ExpectProportion(ones[0], count[0], c.Even, "even cases");
        if (c.Odd == 1 && c.Even == 1) {
            EXPECT_EQ(ones[0] + ones[1], 5000);
        }
    }
}

TEST_F(Simulation, PositionEffectsMoveTheItemsOfEachGroup)
{
    SetRandSeed(77u);
    TRaschSimSettings s = Rasch(4000, {0, 0, 0}, ShapeConstant, 0.0L, 0.0L);
    s.PositionEffects = true;
    s.Groups = 2;
    s.Positions = {{1, 2, 3}, {2, 3, 7}};  // position 7 lies beyond the items: no effect
    s.Effects = {-1.0L, 0.5L, 2.0L};
    SimulateRasch(*d, s);
    // Group 1: effects -1, 0.5, 2; group 2: 0.5, 2, 0.
    const long double expected[2][3] = {{Logit1(1), Logit1(-0.5L), Logit1(-2)}, {Logit1(-0.5L), Logit1(-2), Logit1(0)}};
    for (std::int32_t g = 1; g <= 2; ++g)
        for (std::int32_t i = 1; i <= 3; ++i) {
            std::int64_t ones = 0;
            for (std::int32_t v = (g - 1) * 2000 + 1; v <= g * 2000; ++v) {
                ASSERT_EQ(Value(v, 5), g) << v;
                ones += Value(v, i) == 1.0L;
            }
            ExpectProportion(ones, 2000, expected[g - 1][i - 1], "group " + std::to_string(g) + " item " + std::to_string(i));
        }
    EXPECT_EQ(d->SimItemPosition[0][0], 2);
    EXPECT_EQ(d->SimItemPosition[3][2], 7);
    EXPECT_EQ(d->VariableLabels[3],
              "Sim RM:  Loc/Diff=  0.00  Disc=  1.00  Guess=  0.00  DIF=  0.00  Alg=0  Pos=  3  7  effect[pos]= 2.00");
}

TEST_F(Simulation, GroupsAreConsecutiveBlocksOfNearlyEqualSize)
{
    // v G / N rounded up: 7 cases in 3 groups.
    std::string groups;
    for (std::int32_t v = 1; v <= 7; ++v) groups += std::to_string(PositionGroup(v, 3, 7));
    EXPECT_EQ(groups, "1122333");
    EXPECT_EQ(PositionGroup(5, 0, 7), 0);
    EXPECT_EQ(PositionGroup(5000, 50, 5000), 50);
}

// ---- abilities ---------------------------------------------------------------------------------

TEST_F(Simulation, AbilitiesFollowTheirShape)
{
    const std::int32_t n = 5000;
    const auto draw = [&](std::int32_t shape, long double p1, long double p2) {
        SetRandSeed(2718u);
        SimulateRasch(*d, Rasch(n, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, shape, p1, p2));
        EXPECT_EQ(d->SimTrueAbility[0], n);
        std::vector<long double> theta;
        for (std::int32_t v = 1; v <= n; ++v) {
            EXPECT_EQ(d->SimTrueAbility[v], Value(v, 11));
            theta.push_back(d->SimTrueAbility[v]);
        }
        return theta;
    };
    const auto mean = [](const std::vector<long double>& x) {
        long double s = 0;
        for (const long double v : x) s += v;
        return s / x.size();
    };
    const auto sd = [&](const std::vector<long double>& x) {
        const long double m = mean(x);
        long double s = 0;
        for (const long double v : x) s += (v - m) * (v - m);
        return std::sqrt(s / (x.size() - 1));
    };
    {
        SCOPED_TRACE("Normal (0.5, 2)");
        const auto t = draw(ShapeNormal, 0.5L, 2.0L);
        EXPECT_LE(std::fabs(mean(t) - 0.5L), 4 * 2.0L / std::sqrt(5000.0L));
        EXPECT_LE(std::fabs(sd(t) - 2.0L), 4 * 2.0L / std::sqrt(2 * 5000.0L));
    }
    {
        SCOPED_TRACE("Uniform (-3, 3)");
        const auto t = draw(ShapeUniform, -3.0L, 3.0L);
        for (const long double x : t) {
            EXPECT_GE(x, -3.0L);
            EXPECT_LT(x, 3.0L);
        }
        EXPECT_LE(std::fabs(mean(t)), 4 * 6.0L / std::sqrt(12 * 5000.0L));
    }
    {
        SCOPED_TRACE("Constant 1.25");
        for (const long double x : draw(ShapeConstant, 1.25L, 7.0L)) EXPECT_EQ(x, 1.25L);
    }
    {
        SCOPED_TRACE("Skewed (0.5, 1)");
        // x ~ N(0.5, 1): E x^2 - 2 = -0.75, var x^2 = 2 + 4 * 0.25 = 3.
        const auto t = draw(ShapeSkewed, 0.5L, 1.0L);
        EXPECT_LE(std::fabs(mean(t) + 0.75L), 4 * std::sqrt(3.0L / 5000.0L));
        for (const long double x : t) EXPECT_GE(x, -2.0L);
    }
    {
        SCOPED_TRACE("U-shaped (-2, 2), 10 items");
        // 11 bins of width 4/11 with weights (j - 5)^2 / 110: the end bins 25/110 each, the
        // middle bin none.
        const auto t = draw(ShapeUShaped, -2.0L, 2.0L);
        const long double width = 4.0L / 11.0L;
        std::int64_t low = 0, high = 0, middle = 0;
        for (const long double x : t) {
            EXPECT_GE(x, -2.0L);
            EXPECT_LE(x, 2.0L);
            low += x < -2.0L + width;
            high += x >= 2.0L - width;
            middle += x >= -width / 2 && x < width / 2;
        }
        ExpectProportion(low, n, 25.0L / 110.0L, "first bin");
        ExpectProportion(high, n, 25.0L / 110.0L, "last bin");
        EXPECT_EQ(middle, 0);
    }
}

TEST_F(Simulation, SafetyCasesGetFixedAbilitiesAndPatterns)
{
    SetRandSeed(3u);
    TRaschSimSettings s = Rasch(500, {-1, -0.5L, 0, 0.5L, 1, 1.5L}, ShapeNormal, 0.0L, 1.0L);
    s.Ability.Safety = true;
    SimulateRasch(*d, s);
    EXPECT_EQ(d->SimTrueAbility[499], 99.0L);
    EXPECT_EQ(d->SimTrueAbility[500], -99.0L);
    EXPECT_EQ(Responses(499), "000011");
    EXPECT_EQ(Responses(500), "001111");
    for (std::int32_t v = 499; v <= 500; ++v) {
        EXPECT_EQ(Value(v, 7), MissingValue);
        EXPECT_EQ(Value(v, 8), MissingValue);
    }
    // The groups run over the generated cases only.
    EXPECT_EQ(Value(498, 8), 0.0L);
    EXPECT_EQ(Value(498, 7), d->SimTrueAbility[498]);

    SetRandSeed(3u);
    TGuttmanSimSettings g{40, std::vector<TGuttmanItem>(3), {ShapeConstant, 0.0L, 0.0L, true}};
    SimulateGuttman(*d, g);
    EXPECT_EQ(Responses(39), "011");
    EXPECT_EQ(Responses(40), "001");
    EXPECT_EQ(Value(40, 4), MissingValue);
    EXPECT_EQ(d->SimTrueAbility[40], -99.0L);
}

// ---- the store ---------------------------------------------------------------------------------

TEST_F(Simulation, EachModelStoresItsLayout)
{
    struct Case {
        const char* What;
        std::int32_t Source, Variables, Width;
        std::vector<std::string> Names;
        std::string FirstLabel;
        std::string LastLabel;
    };
    const auto run = [&](int model) {
        SetRandSeed(1u);
        switch (model) {
        case SimNone: SimulateRandom(*d, 5, 3); break;
        case SimRasch: {
            TRaschSimSettings s = Rasch(5, {-2, 0, 2}, ShapeConstant, 0, 0);
            s.Items[0].Mode = 3;
            s.Items[0].Dif = 0.5L;
            s.SpecialDiscrimination = true;
            SimulateRasch(*d, s);
            break;
        }
        case SimClasses: SimulateClasses(*d, {5, 3, 1, {{1.0L, 0.25L, 0.5L, 0.125L}}}); break;
        default: {
            TGuttmanSimSettings s{5, {{-1, 0, 0.1L}, {0, 0.2L, 0}, {1, 1, 1}}, {ShapeConstant, 0, 0, false}};
            SimulateGuttman(*d, s);
        }
        }
    };
    const Case cases[] = {
        {"NONE", 30, 3, 3, {"", "rnd01", "rnd02", "rnd03"}, "Item 1 purely random responses", "Item 3 purely random responses"},
        {"RM", 31, 5, 5, {"", "rm01", "rm02", "rm03", "Ksi", "Grp"},
         "Sim RM:  Loc/Diff= -2.00  Disc=  1.00 [GLLAMM-like]   Guess=  0.00  DIF=  0.50  Alg=3 (no position effects)",
         "Item permutation group"},
        {"LCA", 32, 3, 4, {"", "lca01", "lca02", "lca03", "GRP"}, "Sim LCA 1 ( 0.250)", "True latent group membership"},
        {"GUTT/LDM", 31, 4, 4, {"", "gutt01", "gutt02", "gutt03", "Ksi"},
         "Sim GUTT/LDM:  Loc(Diff)= -1.00  Guessing=  0.00  Laziness=  0.10", "True Ability Parameter"},
    };
    const int models[] = {SimNone, SimRasch, SimClasses, SimGuttman};
    for (int m = 0; m < 4; ++m) {
        const Case& c = cases[m];
        SCOPED_TRACE(c.What);
        run(models[m]);
        EXPECT_EQ(d->DataSource, c.Source);
        EXPECT_EQ(d->VariableCount, c.Variables);
        EXPECT_EQ(d->ItemCount, 3);
        EXPECT_EQ(d->CaseCount, 5);
        EXPECT_EQ(d->ObservationCount, 5);
        EXPECT_EQ(d->VariableNames.Std(), c.Names);
        EXPECT_EQ(d->VariableLabels[0], "");
        EXPECT_EQ(d->VariableLabels[1], c.FirstLabel);
        EXPECT_EQ(d->VariableLabels[c.Width], c.LastLabel);
        ASSERT_EQ(d->DataValues.Size(), 6);
        for (std::int32_t v = 0; v <= 5; ++v) {
            ASSERT_EQ(d->DataValues[v].Size(), c.Width + 1);
            EXPECT_EQ(Value(v, 0), MissingValue);
        }
        for (std::int32_t j = 0; j <= c.Width; ++j) EXPECT_EQ(Value(0, j), MissingValue);
    }
    // The last model, GUTT/LDM, keeps location, guessing and laziness where the Rasch model keeps
    // location, discrimination and lower asymptote.
    EXPECT_EQ(d->SimItemParams[0][2], 3.0L);
    EXPECT_EQ(d->SimItemParams[0][3], MissingValue);
    EXPECT_EQ(d->SimItemParams[2][1], 0.2L);
    EXPECT_EQ(d->SimItemParams[3][2], 1.0L);
    EXPECT_EQ(d->SimItemParams[3][3], MissingValue);
}

// ---- latent classes ----------------------------------------------------------------------------

TEST_F(Simulation, ClassesAndTheirAnswersFollowTheTable)
{
    SetRandSeed(161803u);
    const std::int32_t n = 5000;
    const std::vector<std::vector<long double>> table = {
        {0.2L, 0.9L, 0.1L, 0.5L}, {0.3L, 0.2L, 0.8L, 1.0L}, {0.5L, 0.6L, 0.0L, 0.3L}};
    SimulateClasses(*d, {n, 3, 3, table});
    EXPECT_EQ(d->LcaTrueClass[0], n);
    EXPECT_EQ(d->LcaTrueClassCount, 3);
    EXPECT_EQ(d->LcaTrue.Items, 3);
    EXPECT_EQ(d->LcaTrue.Classes, 3);
    EXPECT_EQ(d->LcaTrue.Param[2][3], 1.0L);
    std::int64_t members[4] = {}, ones[4][4] = {};
    for (std::int32_t v = 1; v <= n; ++v) {
        const std::int32_t g = d->LcaTrueClass[v];
        ASSERT_GE(g, 1);
        ASSERT_LE(g, 3);
        ++members[g];
        for (std::int32_t i = 1; i <= 3; ++i) ones[g][i] += Value(v, i) == 1.0L;
    }
    for (std::int32_t g = 1; g <= 3; ++g) {
        ExpectProportion(members[g], n, table[static_cast<std::size_t>(g - 1)][0], "size of class " + std::to_string(g));
        for (std::int32_t i = 1; i <= 3; ++i)
            ExpectProportion(ones[g][i], members[g], table[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(i)],
                             "class " + std::to_string(g) + " item " + std::to_string(i));
    }
    EXPECT_EQ(ones[2][3], members[2]);
    EXPECT_EQ(ones[3][2], 0);
}

TEST_F(Simulation, SizesBelowOneLeaveCasesWithoutClass)
{
    SetRandSeed(1414u);
    const std::int32_t n = 5000;
    SimulateClasses(*d, {n, 2, 2, {{0.3L, 0.9L, 0.9L}, {0.5L, 0.9L, 0.9L}}});
    std::int64_t none = 0;
    for (std::int32_t v = 1; v <= n; ++v) {
        if (d->LcaTrueClass[v] != 0) continue;
        ++none;
        EXPECT_EQ(Responses(v), "00") << v;
    }
    ExpectProportion(none, n, 0.2L, "cases without class");
}

TEST_F(Simulation, SizesReadBackFromTheirTextsLeaveNoCaseWithoutClass)
{
    for (const std::int32_t classes : {3, 7, 12}) {
        SCOPED_TRACE(classes);
        // The proposal as the grid shows it and the generator reads it back: 0.333 three times.
        auto table = ProposeLcaTable(4, classes, true);
        for (auto& row : table)
            for (auto& x : row) x = ParseFloat(FormatExt(x, 5, 3));
        EXPECT_TRUE(SizesSumToOne(table));
        SetRandSeed(9u);
        SimulateClasses(*d, {5000, 4, classes, table});
        for (std::int32_t v = 1; v <= 5000; ++v) ASSERT_NE(d->LcaTrueClass[v], 0) << v;
    }
    EXPECT_FALSE(SizesSumToOne({{0.3L}, {0.5L}}));
    EXPECT_FALSE(SizesSumToOne({{0.498L}, {0.498L}}));
    EXPECT_TRUE(SizesSumToOne({{0.5L}, {0.5008L}}));
}

// ---- Guttman scale -----------------------------------------------------------------------------

TEST_F(Simulation, GuttmanWithoutErrorsAnswersExactlyTheItemsAtOrBelow)
{
    SetRandSeed(55u);
    TGuttmanSimSettings s{300, {{-1, 0, 0}, {0, 0, 0}, {0.5L, 0, 0}, {1.5L, 0, 0}}, {ShapeNormal, 0, 1, false}};
    SimulateGuttman(*d, s);
    EXPECT_EQ(d->DataSource, SourceRasch);
    for (std::int32_t v = 1; v <= 300; ++v)
        for (std::int32_t i = 1; i <= 4; ++i)
            EXPECT_EQ(Value(v, i), s.Items[static_cast<std::size_t>(i - 1)].Location <= Value(v, 5) ? 1.0L : 0.0L);

    // An ability equal to a location counts as at the item.
    s.Ability = {ShapeConstant, 0.5L, 0, false};
    SimulateGuttman(*d, s);
    for (std::int32_t v = 1; v <= 300; ++v) ASSERT_EQ(Responses(v), "1110");
}

TEST_F(Simulation, GuttmanErrorsOccurAtTheirRates)
{
    SetRandSeed(56u);
    const long double c = 0.2L, lazy = 0.1L;
    TGuttmanSimSettings s{5000, {{-0.5L, c, lazy}, {0.5L, c, lazy}}, {ShapeNormal, 0, 1, false}};
    SimulateGuttman(*d, s);
    std::int64_t below = 0, guessed = 0, above = 0, lazyZero = 0;
    for (std::int32_t v = 1; v <= 5000; ++v)
        for (std::int32_t i = 1; i <= 2; ++i) {
            const bool isBelow = s.Items[static_cast<std::size_t>(i - 1)].Location > Value(v, 3);
            (isBelow ? below : above) += 1;
            if (isBelow) guessed += Value(v, i) == 1.0L;
            else lazyZero += Value(v, i) == 0.0L;
        }
    ExpectProportion(guessed, below, c, "guessing");
    ExpectProportion(lazyZero, above, lazy, "laziness");

    // Guessing 1 and laziness 1 decide every answer.
    s.Items = {{0, 1, 0}, {0, 0, 1}};
    SimulateGuttman(*d, s);
    for (std::int32_t v = 1; v <= 5000; ++v) {
        if (Value(v, 3) < 0) {
            EXPECT_EQ(Value(v, 1), 1.0L);
        } else {
            EXPECT_EQ(Value(v, 2), 0.0L);
        }
    }
}

// ---- a fault on the way leaves the record alone ----------------------------------------------------

TEST_F(Simulation, AFaultInsideTheGeneratorChangesNothing)
{
    SetRandSeed(4u);
    SimulateRandom(*d, 5, 3);
    const auto before = d->DataValues;
    // A location of infinite size times a discrimination of 0 has no probability.
    TRaschSimSettings s = Rasch(5, {std::numeric_limits<long double>::infinity()}, ShapeConstant, 0, 0);
    s.Items[0].Delta = 0.0L;
    s.SpecialDiscrimination = true;
    EXPECT_THROW(SimulateRasch(*d, s), ERunError);
    EXPECT_EQ(d->DataSource, SourceRandom);
    EXPECT_TRUE(d->DataValues == before);
}

}  // namespace
}  // namespace kv
