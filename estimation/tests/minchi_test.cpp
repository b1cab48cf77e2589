/*
 * Checks EstimateMINCHI, which finds item difficulties that minimise a chi-square sum over item
 * pairs, along with a person parameter for each inner raw score. A test loads rows of answers into
 * the fixture's record d, sets limits and trace flags, runs the estimator and reads MinchiSigma
 * and MinchiKsi back. Headings, matrices and the outcome or error go to the pane lst, trace lines
 * to log. Expected values come from R's optim, from a first pass worked by hand, or from
 * Criterion, which evaluates the sum apart from the estimator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rasch_fixture.h"
#include "rm_format.h"
#include "rm_minchi.h"

using namespace kv;
using kv::testing::FixtureRows;
using kv::testing::RecordFixture;

namespace {

// oracles/minchi_optim.R: the minimiser of the chi-square criterion found by R's optim, the value
// of the criterion there, and the person parameters from those difficulties.
const long double kOptimSigma[6] = {-1.4793040390L, -0.7464240702L, -0.4094743585L,
                                    0.0894933897L,  0.5582598203L,  1.9874492577L};
// Holds scores 1 to 5. With six items the scores 0 and 6 get no estimate and are expected as
// MissingValue.
const long double kOptimKsi[5] = {-1.9517007440L, -0.8954113066L, -0.0467191776L, 0.8323253276L, 1.9848855701L};
const long double kOptimCriterion = 2.7255618027194708L;

// The criterion sum over i < j of (n_ij e_j - n_ji e_i)^2 / (T_ij e_i e_j) for the rows.
long double Criterion(const std::vector<std::string>& rows, const std::vector<long double>& sigma)
{
    const std::size_t k = sigma.size();
    long double f = 0;
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = i + 1; j < k; ++j) {
            long double nij = 0, nji = 0;
            for (const auto& row : rows) {
                if (row[i] == '1' && row[j] == '0') ++nij;
                if (row[i] == '0' && row[j] == '1') ++nji;
            }
            // A term depends on the ratio of the two easinesses alone, so adding a constant to all
            // difficulties leaves the sum unchanged. That the difficulties add up to zero
            // therefore needs a check of its own.
            const long double ei = std::exp(-sigma[i]), ej = std::exp(-sigma[j]);
            // A pair without discordant answers would give 0 / 0 and is left out. With n_ij = 3,
            // n_ji = 1 and both easinesses 1 the term is (3 - 1)^2 / 4 = 1.
            if (nij + nji > 0) f += std::pow(nij * ej - nji * ei, 2) / ((nij + nji) * ei * ej);
        }
    }
    return f;
}

// Item 1 becomes element 0, which matches the way Criterion indexes the characters of a row.
std::vector<long double> Sigma(const TRMData& d)
{
    std::vector<long double> s;
    for (int i = 1; i <= d.ItemCount; ++i) s.push_back(d.MinchiSigma[i]);
    return s;
}

const std::string kZeroFrequency = "        *** ERROR: zero frequency in x(ij)-matrix. Estimation aborted.";

using Minchi_ = RecordFixture;

// ---- estimates -------------------------------------------------------------------------------

TEST_F(Minchi_, EstimatesMinimiseTheChiSquareCriterion)
{
    Load(FixtureRows());
    // A tight criterion with a high pass limit brings the estimates close enough to the minimum
    // for the tolerances below.
    d->ConvergenceCriterion = 1e-13L;
    d->MaxIterations = 100000;
    EstimateMINCHI(*d, false, false);

    long double sum = 0;
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NEAR(d->MinchiSigma[i], kOptimSigma[i - 1], 2e-7L) << "item " << i;
        sum += d->MinchiSigma[i];
    }
    EXPECT_NEAR(sum, 0.0L, 1e-15L);
    for (int r = 1; r <= 5; ++r) EXPECT_NEAR(d->MinchiKsi[r], kOptimKsi[r - 1], 2e-7L) << "score " << r;
    EXPECT_EQ(d->MinchiKsi[0], MissingValue);
    EXPECT_EQ(d->MinchiKsi[6], MissingValue);

    // Our estimates reach the minimum that optim found, and moving any one difficulty raises it.
    const auto sigma = Sigma(*d);
    // Near the minimum the sum changes with the square of the distance, so its value can be held
    // to a tighter bound than the difficulties, while steps of 1e-4 still raise it visibly.
    const long double at = Criterion(FixtureRows(), sigma);
    EXPECT_NEAR(at, kOptimCriterion, 1e-12L);
    for (std::size_t i = 0; i < sigma.size(); ++i) {
        for (long double h : {-1e-4L, 1e-4L}) {
            auto moved = sigma;
            moved[i] += h;
            EXPECT_GT(Criterion(FixtureRows(), moved), at) << i << " " << static_cast<double>(h);
        }
    }

    ASSERT_EQ(lst.LineCount(), 3);
    EXPECT_EQ(lst.Line(0), "");
    EXPECT_EQ(lst.Line(1), "     > MINCHI");
    EXPECT_EQ(lst.Line(2).rfind("           Converged after ", 0), 0u) << lst.Line(2);
    EXPECT_EQ(d->ErrorCount, 0);
    EXPECT_EQ(log.LineCount(), 0);
}

TEST_F(Minchi_, AConvergedRunReportsItsPasses)
{
    Load(FixtureRows());
    EstimateMINCHI(*d, false, false);
    const std::string line = lst.Line(2);
    const std::string head = "           Converged after ";
    ASSERT_EQ(line.rfind(head, 0), 0u) << line;
    // Cuts the number out between the fixed head and the closing words, so the test does not
    // depend on a particular pass count. It must exceed 1 to leave a pass for the shorter run.
    const std::int32_t passes = ParseInt(line.substr(head.size(), line.size() - head.size() - std::string(" iterations.").size()));
    ASSERT_GT(passes, 1);

    // Exactly that many passes also converge; one fewer reports the items still moving.
    auto again = [&](std::int32_t limit) {
        lst.Clear();
        d->MaxIterations = limit;
        EstimateMINCHI(*d, false, false);
        return lst.Line(2);
    };
    EXPECT_EQ(again(passes), line);
    const std::string failed = again(passes - 1);
    EXPECT_NE(failed.find(" items failed to converge within " + FormatInt(0, passes - 1) + " iterations."), std::string::npos)
        << failed;
}

TEST_F(Minchi_, TwoItemsByHand)
{
    // n(12) = 3, n(21) = 1: the first pass gives eps = (3, 1/3), the person pass t = 1 / (3/4 + 1/4).
    Load({"10", "10", "10", "01", "11", "00"});
    // One pass can be followed by hand: the weights n^2 / (n(12) + n(21)) are 9/4 and 1/4, so eps
    // is sqrt(9) = 3 and sqrt(1/9) = 1/3. The brackets in the trace show the change from the
    // starting value 1.
    d->MaxIterations = 1;
    d->TraceItems = true;
    d->TracePersons = true;
    EstimateMINCHI(*d, false, false);
    EXPECT_EQ(lst.Line(2), "           2 items failed to converge within 1 iterations.");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "       MINCHI    1:    EPS:   3.000 ( 2.00000)    0.333 (-0.66667)  ",
                               "       MINCHI    1:    THETA:   1.000 ( 0.00000)  ",
                           }));
    // A difficulty is minus the logarithm of the easiness; the person value t = 1 gives ln(1) = 0
    // exactly.
    EXPECT_NEAR(d->MinchiSigma[1], -std::log(3.0L), 1e-18L);
    EXPECT_NEAR(d->MinchiSigma[2], std::log(3.0L), 1e-18L);
    EXPECT_EQ(d->MinchiKsi[1], 0.0L);
}

TEST_F(Minchi_, APairWithoutDiscordantAnswersDropsOut)
{
    // Items 1 and 2 are answered alike by everyone: n(12) = n(21) = 0.
    Load({"1100", "0011", "1110", "0001", "1101", "0010", "0001", "1100", "1110", "0011", "1111", "0000"});
    // For this pair the weight would be 0 / 0, and a NaN would spread through the sums to the
    // other estimates. The finiteness checks below would show it.
    EstimateMINCHI(*d, false, false);
    EXPECT_EQ(d->ErrorCount, 0);
    EXPECT_EQ(lst.LineCount(), 3);
    // Items 1 and 2 are interchangeable, so they get the same difficulty.
    EXPECT_EQ(d->MinchiSigma[1], d->MinchiSigma[2]);
    long double sum = 0;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(std::isfinite(d->MinchiSigma[i])) << i;
        sum += d->MinchiSigma[i];
    }
    EXPECT_NEAR(sum, 0.0L, 1e-15L);
    for (int r = 1; r <= 3; ++r) EXPECT_TRUE(std::isfinite(d->MinchiKsi[r])) << r;
}

// ---- failures --------------------------------------------------------------------------------

struct FailureCase {
    // Becomes part of the test's name, so it must do without spaces and punctuation.
    const char* name;
    std::vector<std::string> rows;
    std::string line;
};

class MinchiFailure_ : public RecordFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MinchiFailure_, WritesOneErrorAndNoResults)
{
    Load(GetParam().rows);
    // Starting from 4 shows that the error count is raised by one and not set to 1.
    d->ErrorCount = 4;
    EstimateMINCHI(*d, false, false);
    EXPECT_EQ(lst.Lines(), (std::vector<std::string>{"", "     > MINCHI", GetParam().line}));
    EXPECT_EQ(d->ErrorCount, 5);
    // All 50 item cells and 51 score cells are checked, not just those in use, so no partial
    // estimate may remain.
    for (int i = 1; i <= 50; ++i) EXPECT_EQ(d->MinchiSigma[i], MissingValue) << i;
    for (int r = 0; r <= 50; ++r) EXPECT_EQ(d->MinchiKsi[r], MissingValue) << r;
}

// With a single item the sum over pairs is empty, so B(1) = 0 leads to the same message as an item
// solved by everyone.
INSTANTIATE_TEST_SUITE_P(
    Cases, MinchiFailure_,
    ::testing::Values(
        // Item 2 solved by everyone: nobody failed it while solving another, B(2) = 0.
        FailureCase{"SolvedByAll", {"110", "011", "111", "010"}, kZeroFrequency},
        // Item 3 solved by nobody: A(3) = 0, its easiness would be 0.
        FailureCase{"SolvedByNone",
                    {"100", "010", "110", "000"},
                    "       *** ERROR: ln(0) encountered (item 3). Estimation aborted."},
        // One item: no pair at all.
        FailureCase{"SingleItem", {"1", "0", "1"}, kZeroFrequency}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Minchi_, TraceLinesBeforeAnErrorStay)
{
    // The error comes in the first pass, before any trace line.
    Load({"110", "011", "111", "010"});
    d->TraceItems = true;
    d->TracePersons = true;
    EstimateMINCHI(*d, false, false);
    EXPECT_EQ(log.LineCount(), 0);
    EXPECT_EQ(d->ErrorCount, 1);
}

TEST_F(Minchi_, NoPassesReportEveryItemAsUnconverged)
{
    Load(FixtureRows());
    // Without a pass the easinesses and person values keep their start of 1, whose logarithm is 0.
    // These zeros are stored as results, and missing convergence does not count as an error.
    d->MaxIterations = 0;
    d->TraceItems = true;
    d->TracePersons = true;
    EstimateMINCHI(*d, false, false);
    EXPECT_EQ(lst.Line(2), "           6 items failed to converge within 0 iterations.");
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(d->MinchiSigma[i], 0.0L) << i;
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(d->MinchiKsi[r], 0.0L) << r;
    EXPECT_EQ(log.LineCount(), 0);
    EXPECT_EQ(d->ErrorCount, 0);
}

// ---- listings --------------------------------------------------------------------------------

// n(12) = 2, n(21) = 1, n(13) = 2, n(31) = 1, n(23) = 2, n(32) = 2.
const std::vector<std::string> kSmall = {"100", "101", "110", "010", "001", "111", "000"};

// Row i+ and column j- count the persons who solved i and failed j: 100 and 101 make the 2 in row
// 1+, column 2-.
const std::vector<std::string> kNijLines = {
    "",
    "            Nij   1-   2-   3-",
    "            --- ---- ---- ----",
    "             1+    -    2    2",
    "             2+    1    -    2",
    "             3+    1    2    -",
    "            --- ---- ---- ----",
};

// Each cell is n(ij)^2 / (n(ij) + n(ji)): items 1 and 2 give 4 / 3 = 1.33 and 1 / 3 = 0.33, items
// 2 and 3 give 4 / 4 = 1.00. This block closes with a blank line, the count matrix does not.
const std::vector<std::string> kXijLines = {
    "",
    "            Xij       1-       2-       3-",
    "            --- -------- -------- --------",
    "             1+        -     1.33     1.33",
    "             2+     0.33        -     1.00",
    "             3+     0.33     1.00        -",
    "            --- -------- -------- --------",
    "",
};

std::vector<std::string> MatrixPart(const MemoryTextPane& pane)
{
    // Heading (two lines), then the matrices, then the convergence line.
    const auto lines = pane.Lines();
    return std::vector<std::string>(lines.begin() + 2, lines.end() - 1);
}

TEST_F(Minchi_, ListsTheCountMatrixAlone)
{
    Load(kSmall);
    EstimateMINCHI(*d, true, false);
    EXPECT_EQ(MatrixPart(lst), kNijLines);
}

TEST_F(Minchi_, ListsTheWeightMatrixAlone)
{
    Load(kSmall);
    EstimateMINCHI(*d, false, true);
    EXPECT_EQ(MatrixPart(lst), kXijLines);
}

TEST_F(Minchi_, ListsBothMatricesCountsFirst)
{
    Load(kSmall);
    EstimateMINCHI(*d, true, true);
    auto both = kNijLines;
    both.insert(both.end(), kXijLines.begin(), kXijLines.end());
    EXPECT_EQ(MatrixPart(lst), both);
}

TEST_F(Minchi_, FirstTraceLineShowsTheChangeFromOne)
{
    Load(kSmall);
    d->TraceItems = true;
    EstimateMINCHI(*d, false, false);
    ASSERT_GE(log.LineCount(), 2);
    // First pass by hand from eps = 1: A = (8/3, 4/3, 4/3), B = (2/3, 7/3, 7/3); each item's new
    // easiness is sqrt(A / B), then all are divided by their geometric mean.
    const long double a[3] = {4.0L / 3 + 4.0L / 3, 1.0L / 3 + 1.0L, 1.0L / 3 + 1.0L};
    // Column sums of the weight matrix, where a holds the row sums. Both are taken with all
    // easinesses at 1, so items 2 and 3 do not yet see the new value of item 1.
    const long double b[3] = {1.0L / 3 + 1.0L / 3, 4.0L / 3 + 1.0L, 4.0L / 3 + 1.0L};
    long double e[3], lnSum = 0;
    for (int i = 0; i < 3; ++i) {
        e[i] = std::sqrt(a[i] / b[i]);
        lnSum += std::log(e[i]);
    }
    std::string want = "       MINCHI    1:    EPS: ";
    for (int i = 0; i < 3; ++i) {
        // The roots are 2, 0.756 and 0.756 with geometric mean (8/7)^(1/3) = 1.0455, so the line
        // shows 1.913, 0.723 and 0.723, each with its distance from 1.
        const long double ei = e[i] / std::exp(lnSum / 3);
        want += FormatExt(ei, 7, 3) + " (" + FormatExt(ei - 1.0L, 8, 5) + ")  ";
    }
    EXPECT_EQ(log.Line(0), want);
    // The person trace is off, so the line of pass 2 follows directly.
    EXPECT_EQ(log.Line(1).rfind("       MINCHI    2:    EPS: ", 0), 0u);
}

}  // namespace
