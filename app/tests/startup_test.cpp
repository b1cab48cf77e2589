// The state of the main window right after its creation, in both editions.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "app_test_support.h"
#include "appglobals.h"
#include "textpane_qt.h"

namespace kv::test {
namespace {

// Creates the main window through a TWindowRig for edition 100 or 0 and reads back what the
// creation left in the widgets, the process-wide values and the record AnalysisData. Tests that
// depend on the clock or the screen construct a rig, set its injected moment or size and call
// Build again, so the second window is the one they examine. The record and the globals outlive a
// rig: creation resets and binds them, destruction unbinds the memos. Expected values therefore
// hold for the window built last, and values a test wants in the record must be set after the rig
// exists. The stamp functions and HistoryFilePath are also called directly.
TEST(Startup, CaptionKeepsItsTrailingBlankInTheStandardBuild)
{
    TWindowRig rig(100);
    EXPECT_EQ(Ss(rig.Form->windowTitle()), "Kastelvorn 1.0 ");
    // The edition is held twice, in the global and in the record, and both must follow the number
    // given to the rig.
    EXPECT_EQ(EditionNumber, 100);
    EXPECT_EQ(AnalysisData.EditionNumber, 100);
}

TEST(Startup, DeveloperCaptionNamesTheBuildAndEndsWithItsDate)
{
    TWindowRig rig(0);
    const std::string title = Ss(rig.Form->windowTitle());
    // Searching backwards from position 0 can match at the start alone, so this is a test of the
    // prefix.
    EXPECT_EQ(title.rfind("Kastelvorn - bugs unlimited [", 0), 0u) << title;
    // Calling back() on an empty string is undefined, so the test ends here if there is no
    // caption.
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(title.back(), ']');
    EXPECT_EQ(EditionNumber, 0);
    EXPECT_EQ(AnalysisData.EditionNumber, 0);
}

// ---- stamps of one moment ----

struct TStampCase {
    QDateTime Moment;
    // Two digits each for year, month, day, hour, minute and second: 5 March 2024, 14:07:09 gives
    // 240305140709.
    const char* Time12;
    // Year with four digits, then month and day.
    const char* Date8;
    // Days since 30 December 1899 rounded to the nearest whole day, so an afternoon counts as the
    // next day: 11:59:59 on 5 March 2024 gives 45356, 14:07:09 on the same day 45357.
    std::int64_t Days;
};

// Day counts from Python: (datetime(...) - datetime(1899, 12, 30)).total_seconds() / 86400 and
// its round(), which rounds halves to even as well.
const TStampCase StampCases[] = {
    {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), "240305140709", "20240305", 45357},
    {QDateTime(QDate(2024, 3, 5), QTime(11, 59, 59)), "240305115959", "20240305", 45356},
    {QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)), "240305120000", "20240305", 45356},  // 45356.5: even
    {QDateTime(QDate(2024, 3, 6), QTime(12, 0, 0)), "240306120000", "20240306", 45358},  // 45357.5: even
    {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), "991231235959", "19991231", 36526},
    {QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)), "000101000000", "20000101", 36526},
    {QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0)), "991230000000", "18991230", 0},
    {QDateTime(QDate(2031, 7, 9), QTime(6, 5, 4)), "310709060504", "20310709", 48038},
};

// The three functions take the moment as an argument, so no window is needed here.
TEST(Stamps, TimeDateAndDayCountOfAMoment)
{
    for (const TStampCase& c : StampCases) {
        SCOPED_TRACE(c.Time12);
        EXPECT_EQ(TimeStamp12(c.Moment), c.Time12);
        EXPECT_EQ(DateStamp8(c.Moment), c.Date8);
        EXPECT_EQ(DayCountRounded(c.Moment), c.Days);
    }
}

