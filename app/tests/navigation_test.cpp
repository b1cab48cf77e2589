// Navigation and window miscellany: the quick navigation's words, the keyboard shortcuts, the
// project folder panel, the about panel, hints and the small buttons of the bar.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeView>
#include <cstdlib>

#include "kv_random.h"
#include "output_test_support.h"
#include "rm_format.h"

namespace kv::test {
namespace {

// ---- quick navigation ---------------------------------------------------------------------------

struct TNaviCase {
    // Matched against the cell's whole text, leading blanks included, so a change in the
    // indentation of a grid cell has to be repeated here.
    const char* Text;  // a label or a description cell
    const char* View;  // nullptr: nothing happens
    // Where this is nullptr the test also demands that no page changes in any of the three page
    // controls, so nullptr is an expectation and not a gap in the table.
    const char* Page;  // the second-level page shown, or nullptr
};

// Worked out by hand from the words of each cell: "[3] Output" names the output view; the
// description "Select options for performing a LATENT CLASS ANALYSIS" holds "options", then "rm"
// inside "performing", which shows the Rasch-model page.
const TNaviCase NaviCases[] = {
    {"[0] Syntax", "RM_SYN_View", nullptr},
    {"Load/write/execute a syntax job.", "RM_SYN_View", nullptr},
    {"[1] Data", "RM_DAT_View", nullptr},
    {"DATA-related options:", "RM_DAT_View", nullptr},
    {"     - SPSS", "RM_DAT_View", "DAT_SPSS_Page"},
    {"   Open SPSS-Data", "RM_DAT_View", "DAT_SPSS_Page"},
    {"     - ASCII", "RM_DAT_View", "DAT_ASCII_Page"},
    {"   Read ASCII-Data", "RM_DAT_View", "DAT_ASCII_Page"},
    {"     - SIM", "RM_DAT_View", "DAT_SIM_Page"},
    {"   Simulate Data", "RM_DAT_View", "DAT_SIM_Page"},
    {"     - GRID", "RM_DAT_View", "DAT_GRID_Page"},
    {"   Show Data Grid and select variables for analysis", "RM_DAT_View", "DAT_GRID_Page"},
    {"     - MISS VAL", "RM_DAT_View", "DAT_MIS_Page"},
    {"   Manage codings and missing values treatment", nullptr, nullptr},
    {"     - EXPORT", "RM_DAT_View", "DAT_EXP_Page"},
    {"   Export content of data grid to an ASCII or SPSS file", "RM_DAT_View", "DAT_EXP_Page"},
    {"[2] Model", "RM_MOD_View", nullptr},
    {"MODEL-related options:", "RM_MOD_View", nullptr},
    {"     - RM", "RM_MOD_View", "MOD_RM_Page"},
    {"   Select options for estimating a RASCH-model", "RM_MOD_View", nullptr},
    {"     - nPLM", "RM_MOD_View", "MOD_nPLM_Page"},
    {"   Select options for estimating a BIRNBAUM-model", "RM_MOD_View", nullptr},
    {"     - LCA", "RM_MOD_View", "MOD_LCA_Page"},
    {"   Select options for performing a LATENT CLASS ANALYSIS", "RM_MOD_View", "MOD_RM_Page"},
    {"     - CTT", "RM_MOD_View", "MOD_CTT_Page"},
    {"   Select options for computing selected statistics of CLASSICAL TEST THEORY", "RM_OPT_VIEW", nullptr},
    {"     - Bootstrap", nullptr, nullptr},
    {"   Perform ex-post power analyis (parametric bootstrap) for the LRT (Andersen)", "RM_MOD_View", "MOD_RM_Page"},
    {"[3] Output", "RM_OUT_View", nullptr},
    {"OUTPUT-Panels", "RM_OUT_View", nullptr},
    {"     - Listing", "RM_OUT_View", "OUT_LST_Page"},
    {"   Show the results of your analysis", nullptr, nullptr},
    {"     - Plots", "RM_OUT_View", "OUT_PLT_Page"},
    {"   Show plots of your analysis", "RM_OUT_View", "OUT_PLT_Page"},
    {"     - Log", "RM_OUT_View", "OUT_LOG_Page"},
    {"   Show program log (notes, warnings and errors that occured during program execution)", "RM_OUT_View",
     "OUT_LOG_Page"},
    {"     - Details", "RM_OUT_View", "OUT_DET_PAGE"},
    {"   Show details.", "RM_OUT_View", "OUT_DET_PAGE"},
    {"[!] Options", "RM_OPT_VIEW", nullptr},
    {"View/set global options (appearance, project name/path/title)", "RM_OPT_VIEW", nullptr},
    {"[H] Help", "RM_HLP_View", nullptr},
    {"   Brief Help.", "RM_HLP_View", nullptr},
};

// Takes the name of a tab widget, not of a page. The result is a plain pointer to the page on
// show, which the tests compare before and after an action.
QWidget* CurrentOf(TControlRegistry& controls, const char* pages) { return controls.As<QTabWidget>(pages)->currentWidget(); }

// A view and pages other than those the case expects, so that a change shows.
void ShowOthers(TControlRegistry& controls, const TNaviCase& c)
{
    // The starting view is the help view, unless the case expects just that one; then it is the
    // options view. A case without a view also starts from help, and must still be there
    // afterwards.
    const bool help = c.View != nullptr && std::string(c.View) == "RM_HLP_View";
    ShowPage(controls.Widget(help ? "RM_OPT_VIEW" : "RM_HLP_View"));
    // Each page control gets a starting page as well, including those the case does not mention.
    // They serve as the reference against which an unwanted page change is noticed.
    for (const char* pages : {"DATPages", "MODPages", "OUTPages"}) {
        auto* tabs = controls.As<QTabWidget>(pages);
        // Page 0 is the usual start. If the case expects the very page at index 0, index 1 is
        // shown instead: were DAT_SPSS_Page the first of DATPages, starting there would let a cell
        // that does nothing pass.
        const bool first = c.Page != nullptr && tabs->widget(0) == controls.Widget(c.Page);
        ShowPage(tabs->widget(first ? 1 : 0));
    }
}

// Walks both columns of the grid. For each cell it looks up the expectation by text, moves the
// window away from the expected result, makes the cell current and compares the view and the three
// page controls with what they were before.
TEST(QuickNavigation, EveryCellOfBothEditionsShowsTheViewAndPageItsWordsName)
{
    // The two editions have grids of different length, so each gets a window of its own; 0 is the
    // developer edition and 100 the standard one.
    for (const std::int32_t edition : {0, 100}) {
        TWindowRig rig(edition);
        TControlRegistry& controls = rig.Controls();
        auto* grid = controls.As<QTableWidget>("NaviGrid");
        int seen = 0;
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int col = 0; col < 2; ++col) {
                // A cell without an item yields a null pointer. It is treated like an empty text
                // and is then expected to do nothing.
                const QTableWidgetItem* item = grid->item(row, col);
                const std::string text = item == nullptr ? "" : Ss(item->text());
                SCOPED_TRACE(std::to_string(edition) + " row " + std::to_string(row) + ": " + text);
                const TNaviCase* c = nullptr;
                for (const TNaviCase& n : NaviCases)
                    if (text == n.Text) c = &n;
                // Stands in for an empty cell: no view, no page. It is declared inside the loop
                // body so that the pointer c stays valid until the end of this pass.
                const TNaviCase none{"", nullptr, nullptr};
                if (c == nullptr) {
                    // A text missing from the table stops the test here, so a new or reworded grid
                    // row cannot go unnoticed; only empty cells go on with the neutral case.
                    ASSERT_EQ(text, "") << "a cell the table does not know";
                    c = &none;
                }
                ShowOthers(controls, *c);
                // Read after ShowOthers and before the cell is selected, so that whatever differs
                // later was caused by the selection.
                QWidget* view = CurrentOf(controls, "RMPages");
                QWidget* pages[] = {CurrentOf(controls, "DATPages"), CurrentOf(controls, "MODPages"),
                                    CurrentOf(controls, "OUTPages")};
                // The grid reports a change of the current cell, not a repeated choice of the same
                // one. Clearing the current cell first makes the next line a real change, even for
                // a cell that was current already.
                grid->setCurrentCell(-1, -1);
                grid->setCurrentCell(row, col);
                if (c->View == nullptr) {
                    // Nothing may happen here, so the view has to be the starting one that
                    // ShowOthers chose.
                    EXPECT_EQ(CurrentOf(controls, "RMPages"), view);
                } else {
                    EXPECT_EQ(CurrentOf(controls, "RMPages"), controls.Widget(c->View));
                }
                // Counts the page controls whose page moved. A case with a page must move exactly
                // one of them, a case without a page none; a cell that also switched a page in a
                // second control would give 2 and fail.
                int changed = 0;
                int i = 0;
                for (const char* name : {"DATPages", "MODPages", "OUTPages"}) {
                    // The index i runs in step with the names, so both lists must keep the same
                    // order: DATPages, MODPages, OUTPages.
                    if (CurrentOf(controls, name) != pages[i++]) ++changed;
                }
                EXPECT_EQ(changed, c->Page == nullptr ? 0 : 1);
                if (c->Page != nullptr) {
                    // The count alone would accept a wrong page in the right control. This asks
                    // the control that owns the expected page whether that page is the one on
                    // show.
                    EXPECT_EQ(PageControlOf(controls.Widget(c->Page))->currentWidget(), controls.Widget(c->Page));
                }
                ++seen;
            }
        }
        // Guards against a grid that is empty or too short, for which the loops would pass without
        // checking much. The counts are cells, not rows: 21 rows by 2 columns make 42, and 16 rows
        // by 2 make 32.
        EXPECT_EQ(seen, edition == 0 ? 42 : 32);
    }
}

