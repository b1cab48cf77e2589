// The creation handler of the main window: it turns the declared pages into the working initial
// state, step by step in a fixed order (later steps rely on the click handlers that earlier steps
// trigger).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QBoxLayout>
#include <QFrame>

#include <initializer_list>
#include <utility>

#include "appglobals.h"
#include "histform.h"
#include "mainform.h"
#include "rm_format.h"
#include "textpane_qt.h"

namespace kv {

namespace {

// The hard limits of the analysis record, as the shapes of its tables give them.
constexpr int MaxItemGroups = static_cast<int>(decltype(TRMData::SimItemPosition)::High);
// A data row holds the items first and the split criteria after them, so the criteria get what the
// items leave: with 50 items and room for 20 criteria the row's upper bound is 70. Raising
// MaxItems alone would shrink this number.
constexpr int MaxSplitCriteria = static_cast<int>(TDataRow::High) - MaxItems;
// Classes count from 1 to this bound. ColourClassPanels goes up to the same number, with one more
// panel for index 0.
constexpr int MaxClasses = static_cast<int>(decltype(TLcaParameterSet::Param)::High);
constexpr int MaxStartingSets = 500;  // the latent class routine keeps no table of them
// The build stops when a table of the record changes its shape, because the same numbers are
// written out by hand elsewhere: the lists that end at 50, SimObs at 5000, the 12 classes in
// HelpText and the 13 colours of ColourClassPanels. Adapt those places before changing the numbers
// here.
static_assert(MaxItems == 50 && MaxObservations == 5000 && MaxItemGroups == 50 && MaxSplitCriteria == 20
              && MaxClasses == 12);

// Both ends are included when the step meets them: Numbers(5, 50, 5) gives ten entries, "5" to
// "50". The list is empty when from is greater than to. The step must be positive, as the loop
// would otherwise not come to its end.
std::vector<std::string> Numbers(int from, int to, int step = 1)
{
    std::vector<std::string> items;
    for (int i = from; i <= to; i += step) items.push_back(IntText(i));
    return items;
}

// The head is taken by value, so it can be extended and handed back without touching the caller's
// list. The entries of the tail follow in their order, which shifts their index by the length of
// the head: in Join({"Set..."}, Numbers(1, 50)) the index equals the number shown.
std::vector<std::string> Join(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// One combo box and its initial state. The order of Items matters, because Selected counts from 0
// in it: an entry put in front of the selected one changes the default unless Selected is raised
// too.
struct TListDefault {
    // The name under which the registry knows the box. FillListBoxes uses the result of the lookup
    // at once, so the name must belong to a QComboBox.
    const char* Name;
    std::vector<std::string> Items;
    int Selected;     // index into Items; beyond them: nothing selected
    bool Simulation;  // filled with the simulation page
};

// The table is built at the first call and kept for later ones, so both passes of FillListBoxes
// read the same lists. Examples of the defaults: SimObs with index 5 starts at "500", SimAnz with
// index 8 at "11" (its numbers begin at 3), and gutt_nitems with index 5 at "5", as "Set..." takes
// index 0.
const std::vector<TListDefault>& ListDefaults()
{
    static const std::vector<TListDefault> lists = {
        {"simnoneitems", {"Pls.select...", "3", "4", "5", "6", "7", "8", "9", "10", "15", "20", "25", "30"}, 0, true},
        {"simtyp", {"Random", "Equidistant", "All 0"}, 1, true},
        {"nprevbox", {"all", " 10", "100", "200"}, 0, false},
        {"SimAnz", Join(Numbers(3, 15), {"20", "25", "30", "35", "40", "45", "50", "60", "70", "80", "90"}), 8, true},
        {"SimRange", {"0.5", "1", "2", "3", "4", "5", "6", "7", "8"}, 3, true},
        {"simsplit", {"none", "1", "2", "3", "4", "5"}, 0, true},
        {"opt_split_ng", Numbers(1, 50), 0, true},
        {"gllamm_k", Join({"Set..."}, Numbers(1, 50)), 0, true},
        {"gllamm_i", Join({"Set..."}, Numbers(1, 50)), 0, true},
        {"gutt_nitems", Join({"Set..."}, Numbers(1, 50)), 5, true},
        {"gutt_range", {"Set...", "1", "2", "3", "4"}, 2, true},
        {"gutt_init", {"Random", "Equidistant"}, 1, true},
        {"simshape", {"Normal", "Uniform", "Skewed", "U-shaped", "Constant"}, 0, true},
        {"sim_p1", {"-2", "-1", "1", "0", "1", "2"}, 3, true},
        {"sim_p2", {"1", "2", "3", "4", "5"}, 0, true},
        {"SimObs", {"50", "100", "200", "300", "400", "500", "600", "700", "800", "900", "1000", "2000", "3000", "4000", "5000"}, 5, true},
        {"lca_items", Numbers(3, 10), 2, true},
        {"lca_classes", Numbers(1, 5), 2, true},
        {"opt_mv_perc", {" 0", " 1", " 5", "10", "15", "20", "25", "30", "40", "50", "75"}, 0, true},
        {"exp_delimlist", {"TAB (x09)", "BLANK (x20)", "COMMA (,)", "SEMICOLON (;)"}, 1, false},
        {"opt_gamma", {" - Auto - ", "Difference", "Summation", "Recursion"}, 2, false},
        {"opt_gamma_xalg", {" - Auto - ", "Difference", "Summation", "Recursion", "Sum - 2nd"}, 2, false},
        {"opt_mvtreat", {"Missing by design", "Delete observation", "Replace with 0", "Replace with 1", "Replace with random"}, 1, false},
        {"opt_p_repl", {".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8", ".9"}, 4, false},
        {"drivemeasure", {"Byte (B)", "KiloByte (K)", "MegaByte (M)", "GigaByte (G)", "TeraByte (T)"}, 3, false},
        {"LRTAlpha", {"0.10", "0.05", "0.01"}, 1, false},
        {"random_count", {"none", "1", "2", "3", "4", "5", "10", "15", "20"}, 3, false},
        {"ICCMaxBox", {"0.5", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 3, false},
        {"DotSizeBox", Numbers(1, 10), 2, false},
        {"Barwidthbox", {"2", "5", "10", "20", "50"}, 2, false},
        {"gamma_constvalue", {"0", "0.1", "0.2", "0.3", "0.4", "0.5"}, 0, false},
        {"gamma_rangevalue", {"0.1", "0.2", "0.3", "0.4", "0.5"}, 0, false},
        {"delta_autovalue", {"0.5", "0.6", "0.8", "1.0", "1.5", "2.0", "2.5"}, 3, false},
        // The selection asks for a fourth item that the list does not have.
        {"theta_rangevalue", {"5"}, 3, false},
        {"opt_cl_bullsize", Join({"none"}, Numbers(1, 10)), 8, false},
        {"opt_boot_m", {"none", " 100", " 200", " 500", "1000", "2000", "5000"}, 0, false},
        {"opt_boot_alpha", {"0.01", "0.05", "0.10"}, 1, false},
        {"opt_boot_alg", {"Fixed row marginals", "Free row marginals", "Normal distributed row marginals", "Naive bootstrap (randomly select rows)"}, 0, false},
        {"opt_barcount", Numbers(5, 50, 5), 1, false},
        {"AIC_BarCount", Numbers(5, 50, 5), 1, false},
        {"opt_ndec", Numbers(1, 10), 3, false},
    };
    return lists;
}

// One line of the navigation grid: the label goes to column 0, the description to column 1.
struct TNaviRow {
    const char* Label;
    const char* Description;
    // True for a line that appears in developer mode (edition 0) only.
    bool Developer;
};

// The order here is the order in the grid, but a row's number depends on the edition, since lines
// left out move the later ones up. The GRID line is row 5 in developer mode and row 4 in the
// standard build. Code that goes from a row number to a page has to allow for this.
const TNaviRow NaviRows[] = {
    {"[0] Syntax", "Load/write/execute a syntax job.", true},
    {"[1] Data", "DATA-related options:", false},
    {"     - SPSS", "   Open SPSS-Data", false},
    {"     - ASCII", "   Read ASCII-Data", false},
    {"     - SIM", "   Simulate Data", true},
    {"     - GRID", "   Show Data Grid and select variables for analysis", false},
    {"     - MISS VAL", "   Manage codings and missing values treatment", true},
    {"     - EXPORT", "   Export content of data grid to an ASCII or SPSS file", false},
    {"[2] Model", "MODEL-related options:", false},
    {"     - RM", "   Select options for estimating a RASCH-model", false},
    {"     - nPLM", "   Select options for estimating a BIRNBAUM-model", true},
    {"     - LCA", "   Select options for performing a LATENT CLASS ANALYSIS", false},
    {"     - CTT", "   Select options for computing selected statistics of CLASSICAL TEST THEORY", false},
    {"     - Bootstrap", "   Perform ex-post power analyis (parametric bootstrap) for the LRT (Andersen)", true},
    {"[3] Output", "OUTPUT-Panels", false},
    {"     - Listing", "   Show the results of your analysis", false},
    {"     - Plots", "   Show plots of your analysis", false},
    {"     - Log", "   Show program log (notes, warnings and errors that occured during program execution)", false},
    {"     - Details", "   Show details.", true},
    {"[!] Options", "View/set global options (appearance, project name/path/title)", false},
    {"[H] Help", "   Brief Help.", false},
};

// Each string is one line of the memo, an empty one a blank line; FillAboutMemo appends them in
// this order.
const char* const AboutText[] = {
    "",
    "CITATION",
    "If you use Kastelvorn in a publication, please cite the program:",
    "   Kastelvorn 1.0: Rasch model, latent class and classical test analysis of",
    "   dichotomous item responses. Computer software.",
    "",
    "DISCLAIMER",
    "This program is provided \"as is\", without warranty of any kind, express or",
    "implied, including but not limited to the warranties of merchantability,",
    "fitness for a particular purpose and noninfringement. In no event shall the",
    "authors or copyright holders be liable for any claim, damages or other",
    "liability, whether in an action of contract, tort or otherwise, arising from,",
    "out of or in connection with the program or the use or other dealings in the",
    "program. You use the program at your own risk; check every result that you",
    "rely on. The results of an analysis are only as good as its data and its",
    "model.",
    "",
    "CREDITS",
    "Thanks to the author who shared the wrapper of the SPSS file library.",
    "",
    "Thanks to the author who shared the function of the normal distribution.",
    "",
};

// Fills asciipreview at creation, the same pane that the text calls "here" when it speaks of the
// first lines of an opened file.
const char* const AsciiInstructions[] = {
    "",
    "   W o r k i n g    w i t h   A S C I I - d a t a",
    "",
    "   0. FORMAT",
    "   Values are separated by blanks, tabs or semicolons; a value is a run of",
    "   letters, digits, \"_\", \",\", \"-\" and \".\". Each case starts on a new line.",
    "   Code responses as 0 and 1; any other entry counts as a missing value.",
    "",
    "   1. HEADER (variable names):",
    "   Check the header option when the first line holds the variable names.",
    "",
    "   2. OPEN DATA:",
    "   Press OPEN and choose the file; its first lines are shown here.",
    "",
    "   3. VARIABLE NAMES/LABELS (Grid)",
    "   Name the variables in the grid with the characters a-z, A-Z, 0-9, \"-\" and",
    "   \"_\"; a label is optional.",
    "",
    "   4. READING DATA",
    "   Press READ to read the values into the data grid.",
    "",
    "   5. SPECIAL",
    "   The decimal separator is the point. Data can also be typed into the grid",
    "   directly.",
    "",
    "   6. ALLES WALZER!",
    "   Select the variables on the GRID page and press RUN.",
};

// The number of classes in section 3 b is plain text and does not follow MaxClasses; it has to be
// changed by hand together with that limit.
const char* const HelpText[] = {
    "  ----------------------------------------------------------------------",
    "  0. How to cite this program",
    "  ----------------------------------------------------------------------",
    "  Kastelvorn 1.0: Rasch model, latent class and classical test analysis of",
    "  dichotomous item responses. Computer software.",
    "",
    "  ----------------------------------------------------------------------",
    "  1. Access your data",
    "  ----------------------------------------------------------------------",
    "  Open an SPSS file on the page [1] Data - SPSS, or read a text file on the",
    "  page [1] Data - ASCII.",
    "",
    "  ----------------------------------------------------------------------",
    "  2. Select variables in the data GRID page",
    "  ----------------------------------------------------------------------",
    "  Check the items to analyse; choose a weight variable if needed.",
    "",
    "  ----------------------------------------------------------------------",
    "  3. Choose procedure & options",
    "  ----------------------------------------------------------------------",
    "  a) Rasch model",
    "     Estimate: estimation methods and their options.",
    "     LRT 1: likelihood ratio test (Andersen) with its split criteria.",
    "     LRT 2: likelihood ratio test (Martin-Loef).",
    "     Fit: global, residual based and further fit statistics.",
    "  b) LCA (Latent Class Analysis)",
    "     You can select up to 12 latent classes.",
    "  c) CTT (Classical Test Theory)",
    "     Correlations, item-total correlations and Cronbach's alpha.",
    "",
    "  Press RUN to start the analysis. The results appear in the listing; the",
    "  page Plots shows the plots of the analysis.",
};

// The line break stands between the lines and not after the last one: "a" and "b" become "a\r\nb".
// A count of 0 gives an empty text. The count must not exceed the length of the array; the callers
// take it from std::size.
std::string JoinLines(const char* const* lines, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    return text;
}

// The column comes before the row here, as in TGridQt and unlike Qt's own item(row, column).
// Swapped arguments would compile and write into another cell.
void SetGridText(QTableWidget* grid, int col, int row, const std::string& text)
{
    TGridQt(grid).SetCell(col, row, text);
}

// The widths of a grid's columns and the texts of their row 0, from column 0 on.
void SetColumnHeads(QTableWidget* grid, std::initializer_list<std::pair<int, const char*>> columns)
{
    // The position of a pair in the list is its column, so a column without a head still needs a
    // pair with an empty text to keep the later ones in place. Callers set the column count first.
    int c = 0;
    for (const auto& [width, head] : columns) {
        grid->setColumnWidth(c, width);
        SetGridText(grid, c, 0, head);
        ++c;
    }
}

// The list boxes of the table, those of the simulation page or the others, with their items and
// selection.
void FillListBoxes(const TControlRegistry& controls, bool simulation)
{
    // FormCreate runs this twice, once per value of simulation, so that each box of the table is
    // filled exactly once and at its own step.
    for (const TListDefault& list : ListDefaults()) {
        if (list.Simulation != simulation) continue;
        auto* box = controls.As<QComboBox>(list.Name);
        // Emptying the box first keeps a repeated call from adding the items a second time.
        box->clear();
        for (const std::string& item : list.Items) box->addItem(Qs(item));
        // The selection comes last because its index refers to the finished list. It is needed
        // even for an index beyond the items, as Qt may select the first item by itself when an
        // empty box receives it.
        SelectItem(box, list.Selected);
    }
}

}  // namespace

// Works through numbered steps whose order counts. The edition is set first, because the developer
// controls, the About panel's timer and the navigation grid read it from the global EditionNumber.
// The record receives its memos in step 22, so a step that writes through them belongs after it.
// The simulation lists are filled after their sheet and its tag are set, and the choice of the
// plot option page comes last, since hiding tabs can change the page in front.
void TMainForm::FormCreate()
{
    // 1-2
    EditionNumber = edition_;
    // The record carries its own copy of the edition, so code that has only the record can read it
    // there.
    data_->EditionNumber = EditionNumber;
    QString title = QStringLiteral("Kastelvorn 1.0 ");
    // In developer mode the title shows a date, taken from the last modification of the program
    // file on disk and not from a value compiled in. It is written in the short format of the
    // user's locale.
    if (EditionNumber == 0) {
        const QDate built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
        title = QStringLiteral("Kastelvorn - bugs unlimited [") + QLocale().toString(built, QLocale::ShortFormat)
                + QLatin1Char(']');
    }
    // Step 12 gives the window the same text. The display name applies to the whole application,
    // and on some desktops Qt uses it in the titles of its windows.
    QGuiApplication::setApplicationDisplayName(title);
    // 3
    SetPanelColour(controls_.Widget("hdr_ctt"), QColor(0, 79, 153));
    // 4-5
    ShowDeveloperControls();
    // 6-7
    data_->RunCount = 0;
    // This switch is a global and not a member of the window, so creation puts it back to a known
    // state.
    LogMcRows = false;
    C<QTableWidget>("mcgrid")->setRowCount(1);
    C<QTableWidget>("mcgrid")->setColumnCount(1);
    SetShown(controls_.Widget("lstlst"), false);
    SetShown(controls_.Widget("lstsplitter"), false);
    // 8
    C<QLabel>("projpathlabel")->setText(QStringLiteral(" ") + QDir::toNativeSeparators(QDir::currentPath()));
    // 9-11
    FillAboutMemo();
    // The panel is shown and its timer started here already; step 20 only brings it back in front
    // after the screen check, which may have shown a message.
    PlaceAboutPanel();
    FillNavigationGrid();
    // 12
    setWindowTitle(title);
    // 13
    HistoryFileName = DeriveHistoryFileName(Ss(QCoreApplication::applicationDirPath()));
    // 14
    AsciiSeparatorChars = AsciiSeparatorSet();
    // 15
    C<QCheckBox>("tabtop")->setChecked(true);
    // 16-18
    ProposeStamps();
    progress_->hide();
    ShowLimits();
    // 19
    CheckScreen();
    // 20
    controls_.Widget("AboutPanel")->raise();
    controls_.Widget("AboutPanel")->show();
    // 21
    ShowPage(controls_.Widget("RM_DAT_View"));
    // With the calls around it, this settles which pages are in front at the start, so that the
    // first view does not depend on the order in which the pages were built.
    ShowPage(controls_.Widget("RMDET_lrt"));
    ShowPage(controls_.Widget("DAT_SPSS_Page"));
    ShowPage(controls_.Widget("MOD_RM_Page"));
    ShowPage(controls_.Widget("OUT_LST_Page"));
    // 22
    BindMemos();
    data_->Title.clear();
    data_->Subtitle.clear();
    // 23
    C<QLabel>("jobfont")->setText(Qs(IntText(C<QPlainTextEdit>("job")->font().pointSize())));
    // 24
    auto* weight = C<QComboBox>("wghtvarbox");
    // Entry 0 stands for "no weight", and the entries of variables count from 1. The box therefore
    // starts with this one entry, selected, before a data set is loaded.
    weight->clear();
    weight->addItem(QStringLiteral("no weighting"));
    SelectItem(weight, 0);
    // 25
    SetStatusText(0, "  Ready!");
    // 26
    ShowPage(controls_.Widget("SIM_RM"));
    // The tag tells GENERATE which model the shown sheet stands for. It is set by hand to match
    // the SIM_RM sheet chosen just above; the two have to be changed together.
    SetTag(controls_.Widget("SIMPages"), 1);
    FillSimulationLists();
    // 27
    data_->DataSource = 0;
    // Goes with the source code 0 above: no data set is loaded yet, so the panel names none.
    SetStatusText(1, "");
    // 28
    FillRemainingLists();
    C<QCheckBox>("opt_lca")->setChecked(false);
    C<QTableWidget>("det1dis")->setColumnCount(1);
    TTextPaneQt(C<QPlainTextEdit>("hlp")).SetText(JoinLines(HelpText, std::size(HelpText)));
    // 29-30
    ColourClassPanels();
    // opt4 is hidden with the others and still put in front below, so its tab is hidden while its
    // page is the current one.
    for (const char* page : {"opt0", "opt2", "opt3", "opt4", "opt5", "opt7", "opt8"})
        SetShown(controls_.Widget(page), false);
    // Hiding the tabs moved the page in front; opt4 stays there until the first plot.
    ShowPage(controls_.Widget("opt4"));
}

// Needs EditionNumber, so it must run after step 1. It works in two passes: the registry's
// developer-only names follow the edition, then a fixed set of controls is shown in both editions.
void TMainForm::ShowDeveloperControls()
{
    const bool developer = EditionNumber == 0;
    // Sets the state both ways, showing the controls in developer mode and hiding them otherwise,
    // so the state they were built with does not matter.
    for (const std::string& name : controls_.DeveloperOnlyNames()) SetShown(controls_.Widget(name), developer);
    // These controls are shown whatever the edition. The loop has to stay behind the first one: in
    // the standard build that one would hide again each of them that is on the developer-only
    // list.
    for (const char* name : {"opt_lca_print_det", "opt_rm_fit_aic_box", "opt_rm_fit_aic", "opt_rm_fit_sat",
                             "opt_rm_fit_inf_box", "opt_rm_fit_inf", "opt_rm_fit_inf_list"})
        SetShown(controls_.Widget(name), true);
}

void TMainForm::FillAboutMemo()
{
    TTextPaneQt memo(C<QPlainTextEdit>("AboutMemo"));
    // AppendLines adds to what the memo holds; without this the text would follow whatever is
    // already there.
    memo.Clear();
    AppendLines(memo, std::vector<std::string>(std::begin(AboutText), std::end(AboutText)));
}

// Centres the panel from the sizes that the window and the panel have at this moment. A later
// change of the window's size does not move it through this method.
void TMainForm::PlaceAboutPanel()
{
    QWidget* panel = controls_.Widget("AboutPanel");
    // In a window 1000 wide, a panel 400 wide is placed at x = 300. A panel larger than the window
    // gets a negative position and sticks out equally on both sides, give or take the rounding.
    panel->move((width() - panel->width()) / 2, (height() - panel->height()) / 2);
    panel->show();
    // In milliseconds: half a second in developer mode, two seconds in the standard build.
    // AboutTimerTimer is the handler for the timer's event.
    aboutTimer_->setInterval(EditionNumber == 0 ? 500 : 2000);
    aboutTimer_->start();
}

// Copies NaviRows into the grid with a row counter of its own, which moves on for the lines shown
// and for the one blank row. Developer mode ends with 21 rows; the standard build leaves out six
// lines, keeps one row blank and ends with 16.
void TMainForm::FillNavigationGrid()
{
    TGridQt grid = Grid("NaviGrid");
    const bool developer = EditionNumber == 0;
    int row = 0;
    for (const TNaviRow& entry : NaviRows) {
        if (entry.Developer && !developer) {
            // The counter is 0 only at the first entry, so just the syntax line leaves a gap, and
            // "[1] Data" is row 1 in both editions. Later developer lines, such as SIM, are
            // skipped without a gap.
            if (row == 0) ++row;  // the syntax row stays empty in the standard build
            continue;
        }
        // The grid grows as needed before a cell is written. In the standard build the first line
        // written goes to row 1, so the count becomes at least 2 and row 0 exists as well.
        if (grid.RowCount() <= row) grid.SetRowCount(row + 1);
        grid.SetCell(0, row, entry.Label);
        grid.SetCell(1, row, entry.Description);
        ++row;
    }
    // Cuts off rows that the grid had before and that no entry filled; the counter is the number
    // of rows used, the blank one included.
    grid.SetRowCount(row);
}

void TMainForm::ProposeStamps()
{
    // The clock is read once, so the project name and both seeds stem from the same moment even
    // when midnight passes between the lines. It comes from the services, which lets a fixed clock
    // give repeatable values.
    const QDateTime now = services_.Clock->Now();
    C<QLineEdit>("ProjNameBox")->setText(Qs("rm" + TimeStamp12(now)));
    // Both seeds are derived from the current time and not drawn at random. They are proposals in
    // edit boxes, and random_newseedClick exists for another split seed.
    C<QLineEdit>("random_splitseed")->setText(Qs(DateStamp8(now)));
    C<QLineEdit>("opt_boot_seed")->setText(Qs(IntText(DayCountRounded(now))));
}

// The labels take their numbers from the constants, so they follow the limits without a change
// here: 50, 5000, 50, 20, 12 and 500 in the order of the lines.
void TMainForm::ShowLimits()
{
    C<QLabel>("MAXKBox")->setText(Qs(IntText(MaxItems)));
    C<QLabel>("MAXNBox")->setText(Qs(IntText(MaxObservations)));
    C<QLabel>("MAXGBox")->setText(Qs(IntText(MaxItemGroups)));
    C<QLabel>("MAXCBox")->setText(Qs(IntText(MaxSplitCriteria)));
    C<QLabel>("MAXLBox")->setText(Qs(IntText(MaxClasses)));
    // The one limit of the six that is not taken from a table of the record, so neither a table's
    // shape nor the static_assert checks it.
    C<QLabel>("MAXRBox")->setText(Qs(IntText(MaxStartingSets)));
}

// Warns and lets the creation go on; a small screen does not keep the program from starting. Size
// and message both go through the services, so the check can run without a real screen.
void TMainForm::CheckScreen()
{
    const QSize screen = services_.Screen->ScreenSize();
    // One dimension below the minimum is enough: 1920*700 warns, while exactly 1024*768 does not.
    if (screen.width() < 1024 || screen.height() < 768)
        services_.Prompts->ShowMessage("Caution: current screen resolution (" + IntText(screen.width()) + "*"
                                       + IntText(screen.height())
                                       + ") is less than the recommended minimum of 1024*768. The program may "
                                         "not be properly displayed.");
}

// Connects the record to the window's text panes, so that the computing core can write without
// knowing the widgets. The window owns the wrappers, the record only borrows them.
void TMainForm::BindMemos()
{
    // The wrappers are made before their addresses are handed out below. Replacing one later would
    // leave the record with a dangling pointer until its reference is set again.
    lstPane_ = std::make_unique<TTextPaneQt>(C<QPlainTextEdit>("lst"));
    logPane_ = std::make_unique<TTextPaneQt>(C<QPlainTextEdit>("log"));
    patPane_ = std::make_unique<TTextPaneQt>(C<QPlainTextEdit>("pat"));
    det1Pane_ = std::make_unique<TTextPaneQt>(C<QPlainTextEdit>("det1sam"));
    det2Pane_ = std::make_unique<TTextPaneQt>(C<QPlainTextEdit>("det2sam"));
    // get() passes a plain pointer and keeps the ownership in the window. These five references
    // are valid only as long as the window's panes live, which is why the record must not write
    // through them afterwards.
    data_->ListingMemo = lstPane_.get();
    data_->LogMemo = logPane_.get();
    data_->PatternMemo = patPane_.get();
    data_->LrtDetailsMemo = det1Pane_.get();
    data_->AicDetailsMemo = det2Pane_.get();
}

// Fills the combo boxes marked as simulation in the table, then prepares the two parameter grids
// of the page.
void TMainForm::FillSimulationLists()
{
    FillListBoxes(controls_, true);
    // SimObs has 15 entries, and Qt shows ten by default before it scrolls; this shows the whole
    // list at once.
    C<QComboBox>("SimObs")->setMaxVisibleItems(15);

    // Heads are ordinary cells of row 0 in these grids, not Qt's header sections, so the values
    // begin at row 1. The row count is left as the page was built.
    auto* fix = C<QTableWidget>("gllamm_fix");
    fix->setColumnCount(3);
    SetGridText(fix, 0, 0, "I/P");
    SetGridText(fix, 1, 0, "Beta");
    SetGridText(fix, 2, 0, "Pos");

    auto* par = C<QTableWidget>("simrmpar");
    // Row 0 for the heads and rows 1 to 5 for five items; column 0 holds the item labels and the
    // other five the parameters.
    par->setRowCount(6);
    par->setColumnCount(6);
    SetColumnHeads(par, {{50, ""}, {45, "Loc."}, {45, "Disc."}, {45, "Guess."}, {45, "DIF"}, {45, "Alg."}});
    for (int r = 1; r <= 5; ++r) SetGridText(par, 0, r, "Item " + IntText(r));
}

// Fills the boxes outside the simulation page, then the grids and edit boxes whose defaults are
// not in the table.
void TMainForm::FillRemainingLists()
{
    FillListBoxes(controls_, false);

    auto* vars = C<QTableWidget>("asciivars");
    // One row of heads and two for variables.
    vars->setRowCount(3);
    vars->setColumnCount(3);
    SetColumnHeads(vars, {{60, "Var.No."}, {60, "Name"}, {250, "Label (optional)"}});
    TTextPaneQt(C<QPlainTextEdit>("asciipreview")).SetText(JoinLines(AsciiInstructions, std::size(AsciiInstructions)));

    // The limits below are set as text with a decimal point, whatever the user's locale.
    C<QLineEdit>("rprecbox")->setText(QStringLiteral("0.00001"));
    C<QLineEdit>("opt_lca_precbox")->setText(QStringLiteral("0.00001"));
    C<QLineEdit>("gprecbox")->setText(QStringLiteral("0.01"));
    C<QLineEdit>("rmaxiterbox")->setText(QStringLiteral("750"));
    C<QLineEdit>("opt_lca_maxiterbox")->setText(QStringLiteral("750"));

    auto* start = C<QTableWidget>("startvalgrid");
    // Row 0 holds the heads, row 1 the values of the items and row 2 those of the scores. Column 0
    // takes the labels, which leaves columns 1 to 10 for values.
    start->setRowCount(3);
    start->setColumnCount(11);
    start->setColumnWidth(0, 80);
    SetGridText(start, 0, 0, "");
    SetGridText(start, 0, 1, "Items");
    SetGridText(start, 0, 2, "Score");
    // Starts at 1 to spare the label column. Each value cell receives "0", so the grid has a
    // number in every one of its 20 value cells from the start.
    for (int c = 1; c <= 10; ++c) {
        SetGridText(start, c, 0, "no. " + IntText(c));
        SetGridText(start, c, 1, "0");
        SetGridText(start, c, 2, "0");
    }
    C<QLineEdit>("opt_lca_rep_num")->setText(QStringLiteral("500"));
    C<QLineEdit>("opt_lca_start_iter")->setText(QStringLiteral("40"));
}

// Gives the panels col_cl00 to col_cl12 their initial colours; the row of the table is the number
// in the panel's name.
void TMainForm::ColourClassPanels()
{
    // Red, green and blue, each from 0 to 255. The table has 13 rows for the indexes 0 to 12.
    static const int colours[13][3] = {{153, 153, 170}, {0, 128, 255}, {0, 102, 192}, {0, 64, 128},  {255, 128, 0},
                                       {255, 77, 0},    {171, 91, 65}, {0, 190, 0},   {87, 118, 194}, {179, 102, 102},
                                       {240, 66, 40},   {46, 235, 235}, {69, 183, 237}};
    // The bound is written out and does not follow MaxClasses. A further class needs a higher
    // bound, another row of colours and a panel of the matching name.
    for (int i = 0; i <= 12; ++i) {
        // The number is padded to two digits to meet the registered names: 3 gives "col_cl03" and
        // 12 gives "col_cl12".
        const std::string name = "col_cl" + FormatIntZeroPad(i, 2);
        SetPanelColour(controls_.Widget(name), QColor(colours[i][0], colours[i][1], colours[i][2]));
    }
}

}  // namespace kv
