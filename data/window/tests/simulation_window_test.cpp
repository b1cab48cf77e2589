// The simulation page through the control registry, in developer mode: GENERATE for every model
// (grid, lists, status panels, record), its refusals, the DEFINE buttons, the grids' editors and
// the marks of the next step.
#include <QAbstractButton>
#include <QApplication>
#include <functional>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "../../tests/spss_test_support.h"
#include "app_test_support.h"
#include "kv_random.h"
#include "rm_format.h"
#include "rm_simulate.h"
#include "textpane_qt.h"

namespace kv::test {
namespace {

#include "../../tests/oracles/sim_golden.inc"

// Runs the simulation page in a real main form and compares what the user would see (grid text,
// list entries, status panels, messages, bold and enabled marks) with the global AnalysisData
// record and the random generator's state. The fixture empties that record and builds a new
// window; its helpers find controls by name and turn grids and lists into plain strings. The usual
// path is DEFINE, which fills a parameter grid, then GENERATE, which reads the grid back and
// builds the data set. Table-driven tests call SetUp again per case, so record, window and message
// list start afresh while the generator keeps running.
class SimPage : public ::testing::Test {
protected:
    // Read when the fixture object is built, before SetUp. Repeated SetUp calls inside a test
    // therefore cannot overwrite it, and TearDown puts back the state from before the test.
    std::uint32_t savedSeed = GetRandSeed();
    // Owns the window, its controls and the recorded prompts. SetUp replaces it, so a widget
    // pointer or a reference to Messages taken earlier must not be used after another SetUp call.
    std::unique_ptr<TWindowRig> rig;

    void SetUp() override
    {
        // The record is the program's one record: start from an empty data store.
        ClearAnalysisResults(AnalysisData);
        // Values, names, labels and counts are emptied together, so that no count is left
        // describing rows or variables that are gone.
        AnalysisData.DataValues = {};
        AnalysisData.VariableNames = {};
        AnalysisData.VariableLabels = {};
        AnalysisData.VariableCount = AnalysisData.ItemCount = AnalysisData.CaseCount = AnalysisData.ObservationCount = 0;
        AnalysisData.DataFileName.clear();
        // The argument 0 gives the window that shows the simulation page; SimPageStandard passes
        // 100 and finds the page hidden.
        rig = std::make_unique<TWindowRig>(0);
    }
    void TearDown() override
    {
        // The window goes first and the seed is restored last, so nothing done while the window
        // closes can move the restored generator state.
        rig.reset();
        SetRandSeed(savedSeed);
    }

    TMainForm& Form() { return *rig->Form; }
    // Returns the recorded list itself, not a copy. Messages add up over a test, so steps that
    // expect an exact list clear it first.
    std::vector<std::string>& Messages() { return rig->Prompts.Messages; }
    template <class T>
    T* W(const char* name) { return rig->Controls().As<T>(name); }
    QComboBox* Box(const char* name) { return W<QComboBox>(name); }
    // Types into an editable list box or picks the entry of a pick-only one.
    void Set(const char* name, const std::string& text)
    {
        // An editable box accepts text that is not among its entries, which is how invalid input
        // such as "abc" gets in. In a pick-only box an unknown text makes findText return -1, so
        // SelectItem receives -1.
        QComboBox* box = Box(name);
        if (box->isEditable()) box->setEditText(Qs(text));
        else SelectItem(box, box->findText(Qs(text)));
    }
    // GENERATE picks the model by the tag of SIMPages, and the tag follows the current sheet. A
    // test must therefore switch sheets before it calls GenButClick.
    void Model(const char* sheet) { W<QTabWidget>("SIMPages")->setCurrentWidget(rig->Controls().Widget(sheet)); }
    TGridQt Grid(const char* name) { return TGridQt(W<QTableWidget>(name)); }
    // Column comes before row here and in SetCell, the reverse of QTableWidget::item(row, col),
    // which TypeIntoCell uses directly.
    std::string Cell(const char* grid, int col, int row) { return Grid(grid).Cell(col, row); }
    void SetCell(const char* grid, int col, int row, const std::string& text) { Grid(grid).SetCell(col, row, text); }
    bool Bold(const char* name) { return rig->Controls().Widget(name)->font().bold(); }
    bool Enabled(const char* name) { return rig->Controls().Widget(name)->isEnabled(); }

    std::vector<std::string> Entries(const char* list)
    {
        std::vector<std::string> texts;
        auto* l = W<QListWidget>(list);
        for (int i = 0; i < l->count(); ++i) texts.push_back(Ss(l->item(i)->text()));
        return texts;
    }
    // One character per entry in list order: 'x' for checked, '-' for anything else. Three ticked
    // items followed by unticked KSI and GRP entries read "xxx--".
    std::string Checks(const char* list)
    {
        std::string marks;
        auto* l = W<QListWidget>(list);
        for (int i = 0; i < l->count(); ++i) marks += l->item(i)->checkState() == Qt::Checked ? 'x' : '-';
        return marks;
    }
    // Joins the cells with bars and keeps empty ones visible: a row holding "1" and two empty
    // cells reads "1||". An empty first cell gives a leading bar, as in the head of the Rasch
    // grid.
    std::string GridRow(const char* grid, int row)
    {
        TGridQt g = Grid(grid);
        std::string text;
        for (int c = 0; c < g.ColCount(); ++c) text += (c > 0 ? "|" : "") + g.Cell(c, row);
        return text;
    }
    // Head rows are included, so a data grid of 10 cases gives 11 strings and index v is case v.
    std::vector<std::string> GridRows(const char* grid)
    {
        std::vector<std::string> rows;
        for (int r = 0; r < Grid(grid).RowCount(); ++r) rows.push_back(GridRow(grid, r));
        return rows;
    }