// The panel starts collapsed, so the first click expands it and the second collapses it. Width,
// description column, button text, checked state and the label's tag must all turn over together.
TEST(QuickNavigation, TwoClicksOnTheButtonExpandAndCollapseThePanel)
{
    TWindowRig rig(100);
    TControlRegistry& controls = rig.Controls();
    auto* grid = controls.As<QTableWidget>("NaviGrid");
    auto* button = controls.As<QPushButton>("ExpandQuickNavi");
    button->click();
    EXPECT_EQ(controls.Widget("QuickNaviPanel")->width(), 800);
    // The description column is the one that comes and goes; column 0 with the short labels is not
    // touched by these checks.
    EXPECT_FALSE(grid->isColumnHidden(1));
    EXPECT_EQ(grid->columnWidth(1), 600);
    EXPECT_EQ(Ss(button->text()), "<");
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(Tag(controls.Widget("quicknavilabel")), 1);
    button->click();
    // The second click has to undo each of the changes above, not just the width.
    EXPECT_EQ(controls.Widget("QuickNaviPanel")->width(), 146);
    EXPECT_TRUE(grid->isColumnHidden(1));
    EXPECT_EQ(Ss(button->text()), ">");
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(Tag(controls.Widget("quicknavilabel")), 0);
}

// ---- keys ---------------------------------------------------------------------------------------

