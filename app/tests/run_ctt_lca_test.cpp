// The two blocks a run performs whether or not the Rasch model is chosen: the latent class runs
// with the corrections of their boxes, their solutions, plot entries and class list, and the
// classical test statistics against psych and base R.
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "rm_format.h"
#include "run_test_support.h"

namespace kv::test {
namespace {

// The values of oracles/ctt_run.R.
struct TCttOracle {
    // Both matrices are stored row by row: the value for items i and j, counted from 1, is at (i -
    // 1) * 8 + j - 1. Items 2 and 3 are thus found at index 10.
    std::int32_t N;
    long double Alpha;
    long double ItemTotal[8];
    long double ItemRest[8];
    long double Correlation[64];
    long double Covariance[64];
};
#include "oracles/ctt_run.inc"

// Best of 60 flexmix starts for 1, 2 and 3 classes on lca_three.dat (oracles/lca_run.R; one
// class also in closed form).
const long double LcaThreeLogLik[] = {-2434.265444696418L, -2066.056869602537L, -2006.908506901878L};

// The data file in the window with its first `items` variables checked; only the blocks given run.
void PutFile(TWindowRig& rig, const char* file, int items, bool lca, bool ctt)
{
    // The data goes in first, because the variables have to be in the window before the first ones
    // can be checked.
    PutStoreData(rig, ReadRunData(TestDataPath(file)), file);
    CheckFirstItems(rig, items);
    SetChecked(rig, "opt_rm", false);
    SetChecked(rig, "opt_lca", lca);
    SetChecked(rig, "opt_ctt", ctt);
}

// The cases must not be empty: the number of variables is read from the first row. Three columns
// give the names x1, x2 and x3, and each of them is selected for the analysis.
void PutCases(TWindowRig& rig, const std::vector<std::vector<long double>>& cases, bool lca, bool ctt)
{
    TRunData data;
    for (std::size_t i = 1; i <= cases.front().size(); ++i) data.Names.push_back("x" + IntText(static_cast<std::int64_t>(i)));
    data.Cases = cases;
    PutStoreData(rig, data, "cases.dat");
    CheckFirstItems(rig, static_cast<int>(data.Names.size()));
    SetChecked(rig, "opt_rm", false);
    SetChecked(rig, "opt_lca", lca);
    SetChecked(rig, "opt_ctt", ctt);
}

// Few starting sets keep the class runs quick; the solutions of the data here do not need more.
void QuickClasses(TWindowRig& rig, const char* lo, const char* hi)
{
    // These boxes are overwritten on each call, so a test that needs another value in one of them
    // has to set it afterwards. The bounds are passed as text, which lets a test enter values such
    // as -2 too.
    SetText(rig, "opt_lca_rep_num", "10");
    SetText(rig, "opt_lca_start_iter", "10");
    SetText(rig, "opt_lca_lo", lo);
    SetText(rig, "opt_lca_hi", hi);
}

// The first line that begins with the closing words, or an empty string when there is none. In a
// listing with several runs this is the line of the oldest run, so a test of a later run has to
// clear the listing first.
std::string ClosingLine(TWindowRig& rig)
{
    const std::vector<std::string> lines = MemoLines(rig, "lst");
    const auto it = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("   Execution took", 0) == 0; });
    return it == lines.end() ? std::string() : *it;
}

