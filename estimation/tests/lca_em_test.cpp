#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "kv_random.h"
#include "lca_fixture.h"
#include "rm_format.h"

using namespace kv;
using kv::testing::FixtureRows;
using kv::testing::LcaFixture;
using kv::testing::kSaturated;
using kv::testing::ExpectOracleSolution;
using kv::testing::TLcaOracle;
using kv::testing::TPatternFreq;
using kv::testing::kThreeClass;
using kv::testing::kTwoClass;

namespace {

using LcaEm = LcaFixture;

// ---- starting values --------------------------------------------------------------------------

TEST_F(LcaEm, StartingValuesRepeatFromTheirSeedAndLeaveTheGeneratorAfterTheDraws)
{
    Load(FixtureRows());
    for (std::int32_t G : {1, 2, 5, 12}) {
        auto run = MakeRun(G);
        const std::int32_t k = d->ItemCount;
        for (std::int32_t seed : {0, 1, 4711, 999999}) {
            DrawStartingValues(*run, seed);
            const std::uint32_t after = GetRandSeed();
            const TLcaParamTable first = run->Work->Param;

            // The generator is left where 1 + G k draws from the seed leave it.
            SetRandSeed(static_cast<std::uint32_t>(seed));
            for (std::int32_t n = 0; n < 1 + G * k; ++n) RandomUniform();
            EXPECT_EQ(after, GetRandSeed()) << G << " classes, seed " << seed;

            // Scrambled generator, same seed: same values; the private copy draws the same.
            SetRandSeed(12345);
            DrawStartingValues(*run, seed);
            TLcaParamTable privateDraw{};
            std::uint32_t privateSeed = static_cast<std::uint32_t>(seed);
            DrawStartingValuesFrom(privateSeed, G, k, privateDraw);
            EXPECT_EQ(privateSeed, after);
            long double sizeSum = 0;
            for (std::int32_t g = 1; g <= G; ++g) {
                sizeSum += run->Work->Param[g][0];
                for (std::int32_t i = 0; i <= k; ++i) {
                    EXPECT_EQ(run->Work->Param[g][i], first[g][i]);
                    EXPECT_EQ(privateDraw[g][i], first[g][i]);
                    if (i > 0 || g == 1) {
                        EXPECT_GE(first[g][i], 0.2L);
                        EXPECT_LT(first[g][i], 0.8L);
                    }
                }
                if (g >= 2) {
                    EXPECT_EQ(first[g][0], (1 - first[1][0]) / (G - 1));
                }
            }
            if (G > 1) {
                EXPECT_NEAR(sizeSum, 1.0L, 1e-18L);
            }
        }
    }
}

TEST_F(LcaEm, FirstDrawFromSeedZeroIsTheSmallestUniform)
{
    Load(FixtureRows());
    auto run = MakeRun(2);
    DrawStartingValues(*run, 0);
    // Seed 0 steps to 1: u = 2^-32, drawn for p(1); class 1 item 1 is the next draw.
    EXPECT_EQ(run->Work->Param[1][0], 0.2L + 0.6L * (1.0L / 4294967296.0L));
    EXPECT_EQ(run->Work->Param[1][1], 0.2L + 0.6L * (134775814.0L / 4294967296.0L));
}

// ---- EM, closed forms --------------------------------------------------------------------------

TEST_F(LcaEm, OneClassGivesItemMeansInTwoIterationsAndTheIndependenceLikelihood)
{
    LoadRows(FixtureRows());
    auto run = MakeRun(1, 1e-10L);
    run->Options.PrintIterations = true;
    DrawStartingValues(*run, 31);
    ASSERT_TRUE(RunEmIterations(*run, 750));

    const auto& rows = FixtureRows();
    const long double N = static_cast<long double>(rows.size());
    long double closed = 0;
    EXPECT_EQ(run->Work->Param[1][0], 1.0L);
    for (std::int32_t i = 1; i <= 6; ++i) {
        long double ones = 0;
        for (const auto& r : rows) ones += r[static_cast<std::size_t>(i - 1)] == '1' ? 1 : 0;
        const long double mean = ones / N;
        EXPECT_NEAR(run->Work->Param[1][i], mean, 1e-17L) << "item " << i;
        closed += ones * std::log(mean) + (N - ones) * std::log(1 - mean);
    }
    EXPECT_EQ(run->Work->Iterations, 2);
    EXPECT_NEAR(run->Work->Criteria[0], closed, 1e-13L);
    // Only iteration 1 moved a parameter, so only it has a trace line.
    ASSERT_EQ(lst.LineCount(), 1);
    EXPECT_EQ(lst.Line(0).substr(0, 25), "                  iter  1");

    // The allocation: every observation in class 1 with certainty, the same log-likelihood.
    const long double ll = AllocateExPost(*run);
    EXPECT_NEAR(ll, closed, 1e-13L);
    EXPECT_EQ(run->ClassCount[1], 80);
    EXPECT_NEAR(run->PmaxSum[0], 80.0L, 1e-15L);
    for (std::int32_t v = 1; v <= 80; ++v) {
        EXPECT_EQ(d->GroupCode[v], 1);
        EXPECT_NEAR(run->Work->Posterior[v][0], 1.0L, 1e-18L);
    }
}

TEST_F(LcaEm, SaturatedTwoClassTableIsReproducedExactly)
{
    LoadPatterns(kSaturated);
    auto run = MakeRun(2, 1e-12L);
    DrawStartingValues(*run, 77);
    ASSERT_TRUE(RunEmIterations(*run, 100000));
    auto& p = run->Work->Param;
    // Up to the order of the classes.
    const std::int32_t hi = p[1][1] > p[2][1] ? 1 : 2;
    const std::int32_t lo = 3 - hi;
    for (std::int32_t g : {1, 2}) EXPECT_NEAR(p[g][0], 0.5L, 1e-9L);
    for (std::int32_t i = 1; i <= 3; ++i) {
        EXPECT_NEAR(p[hi][i], 0.8L, 1e-9L);
        EXPECT_NEAR(p[lo][i], 0.2L, 1e-9L);
    }
    EXPECT_NEAR(run->Work->Criteria[0], 2 * 260 * std::log(0.26L) + 6 * 80 * std::log(0.08L), 1e-9L);
    // Observed = expected: every statistic and residual vanishes.
    for (std::int32_t j = 1; j <= 8; ++j) {
        const long double o = d->Patterns[j][0];
        EXPECT_NEAR(run->Work->ExpectedFreq[j], o, 1e-6L);
        for (std::int32_t r : {0, 1, 3}) EXPECT_NEAR(run->Work->Residuals[r][j], 0.0L, 1e-6L);
        // The variance-standardized residual is not 0 at o = e.
        EXPECT_NEAR(run->Work->Residuals[2][j], std::sqrt(o) + std::sqrt(o + 1) - std::sqrt(4 * o + 1), 1e-6L);
    }
    for (std::int32_t s : {0, 1, 2, 3, 5, 6}) EXPECT_NEAR(run->Work->FitStatistics[s], 0.0L, 1e-7L) << s;
    for (std::int32_t r = 0; r <= 4; ++r) {
        EXPECT_EQ(run->Work->Residuals[r][0], MissingValue);
        EXPECT_EQ(run->Work->Residuals[r][9], MissingValue);
        EXPECT_EQ(run->Work->Residuals[r][5000], MissingValue);
    }
    for (std::int32_t j = 1; j <= 8; ++j) EXPECT_EQ(run->Work->Residuals[4][j], MissingValue);
}

// The fit statistics of one fixed solution by their definitions, pattern by pattern.
TEST_F(LcaEm, FitStatisticsFollowTheirDefinitions)
{
    LoadPatterns({{"000", 30}, {"100", 12}, {"010", 9}, {"110", 7}, {"011", 5}, {"111", 20}, {"001", 8}});
    auto run = MakeRun(2);
    SetParams(*run, {0.6L, 0.4L}, {{0.3L, 0.2L, 0.25L}, {0.7L, 0.8L, 0.65L}});
    ASSERT_TRUE(RunEmIterations(*run, 1));
    // One iteration: the statistics belong to the probabilities of its E-step, the start values.
    const long double N = 91;
    long double x2 = 0, g2 = 0, cr = 0, ft = 0, abs = 0, sq = 0;
    for (std::int32_t j = 1; j <= 7; ++j) {
        long double pj = 0;
        const std::vector<std::vector<long double>> probs = {{0.3L, 0.2L, 0.25L}, {0.7L, 0.8L, 0.65L}};
        const long double sizes[2] = {0.6L, 0.4L};
        for (std::size_t g = 0; g < 2; ++g) {
            long double prod = sizes[g];
            for (std::int32_t i = 1; i <= 3; ++i)
                prod *= std::pow(probs[g][static_cast<std::size_t>(i - 1)], d->Patterns[j][i]) *
                        std::pow(1 - probs[g][static_cast<std::size_t>(i - 1)], 1 - d->Patterns[j][i]);
            pj += prod;
        }
        const long double o = d->Patterns[j][0], e = N * pj;
        EXPECT_NEAR(run->Work->ExpectedFreq[j], e, 1e-15L);
        EXPECT_NEAR(run->Work->Residuals[0][j], o - e, 1e-15L);
        EXPECT_NEAR(run->Work->Residuals[1][j], (o - e) / std::sqrt(e), 1e-15L);
        EXPECT_NEAR(run->Work->Residuals[2][j], std::sqrt(o) + std::sqrt(o + 1) - std::sqrt(4 * e + 1), 1e-15L);
        EXPECT_NEAR(run->Work->Residuals[3][j], (o - e) / std::sqrt(N * pj * (1 - pj)), 1e-15L);
        x2 += (o - e) * (o - e) / e;
        g2 += o * std::log(o / e);
        cr += o * (std::pow(o / e, 2.0L / 3) - 1);
        ft += std::pow(std::sqrt(o) - std::sqrt(e), 2);
        abs += std::fabs(o - e);
        sq += (o - e) * (o - e);
    }
    EXPECT_NEAR(run->Work->FitStatistics[0], x2, 1e-13L);
    EXPECT_NEAR(run->Work->FitStatistics[1], 2 * g2, 1e-13L);
    EXPECT_NEAR(run->Work->FitStatistics[2], 9 * cr / 5, 1e-13L);
    EXPECT_NEAR(run->Work->FitStatistics[3], 4 * ft, 1e-13L);
    EXPECT_NEAR(run->Work->FitStatistics[5], abs, 1e-13L);
    EXPECT_NEAR(run->Work->FitStatistics[6], sq, 1e-13L);
}

TEST_F(LcaEm, IterationLimitStillSucceedsAndTracesEveryIteration)
{
    LoadPatterns(kSaturated);
    auto run = MakeRun(2, 0.0L);
    run->Options.PrintIterations = true;
    DrawStartingValues(*run, 5);
    ASSERT_TRUE(RunEmIterations(*run, 7));
    EXPECT_EQ(run->Work->Iterations, 7);
    ASSERT_EQ(lst.LineCount(), 7);
    for (std::int32_t t = 1; t <= 7; ++t)
        EXPECT_EQ(lst.Line(t - 1).substr(0, 25), "                  iter" + FormatInt(3, t));
}

TEST_F(LcaEm, TraceLineShowsLikelihoodAndParametersAfterTheMStep)
{
    LoadPatterns(kSaturated);
    auto run = MakeRun(1, 0.0L);
    run->Options.PrintIterations = true;
    SetParams(*run, {0.5L}, {{0.8L, 0.8L, 0.8L}});
    ASSERT_TRUE(RunEmIterations(*run, 1));
    // Each item has 500 ones among 1000 answers: LL = 1000 ln .5 + 1500 ln(.8 * .2) = -3442.0194
    // at the start, and the M-step gives p(1) = 1 and the item means .5.
    ASSERT_EQ(lst.LineCount(), 1);
    EXPECT_EQ(lst.Line(0), "                  iter  1      LL      -3442.0194  p(g)  1.00   p(i|g)  [1]:  0.500 0.500 0.500");
}

// ---- failures ----------------------------------------------------------------------------------

TEST_F(LcaEm, EmptyStartingClassFailsInTheMStepAfterTheClassesBeforeIt)
{
    LoadPatterns(kSaturated);
    auto run = MakeRun(3);
    SetParams(*run, {0.5L, 0.0L, 0.5L}, {{0.7L, 0.7L, 0.7L}, {0.5L, 0.5L, 0.5L}, {0.3L, 0.3L, 0.3L}});
    EXPECT_FALSE(RunEmIterations(*run, 50));
    const auto& p = run->Work->Param;
    EXPECT_EQ(run->Work->Iterations, 1);
    EXPECT_GT(p[1][0], 0.0L);                     // class 1 updated
    EXPECT_NE(p[1][1], 0.7L);
    EXPECT_EQ(p[2][0], 0.0L);                     // the empty class failed
    EXPECT_EQ(p[3][0], 0.5L);                     // class 3 untouched
    EXPECT_EQ(p[3][1], 0.3L);
    EXPECT_LT(run->Work->Criteria[0], 0.0L);      // the whole E-step ran
    EXPECT_EQ(lst.LineCount(), 0);
}

TEST_F(LcaEm, ImpossiblePatternStopsTheEStepWithThePartialLikelihood)
{
    // Item 3 answered 1 with certainty in both classes: the first pattern with a 0 there has
    // probability 0; the log-likelihood holds the sum of the patterns before it.
    LoadPatterns({{"111", 10}, {"011", 5}, {"110", 3}, {"000", 4}});
    auto run = MakeRun(2);
    SetParams(*run, {0.5L, 0.5L}, {{0.6L, 0.6L, 1.0L}, {0.4L, 0.4L, 1.0L}});
    EXPECT_FALSE(RunEmIterations(*run, 10));
    const long double p111 = 0.5L * 0.36L + 0.5L * 0.16L;
    const long double p011 = 0.5L * 0.4L * 0.6L + 0.5L * 0.6L * 0.4L;
    EXPECT_NEAR(run->Work->Criteria[0], 10 * std::log(p111) + 5 * std::log(p011), 1e-15L);
    EXPECT_EQ(run->Work->Iterations, 1);
}

// One EM iteration formed step by step from its definition in the 80-bit type, over the record's
// pattern table: products item after item, shares f n / p_j, every sum in pattern order.
struct TDefinitionStep {
    std::vector<long double> sizes;                 // p(g) after the step
    std::vector<std::vector<long double>> probs;    // p(i|g) after the step
    std::vector<long double> patternProbability;    // p_j before it
    long double logLik = 0;
};

TDefinitionStep DefinitionStep(const TRMData& d, const std::vector<long double>& sizes,
                               const std::vector<std::vector<long double>>& probs)
{
    const std::size_t G = sizes.size();
    const auto k = static_cast<std::size_t>(d.ItemCount);
    std::vector<std::vector<long double>> A(G, std::vector<long double>(k + 1, 0.0L));
    TDefinitionStep step;
    long double N = 0;
    for (std::int64_t j = 1; j <= d.PatternCount; ++j) {
        const TPatternRow& row = d.Patterns[j];
        const long double f = row[0];
        N += f;
        std::vector<long double> n(G);
        long double pj = 0;
        for (std::size_t g = 0; g < G; ++g) {
            n[g] = sizes[g];
            for (std::size_t i = 1; i <= k; ++i)
                n[g] *= row[static_cast<std::int64_t>(i)] == 1 ? probs[g][i - 1] : 1 - probs[g][i - 1];
            pj += n[g];
        }
        step.patternProbability.push_back(pj);
        step.logLik += f * std::log(pj);
        for (std::size_t g = 0; g < G; ++g) {
            n[g] = f * n[g] / pj;
            A[g][0] += n[g];
            for (std::size_t i = 1; i <= k; ++i)
                if (row[static_cast<std::int64_t>(i)] == 1) A[g][i] += n[g];
        }
    }
    for (std::size_t g = 0; g < G; ++g) {
        step.sizes.push_back(A[g][0] / N);
        step.probs.emplace_back();
        for (std::size_t i = 1; i <= k; ++i) step.probs[g].push_back(A[g][i] / A[g][0]);
    }
    return step;
}

// The run's solution after one iteration and its expected frequencies against the definition, to
// the last bit.
void ExpectDefinitionStep(const TRMData& d, const TLcaParameterSet& set, const TDefinitionStep& step)
{
    for (std::size_t g = 0; g < step.sizes.size(); ++g) {
        const auto G = static_cast<std::int64_t>(g) + 1;
        EXPECT_EQ(set.Param[G][0], step.sizes[g]) << G;
        for (std::size_t i = 0; i < step.probs[g].size(); ++i)
            EXPECT_EQ(set.Param[G][static_cast<std::int64_t>(i) + 1], step.probs[g][i]) << G << " " << i + 1;
    }
    EXPECT_EQ(set.Criteria[0], step.logLik);
    for (std::size_t j = 0; j < step.patternProbability.size(); ++j)
        EXPECT_EQ(set.ExpectedFreq[static_cast<std::int64_t>(j) + 1], d.ObservationCount * step.patternProbability[j])
            << j + 1;
}

// One iteration gives the numbers of the EM's definition formed step by step in the 80-bit type
// (products item after item, shares f n / p_j, sums in pattern order), bit for bit: with ordinary
// values, with an item probability and with a class size so small that no double holds them.
TEST_F(LcaEm, OneIterationIsTheDefinitionBitForBitAlsoFarBelowTheRangeOfDoubles)
{
    const std::vector<TPatternFreq> table = {{"111", 10}, {"011", 5}, {"110", 3}, {"000", 4}, {"101", 7}};
    const struct {
        const char* what;
        std::vector<long double> sizes;
        std::vector<std::vector<long double>> probs;
    } cases[] = {
        {"ordinary", {0.35L, 0.65L}, {{0.61L, 0.27L, 0.33L}, {0.41L, 0.52L, 0.73L}}},
        {"tiny probability", {0.35L, 0.65L}, {{1e-310L, 0.27L, 0.33L}, {0.41L, 0.52L, 1 - 1e-19L}}},
        {"tiny class", {1e-4000L, 1 - 1e-4000L}, {{0.61L, 0.27L, 0.33L}, {0.41L, 0.52L, 0.73L}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadPatterns(table);
        auto run = MakeRun(2);
        SetParams(*run, c.sizes, c.probs);
        ASSERT_TRUE(RunEmIterations(*run, 1));
        ExpectDefinitionStep(*d, *run->Work, DefinitionStep(*d, c.sizes, c.probs));
    }
}

// The same for every class count the E-step forms in a different way (groups of six, four and
// single classes, blocks of four with unused places) over patterns that share long runs of
// leading responses in no particular order, so that products are taken up from the patterns
// before: ordinary values, and a last class so small that its shares fall among the doubles'
// subnormal numbers or below them.
TEST_F(LcaEm, OneIterationIsTheDefinitionBitForBitForEveryWayOfGroupingTheClasses)
{
    // Twelve items: the first seven from four stems, the rest from a small generator of our own.
    const char* stems[] = {"1101001", "1101011", "0010110", "1101000"};
    std::uint32_t state = 12345u;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fffu;
    };
    std::vector<TPatternFreq> table;
    for (std::int32_t r = 0; r < 70; ++r) {
        std::string pattern = stems[next() % 4];
        for (std::int32_t i = 0; i < 5; ++i) pattern += next() % 2 == 0 ? '0' : '1';
        table.push_back({pattern, static_cast<std::int32_t>(1 + next() % 4)});
    }
    LoadPatterns(table);
    ASSERT_GT(d->PatternCount, 40);
    const struct {
        const char* what;
        long double size;
    } smalls[] = {{"as drawn", 0}, {"1e-310", 1e-310L}, {"1e-4000", 1e-4000L}};
    for (const auto& small : smalls)
        for (std::int32_t G : {1, 3, 4, 5, 6, 7, 10, 11, 12}) {
            SCOPED_TRACE(std::to_string(G) + " classes, last class " + small.what);
            auto run = MakeRun(G);
            std::uint32_t seed = static_cast<std::uint32_t>(900 + G);
            DrawStartingValuesFrom(seed, G, d->ItemCount, run->Work->Param);
            if (small.size > 0 && G > 1) run->Work->Param[G][0] = small.size;
            std::vector<long double> sizes;
            std::vector<std::vector<long double>> probs(static_cast<std::size_t>(G));
            for (std::int32_t g = 1; g <= G; ++g) {
                sizes.push_back(run->Work->Param[g][0]);
                for (std::int32_t i = 1; i <= d->ItemCount; ++i)
                    probs[static_cast<std::size_t>(g - 1)].push_back(run->Work->Param[g][i]);
            }
            ASSERT_TRUE(RunEmIterations(*run, 1));
            ExpectDefinitionStep(*d, *run->Work, DefinitionStep(*d, sizes, probs));
        }
}

TEST_F(LcaEm, UnusablePatternTablesAreRecognised)
{
    struct TCase {
        std::vector<std::string> rows;
        bool usable;
    };
    const TCase cases[] = {
        {{"01", "10", "11", "00"}, true},
        {{"01", "12", "11"}, false},  // response 2
        {{"01", ".1", "11"}, false},  // a missing value kept as a response
    };
    for (const auto& c : cases) {
        Reset();
        LoadRows(c.rows);
        EXPECT_EQ(LcaPatternsUsable(*d), c.usable) << c.rows[1];
    }
    // A pattern with frequency 0 (a row of non-integer responses).
    Reset();
    LoadRows({"01", "10", "11"});
    d->Patterns[2][0] = 0;
    EXPECT_FALSE(LcaPatternsUsable(*d));
}

// ---- allocation --------------------------------------------------------------------------------

TEST_F(LcaEm, EqualPosteriorsGoToTheLowerClassAndOtherTargetsKeepTheGroupCodes)
{
    LoadPatterns({{"10", 3}, {"01", 2}, {"11", 1}});
    for (std::int32_t target : {-1, 0}) {
        auto run = MakeRun(2);
        run->AllocationTarget = target;
        SetParams(*run, {0.5L, 0.5L}, {{0.4L, 0.6L}, {0.4L, 0.6L}});
        for (std::int32_t v = 1; v <= 6; ++v) d->GroupCode[v] = 9;
        const long double ll = AllocateExPost(*run);
        EXPECT_NEAR(ll, 3 * std::log(0.16L) + 2 * std::log(0.36L) + std::log(0.24L), 1e-15L);
        for (std::int32_t v = 1; v <= 6; ++v) {
            EXPECT_EQ(d->GroupCode[v], target == -1 ? 1 : 9);
            EXPECT_EQ(run->Work->Posterior[v][1], 0.5L);
            EXPECT_EQ(run->Work->Posterior[v][0], 0.5L);
        }
        EXPECT_EQ(d->GroupCode[0], 6);
        EXPECT_EQ(run->ClassCount[1], 6);
        EXPECT_EQ(run->ClassCount[2], 0);
        EXPECT_EQ(run->PmaxSum[1], 3.0L);
        EXPECT_EQ(run->PmaxSum[0], 3.0L);
    }
}

TEST_F(LcaEm, AllocationFailureIsReportedAndLeavesTheCountOfObservationsUnset)
{
    LoadPatterns({{"11", 3}, {"00", 2}});
    auto run = MakeRun(2);
    SetParams(*run, {0.5L, 0.5L}, {{1.0L, 1.0L}, {1.0L, 1.0L}});
    d->GroupCode[0] = 77;
    EXPECT_EQ(AllocateExPost(*run), MissingValue);
    ASSERT_EQ(lst.LineCount(), 1);
    EXPECT_EQ(lst.Line(0), " *** ERROR: Likelihood of LCA (2 classes) could not be computed.");
    EXPECT_EQ(d->ErrorCount, 1);
    EXPECT_EQ(d->GroupCode[0], 77);
    EXPECT_EQ(d->GroupCode[3], 1);  // rows before the failure stay
    EXPECT_EQ(run->ClassCount[1], 3);
}

// ---- agreement with flexmix --------------------------------------------------------------------

class LcaFlexmix : public LcaFixture, public ::testing::WithParamInterface<const TLcaOracle*> {};

TEST_P(LcaFlexmix, EmFromFixedStartReachesTheFlexmixSolution)
{
    const TLcaOracle& o = *GetParam();
    std::vector<TPatternFreq> table;
    for (std::size_t j = 0; j < o.patterns.size(); ++j) table.push_back({o.patterns[j], o.freq[j]});
    LoadPatterns(table);
    ASSERT_EQ(d->PatternCount, static_cast<std::int64_t>(o.patterns.size()));

    auto run = MakeRun(o.G, 1e-13L);
    // Separated profiles: class g high on a different block of items.
    for (std::int32_t g = 1; g <= o.G; ++g) {
        run->Work->Param[g][0] = 1.0L / o.G;
        for (std::int32_t i = 1; i <= o.k; ++i)
            run->Work->Param[g][i] = ((i + g) % o.G == 0) ? 0.7L : 0.3L + 0.05L * g;
    }
    ASSERT_TRUE(RunEmIterations(*run, 200000));
    EXPECT_LT(run->Work->Iterations, 200000);
    const long double ll = AllocateExPost(*run);
    EXPECT_NEAR(ll, o.logLik, 1e-8L);
    EXPECT_NEAR(-2 * ll + 2 * run->ParamCount, o.aic, 1e-8L);
    EXPECT_NEAR(-2 * ll + run->ParamCount * std::log(static_cast<long double>(d->ObservationCount)), o.bic, 1e-8L);

    // The likelihood is flat near its maximum: flexmix stops on the relative change of the
    // log-likelihood, we on the parameters, so the parameters agree less closely than LL.
    ExpectOracleSolution(*d, *run->Work, o, 1e-5L);
}

INSTANTIATE_TEST_SUITE_P(Simulated, LcaFlexmix, ::testing::Values(&kTwoClass, &kThreeClass));

}  // namespace
