/*
 * Runs the two UML estimators, EstimateUMLSigma and EstimateUMLEps, on small 0/1 response matrices
 * and checks the estimates, the listing and the trace log they leave behind. A test loads rows
 * into the shared record d, sets its criterion, pass limit and trace flags, calls Run, then takes
 * the results out through Written. Correctness is judged in two ways: against constants from a
 * separate Newton-Raphson solution, and by putting the estimates back into the estimating
 * equations. Listing and trace texts are compared character by character, so blanks and field
 * widths count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rasch_fixture.h"
#include "rm_format.h"
#include "rm_uml.h"

using namespace kv;
using kv::testing::FixtureRows;
using kv::testing::RecordFixture;
using kv::testing::WithRows;
using kv::testing::SimulatedRows;

namespace {

// Joint estimates of the fixture data by Newton-Raphson on the likelihood equations
// (oracles/uml_newton.R): difficulties of items 1..6, person parameters of scores 1..5, and the
// joint log-likelihood of the observations with an inner score at that solution.
const long double NewtonSigma[6] = {-1.952910275340387L, -0.896346849502192L, -0.543135009292428L,
                                    0.078201129233483L,  0.729820144611656L,  2.584370860289867L};
// The element for score r is at index r - 1. Scores 0 and 6 have no entry because the likelihood
// equations have no finite person parameter for them.
const long double NewtonKsi[5] = {-2.148722093149722L, -1.014567016045051L, -0.086970582631092L,
                                  0.893823134811903L,  2.213402438848084L};
const long double NewtonLogL = -219.738093029787L;

// Selects both the estimator and the members it writes: Sigma goes with Uml1Sigma and Uml1Ksi, Eps
// with Uml2Sigma and Uml2Ksi.
enum class Variant { Sigma, Eps };

// The epsilon heading ends in a blank and the sigma heading does not. Both are compared exactly
// with the listing, so the blank must stay.
const char* UmlHeading(Variant v) { return v == Variant::Sigma ? "     > UML (Iterate sigma)" : "     > UML (Iterate epsilon) "; }

// These texts become parts of test names, where GoogleTest accepts only letters, digits and
// underscores.
std::string VariantName(Variant v) { return v == Variant::Sigma ? "Sigma" : "Eps"; }

// The rows without the observations that solved every item.
std::vector<std::string> WithoutPerfectScorers(const std::vector<std::string>& rows)
{
    std::vector<std::string> kept;
    // A row stays if it holds at least one '0', so rows of zeros only are kept. Only the rows with
    // every item solved go.
    for (const auto& row : rows)
        if (row.find('0') != std::string::npos) kept.push_back(row);
    return kept;
}

// The estimates a variant wrote, as plain vectors: sigma of items 1..k, ksi of scores 0..k.
struct Estimates {
    // The two vectors count differently: sigma[i] belongs to item i + 1, while ksi[r] belongs to
    // score r itself.
    std::vector<long double> sigma;
    std::vector<long double> ksi;
};

struct UmlBase : RecordFixture {
    void Run(Variant v, bool bias = false)
    {
        if (v == Variant::Sigma) EstimateUMLSigma(*d, bias);
        else EstimateUMLEps(*d, bias);
    }
    Estimates Written(Variant v) const
    {
        Estimates e;
        const int k = d->ItemCount;
        // The record numbers items from 1, so item i lands at index i - 1. Scores start at 0, so
        // ksi keeps its index and has k + 1 elements.
        for (int i = 1; i <= k; ++i) e.sigma.push_back(v == Variant::Sigma ? d->Uml1Sigma[i] : d->Uml2Sigma[i]);
        for (int r = 0; r <= k; ++r) e.ksi.push_back(v == Variant::Sigma ? d->Uml1Ksi[r] : d->Uml2Ksi[r]);
        return e;
    }
    // "Converged after n iterations." is the listing's last line; n, or -1 without it.
    int ConvergedPasses() const
    {
        // The line is matched as fixed text around a number. Taking the lengths of the head and of
        // " iterations." from the line length leaves the digits: two characters for "Converged
        // after 12 iterations." A run must have written to the listing first, since the last line
        // is read without a test for an empty listing.
        const std::string head = "           Converged after ";
        const std::string& last = lst.Lines().back();
        if (last.rfind(head, 0) != 0) return -1;
        return ParseInt(last.substr(head.size(), last.size() - head.size() - std::string(" iterations.").size()));
    }
};

// Largest residual of the person equations (r = sum over items of P) and of the item equations
// (total of the observations with inner scores = sum over scores of n(r) P), counted from rows.
long double LargestResidual(const std::vector<std::string>& rows, const Estimates& e)
{
    // The item count comes from the first row, so there must be at least one row and the rows must
    // be equally long.
    const int k = static_cast<int>(rows[0].size());
    std::vector<int> n(static_cast<std::size_t>(k + 1), 0);
    std::vector<int> s(static_cast<std::size_t>(k), 0);
    for (const auto& row : rows) {
        int r = 0;
        for (char c : row) r += c == '1';
        // Scores 0 and k are left out of both n and s. Their person parameters are the missing
        // marker, and an item total that counted them could not be matched by the sum over the
        // inner scores.
        if (r == 0 || r == k) continue;
        ++n[static_cast<std::size_t>(r)];
        for (int i = 0; i < k; ++i) s[static_cast<std::size_t>(i)] += row[static_cast<std::size_t>(i)] == '1';
    }
    // Rasch probability that a person with score r solves the item at 0-based index i. It depends
    // only on ksi - sigma: equal values give 0.5, and a ksi larger by ln 2 gives 2/3.
    auto p = [&e](int r, int i) {
        return 1.0L / (1.0L + std::exp(e.sigma[static_cast<std::size_t>(i)] - e.ksi[static_cast<std::size_t>(r)]));
    };
    long double worst = 0;
    // The person equation does not involve n(r), so it is checked even for a score that nobody in
    // the data reached.
    for (int r = 1; r <= k - 1; ++r) {
        long double sum = 0;
        for (int i = 0; i < k; ++i) sum += p(r, i);
        worst = std::max(worst, std::fabs(sum - r));
    }
    for (int i = 0; i < k; ++i) {
        long double sum = 0;
        for (int r = 1; r <= k - 1; ++r) sum += n[static_cast<std::size_t>(r)] * p(r, i);
        worst = std::max(worst, std::fabs(sum - s[static_cast<std::size_t>(i)]));
    }
    return worst;
}

long double Sum(const std::vector<long double>& v)
{
    long double s = 0;
    for (long double x : v) s += x;
    return s;
}

// ---- the solution --------------------------------------------------------------------------------

struct DataCase {
    const char* name;
    std::vector<std::string> rows;
};

const std::vector<DataCase>& DataCases()
{
    // Built once, on the first call; the tests refer to the cases by index, so their order
    // matters. TwoItems can be solved by hand: its only inner score is 1, reached by six rows,
    // four solving item 1 and two solving item 2. The probabilities are 2/3 and 1/3, which gives
    // difficulties of -ln 2 and +ln 2 and a person parameter of 0.
    static const std::vector<DataCase> cases = {
        {"Fixture", FixtureRows()},
        {"TenItems", WithoutPerfectScorers(SimulatedRows(10, 300, 20261212u))},
        {"TwoItems", {"10", "01", "10", "00", "10", "01", "10"}},
    };
    return cases;
}

// The parameter is a variant and an index into DataCases, so one test body covers every pairing of
// the two.
struct UmlSolution : UmlBase, ::testing::WithParamInterface<std::tuple<Variant, int>> {};

TEST_P(UmlSolution, BothEstimatingEquationsHoldAndTheDifficultiesSumToZero)
{
    const auto [variant, index] = GetParam();
    const DataCase& data = DataCases()[static_cast<std::size_t>(index)];
    Load(data.rows);
    // The criterion is far tighter than the tolerances below, because stopping on small changes
    // between passes says less than the distance to the solution. The pass limit is raised to
    // leave room for it.
    d->ConvergenceCriterion = 1e-13L;
    d->MaxIterations = 5000;
    Run(variant);

    const Estimates e = Written(variant);
    EXPECT_LT(LargestResidual(data.rows, e), 1e-9L);
    // The residuals cannot show this: adding one constant to every sigma and ksi leaves each
    // probability unchanged. The zero sum is what fixes the origin of the scale.
    EXPECT_NEAR(Sum(e.sigma), 0.0L, 1e-12L);
    // Persons are ordered by their scores; the extreme scores keep the missing marker.
    for (std::size_t r = 1; r + 2 < e.ksi.size(); ++r) EXPECT_LT(e.ksi[r], e.ksi[r + 1]) << r;
    EXPECT_EQ(e.ksi.front(), MissingValue);
    EXPECT_EQ(e.ksi.back(), MissingValue);

    const auto& lines = lst.Lines();
    // The count is asserted, not just expected, because the next lines index the listing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], UmlHeading(variant));
    EXPECT_GT(ConvergedPasses(), 0);
    EXPECT_EQ(d->ErrorCount, 0);
    EXPECT_EQ(d->WarningCount, 0);
    EXPECT_TRUE(log.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Data, UmlSolution,
                         ::testing::Combine(::testing::Values(Variant::Sigma, Variant::Eps), ::testing::Values(0, 1, 2)),
                         [](const auto& p) {
                             // Gives names such as SigmaFixture or EpsTwoItems. The indices 0, 1
                             // and 2 above have to stay within DataCases.
                             return VariantName(std::get<0>(p.param)) +
                                    DataCases()[static_cast<std::size_t>(std::get<1>(p.param))].name;
                         });

struct UmlVariant : UmlBase, ::testing::WithParamInterface<Variant> {};

TEST_P(UmlVariant, EqualsTheNewtonSolutionOfTheFixture)
{
    Load(FixtureRows());
    d->ConvergenceCriterion = 1e-13L;
    d->MaxIterations = 5000;
    Run(GetParam());
    const Estimates e = Written(GetParam());
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(e.sigma[static_cast<std::size_t>(i)], NewtonSigma[i], 1e-10L) << "item " << i + 1;
    for (int r = 1; r <= 5; ++r) EXPECT_NEAR(e.ksi[static_cast<std::size_t>(r)], NewtonKsi[r - 1], 1e-10L) << "score " << r;
}

TEST_P(UmlVariant, BiasCorrectionScalesEveryWrittenValueByKMinusOneOverK)
{
    struct Case {
        std::vector<std::string> rows;
        long double factor;
    };
    // The factor is (k - 1) / k: ten items give 0.9 and the six items of the fixture give 5/6.
    const std::vector<Case> cases = {{SimulatedRows(10, 300, 7u), 0.9L}, {FixtureRows(), 5.0L / 6.0L}};
    for (const Case& c : cases) {
        Load(c.rows);
        const int k = d->ItemCount;
        Run(GetParam(), false);
        const Estimates plain = Written(GetParam());
        // Written has already copied the plain estimates, so clearing and reloading the record
        // does not touch them.
        ClearAnalysisResults(*d);
        Load(c.rows);
        Run(GetParam(), true);
        const Estimates corrected = Written(GetParam());
        for (int i = 0; i < k; ++i) {
            const long double a = plain.sigma[static_cast<std::size_t>(i)];
            // The estimate is the divisor of the ratio below. One close to zero would magnify
            // rounding error and make the comparison meaningless.
            ASSERT_GT(std::fabs(a), 0.01L);
            EXPECT_NEAR(corrected.sigma[static_cast<std::size_t>(i)] / a, c.factor, 1e-18L) << "k " << k << " item " << i + 1;
        }
        for (int r = 1; r <= k - 1; ++r) {
            const long double a = plain.ksi[static_cast<std::size_t>(r)];
            ASSERT_GT(std::fabs(a), 0.01L);
            EXPECT_NEAR(corrected.ksi[static_cast<std::size_t>(r)] / a, c.factor, 1e-18L) << "k " << k << " score " << r;
        }
        // The correction must pass over the extreme scores. A scaled marker would no longer equal
        // MissingValue.
        EXPECT_EQ(corrected.ksi[0], MissingValue);
        EXPECT_EQ(corrected.ksi[static_cast<std::size_t>(k)], MissingValue);
    }
}

TEST_P(UmlVariant, NoPassLeavesEveryValueAtZeroAndReportsTheFailure)
{
    Load(FixtureRows());
    // With a limit of 0 the zero start is what gets written. Both trace flags and the bias
    // correction are switched on to show that they add no line and change no value.
    d->MaxIterations = 0;
    d->TraceItems = true;
    d->TracePersons = true;
    Run(GetParam(), true);
    EXPECT_EQ(lst.Lines(), (std::vector<std::string>{"", UmlHeading(GetParam()), "           Failed to converge within 0 iterations."}));
    EXPECT_TRUE(log.Lines().empty());
    const Estimates e = Written(GetParam());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(e.sigma[static_cast<std::size_t>(i)], 0.0L) << i + 1;
        // -0 compares equal to 0, so the check above would let it pass. Negating ln 1 gives -0,
        // while subtracting it from 0, as NegLn does, gives +0.
        EXPECT_FALSE(std::signbit(e.sigma[static_cast<std::size_t>(i)])) << i + 1;
    }
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(e.ksi[static_cast<std::size_t>(r)], 0.0L) << r;
    EXPECT_EQ(d->ErrorCount, 0);
}

TEST_P(UmlVariant, ConvergenceOnTheLastAllowedPassCountsAsConverged)
{
    Load(FixtureRows());
    d->TraceItems = true;
    // The first limit at which the iteration stops on its own criterion in its last pass.
    int limit = 0;
    // Limits are tried upwards, so the first match is the exact number of passes needed. If that
    // is 12, limits 1 to 11 fail and 12 succeeds. Both outputs are cleared for each try so that
    // the log holds only the lines of the latest run when they are counted.
    for (int l = 1; l <= 400 && limit == 0; ++l) {
        lst.Clear();
        log.Clear();
        d->MaxIterations = l;
        Run(GetParam());
        if (ConvergedPasses() == l) limit = l;
    }
    // Catches a search that found nothing up to 400, where limit is still 0, and ensures that
    // limit - 1 still allows a pass.
    ASSERT_GT(limit, 1);
    EXPECT_EQ(lst.Lines().back(), "           Converged after " + IntText(limit) + " iterations.");
    EXPECT_EQ(log.Lines().size(), static_cast<std::size_t>(limit));

    lst.Clear();
    log.Clear();
    // One pass fewer must fail although the record already holds converged estimates from the run
    // before. This holds only if a run starts afresh and does not continue from the written
    // values.
    d->MaxIterations = limit - 1;
    Run(GetParam());
    EXPECT_EQ(lst.Lines().back(), "           Failed to converge within " + IntText(limit - 1) + " iterations.");
    EXPECT_EQ(log.Lines().size(), static_cast<std::size_t>(limit - 1));
    EXPECT_EQ(d->ErrorCount, 0);
    EXPECT_EQ(d->WarningCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Variants, UmlVariant, ::testing::Values(Variant::Sigma, Variant::Eps),
                         [](const auto& p) { return VariantName(p.param); });

// ---- perfect scorers -------------------------------------------------------------------------------

using Uml_ = UmlBase;

TEST_F(Uml_, PerfectScorersLeaveTheEpsilonVariantAtTheSolutionAndMoveTheSigmaVariant)
{
    Load(WithRows(FixtureRows(), "111111", 4));
    d->ConvergenceCriterion = 1e-13L;
    d->MaxIterations = 5000;
    // Both variants run on the same loaded data. They write to separate members, so the second run
    // does not overwrite the first.
    EstimateUMLEps(*d, false);
    EstimateUMLSigma(*d, false);
    const Estimates eps = Written(Variant::Eps);
    const Estimates sig = Written(Variant::Sigma);
    // The epsilon variant removes them from the item totals: the solution of the fixture.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(eps.sigma[static_cast<std::size_t>(i)], NewtonSigma[i], 1e-10L) << i + 1;
    for (int r = 1; r <= 5; ++r) EXPECT_NEAR(eps.ksi[static_cast<std::size_t>(r)], NewtonKsi[r - 1], 1e-10L) << r;
    EXPECT_NEAR(Sum(eps.sigma), 0.0L, 1e-12L);
    // The sigma variant keeps them in the totals, which the inner scores cannot reproduce.
    EXPECT_GT(std::fabs(Sum(sig.sigma)), 0.1L);
    // Four perfect scorers add 4 to each of the six item totals, 24 in all, while the person
    // equations tie the expected totals to the inner scores alone. The iteration therefore settles
    // away from the Newton solution.
    EXPECT_GT(std::fabs(sig.sigma[0] - NewtonSigma[0]), 0.01L);
    EXPECT_EQ(d->ErrorCount, 0);
}

TEST_F(Uml_, BothVariantsAgreeWithoutPerfectScorers)
{
    // Without perfect scorers there is nothing for the epsilon variant to take out of the item
    // totals, so both variants solve the same equations.
    const auto rows = WithoutPerfectScorers(SimulatedRows(10, 300, 99u));
    Load(rows);
    d->ConvergenceCriterion = 1e-13L;
    d->MaxIterations = 5000;
    EstimateUMLSigma(*d, false);
    EstimateUMLEps(*d, false);
    const Estimates sig = Written(Variant::Sigma);
    const Estimates eps = Written(Variant::Eps);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(sig.sigma[static_cast<std::size_t>(i)], eps.sigma[static_cast<std::size_t>(i)], 1e-10L) << i + 1;
    for (int r = 1; r <= 9; ++r) EXPECT_NEAR(sig.ksi[static_cast<std::size_t>(r)], eps.ksi[static_cast<std::size_t>(r)], 1e-10L) << r;
}

// ---- aborts ------------------------------------------------------------------------------------------

struct AbortCase {
    const char* name;
    Variant variant;
    std::vector<std::string> rows;
    std::vector<std::string> lines;  // after the heading
};

// The case table copies this string when it is first built, so the definition stays above it.
const std::string Aborted = "                  Estimation aborted.";

const std::vector<AbortCase>& AbortCases()
{
    // The sigma variant writes two blanks before "Item" in its perfect-score message, the epsilon
    // variant one. In ZeroFrequencyFirst item 1 is solved by all four rows, yet item 3, which
    // nobody solved, is reported. In the NoInnerScore cases each item is solved by two of three
    // rows, so neither item check applies and the score check is reached. EasinessZero expects no
    // "Estimation aborted." line.
    static const std::vector<AbortCase> cases = {
        {"ZeroFrequencySigma", Variant::Sigma, {"100", "101", "000", "101"},
         {"       *** ERROR: Zero frequency for Item I2: item 2 (item no.   2).", Aborted}},
        {"ZeroFrequencyEps", Variant::Eps, {"100", "101", "000", "101"},
         {"       *** ERROR: Zero frequency for Item I2: item 2 (item no.   2).", Aborted}},
        {"PerfectScoreSigma", Variant::Sigma, {"110", "111", "011", "111"},
         {"       *** ERROR: Perfect score for  Item I2: item 2 (item no.   2).", Aborted}},
        {"PerfectScoreEps", Variant::Eps, {"110", "111", "011", "111"},
         {"       *** ERROR: Perfect score for Item I2: item 2 (item no.   2).", Aborted}},
        // Only the first item with zero frequency is named, before any perfect score.
        {"ZeroFrequencyFirst", Variant::Sigma, {"1100", "1100", "1000", "1101"},
         {"       *** ERROR: Zero frequency for Item I3: item 3 (item no.   3).", Aborted}},
        {"NoInnerScoreSigma", Variant::Sigma, {"111", "000", "111"},
         {"       *** ERROR: Every observation has a raw score of 0 or 3.", Aborted}},
        {"NoInnerScoreEps", Variant::Eps, {"111", "000", "111"},
         {"       *** ERROR: Every observation has a raw score of 0 or 3.", Aborted}},
        {"SingleItem", Variant::Eps, {"1", "0", "1"}, {"       *** ERROR: Every observation has a raw score of 0 or 1.", Aborted}},
        // Item 3 is solved by the perfect scorer only: nothing is left of its total.
        {"EasinessZero", Variant::Eps, {"110", "100", "010", "111", "000", "110"},
         {"       *** ERROR: Epsilon(3) not > 0:   0.000000"}},
    };
    return cases;
}

struct UmlAbort : UmlBase, ::testing::WithParamInterface<AbortCase> {};

TEST_P(UmlAbort, WritesTheErrorCountsItAndLeavesEveryResultMissing)
{
    const AbortCase& c = GetParam();
    Load(c.rows);
    d->TraceItems = true;
    d->TracePersons = true;
    // Starting at 2 tells an increment from an assignment: the count has to become 3, not 1.
    d->ErrorCount = 2;
    Run(c.variant, true);
    std::vector<std::string> want = {"", UmlHeading(c.variant)};
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(lst.Lines(), want);
    EXPECT_EQ(d->ErrorCount, 3);
    EXPECT_EQ(d->WarningCount, 0);
    // The trace flags are on, so an empty log shows that the run ended before it wrote a trace
    // line.
    EXPECT_TRUE(log.Lines().empty());
    const Estimates e = Written(c.variant);
    for (long double x : e.sigma) EXPECT_EQ(x, MissingValue);
    for (long double x : e.ksi) EXPECT_EQ(x, MissingValue);
}

INSTANTIATE_TEST_SUITE_P(Cases, UmlAbort, ::testing::ValuesIn(AbortCases()), [](const auto& p) { return std::string(p.param.name); });

// ---- traces ------------------------------------------------------------------------------------------

// Fields of a trace line: the text before ":   LogL=", the log-likelihood, and the text after it.
struct TraceLine {
    std::string head;
    long double logL;
    std::string rest;
};

TraceLine SplitTrace(const std::string& line, int logLWidth)
{
    const std::string mark = ":   LogL=";
    const std::size_t at = line.find(mark);
    EXPECT_NE(at, std::string::npos) << line;
    // The expectation above records a failure but does not return, and ASSERT macros cannot be
    // used in a function that returns a value. Leaving here avoids computing a position from npos.
    if (at == std::string::npos) return {line, 0, ""};
    const std::size_t from = at + mark.size();
    return {line.substr(0, at), ParseFloat(line.substr(from, static_cast<std::size_t>(logLWidth))),
            line.substr(from + static_cast<std::size_t>(logLWidth))};
}

// The first pass of the sigma variant from the zero start has a closed form: with every sigma 0,
// ksi(r) = ln(2r / k); the item step then gives every item the same T = sum of n(r) 2r / (k + 2r)
// and sigma(i) = ln(T / s(i)).
TEST_F(Uml_, FirstSigmaTraceLineShowsTheClosedFormOfPassOneAndItsDifferencesToMinusOne)
{
    const std::vector<std::string> rows = {"100", "110", "010", "011", "111", "000", "101", "100"};
    // s = (5, 4, 3); n(1) = 3, n(2) = 3 among the inner scores.
    const int k = 3;
    // These totals include the row "111", because the sigma variant keeps perfect scorers in them,
    // while n(1) and n(2) leave it out.
    const int s[3] = {5, 4, 3};
    // With sigma 0 and exp(ksi) = 2r/k, the probability is 2r / (k + 2r): 2/5 for score 1 and 4/7
    // for score 2. T is then 1.2 + 1.714 = 2.914, and the difficulties are about -0.540, -0.317
    // and -0.029. They do not sum to zero, so the trace of this pass shows them uncentred.
    const long double t = 3 * 2.0L / (k + 2) + 3 * 4.0L / (k + 4);
    long double sigma[3];
    for (int i = 0; i < 3; ++i) sigma[i] = std::log(t / s[i]);
    const long double ksi[2] = {std::log(2.0L / 3), std::log(4.0L / 3)};
    // Joint log-likelihood of the six observations with score 1 or 2.
    long double logL = 0;
    for (const auto& row : rows) {
        int r = 0;
        for (char c : row) r += c == '1';
        if (r == 0 || r == k) continue;
        for (int i = 0; i < k; ++i) {
            // A solved item adds eta - ln(1 + exp(eta)), the logarithm of P; an unsolved one adds
            // only the second term, the logarithm of 1 - P.
            const long double eta = ksi[r - 1] - sigma[i];
            logL += (row[static_cast<std::size_t>(i)] == '1' ? eta : 0.0L) - std::log(1 + std::exp(eta));
        }
    }
    std::string rest = "    | Sigma: ";
    // The value in brackets is the change since the previous pass, and the first pass is compared
    // with -1. The first item shows -0.540 with a change of 0.46019.
    for (long double x : sigma) rest += FormatExt(x, 7, 3) + " (" + FormatExt(x + 1, 8, 5) + ")  ";
    rest += "    | Ksi: ";
    for (long double x : ksi) rest += FormatExt(x, 7, 3) + " (" + FormatExt(x + 1, 8, 5) + ")  ";

    struct Case {
        int limit;
        const char* head;
    };
    // The pass number is padded to the number of digits in the limit: one place for 5, three for
    // 750 and five for 10000.
    for (const Case& c : {Case{5, "       UML 1"}, Case{750, "       UML   1"}, Case{10000, "       UML     1"}}) {
        Load(rows);
        log.Clear();
        d->MaxIterations = c.limit;
        d->TraceItems = true;
        d->TracePersons = true;
        EstimateUMLSigma(*d, false);
        ASSERT_GE(log.Lines().size(), 2u);
        const TraceLine first = SplitTrace(log.Lines()[0], 20);
        EXPECT_EQ(first.head, c.head);
        EXPECT_NEAR(first.logL, logL, 1e-14L);
        EXPECT_EQ(first.rest, rest);
        EXPECT_EQ(log.Lines()[1].substr(0, first.head.size()), std::string(c.head).replace(first.head.size() - 1, 1, "2"));
    }
}

struct UmlTrace : UmlBase, ::testing::WithParamInterface<Variant> {};

TEST_P(UmlTrace, LastLineShowsTheWrittenEstimatesAndTheirJointLogLikelihood)
{
    const Variant v = GetParam();
    Load(FixtureRows());
    d->ConvergenceCriterion = 1e-13L;
    d->MaxIterations = 5000;
    d->TraceItems = true;
    d->TracePersons = true;
    Run(v);
    const int passes = ConvergedPasses();
    // Without convergence passes is -1, which becomes a huge size here and fails the assertion.
    ASSERT_EQ(log.Lines().size(), static_cast<std::size_t>(passes));
    const Estimates e = Written(v);

    std::string rest;
    if (v == Variant::Sigma) {
        // The last pass moved nothing beyond the criterion: every difference prints as zero.
        rest = "    | Sigma: ";
        for (long double x : e.sigma) rest += FormatExt(x, 7, 3) + " (" + FormatExt(0.0L, 8, 5) + ")  ";
        rest += "    | Ksi: ";
        for (int r = 1; r <= 5; ++r) rest += FormatExt(e.ksi[static_cast<std::size_t>(r)], 7, 3) + " (" + FormatExt(0.0L, 8, 5) + ")  ";
    } else {
        rest = "   |  Eps: ";
        // This variant traces easiness, exp(-sigma), and exp(ksi), without changes. Item 6 of the
        // fixture, with a difficulty of 2.584, shows as 0.075.
        for (long double x : e.sigma) rest += FormatExt(std::exp(-x), 7, 3);
        rest += "   |  Theta: ";
        for (int r = 1; r <= 5; ++r) rest += FormatExt(std::exp(e.ksi[static_cast<std::size_t>(r)]), 7, 3);
    }
    // A change such as -1e-14 prints as -0.00000. The loop below turns it into a plain zero of the
    // same width, so the text can be compared exactly.
    TraceLine last = SplitTrace(log.Lines().back(), 20);
    // A difference below the criterion may keep its sign.
    for (std::size_t at; (at = last.rest.find("(-0.00000)")) != std::string::npos;) last.rest.replace(at, 10, "( 0.00000)");
    const std::string head = v == Variant::Sigma ? "       UML " + PadLeft(IntText(passes), 4) : "       UML" + FormatInt(5, passes);
    EXPECT_EQ(last.head, head);
    EXPECT_NEAR(last.logL, NewtonLogL, 1e-9L);
    EXPECT_EQ(last.rest, rest);
    // Decimals of the log-likelihood: 15 in the sigma variant, 12 in the epsilon variant.
    const std::string logLText = log.Lines().back().substr(head.size() + 9, 20);
    // The field is 20 characters wide and starts 9 after the head, the length of ":   LogL=". For
    // -219.738..., 15 decimals put the point at index 4, and 12 decimals put it at index 7 behind
    // three blanks.
    EXPECT_EQ(logLText.size() - logLText.find('.') - 1, v == Variant::Sigma ? 15u : 12u) << logLText;
}

TEST_P(UmlTrace, EachFlagWritesItsOwnPartAndNeitherWritesNothing)
{
    struct Case {
        bool items, persons;
        bool hasItems, hasPersons;
    };
    const Variant v = GetParam();
    // The marks differ between the variants in their blanks as well as their words, so each is
    // searched for in its own form.
    const std::string itemMark = v == Variant::Sigma ? "| Sigma: " : "|  Eps: ";
    const std::string personMark = v == Variant::Sigma ? "| Ksi: " : "|  Theta: ";
    for (const Case& c : {Case{true, false, true, false}, Case{false, true, false, true}, Case{false, false, false, false}}) {
        Load(FixtureRows());
        // The line count below must cover this case alone, so what earlier cases left in the
        // outputs is removed before the run.
        lst.Clear();
        log.Clear();
        d->TraceItems = c.items;
        d->TracePersons = c.persons;
        Run(v);
        const int passes = ConvergedPasses();
        ASSERT_GT(passes, 0);
        // With both flags off there is no trace line at all, not even one with just the
        // log-likelihood.
        if (!c.items && !c.persons) {
            EXPECT_TRUE(log.Lines().empty());
            continue;
        }
        ASSERT_EQ(log.Lines().size(), static_cast<std::size_t>(passes));
        for (const std::string& line : log.Lines()) {
            EXPECT_EQ(line.find(itemMark) != std::string::npos, c.hasItems) << line;
            EXPECT_EQ(line.find(personMark) != std::string::npos, c.hasPersons) << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, UmlTrace, ::testing::Values(Variant::Sigma, Variant::Eps),
                         [](const auto& p) { return VariantName(p.param); });

}  // namespace