TEST(Shortcuts, CtrlAndAKeypadDigitShowAMainView)
{
    // One key press with the edition it happens in. The same press may have different results per
    // edition: Ctrl and keypad 0 shows the syntax view in edition 0 and does nothing in edition
    // 100.
    struct TCase {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        std::int32_t Edition;
        const char* View;  // nullptr: nothing happens
    };
    // Qt marks a keypad digit by a modifier, while the key code equals that of the main keys. Both
    // flags must be present, and the cases with Shift or Alt added show that a further modifier
    // spoils the match.
    const Qt::KeyboardModifiers ctrlPad = Qt::ControlModifier | Qt::KeypadModifier;
    const TCase cases[] = {
        {Qt::Key_1, ctrlPad, 100, "RM_DAT_View"},
        {Qt::Key_2, ctrlPad, 100, "RM_MOD_View"},
        {Qt::Key_3, ctrlPad, 0, "RM_OUT_View"},
        {Qt::Key_0, ctrlPad, 0, "RM_SYN_View"},
        {Qt::Key_0, ctrlPad, 100, nullptr},
        {Qt::Key_1, ctrlPad | Qt::ShiftModifier, 100, nullptr},
        {Qt::Key_1, ctrlPad | Qt::AltModifier, 100, nullptr},
        {Qt::Key_1, Qt::ControlModifier, 100, nullptr},  // the digit of the main keys
        {Qt::Key_1, Qt::KeypadModifier, 100, nullptr},
        {Qt::Key_4, ctrlPad, 0, nullptr},
    };
    // Each case gets a new window, so a view shown by one press cannot pass for the result of the
    // next.
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Key - Qt::Key_0) + " mods " + std::to_string(c.Modifiers.toInt()) + " edition "
                     + std::to_string(c.Edition));
        TWindowRig rig(c.Edition);
        // No case expects the help view, so it can serve as the sign that nothing happened.
        ShowPage(rig.Controls().Widget("RM_HLP_View"));
        // The key reaches a control first: the window sees it before the control does.
        QWidget* target = rig.Controls().Widget("titlebox");
        // The event carries no text, so the line edit that receives it has nothing to insert.
        // sendEvent delivers at once, which is why the view can be checked without running the
        // event loop.
        QKeyEvent press(QEvent::KeyPress, c.Key, c.Modifiers, QString());
        QApplication::sendEvent(target, &press);
        QWidget* expected = rig.Controls().Widget(c.View == nullptr ? "RM_HLP_View" : c.View);
        EXPECT_EQ(rig.Controls().As<QTabWidget>("RMPages")->currentWidget(), expected);
    }
}