TEST(Stamps, ProjectNameAndBothSeedsComeFromTheInjectedMoment)
{
    for (const TStampCase& c : StampCases) {
        SCOPED_TRACE(c.Time12);
        TWindowRig rig(100);
        // The clock belongs to the rig, whose constructor has already built a window with another
        // moment. The moment is set now and the window built anew, or the boxes would show stamps
        // of the first creation.
        rig.Clock.Moment = c.Moment;
        rig.Build(100);
        // The three boxes use three forms of the same moment. For 5 March 2024, 14:07:09 they read
        // rm240305140709, 20240305 and 45357; the case of 30 December 1899 gives a bootstrap seed
        // of 0.
        EXPECT_EQ(Ss(rig.Controls().As<QLineEdit>("ProjNameBox")->text()), std::string("rm") + c.Time12);
        EXPECT_EQ(Ss(rig.Controls().As<QLineEdit>("random_splitseed")->text()), c.Date8);
        EXPECT_EQ(Ss(rig.Controls().As<QLineEdit>("opt_boot_seed")->text()), std::to_string(c.Days));
    }
}

// ---- screen check ----

struct TScreenCase {
    int Width, Height;
    // Whether the creation is expected to leave a message in the prompts.
    bool Cautions;
};

// Adds nothing to the base class; it carries the parameter, so that a size that fails is reported
// as a test of its own.
class ScreenCheck : public ::testing::TestWithParam<TScreenCase> {};

TEST_P(ScreenCheck, CautionsOnlyBelow1024By768)
{
    const TScreenCase c = GetParam();
    TWindowRig rig(100);
    // The constructor has built a window already and may have left a message, which would spoil
    // the count below.
    rig.Prompts.Messages.clear();
    rig.Screen.Size = QSize(c.Width, c.Height);
    rig.Build(100);
    // Without a caution there is no first message to read, so the case ends in this branch.
    if (!c.Cautions) {
        EXPECT_TRUE(rig.Prompts.Messages.empty());
        return;
    }
    // An assertion, because the first message is read next.
    ASSERT_EQ(rig.Prompts.Messages.size(), 1u);
    EXPECT_EQ(rig.Prompts.Messages[0], "Caution: current screen resolution (" + std::to_string(c.Width) + "*"
                                           + std::to_string(c.Height)
                                           + ") is less than the recommended minimum of 1024*768. The program may "
                                             "not be properly displayed.");
}

// Width and height are judged separately: 1280*720 fails by its height alone and 800*800 by its
// width alone. 1023*768 and 1024*767 are one pixel short, while 1024*768 itself passes.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenCheck,
                         ::testing::Values(TScreenCase{1280, 720, true}, TScreenCase{1024, 768, false},
                                           TScreenCase{1023, 768, true}, TScreenCase{1024, 767, true},
                                           TScreenCase{800, 800, true}, TScreenCase{1920, 1080, false}));

// The table test puts its expected sentence together from the numbers of the case; here it is
// written out whole. The second build uses edition 0, so the caution is seen in that edition as
// well.
TEST(ScreenCheckText, NamesTheSizeOfA1280By720Screen)
{
    TWindowRig rig(100);
    rig.Prompts.Messages.clear();
    rig.Screen.Size = QSize(1280, 720);
    rig.Build(0);
    ASSERT_EQ(rig.Prompts.Messages.size(), 1u);
    EXPECT_EQ(rig.Prompts.Messages[0],
              "Caution: current screen resolution (1280*720) is less than the recommended minimum of 1024*768. "
              "The program may not be properly displayed.");
}

// ---- limits, latent classes, navigation ----

TEST(Startup, LimitsPanelShowsTheRecordsHardLimits)
{
    TWindowRig rig(100);
    // The values are literals and not read from the record, so a changed limit has to be changed
    // here too.
    const std::pair<const char*, const char*> limits[] = {{"MAXKBox", "50"}, {"MAXNBox", "5000"}, {"MAXGBox", "50"},
                                                          {"MAXCBox", "20"}, {"MAXLBox", "12"},  {"MAXRBox", "500"}};
    for (const auto& [name, value] : limits) EXPECT_EQ(Ss(rig.Controls().As<QLabel>(name)->text()), value) << name;
}