// The index of the line that is exactly `text`; -1 when there is none.
int LineIndex(const std::vector<std::string>& lines, const std::string& text)
{
    const auto it = std::find(lines.begin(), lines.end(), text);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

// Besides collecting the texts from top to bottom, this fails the calling test for an entry that
// is not checked. Callers compare the texts and get the check marks tested along with them.
std::vector<std::string> ListEntries(TWindowRig& rig, const char* list)
{
    std::vector<std::string> entries;
    const auto* l = rig.Controls().As<QListWidget>(list);
    for (int i = 0; i < l->count(); ++i) {
        entries.push_back(l->item(i)->text().toStdString());
        EXPECT_TRUE(IsItemChecked(l->item(i))) << entries.back();
    }
    return entries;
}

// ---- classical test statistics ----

class RunCtt : public TRunTest {};

// The run is compared with the reference values twice: in the record, with a tolerance of 1e-12,
// and in the listing, where the values are formatted in the same way and have to agree character
// by character.
TEST_P(RunCtt, StatisticsEqualPsychAndBaseR)
{
    const struct {
        const char* Name;
        int Weight;  // entry of wghtvarbox
        const TCttOracle* Oracle;
    } cases[] = {{"unweighted", 0, &kUnweighted}, {"rows repeated by their rounded weights", 9, &kWeighted}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each weighting starts from a fresh state, and the reference to the rig is taken after
        // the restart so that it belongs to this round.
        Restart();
        TWindowRig& rig = Rig();
        PutFile(rig, "ctt_items.dat", 8, false, true);
        rig.Controls().As<QComboBox>("wghtvarbox")->setCurrentIndex(c.Weight);
        SetChecked(rig, "opt_covmat", true);
        SetChecked(rig, "opt_fulmat", true);
        // The entry index is one less than the number of decimals: index 9 prints 10 decimals in
        // columns 16 wide, and index 3 prints 4 decimals in columns 10 wide.
        rig.Controls().As<QComboBox>("opt_ndec")->setCurrentIndex(9);
        ClickRun(rig);
        const TRMData& d = AnalysisData;
        // An assertion that ends the test, since values from another number of observations would
        // make the comparisons below meaningless. With weights, this is the number of rows after
        // the repetition.
        ASSERT_EQ(d.ObservationCount, c.Oracle->N);
        for (int i = 1; i <= 8; ++i)
            for (int j = 1; j <= 8; ++j)
                EXPECT_NEAR(d.CttCorrelation[i][j], c.Oracle->Correlation[(i - 1) * 8 + j - 1], 1e-12) << i << " " << j;

        const std::vector<std::string> lines = MemoLines(rig, "lst");
        const struct {
            const char* Corner;
            const long double* Values;
        } matrices[] = {{"     Corr", c.Oracle->Correlation}, {"  Var/Cov", c.Oracle->Covariance}};
        for (const auto& m : matrices) {
            SCOPED_TRACE(m.Corner);
            const auto head = std::find_if(lines.begin(), lines.end(),
                                           [&](const std::string& l) { return l.rfind(m.Corner, 0) == 0; });
            // The row comparisons below step on from this iterator, which must not happen from the
            // end of the listing.
            ASSERT_NE(head, lines.end());
            for (int i = 1; i <= 8; ++i) {
                std::string expected = "    " + FormatInt(5, i);
                for (int j = 1; j <= 8; ++j) expected += FormatExt(m.Values[(i - 1) * 8 + j - 1], 16, 10);
                // The line right after the header is a rule, so the row of item 1 is two lines
                // below the header: head + 1 + 1.
                EXPECT_EQ(*(head + 1 + i), expected);
            }
        }
        // The header found here is followed by one more line before the first item, hence the same
        // offset of 1 + i. A missing header gives -1 and ends the test before it is used as an
        // index.
        const int table = LineIndex(lines, "        No.    Total    corrected");
        ASSERT_GE(table, 0);
        for (int i = 1; i <= 8; ++i)
            EXPECT_EQ(lines[static_cast<std::size_t>(table + 1 + i)],
                      "     " + FormatInt(5, i) + FormatExt(c.Oracle->ItemTotal[i - 1], 10, 4)
                          + FormatExt(c.Oracle->ItemRest[i - 1], 10, 4));
        EXPECT_EQ(CountLinesWith(lines, "       Alpha = " + FormatExt(c.Oracle->Alpha, 10, 4)), 1);
        EXPECT_EQ(ClosingLine(rig), Closing + "0 errors 0 warnings ");
    }
}

TEST_P(RunCtt, ShapesOfTheTables)
{
    TWindowRig& rig = Rig();
    // The third item is answered alike by everyone.
    PutCases(rig, {{1, 0, 1}, {1, 1, 1}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 0, 1}}, false, true);
    // Without opt_fulmat the matrices are printed as lower triangles. The correlations leave out
    // the diagonal and the covariances include it, which is what FirstRowValues tells apart.
    SetChecked(rig, "opt_covmat", true);
    rig.Controls().As<QComboBox>("opt_ndec")->setCurrentIndex(3);
    // With this box off the rows carry no item number; the nine places before the first column
    // stay blank.
    SetChecked(rig, "opt_linehd", false);
    ClickRun(rig);
    const std::vector<std::string> lines = MemoLines(rig, "lst");
    const std::string blanks(9, ' ');
    const std::string cells = std::string(30, '-');
    const struct {
        const char* Header;
        const char* Rule;
        int FirstRowValues;  // the triangle without or with its diagonal
    } matrices[] = {{"     Corr         1         2         3", "     ----", 0},
                    {"  Var/Cov         1         2         3", "  -------", 1}};
    for (const auto& m : matrices) {
        SCOPED_TRACE(m.Header);
        const int head = LineIndex(lines, m.Header);
        // The two lines above the header are read next, so its index has to be at least 2.
        ASSERT_GE(head, 2);
        EXPECT_EQ(lines[static_cast<std::size_t>(head - 1)], "");
        EXPECT_EQ(lines[static_cast<std::size_t>(head - 2)], "");
        EXPECT_EQ(lines[static_cast<std::size_t>(head + 1)], m.Rule + cells);
        for (int i = 1; i <= 3; ++i) {
            const std::string& row = lines[static_cast<std::size_t>(head + 1 + i)];
            EXPECT_EQ(row.substr(0, 9), blanks);
            // Nine places of margin and ten for each value: row 3 has 9 + 20 = 29 characters in
            // the correlations and 9 + 30 = 39 in the covariances. Row 1 of the correlations is
            // the bare margin.
            EXPECT_EQ(row.size(), 9u + 10u * static_cast<std::size_t>(i - 1 + m.FirstRowValues)) << row;
        }
        // The rows take up head + 2 to head + 4, so the closing rule is at head + 5.
        EXPECT_EQ(lines[static_cast<std::size_t>(head + 5)], m.Rule + cells);
    }
    // Correlations with the constant item have no value; its variance is 0.
    const int corr = LineIndex(lines, matrices[0].Header);
    // Items 1 and 2 both have mean 0.5 and are both answered with 1 in two of the six cases. The
    // covariance is 2/6 - 0.25 = 0.0833, and divided by the variance 0.25 this gives 0.3333.
    EXPECT_EQ(lines[static_cast<std::size_t>(corr + 3)], blanks + "    0.3333");
    EXPECT_EQ(lines[static_cast<std::size_t>(corr + 4)], blanks + "         .         .");
    const int cov = LineIndex(lines, matrices[1].Header);
    EXPECT_EQ(lines[static_cast<std::size_t>(cov + 4)], blanks + "    0.0000    0.0000    0.0000");
    // The row of the constant item in the table of item-total correlations: neither the plain nor
    // the corrected value exists, so both columns show a dot.
    EXPECT_EQ(CountLinesWith(lines, "         3         .         ."), 1);
    EXPECT_TRUE(OutputShown(rig));
    EXPECT_EQ(ClosingLine(rig), Closing + "0 errors 0 warnings ");
}