// The counterpart of the test above: a keypad digit without Ctrl is no shortcut and has to arrive
// in the line edit as typing.
TEST(Shortcuts, OtherKeysReachTheControls)
{
    TWindowRig rig(100);
    auto* box = rig.Controls().As<QLineEdit>("titlebox");
    // The text "1" is needed here because a line edit inserts the text of the event and not its
    // key code.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::KeypadModifier, QStringLiteral("1"));
    QApplication::sendEvent(box, &press);
    EXPECT_EQ(Ss(box->text()), "1");
}

// ---- project folder -----------------------------------------------------------------------------

TEST(ProjectFolder, OkMakesTheChosenFolderCurrentAndAutosaveWritesThere)
{
    // The panel's path runs through three stages: choosing in the tree changes only the label, OK
    // changes the process's current directory, and autosave then writes relative to that
    // directory.
    TOutputRig t;
    QTemporaryDir project;
    t.Click("setprojbut");
    EXPECT_TRUE(IsShown(t.Controls().Widget("setprojectpathpanel")));
    EXPECT_GT(t.Controls().As<QComboBox>("DriveComboBox1")->count(), 0);
    // Before any choice the label shows the current directory, so an immediate OK would have a
    // defined folder.
    EXPECT_EQ(t.Controls().As<QLabel>("SelPathLabel")->text(), QDir::currentPath());
    ChooseInFolderTree(t, project.path());
    EXPECT_EQ(t.Controls().As<QLabel>("SelPathLabel")->text(), project.path());
    // The OK button turns bold once a folder has been chosen in the tree.
    EXPECT_TRUE(t.Controls().Widget("path_ok")->font().bold());
    t.Click("path_ok");
    EXPECT_EQ(QDir::currentPath(), project.path());
    // The main window's label has a leading blank and the platform's own separators, unlike
    // SelPathLabel, which shows the path in Qt's form.
    EXPECT_EQ(t.Controls().As<QLabel>("projpathlabel")->text(), " " + QDir::toNativeSeparators(project.path()));
    EXPECT_FALSE(IsShown(t.Controls().Widget("setprojectpathpanel")));
    // Some text goes into the listing first, so that saving has something to write; the one file
    // expected below is the listing's.
    t.SetMemo("lst", "here");
    t.Click("SaveAllBut");
    EXPECT_EQ(FolderEntries(project.path() + "/autosave"), std::vector<std::string>{"rm240305140709_lst.txt"});
    // Nothing may land in the folder the rig started in, which shows that saving follows the
    // current directory and keeps no earlier path.
    EXPECT_TRUE(t.Entries().empty());
}