// Widgets whose enabled state must follow opt_lca in both directions. Four others are kept out
// because they behave differently: opt_lca_start_true and opt_lca_recovery depend on the data
// source as well, opt_lca_save stays disabled even when the box is checked, and opt_lca_print_det
// is enabled while the box is unchecked.
const char* const LcaFollowers[] = {
    "opt_lca_lab01",      "opt_lca_lo",         "opt_lca_lo_inc",  "opt_lca_lo_dec",     "opt_lca_hi",
    "opt_lca_hi_inc",     "opt_lca_hi_dec",     "opt_lca_eq",      "opt_lca_lab02",      "opt_lca_lab04",
    "opt_lca_rep_num",    "opt_lca_print_iter", "opt_lca_print_init", "opt_lca_start_iter", "opt_lca_maxiterbox",
    "opt_lca_maxiterlab", "opt_lca_precbox",    "opt_lca_preclab", "opt_lca_gof_aic",    "opt_lca_gof_chi",
    "opt_lca_gof_res",    "opt_lca_gof_or",     "opt_lca_expost",  "opt_lca_quer",       "opt_lca_hoch"};

TEST(LatentClassBox, UncheckedAfterStartupWithItsOptionsDisabled)
{
    for (const std::int32_t edition : {100, 0}) {
        TWindowRig rig(edition);
        EXPECT_FALSE(rig.Controls().As<QCheckBox>("opt_lca")->isChecked());
        for (const char* name : LcaFollowers) EXPECT_FALSE(rig.Controls().Widget(name)->isEnabled()) << name;
        // Left alone by the switch.
        EXPECT_TRUE(rig.Controls().Widget("opt_lca_print_det")->isEnabled());
        EXPECT_FALSE(rig.Controls().Widget("opt_lca_save")->isEnabled());
    }
}

struct TLcaSwitchCase {
    // Put into the record before the box is checked.
    std::int32_t DataSource;
    // Expected state of the two true-value options once the box is checked; of the sources listed,
    // 32 alone enables them.
    bool TrueStartEnabled;
};

TEST(LatentClassBox, CheckingEnablesItsOptionsAndTheTrueValueOnesOnlyForSimulatedClasses)
{
    const TLcaSwitchCase cases[] = {{0, false}, {1, false}, {31, false}, {32, true}};
    for (const TLcaSwitchCase& c : cases) {
        SCOPED_TRACE(c.DataSource);
        TWindowRig rig(0);
        // Set after the window exists, because its creation puts the source back to 0.
        AnalysisData.DataSource = c.DataSource;
        // Qt reports a toggle only when the state changes, so this works because the box starts
        // unchecked.
        rig.Controls().As<QCheckBox>("opt_lca")->setChecked(true);
        for (const char* name : LcaFollowers) EXPECT_TRUE(rig.Controls().Widget(name)->isEnabled()) << name;
        EXPECT_EQ(rig.Controls().Widget("opt_lca_start_true")->isEnabled(), c.TrueStartEnabled);
        EXPECT_EQ(rig.Controls().Widget("opt_lca_recovery")->isEnabled(), c.TrueStartEnabled);
        EXPECT_FALSE(rig.Controls().Widget("opt_lca_save")->isEnabled());
        rig.Controls().As<QCheckBox>("opt_lca")->setChecked(false);
        for (const char* name : LcaFollowers) EXPECT_FALSE(rig.Controls().Widget(name)->isEnabled()) << name;
        // Unchecking disables the true-value option for source 32 too, where it had been enabled.
        EXPECT_FALSE(rig.Controls().Widget("opt_lca_start_true")->isEnabled());
        // The record outlives the rig, so the source does not stay behind after the case.
        AnalysisData.DataSource = 0;
    }
}

// The index is the row in the grid of edition 0. The leading blanks belong to the text and are
// compared.
const char* const NaviLabels[21] = {
    "[0] Syntax",      "[1] Data",    "     - SPSS",      "     - ASCII",   "     - SIM",     "     - GRID",
    "     - MISS VAL", "     - EXPORT", "[2] Model",      "     - RM",      "     - nPLM",    "     - LCA",
    "     - CTT",      "     - Bootstrap", "[3] Output",  "     - Listing", "     - Plots",   "     - Log",
    "     - Details",  "[!] Options", "[H] Help"};
// Runs parallel to NaviLabels; true marks a row that the standard build leaves out. Six are
// marked, so 15 labels remain, and with the empty row zero that grid has 16 rows. Both tables must
// be changed together.
const bool NaviDeveloperRow[21] = {true,  false, false, false, true,  false, true,  false, false, false, true,
                                   false, false, true,  false, false, false, false, true,  false, false};