    // A Rasch-model set of n cases from a DEFINE of k equidistant items over range.
    void DefineRasch(int k, const char* range)
    {
        // The sheet is selected as well as the grid filled, so a following Generate builds a
        // Rasch-model set whichever sheet was open before.
        Model("SIM_RM");
        Set("SimAnz", std::to_string(k));
        Set("SimRange", range);
        // Equidistant locations run from -range to +range in steps of 2 * range / (k - 1): 3 items
        // over "1" give -1, 0 and 1. One item leaves no step, and DEFINE refuses it.
        SelectItem(Box("simtyp"), LocationsEquidistant);
        Form().def_rmClick();
    }
    // Calls the handler directly, so it works even while the button is disabled. It checks nothing
    // itself; callers look at Messages afterwards.
    void Generate(int n)
    {
        Set("SimObs", std::to_string(n));
        Form().GenButClick();
    }
};

// ---- a Rasch-model set through the window ----------------------------------------------------

TEST_F(SimPage, RaschGridEqualsTheIndependentScript)
{
    // The golden values belong to this start state and exactly these settings: items at -2, -1, 0,
    // 1 and 2, normal ability with mean 0 and deviation 1, 20 cases. Changing a setting, or adding
    // a draw before Generate, shifts the whole sequence.
    SetRandSeed(12345);
    DefineRasch(5, "2");
    SelectItem(Box("simshape"), ShapeNormal);
    Set("sim_p1", "0");
    Set("sim_p2", "1");
    Generate(20);
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(GridRow("DATAGrid", 0), "ID|rm01|rm02|rm03|rm04|rm05|KSI|GRP");
    for (int v = 1; v <= 20; ++v) {
        // The five responses of a case are joined into one string to match the golden form. Grid
        // row 0 is the head, so case v compares with golden entry v - 1.
        std::string items;
        for (int i = 1; i <= 5; ++i) items += Cell("DATAGrid", i, v);
        EXPECT_EQ(items, kGoldenRaschResponses[v - 1]) << v;
        // The ability is compared as text, so a change in width or decimals fails here just as a
        // change in the number does.
        EXPECT_EQ(Cell("DATAGrid", 6, v), kGoldenRaschKsi[v - 1]) << v;
        // Position effects are off, so the group column holds zero for each case, with the leading
        // blank of its fixed width.
        EXPECT_EQ(Cell("DATAGrid", 7, v), " 0.00");
        EXPECT_EQ(Cell("DATAGrid", 0, v), std::to_string(v));
    }
    // The closing state checks the number of draws too. A surplus draw after the last case would
    // leave the grid intact and still be caught here.
    EXPECT_EQ(GetRandSeed(), kGoldenRaschSeedAfter);
}

// ---- every model: store, grid, lists, panels, closing steps ------------------------------------

struct TModelCase {
    const char* Sheet;
    // The code expected in AnalysisData.DataSource. The Guttman sheet shares 31 with the Rasch
    // sheet, so the code alone does not tell these two apart; the Kind text does.
    std::int32_t Source;
    std::vector<std::string> Head;  // row 0 of the grid
    std::vector<std::string> List;  // usevarlist
    // Tick marks in the form that Checks returns. Items are ticked for the analysis, while the
    // true ability and group columns are listed but left unticked.
    std::string Checked;
    std::string Kind, Items;
    // True where the set has latent classes. It decides whether the class-related controls are
    // expected to be shown, enabled or ticked after GENERATE.
    bool Classes;
};

// Each case starts a new window, plants leftovers of an earlier file, defines three items where
// the sheet has a DEFINE, generates 10 cases and then compares store, grid, lists, panels and
// controls with its table row.
TEST_F(SimPage, EachModelBuildsItsSetListsAndPanels)
{
    const TModelCase cases[] = {
        {"SIM_NONE", 30, {"ID", "rnd01", "rnd02", "rnd03"},
         {"rnd01  (Item 1 purely random responses)", "rnd02  (Item 2 purely random responses)",
          "rnd03  (Item 3 purely random responses)"},
         "xxx", "SIM (none)", "3 Items", false},
        {"SIM_RM", 31, {"ID", "rm01", "rm02", "rm03", "KSI", "GRP"},
         {"rm01  Sim RM:  Loc/Diff= -1.00  Disc=  1.00  Guess=  0.00  DIF=  0.00  Alg=0 (no position effects)",
          "rm02  Sim RM:  Loc/Diff=  0.00  Disc=  1.00  Guess=  0.00  DIF=  0.00  Alg=0 (no position effects)",
          "rm03  Sim RM:  Loc/Diff=  1.00  Disc=  1.00  Guess=  0.00  DIF=  0.00  Alg=0 (no position effects)",
          "Ksi  True Ability Parameter", "Grp  Item permutation group"},
         "xxx--", "SIM (RM)", "3 Items", false},
        {"SIM_LCA", 32, {"ID", "lca01", "lca02", "lca03", "GRP"},
         {"lca01 Sim LCA 1 ( 0.500 0.500)", "lca02 Sim LCA 2 ( 0.500 0.500)", "lca03 Sim LCA 3 ( 0.500 0.500)",
          "GRP True latent group membership"},
         "xxx-", "SIM (LCA)", "3 Items/2 Classes", true},
        {"SIM_GUTT", 31, {"ID", "gutt01", "gutt02", "gutt03", "KSI"},
         {"gutt01  Sim GUTT/LDM:  Loc(Diff)= -1.00  Guessing=  0.00  Laziness=  0.00",
          "gutt02  Sim GUTT/LDM:  Loc(Diff)=  0.00  Guessing=  0.00  Laziness=  0.00",
          "gutt03  Sim GUTT/LDM:  Loc(Diff)=  1.00  Guessing=  0.00  Laziness=  0.00", "Ksi  True Ability Parameter"},
         "xxx-", "SIM (GUTTMAN/LDM)", "3 Items", false},
    };
    for (const TModelCase& c : cases) {
        SCOPED_TRACE(c.Sheet);
        SetUp();
        // An earlier file's weight must not weight the simulated cases.
        W<QComboBox>("wghtvarbox")->addItem(QStringLiteral("weight of an earlier file"));
        // Index 1 is the entry just added behind the standing "no weighting". GENERATE has to
        // bring the box back to index 0.
        SelectItem(Box("wghtvarbox"), 1);
        // A job name is planted in panel 4 so that its fate can be seen: the purely random model
        // leaves it standing, the other three clear it.
        Form().SetStatusText(4, "job.job");
        Model(c.Sheet);
        const std::string sheet = c.Sheet;
        if (sheet == "SIM_NONE") Set("simnoneitems", "3");
        if (sheet == "SIM_RM") DefineRasch(3, "1");
        if (sheet == "SIM_LCA") {
            Set("lca_items", "3");
            Set("lca_classes", "2");
            // Equal probabilities make the list texts predictable: 0.500 for both classes of each
            // item. Without this switch DEFINE draws the probabilities.
            W<QCheckBox>("opt_lca_eqprob")->setChecked(true);
            Form().deflcaClick();
        }
        if (sheet == "SIM_GUTT") {
            Set("gutt_nitems", "3");
            Set("gutt_range", "1");
            Form().gutt_defbutClick();
        }
        Generate(10);
        ASSERT_TRUE(Messages().empty()) << Messages().front();

        EXPECT_EQ(AnalysisData.DataSource, c.Source);
        EXPECT_EQ(AnalysisData.CaseCount, 10);
        EXPECT_EQ(AnalysisData.ItemCount, 3);
        const std::string head = GridRow("DATAGrid", 0);
        std::string expectedHead;
        for (const std::string& h : c.Head) expectedHead += (expectedHead.empty() ? "" : "|") + h;
        EXPECT_EQ(head, expectedHead);
        // Ten cases and the head row.
        EXPECT_EQ(Grid("DATAGrid").RowCount(), 11);
        for (int v = 1; v <= 10; ++v)
            for (int i = 1; i <= 3; ++i) {
                // Columns 1 to 3 are the items in each of the four models; column 0 holds the case
                // number, and ability or group follow from column 4.
                const std::string x = Cell("DATAGrid", i, v);
                EXPECT_TRUE(x == "0" || x == "1") << x;
            }

        EXPECT_EQ(Entries("usevarlist"), c.List);
        EXPECT_EQ(Checks("usevarlist"), c.Checked);
        EXPECT_EQ(Entries("LRCritList"), c.List);
        std::vector<std::string> exports = c.List;
        // The export list has one entry more than the analysis list, a lower-case "id" in front,
        // and ticks everything, ability and group included. The Rasch case thus expects six marks.
        exports.insert(exports.begin(), "id");
        EXPECT_EQ(Entries("exportlist"), exports);
        EXPECT_EQ(Checks("exportlist"), std::string(exports.size(), 'x'));
        EXPECT_EQ(Box("wghtvarbox")->currentIndex(), 0);
        EXPECT_EQ(Ss(Box("wghtvarbox")->currentText()), "no weighting");

        EXPECT_EQ(Form().StatusText(1), c.Kind);
        EXPECT_EQ(Form().StatusText(2), "10 Obs.");
        EXPECT_EQ(Form().StatusText(3), c.Items);
        EXPECT_EQ(Form().StatusText(4), sheet == "SIM_NONE" ? "job.job" : "");
        EXPECT_EQ(AnalysisData.DataFileName, Form().StatusText(0));
        if (sheet == "SIM_NONE") {
            EXPECT_EQ(Form().StatusText(0), " Simulation successfull!");
        } else {
            const std::string date = Ss(QLocale().toString(rig->Clock.Moment.date(), QLocale::ShortFormat));
            // rfind with start position 0 can match only at the beginning, so this tests a prefix.
            // The date comes from the rig's clock in the locale's short format, which keeps the
            // test independent of the day and the regional settings.
            EXPECT_EQ(Form().StatusText(0).rfind("Simulation " + date + " ", 0), 0u) << Form().StatusText(0);
            // Only minutes and seconds are looked for; the hour in front of them is left open.
            EXPECT_NE(Form().StatusText(0).find(":07:09"), std::string::npos) << Form().StatusText(0);
        }

        // A new window has no plots, so one entry means that this generation added exactly one.
        EXPECT_EQ(Entries("SelectPlotBox"), std::vector<std::string>{"[4030] Simulated ICCs"});
        EXPECT_EQ(W<QTabWidget>("DATPages")->currentWidget(), rig->Controls().Widget("DAT_GRID_Page"));
        EXPECT_FALSE(Bold("GenBut"));
        EXPECT_TRUE(Bold("RunBut"));
        for (const char* name : {"RunBut", "exp_but", "AllBut", "InvBut", "NonBut", "opt_split_true", "opt_lca_recovery"})
            EXPECT_TRUE(Enabled(name)) << name;
        // Starting from the true classes needs a set that has them, so this control is expected to
        // be enabled for the latent class model alone.
        EXPECT_EQ(Enabled("opt_lca_start_true"), c.Classes);
        EXPECT_EQ(IsShown(rig->Controls().Widget("opt_simcl")), c.Classes);
        EXPECT_EQ(IsShown(rig->Controls().Widget("col_cl00")), c.Classes);
        EXPECT_EQ(W<QCheckBox>("opt_lca")->isChecked(), c.Classes);
        // Code 31 covers the Rasch and the Guttman set. With three items, column 4 is the ability
        // column in both, which is why one set of widths fits.
        if (c.Source == 31) {
            EXPECT_EQ(W<QTableWidget>("DATAGrid")->columnWidth(0), 60);
            EXPECT_EQ(W<QTableWidget>("DATAGrid")->columnWidth(1), 45);
            EXPECT_EQ(W<QTableWidget>("DATAGrid")->columnWidth(4), 65);
            EXPECT_EQ(FixedRows(W<QTableWidget>("DATAGrid")), 1);
        }
    }
}

// ---- refusals ----------------------------------------------------------------------------------

// What a refused generation must leave as it was.
struct TSetSnapshot {
    // The members hold copies, so a snapshot keeps the old state while GENERATE works on the
    // global record.
    CheckedVector<CheckedVector<long double>> Values;
    CheckedVector<std::string> Names;
    std::int32_t Variables, Items, Cases, Observations, Classes;
    std::vector<long double> Params;
    std::string FileName;
    // The displayed grid is kept beside the store, so a refusal that spares the data but clears or
    // redraws the grid differently still shows as a difference.
    std::vector<std::string> Grid;