TEST(ProjectFolder, AFolderRemovedMeanwhileChangesNothing)
{
    TOutputRig t;
    // Held by pointer because the destructor of QTemporaryDir removes the folder. Deleting it
    // between the choice and OK makes the folder vanish at just the wanted moment.
    auto* gone = new QTemporaryDir;
    // Path and label are copied now: the path has to outlive the folder object, and the label is
    // the reference for "nothing changed".
    const QString path = gone->path();
    const QString label = t.Controls().As<QLabel>("projpathlabel")->text();
    t.Click("setprojbut");
    ChooseInFolderTree(t, path);
    delete gone;
    t.Click("path_ok");
    EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{"Error changing to directory " + Ss(path)});
    // After the failure the process must still be in the rig's folder, with the label in
    // agreement. A label that moved without the directory would tell the user a wrong place.
    EXPECT_EQ(QDir::currentPath(), t.Dir.path());
    EXPECT_EQ(t.Controls().As<QLabel>("projpathlabel")->text(), label);
    // The panel stays open after the error, so another folder can be chosen; Cancel then closes
    // it.
    EXPECT_TRUE(IsShown(t.Controls().Widget("setprojectpathpanel")));
    t.Click("path_cancel");
    EXPECT_FALSE(IsShown(t.Controls().Widget("setprojectpathpanel")));
}

// Covers the inner panel for a new folder: a good name, a name that exists, an empty name, and
// leaving without creating.
TEST(ProjectFolder, NewCreatesTheFolderInTheShownFolderAndShowsIt)
{
    TOutputRig t;
    QTemporaryDir shown;
    t.Click("setprojbut");
    ChooseInFolderTree(t, shown.path());
    t.Click("newprojdir");
    // OK and Cancel are locked while the name is being entered, so the outer panel cannot close
    // under the inner one. Both ways out of the inner panel have to unlock them again.
    EXPECT_FALSE(t.Controls().Widget("path_ok")->isEnabled());
    EXPECT_FALSE(t.Controls().Widget("path_cancel")->isEnabled());
    EXPECT_TRUE(IsShown(t.Controls().Widget("newdirpanel")));
    t.Controls().As<QLineEdit>("newdirname")->setText("study");
    t.Click("Button14");
    EXPECT_TRUE(QDir(shown.path() + "/study").exists());
    EXPECT_TRUE(t.Entries().empty());  // not in the current folder
    // The new folder becomes the chosen one, so a following OK would go to it and not to its
    // parent.
    EXPECT_EQ(t.Controls().As<QLabel>("SelPathLabel")->text(), shown.path() + "/study");
    EXPECT_FALSE(IsShown(t.Controls().Widget("newdirpanel")));
    EXPECT_TRUE(t.Controls().Widget("path_ok")->isEnabled());
    EXPECT_TRUE(t.Controls().Widget("path_cancel")->isEnabled());
    EXPECT_TRUE(t.Prompts().Messages.empty());

    // A name that exists already fails; an empty name creates nothing and says nothing.
    ChooseInFolderTree(t, shown.path());
    // The name field still holds "study" from the first round, because opening the inner panel
    // does not clear it. The same name in the same parent therefore collides with the existing
    // folder.
    t.Click("newprojdir");
    t.Click("Button14");
    EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{"Error creating directory study"});
    // Set before the panel opens, which works because opening leaves the field alone.
    t.Controls().As<QLineEdit>("newdirname")->setText("");
    t.Click("newprojdir");
    t.Click("Button14");
    // Still the one message from the collision: the empty name added none.
    EXPECT_EQ(t.Prompts().Messages.size(), 1u);
    EXPECT_FALSE(IsShown(t.Controls().Widget("newdirpanel")));
    t.Click("newprojdir");
    // The other button leaves the inner panel without creating anything; the panel closes and OK
    // is unlocked as after a success.
    t.Click("Button15");
    EXPECT_FALSE(IsShown(t.Controls().Widget("newdirpanel")));
    EXPECT_TRUE(t.Controls().Widget("path_ok")->isEnabled());
}

