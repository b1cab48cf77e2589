/*
 * Checks the item and person fit statistics of the Rasch model against eRm's values, and the
 * printed table, casewise listing and R code line by line. The fixture loads responses together
 * with given CML difficulties and person parameters, so the fit code is tested apart from the
 * estimation. Numerical tests call ComputeItemFit and read the work record it fills; tests of the
 * whole routine call ItemFitStatistics and look at its result, the list, the log and the error
 * count together. ItemFitTable formats a filled work record, which lets one test set boundary
 * values between computing and printing. The record counts rows, items and scores from 1 and keeps
 * totals or whole-sample values at index 0, while the expected arrays count from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "rasch_fixture.h"
#include "rm_itemfit.h"

using namespace kv;
using kv::testing::RecordFixture;

namespace {

// oracles/fit_erm.R: a Rasch data set with eRm's CML difficulties, ML person parameters and its
// itemfit/personfit statistics from them; the exact lines of two small fixtures.
#include "oracles/fit_erm.inc"

// Expected to follow every table, starting with the blank line that separates the two. The lists
// are compared as exact strings, so the trailing blanks count as well.
const std::vector<std::string> NoteLines = {
    "",
    "          Notes: ",
    "          -------------------------------------------------------------------------",
    "          * Chi-Square (1): Bock & Lieberman (1979)                                ",
    "                            cf. Embretson & Reise (2000; p.235)                    ",
    "          * Chi-Square (2): Residual based                                         ",
    "                            cf. Wright & Masters (1982, pp.98-101)                 ",
    "          * Infit and Outfit mean square statistics are based on CML item parameter",
    "            estimates and the resulting person parameter estimates. Therefore, only",
    "            respondents with scores larger than 0 and smaller than k (no. of items)",
    "            are used for computation.                                              ",
    "          -------------------------------------------------------------------------"};

// The first list is taken by value and extended, so the shared expected lines stay unchanged and
// calls can be nested to join more than two parts.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ItemFit : public RecordFixture {
protected:
    // Loads the rows and sets the whole-sample CML results: difficulties, and the person parameter
    // of every inner raw score (missing where ksi holds fewer values).
    void Setup(const std::vector<std::string>& rows, const long double* sigma, const std::vector<long double>& ksi)
    {
        // Loading comes first because both loops below take their bounds from the item count it
        // leaves. sigma carries no length of its own and must hold at least that many values.
        Load(rows);
        // Edition 1 keeps the R code out of the log. A test that needs developer mode has to set
        // edition 0 after calling this method, or the value is overwritten here.
        d->EditionNumber = 1;
        for (std::int32_t i = 1; i <= d->ItemCount; ++i) d->CmlSigma[i][0] = sigma[i - 1];
        // Scores 0 and k get no person parameter, so r stops at k - 1. With three items and one
        // ksi value, score 1 receives it and score 2 becomes missing.
        for (std::int32_t r = 1; r < d->ItemCount; ++r)
            d->CmlKsi[r][0] = r <= static_cast<std::int32_t>(ksi.size()) ? ksi[static_cast<std::size_t>(r - 1)] : MissingValue;
    }
    void SetupErm() { Setup(k_fit_Rows, k_fit_Sigma, std::vector<long double>(std::begin(k_fit_Ksi), std::end(k_fit_Ksi))); }
    void SetupSmall3() { Setup(k_small3_Rows, k_small3_Sigma, {k_small3_Ksi1}); }
    void SetupSmall2() { Setup(k_small2_Rows, k_small2_Sigma, {k_small2_Ksi1}); }

    // GoogleTest builds a new fixture object for each test, so no results carry over from one test
    // to the next.
    std::unique_ptr<TItemFitWork> w = std::make_unique<TItemFitWork>();
};

// ---- agreement with eRm ---------------------------------------------------------------------------

TEST_F(ItemFit, ItemStatisticsAgreeWithErm)
{
    SetupErm();
    ComputeItemFit(*d, *w);
    EXPECT_EQ(w->Used, k_fit_Used);
    // The got members are references into the work record, so the table has to be built where w
    // stays alive; its vectors count items from 1, hence the shift by one in the comparison.
    const struct {
        const char* name;
        const TItemVector& got;
        const long double* want;
    } table[] = {{"Chi-Square (2)", w->Chi2, k_fit_Chi2},       {"Outfit-MSQ", w->OutfitMsq, k_fit_OutfitMsq},
                 {"Outfit t", w->OutfitT, k_fit_OutfitT},       {"Infit-MSQ", w->InfitMsq, k_fit_InfitMsq},
                 {"Infit t", w->InfitT, k_fit_InfitT},          {"Chi-Square (1)", w->Chi1, k_fit_Chi1}};
    for (const auto& row : table)
        for (std::int32_t i = 1; i <= 7; ++i)
            EXPECT_NEAR(row.got[i], row.want[i - 1], 1e-9) << row.name << ", item " << i;
}

TEST_F(ItemFit, PersonMeanSquaresAgreeWithErm)
{
    SetupErm();
    ComputeItemFit(*d, *w);
    // Walks through the reference's list of used rows in step with v. This relies on that list
    // being in ascending order.
    std::size_t u = 0;
    for (std::int32_t v = 1; v <= d->ObservationCount; ++v) {
        const bool used = u < k_fit_UsedRows.size() && k_fit_UsedRows[u] == v;
        if (!used) {
            // A row with an extreme score has no fit statistic, so its statistics are missing, but
            // its sums are exactly 0. That lets totals over all rows be formed without a filter,
            // as the next test does.
            EXPECT_EQ(w->PersonOutfitMsq[v], MissingValue) << v;
            EXPECT_EQ(w->PersonInfitT[v], MissingValue) << v;
            EXPECT_EQ(w->Z[v][0], 0.0L) << v;
            EXPECT_EQ(w->PersonSW[v], 0.0L) << v;
            continue;
        }
        EXPECT_NEAR(w->PersonOutfitMsq[v], k_fit_PersonOutfitMsq[u], 1e-9) << v;
        EXPECT_NEAR(w->PersonInfitMsq[v], k_fit_PersonInfitMsq[u], 1e-9) << v;
        EXPECT_NEAR(w->PersonOutfitT[v], k_fit_PersonOutfitT[u], 1e-9) << v;
        EXPECT_NEAR(w->PersonInfitT[v], k_fit_PersonInfitT[u], 1e-9) << v;
        ++u;
    }
    // If the routine and the reference disagreed on a row number beyond the data, u would stop
    // early and the remaining rows would pass as unused; this check catches that.
    EXPECT_EQ(u, k_fit_UsedRows.size());
}

// The sums that the statistics share are consistent with each other.
TEST_F(ItemFit, RowAndColumnSumsAddUpToTheTotal)
{
    SetupErm();
    ComputeItemFit(*d, *w);
    long double rows = 0;
    long double cols = 0;
    for (std::int32_t v = 1; v <= d->ObservationCount; ++v) rows += w->Z[v][0];
    for (std::int32_t i = 1; i <= d->ItemCount; ++i) cols += w->Z[0][i];
    EXPECT_NEAR(rows, w->Z[0][0], 1e-12L * w->Z[0][0]);
    EXPECT_NEAR(cols, w->Z[0][0], 1e-12L * w->Z[0][0]);
}

// The item sums are formed from the answer counts of each score; they equal the sums of the cells,
// also where a response other than 0 and 1 has a residual of its own.
TEST_F(ItemFit, ItemSumsEqualTheSumsOfTheirCells)
{
    // The data are loaded afresh in both passes, but the work record is the same, so the second
    // pass also shows that ComputeItemFit does not add to sums left from the call before.
    for (const bool odd : {false, true}) {
        SetupErm();
        // The response is changed after loading, so the raw score, and with it the person
        // parameter, stays as it was. The residual grows instead: at p = 0.5 a response of 1 gives
        // 0.25 / 0.25 = 1, a response of 2 gives 2.25 / 0.25 = 9. Rows with extreme scores are
        // passed over because they have no residuals.
        if (odd)
            for (const std::int32_t v : {3, 40, 41})
                if (d->RawScore[v][0] > 0 && d->RawScore[v][0] < d->ItemCount) d->Data[v][2] = 2;
        ComputeItemFit(*d, *w);
        for (std::int32_t i = 1; i <= d->ItemCount; ++i) {
            long double z = 0;
            long double sw = 0;
            long double num = 0;
            for (std::int32_t v = 1; v <= d->ObservationCount; ++v) {
                // Rows left out of the computation have a missing probability, which must not
                // enter the products below.
                if (w->P[v][i] == MissingValue) continue;
                const long double p = w->P[v][i];
                z += w->Z[v][i];
                sw += p * (1 - p);
                // Weighting z by p(1-p) cancels its denominator, so num is the sum of (x-p)^2 and
                // num / sw is the information-weighted mean square.
                num += p * (1 - p) * w->Z[v][i];
            }
            // EXPECT_NEAR compares in double precision, so a relative tolerance of 1e-15 leaves
            // room for just a few units in the last place.
            EXPECT_NEAR(w->Chi2[i], z, 1e-15L * z) << "item " << i << (odd ? " with odd responses" : "");
            EXPECT_NEAR(w->ItemSW[i], sw, 1e-15L * sw) << "item " << i;
            EXPECT_NEAR(w->InfitMsq[i], num / sw, 1e-15L * num / sw) << "item " << i;
        }
    }
}

TEST_F(ItemFit, TableOfTheErmDataSetMarksTheMisfittingItems)
{
    SetupErm();
    ASSERT_TRUE(ItemFitStatistics(*d, false, true, true));
    EXPECT_EQ(lst.Lines(), Concat(k_fit_TableLines, NoteLines));
    EXPECT_EQ(log.LineCount(), 0);
    EXPECT_EQ(d->ErrorCount, 0);
}

// ---- the gate and the failures ---------------------------------------------------------------------

struct FlagCase {
    // Passed as the third and fourth arguments of ItemFitStatistics; one of them being set is
    // enough for it to run.
    bool flag2;
    bool flag3;
    bool result;
};

class ItemFitFlags : public ItemFit, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(ItemFitFlags, EitherRunFlagStartsTheRoutine)
{
    SetupSmall3();
    const FlagCase c = GetParam();
    // The print flag is set in every case, so the case with both run flags clear shows that it
    // does not start the routine by itself.
    EXPECT_EQ(ItemFitStatistics(*d, true, c.flag2, c.flag3), c.result);
    EXPECT_EQ(lst.LineCount() > 0, c.result);
    EXPECT_EQ(d->ErrorCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Gate, ItemFitFlags,
                         ::testing::Values(FlagCase{false, false, false}, FlagCase{true, false, true},
                                           FlagCase{false, true, true}, FlagCase{true, true, true}));

TEST_F(ItemFit, OnlyExtremeScoresGiveTheCountedErrorLine)
{
    // Both inner scores have a person parameter here, so the failure can come from nothing but the
    // raw scores, which are all 0 or 3 out of 3.
    Setup({"000", "111", "111", "000"}, k_small3_Sigma, {k_small3_Ksi1, 0.4L});
    d->EditionNumber = 0;
    // Starting from 2 shows that the routine adds one to the count and does not set it to 1.
    d->ErrorCount = 2;
    EXPECT_FALSE(ItemFitStatistics(*d, true, true, true));
    EXPECT_EQ(lst.Lines(), (std::vector<std::string>{
                               "", "*** ERROR: No valid observations (r>0 and r<k) left. Fit indices cannot be computed"}));
    // Developer mode is on, yet no R code appears: the error ends the routine with the log still
    // empty.
    EXPECT_EQ(log.LineCount(), 0);
    EXPECT_EQ(d->ErrorCount, 3);
}

TEST_F(ItemFit, NoObservationsAtAllIsTheSameError)
{
    Setup({}, k_small3_Sigma, {});
    // No row is there to give an item count, so it is set by hand; otherwise the case would be one
    // without items as well.
    d->ItemCount = 3;
    EXPECT_FALSE(ItemFitStatistics(*d, false, true, true));
    EXPECT_EQ(lst.LineCount(), 2);
    EXPECT_EQ(d->ErrorCount, 1);
}

// A probability of exactly 0 or 1 makes a residual 0/0 or x/0: the routine gives up without output
// and leaves the error line and its count to the caller.
struct FaultCase {
    const char* name;
    long double ksi1;
    long double sigma1;
};

class ItemFitFaults : public ItemFit, public ::testing::WithParamInterface<FaultCase> {};

// In the first case exp(sigma - ksi) = exp(-100001) underflows to 0 in the 80-bit type, so p = 1 /
// (1 + 0) = 1 and p(1-p) = 0. With ksi = -100000 the exponential overflows to infinity and p
// becomes 0. A missing parameter has to end the routine in the same way.
TEST_P(ItemFitFaults, FaultEndsTheRoutineSilently)
{
    const FaultCase c = GetParam();
    const long double sigma[] = {c.sigma1, 0.2L, 0.8L};
    // Every inner score in these rows is 1, so this single person parameter reaches all the rows
    // that are used.
    Setup(k_small3_Rows, sigma, {c.ksi1});
    // Developer mode together with the print flag below asks for both kinds of output, so an empty
    // list and an empty log prove that neither was begun.
    d->EditionNumber = 0;
    EXPECT_FALSE(ItemFitStatistics(*d, true, true, true)) << c.name;
    EXPECT_EQ(lst.LineCount(), 0) << c.name;
    EXPECT_EQ(log.LineCount(), 0) << c.name;
    EXPECT_EQ(d->ErrorCount, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Guard, ItemFitFaults,
                         ::testing::Values(FaultCase{"probability 1", 100000.0L, -1.0L},
                                           FaultCase{"probability 0", -100000.0L, -1.0L},
                                           FaultCase{"missing person parameter", MissingValue, -1.0L},
                                           FaultCase{"missing difficulty", -0.6L, MissingValue}));

// The statistics themselves can be computed here; the log alone fails. The list must stay empty
// too, so a failed run leaves no table behind that looks like a result.
TEST_F(ItemFit, UnboundLogInDeveloperModeIsAFaultNotACrash)
{
    SetupSmall3();
    d->EditionNumber = 0;
    d->LogMemo = nullptr;
    EXPECT_FALSE(ItemFitStatistics(*d, false, true, true));
    EXPECT_EQ(lst.LineCount(), 0);
}

// ---- the listing and the log -----------------------------------------------------------------------

TEST_F(ItemFit, CasewiseListingShowsEveryObservationThenTheTable)
{
    SetupSmall3();
    ASSERT_TRUE(ItemFitStatistics(*d, true, true, true));
    const std::vector<std::string> head = {"", "     x: response of person v to item i",
                                           "     p: probability of a positive response, given the estimated parameters",
                                           "     z: squared residual (x-p)^2 / p(1-p) ", ""};
    // The order is part of the check: legend, residuals of the observations, table, notes.
    EXPECT_EQ(lst.Lines(), Concat(Concat(head, k_small3_ResidualLines), Concat(k_small3_TableLines, NoteLines)));
}

TEST_F(ItemFit, ClearPrintFlagListsOnlyTableAndNotes)
{
    SetupSmall3();
    ASSERT_TRUE(ItemFitStatistics(*d, false, true, true));
    EXPECT_EQ(lst.Lines(), Concat(k_small3_TableLines, NoteLines));
}

// The score group 2 of the fixture is empty and has no person parameter: it adds nothing.
TEST_F(ItemFit, EmptyScoreGroupAddsNothingToTheScoreGroupChiSquare)
{
    // Setup leaves the person parameter of score 2 missing. In an occupied group that would be a
    // fault, as the tests above show, so the routine has to pass over empty groups before using
    // their parameter.
    SetupSmall3();
    ASSERT_EQ(d->ScoreFrequency[2][0], 0);
    ComputeItemFit(*d, *w);
    for (std::int32_t i = 1; i <= 3; ++i) {
        const long double E = 1 / (1 + std::exp(k_small3_Sigma[i - 1] - k_small3_Ksi1));
        const long double O = d->ScoreItemProportion[1][i];
        // The five observations with score 1 make up the whole statistic. With O = 0.4 and E =
        // 0.5, for example, it would be 5 * 0.01 / 0.25 = 0.2.
        EXPECT_NEAR(w->Chi1[i], 5 * (O - E) * (O - E) / (E * (1 - E)), 1e-15L) << i;
    }
}

TEST_F(ItemFit, TwoItemsHaveNoDegreesOfFreedomForTheScoreGroupChiSquare)
{
    // With two items the one inner raw score is 1, so a single score group is left. The expected
    // lines fix what the table shows when the p-value of that statistic cannot be formed.
    SetupSmall2();
    ASSERT_TRUE(ItemFitStatistics(*d, false, true, true));
    EXPECT_EQ(lst.Lines(), Concat(k_small2_TableLines, NoteLines));
}

struct EditionCase {
    std::int32_t edition;
    bool rCode;
};

class ItemFitEdition : public ItemFit, public ::testing::WithParamInterface<EditionCase> {};

// Edition 0 sends R code to the log, editions 1 and 2 leave it empty, and the list is the same for
// all three.
TEST_P(ItemFitEdition, DeveloperModeAloneWritesTheResidualsAsRCode)
{
    SetupSmall3();
    d->EditionNumber = GetParam().edition;
    ASSERT_TRUE(ItemFitStatistics(*d, false, true, true));
    if (GetParam().rCode)
        EXPECT_EQ(log.Lines(), k_small3_RLines);
    else
        EXPECT_EQ(log.LineCount(), 0);
    EXPECT_EQ(lst.Lines(), Concat(k_small3_TableLines, NoteLines));
}

INSTANTIATE_TEST_SUITE_P(Edition, ItemFitEdition,
                         ::testing::Values(EditionCase{0, true}, EditionCase{1, false}, EditionCase{2, false}));

// ---- values wider than their columns ------------------------------------------------------------

std::vector<std::string> Tokens(const std::string& text)
{
    // Splits at runs of blanks and gives no empty tokens. Two values printed without a blank
    // between them come out as one token, so a wrong count reveals them.
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        const std::size_t end = text.find(' ', at);
        out.push_back(text.substr(at, end - at));
        // For the last token end is npos: substr then takes the rest of the text, and the next
        // search starts past the end and finishes the loop.
        at = end;
    }
    return out;
}

// Guttman patterns judged by widely spread difficulties, with one anti-Guttman row: its residuals
// and the item statistics run to five digits and more. Every such value keeps a blank before it,
// so each row still reads as one value per item (the listing once showed "t-value15562.4062660.621").
TEST_F(ItemFit, ValuesWiderThanTheirColumnsStayApart)
{
    // For a response of 1 the squared residual (1-p)^2 / p(1-p) reduces to exp(sigma - ksi). Row
    // "0001" has score 1 and ksi = -3.5, so its answer to item 4 gives exp(7 + 3.5), about
    // 36315.5.
    const long double sigma[] = {-7.0L, -2.0L, 2.0L, 7.0L};
    Setup({"1000", "1100", "1110", "1000", "1100", "1110", "1000", "0001", "0011"}, sigma, {-3.5L, 0.0L, 3.5L});
    ASSERT_TRUE(ItemFitStatistics(*d, true, true, true));
    const std::vector<std::string> labels = {"Chi-Square (1)", "Chi-Square (2)", "       p-value",
                                             "    Outfit-MSQ", "     Infit-MSQ", "       t-value"};
    std::size_t widestCell = 0;
    std::size_t widestResidual = 0;
    int rows = 0;
    for (const std::string& line : lst.Lines()) {
        // A label ends at column 24 and the values follow it. The length test comes first because
        // substr throws when its start lies beyond the end of the line; it also skips lines that
        // have no values.
        if (line.size() > 24 && std::find(labels.begin(), labels.end(), line.substr(10, 14)) != labels.end()) {
            ++rows;
            const std::vector<std::string> cells = Tokens(line.substr(24));
            EXPECT_EQ(cells.size(), 4u) << line;
            for (const std::string& c : cells) widestCell = std::max(widestCell, c.size());
        }
        // rfind with position 0 tests whether the line begins with this prefix, which is 46
        // characters long, so the values start at column 46.
        if (line.rfind(std::string(41, ' ') + "   z ", 0) == 0) {
            ++rows;
            const std::vector<std::string> cells = Tokens(line.substr(46));
            // Four residuals, then six more values for the person. The count is asserted, not just
            // expected, because the loop below reads the first four by index.
            ASSERT_EQ(cells.size(), 4u + 6u) << line;
            for (std::size_t j = 0; j < 4; ++j) widestResidual = std::max(widestResidual, cells[j].size());
        }
    }
    // Eight table rows from six labels, as the p-value and t-value rows each occur twice, and one
    // z row for each of the nine observations. Without this count the checks above would pass
    // unnoticed if no line matched.
    EXPECT_EQ(rows, 8 + 9);
    // Cells of 8 and residuals of 6 characters: the fixture does overflow both.
    EXPECT_GE(widestCell, 9u);
    EXPECT_GE(widestResidual, 7u);
}

// ---- the marks at their boundaries -----------------------------------------------------------------

struct MarkCase {
    const char* name;
    long double value;
    bool marked;
};

class FitPMark : public ::testing::TestWithParam<MarkCase> {};
class FitTMark : public ::testing::TestWithParam<MarkCase> {};

// The mark is as wide as a table cell of 8 characters, so the star stands under the last digit of
// its value.
TEST_P(FitPMark, MarksAPValueAtMostFivePercent)
{
    EXPECT_EQ(ItemFitPMark(GetParam().value), GetParam().marked ? "       *" : "        ") << GetParam().name;
}

TEST_P(FitTMark, MarksATValueBeyondTwo)
{
    EXPECT_EQ(ItemFitTMark(GetParam().value), GetParam().marked ? "       *" : "        ") << GetParam().name;
}

constexpr long double Inf = std::numeric_limits<long double>::infinity();

// The limit itself is marked. The double nearest to 0.05 lies slightly above 0.05L, so that case
// passes only if the limit is held and compared in the wider type. A missing p-value gets no mark.
INSTANTIATE_TEST_SUITE_P(Boundary, FitPMark,
                         ::testing::Values(MarkCase{"exactly 0.05", 0.05L, true},
                                           MarkCase{"next above 0.05", std::nextafter(0.05L, 1.0L), false},
                                           MarkCase{"the double 0.05", 0.05, false},
                                           MarkCase{"0", 0.0L, true}, MarkCase{"1", 1.0L, false},
                                           MarkCase{"no degrees of freedom", MissingValue, false}));

// Unlike the five percent limit, 2 and -2 are themselves outside the marked range; the nearest
// representable values beyond them are the first to be marked.
INSTANTIATE_TEST_SUITE_P(Boundary, FitTMark,
                         ::testing::Values(MarkCase{"2", 2.0L, false}, MarkCase{"-2", -2.0L, false},
                                           MarkCase{"next above 2", std::nextafter(2.0L, Inf), true},
                                           MarkCase{"next below -2", std::nextafter(-2.0L, -Inf), true},
                                           MarkCase{"0", 0.0L, false}));

// t values of exactly 2 and -2 stand unmarked beside the next values beyond them.
TEST_F(ItemFit, TRowsMarkOnlyBeyondTwoInTheTable)
{
    SetupSmall3();
    // Computing comes first, since it would overwrite the t values set below; the other rows of
    // the table keep their real values.
    ComputeItemFit(*d, *w);
    w->OutfitT[1] = 2.0L;
    w->OutfitT[2] = -2.0L;
    // Prints as 2.000 just like item 1 but carries a mark, so the mark must be decided from the
    // full value and not from the rounded text.
    w->OutfitT[3] = std::nextafter(2.0L, Inf);
    w->InfitT[1] = std::nextafter(-2.0L, -Inf);
    w->InfitT[2] = 2.0L;
    w->InfitT[3] = -2.0L;
    const std::vector<std::string> lines = ItemFitTable(*d, *w);
    ASSERT_EQ(lines.size(), k_small3_TableLines.size() + NoteLines.size());
    EXPECT_EQ(lines[12], "                 t-value   2.000  -2.000   2.000");
    EXPECT_EQ(lines[13], "                   |t|>2                       *");
    EXPECT_EQ(lines[16], "                 t-value  -2.000   2.000  -2.000");
    EXPECT_EQ(lines[17], "                   |t|>2       *                ");
}

}  // namespace