TEST(NavigationGrid, DeveloperModeListsAllTwentyOneRows)
{
    TWindowRig rig(0);
    TGridQt grid = rig.Form->Grid("NaviGrid");
    ASSERT_EQ(grid.RowCount(), 21);
    for (int r = 0; r < 21; ++r) EXPECT_EQ(grid.Cell(0, r), NaviLabels[r]) << r;
    // The column comes first in Cell: column 1 holds the description, here that of row 13, the
    // Bootstrap entry.
    EXPECT_EQ(grid.Cell(1, 13), "   Perform ex-post power analyis (parametric bootstrap) for the LRT (Andersen)");
}

TEST(NavigationGrid, StandardBuildLeavesRowZeroEmptyAndCloseTheGaps)
{
    TWindowRig rig(100);
    TGridQt grid = rig.Form->Grid("NaviGrid");
    // Row zero stays in the standard grid as an empty row, so the remaining labels start at row 1.
    std::vector<std::string> expected{""};
    for (int r = 0; r < 21; ++r)
        if (!NaviDeveloperRow[r]) expected.push_back(NaviLabels[r]);
    // Checks the two tables above against each other before the grid is compared with them.
    ASSERT_EQ(expected.size(), 16u);
    ASSERT_EQ(grid.RowCount(), 16);
    for (int r = 0; r < 16; ++r) EXPECT_EQ(grid.Cell(0, r), expected[static_cast<std::size_t>(r)]) << r;
    EXPECT_EQ(grid.Cell(1, 0), "");
    // Rows 0 and 4 of the full list are left out, so its row 5 moves up to row 4. The description
    // in the next check must have moved with it.
    EXPECT_EQ(grid.Cell(0, 4), "     - GRID");
    EXPECT_EQ(grid.Cell(1, 4), "   Show Data Grid and select variables for analysis");
    // The description column stays out of sight.
    EXPECT_TRUE(rig.Controls().As<QTableWidget>("NaviGrid")->isColumnHidden(1));
}

// ---- memos, record, pages ----

TEST(Startup, TheFiveMemosAreBoundIntoTheRecord)
{
    // Old values are put in first; otherwise the empty and zero values below could simply be what
    // the record held before.
    AnalysisData.Title = "old";
    AnalysisData.Subtitle = "old";
    AnalysisData.RunCount = 7;
    AnalysisData.DataSource = 2;
    TWindowRig rig(100);
    EXPECT_EQ(AnalysisData.Title, "");
    EXPECT_EQ(AnalysisData.Subtitle, "");
    EXPECT_EQ(AnalysisData.RunCount, 0);
    EXPECT_EQ(AnalysisData.DataSource, 0);
    // The pointers are copied into this table after the creation, which is what binds them.
    const std::pair<ITextPane*, const char*> bound[] = {{AnalysisData.ListingMemo, "lst"},
                                                        {AnalysisData.LogMemo, "log"},
                                                        {AnalysisData.PatternMemo, "pat"},
                                                        {AnalysisData.LrtDetailsMemo, "det1sam"},
                                                        {AnalysisData.AicDetailsMemo, "det2sam"}};
    for (const auto& [pane, name] : bound) {
        SCOPED_TRACE(name);
        ASSERT_NE(pane, nullptr);
        // Written through the record's pointer and read from the named widget, which shows that
        // the pointer leads to that memo and not to another. The line end arrives as a plain
        // newline in the widget's text.
        pane->Append(std::string("line of ") + name + "\r\nsecond");
        EXPECT_EQ(Ss(rig.Controls().As<QPlainTextEdit>(name)->toPlainText()), std::string("line of ") + name + "\nsecond");
    }
    // ListingOf must write to the same memo: two lines from the loop and this one make three.
    ListingOf(AnalysisData).Append("x");
    EXPECT_EQ(AnalysisData.ListingMemo->LineCount(), 3);
}

TEST(Startup, ClosingTheWindowUnbindsItsMemos)
{
    {
        // The inner block ends the rig's life before the pointers are checked. The assertion shows
        // that there was a binding to undo.
        TWindowRig rig(100);
        ASSERT_NE(AnalysisData.ListingMemo, nullptr);
    }
    // A pointer that kept its value would refer to a widget that no longer exists.
    EXPECT_EQ(AnalysisData.ListingMemo, nullptr);
    EXPECT_EQ(AnalysisData.LogMemo, nullptr);
    EXPECT_EQ(AnalysisData.PatternMemo, nullptr);
    EXPECT_EQ(AnalysisData.LrtDetailsMemo, nullptr);
    EXPECT_EQ(AnalysisData.AicDetailsMemo, nullptr);
}