// A name that passes a linked folder and then "..": the folder is made where the system takes the
// name, beside the link's target, and that folder is shown.
TEST(ProjectFolder, NewShowsTheFolderWhereTheSystemMadeIt)
{
    TOutputRig t;
    QTemporaryDir shown;
    // The temporary folder's own path may run through a link. With the canonical path as the base,
    // the only link left in play is the one made below.
    const QString real = QFileInfo(shown.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(real).mkpath(QStringLiteral("shared/current")));
    // The link's target is relative and is resolved from the folder that holds the link, so "link"
    // leads to shared/current.
    ASSERT_TRUE(QFile::link(QStringLiteral("shared/current"), real + "/link"));
    t.Click("setprojbut");
    ChooseInFolderTree(t, real);
    t.Click("newprojdir");
    // The system follows the link first: link is shared/current, its parent is shared, and the
    // folder becomes shared/fresh. Shortening the text "link/.." beforehand would give fresh
    // directly below the base, which the checks rule out.
    t.Controls().As<QLineEdit>("newdirname")->setText("link/../fresh");
    t.Click("Button14");
    EXPECT_TRUE(QDir(real + "/shared/fresh").exists());
    EXPECT_FALSE(QDir(real + "/fresh").exists());
    EXPECT_EQ(t.Controls().As<QLabel>("SelPathLabel")->text().toStdString(), (real + "/shared/fresh").toStdString());
    EXPECT_TRUE(t.Prompts().Messages.empty());
}

// ---- switches and buttons -----------------------------------------------------------------------

TEST(WindowSwitches, CheckBoxesEnableTheControlsTheyGovern)
{
    TWindowRig rig(100);
    // A check box and the controls whose enabled state has to equal its checked state.
    struct TCase {
        const char* Box;
        std::vector<const char*> Governed;
    };
    const TCase cases[] = {{"useprojname", {"ProjNameBox"}},
                           {"opt_print_data", {"opt_dat2lst", "opt_dat2log"}},
                           {"opt_print_pat", {"opt_print_allpat", "opt_print_obspat"}}};
    for (const TCase& c : cases) {
        // On first, then off. Setting a box to the state it already has emits no signal, so for a
        // box that starts checked the first pass tests the window's initial state and the second
        // the handler.
        for (const bool on : {true, false}) {
            rig.Controls().As<QCheckBox>(c.Box)->setChecked(on);
            for (const char* name : c.Governed) EXPECT_EQ(rig.Controls().Widget(name)->isEnabled(), on) << name;
        }
    }
}

TEST(WindowSwitches, HintsShowOnlyWhileSwitchedOn)
{
    TWindowRig rig(100);
    // A tool tip belongs to a visible widget, so the window has to be shown before the event is
    // sent.
    rig.Form->show();
    QWidget* button = rig.Controls().Widget("setprojbut");
    for (const bool on : {false, true}) {
        rig.Controls().As<QCheckBox>("ShowHintsBox")->setChecked(on);
        // Tool tip text is shared by the whole application. It is cleared before each pass so that
        // an earlier tip is not taken for a new one, and again after the loop for the tests that
        // follow.
        QToolTip::hideText();
        // A hand-made help event replaces resting the mouse. It needs the position twice, in the
        // button's and in screen coordinates.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &help);
        EXPECT_EQ(QToolTip::text(), on ? button->toolTip() : QString());
    }
    QToolTip::hideText();
}