// Each row sums to 1, so the total score has variance 0, and alpha divides by that variance. The
// run has to print a dot for it and still end without an error or a warning.
TEST_P(RunCtt, SameTotalInEveryRowLeavesAlphaWithoutAValue)
{
    TWindowRig& rig = Rig();
    PutCases(rig, {{1, 0}, {0, 1}, {1, 0}, {0, 1}, {0, 1}}, false, true);
    ClickRun(rig);
    const std::vector<std::string> lines = MemoLines(rig, "lst");
    EXPECT_EQ(CountLinesWith(lines, "    > Classical Test Analysis"), 1);
    EXPECT_EQ(CountLinesWith(lines, "       Alpha =          ."), 1);
    EXPECT_EQ(ClosingLine(rig), Closing + "0 errors 0 warnings ");
    EXPECT_TRUE(OutputShown(rig));
}

// ---- latent class runs ----

class RunLca : public TRunTest {};

// A correction is written back into the box, so the warning belongs to the first run alone. The
// second click, on a cleared listing, shows that the corrected value is accepted without another
// warning.
TEST_P(RunLca, InvalidEntriesAreCorrectedInTheirBoxesOnce)
{
    const struct {
        const char* Box;
        const char* Text;
        const char* Corrected;
        const char* Warning;
        const char* Errors;
    } cases[] = {
        {"opt_lca_rep_num", "", "500", "      ** WARNING: Invalid entry for number of starting sets (). Autocorrected to 500", "0 errors "},
        {"opt_lca_rep_num", "600", "500", "    ** WARNING: 600 starting values sets requested - limited to 500", "0 errors "},
        {"opt_lca_start_iter", "0", "20", "      ** WARNING: Invalid entry for iterations per starting set (0). Autocorrected to 20.", "0 errors "},
        {"opt_lca_precbox", "abc", "0.0001", "    ** WARNING: Invalid precision criterion (abc). Autocorrected to 0.0001.", "0 errors "},
        {"opt_lca_maxiterbox", "0", "750", "    ** WARNING: Invalid number of iterations for LCA (0). Autocorrected to 750.", "0 errors "},
        {"opt_lca_hi", "15", "12", "      ** WARNING: 15 classes requested - limited to 12", "1 error "},
        {"opt_lca_lo", "0", "1", "      ** WARNING: 0 classes requested - set to 1", "0 errors "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Box) + " '" + c.Text + "'");
        Restart();
        TWindowRig& rig = Rig();
        PutFile(rig, "lca_three.dat", 6, true, false);
        QuickClasses(rig, "1", "1");
        // A lower bound of 13 leaves the loop empty, so that hi alone is corrected; the bounds
        // crossed after the correction are an error of every run.
        if (std::string(c.Box) == "opt_lca_hi") SetText(rig, "opt_lca_lo", "13");
        // The entry under test is written last, because QuickClasses and the line above fill some
        // of the same boxes.
        SetText(rig, c.Box, c.Text);
        ClickRun(rig);
        EXPECT_EQ(CountLinesWith(MemoLines(rig, "lst"), c.Warning), 1);
        // Counting the bare word as well shows that the expected warning is the only one, so the
        // other boxes passed without a correction.
        EXPECT_EQ(CountLinesWith(MemoLines(rig, "lst"), "WARNING"), 1);
        EXPECT_EQ(TextOf(rig.Controls(), c.Box), c.Corrected);
        EXPECT_EQ(ClosingLine(rig), Closing + c.Errors + "1 warning ");
        // The next run starts from the corrected box.
        rig.Controls().As<QPlainTextEdit>("lst")->clear();
        // The listing was emptied before this click, since the counts and ClosingLine would
        // otherwise still find the lines of the first run.
        ClickRun(rig);
        EXPECT_EQ(CountLinesWith(MemoLines(rig, "lst"), "WARNING"), 0);
        EXPECT_EQ(ClosingLine(rig), Closing + c.Errors + "0 warnings ");
    }
}

