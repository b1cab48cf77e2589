/*
 * Checks the conditional estimation of item difficulties against values computed outside the
 * program, together with the person parameters, information and log-likelihoods that follow from
 * it. A test loads rows into the record, sets options such as MaxIterations, and calls Run, which
 * leaves n, iterations and logL in the fixture and the other results in the record. Messages are
 * read back from the listing, iteration traces from the log. Items and observations count from 1
 * in the record, but the oracle arrays and row strings count from 0. The second index of a result
 * array is the slot: 0 for the total sample, otherwise the split group. Many tests plant odd
 * values beforehand to tell "left alone" from "written".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "cml_fixture.h"
#include "rm_format.h"
#include "rm_gamm.h"
#include "rm_marginals.h"
#include "rm_person.h"

using namespace kv;
using kvtest::CmlFixture;
using kvtest::OracleSet;

namespace {

// ---- agreement with eRm and psychotools ------------------------------------------------------

class CmlOracle : public CmlFixture, public ::testing::WithParamInterface<OracleSet> {
protected:
    // Estimates the data set of the parameter at a criterion tight enough to reach the maximum.
    kvtest::Responses RunTight()
    {
        kvtest::Responses rows = kvtest::Simulate(GetParam().simulation());
        kvtest::LoadResponses(*d, rows);
        d->ConvergenceCriterion = 1e-12L;
        d->MaxIterations = 5000;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns the rows.
        EXPECT_TRUE(Run());
        return rows;
    }
};

// Compares with three solutions at different tolerances: the refined oracle values at 1e-9, the
// two R packages more loosely, since their optimisers stop earlier than the refinement does.
TEST_P(CmlOracle, TightCriterionReachesTheConditionalMaximum)
{
    const OracleSet& set = GetParam();
    const kvtest::Responses rows = RunTight();
    const std::int32_t k = d->ItemCount;

    // Observations with raw score 0 or k add nothing to the difficulties but still count in n.
    EXPECT_EQ(n, static_cast<std::int32_t>(rows.size()));
    EXPECT_EQ(d->WarningCount, 0);
    EXPECT_EQ(d->ErrorCount, 0);
    long double sum = 0;
    for (std::int32_t i = 1; i <= k; ++i) {
        const long double s = d->CmlSigma[i][0];
        EXPECT_NEAR(s, set.sigma[i - 1], 1e-9L) << "item " << i;
        EXPECT_NEAR(s, set.sigmaPsychotools[i - 1], 1e-6L) << "item " << i;
        // eRm's own solution is about 1e-5 from the maximum (its optimiser stops there).
        EXPECT_NEAR(s, set.sigmaErm[i - 1], 2e-5L) << "item " << i;
        // The item parameter is eps = exp(-sigma), so the product is 1 up to rounding. A sign
        // change in either one would show here.
        EXPECT_NEAR(d->CmlEps[i][0] * std::exp(s), 1.0L, 1e-15L);
        sum += s;
    }
    // Difficulties are fixed only up to a common shift; the estimation settles it by making them
    // sum to zero, as the oracle does.
    EXPECT_NEAR(sum, 0.0L, 1e-13L);

    EXPECT_NEAR(logL, set.logLik, 1e-8L);
    EXPECT_EQ(d->CmlLogLikByGroup[0], logL);
    EXPECT_EQ(d->CmlLogLikelihood, logL);
    EXPECT_EQ(d->CmlIterations, iterations);

    // The marginal log-likelihood adds the saturated score distribution: sum n_r ln(n_r / N).
    std::map<int, int> scoreCount;
    // The map holds just the scores that occur, so the logarithm below never meets a count of 0.
    for (const auto& row : rows) {
        int r = 0;
        for (const int x : row) r += x;
        ++scoreCount[r];
    }
    // Starts from the oracle's log-likelihood, not from logL, so that the expected value stays
    // independent of the run.
    long double mml = set.logLik;
    for (const auto& [r, count] : scoreCount)
        mml += count * std::log(static_cast<long double>(count) / static_cast<long double>(rows.size()));
    EXPECT_NEAR(d->MmlLogLik, mml, 1e-8L);
    // k - 1 free difficulties plus k free score proportions (k + 1 scores that sum to one). Six
    // items give 5 + 6 = 11.
    EXPECT_EQ(d->MmlParamCount, 2 * k - 1);

    // The ML arrays begin at score 1, hence index r - 1; the WLE array begins at score 0, hence
    // index r in the loop after this one.
    for (std::int32_t r = 1; r <= k - 1; ++r) {
        EXPECT_NEAR(d->CmlKsi[r][0], set.ml[r - 1], 1e-9L) << "score " << r;
        EXPECT_NEAR(d->CmlKsi[r][0], set.mlPersonpar[r - 1], 1e-6L) << "score " << r;
    }
    for (std::int32_t r = 1; r <= k - 1; ++r) EXPECT_NEAR(d->WleKsi[r][0], set.wle[r], 1e-9L) << "score " << r;
    EXPECT_NEAR(d->WleKsi[0][0], set.wle[0], 1e-8L);
    EXPECT_NEAR(d->WleKsi[k][0], set.wle[k], 1e-8L);
    // Raw scores 0 and k have no finite ML estimate and hold MissingValue, whereas the weighted
    // estimate exists for them and is compared above.
    EXPECT_EQ(d->CmlKsi[0][0], MissingValue);
    EXPECT_EQ(d->CmlKsi[k][0], MissingValue);
}

// Keeps the record's own criterion and iteration limit, and bounds the largest deviation over the
// items instead of asking for agreement item by item.
TEST_P(CmlOracle, DefaultCriterionStopsEarlyButClose)
{
    const OracleSet& set = GetParam();
    kvtest::LoadResponses(*d, kvtest::Simulate(set.simulation()));
    ASSERT_TRUE(Run());
    const std::int32_t k = d->ItemCount;
    long double worst = 0;
    for (std::int32_t i = 1; i <= k; ++i) worst = std::fmax(worst, std::fabs(d->CmlSigma[i][0] - set.sigma[i - 1]));
    EXPECT_LT(worst, 1e-3L);
    EXPECT_NEAR(logL, set.logLik, 1e-3L);
    EXPECT_EQ(d->WarningCount, 0);
}

// The standard errors: the person information T_r = sum_i p(1 - p) at the ML estimate, SE^2 T = 1,
// and the item information H_i = sum_r n_r p(1 - p) with SE^2 H = 1.
TEST_P(CmlOracle, InformationAndStandardErrors)
{
    // Recomputes the information from the oracle's difficulties and abilities, so an error in the
    // record's own estimates cannot cancel out. The standard errors are then checked against the
    // record's information, which leaves rounding as the one source of difference.
    const OracleSet& set = GetParam();
    const kvtest::Responses rows = RunTight();
    const std::int32_t k = d->ItemCount;

    std::vector<long double> scoreCount(static_cast<std::size_t>(k + 1), 0);
    for (const auto& row : rows) {
        int r = 0;
        for (const int x : row) r += x;
        scoreCount[static_cast<std::size_t>(r)] += 1;
    }
    std::vector<long double> H(static_cast<std::size_t>(k + 1), 0);
    // Inner scores only: scores 0 and k have no ML ability to evaluate p at, and set.ml has no
    // entry for them.
    for (std::int32_t r = 1; r <= k - 1; ++r) {
        long double T = 0;
        for (std::int32_t i = 1; i <= k; ++i) {
            // Rasch probability of solving item i at the ability of score r. With equal ability
            // and difficulty p is 0.5 and the term p(1 - p) takes its largest value, 0.25.
            const long double p = 1 / (1 + std::exp(set.sigma[i - 1] - set.ml[r - 1]));
            EXPECT_NEAR(d->InformationMatrix[r][i], p * (1 - p), 1e-9L);
            T += p * (1 - p);
            // The person information sums over items and ignores how often a score occurs; the
            // item information sums over scores and weights each by its observations.
            H[static_cast<std::size_t>(i)] += scoreCount[static_cast<std::size_t>(r)] * p * (1 - p);
        }
        EXPECT_NEAR(d->CmlTestInformation[r][0], T, 1e-8L) << "score " << r;
        const long double se = d->CmlKsiSE[r][0];
        EXPECT_NEAR(se * se * d->CmlTestInformation[r][0], 1.0L, 1e-15L) << "score " << r;
    }
    for (std::int32_t i = 1; i <= k; ++i) {
        // Wider tolerance than for a single term: the deviations of the terms are multiplied by
        // the score counts before they add up.
        EXPECT_NEAR(d->CmlItemInformation[i][0], H[static_cast<std::size_t>(i)], 1e-6L) << "item " << i;
        const long double se = d->CmlSigmaSE[i][0];
        EXPECT_NEAR(se * se * d->CmlItemInformation[i][0], 1.0L, 1e-15L) << "item " << i;
    }
}

// The set name becomes the end of the test name, so it must be unique and made of characters that
// gtest accepts in names.
INSTANTIATE_TEST_SUITE_P(SimulatedSets, CmlOracle, ::testing::ValuesIn(kvtest::OracleSets()),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- the gamma algorithms ----------------------------------------------------------------------

struct GammaCase {
    // Algorithm code handed to EstimateCML.
    std::int32_t code;
    // Goes into GammaPrecision. The value 1e-40 with code 1 is the case in which the difference
    // table misses its precision.
    long double precision;
    const char* name;
};

// Pairs the default record with one algorithm; the expected values are the same for every case.
class CmlGammaCode : public CmlFixture, public ::testing::WithParamInterface<GammaCase> {};

// Every algorithm code reaches the same maximum; a difference table that misses its precision is
// used as it is, and on six items it is still good enough.
TEST_P(CmlGammaCode, SameDifficulties)
{
    // Six items keep every algorithm within its reach, the subset enumeration with its limit of 20
    // included, so no case may warn.
    kvtest::LoadResponses(*d, kvtest::Simulate(kvtest::Small6()));
    d->ConvergenceCriterion = 1e-12L;
    d->MaxIterations = 5000;
    d->GammaPrecision = GetParam().precision;
    ASSERT_TRUE(Run(0, GetParam().code));
    for (std::int32_t i = 1; i <= 6; ++i) EXPECT_NEAR(d->CmlSigma[i][0], kvtest::k_small6_Sigma[i - 1], 1e-9L);
    EXPECT_NEAR(logL, kvtest::k_small6_LogLik, 1e-8L);
    EXPECT_EQ(d->ErrorCount, 0);
    EXPECT_EQ(d->WarningCount, 0);
}

// Two cases share code 1 and differ in precision, which is why the test names come from the name
// field and not from the code.
INSTANTIATE_TEST_SUITE_P(Codes, CmlGammaCode,
                         ::testing::Values(GammaCase{0, 0.01L, "Auto"}, GammaCase{1, 0.01L, "Difference"},
                                           GammaCase{1, 1e-40L, "DifferenceTooStrict"},
                                           GammaCase{2, 0.01L, "Summation"}, GammaCase{3, 0.01L, "Recursion"},
                                           GammaCase{4, 0.01L, "Summation2"}),
                         [](const auto& p) { return std::string(p.param.name); });

// The subset enumeration is refused above 20 items: one counted warning per estimation, not one
// per iteration, and the estimates of the summation algorithm.
using CmlRecursion = CmlFixture;

// Runs summation first and keeps its difficulties, then asks for the recursion on the same 25
// items. Since the fallback is the same algorithm on the same data, the results must be equal to
// the last bit.
TEST_F(CmlRecursion, AboveItsItemLimitWarnsOnce)
{
    const kvtest::SimSpec wide{99u, 400, kvtest::Spread(25, -2.0, 2.0), -2.5, 2.5};
    kvtest::LoadResponses(*d, kvtest::Simulate(wide));
    ASSERT_TRUE(Run(0, GammaSummationCode));
    std::vector<long double> summation;
    for (std::int32_t i = 1; i <= 25; ++i) summation.push_back(d->CmlSigma[i][0]);
    // Empties the listing so that the count below covers the second run. WarningCount is not
    // reset, so a value of 1 also says that the summation run gave no warning.
    lst.Clear();
    ASSERT_TRUE(Run(0, GammaRecursionCode));
    EXPECT_EQ(ListingCount("    ** WARNING: Recursion for the elementary symmetric functions is limited to 20 items "
                           "(25 items): summation used instead."),
              1);
    EXPECT_EQ(d->WarningCount, 1);
    // Without a second iteration the test could not tell one warning per estimation from one per
    // iteration.
    EXPECT_GT(iterations, 1);
    for (std::int32_t i = 1; i <= 25; ++i) EXPECT_EQ(d->CmlSigma[i][0], summation[static_cast<std::size_t>(i - 1)]);
}

// ---- listing lines and counters ---------------------------------------------------------------

using Cml = CmlFixture;

// Six items, none solved by nobody or by everybody, so no correction is needed. No row has a raw
// score of 4, yet an ability is estimated for that score too.
const std::vector<std::string> kTwelve = {"110000", "001100", "111000", "000000", "011100", "111110",
                                          "100100", "100000", "110010", "010010", "000001", "111111"};

TEST_F(Cml, ConvergedRunWritesHeaderAndThreeConvergenceLines)
{
    LoadRows(kTwelve);
    ASSERT_TRUE(Run());
    // Must stop the test on failure, because the lines are read by index from here on.
    ASSERT_EQ(Lines().size(), 6u);
    EXPECT_EQ(Lines()[0], "");
    EXPECT_EQ(Lines()[1], "     > CML (total sample): n=12");
    EXPECT_EQ(Lines()[2], "");
    EXPECT_EQ(Lines()[3], "       CML converged after " + FormatInt(3, iterations) + " iterations (difficulties).");
    // The iteration counts of the two person stages are not returned, so only the text around the
    // number is compared.
    EXPECT_EQ(Lines()[4].rfind("       MLE converged after ", 0), 0u);
    EXPECT_TRUE(EndsWith(Lines()[4], " iterations (abilities).")) << Lines()[4];
    EXPECT_EQ(Lines()[5].rfind("       WLE converged after ", 0), 0u);
    EXPECT_TRUE(EndsWith(Lines()[5], " iterations (abilities weighted).")) << Lines()[5];
    EXPECT_EQ(d->ErrorCount, 0);
    EXPECT_EQ(d->WarningCount, 0);
    EXPECT_EQ(n, 12);
    EXPECT_GT(iterations, 1);
    EXPECT_EQ(d->CmlIterations, iterations);
    // Traces go to the log and are off unless a test asks for them.
    EXPECT_EQ(log.LineCount(), 0);
}

// One iteration moves every parameter away from its start, so each stage reports every parameter.
TEST_F(Cml, OneIterationWritesTheThreeWarningBlocks)
{
    LoadRows(kTwelve);
    d->MaxIterations = 1;
    ASSERT_TRUE(Run());
    const std::vector<std::string> expected = {
        "",
        "     > CML (total sample): n=12",
        "",
        "    ** WARNING:  6 item(s) failed to converge within 1 iterations (CML):",
        "                  item  1:    1 iterations [I1].",
        "                  item  2:    1 iterations [I2].",
        "                  item  3:    1 iterations [I3].",
        "                  item  4:    1 iterations [I4].",
        "                  item  5:    1 iterations [I5].",
        "                  item  6:    1 iterations [I6].",
        "    ** WARNING:  5 parameter failed to converge within1 iterations (MLE):",
        "                  ksi  1:    1 iterations",
        "                  ksi  2:    1 iterations",
        "                  ksi  3:    1 iterations",
        "                  ksi  4:    1 iterations",
        "                  ksi  5:    1 iterations",
        "    ** WARNING:     5 Parameter failed to converge within 1 iterations (WLE):",
        "                  ksi(w)  1:    1 iterations",
        "                  ksi(w)  2:    1 iterations",
        "                  ksi(w)  3:    1 iterations",
        "                  ksi(w)  4:    1 iterations",
        "                  ksi(w)  5:    1 iterations",
    };
    // The whole listing is compared, column widths included, so a change to any message or its
    // padding shows up here.
    EXPECT_EQ(Lines(), expected);
    // A block counts as one warning however many parameters it names: 16 parameter lines here, 3
    // warnings.
    EXPECT_EQ(d->WarningCount, 3);
    EXPECT_EQ(d->ErrorCount, 0);
    EXPECT_EQ(iterations, 1);
}

// Convergence in the last allowed iteration is convergence; one iteration less is a warning that
// names the items still moving in that iteration.
TEST_F(Cml, ConvergenceAtTheLastAllowedIteration)
{
    LoadRows(kTwelve);
    // Leaves out the weighted stage, so that any warning comes from the items or from the ML
    // stage.
    d->DoWle = false;
    ASSERT_TRUE(Run());
    // The unrestricted run supplies the number of iterations; the two runs after it set the limit
    // exactly there and one below.
    const std::int32_t m = iterations;
    const long double sigma1 = d->CmlSigma[1][0];

    lst.Clear();
    d->MaxIterations = m;
    ASSERT_TRUE(Run());
    EXPECT_EQ(iterations, m);
    EXPECT_TRUE(ListingHas("       CML converged after " + FormatInt(3, m) + " iterations (difficulties)."));
    // The person stage may need more iterations than the items and warn on its own.
    EXPECT_EQ(ListingContaining("item(s) failed to converge"), 0);
    // Compared with the listing instead of a fixed number because the ML stage may or may not
    // warn. The counter still includes the first run, whose lines have been cleared, so that run
    // must have been free of warnings.
    EXPECT_EQ(d->WarningCount, ListingCount("    ** WARNING:"));
    // Starts the count afresh, so that the last comparison covers the run with m - 1 iterations
    // alone.
    d->WarningCount = 0;
    // The limit may cut the iteration short but must not influence its path, hence exact equality.
    EXPECT_EQ(d->CmlSigma[1][0], sigma1);

    lst.Clear();
    d->MaxIterations = m - 1;
    ASSERT_TRUE(Run());
    EXPECT_EQ(iterations, m - 1);
    EXPECT_EQ(ListingCount("       CML converged after "), 0);
    int moving = 0;
    const auto& lines = Lines();
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind("    ** WARNING: ", 0) != 0) ++at;
    // Six item lines must follow the heading. This also stops the test if the search ran to the
    // end without finding a warning.
    ASSERT_LT(at + 6, lines.size());
    const std::string head = lines[at];
    const std::string tail = " item(s) failed to converge within " + IntText(m - 1) + " iterations (CML):";
    ASSERT_EQ(head.substr(head.size() - tail.size()), tail);
    for (std::int32_t i = 1; i <= 6; ++i) {
        const std::string& line = lines[at + static_cast<std::size_t>(i)];
        const std::string prefix = "                  item " + FormatInt(2, i) + ": ";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        const std::string suffix = " iterations [I" + IntText(i) + "].";
        ASSERT_EQ(line.substr(line.size() - suffix.size()), suffix);
        // The block lists all six items with the iteration each one reached. Those showing m - 1
        // were still moving at the limit; an item that settled earlier shows a smaller number and
        // is not part of the count in the heading. With m = 10, lines with "   9 iterations"
        // count.
        if (line.find(FormatInt(4, m - 1) + " iterations") != std::string::npos) ++moving;
    }
    EXPECT_EQ(head, "    ** WARNING: " + FormatInt(2, moving) + tail);
    EXPECT_GE(moving, 1);
    EXPECT_EQ(d->WarningCount, ListingCount("    ** WARNING:"));
}

// With a limit of 0 no stage iterates. The planted 42 and 17 show which log-likelihoods are
// written: the slot's value belongs to an iteration and stays, while CmlLogLikelihood takes over
// whatever logL holds at the end.
TEST_F(Cml, NoIterationLeavesStartValues)
{
    LoadRows(kTwelve);
    d->MaxIterations = 0;
    d->CmlLogLikByGroup[0] = 42;
    logL = 17;
    ASSERT_TRUE(Run());
    EXPECT_EQ(iterations, 0);
    EXPECT_EQ(logL, 17);
    EXPECT_EQ(d->CmlLogLikByGroup[0], 42);
    EXPECT_EQ(d->CmlLogLikelihood, 17);
    // Only the header: a stage that did not iterate reports neither convergence nor a warning.
    ASSERT_EQ(Lines().size(), 3u);
    EXPECT_EQ(d->WarningCount, 0);
    for (std::int32_t i = 1; i <= 6; ++i) {
        // A start of 0 gives eps = exp(0) = 1.
        EXPECT_EQ(d->CmlSigma[i][0], 0.0L);
        EXPECT_EQ(d->CmlEps[i][0], 1.0L);
    }
    // Persons stay at their start as well; the marginal log-likelihood uses L = 0.
    for (std::int32_t r = 1; r <= 5; ++r) EXPECT_EQ(d->CmlKsi[r][0], 0.0L);
    for (std::int32_t r = 0; r <= 6; ++r) EXPECT_EQ(d->WleKsi[r][0], 0.0L);
    // Scores of kTwelve: 0, 5 and 6 once, 1 twice, 2 four times, 3 three times.
    const long double mml = 3 * std::log(1.0L / 12) + 2 * std::log(2.0L / 12) + 4 * std::log(4.0L / 12) +
                            3 * std::log(3.0L / 12);
    // About -19.59. Score 4 does not occur and has no term, and the planted logL of 17 must not
    // enter.
    EXPECT_NEAR(d->MmlLogLik, mml, 1e-15L);
}

TEST_F(Cml, ItemTraceShowsEveryIteration)
{
    LoadRows(kTwelve);
    d->TraceItems = true;
    ASSERT_TRUE(Run());
    // One line for the start values and one per iteration, so the index of a log line is its
    // iteration number.
    ASSERT_EQ(log.LineCount(), iterations + 1);
    const std::string start = "       CML    0:  logL=" + FormatExt(0, 25, 15) + "   EPS: " + RepeatChar(' ', 4) + "1.00" +
                              RepeatChar(' ', 4) + "1.00" + RepeatChar(' ', 4) + "1.00" + RepeatChar(' ', 4) + "1.00" +
                              RepeatChar(' ', 4) + "1.00" + RepeatChar(' ', 4) + "1.00";
    EXPECT_EQ(log.Line(0), start);
    // The last line shows the log-likelihood returned and the values stored.
    std::string last = "       CML" + FormatInt(5, iterations) + ":  logL=" + FormatExt(logL, 25, 15) + "   EPS: ";
    // Two decimals in a field of eight, the layout that the start line spells out as four blanks
    // and "1.00".
    for (std::int32_t i = 1; i <= 6; ++i) last += FormatExt(d->CmlEps[i][0], 8, 2);
    EXPECT_EQ(log.Line(iterations), last);
}

// The log-likelihood returned and stored is that of the last iteration, whether or not the trace
// asks for every iteration's value, and whether the estimation converged or ran out of iterations.
TEST_F(Cml, LogLikelihoodOfTheLastIterationWithAndWithoutTrace)
{
    kvtest::LoadResponses(*d, kvtest::Simulate(kvtest::Mid10()));
    ASSERT_TRUE(Run());
    const std::int32_t m = iterations;
    // Keeps the limits 1, 2 and m - 1 distinct, so the list covers the first iteration, later
    // stops, the exact limit and spare room.
    ASSERT_GT(m, 3);
    for (const std::int32_t limit : {1, 2, m - 1, m, m + 5}) {
        long double traced[2] = {};
        long double stored[2] = {};
        for (const bool trace : {true, false}) {
            d->TraceItems = trace;
            d->MaxIterations = limit;
            // Planted again before each run; otherwise a value left by the previous run could pass
            // for a fresh one.
            d->CmlLogLikByGroup[0] = 42;
            logL = 17;
            ASSERT_TRUE(Run());
            EXPECT_EQ(iterations, std::min(limit, m));
            // Index 0 holds the run with trace, index 1 the one without.
            traced[trace ? 0 : 1] = logL;
            stored[trace ? 0 : 1] = d->CmlLogLikByGroup[0];
        }
        EXPECT_EQ(traced[0], traced[1]) << "limit " << limit;
        EXPECT_EQ(stored[0], stored[1]) << "limit " << limit;
        EXPECT_EQ(traced[1], stored[1]) << "limit " << limit;
        EXPECT_LT(traced[1], 0.0L);
        // The first iteration starts at eps = 1, where gamma_r is the binomial coefficient (10 r),
        // exact in the 80-bit type: its log-likelihood is known to the last bit.
        if (limit == 1) {
            long double expected = 0;
            long double binomial = 1;
            for (std::int32_t r = 1; r <= 10; ++r) {
                // Multiplies before dividing, so each quotient is a whole number: 10, then 10 * 9
                // / 2 = 45, then 45 * 8 / 3 = 120.
                binomial = binomial * (11 - r) / r;
                // With all difficulties at 0 the term with the item totals vanishes and -sum n_r
                // ln(gamma_r) is left. Score 0 is skipped because ln 1 = 0. The comparison is
                // exact, so the order of the summation matters.
                expected -= static_cast<long double>(d->ScoreFrequency[r][0]) * std::log(binomial);
            }
            EXPECT_EQ(traced[1], expected);
        }
    }
    // A failure in the first iteration leaves both as they were.
    d->TraceItems = false;
    // Start values so far out that a symmetric function underflows to 0, which ends the call
    // before a log-likelihood exists.
    for (std::int32_t i = 1; i <= 10; ++i) d->UmlItemStart[i] = -6000;
    d->CmlLogLikByGroup[0] = 42;
    logL = 17;
    EXPECT_FALSE(Run());
    EXPECT_EQ(logL, 17);
    EXPECT_EQ(d->CmlLogLikByGroup[0], 42);
}

// The iterations of a stage are numbered from 1 in the log, and the last number must agree with
// the count in the listing. Every line that is not an ML line has to match the WLE layout.
TEST_F(Cml, PersonTraceShowsEveryIterationOfBothStages)
{
    LoadRows(kTwelve);
    d->TracePersons = true;
    ASSERT_TRUE(Run());
    int ml = 0;
    int wle = 0;
    for (int j = 0; j < log.LineCount(); ++j) {
        const std::string line = log.Line(j);
        if (line.rfind("        ML ", 0) == 0) {
            ++ml;
            EXPECT_EQ(line.rfind("        ML " + FormatInt(5, ml) + ": ", 0), 0u) << line;
            // 11 characters of label, 5 for the number and 2 for the colon and blank, then 15 for
            // each of the five inner scores.
            EXPECT_EQ(line.size(), 18u + 5u * 15u) << line;
        } else {
            ++wle;
            EXPECT_EQ(line.rfind("       WLE: iter " + FormatInt(5, wle), 0), 0u) << line;
            EXPECT_EQ(line.size(), 22u + 5u * 15u) << line;
        }
    }
    EXPECT_TRUE(ListingHas("       MLE converged after " + FormatInt(3, ml) + " iterations (abilities)."));
    EXPECT_TRUE(ListingHas("       WLE converged after " + FormatInt(3, wle) + " iterations (abilities weighted)."));
}

// ---- degenerate items ------------------------------------------------------------------------

// Item 3 is never answered 1 and item 5 always.
const std::vector<std::string> kDegenerate = {"110010", "010110", "100011", "000010", "110110"};

TEST_F(Cml, DegenerateItemsStopTheEstimationWithTheirTable)
{
    LoadRows(kDegenerate);
    // Recognisable values, to show that the stop comes before the difficulties are touched.
    for (std::int32_t i = 1; i <= 6; ++i) d->CmlSigma[i][0] = 0.5L * i;
    d->ErrorCount = 2;
    EXPECT_FALSE(Run());
    const std::vector<std::string> expected = {
        "",
        "     > CML (total sample): n=5",
        "",
        "       *** ERROR: Zero frequency for Item I3: item 3 (item no.   3).",
        "       *** ERROR: Perfect score  for Item I5: item 5 (item no.   5).",
        "",
        "           Item     n+    %      Name",
        "           --------------------------",
        "                1    3   60.00   I1",
        "                2    3   60.00   I2",
        "                3    0    0.00   I3",
        "                4    2   40.00   I4",
        "                5    5  100.00   I5",
        "                6    1   20.00   I6",
        "           --------------------------",
        "           Total     5",
        "           --------------------------",
        "           Estimation aborted.",
    };
    EXPECT_EQ(Lines(), expected);
    // Each degenerate item counts as an error of its own, on top of the 2 already there; the
    // closing line adds none.
    EXPECT_EQ(d->ErrorCount, 4);
    for (std::int32_t i = 1; i <= 6; ++i) EXPECT_EQ(d->CmlSigma[i][0], 0.5L * i);
    // Without autoCorrect the totals stay as counted.
    EXPECT_EQ(d->ItemTotal[3][0], 0);
}

TEST_F(Cml, AutoCorrectGivesDegenerateItemsLargeFiniteDifficulties)
{
    std::vector<std::string> rows = kTwelve;
    // Index 2 of the string is item 3.
    for (auto& row : rows) row[2] = '0';  // item 3 never solved
    LoadRows(rows);
    EXPECT_TRUE(Run(0, GammaSummationCode, true));
    EXPECT_EQ(d->ErrorCount, 0);
    // The correction raises the total from 0 to 1 so that a finite estimate exists, while the
    // proportion keeps the observed value.
    EXPECT_EQ(d->ItemTotal[3][0], 1);
    EXPECT_EQ(d->ItemProportion[3][0], 0.0L);
    long double others = 0;
    for (std::int32_t i = 1; i <= 6; ++i) {
        EXPECT_TRUE(std::isfinite(d->CmlSigma[i][0]));
        if (i != 3) others = std::fmax(others, d->CmlSigma[i][0]);
    }
    EXPECT_GT(d->CmlSigma[3][0], others);
    EXPECT_EQ(Lines()[3], "       CML converged after " + FormatInt(3, iterations) + " iterations (difficulties).");
}

// In a split group an item that every member solved keeps n_g - 1 of that group.
TEST_F(Cml, AutoCorrectInASplitGroup)
{
    LoadRows(kTwelve);
    // Group 2: the rows 6, 9, 12 and 3, all with item 1 solved.
    for (const int v : {3, 6, 9, 12}) d->GroupCode[v] = 2;
    EXPECT_TRUE(Run(2, GammaSummationCode, true));
    EXPECT_EQ(Lines()[1], "     > CML (split group 2): n=4");
    EXPECT_EQ(n, 4);
    // All four members solved item 1, so its total of 4 becomes 4 - 1 = 3. The limit is the size
    // of the group, not that of the whole sample.
    EXPECT_EQ(d->ItemTotal[1][2], 3);
    EXPECT_EQ(d->ErrorCount, 0);
}

// One observation: zero totals become 1, which is the group size and goes back to 0; every new
// parameter is then 0.
TEST_F(Cml, OneObservationStopsInTheFirstIteration)
{
    // Items 1 and 2 have the total 1 = n and drop to 0; items 3 and 4 go from 0 to 1 and back to 0
    // by the same rule.
    LoadRows({"1100"});
    for (std::int32_t i = 1; i <= 4; ++i) d->CmlSigma[i][0] = 3;
    EXPECT_FALSE(Run(0, GammaSummationCode, true));
    for (std::int32_t i = 1; i <= 4; ++i) EXPECT_EQ(d->ItemTotal[i][0], 0);
    ASSERT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Lines()[3], "     *** ERROR: Invalid value for epsilon 1:    0.00000 at iteration 1 - Procedure stopped.");
    EXPECT_EQ(d->ErrorCount, 1);
    // The planted 3 is gone: a failure during the iteration sets the difficulties to MissingValue,
    // unlike a refusal before it, which leaves them as they were.
    for (std::int32_t i = 1; i <= 4; ++i) EXPECT_EQ(d->CmlSigma[i][0], MissingValue);
}

// ---- refused calls ---------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::int32_t group;
    std::int32_t code;
    // The complete listing. Its length shows how far the call got: one line if refused before the
    // header, four if after it.
    std::vector<std::string> lines;
};

// Covers arguments that EstimateCML turns down by itself, before any start value is used.
class CmlRefusal : public CmlFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CmlRefusal, OneCountedLineAndFalse)
{
    const RefusalCase& c = GetParam();
    LoadRows(kTwelve);
    for (std::int32_t i = 1; i <= 6; ++i) d->CmlSigma[i][1] = 7;
    // A count other than 0 shows that the error is added to the counter and does not overwrite it.
    d->ErrorCount = 5;
    EXPECT_FALSE(Run(c.group, c.code));
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(d->ErrorCount, 6);
    for (std::int32_t i = 1; i <= 6; ++i) EXPECT_EQ(d->CmlSigma[i][1], 7);
}

// Slots 0 to 2 exist, so 3 and -1 lie just outside. Slot 1 exists but is empty, since LoadRows
// puts every row in group 0. The gamma code is examined after the header has been written, so its
// cases expect the header as well.
INSTANTIATE_TEST_SUITE_P(
    Calls, CmlRefusal,
    ::testing::Values(
        RefusalCase{"SlotAbove", 3, 2,
                    {"   *** ERROR: Invalid selection code: 3. CML-Estimation cannot continue."}},
        RefusalCase{"SlotBelow", -1, 2,
                    {"   *** ERROR: Invalid selection code: -1. CML-Estimation cannot continue."}},
        RefusalCase{"EmptyGroup", 1, 2, {"     *** ERROR counting selected observations."}},
        RefusalCase{"CodeAbove", 0, 5,
                    {"", "     > CML (total sample): n=12", "",
                     "        *** ERROR: Unknown code for elementary symmetric function (gamma): 5"}},
        RefusalCase{"CodeBelow", 0, -1,
                    {"", "     > CML (total sample): n=12", "",
                     "        *** ERROR: Unknown code for elementary symmetric function (gamma): -1"}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- values that cannot be used ---------------------------------------------------------------

// Start values far out make a parameter vanish (epsison) or the function of the highest order
// underflow to 0; both are reported before anything is divided by them.
TEST_F(Cml, VanishingStartValuesAreReportedNotDividedBy)
{
    struct Case {
        long double start;
        std::string line;
    };
    // The smallest positive 80-bit value is near exp(-11399). exp(-20000) is therefore 0 at once
    // and epsilon 1 is reported. exp(-6000) is still representable, but a product of two,
    // exp(-12000), is not, so the function of order 2 is the first to vanish.
    const std::vector<Case> cases = {
        {-20000.0L, "       *** ERROR: Invalid value for epsison 1:    0.00000."},
        {-6000.0L, "       *** ERROR: Invalid value for gamma 2:    0.00000."},
    };
    for (const Case& c : cases) {
        lst.Clear();
        d->ErrorCount = 0;
        LoadRows(kTwelve);
        for (std::int32_t i = 1; i <= 6; ++i) d->UmlItemStart[i] = c.start;
        EXPECT_FALSE(Run());
        ASSERT_EQ(Lines().size(), 4u);
        EXPECT_EQ(Lines()[3], c.line);
        EXPECT_EQ(d->ErrorCount, 1);
        EXPECT_EQ(d->CmlSigma[1][0], MissingValue);
    }
}

// A failed call leaves the earlier results of its slot (other than the difficulties) alone.
TEST_F(Cml, FailureKeepsEarlierPersonResults)
{
    LoadRows(kTwelve);
    ASSERT_TRUE(Run());
    // One value from each kind of result: item parameter, ability and standard error. They are
    // written after the iteration has succeeded, so the second call must not reach them.
    const long double eps2 = d->CmlEps[2][0];
    const long double ksi2 = d->CmlKsi[2][0];
    const long double se2 = d->CmlSigmaSE[2][0];
    for (std::int32_t i = 1; i <= 6; ++i) d->UmlItemStart[i] = -6000;
    EXPECT_FALSE(Run());
    EXPECT_EQ(d->CmlEps[2][0], eps2);
    EXPECT_EQ(d->CmlKsi[2][0], ksi2);
    EXPECT_EQ(d->CmlSigmaSE[2][0], se2);
}

// Scores 0 and k carry no information on the items: a group without inner scores is refused with
// one counted line before anything is estimated, whether or not its items were corrected.
struct NoInnerCase {
    const char* name;
    std::vector<std::string> rows;
    std::int32_t group;
    bool autoCorrect;
    // Second line of the listing; it names the slot and the number of observations in it.
    std::string header;
    std::string line;
};

class CmlNoInnerScore : public CmlFixture, public ::testing::WithParamInterface<NoInnerCase> {};

TEST_P(CmlNoInnerScore, IsRefusedWithOneCountedLine)
{
    const NoInnerCase& c = GetParam();
    LoadRows(c.rows);
    // Rows 1 and 2 form group 1; the whole sample has inner scores in every case with a group.
    if (c.group == 1)
        for (const int v : {1, 2}) d->GroupCode[v] = 1;
    // Planted in the slot under test, to show that neither the difficulties nor the abilities are
    // reset by the refusal.
    for (std::int32_t i = 1; i <= d->ItemCount; ++i) d->CmlSigma[i][c.group] = 7;
    for (std::int32_t r = 0; r <= d->ItemCount; ++r) d->WleKsi[r][c.group] = 9;
    d->ErrorCount = 2;
    EXPECT_FALSE(Run(c.group, GammaSummationCode, c.autoCorrect));
    const std::vector<std::string> expected = {"", c.header, "", c.line};
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(d->ErrorCount, 3);
    EXPECT_EQ(d->WarningCount, 0);
    for (std::int32_t i = 1; i <= d->ItemCount; ++i) EXPECT_EQ(d->CmlSigma[i][c.group], 7);
    for (std::int32_t r = 0; r <= d->ItemCount; ++r) EXPECT_EQ(d->WleKsi[r][c.group], 9);
}

// No item total gives these groups away: in the first case every item is solved by 3 of 5, and in
// the corrected case the zero totals have been raised. The scores themselves have to be examined.
// With one item, 0 and 1 are both extreme scores, so no data set can have an inner one.
INSTANTIATE_TEST_SUITE_P(
    Groups, CmlNoInnerScore,
    ::testing::Values(
        NoInnerCase{"ZeroAndPerfect", {"0000", "1111", "1111", "0000", "1111"}, 0, false,
                    "     > CML (total sample): n=5", "       *** ERROR: Every observation has a raw score of 0 or 4."},
        NoInnerCase{"OneItem", {"1", "0", "1"}, 0, false, "     > CML (total sample): n=3",
                    "       *** ERROR: Every observation has a raw score of 0 or 1."},
        // Corrected totals do not make a score inner.
        NoInnerCase{"AllZeroCorrected", {"000", "000", "000"}, 0, true, "     > CML (total sample): n=3",
                    "       *** ERROR: Every observation has a raw score of 0 or 3."},
        NoInnerCase{"SplitGroup", {"111", "000", "110", "100", "010"}, 1, true, "     > CML (split group 1): n=2",
                    "       *** ERROR: Every observation has a raw score of 0 or 3."}),
    [](const auto& p) { return std::string(p.param.name); });

// A slot without inner scores has no item information: no standard error, no fault.
TEST_F(Cml, ItemStandardErrorWithoutInformationIsMissing)
{
    LoadRows({"0000", "1111", "1111", "0000", "1111"});
    // Called directly because EstimateCML would refuse these rows. The marginals supply the score
    // counts that ComputeInformation weights with, so they have to come first; difficulties and
    // abilities are set by hand.
    ASSERT_TRUE(ComputeMarginals(*d, 0));
    for (std::int32_t i = 1; i <= 4; ++i) d->CmlSigma[i][0] = 0;
    for (std::int32_t r = 1; r <= 3; ++r) d->CmlKsi[r][0] = r - 2;
    ComputeInformation(*d, 0);
    for (std::int32_t i = 1; i <= 4; ++i) {
        // The counts of scores 1 to 3 are all 0, so the weighted sum is exactly 0 and 1 / sqrt(0)
        // must not be formed.
        EXPECT_EQ(d->CmlItemInformation[i][0], 0.0L);
        EXPECT_EQ(d->CmlSigmaSE[i][0], MissingValue);
    }
    // The person side does not use the counts. For score 2 the ability is 0, each p is 0.5 and the
    // information is 4 * 0.25 = 1, which gives a standard error of 1.
    for (std::int32_t r = 1; r <= 3; ++r) EXPECT_GT(d->CmlKsiSE[r][0], 0.0L);
}

}  // namespace