TEST(WindowButtons, AboutPanelStopFlagAndTimeStampCounter)
{
    TOutputRig t;
    QWidget* about = t.Controls().Widget("AboutPanel");
    t.Click("OKBut");
    // isVisibleTo asks whether the panel would be visible if the form were, so the check works
    // although this test does not show the window.
    EXPECT_FALSE(about->isVisibleTo(t.Rig.Form.get()));
    t.Click("AboutBut");
    EXPECT_TRUE(about->isVisibleTo(t.Rig.Form.get()));
    // A press on each of the three lines brings up one message, hence the count of 3 below.
    for (const char* line : {"AboutProduct", "AboutLine1", "AboutLine2"}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(t.Controls().Widget(line), &press);
    }
    // A fatal check, because the next line reads element 0 and must not do so on an empty list.
    ASSERT_EQ(t.Prompts().Messages.size(), 3u);
    EXPECT_FALSE(t.Prompts().Messages[0].empty());

    t.Click("stopbut");
    // The button merely sets a flag in the global analysis record; no analysis is running in this
    // test.
    EXPECT_TRUE(AnalysisData.StopRequested);

    t.Click("freqbut");
    const std::string first = Ss(t.Rig.Form->windowTitle());
    t.Click("freqbut");
    const std::string second = Ss(t.Rig.Form->windowTitle());
    // Has to come first: an empty title would pass the digits check, since find_first_not_of finds
    // nothing in it, and std::stoull would throw on it.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos) << first;
    // Compared as numbers, because as text "99" would rank above "100". The second reading must be
    // strictly larger.
    EXPECT_GT(std::stoull(second), std::stoull(first));
}

TEST(WindowButtons, SnapshotPutsAPictureOfTheWindowOnTheClipboard)
{
    TWindowRig rig(0);
    rig.Form->resize(900, 700);
    rig.Form->show();
    // Emptied first, so that a picture left by something else cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    rig.Controls().As<QPushButton>("snapbut")->click();
    const QImage picture = QGuiApplication::clipboard()->image();
    // The picture is measured in device pixels and the form in logical ones. At a ratio of 2 the
    // picture is 1800 by 1400, and the division brings it back to 900 by 700.
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), rig.Form->size());
    EXPECT_TRUE(IsShown(rig.Controls().Widget("snapbut")));
}

// QUICKSIM is the page's DEFINE and GENERATE in one press: from the same seed both give the same
// data set, the size the page names.
TEST(WindowButtons, QuickSimEqualsDefineThenGenerate)
{
    // The random seed is global. It is kept here and put back at the end, so that the fixed seed
    // does not leak into other tests.
    const std::uint32_t seed = GetRandSeed();
    std::vector<std::vector<std::string>> grids[2];
    for (const bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "QUICKSIM" : "DEFINE, GENERATE");
        TOutputRig t;
        // The analysis record is global too and outlives the window, so the second pass would
        // otherwise start with the data of the first.
        ClearAnalysisResults(AnalysisData);
        SetRandSeed(4711);
        if (quick) {
            t.Click("quicksimbut");
        } else {
            t.Click("def_rm");
            t.Click("GenBut");
        }
        EXPECT_TRUE(t.Prompts().Messages.empty());
        // The sizes are read from the page and not written out here, so a change of the page's
        // defaults does not break the test.
        const std::int32_t k = ParseInt(Ss(t.Controls().As<QComboBox>("SimAnz")->currentText()));
        const std::int32_t n = ParseInt(Ss(t.Controls().As<QComboBox>("SimObs")->currentText()));
        // One row more than there are items; the data grid below likewise has one row more than
        // there are observations.
        EXPECT_EQ(t.Controls().As<QTableWidget>("simrmpar")->rowCount(), k + 1);
        EXPECT_EQ(AnalysisData.DataSource, 31);
        EXPECT_EQ(AnalysisData.ItemCount, k);
        EXPECT_EQ(AnalysisData.ObservationCount, n);
        EXPECT_EQ(t.Rig.Form->StatusText(1), "SIM (RM)");
        TGridQt grid(t.Controls().As<QTableWidget>("DATAGrid"));
        EXPECT_EQ(grid.RowCount(), n + 1);
        for (int r = 0; r < grid.RowCount(); ++r) {
            std::vector<std::string> row;
            // Cell takes the column first and the row second.
            for (int c = 0; c < grid.ColCount(); ++c) row.push_back(grid.Cell(c, r));
            grids[quick ? 0 : 1].push_back(row);
        }
    }
    // Two empty grids would be equal as well, so the comparison counts only once there is
    // something in them.
    EXPECT_FALSE(grids[0].empty());
    EXPECT_EQ(grids[0], grids[1]);
    SetRandSeed(seed);
    ClearAnalysisResults(AnalysisData);
}