// An empty limit is not corrected as a 0 is: it ends the run with a message after the latent class
// heading has been written. The classical statistics are not reached, but the closing line is
// still written and both memos are shown again.
TEST_P(RunLca, IterationsThatAreNoIntegerEndTheRun)
{
    TWindowRig& rig = Rig();
    PutFile(rig, "lca_three.dat", 6, true, true);
    QuickClasses(rig, "1", "1");
    SetText(rig, "opt_lca_maxiterbox", "");
    ClickRun(rig);
    const std::vector<std::string> lines = MemoLines(rig, "lst");
    EXPECT_EQ(CountLinesWith(lines, "Execution took"), 1);
    EXPECT_EQ(CountLinesWith(lines, "    > Latent Class Analysis"), 1);
    EXPECT_EQ(CountLinesWith(lines, "    > Classical Test Analysis"), 0);
    EXPECT_EQ(rig.Prompts.Messages.size(), 1u);
    EXPECT_FALSE(rig.Controls().Widget("lst")->isHidden());
    EXPECT_FALSE(rig.Controls().Widget("log")->isHidden());
    EXPECT_FALSE(rig.Form->Busy());
}

// Solutions are stored from slot 1 on, whatever the lowest class count is. For 2 to 4 classes,
// slot 1 holds the solution with 2 classes and slot 3 the one with 4, and the plot numbers carry
// the slot: 5011 and 5012 belong to slot 1.
TEST_P(RunLca, SlotsPlotEntriesAndClassList)
{
    const struct {
        const char* Lo;
        const char* Hi;
        std::vector<std::string> Entries;
        int Classes;
        std::string Error;  // the error line of bounds that leave nothing to estimate
        const char* Counts;
    } cases[] = {
        {"2", "4",
         {"[5011] LCA: Profile plot (2 classes)", "[5012] LCA: Ex-post allocation probabilities",
          "[5021] LCA: Profile plot (3 classes)", "[5022] LCA: Ex-post allocation probabilities",
          "[5031] LCA: Profile plot (4 classes)", "[5032] LCA: Ex-post allocation probabilities"},
         4, "", "0 errors 0 warnings "},
        {"5", "3", {}, 3, "    *** ERROR: Invalid range of classes to estimate: from 5 to 3.", "1 error 0 warnings "},
        {"-2", "-1", {}, 0, "    *** ERROR: Invalid range of classes to estimate: from 1 to -1.", "1 error 1 warning "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Lo) + ".." + c.Hi);
        Restart();
        TWindowRig& rig = Rig();
        PutFile(rig, "lca_three.dat", 6, true, false);
        QuickClasses(rig, c.Lo, c.Hi);
        ClickRun(rig);
        EXPECT_EQ(PlotEntries(rig), c.Entries);
        std::vector<std::string> classes;
        // The class list follows the upper bound even when nothing is estimated: 5 to 3 still
        // lists three classes, while an upper bound of -1 lists none.
        for (int j = 1; j <= c.Classes; ++j) classes.push_back("Class " + IntText(j));
        EXPECT_EQ(ListEntries(rig, "opt_drawclasses"), classes);
        const TRMData& d = AnalysisData;
        // Each solution has two plot entries, so half their number is the number of filled slots.
        // Without entries the loop does not run.
        for (int s = 1; s <= static_cast<int>(c.Entries.size()) / 2; ++s) EXPECT_EQ(d.LcaSolutions[s].Classes, s + 1);
        const std::vector<std::string> lines = MemoLines(rig, "lst");
        EXPECT_EQ(CountLinesWith(lines, "ERROR"), c.Error.empty() ? 0 : 1);
        if (!c.Error.empty()) {
            // The lower bound -2 is first corrected to 1 with a warning, so the error line then
            // names the range from 1 to -1. LineIndex gives -1 for a line that is absent, which
            // fails this comparison once the heading is there.
            EXPECT_GT(LineIndex(lines, c.Error), LineIndex(lines, "    > Latent Class Analysis"));
        }
        EXPECT_EQ(ClosingLine(rig), Closing + c.Counts);
    }
}