TEST(Startup, ActivePagesAndTabPositions)
{
    TWindowRig rig(0);
    const std::pair<const char*, const char*> active[] = {{"RMPages", "RM_DAT_View"}, {"RMDetails", "RMDET_lrt"},
                                                          {"DATPages", "DAT_SPSS_Page"}, {"MODPages", "MOD_RM_Page"},
                                                          {"OUTPages", "OUT_LST_Page"}, {"SIMPages", "SIM_RM"}};
    for (const auto& [pages, page] : active)
        EXPECT_EQ(rig.Controls().As<QTabWidget>(pages)->currentWidget(), rig.Controls().Widget(page)) << pages;
    EXPECT_EQ(Tag(rig.Controls().Widget("SIMPages")), 1);
    for (const char* pages : {"DATPages", "MODPages", "OUTPages", "OPTPages"})
        EXPECT_EQ(rig.Controls().As<QTabWidget>(pages)->tabPosition(), QTabWidget::North) << pages;
    // The box starts checked, so this is a change of state and moves the tabs of the four page
    // sets from the top to the bottom.
    rig.Controls().As<QCheckBox>("tabtop")->setChecked(false);
    for (const char* pages : {"DATPages", "MODPages", "OUTPages", "OPTPages"})
        EXPECT_EQ(rig.Controls().As<QTabWidget>(pages)->tabPosition(), QTabWidget::South) << pages;
    // These pages must be out of sight in the developer edition as well, which is the one built
    // here.
    for (const char* page : {"opt0", "opt2", "opt3", "opt4", "opt5", "opt7", "opt8"})
        EXPECT_FALSE(IsShown(rig.Controls().Widget(page))) << page;
}

TEST(Startup, StatusBarProgressPanelAndSmallGrids)
{
    TWindowRig rig(100);
    // The two leading blanks are part of the text; panes 1 to 4 start empty.
    EXPECT_EQ(rig.Form->StatusText(0), "  Ready!");
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(rig.Form->StatusText(p), "") << p;
    EXPECT_TRUE(rig.Form->ProgressPanel()->isHidden());
    EXPECT_FALSE(IsShown(rig.Controls().Widget("lstlst")));
    EXPECT_FALSE(IsShown(rig.Controls().Widget("lstsplitter")));
    EXPECT_TRUE(IsShown(rig.Controls().Widget("lst")));
    const TGridQt mc = rig.Form->Grid("mcgrid");
    EXPECT_EQ(mc.RowCount(), 1);
    EXPECT_EQ(mc.ColCount(), 1);
    EXPECT_EQ(rig.Form->Grid("det1dis").ColCount(), 1);
    EXPECT_FALSE(LogMcRows);
    // Compared with the memo's actual font, so the test does not depend on the default font size
    // of the platform.
    EXPECT_EQ(Ss(rig.Controls().As<QLabel>("jobfont")->text()),
              std::to_string(rig.Controls().As<QPlainTextEdit>("job")->font().pointSize()));
    // The path differs between machines, so the leading blank is the part that is checked. For an
    // empty label substr gives an empty string and the check fails without an exception.
    EXPECT_EQ(Ss(rig.Controls().As<QLabel>("projpathlabel")->text()).substr(0, 1), " ");
    EXPECT_TRUE(rig.Controls().As<QCheckBox>("tabtop")->isChecked());
}

