// The handlers of the plot options through the window's controls: which change redraws how often
// (counted as black fills of the whole image, one per drawing), which dependants it offers or
// withdraws, the colour panels, the selection buttons of the check lists and the stepping
// through the items; and that nothing is drawn while no plot is selected.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <set>

#include "estimate_plots.h"
#include "plot_window_support.h"

namespace kv::test {
namespace {

// Changes the options through the form's widgets and judges the handlers by what the canvas
// recorder collected and by the widgets' state afterwards. The fixture selects the information
// function and empties the recorder, so a test starts with a plot shown and a count of zero. Tests
// then alternate one change with Redraws(), which counts and clears at once; where a step needs
// preparation, its drawings are thrown away with TakeRecorded() first. The last two tests build on
// the base fixture instead and pick their own lines, to check where the option controls lie in
// their column and which colour reaches the bars.
class PlotOptions : public PlotWindowTest {
protected:
    void SetUp() override
    {
        // The base has to run first: it fills the data and the lists, shows the form and attaches
        // the recorder. Selecting the line draws, and that drawing must not count towards a test's
        // first step.
        PlotWindowTest::SetUp();
        ShowLines({"[8000] Information Function"});
        Select(0);
        TakeRecorded();
    }
    // The drawings since the last call.
    int Redraws()
    {
        int clears = 0;
        // rfind with position 0 tests only for the prefix, so a call starting "fill 0,0 " counts
        // as a drawing while a fill that starts elsewhere, such as "fill 12,0 ", does not. Taking
        // the calls empties the recorder, so asking twice in a row gives 0 the second time.
        for (const std::string& call : TakeRecorded()) clears += call.rfind("fill 0,0 ", 0) == 0 ? 1 : 0;
        return clears;
    }
    QCheckBox* Box(const char* name) { return Rig.Controls().As<QCheckBox>(name); }
    QListWidget* CheckList(const char* name) { return Rig.Controls().As<QListWidget>(name); }
    // The user picks another entry of a list box.
    void Choose(const char* name)
    {
        auto* box = Rig.Controls().As<QComboBox>(name);
        // With a single entry there would be no other one to pick. The assertion leaves only this
        // helper, so the calling test goes on after a failure here.
        ASSERT_GT(box->count(), 1) << name;
        // Entry 0 moves to 1 and any other index to 0, so the index changes on every call.
        box->setCurrentIndex(box->currentIndex() == 0 ? 1 : 0);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // sent by hand to reach handlers connected to either signal.
        emit box->activated(box->currentIndex());
    }
    // Sends the press without a release, which is enough for the panels tested with it. The point
    // lies just inside the panel's corner.
    void Press(const char* panel) { QTest::mousePress(Control(panel), Qt::LeftButton, {}, QPoint(3, 3)); }
    std::vector<bool> Checks(const char* list)
    {
        // Collects the check states in row order, so that a whole list can be compared in one
        // expectation and a failure prints all entries.
        std::vector<bool> states;
        for (int e = 0; e < CheckList(list)->count(); ++e) states.push_back(IsItemChecked(CheckList(list)->item(e)));
        return states;
    }
};

TEST_F(PlotOptions, EveryOptionRedrawsOnceAndOnceMoreWhenSetBack)
{
    const char* const boxes[] = {
        "opt_plottitle", "rfreqbars", "rfreqline", "rfreqvalues", "rfreqcum", "opt_showgrid", "opt_xlabels",
        "plot_cml1", "plot_pair", "plot_corr", "plot_uml1", "plot_uml2", "plot_mchi", "plot_prox", "plot_warm",
        "plot_sim", "plot_cml1_val", "plot_pair_val", "plot_corr_val", "plot_uml1_val", "plot_uml2_val",
        "plot_mchi_val", "plot_prox_val", "plot_sim_val", "plot_warm_val", "plot_freq", "opt_itemlab", "opt_diag",
        "opt_xgrid", "opt_ygrid", "opt_scatval", "opt_scat_fsz", "opt_histobar", "opt_histoline", "automax",
        "opt3_xgrid", "opt3_ygrid", "opt3_xlabel", "opt3_ylabel", "opt_h0", "opt_h1", "opt_h2", "opt_p05",
        "opt_sigline", "do_empicc", "do_esticc", "opt_cl_bul", "opt_cl_fill", "opt_cl_num", "opt_simcl", "AICBars",
        "AICLine", "DrawAICtot", "DrawBICtot", "DrawCICtot", "drawaicsub", "drawbicsub", "drawcicsub", "opt_aicorig",
    };
    for (const char* name : boxes) {
        // Negating the current state guarantees a real change; setting a box to the state it has
        // emits nothing. The second toggle restores the box, so the next name meets the options as
        // they were at the start.
        Box(name)->setChecked(!Box(name)->isChecked());
        // The information function stays selected throughout, so boxes that belong to other plots
        // are expected to cost a drawing as well.
        EXPECT_EQ(Redraws(), 1) << name;
        Box(name)->setChecked(!Box(name)->isChecked());
        EXPECT_EQ(Redraws(), 1) << name;
    }
    for (const char* name : {"Barwidthbox", "DotSizeBox", "opt_barcount", "ICCMaxBox", "opt_cl_bullsize", "opt_infoitem",
                             "AIC_BarCount"}) {
        // Choose both changes the index and emits activated; the two signals together may lead to
        // one drawing only.
        Choose(name);
        EXPECT_EQ(Redraws(), 1) << name;
    }
    // Typing into a list box whose text can be edited redraws with every key.
    for (const char* name : {"opt_barcount", "ICCMaxBox", "AIC_BarCount"}) {
        QTest::keyClicks(Rig.Controls().As<QComboBox>(name)->lineEdit(), "12");
        // Two characters are typed, hence two drawings.
        EXPECT_EQ(Redraws(), 2) << name;
    }
    for (const char* name : {"redrawinfobut", "Button12", "Button17", "Button18", "cl_all", "cl_inv", "cl_none", "nextbut",
                             "prevbut"}) {
        Rig.Controls().As<QPushButton>(name)->click();
        // One click is one drawing, even for the buttons that set a whole check list.
        EXPECT_EQ(Redraws(), 1) << name;
    }
    for (const char* name : {"opt_infoall", "opt_infosingle", "opt_infoboth", "opt_infotest"}) {
        // Each radio button takes the check from the one before it, and that button's own change
        // must not add a second drawing. The order matters too: a button that is already checked
        // would emit nothing and count 0.
        Rig.Controls().As<QRadioButton>(name)->setChecked(true);
        EXPECT_EQ(Redraws(), 1) << name;
    }
    // A click on a check list's entry redraws; the entries set by code fire nothing.
    for (const char* name : {"opt_drawitem", "opt_drawclasses"}) {
        QListWidgetItem* item = CheckList(name)->item(0);
        item->setCheckState(Qt::Unchecked);
        EXPECT_EQ(Redraws(), 0) << name;
        // Setting the check state in code does not emit itemClicked, so the click is sent
        // separately. The two counts, 0 and then 1, show which of the two signals leads to the
        // drawing.
        emit CheckList(name)->itemClicked(item);
        EXPECT_EQ(Redraws(), 1) << name;
    }
    // These three handlers are called directly through member pointers instead of through a
    // control.
    for (void (TMainForm::*handler)() : {&TMainForm::plot_specClick, &TMainForm::opt_infominExit, &TMainForm::opt_infomaxExit}) {
        (Form().*handler)();
        EXPECT_EQ(Redraws(), 1);
    }
    // Holds for the whole run above: no option change may raise a message, not even the half-typed
    // text in the editable list boxes.
    EXPECT_TRUE(Rig.Prompts.Messages.empty());
}

TEST_F(PlotOptions, MasterBoxesOfferAndWithdrawTheirDependants)
{
    // The expected state is a column of its own because it does not always follow the master:
    // automax switched on disables maxchi, whereas the other boxes enable their dependants when
    // on. The rows build on each other, as the boxes keep their state from row to row. The third
    // row needs the second, which leaves rfreqbars off, to show that plot_freq alone enables
    // Barwidthbox.
    const struct {
        const char* Master;
        bool Checked;  // the state set
        std::vector<const char*> Dependants;
        bool Enabled;  // theirs afterwards
    } cases[] = {
        {"plot_freq", false, {"rfreqbars", "rfreqline", "rfreqcum", "Barwidthbox", "rfreqvalues"}, false},
        {"rfreqbars", false, {"Barwidthbox"}, false},
        // The frequency box offers the bars' width with the bars off as well.
        {"plot_freq", true, {"rfreqbars", "rfreqline", "rfreqcum", "Barwidthbox", "rfreqvalues"}, true},
        {"rfreqbars", true, {"Barwidthbox"}, true},
        {"plot_cml1", false, {"plot_cml1_val"}, false},
        {"plot_warm", false, {"plot_warm_val"}, false},
        {"plot_warm", true, {"plot_warm_val"}, true},
        {"opt_itemlab", false, {"opt_scatval", "opt_scat_fsz"}, false},
        {"opt_itemlab", true, {"opt_scatval", "opt_scat_fsz"}, true},
        {"automax", false, {"maxchi"}, true},
        {"automax", true, {"maxchi"}, false},
        {"opt_cl_bul", false, {"opt_cl_bullsize", "opt_cl_fill"}, false},
        {"opt_cl_bul", true, {"opt_cl_bullsize", "opt_cl_fill"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Master) + (c.Checked ? " on" : " off"));
        // Forces the opposite state first, so that the next setChecked is a real change and its
        // handler runs. Whatever this preparation draws is discarded before the count.
        Box(c.Master)->setChecked(!c.Checked);
        TakeRecorded();
        Box(c.Master)->setChecked(c.Checked);
        EXPECT_EQ(Redraws(), 1);
        for (const char* d : c.Dependants) EXPECT_EQ(Control(d)->isEnabled(), c.Enabled) << d;
    }
    // The item list of the information plot goes with "Single item"; "Test + all items" leaves it.
    const struct {
        const char* Radio;
        bool ItemList;
    } radios[] = {{"opt_infosingle", true}, {"opt_infoboth", true}, {"opt_infoall", false},
                  {"opt_infoboth", false}, {"opt_infotest", false}};
    // The order carries the test: opt_infoboth occurs twice with different results. After
    // opt_infosingle the item list stays enabled, after opt_infoall it stays disabled, so the
    // button keeps what it found.
    for (const auto& r : radios) {
        Rig.Controls().As<QRadioButton>(r.Radio)->setChecked(true);
        EXPECT_EQ(Control("opt_infoitem")->isEnabled(), r.ItemList) << r.Radio;
    }
}

TEST_F(PlotOptions, WithNoPlotSelectedAChangeOnlyChangesTheOption)
{
    // Row -1 takes the selection away. Anything drawn by that is dropped, so the recorder shows
    // only what the following changes cause.
    List()->setCurrentRow(-1);
    TakeRecorded();
    Box("opt_histoline")->setChecked(true);
    Box("automax")->setChecked(false);
    Choose("ICCMaxBox");
    Rig.Controls().As<QPushButton>("cl_none")->click();
    Rig.Controls().As<QPushButton>("aicallbut")->click();
    Rig.Prompts.ColourAnswers = {QColor(1, 2, 3)};
    Press("h1color");
    // Stricter than a count of 0 redraws: no canvas call of any kind may have been recorded.
    EXPECT_TRUE(TakeRecorded().empty());
    // The options themselves still follow: automax off has enabled maxchi, the panel has its new
    // colour and all three classes are cleared.
    EXPECT_TRUE(Control("maxchi")->isEnabled());
    EXPECT_EQ(PanelColour(Control("h1color")), QColor(1, 2, 3));
    EXPECT_EQ(Checks("opt_drawclasses"), (std::vector<bool>{false, false, false}));
}

TEST_F(PlotOptions, ColourPanelsTakeTheChosenColourRedrawAndKeepTheirsOnCancel)
{
    const char* const panels[] = {"plot_cml_col", "Barcolor", "ScatterColor", "histocolor", "h0color", "h1color",
                                  "h2color", "ICCempColor", "ICCestColor", "ICCsigColor", "col_cl00", "col_cl01",
                                  "col_cl07", "col_cl12", "opt_infocol"};
    // One shared dialog: it opens with the colour chosen last, black at first.
    QColor last(0, 0, 0);
    int n = 0;
    for (const char* panel : panels) {
        SCOPED_TRACE(panel);
        const QColor before = PanelColour(Control(panel));
        // The counter makes the colours differ from panel to panel: (10, 20, 30), then (11, 20,
        // 30) and so on. A dialog opened with an older colour than the last one chosen would
        // therefore be noticed.
        const QColor chosen(10 + n++, 20, 30);
        Rig.Prompts.ColourDialogs.clear();
        // The first press is answered with a cancel and the second with a colour. The list of
        // dialogs was cleared just before, so it holds only the two opened for this panel.
        Rig.Prompts.ColourAnswers = {std::nullopt, chosen};
        Press(panel);
        EXPECT_EQ(PanelColour(Control(panel)), before);
        EXPECT_EQ(Redraws(), 0);
        Press(panel);
        EXPECT_EQ(PanelColour(Control(panel)), chosen);
        EXPECT_EQ(Redraws(), 1);
        // Both dialogs open with the colour chosen at the previous panel, because the cancel in
        // between leaves the remembered colour alone. For the second panel that is (10, 20, 30)
        // twice.
        EXPECT_EQ(Rig.Prompts.ColourDialogs, (std::vector<QColor>{last, last}));
        last = chosen;
    }
    // The SIM curve's panel takes the click: press and release over it.
    Rig.Prompts.ColourAnswers = {QColor(9, 9, 9)};
    QTest::mouseClick(Control("plot_sim_col"), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(PanelColour(Control("plot_sim_col")), QColor(9, 9, 9));
    EXPECT_EQ(Redraws(), 1);
    // The queued answer is used up, so the click did open the dialog.
    EXPECT_TRUE(Rig.Prompts.ColourAnswers.empty());
}

TEST_F(PlotOptions, TheItemSelectionButtonsSetEveryEntry)
{
    QListWidget* items = CheckList("opt_drawitem");
    // Makes the list uneven, so that inverting can be told apart from setting or clearing all
    // entries.
    items->item(1)->setCheckState(Qt::Unchecked);
    Rig.Controls().As<QPushButton>("Button17")->click();
    // Button17 inverts: entry 1 was the only unchecked one and is now the only checked one.
    EXPECT_EQ(Checks("opt_drawitem"), (std::vector<bool>{false, true, false, false}));
    Rig.Controls().As<QPushButton>("Button12")->click();
    EXPECT_EQ(Checks("opt_drawitem"), (std::vector<bool>{true, true, true, true}));
    Rig.Controls().As<QPushButton>("Button18")->click();
    EXPECT_EQ(Checks("opt_drawitem"), (std::vector<bool>{false, false, false, false}));
    // One drawing for each of the three buttons, not one for each of the four entries; unchecking
    // entry 1 in code added none.
    EXPECT_EQ(Redraws(), 3);
}

TEST_F(PlotOptions, TheClassButtonsTouchEnabledEntriesAndNoneClearsAll)
{
    QListWidget* classes = CheckList("opt_drawclasses");
    QListWidgetItem* disabled = classes->item(2);
    // Removes only the enabled flag and keeps the others, so the entry can still be given a check
    // state in code.
    disabled->setFlags(disabled->flags() & ~Qt::ItemIsEnabled);
    classes->item(0)->setCheckState(Qt::Unchecked);
    Rig.Controls().As<QPushButton>("cl_inv")->click();
    // Inverting turns entry 0 on and entry 1 off; entry 2 is disabled and keeps its check.
    EXPECT_EQ(Checks("opt_drawclasses"), (std::vector<bool>{true, false, true}));
    // With the disabled entry unchecked, cl_all would visibly change it if it did not pass it
    // over.
    disabled->setCheckState(Qt::Unchecked);
    Rig.Controls().As<QPushButton>("cl_all")->click();
    EXPECT_EQ(Checks("opt_drawclasses"), (std::vector<bool>{true, true, false}));
    // Checked again so that cl_none has something to clear: unlike the other two buttons it also
    // reaches the disabled entry.
    disabled->setCheckState(Qt::Checked);
    Rig.Controls().As<QPushButton>("cl_none")->click();
    EXPECT_EQ(Checks("opt_drawclasses"), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Redraws(), 3);
}

TEST_F(PlotOptions, NextAndPrevStepThroughTheItemsWithWrapAround)
{
    auto* items = Rig.Controls().As<QComboBox>("opt_infoitem");
    const struct {
        const char* Button;
        // The list holds four items, 0 to 3, so next goes from 3 to 0 and prev from 0 to 3. With
        // no item chosen, index -1, prev also lands on the last one.
        int From, To;
    } steps[] = {{"nextbut", 0, 1}, {"nextbut", 3, 0}, {"prevbut", 0, 3}, {"prevbut", 2, 1}, {"prevbut", -1, 3}};
    for (const auto& s : steps) {
        items->setCurrentIndex(s.From);
        // Moving to the starting index may draw by itself; only the button's own drawing is to be
        // counted.
        TakeRecorded();
        Rig.Controls().As<QPushButton>(s.Button)->click();
        EXPECT_EQ(items->currentIndex(), s.To) << s.Button << " from " << s.From;
        EXPECT_EQ(Redraws(), 1);
    }
}

TEST_F(PlotOptions, CriterionButtonsRedrawOncePerBoxTheyChange)
{
    const char* const criteria[] = {"DrawAICtot", "DrawBICtot", "DrawCICtot", "drawaicsub", "drawbicsub", "drawcicsub"};
    EXPECT_TRUE(Box("DrawAICtot")->isChecked());
    Rig.Controls().As<QPushButton>("aicallbut")->click();
    // DrawAICtot is on already, so setting it emits nothing and only the other five boxes draw.
    // Unlike the buttons of the check lists, these draw per box and not per click.
    EXPECT_EQ(Redraws(), 5);
    for (const char* c : criteria) EXPECT_TRUE(Box(c)->isChecked()) << c;
    Box("DrawBICtot")->setChecked(false);
    TakeRecorded();
    Rig.Controls().As<QPushButton>("aicinvbut")->click();
    // Five boxes go off and DrawBICtot goes on, so all six change.
    EXPECT_EQ(Redraws(), 6);
    for (const char* c : criteria) EXPECT_EQ(Box(c)->isChecked(), std::string(c) == "DrawBICtot") << c;
    Rig.Controls().As<QPushButton>("aicnonbut")->click();
    // Only DrawBICtot was left on, so clearing all of them changes one box.
    EXPECT_EQ(Redraws(), 1);
    for (const char* c : criteria) EXPECT_FALSE(Box(c)->isChecked()) << c;
}

TEST_F(PlotOptions, TheCriterionRedrawChecksItsLimitsThenShowsAnEmptyPlot)
{
    auto* min = Rig.Controls().As<QLineEdit>("aic_dispmin");
    auto* max = Rig.Controls().As<QLineEdit>("aic_dispmax");
    // A deep copy, so that later drawing on the form's picture cannot alter the image it is
    // compared with.
    const QImage before = Form().PlotPicture().copy();
    Rig.Controls().As<QPushButton>("drawcustom")->click();
    EXPECT_EQ(Rig.Prompts.Messages, std::vector<std::string>{"Invalid entry: "});
    min->setText("0");
    // The lower limit is valid now, so the message has to name the upper one. "1e" begins like a
    // number but does not form a complete one.
    max->setText("1e");
    Rig.Controls().As<QPushButton>("drawcustom")->click();
    EXPECT_EQ(Rig.Prompts.Messages.back(), "Invalid entry: 1e");
    // Covers both refused attempts: the limits are checked before anything is drawn, and the old
    // picture stays.
    EXPECT_TRUE(TakeRecorded().empty());
    EXPECT_EQ(Form().PlotPicture(), before);

    max->setText("100");
    Rig.Controls().As<QPushButton>("drawcustom")->click();
    // The function passed in draws nothing, so the comparison allows no calls beyond those
    // Expected supplies for a plot titled "...".
    EXPECT_EQ(TakeRecorded(), Expected("...", [](IPlotCanvas&) {}));
    EXPECT_EQ(Rig.Prompts.Messages.size(), 2u);
}

TEST_F(PlotOptions, TheUnboundEstimateButtonsSetTheNineBoxesEachRedrawing)
{
    const char* const boxes[] = {"plot_freq", "plot_cml1", "plot_pair", "plot_uml1", "plot_uml2",
                                 "plot_mchi", "rfreqbars", "rfreqline", "rfreqvalues"};
    // The handlers are called on the form directly. They reach all nine boxes, including the rfreq
    // ones that are disabled while plot_freq is off.
    Form().plot_noneClick();
    for (const char* b : boxes) EXPECT_FALSE(Box(b)->isChecked()) << b;
    // The boxes that were checked: every one but the line and the values.
    EXPECT_EQ(Redraws(), 7);
    // The one box set after clearing all, so that inverting gives a mixed result: plot_pair goes
    // off and the other eight go on, nine changes in all.
    Box("plot_pair")->setChecked(true);
    TakeRecorded();
    Form().plot_invClick();
    for (const char* b : boxes) EXPECT_EQ(Box(b)->isChecked(), std::string(b) != "plot_pair") << b;
    EXPECT_EQ(Redraws(), 9);
    Form().plot_allClick();
    // Only plot_pair was off, so only that box changes and draws.
    EXPECT_EQ(Redraws(), 1);
    for (const char* b : boxes) EXPECT_TRUE(Box(b)->isChecked()) << b;
}

// ---- the options of the plot shown -------------------------------------------------------------

// Every control that changes the plot of a line, with the label in front of it.
struct TOptionsOfAPlot {
    // The text of the line as it is put into the plot list.
    const char* Line;
    std::vector<const char*> Controls;
};

// Builds the table that the layout test walks through row by row. Controls shared by several plots
// are kept in common lists and extended where a plot has more, so a new shared option needs adding
// in one place only.
std::vector<TOptionsOfAPlot> OptionsOfEachPlot()
{
    const std::vector<const char*> icc = {"opt_drawitem", "Button12", "Button17", "Button18", "opt_p05"};
    // Takes the list by value, so the shared list it starts from stays unchanged for the other
    // rows.
    const auto with = [](std::vector<const char*> a, std::initializer_list<const char*> more) {
        a.insert(a.end(), more);
        return a;
    };
    std::vector<const char*> estimates = {"plot_freq", "rfreqbars", "rfreqline", "rfreqvalues", "Barwidthbox",
                                          "Barcolor", "opt_showgrid", "opt_xlabels"};
    // Adds the box, the value box and the colour panel of each curve except Warm, whose three
    // controls are listed with the ability plot only.
    for (const TEstimateCurveControls& c : EstimateCurveTable)
        if (c.Curve != TEstimateCurve::Warm) estimates.insert(estimates.end(), {c.Box, c.ValueBox, c.ColourPanel});
    const std::vector<const char*> histogram = {"opt_barcount", "opt_histobar", "opt_histoline", "opt_showgrid",
                                                "histocolor"};
    const std::vector<const char*> scatter = {"DotSizeBox", "ScatterColor", "opt_itemlab", "opt_scatval",
                                              "opt_diag", "opt_xgrid", "opt_ygrid"};
    // The ICC lines in an order that shows the simulated curves after the empirical ones, which
    // take the trait range away.
    return {
        {"[0000] Difficulty Estimates (Sigma)", estimates},
        {"[1000] Ability Estimates (Ksi)", with(estimates, {"rfreqcum", "plot_warm", "plot_warm_val", "plot_warm_col"})},
        {"[2000] Sim. x CML", scatter},
        {"[2010] Split by Median", with(scatter, {"opt_scat_fsz"})},
        {"[3010] Split by Median: Bootstrap distribution (100 samples)",
         {"opt_barcount", "opt_histobar", "opt_histoline", "automax", "maxchi", "opt3_xgrid", "opt3_ygrid",
          "opt3_xlabel", "opt3_ylabel", "opt_h0", "opt_h1", "opt_h2", "h0color", "h1color", "h2color"}},
        {"[4020] Est. ICC", with(icc, {"ICCestColor", "ICCMaxBox", "opt_sigline", "ICCsigColor"})},
        {"[4010] Emp. ICC", with(icc, {"do_empicc", "do_esticc", "ICCempColor", "ICCestColor"})},
        {"[4030] Sim. ICC", with(icc, {"ICCempColor", "ICCMaxBox", "opt_sigline"})},
        {"[5011] LCA: Profile plot (3 classes)",
         {"opt_drawclasses", "cl_all", "cl_inv", "cl_none", "opt_cl_bul", "opt_cl_fill", "opt_cl_bullsize",
          "opt_cl_num", "col_cl01", "col_cl02", "col_cl03", "opt_p05"}},
        {"[5012] LCA: Ex-post allocation probabilities", histogram},
        {"[6000] PFI", histogram},
        {"[8000] Information Function",
         {"opt_infotest", "opt_infoall", "opt_infosingle", "opt_infoboth", "opt_infoitem", "prevbut", "nextbut",
          "opt_infosteps", "opt_infomin", "opt_infomax", "opt_infocol", "redrawinfobut"}},
    };
}

TEST_F(PlotWindowTest, EveryOptionOfTheShownPlotIsShownWholeOrReachedByScrolling)
{
    const std::vector<TOptionsOfAPlot> plots = OptionsOfEachPlot();
    std::vector<std::string> lines;
    for (const TOptionsOfAPlot& p : plots) lines.push_back(p.Line);
    auto* scroller = Form().findChild<QScrollArea*>(QStringLiteral("plotoptsscroll"));
    ASSERT_NE(scroller, nullptr);
    QWidget* viewport = scroller->viewport();
    // The size the window opens with; then a column lower than the options of most plots, as a
    // lower window or larger fonts leave it.
    Form().resize(1024, 740);
    for (const bool opens : {true, false}) {
        // The limit stays in force once set, which is why the pass at the opening size has to come
        // first.
        if (!opens) scroller->setMaximumHeight(250);
        QCoreApplication::processEvents();
        // The drawing that follows a resize is delayed; it is made here so that it does not fall
        // into one of the steps below.
        Form().FlushPlotResize();
        ShowLines(lines);
        for (std::size_t row = 0; row < plots.size(); ++row) {
            SCOPED_TRACE(std::string(plots[row].Line) + (opens ? " as the window opens" : " in a low column"));
            ClickLine(static_cast<int>(row));
            // Showing and hiding controls changes the layout, which has to settle before positions
            // are measured.
            QCoreApplication::processEvents();
            // A box that changes nothing in this plot does not show beside one of the same caption
            // that does.
            std::set<QString> captions;
            // The cast gives null for controls that are not buttons, such as lists, edits and
            // panels, so only captions of buttons are collected.
            for (const char* name : plots[row].Controls)
                if (auto* b = qobject_cast<QAbstractButton*>(Control(name))) captions.insert(b->text());
            for (QAbstractButton* b : scroller->widget()->findChildren<QAbstractButton*>()) {
                if (!b->isVisible() || captions.count(b->text()) == 0) continue;
                const std::string name = Ss(b->objectName());
                EXPECT_TRUE(std::any_of(plots[row].Controls.begin(), plots[row].Controls.end(),
                                        [&](const char* c) { return name == c; }))
                    << name << " '" << Ss(b->text()) << "'";
            }
            // At the opening size each shows whole without scrolling. In the low column each lies
            // within the scrolled content and the width of the column, and the lowest shows whole
            // once the column is scrolled to its end.
            QWidget* content = scroller->widget();
            QWidget* lowest = nullptr;
            int lowestBottom = -1;
            for (const char* name : plots[row].Controls) {
                const TControlEntry& entry = Rig.Controls().Entry(name);
                // The label is measured like its control; a control without one has a null Caption
                // and is skipped below.
                for (QWidget* w : {entry.Widget, static_cast<QWidget*>(entry.Caption)}) {
                    if (w == nullptr) continue;
                    EXPECT_TRUE(w->isVisible()) << name;
                    const QRect at(w->mapTo(opens ? viewport : content, QPoint(0, 0)), w->size());
                    // In the low column only the width is limited by what is visible, since the
                    // height can be reached by scrolling. A control 400 pixels down would pass
                    // there if the content is tall enough, but not in a viewport of 250.
                    const QRect room = opens ? viewport->rect() : QRect(0, 0, viewport->width(), content->height());
                    EXPECT_TRUE(room.contains(at)) << name << " at " << at.y() << " of " << room.height();
                    // Measured in the content's coordinates in both passes, so the result does not
                    // depend on the scroll position.
                    const int bottom = w->mapTo(content, QPoint(0, w->height())).y();
                    if (bottom > lowestBottom) {
                        lowest = w;
                        lowestBottom = bottom;
                    }
                }
            }
            if (!opens && lowest != nullptr) {
                scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
                const QRect at(lowest->mapTo(viewport, QPoint(0, 0)), lowest->size());
                EXPECT_TRUE(viewport->rect().contains(at)) << Ss(lowest->objectName());
                // Back to the top, so the next plot is not measured in a scrolled column.
                scroller->verticalScrollBar()->setValue(0);
            }
        }
        // Checked after the last row, so the information function is the plot that must fit at the
        // opening size and overflow the low column.
        EXPECT_EQ(scroller->verticalScrollBar()->isVisible(), !opens);
    }
}

TEST_F(PlotWindowTest, TheAllocationBarsTakeTheColourOfTheShownPanel)
{
    const QColor bars(10, 200, 30);
    // Both panels are set before the plot is drawn, and to different colours, so bars taking
    // theirs from h0color would be noticed.
    SetPanelColour(Control("histocolor"), bars);
    SetPanelColour(Control("h0color"), QColor(1, 2, 3));
    ShowLines({"[5012] LCA: Ex-post allocation probabilities"});
    ClickLine(0);
    ASSERT_TRUE(IsShown(Control("histocolor")));
    EXPECT_FALSE(IsShown(Control("h0h1panel")));
    int filled = 0;
    for (const TCanvasCall& bar : Recorder.Of(TCanvasOp::Rectangle)) {
        ++filled;
        EXPECT_EQ(bar.Brush, bars) << Describe(bar);
        // The tallest bars are wide enough to show their inside on the picture.
        const QRect r = QRect(bar.Points[0], bar.Points[1]).normalized();
        // In a very small bar the centre could fall on the outline, so only larger ones are
        // compared on the picture.
        if (r.width() > 4 && r.height() > 4) {
            EXPECT_EQ(Form().PlotPicture().pixelColor(r.center()), bars);
        }
    }
    // Without any rectangle the loop would pass without having checked a bar.
    EXPECT_GT(filled, 0);
}

}  // namespace
}  // namespace kv::test