// The short texts of panels 1 to 3 show whole; panels 0 and 4 take what is left and a long text
// there never widens the window.
TEST(StatusBar, ShortPanelsShowTheirWholeTextAndLongOnesNeverWidenTheWindow)
{
    TWindowRig rig(0);
    rig.Form->resize(800, 700);
    rig.Form->show();
    // Layout changes are posted as events. Sending them now settles the sizes without running the
    // event loop; without this the baseline below could be taken from an unfinished layout.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The baseline is taken with the initial texts. A label's minimum width normally grows with
    // its text, so the window's minimum would rise if panels 0 and 4 passed theirs on.
    const int minimum = rig.Form->minimumSizeHint().width();
    const int width = rig.Form->width();
    const std::string texts[5] = {
        " Preview: 120 variables and 5000 observations found. Click READ to proceed...", "SIM (GUTTMAN/LDM)",
        "5000 Obs.", "50 Items/10 Classes", "/home/someone/projects/a rather long folder name/study 2024/job.txt"};
    for (int i = 0; i < 5; ++i) rig.Form->SetStatusText(i, texts[i]);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (int i = 1; i <= 3; ++i) {
        const QLabel* panel = rig.Form->StatusPanel(i);
        // contentsRect leaves out the frame and margins, so this compares the room the text really
        // has with the width it needs in the panel's font.
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text())) << texts[i];
    }
    EXPECT_GE(rig.Form->StatusPanel(0)->width(), 260);
    // Panel 0 must keep the larger share even though the text of panel 4 is long as well.
    EXPECT_GT(rig.Form->StatusPanel(0)->width(), rig.Form->StatusPanel(4)->width());
    EXPECT_EQ(rig.Form->minimumSizeHint().width(), minimum);
    EXPECT_EQ(rig.Form->width(), width);
}

// The desktop folder comes from HOME; the test gives it one of its own.
class THomeFolder {
public:
    // Points HOME to the given folder for the object's lifetime. The environment belongs to the
    // whole process, so the old values are kept and restored by the destructor.
    explicit THomeFolder(const QString& home)
    {
        // The pointer refers to the environment itself and may become stale once setenv runs, so
        // the value is copied into a string before that.
        const char* old = std::getenv("HOME");
        had_ = old != nullptr;
        if (had_) old_ = old;
        // If this variable were set, the user's folder settings would still be looked up in the
        // real configuration folder; it is removed so that the lookup goes through the new HOME.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        hadConfig_ = config != nullptr;
        if (hadConfig_) oldConfig_ = config;
        ::setenv("HOME", home.toLocal8Bit().constData(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    ~THomeFolder()
    {
        if (had_) ::setenv("HOME", old_.c_str(), 1); else ::unsetenv("HOME");
        // No else branch is needed: the constructor has removed the variable, which is already the
        // right state if it was not set before.
        if (hadConfig_) ::setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    }

private:
    // These flags tell an unset variable from one set to an empty text, which the strings alone
    // could not do.
    bool had_ = false, hadConfig_ = false;
    std::string old_, oldConfig_;
};

TEST(WindowButtons, DesktopLinkIsCreatedOrItsFailureSaid)
{
    TOutputRig t;
    QTemporaryDir home;
    // Declared after the temporary folder and therefore destroyed before it, so HOME is restored
    // before the folder is removed.
    const THomeFolder folder(home.path());
    t.Click("CreateLinkBut");
    // The new home has no Desktop folder yet, so the first click has to fail and say so; the
    // folder is created only afterwards.
    EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{"Error creating desktop link."});
    ASSERT_TRUE(QDir(home.path()).mkdir("Desktop"));
    t.Click("CreateLinkBut");
    // Still the single message of the first click: success is silent and shows only in the file.
    EXPECT_EQ(t.Prompts().Messages.size(), 1u);
    EXPECT_NE(FileBytes(Ss(home.path()) + "/Desktop/Kastelvorn.desktop").find("Name=Kastelvorn"), std::string::npos);
}

}  // namespace
}  // namespace kv::test