TEST(Startup, GridsFilledAtCreation)
{
    TWindowRig rig(0);
    const TGridQt sim = rig.Form->Grid("simrmpar");
    // The sizes are asserted before the cells are read, since a cell outside the grid throws.
    ASSERT_EQ(sim.RowCount(), 6);
    ASSERT_EQ(sim.ColCount(), 6);
    const char* const simHeads[] = {"", "Loc.", "Disc.", "Guess.", "DIF", "Alg."};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(sim.Cell(c, 0), simHeads[c]);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(sim.Cell(0, r), "Item " + std::to_string(r));
    const int simWidths[] = {50, 45, 45, 45, 45, 45};
    // Widths are no matter of the grid adapter, so they are read from the table widget.
    for (int c = 0; c < 6; ++c) EXPECT_EQ(rig.Controls().As<QTableWidget>("simrmpar")->columnWidth(c), simWidths[c]);

    const TGridQt ascii = rig.Form->Grid("asciivars");
    ASSERT_EQ(ascii.RowCount(), 3);
    ASSERT_EQ(ascii.ColCount(), 3);
    EXPECT_EQ(ascii.Cell(0, 0), "Var.No.");
    EXPECT_EQ(ascii.Cell(1, 0), "Name");
    EXPECT_EQ(ascii.Cell(2, 0), "Label (optional)");
    EXPECT_EQ(rig.Controls().As<QTableWidget>("asciivars")->columnWidth(2), 250);

    const TGridQt start = rig.Form->Grid("startvalgrid");
    // This grid lies on its side: the numbers run across the top from column 1 to 10, and Items
    // and Score are rows.
    ASSERT_EQ(start.RowCount(), 3);
    ASSERT_EQ(start.ColCount(), 11);
    EXPECT_EQ(start.Cell(0, 1), "Items");
    EXPECT_EQ(start.Cell(0, 2), "Score");
    for (int c = 1; c <= 10; ++c) {
        EXPECT_EQ(start.Cell(c, 0), "no. " + std::to_string(c));
        EXPECT_EQ(start.Cell(c, 1), "0");
        EXPECT_EQ(start.Cell(c, 2), "0");
    }
    const TGridQt fix = rig.Form->Grid("gllamm_fix");
    ASSERT_EQ(fix.ColCount(), 3);
    EXPECT_EQ(fix.Cell(0, 0), "I/P");
    EXPECT_EQ(fix.Cell(1, 0), "Beta");
    EXPECT_EQ(fix.Cell(2, 0), "Pos");
}

TEST(Startup, InstructionAndHelpTextsCarryTheirHeadings)
{
    TWindowRig rig(100);
    TTextPaneQt ascii(rig.Controls().As<QPlainTextEdit>("asciipreview"));
    const std::string text = "\r\n" + ascii.Text();  // the first line counts as following a line end
    for (const char* heading : {"   W o r k i n g    w i t h   A S C I I - d a t a", "   0. FORMAT",
                                "   1. HEADER (variable names):", "   2. OPEN DATA:",
                                "   3. VARIABLE NAMES/LABELS (Grid)", "   4. READING DATA", "   5. SPECIAL",
                                "   6. ALLES WALZER!"}) {
        // The heading must follow an empty line and fill its own line, so the same words inside
        // running text do not count. The line end put in front above lets a memo that begins with
        // one empty line meet this for its first heading.
        const std::size_t at = text.find(std::string("\r\n\r\n") + heading + "\r\n");
        EXPECT_NE(at, std::string::npos) << heading;
    }
    const std::string help = TTextPaneQt(rig.Controls().As<QPlainTextEdit>("hlp")).Text();
    for (const char* heading : {"  0. How to cite this program", "  1. Access your data",
                                "  2. Select variables in the data GRID page", "  3. Choose procedure & options",
                                "You can select up to 12 latent classes."})
        EXPECT_NE(help.find(heading), std::string::npos) << heading;
    const std::string about = TTextPaneQt(rig.Controls().As<QPlainTextEdit>("AboutMemo")).Text();
    // The text must begin with an empty line and then this heading; the two other headings may
    // stand anywhere after an empty line.
    EXPECT_EQ(about.rfind("\r\nCITATION\r\n", 0), 0u);
    EXPECT_NE(about.find("\r\n\r\nDISCLAIMER\r\n"), std::string::npos);
    EXPECT_NE(about.find("\r\n\r\nCREDITS\r\n"), std::string::npos);
}

// ---- about panel ----