TEST_P(RunLca, LogLikelihoodsEqualTheBestOfManyFlexmixStarts)
{
    TWindowRig& rig = Rig();
    PutFile(rig, "lca_three.dat", 6, true, false);
    QuickClasses(rig, "1", "3");
    // More starting sets and a much finer criterion than the quick settings, so that the estimates
    // come close enough to the best known solutions for the tolerance of 1e-6. These lines have to
    // follow QuickClasses, which sets the number of starting sets to 10.
    SetText(rig, "opt_lca_rep_num", "40");
    SetText(rig, "opt_lca_precbox", "1e-10");
    SetText(rig, "opt_lca_maxiterbox", "9999");
    ClickRun(rig);
    const TRMData& d = AnalysisData;
    const std::vector<std::string> lines = MemoLines(rig, "lst");
    for (int g = 1; g <= 3; ++g) {
        SCOPED_TRACE(g);
        // The range starts at 1 here, so slot and class count agree. The reference array counts
        // from 0, hence g - 1.
        EXPECT_EQ(d.LcaSolutions[g].Classes, g);
        EXPECT_NEAR(d.LcaSolutions[g].Criteria[0], LcaThreeLogLik[g - 1], 1e-6);
        EXPECT_EQ(CountLinesWith(lines, "         log.likelihood:     " + FormatExt(LcaThreeLogLik[g - 1], 10, 3)), 1);
    }
    EXPECT_EQ(ClosingLine(rig), Closing + "0 errors 0 warnings ");
}