    // A static function cannot reach the fixture's window, so the caller passes in the grid text.
    static TSetSnapshot Take(const std::vector<std::string>& grid)
    {
        const TRMData& d = AnalysisData;
        // The braces fill the members in the order of their declaration. A new member has to be
        // added at the same place in both lists; Params starts empty and is filled below.
        TSetSnapshot s{d.DataValues, d.VariableNames, d.VariableCount, d.ItemCount, d.CaseCount,
                       d.ObservationCount, d.LcaTrueClassCount, {}, d.DataFileName, grid};
        for (const auto& row : d.SimItemParams)
            for (const long double x : row) s.Params.push_back(x);
        return s;
    }
    // Compares member by member and exactly, without a tolerance. That suits a set which must not
    // have been touched at all.
    bool operator==(const TSetSnapshot&) const = default;
};

// Each case first builds a valid Rasch-model set of 6 cases, then spoils one thing and calls
// GENERATE. Expected are the one message of the table, or none, and a record, grid, lists and
// status equal to those before.
TEST_F(SimPage, RefusalsShowTheirMessageAndChangeNothing)
{
    struct Case {
        const char* What;
        // Spoils the input after the valid set stands. The [&] functions refer to the helper
        // lambdas below, so they must run inside this test.
        std::function<void()> Arrange;
        std::string Message;  // empty: none
    };
    // Writes to the Rasch grid, where row i is item i. Columns 1 to 5 are location,
    // discrimination, guessing, DIF and algorithm; position columns start at 6.
    const auto cell = [this](int col, int row, const char* text) { SetCell("simrmpar", col, row, text); };
    const auto obs = [this](const char* text) { return [this, text] { Set("SimObs", text); }; };
    // An empty text leaves the item count box untouched, which gives the case in which the user
    // has chosen nothing.
    const auto none = [this](const char* text) {
        return [this, text] {
            Model("SIM_NONE");
            if (*text != '\0') Set("simnoneitems", text);
        };
    };
    // A complete 3-item grid is defined before one cell is spoiled, so the message can come only
    // from that cell. Column 2 is guessing, column 3 laziness.
    const auto gutt = [this](int col, int row, const char* text) {
        Model("SIM_GUTT");
        Set("gutt_nitems", "3");
        Set("gutt_range", "1");
        Form().gutt_defbutClick();
        SetCell("guttgrid", col, row, text);
    };
    // DEFINE runs for 5 items and 2 classes, then the boxes are changed without another DEFINE.
    // With "7" and "2" GENERATE looks for rows 6 and 7 of the items, which the grid does not have.
    const auto lca = [this](const char* items, const char* classes) {
        Model("SIM_LCA");
        Set("lca_items", "5");
        Set("lca_classes", "2");
        Form().deflcaClick();
        Set("lca_items", items);
        Set("lca_classes", classes);
    };
    // The typed text is appended unchanged, so an empty box gives a message that ends at the
    // equals sign.
    const std::string n = " *** ERROR: Invalid value for sample size: N=";
    const std::vector<Case> cases = {
        {"empty sample size", obs(""), n},
        {"sample size abc", obs("abc"), n + "abc"},
        {"sample size -5", obs("-5"), n + "-5"},
        {"sample size 2", obs("2"), " *** ERROR: Less than three observations requested"},
        {"sample size 5001", obs("5001"), " *** ERROR: Too many observations requested (5001) A maximum of 5000 can be processed"},
        {"empty location", [&] { cell(1, 1, ""); }, "Error reading difficulty (sigma) for item 1: "},
        {"letters as discrimination", [&] { cell(2, 3, "abc"); }, "Error reading discrimination (delta) for item 3: abc"},
        {"lower asymptote 1.5", [&] { cell(3, 2, "1.5"); },
         "Invalid guessing parameter for item 2: 1.5. Value must not exceed [0..1]"},
        {"every column is read before the asymptote is checked", [&] { cell(3, 2, "1.5"), cell(5, 3, "x"); },
         "Error reading modus for item 3: x"},
        {"p1 not a number", [&] { Set("sim_p1", "x"); }, "Invalid value: x"},
        {"p2 empty", [&] { Set("sim_p2", ""); }, "Invalid value: "},
        {"position columns never built", [&] { W<QCheckBox>("opt_split")->setChecked(true); },
         "Error reading position of item 1 in group 1: "},
        {"a position that is no integer",
         [&] {
             // The switch has to be on before DEFINE, because DEFINE is what adds the position
             // columns. Ticking it over an existing grid gives the case above, where the position
             // reads as empty.
             W<QCheckBox>("opt_split")->setChecked(true);
             DefineRasch(3, "1");
             cell(6, 1, "x");
         },
         "Error reading position of item 1 in group 1: x"},
        {"an empty effect",
         [&] {
             // Column 6 is the single group's position column here and column 7 the effect column
             // behind it. Row 2 therefore gives the message for position 2.
             W<QCheckBox>("opt_split")->setChecked(true);
             DefineRasch(3, "1");
             cell(7, 2, "");
         },
         "Invalid value for position effect at position 2: "},
        {"no ability shape", [&] { SelectItem(Box("simshape"), -1); }, "Unknown entry for shape of ability distribution:  (-1)"},
        {"safety observations with 2 items",
         [&] {
             // Two items are enough for equidistant locations, so DEFINE succeeds and the refusal
             // comes from the safety option.
             DefineRasch(2, "1");
             W<QCheckBox>("opt_safetyobs")->setChecked(true);
         },
         "Safety observations need at least 3 items."},
        {"Rasch grid left at one cell by a refused DEFINE",
         [&] {
             // DEFINE refuses 0 items and leaves a grid of one empty cell. GENERATE then finds no
             // text for the location of item 1 and stops there.
             Set("SimAnz", "0");
             Form().def_rmClick();
         },
         "Error reading difficulty (sigma) for item 1: "},
        {"Guttman grid before its DEFINE", [&] { Model("SIM_GUTT"); }, "Error reading difficulty of item 1: "},
        {"Guttman grid left at one cell by a refused DEFINE",
         [&] {
             Model("SIM_GUTT");
             Set("gutt_nitems", "Set...");
             Form().gutt_defbutClick();
         },
         "Error reading difficulty of item 1: "},
        {"guessing 2", [&] { gutt(2, 1, "2"); }, "Invalid guessing parameter for item 1: 2. Value must not exceed [0..1]"},
        {"laziness -0.1", [&] { gutt(3, 2, "-0.1"); },
         "Invalid laziness parameter for item 2: -0.1. Value must not exceed [0..1]"},
        {"no item count chosen", none(""), "Please select number of items to generate."},
        {"item count abc", none("abc"), "Please enter a valid value."},
        {"item count 0", none("0"), "Please enter a valid value."},
        {"item count 2", none("2"), "Less than 3 items were requested. (2)"},
        {"item count 201", none("201"), "More than 200 items requested."},
        {"class rows that DEFINE did not fill", [&] { lca("7", "2"); }, " *** ERROR reading simulation parameter"},
        {"13 classes", [&] { lca("5", "13"); }, " *** ERROR reading simulation parameter"},
        {"class count not a number", [&] { lca("5", "x"); }, ""},
        {"GLLAMM", [&] { Model("SIM_GLLAMM"); }, "GLLAMM to come..."},
        {"unknown model", [&] { SetTag(rig->Controls().Widget("SIMPages"), 9); }, " *** ERROR: Unknown model: 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        SetUp();
        SetRandSeed(1);
        DefineRasch(3, "1");
        Generate(6);
        ASSERT_TRUE(Messages().empty());
        const TSetSnapshot before = TSetSnapshot::Take(GridRows("DATAGrid"));
        const char* const lists[] = {"usevarlist", "LRCritList", "MLCritList1", "MLCritList2", "exportlist"};
        std::vector<std::vector<std::string>> listsBefore;
        std::vector<std::string> checksBefore;
        for (const char* list : lists) {
            listsBefore.push_back(Entries(list));
            checksBefore.push_back(Checks(list));
        }
        const std::string statusBefore = Form().StatusText(0);
        // A size other than the 6 cases standing in the record, so that a set built by mistake
        // would differ in its counts as well as in its values.
        Set("SimObs", "8");
        c.Arrange();
        // Some arrangements include a refused DEFINE, which shows a message of its own. Clearing
        // here leaves just what GENERATE says.
        Messages().clear();
        Form().GenButClick();
        EXPECT_EQ(Messages(), c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
        // The earlier Rasch-model set is still the data set, with its code, lists and status.
        EXPECT_EQ(AnalysisData.DataSource, SourceRasch);
        EXPECT_TRUE(TSetSnapshot::Take(GridRows("DATAGrid")) == before);
        for (std::size_t l = 0; l < std::size(lists); ++l) {
            EXPECT_EQ(Entries(lists[l]), listsBefore[l]) << lists[l];
            EXPECT_EQ(Checks(lists[l]), checksBefore[l]) << lists[l];
        }
        // Guards the comparison above, which would also hold if both lists were empty.
        EXPECT_FALSE(listsBefore[0].empty());
        EXPECT_EQ(Form().StatusText(0), statusBefore);
        // The one entry stems from the valid set. A completed generation appends another, so a
        // second entry would reveal that the refused one had gone on to its closing steps.
        EXPECT_EQ(Entries("SelectPlotBox").size(), 1u);
    }
}

// A refused generation leaves a text data set the data set: READ and a run treat it as text,
// without the simulated-parameter columns or plots of an earlier simulation.
TEST_F(SimPage, ARefusedGenerationLeavesTheTextDataSetToReadAndRun)
{
    spsstest::TempDir dir;
    const std::string path = dir.File("items.dat");
    std::string text;
    // The eight possible answer patterns of three items. 24 lines repeat each of them three times.
    const char* const rows[] = {"1 0 0", "1 1 0", "0 1 0", "1 1 1", "0 0 1", "1 0 1", "0 1 1", "0 0 0"};
    // Lines end in CR LF, and every third one also has a trailing blank. A pattern returns after 8
    // lines, which is not a multiple of 3, so each pattern occurs once with the blank and twice
    // without.
    for (int r = 0; r < 24; ++r) text += std::string(rows[r % 8]) + (r % 3 == 0 ? " " : "") + "\r\n";
    spsstest::WriteBytes(path, text);
    // Sends a real mouse click, which a disabled button ignores. Unlike a direct handler call,
    // this also needs the button to be enabled at that moment.
    const auto click = [this](const char* name) { QTest::mouseClick(W<QPushButton>(name), Qt::LeftButton); };
    const auto plotEntries = [this] {
        std::string all;
        for (const std::string& e : Entries("SelectPlotBox")) all += e + "\n";
        return all;
    };

    // An earlier simulation stands in the record: its parameters must not come back.
    SetRandSeed(1);
    DefineRasch(3, "1");
    Generate(6);
    ASSERT_TRUE(Messages().empty());
    ASSERT_TRUE(Form().LoadDataFile(path, 2, false));
    click("ASCIIReadBut");
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(AnalysisData.DataSource, SourceText);

    // GENERATE refused by its guessing parameter, pressed as a user does.
    DefineRasch(3, "1");
    // A readable number outside [0..1], so it passes the reading of the grid and fails at the
    // range check. The DEFINE before it has enabled GENERATE, which lets the click arrive.
    SetCell("simrmpar", 3, 2, "1.5");
    click("GenBut");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid guessing parameter for item 2: 1.5. Value must not exceed [0..1]"});
    Messages().clear();
    EXPECT_EQ(AnalysisData.DataSource, SourceText);
    EXPECT_EQ(Form().StatusText(1), "ASCII");
    EXPECT_EQ(Entries("usevarlist"), (std::vector<std::string>{"v1", "v2", "v3"}));

    click("ASCIIReadBut");
    EXPECT_EQ(AnalysisData.DataSource, SourceText);
    click("AllBut");
    click("RunBut");
    const std::string plots = plotEntries();
    // Finding the estimates first shows that the run produced plots. Without this, the absence of
    // "Sim." below would also hold for an empty list.
    EXPECT_NE(plots.find("Difficulty Estimates"), std::string::npos) << plots;
    EXPECT_EQ(plots.find("Sim."), std::string::npos) << plots;

    // READ makes the store text data whatever code stood before it.
    AnalysisData.DataSource = SourceRasch;
    click("ASCIIReadBut");
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(AnalysisData.DataSource, SourceText);
}

// Positions beyond the table of 50 are the run's range error, shown as its box when GENERATE is
// pressed; the earlier set stays.
TEST_F(SimPage, PositionsOutsideTheTableEndInARangeError)
{
    // The two nearest values outside the table: 51 just above its end and 0 just below its first
    // position.
    for (const char* position : {"51", "0"}) {
        SCOPED_TRACE(position);
        SetUp();
        SetRandSeed(1);
        DefineRasch(3, "1");
        Generate(6);
        const TSetSnapshot before = TSetSnapshot::Take(GridRows("DATAGrid"));
        // Set before the second DEFINE, which then adds the position columns. Column 6, written
        // below, is the position in group 1, and row 2 is item 2.
        W<QCheckBox>("opt_split")->setChecked(true);
        DefineRasch(3, "1");
        SetCell("simrmpar", 6, 2, position);
        Messages().clear();
        // Goes through the button's signal instead of calling GenButClick, because the message box
        // is what follows from pressing the button.
        W<QPushButton>("GenBut")->click();
        EXPECT_EQ(Messages(), std::vector<std::string>{"Range check error"});
        EXPECT_TRUE(TSetSnapshot::Take(GridRows("DATAGrid")) == before);
        EXPECT_EQ(Entries("SelectPlotBox").size(), 1u);
    }
}

// Both accepted ends of the range; the refusals use 2 and 5001, one step outside. The two runs
// share a window, so the second also replaces a small set by a large one.
TEST_F(SimPage, SampleSizesThreeAndFiveThousandAreAccepted)
{
    Model("SIM_NONE");
    Set("simnoneitems", "3");
    for (const int n : {3, 5000}) {
        Generate(n);
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(AnalysisData.CaseCount, n);
        EXPECT_EQ(Grid("DATAGrid").RowCount(), n + 1);
    }
    // Each generation appends its plot entry and does not replace the one before, so two runs
    // leave two equal lines.
    EXPECT_EQ(Entries("SelectPlotBox"), (std::vector<std::string>{"[4030] Simulated ICCs", "[4030] Simulated ICCs"}));
}

// ---- DEFINE ------------------------------------------------------------------------------------

TEST_F(SimPage, RaschDefineProposesItsStartValues)
{
    // Eleven items over 3 are 6 / 10 = 0.6 apart: item 1 lies at -3.00, item 6 at 0.00 and item 11
    // at 3.00.
    DefineRasch(11, "3");
    ASSERT_TRUE(Messages().empty());
    EXPECT_EQ(GridRow("simrmpar", 0), "|Loc.|Disc.|Guess.|DIF|Alg.");
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(GridRow("simrmpar", i), "Item " + std::to_string(i) + "|" + FormatExt(-3.0L + 0.6L * (i - 1), 4, 2) + "|1|0|0|0");
    EXPECT_EQ(Cell("simrmpar", 1, 1), "-3.00");
    EXPECT_EQ(Cell("simrmpar", 1, 6), "0.00");
    EXPECT_EQ(Cell("simrmpar", 1, 11), "3.00");
    EXPECT_EQ(FixedRows(W<QTableWidget>("simrmpar")), 1);
    EXPECT_EQ(FixedCols(W<QTableWidget>("simrmpar")), 1);

    // "Random" with range 3: hundredths of integers below 600, centred.
    SetRandSeed(17);
    SelectItem(Box("simtyp"), LocationsRandom);
    Form().def_rmClick();
    long double sum = 0, lo = 100, hi = -100;
    for (int i = 1; i <= 11; ++i) {
        const long double x = ParseFloat(Cell("simrmpar", 1, i));
        sum += x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    // Centred values sum to zero, but each cell is rounded to two decimals and may be off by up to
    // 0.005, hence eleven times that as tolerance.
    EXPECT_NEAR(static_cast<double>(sum), 0.0, 11 * 0.005);
    // Draws below 600 hundredths lie less than 6 apart. Centring moves them all by the same amount
    // and leaves the spread as it was.
    EXPECT_LT(hi - lo, 6.0L);
    std::uint32_t expected = 17;
    // One step per item: eleven locations cost eleven draws, and the centring costs none.
    for (int i = 0; i < 11; ++i) expected = StepRandSeed(expected);
    EXPECT_EQ(GetRandSeed(), expected);
}

TEST_F(SimPage, RaschDefineBuildsTheLatinSquareOfPositions)
{
    // Switch and square are chosen before DEFINE, which lays out the columns according to them.
    W<QCheckBox>("opt_split")->setChecked(true);
    W<QRadioButton>("opt_split_latin")->setChecked(true);
    DefineRasch(4, "1");
    // Six columns for the item name and the five parameters, four for the groups and one for the
    // effect.
    EXPECT_EQ(Grid("simrmpar").ColCount(), 4 + 7);
    EXPECT_EQ(GridRow("simrmpar", 0), "|Loc.|Disc.|Guess.|DIF|Alg.|G. 1|G. 2|G. 3|G. 4|Eff. ");
    // Row i starts at i and wraps round after 4: item i in group g stands at (i + g - 2) mod 4 +
    // 1. Item 2 in group 4 gives 4 mod 4 + 1 = 1.
    const char* positions[] = {"1|2|3|4", "2|3|4|1", "3|4|1|2", "4|1|2|3"};
    for (int i = 1; i <= 4; ++i) {
        const std::string row = GridRow("simrmpar", i);
        // The last nine characters are four one-digit positions, an effect of 0 and the bars
        // between them, such as "1|2|3|4|0". The count holds only while positions have one digit.
        EXPECT_EQ(row.substr(row.size() - 9), std::string(positions[i - 1]) + "|0") << i;
    }
    // Read back by GENERATE: the groups run from 1 to 4 in blocks of the cases.
    Generate(8);
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    std::string groups;
    // With four items the ability is in column 5 and the group in column 6. Eight cases over four
    // groups make blocks of two.
    for (int v = 1; v <= 8; ++v) groups += Cell("DATAGrid", 6, v) + ",";
    EXPECT_EQ(groups, " 1.00, 1.00, 2.00, 2.00, 3.00, 3.00, 4.00, 4.00,");
    EXPECT_EQ(AnalysisData.SimItemPosition[0][0], 4);
    EXPECT_EQ(AnalysisData.SimItemPosition[1][4], 4);
    EXPECT_EQ(AnalysisData.SimItemPosition[2][4], 1);
}

// Each case spoils one entry of an otherwise valid DEFINE on the Rasch or the Guttman sheet, and
// checks the message, the emptied grid, an unmoved generator and a GENERATE that stays disabled.
TEST_F(SimPage, DefineRefusals)
{
    struct Case {
        const char* What;
        const char* Sheet;
        const char* Count;
        const char* Range;
        // Index in the location rule box: -1 leaves nothing selected, 1 is the equidistant rule
        // that refuses a single item.
        int Rule;
        std::string Message;
    };
    const Case cases[] = {
        {"51 items", "SIM_RM", "51", "3", 1, "More than 50 items requested."},
        {"no items", "SIM_RM", "0", "3", 1, "Invalid value for number of items to generate entered: 0"},
        {"negative items", "SIM_RM", "-4", "3", 1, "Invalid value for number of items to generate entered: -4"},
        {"letters for items", "SIM_RM", "x", "3", 1, "Invalid value for number of items to generate entered: x"},
        {"range 0", "SIM_RM", "5", "0", 1, "Only values greater than 0 allowed for range of values."},
        {"range a letter", "SIM_RM", "5", "r", 0, "Only values greater than 0 allowed for range of values."},
        {"no location rule", "SIM_RM", "5", "3", -1, "Unknown algorithm for setting item paramter"},
        {"equidistant with one item", "SIM_RM", "1", "3", 1, "Equidistant locations need at least 2 items."},
        {"Guttman: Set...", "SIM_GUTT", "Set...", "2", 1, "Invalid value for number of items entered: Set..."},
        {"Guttman: range Set...", "SIM_GUTT", "5", "Set...", 1, "Only values greater than 0 allowed for range of values."},
        {"Guttman: no location rule", "SIM_GUTT", "5", "2", -1, "Unknown algorithm for setting item paramter"},
        {"Guttman: equidistant with one item", "SIM_GUTT", "1", "2", 1, "Equidistant locations need at least 2 items."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        SetUp();
        Model(c.Sheet);
        const bool rasch = std::string(c.Sheet) == "SIM_RM";
        Set(rasch ? "SimAnz" : "gutt_nitems", c.Count);
        Set(rasch ? "SimRange" : "gutt_range", c.Range);
        SelectItem(Box(rasch ? "simtyp" : "gutt_init"), c.Rule);
        // Taken after the settings and just before the handler, so the comparison covers DEFINE
        // alone.
        const std::uint32_t seed = GetRandSeed();
        rasch ? Form().def_rmClick() : Form().gutt_defbutClick();
        EXPECT_EQ(Messages(), std::vector<std::string>{c.Message});
        // The grid is reduced to one empty cell first; nothing is drawn.
        TGridQt grid = Grid(rasch ? "simrmpar" : "guttgrid");
        EXPECT_EQ(grid.RowCount(), 1);
        EXPECT_EQ(grid.ColCount(), 1);
        EXPECT_EQ(grid.Cell(0, 0), "");
        EXPECT_EQ(GetRandSeed(), seed);
        // The button starts disabled in a new window. Because SetUp runs for each case, this shows
        // that the refused DEFINE did not enable it.
        EXPECT_FALSE(Enabled("GenBut"));
    }
}

TEST_F(SimPage, GuttmanDefineProposesItsGrid)
{
    Model("SIM_GUTT");
    Set("gutt_nitems", "5");
    Set("gutt_range", "2");
    // The location rule is left as the window opens with it. The expected values, -2 to 2 in steps
    // of 1, are the equidistant ones.
    Form().gutt_defbutClick();
    ASSERT_TRUE(Messages().empty());
    EXPECT_EQ(GridRows("guttgrid"), (std::vector<std::string>{"Item No.|Location|Guessing|Laziness", "1|-2.00|0|0",
                                                              "2|-1.00|0|0", "3|0.00|0|0", "4|1.00|0|0", "5|2.00|0|0"}));
    EXPECT_EQ(W<QTableWidget>("guttgrid")->columnWidth(2), 80);
    EXPECT_EQ(FixedRows(W<QTableWidget>("guttgrid")), 1);
}

TEST_F(SimPage, ClassDefineProposesItsTableAndRefusesBadCounts)
{
    Model("SIM_LCA");
    struct Case {
        const char* Items;
        const char* Classes;
        std::string Message;
    };
    // These cases share one window, since each sets both boxes anew. The limits are 49 items and
    // 12 classes; 50 and 13 are the first values refused.
    const Case refused[] = {
        {"x", "3", " *** ERROR reading number of items."},
        {"5", "", " *** ERROR reading number of classes."},
        {"50", "3", " *** ERROR: too many variables requested (50). A maximum of 49 can be processed."},
        {"5", "13", " *** ERROR: too many latent classes requested (13). A maximum of 12 can be processed."},
        {"0", "3", " *** ERROR: too few variables requested (0). At least 1 is needed."},
        {"5", "-1", " *** ERROR: too few latent classes requested (-1). At least 1 is needed."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.Message);
        Messages().clear();
        Set("lca_items", c.Items);
        Set("lca_classes", c.Classes);
        Form().deflcaClick();
        EXPECT_EQ(Messages(), std::vector<std::string>{c.Message});
        // This grid falls back to two rows and two columns, not to the single cell of the other
        // two parameter grids.
        EXPECT_EQ(Grid("simlcapar").RowCount(), 2);
        EXPECT_EQ(Grid("simlcapar").ColCount(), 2);
    }
    Messages().clear();
    // The largest accepted item count. With the class head and the size row it makes 51 rows; four
    // classes and the caption column make 5 columns.
    Set("lca_items", "49");
    Set("lca_classes", "4");
    W<QCheckBox>("opt_lca_eqprob")->setChecked(true);
    const std::uint32_t seed = GetRandSeed();
    Form().deflcaClick();
    EXPECT_TRUE(Messages().empty());
    // Equal sizes (1 / 4 = 0.250) and equal probabilities of 0.500 are computed, not drawn, so the
    // generator stays where it was.
    EXPECT_EQ(GetRandSeed(), seed);
    EXPECT_EQ(Grid("simlcapar").RowCount(), 51);
    EXPECT_EQ(Grid("simlcapar").ColCount(), 5);
    EXPECT_EQ(GridRow("simlcapar", 0), "Class| # 1| # 2| # 3| # 4");
    EXPECT_EQ(GridRow("simlcapar", 1), "Size|0.250|0.250|0.250|0.250");
    EXPECT_EQ(GridRow("simlcapar", 50), "Item 49|0.500|0.500|0.500|0.500");

    // One class of drawn probabilities: the size is 1 and the probabilities take k draws.
    W<QCheckBox>("opt_lca_eqprob")->setChecked(false);
    Set("lca_items", "6");
    Set("lca_classes", "1");
    SetRandSeed(3);
    Form().deflcaClick();
    EXPECT_EQ(GridRow("simlcapar", 0), "Class| # 1");
    EXPECT_EQ(Cell("simlcapar", 1, 1), "1.000");
    std::uint32_t expected = 3;
    // Six items in one class take six draws. The size of a single class is always 1 and costs
    // none.
    for (int i = 0; i < 6; ++i) expected = StepRandSeed(expected);
    EXPECT_EQ(GetRandSeed(), expected);
    EXPECT_FALSE(Bold("deflca"));
    EXPECT_TRUE(Bold("GenBut"));
    EXPECT_TRUE(Enabled("GenBut"));
}

// Three equal classes are shown as 0.333 each, which sums to 0.999 and leaves a gap below 1. Among
// 5000 cases some draws can be expected to fall into such a gap, and none of these cases may end
// up in class 0.
TEST_F(SimPage, ClassSetFromTheEqualProposalLeavesNoCaseWithoutClass)
{
    Model("SIM_LCA");
    Set("lca_items", "4");
    Set("lca_classes", "3");
    W<QCheckBox>("opt_lca_eqprob")->setChecked(true);
    Form().deflcaClick();
    SetRandSeed(1234);
    Generate(5000);
    ASSERT_TRUE(Messages().empty());
    // The stored size is the number written in the cell, 0.333, and not an exact third.
    EXPECT_EQ(AnalysisData.LcaTrue.Param[1][0], ParseFloat("0.333"));
    // ID and four items come first, so column 5 is the group. ASSERT stops at the first case
    // without a class instead of reporting thousands.
    for (int v = 1; v <= 5000; ++v) ASSERT_NE(Cell("DATAGrid", 5, v), "0") << v;
}

// DEFINE checks the item count before the number of fixed factors, so the messages appear one
// after the other as the boxes are filled. The grids then depend on each other: SQUARE and
// Position change the one that DEFINE built.
TEST_F(SimPage, GllammGrids)
{
    Model("SIM_GLLAMM");
    Form().gllamm_defClick();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid value for number of items: Set..."});
    Messages().clear();
    Set("gllamm_i", "3");
    Form().gllamm_defClick();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid value for number of fixed factors: Set..."});
    Messages().clear();
    Set("gllamm_k", "2");
    Form().gllamm_defClick();
    EXPECT_EQ(GridRows("gllamm_x"), (std::vector<std::string>{"item|fix 1|fix 2", "1||", "2||", "3||"}));
    EXPECT_EQ(GridRows("gllamm_fix"), (std::vector<std::string>{"item|Beta|Pos", "1||", "2||", "3||"}));
    EXPECT_TRUE(Enabled("gllamm_pos"));

    // SQUARE makes as many factors as there are items, writes ones on the diagonal and zeros
    // elsewhere, and raises the factor count from 2 to 3 in its box.
    Form().gllamm_squareClick();
    EXPECT_EQ(GridRows("gllamm_x"), (std::vector<std::string>{"item|fix 1|fix 2|fix 3", "1|1|0|0", "2|0|1|0", "3|0|0|1"}));
    EXPECT_EQ(Ss(Box("gllamm_k")->currentText()), "3");

    // Ticking the box is enough to append the "pos" column. The box then locks itself, so the
    // column cannot be added twice by ticking again.
    W<QCheckBox>("gllamm_pos")->setChecked(true);
    EXPECT_EQ(GridRow("gllamm_x", 0), "item|fix 1|fix 2|fix 3|pos");
    EXPECT_FALSE(Enabled("gllamm_pos"));
    EXPECT_TRUE(Messages().empty());
}

// ---- the grids' editors --------------------------------------------------------------------------

// Types text into the editor of a cell and commits it with Enter.
void TypeIntoCell(QTableWidget* table, int col, int row, const QString& text)
{
    // A cell without an item cannot be opened for editing, so an empty one is created; the table
    // takes ownership of it.
    if (table->item(row, col) == nullptr) table->setItem(row, col, new QTableWidgetItem);
    table->setCurrentCell(row, col);
    table->editItem(table->item(row, col));
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    // Ends this helper only; the calling test goes on and then fails at its own comparison of the
    // cell.
    ASSERT_NE(editor, nullptr);
    // With the old content selected, the first accepted character replaces it. Without this the
    // typed text would be added to the old value.
    editor->selectAll();
    for (const QChar ch : text) {
        // Qt key codes of letters equal their upper-case characters, hence toUpper. The text of
        // the event keeps the character as typed, and that is what the editor inserts.
        QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(editor, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    // The delegate commits the editor's text from the event loop.
    QCoreApplication::processEvents();
}

TEST_F(SimPage, ParameterCellsTakeNumbersAndTheClassGridTurnsCommasIntoPoints)
{
    DefineRasch(3, "1");
    // DEFINE has just enabled and marked the button. Both are undone here, otherwise the checks
    // after the edit would see the result of DEFINE.
    rig->Controls().Widget("GenBut")->setEnabled(false);
    QFont plain = rig->Controls().Widget("GenBut")->font();
    plain.setBold(false);
    rig->Controls().Widget("GenBut")->setFont(plain);
    // Keys are filtered one at a time: letters and the comma are dropped, digits, minus and point
    // stay, which leaves "1-2.5". The filter does not ask whether the result is a number; GENERATE
    // finds that out when it reads the cell.
    TypeIntoCell(W<QTableWidget>("simrmpar"), 2, 1, QStringLiteral("a1,b-2.5e"));
    EXPECT_EQ(Cell("simrmpar", 2, 1), "1-2.5");
    // An edit enables GENERATE without marking it.
    EXPECT_TRUE(Enabled("GenBut"));
    EXPECT_FALSE(Bold("GenBut"));

    Model("SIM_LCA");
    Set("lca_items", "3");
    Set("lca_classes", "2");
    Form().deflcaClick();
    // In the class grid a comma is not dropped as in the Rasch grid but becomes a point, so "0,75"
    // arrives as 0.75.
    TypeIntoCell(W<QTableWidget>("simlcapar"), 1, 2, QStringLiteral("0,75"));
    EXPECT_EQ(Cell("simlcapar", 1, 2), "0.75");
}

// ---- the page's controls and small handlers ------------------------------------------------------

TEST_F(SimPage, ControlsStartWithTheirCaptionsAndStates)
{
    struct Row {
        const char* Name;
        const char* Caption;
        const char* State;  // checked / selected / unchecked / unselected / text, or ""
        bool Enabled;
    };
    const Row rows[] = {
        {"GenBut", "GENERATE", "", false},
        {"opt_safetyobs", "2 Safety obs with ", "unchecked", true},
        {"opt_safeitemsnum", "", "2", true},
        {"opt_specdisc", "Special Discr.", "unchecked", true},
        {"opt_split", "Position effects", "unchecked", true},
        {"opt_split_group", "Groups:", "selected", false},
        {"opt_split_latin", "Latin square", "unselected", false},
        {"opt_split_ng", "", "", false},
        {"simseedran", "random", "selected", true},
        {"simseedfix", "fix:", "unselected", true},
        {"simseedbox", "", "1", false},
        {"newseedbut", "NEW", "", true},
        {"Par1Label", "Mean", "", true},
        {"Par2Label", "Std.dev.", "", true},
        {"deflca", "DEFINE", "", true},
        {"opt_lca_eqprob", "all equal", "unchecked", true},
        {"gutt_defbut", "DEFINE", "", true},
        {"gllamm_def", "DEFINE", "", true},
        {"gllamm_square", "SQUARE", "", true},
        {"gllamm_pos", "Position", "unchecked", false},
        {"RadioButton1", "Purely random responses", "selected", true},
        {"RadioButton2", "Marginal item probabilities", "unselected", false},
        {"opt_mv_perc", "", "", false},
        {"simlcapar", "", "", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        const TControlEntry& e = rig->Controls().Entry(r.Name);
        EXPECT_EQ(CaptionOf(e), r.Caption);
        EXPECT_EQ(e.Widget->isEnabled(), r.Enabled);
        const std::string state = r.State;
        // Rows with an empty State make no claim about a checkable button and are passed over
        // here. For line edits the same field is the expected text and is compared in any case.
        if (auto* b = qobject_cast<QAbstractButton*>(e.Widget); b != nullptr && b->isCheckable() && !state.empty()) {
            const bool on = state == "checked" || state == "selected";
            EXPECT_EQ(b->isChecked(), on);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(e.Widget)) {
            EXPECT_EQ(Ss(edit->text()), state);
        }
    }
    EXPECT_EQ(Ss(rig->Controls().Widget("GenBut")->toolTip()), "Generate items according to item and ability definitions");
    EXPECT_EQ(Ss(rig->Controls().Widget("opt_specdisc")->toolTip()), "Treat discrimination parameter GLLAMM-like");
    EXPECT_EQ(Ss(rig->Controls().Widget("RadioButton1")->toolTip()),
              "This option will fill the data matrix with purely random responses [0..1]");
    EXPECT_EQ(Tag(rig->Controls().Widget("SIMPages")), SimRasch);
    EXPECT_TRUE(IsShown(rig->Controls().Widget("DAT_SIM_Page")));
}

TEST(SimPageStandard, TheStandardBuildHidesThePage)
{
    // Built without the fixture, because this test needs a different window and touches no data
    // set.
    TWindowRig rig(100);
    EXPECT_FALSE(IsShown(rig.Controls().Widget("DAT_SIM_Page")));
}

TEST_F(SimPage, ShapeCaptionsFollowTheShape)
{
    // Indexed by the shape constant, so the order of the rows must follow the constants. The
    // window opens with "Std.dev."; the handler writes "Std.Dev.", so the two texts are distinct.
    const char* captions[][2] = {
        {"Mean", "Std.Dev."}, {"Minimum", "Maximum"}, {"Mean (*)", "Std.Dev. (*)"}, {"Minimum", "Maximum"}, {"Value", "-"}};
    // Counting down starts with the "Value" caption and ends with the normal shape, so "Mean" at
    // the end was written by the handler and is not left over from the start.
    for (int shape = ShapeConstant; shape >= ShapeNormal; --shape) {
        SelectItem(Box("simshape"), shape);
        // Qt emits activated for a user's choice, not for a selection made by code, so the test
        // sends the signal itself.
        Q_EMIT Box("simshape")->activated(shape);
        EXPECT_EQ(Ss(W<QLabel>("Par1Label")->text()), captions[shape][0]) << shape;
        EXPECT_EQ(Ss(W<QLabel>("Par2Label")->text()), captions[shape][1]) << shape;
    }
    EXPECT_TRUE(Bold("GenBut"));
    EXPECT_TRUE(Enabled("GenBut"));
}

TEST_F(SimPage, ChangedSettingsMarkTheNextStep)
{
    // Clears both bold marks and disables GENERATE, so that a mark seen afterwards must come from
    // the action just tested.
    const auto unmark = [this] {
        for (const char* name : {"GenBut", "def_rm"}) {
            QWidget* w = rig->Controls().Widget(name);
            QFont f = w->font();
            f.setBold(false);
            w->setFont(f);
        }
        rig->Controls().Widget("GenBut")->setEnabled(false);
    };
    // A typed sample size, a picked p1 or p2, the seed box and the NONE item count mark GENERATE.
    const auto typeInto = [this](const char* box) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QApplication::sendEvent(Box(box)->lineEdit(), &press);
    };
    for (const char* box : {"SimObs", "sim_p1", "sim_p2", "simnoneitems"}) {
        unmark();
        typeInto(box);
        EXPECT_TRUE(Bold("GenBut")) << box;
        EXPECT_TRUE(Enabled("GenBut")) << box;
        unmark();
        // Tests picking an entry separately from typing, after a second reset; otherwise the mark
        // left by the typed 7 would satisfy the check.
        Q_EMIT Box(box)->activated(1);
        EXPECT_TRUE(Bold("GenBut")) << box;
    }
    unmark();
    // Setting the text from code is enough, although the seed box is disabled while the random
    // seed is selected.
    W<QLineEdit>("simseedbox")->setText(QStringLiteral("4711"));
    EXPECT_TRUE(Bold("GenBut"));
    EXPECT_TRUE(Enabled("GenBut"));

    // Item count, range and location rule of either sheet mark DEFINE.
    for (const char* box : {"SimAnz", "SimRange", "simtyp", "gutt_nitems", "gutt_range", "gutt_init"}) {
        unmark();
        Q_EMIT Box(box)->activated(0);
        EXPECT_TRUE(Bold("def_rm")) << box;
        EXPECT_FALSE(Bold("GenBut")) << box;
    }
    // DEFINE hands the mark on to GENERATE, GENERATE to RUN.
    DefineRasch(3, "1");
    EXPECT_FALSE(Bold("def_rm"));
    EXPECT_TRUE(Bold("GenBut"));
    EXPECT_TRUE(Enabled("GenBut"));
    Generate(5);
    EXPECT_FALSE(Bold("GenBut"));
    EXPECT_TRUE(Bold("RunBut"));
    // The Guttman DEFINE clears the mark of def_rm too.
    Q_EMIT Box("gutt_nitems")->activated(3);
    EXPECT_TRUE(Bold("def_rm"));
    Form().gutt_defbutClick();
    EXPECT_FALSE(Bold("def_rm"));
}

TEST_F(SimPage, DependentControlsFollowTheirSwitches)
{
    // Each switch is turned on and off again in one window, so the order matters: later checks
    // start from the states that earlier ones left.
    W<QCheckBox>("opt_mvgen")->setChecked(true);
    EXPECT_TRUE(Enabled("opt_mv_perc"));
    W<QCheckBox>("opt_mvgen")->setChecked(false);
    EXPECT_FALSE(Enabled("opt_mv_perc"));

    W<QCheckBox>("opt_split")->setChecked(true);
    EXPECT_TRUE(Enabled("opt_split_group"));
    EXPECT_TRUE(Enabled("opt_split_latin"));
    EXPECT_TRUE(Enabled("opt_split_ng"));
    // A Latin square takes its number of groups from the number of items, so the box for the group
    // count has no use and is disabled.
    W<QRadioButton>("opt_split_latin")->setChecked(true);
    EXPECT_FALSE(Enabled("opt_split_ng"));
    W<QRadioButton>("opt_split_group")->setChecked(true);
    EXPECT_TRUE(Enabled("opt_split_ng"));
    // Turned off while "Groups:" is selected, the state in which the count box is enabled, so that
    // its disabling can be seen.
    W<QCheckBox>("opt_split")->setChecked(false);
    EXPECT_FALSE(Enabled("opt_split_group"));
    EXPECT_FALSE(Enabled("opt_split_latin"));
    EXPECT_FALSE(Enabled("opt_split_ng"));

    W<QRadioButton>("simseedfix")->setChecked(true);
    EXPECT_TRUE(Enabled("simseedbox"));
    EXPECT_FALSE(Enabled("newseedbut"));
    W<QRadioButton>("simseedran")->setChecked(true);
    EXPECT_TRUE(Enabled("newseedbut"));

    const char* sheets[] = {"SIM_NONE", "SIM_RM", "SIM_LCA", "SIM_GLLAMM", "SIM_GUTT"};
    // The page opens on the Rasch sheet. Going down from the Guttman sheet makes each step a real
    // change of sheet, which the tag must follow; the array is indexed by the model constant.
    for (int model = SimGuttman; model >= SimNone; --model) {
        Model(sheets[model]);
        EXPECT_EQ(Tag(rig->Controls().Widget("SIMPages")), model);
    }
}

TEST_F(SimPage, NewSeedTakesOneDrawAndChangesTheNextSet)
{
    SetRandSeed(99);
    W<QPushButton>("newseedbut")->click();
    const std::uint32_t after = StepRandSeed(99);
    EXPECT_EQ(GetRandSeed(), after);
    // The box shows the generator state as a fraction of 2^32, scaled to ten million and cut to an
    // integer. A state of 2147483648 is one half and would show as 5000000.
    EXPECT_EQ(Ss(W<QLineEdit>("simseedbox")->text()),
              FormatInt(5, static_cast<std::int64_t>(static_cast<long double>(after) / 4294967296.0L * 10000000.0L)));
    EXPECT_TRUE(Bold("GenBut"));

    // The set after NEW is the set of a generator one step on.
    Model("SIM_NONE");
    Set("simnoneitems", "5");
    Generate(20);
    const std::vector<std::string> withNew = GridRows("DATAGrid");
    // Setting the generator to the state after one step gives the same set as pressing NEW. The
    // set thus depends on the generator's state, and NEW does no more to it than take one draw.
    SetRandSeed(after);
    Generate(20);
    EXPECT_EQ(GridRows("DATAGrid"), withNew);
    // The counter-check: starting from 99 without the extra draw must give a different set,
    // otherwise the equality above would say nothing about NEW.
    SetRandSeed(99);
    Generate(20);
    EXPECT_NE(GridRows("DATAGrid"), withNew);
}

}  // namespace
}  // namespace kv::test