TEST(AboutPanel, StaysForTheEditionsIntervalCentredInTheWindow)
{
    for (const std::int32_t edition : {100, 0}) {
        TWindowRig rig(edition);
        QWidget* panel = rig.Controls().Widget("AboutPanel");
        QTimer* timer = rig.Form->AboutTimer();
        // Half a second in the developer edition, two seconds in the standard one.
        EXPECT_EQ(timer->interval(), edition == 0 ? 500 : 2000);
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(IsShown(panel));
        // Integer division: with an odd difference the panel sits half a pixel to the left, for
        // example at 150 for a difference of 301.
        EXPECT_EQ(panel->x(), (rig.Form->width() - panel->width()) / 2);
        EXPECT_EQ(panel->y(), (rig.Form->height() - panel->height()) / 2);
        // Raises the timer's signal by name and runs its slots before returning, so the test does
        // not wait for the interval.
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        EXPECT_FALSE(IsShown(panel));
        // Raising the signal does not stop a timer, so it is the slot that must have stopped it.
        EXPECT_FALSE(timer->isActive());
    }
}

TEST(AboutPanel, OkHidesItBeforeTheTimer)
{
    TWindowRig rig(100);
    // The timer is not raised here, so the panel can have been hidden by the button alone.
    rig.Controls().As<QAbstractButton>("OKBut")->click();
    EXPECT_FALSE(IsShown(rig.Controls().Widget("AboutPanel")));
}

// ---- colours ----

QColor Background(const QWidget* w) { return w->palette().color(QPalette::Window); }

TEST(Startup, ClassColoursAndTheTestTheoryHeader)
{
    TWindowRig rig(0);
    // The row index is the number in the widget's name, from col_cl00 to col_cl12.
    const int rgb[13][3] = {{153, 153, 170}, {0, 128, 255},  {0, 102, 192},  {0, 64, 128},   {255, 128, 0},
                            {255, 77, 0},    {171, 91, 65},  {0, 190, 0},    {87, 118, 194}, {179, 102, 102},
                            {240, 66, 40},   {46, 235, 235}, {69, 183, 237}};
    for (int i = 0; i <= 12; ++i) {
        // Numbers below 10 get a leading zero: 7 gives col_cl07.
        const std::string name = std::string("col_cl") + (i < 10 ? "0" : "") + std::to_string(i);
        EXPECT_EQ(Background(rig.Controls().Widget(name)), QColor(rgb[i][0], rgb[i][1], rgb[i][2])) << name;
    }
    EXPECT_EQ(Background(rig.Controls().Widget("hdr_ctt")), QColor(0, 79, 153));
}

// ---- process-wide values ----

TEST(Globals, HistoryFileBesideTheExecutableWhenItsFolderIsWritable)
{
    // The arguments are the program's folder, whether it can be written to, and the data folder
    // used otherwise.
    EXPECT_EQ(HistoryFilePath("/opt/kv", true, "/home/u/.local/share/kv"), "/opt/kv/kv.hst");
    // A slash at the end of the folder is not doubled.
    EXPECT_EQ(HistoryFilePath("/opt/kv/", true, "/x"), "/opt/kv/kv.hst");
    EXPECT_EQ(HistoryFilePath("/opt/kv", false, "/home/u/.local/share/kv"), "/home/u/.local/share/kv/kv.hst");
    // With no data folder to turn to, the program's folder is used although it is not writable.
    EXPECT_EQ(HistoryFilePath("/opt/kv", false, ""), "/opt/kv/kv.hst");
    TWindowRig rig(100);
    // For a shorter name the subtraction below would wrap around and substr would throw.
    ASSERT_GE(HistoryFileName.size(), 7u);
    EXPECT_EQ(HistoryFileName.substr(HistoryFileName.size() - 7), "/kv.hst");
}

TEST(Globals, SeparatorSetHoldsEveryCharacterButTheValueCharacters)
{
    // Emptied first, so whatever is found afterwards was put in by the creation of the window.
    AsciiSeparatorChars.reset();
    TWindowRig rig(100);
    for (int c = 0; c < 256; ++c) {
        // The codes 16 to 25 count as value characters along with comma, minus, point, digits,
        // letters and underscore.
        const bool value = (c >= 16 && c <= 25) || c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9')
                           || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z');
        EXPECT_EQ(AsciiSeparatorChars.test(static_cast<std::size_t>(c)), !value) << c;
    }
    // The 76 value characters leave 180 separators; the sum checks the condition in the loop by a
    // second route.
    EXPECT_EQ(AsciiSeparatorChars.count(), 256u - 10u - 3u - 10u - 26u - 1u - 26u);
}

}  // namespace
}  // namespace kv::test