// Three classes need 3 * 3 response probabilities and 2 class sizes, which makes 11. One and two
// classes are estimated before that and keep their two plot entries each, so four entries remain.
TEST_P(RunLca, AClassCountWithoutASolutionEndsTheRun)
{
    TWindowRig& rig = Rig();
    // Three classes of three items need 11 parameters.
    PutFile(rig, "lca_three.dat", 3, true, true);
    QuickClasses(rig, "1", "3");
    ClickRun(rig);
    const std::vector<std::string> lines = MemoLines(rig, "lst");
    EXPECT_EQ(CountLinesWith(lines, "   ** ERROR: 11 parameter cannot be estimated through "), 1);
    EXPECT_EQ(CountLinesWith(lines, "ERROR"), 1);
    EXPECT_EQ(CountLinesWith(lines, "    > Classical Test Analysis"), 0);
    EXPECT_EQ(CountLinesWith(MemoLines(rig, "log"), "     *** ERROR: LCA could not be performed."), 1);
    // Two errors are counted, although the listing shows one: the other error line goes to the
    // log.
    EXPECT_EQ(ClosingLine(rig), Closing + "2 errors 0 warnings ");
    EXPECT_EQ(PlotEntries(rig).size(), 4u);
    EXPECT_FALSE(OutputShown(rig));
}

// The timers are queued before the run and fire when it processes events between its steps. The
// second one reads the status bar right after the refused click, because the run writes its own
// texts there later on.
TEST_P(RunLca, ARunClickQueuedBeforeTheRunIsRefusedAtTheFirstClassCount)
{
    TWindowRig& rig = Rig();
    PutFile(rig, "lca_three.dat", 6, true, true);
    QuickClasses(rig, "1", "2");
    std::string status;
    QTimer::singleShot(0, rig.Controls().As<QPushButton>("RunBut"), &QPushButton::click);
    QTimer::singleShot(0, rig.Form.get(), [&] { status = rig.Form->StatusText(0); });
    ClickRun(rig);
    EXPECT_EQ(status, "  Busy: wait until the current run or job has ended.");
    const std::vector<std::string> lines = MemoLines(rig, "lst");
    EXPECT_EQ(CountLinesWith(lines, "K A S T E L V O R N"), 1);
    EXPECT_EQ(CountLinesWith(lines, "    > Latent Class Analysis"), 1);
    EXPECT_EQ(CountLinesWith(lines, "    > Classical Test Analysis"), 1);
    EXPECT_EQ(ClosingLine(rig), Closing + "0 errors 0 warnings ");
    // A second run, whether nested or following, would have raised this to 2 and repeated the
    // title in the listing.
    EXPECT_EQ(AnalysisData.RunCount, 1);
}

// Both suites run in one edition, since the parameter of the fixture is the edition and 100 is the
// one value given.
INSTANTIATE_TEST_SUITE_P(Editions, RunCtt, ::testing::Values(100), EditionName);
INSTANTIATE_TEST_SUITE_P(Editions, RunLca, ::testing::Values(100), EditionName);

}  // namespace
}  // namespace kv::test
