/*
 * Runs latent class estimation from loaded data to the finished listing and checks refusals, the
 * solution, the search over starting sets and the output options. Tests load data into the record
 * d, set the random state where it matters, call Run with a TRunArgs and then read result, lst and
 * the record's counters. For the starting sets, RunSequentially carries out the search one set
 * after the other, and its seeds, best set and final parameters are what the driver must
 * reproduce. The random state is shared by the whole process, so tests that compare runs seed it
 * directly before each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kv_random.h"
#include "lca_fixture.h"
#include "rm_format.h"

using namespace kv;
using kv::testing::kThreeClass;
using kv::testing::kTwoClass;
using kv::testing::LcaFixture;
using kv::testing::kSaturated;
using kv::testing::ExpectOracleSolution;
using kv::testing::TLcaOracle;
using kv::testing::TPatternFreq;

namespace {

// The defaults describe a run that is accepted for the eight patterns of kSaturated, so a test
// sets only the arguments it is about.
struct TRunArgs {
    std::int32_t classes = 2;
    std::int32_t startSets = 10;
    std::int32_t startIterations = 20;
    std::int32_t layout = 1;
    std::int32_t maxIterations = 750;
    long double criterion = 0.0001L;
    TLcaOptions options{};
    std::int32_t threads = 0;
};

// The framework builds a new fixture for each test, so reference and result start out fresh;
// within one test, successive runs write into the same result.
struct LcaRun : public LcaFixture {
    std::unique_ptr<TLcaParameterSet> reference = std::make_unique<TLcaParameterSet>();
    std::unique_ptr<TLcaParameterSet> result = std::make_unique<TLcaParameterSet>();

    // The runs draw their start values from the program's random state (entry seed -1): every test
    // starts from the state of a new process, whichever tests ran before it in the process.
    void SetUp() override
    {
        LcaFixture::SetUp();
        SetRandSeed(0);
    }

    bool Run(const TRunArgs& a)
    {
        return RunLCA(*d, d->Data, -1, a.classes, a.startSets, a.startIterations, a.layout, a.maxIterations, a.criterion,
                      *reference, a.options, *result, a.threads);
    }

    // A result variable holding recognisable content, to see what an early stop leaves.
    void MarkResult()
    {
        // Param[0][0] belongs to no class or item and serves as the status cell: a failed run puts
        // MissingValue there. The 1.5 makes that change visible, and the other values show whether
        // anything else was touched.
        result->Items = 77;
        result->Classes = 5;
        result->Param[1][1] = 0.123L;
        result->Param[0][0] = 1.5L;
    }
    // Needs MarkResult before the run. An early stop may change the status cell alone, and its
    // message must be the last line listed; lines before it are allowed.
    void ExpectEarlyStop(const std::string& line)
    {
        EXPECT_EQ(result->Param[0][0], MissingValue);
        EXPECT_EQ(result->Items, 77);
        EXPECT_EQ(result->Classes, 5);
        EXPECT_EQ(result->Param[1][1], 0.123L);
        ASSERT_GE(lst.LineCount(), 1);
        EXPECT_EQ(lst.Line(lst.LineCount() - 1), line);
    }
};

// ---- refusals ----------------------------------------------------------------------------------

TEST_F(LcaRun, ArgumentsOutOfRangeAreRefused)
{
    struct TCase {
        std::int32_t classes, startSets, startIterations, maxIterations;
    };
    // Each row has one argument just or clearly out of range and the others valid. Zero starting
    // sets is not among them, because a run without starting sets is legal and begins from the
    // reference.
    const TCase cases[] = {{0, 10, 20, 750}, {2, -1, 20, 750}, {2, 501, 20, 750}, {2, 10, 0, 750}, {2, 10, 20, 0}};
    for (const auto& c : cases) {
        Reset();
        LoadPatterns(kSaturated);
        MarkResult();
        TRunArgs a;
        a.classes = c.classes;
        a.startSets = c.startSets;
        a.startIterations = c.startIterations;
        a.maxIterations = c.maxIterations;
        EXPECT_FALSE(Run(a));
        ExpectEarlyStop("   ** ERROR: LCA arguments out of range: " + IntText(c.classes) + " classes, " +
                        IntText(c.startSets) + " starting sets, " + IntText(c.startIterations) + " and " +
                        IntText(c.maxIterations) + " iterations.");
        EXPECT_EQ(d->ErrorCount, 1);
    }
}

TEST_F(LcaRun, ModelsThatCannotBeEstimatedStopEarly)
{
    // Ten distinct patterns of four items.
    const std::vector<TPatternFreq> tenPatterns = {{"0000", 5}, {"1000", 4}, {"0100", 3}, {"1100", 6}, {"0010", 2},
                                                   {"1110", 7}, {"1111", 9}, {"0111", 3}, {"0011", 4}, {"1011", 2}};
    // Two items with a response 2: up to nine patterns, but only four for 0/1 data.
    const std::vector<TPatternFreq> threeCodes = {{"00", 5}, {"01", 4}, {"02", 3}, {"10", 3}, {"12", 2}, {"22", 4}};
    struct TCase {
        const char* name;
        std::vector<TPatternFreq> data;
        std::int32_t classes;
        std::string line;
        bool error;
    };
    // A model has G (k + 1) - 1 parameters: 3 * 4 - 1 = 11 against 8 patterns, 3 * 5 - 1 = 14
    // against 10. The "items" case has 5 parameters and 6 observed patterns, so it passes that
    // check, but two items allow only 4 patterns of 0 and 1. With one class the same data pass
    // both counts and are stopped by the response 2. The first case would fail the item check as
    // well, which shows that the pattern check comes first.
    const TCase cases[] = {
        {"k = 3, G = 3", kSaturated, 3, "   ** ERROR: 11 parameter cannot be estimated through 8 observed pattern.", true},
        {"k = 4, G = 3", tenPatterns, 3, "   ** ERROR: 14 parameter cannot be estimated through 10 observed pattern.", true},
        {"items", threeCodes, 2, "   ** ERROR: 5 parameter cannot be estimated through 2 items.", true},
        {"codes", threeCodes, 1, "   ** ERROR: LCA needs responses 0 and 1 and pattern frequencies of at least 1.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        LoadPatterns(c.data);
        MarkResult();
        TRunArgs a;
        a.classes = c.classes;
        EXPECT_FALSE(Run(a));
        ExpectEarlyStop(c.line);
        EXPECT_EQ(d->ErrorCount, 1);
        EXPECT_EQ(d->WarningCount, 0);
    }
    // Without a pattern table: a warning.
    Reset();
    LoadPatterns(kSaturated);
    // The patterns are loaded and then declared invalid, so the flag alone must stop the run. This
    // counts as a warning, unlike the refusals above.
    d->PatternsValid = false;
    MarkResult();
    EXPECT_FALSE(Run(TRunArgs{}));
    ExpectEarlyStop("   ** WARNING: LCA could not be performed");
    EXPECT_EQ(d->WarningCount, 1);
    EXPECT_EQ(d->ErrorCount, 0);
}

TEST_F(LcaRun, AcceptedBoundaries)
{
    // k = 3, G = 2: seven parameters, 2 * 4 = 2^3 possible patterns, eight observed.
    LoadPatterns(kSaturated);
    // The same arguments serve both runs; the number of items is taken from the loaded data.
    TRunArgs a;
    EXPECT_TRUE(Run(a));
    EXPECT_EQ(d->ErrorCount, 0);
    EXPECT_EQ(result->Classes, 2);
    EXPECT_EQ(result->Items, 3);
    // k = 4, G = 2 with ten patterns: nine parameters.
    Reset();
    LoadPatterns({{"0000", 5}, {"1000", 4}, {"0100", 3}, {"1100", 6}, {"0010", 2},
                  {"1110", 7}, {"1111", 9}, {"0111", 3}, {"0011", 4}, {"1011", 2}});
    EXPECT_TRUE(Run(a));
    EXPECT_EQ(d->ErrorCount, 0);
}

TEST_F(LcaRun, ThirteenClassesAreLimitedToTwelve)
{
    // 700 random answers to 7 items: more than 95 distinct patterns of the 128.
    std::vector<std::string> rows;
    // A fixed seed makes the random answers, and so the number of distinct patterns, the same on
    // every run of the test.
    SetRandSeed(2026);
    for (int v = 0; v < 700; ++v) {
        std::string row;
        for (int i = 0; i < 7; ++i) row += RandomBelow(2) == 1 ? '1' : '0';
        rows.push_back(row);
    }
    LoadRows(rows);
    // Twelve classes on seven items have 12 * 8 - 1 = 95 parameters. With fewer patterns the run
    // could be refused for that reason and the limit on classes would go untested.
    ASSERT_GE(d->PatternCount, 95);
    TRunArgs a;
    a.classes = 13;
    a.startSets = 2;
    a.startIterations = 3;
    a.maxIterations = 20;
    EXPECT_TRUE(Run(a));
    EXPECT_EQ(lst.Line(0), "   ** WARNING: 13 classes requested - limited to 12");
    EXPECT_EQ(d->WarningCount, 1);
    EXPECT_EQ(result->Classes, 12);
    long double sizes = 0;
    // Column 0 of each class holds its size, and the sizes of the twelve classes kept must share
    // out the whole sample.
    for (std::int32_t g = 1; g <= 12; ++g) sizes += result->Param[g][0];
    EXPECT_NEAR(sizes, 1.0L, 1e-15L);
}

TEST_F(LcaRun, FailedFinalRunLeavesTheResultMarked)
{
    // No starting sets: the final run starts from the reference, whose class 2 is empty.
    LoadPatterns(kSaturated);
    reference->Param[1][0] = 1;
    // Both classes get the same valid probabilities, so class 2 differs from class 1 only in its
    // size, which stays 0.
    for (std::int32_t i = 1; i <= 3; ++i) reference->Param[1][i] = reference->Param[2][i] = 0.5L;
    MarkResult();
    TRunArgs a;
    a.startSets = 0;
    EXPECT_FALSE(Run(a));
    ExpectEarlyStop("   *** ERROR: EM-Algorithm failed.");
    EXPECT_EQ(d->ErrorCount, 1);
}

TEST_F(LcaRun, SuccessClearsAFailureMarkOfTheReference)
{
    LoadPatterns(kSaturated);
    reference->Param[0][0] = MissingValue;
    EXPECT_TRUE(Run(TRunArgs{}));
    // The mark on the reference describes an earlier run; it must not be carried over into the
    // result of a successful one.
    EXPECT_NE(result->Param[0][0], MissingValue);
}

// ---- the solution ------------------------------------------------------------------------------

class LcaRunFlexmix : public LcaRun, public ::testing::WithParamInterface<const TLcaOracle*> {};

TEST_P(LcaRunFlexmix, RandomStartsReachTheFlexmixSolution)
{
    const TLcaOracle& o = *GetParam();
    LoadOracle(o);
    SetRandSeed(20260101);
    TRunArgs a;
    a.classes = o.G;
    a.startSets = 30;
    a.maxIterations = 100000;
    // The strict criterion and the high iteration limit let EM run on until its own stopping error
    // is small against the tolerances below; the default 0.0001 would stop earlier.
    a.criterion = 1e-12L;
    a.options.ShowInformationCriteria = true;
    ASSERT_TRUE(Run(a));
    EXPECT_NEAR(result->Criteria[0], o.logLik, 1e-7L);
    // flexmix counts G (k + 1) - 1 parameters as we do.
    EXPECT_NEAR(result->Criteria[1], o.aic, 1e-6L);
    EXPECT_NEAR(result->Criteria[2], o.bic, 1e-6L);
    ExpectOracleSolution(*d, *result, o, 1e-5L);
    // A run fills the vector of predicted classes even if no allocation table is requested, with
    // the number of persons in element 0.
    EXPECT_EQ(d->GroupCode[0], d->ObservationCount);
    EXPECT_EQ(d->ErrorCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Simulated, LcaRunFlexmix, ::testing::Values(&kTwoClass, &kThreeClass));

TEST_F(LcaRun, InformationCriteriaAndTheUndefinedAICc)
{
    // Eight observations with eight patterns and seven parameters: N - p - 1 = 0.
    LoadPatterns({{"000", 1}, {"100", 1}, {"010", 1}, {"001", 1}, {"110", 1}, {"101", 1}, {"011", 1}, {"111", 1}});
    TRunArgs a;
    a.options.ShowInformationCriteria = true;
    ASSERT_TRUE(Run(a));
    const long double LL = result->Criteria[0];
    // Each of the eight patterns occurs once, so the best fit gives each a probability of 1/8 and
    // the log-likelihood is 8 ln(0.125), about -16.636.
    EXPECT_NEAR(LL, 8 * std::log(0.125L), 1e-6L);
    // With p = 7 and N = 8 the penalties are 2 * 7 = 14, then 7 ln 8, then 7 ln 8 + 7. They are
    // compared exactly, starting from the reported log-likelihood, so only the formulas are tested
    // and not the convergence of EM.
    EXPECT_EQ(result->Criteria[1], -2 * LL + 14);
    EXPECT_EQ(result->Criteria[2], -2 * LL + 7 * std::log(8.0L));
    EXPECT_EQ(result->Criteria[3], -2 * LL + 7 * std::log(8.0L) + 7);
    // The correction term of AICc divides by N - p - 1, which is 0 here; the criterion is stored
    // as missing and listed as a dot.
    EXPECT_EQ(result->Criteria[4], MissingValue);
    bool found = false;
    for (const auto& line : lst.Lines()) found = found || line == "         Hurvich & Tsai AICc:          .";
    EXPECT_TRUE(found);
}

TEST_F(LcaRun, FailedAllocationLeavesTheCriteriaMissing)
{
    // Nobody answers item 3 in the patterns, so its probability is 0 in the solution; the
    // matrix handed to the run has one answer 1 there, which the model cannot produce.
    LoadPatterns({{"000", 5}, {"100", 4}, {"010", 3}, {"110", 6}});
    // The run receives this changed copy while the pattern table in d still has no 1 for item 3.
    // Estimation therefore succeeds, and the conflict shows only when the persons are allocated.
    auto matrix = std::make_unique<TDataMatrix>(d->Data);
    (*matrix)[7][3] = 1;
    TRunArgs a;
    a.classes = 1;
    a.options.ShowInformationCriteria = true;
    // The run still returns true, because the parameters were estimated; the failure appears as
    // one error, missing criteria and dots in the listing.
    ASSERT_TRUE(RunLCA(*d, *matrix, -1, 1, 3, 5, 1, 50, 0.0001L, *reference, a.options, *result));
    EXPECT_EQ(d->ErrorCount, 1);
    for (std::int32_t c = 0; c <= 4; ++c) EXPECT_EQ(result->Criteria[c], MissingValue) << c;
    const auto& lines = lst.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), " *** ERROR: Likelihood of LCA (1 classes) could not be computed."),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "                  Akaike AIC:          ."), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "         log.likelihood:              ."), lines.end());
}

// ---- starting sets -----------------------------------------------------------------------------

// The starting-set procedure one set after the other with the engine's own routines, as a
// reference for the driver: seeds, best set, refit and the generator state left behind.
struct TSequential {
    std::vector<std::int32_t> seeds;
    std::vector<long double> logLik;
    std::int32_t best = 0;
    std::uint32_t generatorAfter = 0;
    TLcaParamTable start{};
    TLcaParamTable param{};
    std::int32_t iterations = 0;
    decltype(TLcaParameterSet::FitStatistics) fit{};
};

// Expects at least one set to succeed, since the refit starts from the seed of the best one. The
// caller's trace option is passed on, so the run may also write to the listing.
TSequential RunSequentially(LcaRun& f, std::uint32_t entry, const TRunArgs& a)
{
    TSequential s;
    auto run = f.MakeRun(a.classes, a.criterion);
    run->Options = a.options;
    SetRandSeed(entry);
    for (std::int32_t n = 1; n <= a.startSets; ++n) {
        // The seed is drawn from the current state, and drawing the starting values then goes on
        // from that seed. Each set's seed thus depends on the set before it, and the sets form one
        // chain that has to be walked in order.
        const std::int32_t seed = TruncToInt32(RandomUniform() * 1000000.0L);
        s.seeds.push_back(seed);
        DrawStartingValues(*run, seed);
        const bool ok = RunEmIterations(*run, a.startIterations);
        s.logLik.push_back(ok ? run->Work->Criteria[0] : MissingValue);
        // The strict comparison keeps the earlier set when two log-likelihoods are equal. The test
        // of ok comes first, so a missing value does not enter the comparison.
        if (ok && (s.best == 0 || s.logLik.back() > s.logLik[static_cast<std::size_t>(s.best - 1)])) s.best = n;
    }
    // Drawing again from the best seed restores that set's starting values, which the later sets
    // have overwritten, and also moves the generator to the state the driver must leave behind.
    DrawStartingValues(*run, s.seeds[static_cast<std::size_t>(s.best - 1)]);
    s.generatorAfter = GetRandSeed();
    // Copied before EM runs, because the iterations replace the parameters in place.
    s.start = run->Work->Param;
    EXPECT_TRUE(RunEmIterations(*run, a.maxIterations));
    s.param = run->Work->Param;
    s.iterations = run->Work->Iterations;
    s.fit = run->Work->FitStatistics;
    return s;
}

// The refit of the best set takes up that set's run instead of repeating it: the solution, its
// statistics and every trace line are those of a run from the best set's starting values, whether
// the final limit lies beyond the starting sets' limit, below it, or the sets converge before it.
TEST_F(LcaRun, RefitEqualsARunFromTheBestStartingValues)
{
    LoadOracle(kThreeClass);
    const struct {
        std::int32_t startIterations;
        std::int32_t maxIterations;
        long double criterion;
    } cases[] = {{5, 750, 0.0001L}, {30, 12, 0.0001L}, {30, 30, 0.0001L}, {40, 750, 0.01L}, {1, 1, 0.0001L}};
    for (const auto& c : cases)
        for (const bool trace : {false, true}) {
            SCOPED_TRACE(std::to_string(c.startIterations) + " / " + std::to_string(c.maxIterations) + (trace ? " traced" : ""));
            TRunArgs a;
            a.classes = 3;
            a.startSets = 12;
            a.startIterations = c.startIterations;
            a.maxIterations = c.maxIterations;
            a.criterion = c.criterion;
            a.options.PrintIterations = trace;
            lst.Clear();
            const TSequential s = RunSequentially(*this, 4242u, a);
            // The trace of the sequential run is kept here and the listing cleared, so that the
            // driver's lines can be compared with it from the top.
            const std::vector<std::string> before = lst.Lines();
            lst.Clear();
            // The sequential run has moved the generator on; both procedures must start from the
            // same state to draw the same seeds.
            SetRandSeed(4242u);
            ASSERT_TRUE(Run(a));
            EXPECT_EQ(GetRandSeed(), s.generatorAfter);
            EXPECT_EQ(result->Iterations, s.iterations);
            EXPECT_NE(result->Criteria[0], MissingValue);
            // The oracle has six items, and index 0 adds the class size. The values are compared
            // for exact equality, since taking up a run must not alter even the last bit.
            for (std::int32_t g = 1; g <= 3; ++g)
                for (std::int32_t i = 0; i <= 6; ++i) ASSERT_EQ(result->Param[g][i], s.param[g][i]) << g << " " << i;
            for (std::int32_t f = 0; f <= 6; ++f) EXPECT_EQ(result->FitStatistics[f], s.fit[f]) << f;
            // Without listed starting sets the listing begins with the sets' traces and the refit's.
            ASSERT_GE(lst.Lines().size(), before.size());
            // Only the beginning is compared, because the driver goes on to list its results after
            // the traces. The size check above keeps the end of the range within the listing.
            EXPECT_EQ(std::vector<std::string>(lst.Lines().begin(), lst.Lines().begin() + static_cast<std::ptrdiff_t>(before.size())),
                      before);
            if (trace) {
                // Twelve sets and the refit give more than twelve trace lines even in the case of
                // one iteration each, so the comparison above is not made on empty listings.
                EXPECT_GT(before.size(), 12u);
            }
        }
}

TEST_F(LcaRun, DriverFollowsTheSequentialStartingSetProcedure)
{
    LoadOracle(kThreeClass);
    TRunArgs a;
    a.classes = 3;
    a.startSets = 25;
    a.startIterations = 5;
    a.options.PrintStartValues = true;
    a.options.PrintStartSets = true;
    const std::uint32_t entry = 987654321u;
    const TSequential s = RunSequentially(*this, entry, a);
    lst.Clear();

    SetRandSeed(entry);
    ASSERT_TRUE(Run(a));
    EXPECT_EQ(GetRandSeed(), s.generatorAfter);
    for (std::int32_t g = 1; g <= 3; ++g)
        for (std::int32_t i = 0; i <= 6; ++i) EXPECT_EQ(result->Param[g][i], s.param[g][i]);

    // Each set: its start values (log-likelihood still missing), then its result and an empty line.
    const auto& lines = lst.Lines();
    // Each of the 25 sets takes three lines, so set n starts at index 3 (n - 1) and the first 75
    // lines belong to the starting sets.
    ASSERT_GE(lines.size(), 75u);
    for (std::int32_t n = 1; n <= 25; ++n) {
        const std::string& before = lines[static_cast<std::size_t>(3 * (n - 1))];
        const std::string& after = lines[static_cast<std::size_t>(3 * (n - 1) + 1)];
        const std::string seed = FormatInt(10, s.seeds[static_cast<std::size_t>(n - 1)]);
        // The 49 characters are the label (21), the set number (4), "  logLik " (9) and a value 15
        // wide. Seed and parameters follow later in the line and are checked separately.
        EXPECT_EQ(before.substr(0, 49), "         starting set" + FormatInt(4, n) + "  logLik               .");
        EXPECT_NE(before.find(seed), std::string::npos);
        EXPECT_EQ(after.substr(0, 49), "         starting set" + FormatInt(4, n) + "  logLik " +
                                           FormatExt(s.logLik[static_cast<std::size_t>(n - 1)], 15, 4));
        EXPECT_EQ(lines[static_cast<std::size_t>(3 * (n - 1) + 2)], "");
    }
    // The final solution names the best set; the line of set 0 follows the results.
    EXPECT_EQ(lines[75 + 2], "     >>> Final estimates: 3-class(es): " + IntText(result->Iterations) +
                                 " iterations; using starting values set " + IntText(s.best) + " out of 25");
    // The best set's listed start values are the refit's start values.
    const std::string& bestLine = lines[static_cast<std::size_t>(3 * (s.best - 1))];
    // The listed values are rounded to two and three decimals, so the expected start values are
    // formatted in the same way before the search.
    EXPECT_NE(bestLine.find("p(g) " + FormatExt(s.start[1][0], 5, 2) + FormatExt(s.start[2][0], 5, 2)), std::string::npos);
    EXPECT_NE(bestLine.find(" CL1: " + FormatExt(s.start[1][1], 6, 3) + FormatExt(s.start[1][2], 6, 3)), std::string::npos);
    bool finalLine = false;
    for (const auto& line : lines)
        if (line.rfind("         starting set   0  logLik " + FormatExt(result->Criteria[0], 15, 4), 0) == 0) {
            finalLine = true;
            EXPECT_NE(line.find("          0" + FormatInt(7, result->Iterations) + " (seed/iterations)"), std::string::npos);
        }
    EXPECT_TRUE(finalLine);
}

TEST_F(LcaRun, OutputDoesNotDependOnTheThreadCount)
{
    // Nearly all output options are switched on, so that lines written out of order by parallel
    // sets would show up in the text.
    LoadOracle(kThreeClass);
    TRunArgs a;
    a.classes = 3;
    a.startSets = 40;
    a.startIterations = 10;
    a.options.PrintIterations = true;
    a.options.PrintStartSets = true;
    a.options.PrintStartValues = true;
    a.options.ShowInformationCriteria = a.options.ShowPowerDivergence = true;
    a.options.ShowPatternResiduals = a.options.ShowOddsRatios = true;
    std::string firstText;
    std::unique_ptr<TLcaParameterSet> first;
    std::uint32_t firstSeed = 0;
    for (std::int32_t threads : {1, 2, 3, 8}) {
        lst.Clear();
        // Each run must start from the same state, as the one before has moved it on. The run with
        // one thread comes first and is the standard for 2, 3 and 8.
        SetRandSeed(4242);
        a.threads = threads;
        ASSERT_TRUE(Run(a));
        if (!first) {
            firstText = lst.Text();
            first = std::make_unique<TLcaParameterSet>(*result);
            firstSeed = GetRandSeed();
            continue;
        }
        EXPECT_EQ(lst.Text(), firstText) << threads << " threads";
        // A comparison of bytes covers each field of the result without naming it, and is stricter
        // than ==: it tells -0 from 0, for instance.
        EXPECT_EQ(std::memcmp(result.get(), first.get(), sizeof(TLcaParameterSet)), 0) << threads << " threads";
        EXPECT_EQ(GetRandSeed(), firstSeed);
    }
}

TEST_F(LcaRun, EqualOutcomesGoToTheLowerSet)
{
    // Sets that share a seed reach the same log-likelihood. Among entry states whose seed chain
    // repeats a seed, the reported set must always be the first set with the best set's seed.
    LoadPatterns(kSaturated);
    TRunArgs a;
    a.startSets = 40;
    a.startIterations = 2;
    a.options.PrintStartSets = true;
    std::int32_t repeatsChosen = 0;
    // Forty seeds out of a million form 780 pairs, so if they are spread evenly about one chain in
    // 1300 repeats a seed. The search ends after three runs whose best set has a repeated seed.
    for (std::uint32_t entry = 0; entry < 400000 && repeatsChosen < 3; ++entry) {
        // Cheap look at the chain first: only chains with a repeated seed are run.
        std::vector<std::int32_t> seeds;
        std::uint32_t state = entry;
        for (std::int32_t n = 0; n < a.startSets; ++n) {
            const std::int32_t seed = TruncToInt32(UniformFrom(state) * 1000000.0L);
            seeds.push_back(seed);
            // This follows the driver: the seed becomes the state and the starting values are
            // drawn from it, here for 2 classes and 3 items as in the run. Their values are thrown
            // away; only the state they leave matters, as the next seed comes from it. What
            // follows a seed depends on that seed alone, so a chain that repeats one goes round in
            // a circle from there.
            state = static_cast<std::uint32_t>(seed);
            TLcaParamTable scratch{};
            DrawStartingValuesFrom(state, 2, 3, scratch);
        }
        // Sorting a copy brings equal seeds side by side for adjacent_find; the original order is
        // needed below to find the first set with a seed.
        std::vector<std::int32_t> sorted = seeds;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) continue;

        lst.Clear();
        SetRandSeed(entry);
        ASSERT_TRUE(Run(a));
        std::int32_t chosen = 0;
        for (const auto& line : lst.Lines()) {
            const auto at = line.find("using starting values set ");
            // The searched text is 26 characters long, so the set number starts at + 26 and ends
            // before " out".
            if (at != std::string::npos) chosen = ParseInt(line.substr(at + 26, line.find(" out") - at - 26));
        }
        ASSERT_GE(chosen, 1);
        const std::int32_t seed = seeds[static_cast<std::size_t>(chosen - 1)];
        // The position found counts from 0 and set numbers from 1. If sets 7 and 31 share the best
        // seed, set 7 must be reported.
        const auto firstWithSeed = std::find(seeds.begin(), seeds.end(), seed) - seeds.begin() + 1;
        EXPECT_EQ(chosen, firstWithSeed) << "entry " << entry;
        // Runs whose best set has a seed of its own say nothing about ties and are not counted.
        if (std::count(seeds.begin(), seeds.end(), seed) > 1) ++repeatsChosen;
    }
    // Without this check the test would pass even if no tie had come up.
    EXPECT_GE(repeatsChosen, 1);
}

TEST_F(LcaRun, SameEntrySeedGivesTheSameListing)
{
    LoadOracle(kTwoClass);
    TRunArgs a;
    // With the single sets listed, a different entry seed shows in the text even if both runs end
    // in the same solution.
    a.options.PrintStartSets = true;
    SetRandSeed(11);
    ASSERT_TRUE(Run(a));
    const std::string text = lst.Text();
    lst.Clear();
    SetRandSeed(11);
    ASSERT_TRUE(Run(a));
    EXPECT_EQ(lst.Text(), text);
    lst.Clear();
    SetRandSeed(12);
    ASSERT_TRUE(Run(a));
    EXPECT_NE(lst.Text(), text);
}

TEST_F(LcaRun, RecoveryFollowsTheResultsOnlyForSimulatedData)
{
    const std::string note = "         * Correlation not applicable: Null-model has constant parameters.";
    for (bool simulated : {false, true}) {
        Reset();
        LoadPatterns(kSaturated);
        if (simulated) {
            d->LcaTrue.Items = 3;
            d->LcaTrue.Classes = 2;
            for (std::int32_t i = 1; i <= 3; ++i) {
                d->LcaTrue.Param[1][i] = 0.8L;
                d->LcaTrue.Param[2][i] = 0.2L;
            }
            // The count has to equal the number of persons in the data, since the crosstab stays
            // silent for vectors of different length.
            d->LcaTrueClass[0] = 1000;
            for (std::int32_t v = 1; v <= 1000; ++v) d->LcaTrueClass[v] = v <= 500 ? 1 : 2;
        }
        TRunArgs a;
        a.options.Recovery = true;
        a.options.PrintAllocation = true;
        ASSERT_TRUE(Run(a));
        const auto& lines = lst.Lines();
        const auto at = std::find(lines.begin(), lines.end(), note);
        EXPECT_EQ(at != lines.end(), simulated);
        if (!simulated) continue;
        // The allocation table comes before the recovery tables; the crosstab ends the listing.
        const auto allocation = std::find_if(lines.begin(), lines.end(),
                                             [](const std::string& l) { return l.rfind("          Obs. ", 0) == 0; });
        // If there were no allocation table the search would give the end of the listing, and this
        // check would fail as well.
        EXPECT_LT(allocation, at);
        EXPECT_EQ(lines.back().substr(0, 19), "              row %");
        // The column totals come from the true classes, persons 1 to 500 and 501 to 1000, and so
        // do not depend on which classes the run predicts.
        EXPECT_EQ(lines[lines.size() - 2], "              Total" + FormatInt(10, 500) + FormatInt(10, 500) + FormatInt(10, 1000));
    }
}

TEST_F(LcaRun, SplitOptionsGiveOnlyTheEstimates)
{
    LoadOracle(kTwoClass);
    d->Annotate = true;
    TRunArgs a;
    a.options.ExPostSplit = true;
    ASSERT_TRUE(Run(a));
    const auto& lines = lst.Lines();
    ASSERT_GE(lines.size(), 3u);
    // The closing lines are addressed from the end of the listing, so the check does not depend on
    // how many lines the estimates take.
    EXPECT_EQ(lines[lines.size() - 2], "     >>> No Goodness of Fit measure requested.");
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(lines[lines.size() - 4], "     ---------------------------------------------------------------------------------");
    // The searched text covers the lines of the single sets and also the one for set 0, which
    // otherwise follows the results.
    for (const auto& line : lines) EXPECT_EQ(line.find("starting set"), std::string::npos);
}

}  // namespace
