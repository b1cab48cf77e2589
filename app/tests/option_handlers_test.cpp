// The option handlers that do more than enabling: the check lists of the split tests, the
// presets of the n-parametric models, the bounds of the latent classes, the key filters, the
// split seed, the start values and the panels.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include "kv_random.h"
#include "option_test_support.h"
#include "options_keys.h"
#include "textpane_qt.h"

namespace kv::test {
namespace {

// Clicks by call rather than by mouse, so the button's page need not be in front. The enabled
// check comes first because click() does nothing on a disabled button, and a test would then fail
// later with no hint of the cause. A failed ASSERT leaves this function but not the calling test,
// which runs on with the failure recorded.
void Press(TWindowRig& rig, const char* button)
{
    auto* b = rig.Controls().As<QPushButton>(button);
    ASSERT_TRUE(b->isEnabled()) << button;
    b->click();
}

// Reads a box whichever kind it is: the line edit is tried first, and a control that is none must
// be a combo box, whose shown text counts even if it is no item of its list.
std::string Text(TWindowRig& rig, const char* name)
{
    QWidget* w = rig.Controls().Widget(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return Ss(e->text());
    return Ss(rig.Controls().As<QComboBox>(name)->currentText());
}

// ---- check lists -------------------------------------------------------------------------------

class CheckLists : public ::testing::Test {
protected:
    TWindowRig Rig{0};
    QListWidget* List(const char* name) { return Rig.Controls().As<QListWidget>(name); }
};

// Each way of touching a list: a click on an item's text (no toggle), on its box, or the space
// key on the current item.
enum class TTouch { Text, Box, Space };

void Touch(QListWidget* list, int index, TTouch how)
{
    // The space key acts on the current item, so the row is made current first. A mouse click
    // finds its item by position, and ClickItem is told whether to aim at the box or at the text.
    if (how == TTouch::Space) {
        list->setCurrentRow(index);
        QTest::keyClick(list, Qt::Key_Space);
    } else {
        ClickItem(list, index, how == TTouch::Box);
    }
}

// The lists start out not complementary: item 2 is checked in the first and nothing in the second.
// The first case clicks the text of item 2, which toggles nothing, and still the second list must
// fill up to 0, 1, 3, 4.
TEST_F(CheckLists, MartinLofGroupsStayComplementaryUnderClicksAndSpace)
{
    Rig.Controls().As<QCheckBox>("opt_mlt")->setChecked(true);
    Rig.Controls().As<QRadioButton>("opt_mlt_list")->setChecked(true);
    const std::vector<std::string> items = {"i1", "i2", "i3", "i4", "i5"};
    FillCheckList(List("MLCritList1"), items, {2});
    FillCheckList(List("MLCritList2"), items, {});
    ShowWithPage(*Rig.Form, {"RM_MOD_View", "MOD_RM_Page", "RMDET_MLT"});

    struct TCase {
        const char* List;
        int Index;
        TTouch How;
        std::vector<int> Group1, Group2;
    };
    // The cases share one pair of lists, so each row starts from the groups the row before it
    // expects, and their order matters. From {2} and {0, 1, 3, 4}, unchecking item 0 in the second
    // list must check it in the first, giving {0, 2} and {1, 3, 4}.
    const TCase cases[] = {
        {"MLCritList1", 2, TTouch::Text, {2}, {0, 1, 3, 4}},
        {"MLCritList2", 0, TTouch::Box, {0, 2}, {1, 3, 4}},
        {"MLCritList1", 4, TTouch::Space, {0, 2, 4}, {1, 3}},
        {"MLCritList2", 1, TTouch::Space, {0, 1, 2, 4}, {3}},
        {"MLCritList1", 0, TTouch::Box, {1, 2, 4}, {0, 3}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.List) + " " + std::to_string(c.Index));
        Touch(List(c.List), c.Index, c.How);
        EXPECT_EQ(CheckedItems(List("MLCritList1")), c.Group1);
        EXPECT_EQ(CheckedItems(List("MLCritList2")), c.Group2);
    }
    EXPECT_TRUE(Rig.Prompts.Messages.empty());
}

// With four entries and 0 and 2 checked, one press must leave 1 and 3. The second press shows that
// nothing but the checks was changed on the way.
TEST_F(CheckLists, InvertTwiceRestoresTheCriteria)
{
    FillCheckList(List("LRCritList"), {"a", "b", "c", "d"}, {0, 2});
    Press(Rig, "inv_lrt_but");
    EXPECT_EQ(CheckedItems(List("LRCritList")), (std::vector<int>{1, 3}));
    Press(Rig, "inv_lrt_but");
    EXPECT_EQ(CheckedItems(List("LRCritList")), (std::vector<int>{0, 2}));
}

TEST_F(CheckLists, AnAnalysedItemCannotBeACriterion)
{
    const std::vector<std::string> variables = {"v1", "v2", "v3", "v4"};
    // The same four names stand in both lists, and v2 is checked as the analysed item. A refusal
    // must therefore concern index 1 alone, while index 3 may be checked freely.
    FillCheckList(List("usevarlist"), variables, {1});
    FillCheckList(List("LRCritList"), variables, {});
    ShowWithPage(*Rig.Form, {"RM_MOD_View", "MOD_RM_Page", "RMDET_lrt"});

    struct TCase {
        int Index;
        TTouch How;
        std::vector<int> Criteria;
        std::size_t Messages;
    };
    // The rows build on one another, and the message figure is a running total, not a count per
    // row. It goes 1, 1, 2, 3, 3: only the three touches of index 1 add to it. The criterion set
    // by the second row stays until the last row unchecks it.
    const TCase cases[] = {
        {1, TTouch::Box, {}, 1},      // the item is refused
        {3, TTouch::Box, {3}, 1},     // a variable that is no item stays
        {1, TTouch::Space, {3}, 2},   // by keyboard as well
        {1, TTouch::Text, {3}, 3},    // every click on the item checks again
        {3, TTouch::Space, {}, 3},    // unchecking a criterion says nothing
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Index);
        Touch(List("LRCritList"), c.Index, c.How);
        EXPECT_EQ(CheckedItems(List("LRCritList")), c.Criteria);
        // An ASSERT, since the check after the loop reads the last message and needs the list of
        // messages not to be empty.
        ASSERT_EQ(Rig.Prompts.Messages.size(), c.Messages);
    }
    EXPECT_EQ(Rig.Prompts.Messages.back(), "v2 already defined as item.");
    EXPECT_EQ(CheckedItems(List("usevarlist")), std::vector<int>{1});
}

TEST(PairMessage, ButtonAndTimesLabelExplainTheCorrection)
{
    TWindowRig rig(100);
    ShowWithPage(*rig.Form, {"RM_MOD_View", "MOD_RM_Page", "RMDET_lrt"});
    QTest::mouseClick(rig.Controls().Widget("random_label"), Qt::LeftButton);
    ShowPage(rig.Controls().Widget("RMDET_est"));
    Press(rig, "pairhelpbut");
    const std::string text = "Empty off-diagonal cells in the n(ij)-Matrix are replaced by \"1\" (experimental)";
    // The expected list holds the text twice, once for the click on the label and once for the
    // button, so both ways must give the same wording.
    EXPECT_EQ(rig.Prompts.Messages, (std::vector<std::string>{text, text}));
    // Without CML the label is disabled and takes no click.
    rig.Controls().As<QCheckBox>("opt_cml1")->setChecked(false);
    // The label's page has to come back to the front, because the button was pressed on another
    // page. Otherwise the unchanged count of 2 could be due to a hidden label instead of a
    // disabled one.
    ShowPage(rig.Controls().Widget("RMDET_lrt"));
    QTest::mouseClick(rig.Controls().Widget("random_label"), Qt::LeftButton);
    EXPECT_EQ(rig.Prompts.Messages.size(), 2u);
}

// ---- presets of the n-parametric models --------------------------------------------------------

class NplmPresets : public ::testing::Test {
protected:
    // The item count lives in data that outlasts a test, so TearDown sets it back to 0 for the
    // tests that follow. The fixture's own window is a member and is therefore built before this
    // line runs; a window created inside a test body is built after it.
    void SetUp() override { AnalysisData.ItemCount = 10; }
    void TearDown() override { AnalysisData.ItemCount = 0; }
    // Wraps the grid of the fixture's window. A test that creates a window of its own has to look
    // up the grid there.
    TGridQt Grid() { return TGridQt(Rig.Controls().As<QTableWidget>("delta_itemvalues")); }
    TWindowRig Rig{0};
};

TEST_F(NplmPresets, EachPresetSelectsWhatItNames)
{
    struct TCase {
        const char* Button;
        std::vector<const char*> Before;  // radio buttons selected first
        std::vector<const char*> Selected;
        std::vector<std::pair<const char*, const char*>> Texts;
        std::vector<const char*> Offered, Withdrawn;
        int Columns;  // of the item-wise grid; -1: as before
    };
    // Each row starts from radio buttons the preset has to change at least in part. With the 10
    // items set by the fixture, the first preset must give the item-wise grid 11 columns, one more
    // than there are items; the others leave the grid's width alone.
    const TCase cases[] = {
        {"def_oplm_but", {"delta_range"}, {"gamma_const", "delta_item"}, {{"gamma_constvalue", "0"}},
         {"gamma_constvalue", "delta_itemvalues"}, {"gamma_rangevalue", "delta_rangevalue", "delta_constvalue"}, 11},
        {"def_2plm_but", {"delta_range", "gamma_range"}, {"gamma_const", "delta_free"}, {{"gamma_constvalue", "0"}},
         {"gamma_constvalue"}, {"gamma_rangevalue", "delta_rangevalue", "delta_constvalue", "delta_itemvalues"}, -1},
        {"def_3plm_but", {"delta_const", "gamma_const"}, {"gamma_free", "delta_free"}, {{"gamma_constvalue", "0.3"}},
         {}, {"gamma_rangevalue", "gamma_constvalue", "delta_rangevalue", "delta_constvalue", "delta_itemvalues"}, -1},
        // The Rasch model's discrimination is 1: an empty constant would leave it free in a run.
        {"def_rmpg_but", {"gamma_const"}, {"gamma_free", "delta_const"}, {{"delta_constvalue", "1"}},
         {"delta_constvalue"}, {"gamma_rangevalue", "gamma_constvalue", "delta_rangevalue", "delta_itemvalues"}, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Button);
        // A new window for each case, so that a selection left by one preset cannot make the next
        // one pass.
        TWindowRig rig(0);
        rig.Controls().As<QCheckBox>("opt_nplm")->setChecked(true);
        rig.Controls().As<QComboBox>("gamma_constvalue")->setCurrentIndex(3);
        for (const char* radio : c.Before) rig.Controls().As<QRadioButton>(radio)->setChecked(true);
        // Proves that the box starts empty, so the "1" expected of the last preset can only come
        // from the press.
        ASSERT_EQ(Text(rig, "delta_constvalue"), "");
        // Taken before the press, as the value to compare with where the case gives -1.
        const int columns = rig.Controls().As<QTableWidget>("delta_itemvalues")->columnCount();
        Press(rig, c.Button);
        for (const char* radio : c.Selected) EXPECT_TRUE(rig.Controls().As<QRadioButton>(radio)->isChecked()) << radio;
        for (const auto& [box, text] : c.Texts) EXPECT_EQ(Text(rig, box), text) << box;
        for (const char* box : c.Offered) EXPECT_TRUE(rig.Controls().Widget(box)->isEnabled()) << box;
        for (const char* box : c.Withdrawn) EXPECT_FALSE(rig.Controls().Widget(box)->isEnabled()) << box;
        EXPECT_EQ(rig.Controls().As<QTableWidget>("delta_itemvalues")->columnCount(),
                  c.Columns < 0 ? columns : c.Columns);
    }
}

// One window serves all three cases, so the grid has to go from 10 columns down to 1 and up to 3.
// With no items one column remains, headed i0. The value is compared as text: "1.0" must arrive as
// "1.0" and not as "1".
TEST_F(NplmPresets, SetHeadsOneColumnPerItemWithTheAutoValue)
{
    struct TCase {
        std::int32_t Items;
        const char* Value;
        int Columns;
    };
    for (const TCase& c : {TCase{10, "1.0", 10}, TCase{0, "2.0", 1}, TCase{3, "0.75", 3}}) {
        SCOPED_TRACE(c.Items);
        AnalysisData.ItemCount = c.Items;
        Rig.Controls().As<QCheckBox>("opt_nplm")->setChecked(true);
        Rig.Controls().As<QComboBox>("delta_autovalue")->setEditText(Qs(c.Value));
        Press(Rig, "delta_setautovalue");
        ASSERT_EQ(Grid().ColCount(), c.Columns);
        for (int col = 0; col < c.Columns; ++col) {
            EXPECT_EQ(Grid().Cell(col, 0), "i" + std::to_string(col));
            EXPECT_EQ(Grid().Cell(col, 1), c.Value);
        }
    }
}

// No radio button is chosen here, so the case rests on the groups the window starts with. Values
// and enabled states are recorded after the option is switched on, since that step may change them
// itself. The comparison covers the constant too: it is not set to 0.3 as it is when the preset
// starts from the constant groups.
TEST_F(NplmPresets, ThreePlmWithBothGroupsFreeChangesNothing)
{
    Rig.Controls().As<QCheckBox>("opt_nplm")->setChecked(true);
    const auto values = PageValues(Rig.Controls());
    const auto enabled = EnabledStates(Rig.Controls());
    Press(Rig, "def_3plm_but");
    EXPECT_EQ(PageValues(Rig.Controls()), values);
    EXPECT_EQ(EnabledStates(Rig.Controls()), enabled);
}

// ---- bounds of the latent classes --------------------------------------------------------------

TEST(ClassBounds, EachButtonKeepsBothBoundsInRangeAndInOrder)
{
    struct TCase {
        const char* Lower;
        const char* Upper;
        const char* Button;
        const char* NewLower;
        const char* NewUpper;
    };
    // Bounds run from 1 to 12 and wrap at both ends, and the bound that was not stepped is moved
    // when the order would break. From 3 and 3, raising the lower one gives 4 and pulls the upper
    // one to 4. From 2 and 12, raising the upper one wraps it to 1 and pulls the lower one down to
    // 1. The last button copies the lower bound to the upper, even where that lowers or raises it.
    const TCase cases[] = {
        {"1", "3", "opt_lca_lo_inc", "2", "3"},
        {"3", "3", "opt_lca_lo_inc", "4", "4"},     // the upper bound follows
        {"11", "12", "opt_lca_lo_inc", "12", "12"},
        {"12", "12", "opt_lca_lo_inc", "1", "12"},  // wraps to 1
        {"2", "3", "opt_lca_lo_dec", "1", "3"},
        {"1", "3", "opt_lca_lo_dec", "12", "12"},   // wraps to 12: the upper bound follows
        {"1", "12", "opt_lca_lo_dec", "12", "12"},
        {"x", "3", "opt_lca_lo_dec", "12", "12"},   // no number: stepped from the marker
        {"2", "5", "opt_lca_hi_inc", "2", "6"},
        {"2", "12", "opt_lca_hi_inc", "1", "1"},    // wraps to 1: the lower bound follows
        {"12", "12", "opt_lca_hi_inc", "1", "1"},
        {"2", "5", "opt_lca_hi_dec", "2", "4"},
        {"2", "2", "opt_lca_hi_dec", "1", "1"},     // the lower bound follows
        {"1", "1", "opt_lca_hi_dec", "1", "12"},    // wraps to 12
        {"5", "12", "opt_lca_hi_dec", "5", "11"},
        {"2", "5", "opt_lca_eq", "2", "2"},
        {"7", "3", "opt_lca_eq", "7", "7"},
    };
    TWindowRig rig(100);
    rig.Controls().As<QCheckBox>("opt_lca")->setChecked(true);
    auto* lower = rig.Controls().As<QLineEdit>("opt_lca_lo");
    auto* upper = rig.Controls().As<QLineEdit>("opt_lca_hi");
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Lower) + " " + c.Upper + " " + c.Button);
        // Both texts are written anew for each case, so these rows do not depend on their order.
        lower->setText(Qs(c.Lower));
        upper->setText(Qs(c.Upper));
        Press(rig, c.Button);
        EXPECT_EQ(Ss(lower->text()), c.NewLower);
        EXPECT_EQ(Ss(upper->text()), c.NewUpper);
    }
}

// ---- key filters -------------------------------------------------------------------------------

// The text a box holds after typing into it as a user does.
std::string TypeInto(QWidget* w, const std::string& typed)
{
    w->setEnabled(true);  // as its option would: a disabled box takes no keys
    // The first character goes to the grid itself, which opens an editor for the cell; the
    // following ones must go to that editor, so it is looked up again before each key. If a
    // character opens no editor, the next one goes to the grid again. The cell is not emptied
    // first, because the key that opens the editor replaces the old text.
    if (auto* grid = qobject_cast<QTableWidget*>(w)) {
        grid->setCurrentCell(1, 1);
        for (const char ch : typed) {
            QWidget* editor = grid->indexWidget(grid->currentIndex());
            QTest::keyClick(editor != nullptr ? editor : grid, ch);
        }
        // Return ends the editing. Without it the text would still be in the editor and not in the
        // cell that is read below.
        if (QWidget* editor = grid->indexWidget(grid->currentIndex())) QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the editor commits once it has seen the key
        return TGridQt(grid).Cell(1, 1);
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setEditText(QString());
        QTest::keyClicks(combo, Qs(typed));
        return Ss(combo->currentText());
    }
    auto* edit = qobject_cast<QLineEdit*>(w);
    edit->clear();
    QTest::keyClicks(edit, Qs(typed));
    return Ss(edit->text());
}

TEST(KeyFilters, EachBoxKeepsTheCharactersItAllows)
{
    struct TCase {
        const char* Box;
        const char* Typed;
        const char* Text;
    };
    // A refused character is dropped and the rest stays in order, so "-3+4" leaves "34". Boxes
    // differ in what they allow: "1.5,x-" becomes "1.5," in one and "15" in another. The start
    // value grid turns a comma into a point, hence "1.5." there.
    const TCase cases[] = {
        {"rprecbox", "1.5,x-", "1.5,"},
        {"rmaxiterbox", "7 5e0", "750"},
        {"gprecbox", "0,01;", "0,01"},
        {"opt_cutoffvalue", "-3+4", "34"},
        {"random_splitseed", "2024a0305", "20240305"},
        {"opt_boot_seed", "4.5/6", "4.56"},
        {"opt_boot_mean", "-0.5", "0.5"},
        {"opt_boot_vari", "1,5x", "1,5"},
        {"opt_boot_m", "1.5,x-", "15"},
        {"opt_boot_custn", "5,000", "5000"},
        {"opt_lca_rep_num", "5 0 0", "500"},
        {"opt_lca_start_iter", "1.5,x-", "1.5"},    // at most 3 characters
        {"opt_lca_maxiterbox", "1.5,x-", "1.5,"},   // at most 4 characters
        {"opt_lca_precbox", "1e-5", "15"},
        {"nprevbox", "all50", "50"},
        {"startvalgrid", "1,5", "1.5"},
        {"startvalgrid", "1.5,x-", "1.5."},
    };
    TWindowRig rig(0);
    std::set<std::string> covered;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Box) + " " + c.Typed);
        EXPECT_EQ(TypeInto(rig.Controls().Widget(c.Box), c.Typed), c.Text);
        covered.insert(c.Box);
    }
    // Compares the cases with the filter table itself: a control added to the table without a case
    // above makes this fail.
    for (const TKeyFilterRow& row : KeyFilters()) EXPECT_EQ(covered.count(row.Control), 1u) << row.Control;
}

// The keys are traced through "123": Home and Delete leave "23", then End, Left and Backspace
// remove the 2 and leave "3". A filter that swallowed any of these keys would show in the result.
TEST(KeyFilters, EditingKeysAndPastingStillWork)
{
    TWindowRig rig(100);
    auto* box = rig.Controls().As<QLineEdit>("rprecbox");
    box->clear();
    QTest::keyClicks(box, QStringLiteral("123"));
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(Ss(box->text()), "3");
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Ss(QGuiApplication::clipboard()->text()), "3");
    QGuiApplication::clipboard()->setText(QStringLiteral("x-1"));
    // End drops the selection made by Ctrl+A, so the paste is added after the 3 instead of
    // replacing it.
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Ss(box->text()), "3x-1");  // pasted text is no typed character

    auto* grid = rig.Controls().As<QTableWidget>("startvalgrid");
    // Starting in the middle of the grid, one step right and one down must reach row 2, column 2,
    // which shows that the filter lets the arrow keys through.
    grid->setCurrentCell(1, 1);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->currentColumn(), 2);
}

// ---- editable lists ----------------------------------------------------------------------------

// Brings the list's pages to the front, opens the panel that holds it and enables it, so that a
// user could type into it.
void Reach(QComboBox* box)
{
    // Climbs from the box to its window, leaving out the window itself. Each level is enabled,
    // because a disabled parent disables its children as well. A page is brought up through its
    // page control and any other hidden widget is shown directly. isHidden() is asked rather than
    // isVisible(), which is also false for a widget whose parent alone is hidden.
    for (QWidget* w = box; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        w->setEnabled(true);
        if (PageControlOf(w) != nullptr)
            ShowPage(w);
        else if (w->isHidden())
            w->show();
    }
}

class EditableLists : public ::testing::TestWithParam<std::int32_t> {};

// Every editable list of the registry, so that a list added later is covered as well: the text
// typed is the value when the box is left, and choosing an item from the drop-down still works.
TEST_P(EditableLists, KeepWhatIsTypedAndTakeWhatIsChosenFromTheDropDown)
{
    TWindowRig rig(GetParam());
    ShowWithPage(*rig.Form, {});
    int lists = 0;
    for (const std::string& name : rig.Controls().Names()) {
        auto* box = qobject_cast<QComboBox*>(rig.Controls().Widget(name));
        if (box == nullptr || !box->isEditable()) continue;
        SCOPED_TRACE(name);
        ++lists;
        // An item that begins with the typed text, as 2000 begins with 20.
        if (box->findText(QStringLiteral("2000")) < 0) box->addItem(QStringLiteral("2000"));
        Reach(box);
        // Emptied first, so that the keys build the text from nothing. An editable combo box may
        // complete what is typed from its items; the check after Tab wants "20" and not the
        // completed "2000".
        box->setEditText(QString());
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("20"));
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(Ss(box->currentText()), "20");
        const int index = box->findText(QStringLiteral("2000"));
        box->showPopup();
        QAbstractItemView* view = box->view();
        // The click below is aimed at the item's rectangle, which has to lie within the visible
        // part of the drop-down. In a long list the item could be outside it.
        view->scrollTo(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(index, 0)).center());
        EXPECT_EQ(box->currentIndex(), index);
        EXPECT_EQ(Ss(box->currentText()), "2000");
    }
    // A lower limit on the lists visited, so that the test cannot pass because the loop skipped
    // nearly all controls.
    EXPECT_GE(lists, 24);
    EXPECT_EQ(rig.Prompts.Messages, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Editions, EditableLists, ::testing::Values(100, 0), EditionName);

// ---- split seed and start values ---------------------------------------------------------------

class Generator : public ::testing::Test {
protected:
    // The generator's seed is shared by the whole program, so each test puts back the value it
    // found and the tests stay independent of their order.
    void SetUp() override { saved_ = GetRandSeed(); }
    void TearDown() override { SetRandSeed(saved_); }

private:
    std::uint32_t saved_ = 0;
};

// Gives the seed expected after a number of draws by stepping a copy, which lets a test check how
// many draws a handler made as well as what it produced.
std::uint32_t SeedAfter(std::uint32_t seed, int draws)
{
    for (int i = 0; i < draws; ++i) seed = StepRandSeed(seed);
    return seed;
}

// Expected figures from exact rational arithmetic on the generator's sequence from 20240305.
TEST_F(Generator, NewSeedIsTheNextUniformTimesOneHundredMillionCut)
{
    TWindowRig rig(100);
    rig.Controls().As<QCheckBox>("opt_rnd")->setChecked(true);
    rig.Controls().As<QCheckBox>("random_use_seed")->setChecked(true);
    // Set right before the press, after the boxes are checked, so that the sequence starts at the
    // handler's own first draw. The expected 54210629 means a draw from 0.54210629 up to but not
    // including 0.54210630, and the seed must have moved on by exactly one step.
    SetRandSeed(20240305);
    Press(rig, "random_newseed");
    EXPECT_EQ(Text(rig, "random_splitseed"), "54210629");
    EXPECT_EQ(GetRandSeed(), SeedAfter(20240305, 1));
}

TEST_F(Generator, RandomFillsRowOneThenRowTwo)
{
    // Draws 1 to 10 belong to the first row and 11 to 20 to the second; filling column by column
    // would use the same draws but put them elsewhere. The texts include the leading blank, so the
    // format is checked too.
    const char* const row1[] = {" 1.81", " 0.27", " 2.62", " 1.23", " 2.90", " 3.04", " 1.18", " 1.70", " 1.14", " 2.21"};
    const char* const row2[] = {" 2.13", " 1.87", " 1.75", " 1.16", " 1.34", " 1.67", " 3.27", " 2.73", " 2.82", " 2.44"};
    TWindowRig rig(100);
    TGridQt grid(rig.Controls().As<QTableWidget>("startvalgrid"));
    SetRandSeed(20240305);
    Press(rig, "startval_randbut");
    EXPECT_EQ(GetRandSeed(), SeedAfter(20240305, 20));
    for (int c = 1; c <= 10; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(grid.Cell(c, 0), "no." + std::to_string(c));
        // Column 0 holds the row heads, so grid column c takes entry c - 1 of the array.
        EXPECT_EQ(grid.Cell(c, 1), row1[c - 1]);
        EXPECT_EQ(grid.Cell(c, 2), row2[c - 1]);
    }
    EXPECT_EQ(grid.Cell(0, 1), "Items");

    Press(rig, "startvaldefaultbut");
    // Still 20 steps from the start: setting the defaults draws no number.
    EXPECT_EQ(GetRandSeed(), SeedAfter(20240305, 20));
    for (int c = 1; c <= 10; ++c) {
        EXPECT_EQ(grid.Cell(c, 0), "no." + std::to_string(c));
        EXPECT_EQ(grid.Cell(c, 1), "0");
        EXPECT_EQ(grid.Cell(c, 2), "0");
    }
    EXPECT_EQ(grid.Cell(0, 2), "Score");
}

// ---- panels ------------------------------------------------------------------------------------

TEST(Panels, BootstrapAndStartValuePanelsOpenAndClose)
{
    TWindowRig rig(0);
    QWidget* boot = rig.Controls().Widget("opt_boot_box");
    QWidget* start = rig.Controls().Widget("start_panel");
    Press(rig, "do_boot_but");
    EXPECT_TRUE(IsShown(boot));
    Press(rig, "do_boot_but");
    EXPECT_FALSE(IsShown(boot));
    // The second press closed the panel, so it is opened again here. The next button must leave it
    // open, and the one after that closes it.
    Press(rig, "do_boot_but");
    Press(rig, "opt_boot_x");
    EXPECT_TRUE(IsShown(boot));
    Press(rig, "opt_boot_closebut");
    EXPECT_FALSE(IsShown(boot));

    Press(rig, "start_show");
    EXPECT_TRUE(IsShown(start));
    Press(rig, "startval_close");
    EXPECT_FALSE(IsShown(start));
}

// Whether a user can see the control whole once every scroll area around it has scrolled to it:
// no widget around it, up to the window, cuts a part of it off.
bool SeenWhole(QWidget* w)
{
    // Scrolling is finished in a loop of its own before anything is measured, since an outer area
    // that scrolls also moves what lies inside it. Then all rectangles are compared in window
    // coordinates. A control 100 wide that starts at 950 in a window 1024 wide reaches past the
    // edge and fails.
    for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget())
        if (auto* scroller = qobject_cast<QScrollArea*>(p)) scroller->ensureWidgetVisible(w, 0, 0);
    const QRect rect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget())
        if (!QRect(p->mapTo(w->window(), QPoint(0, 0)), p->size()).contains(rect)) return false;
    return true;
}

// A shown or hidden control changes the layouts from the inside out, one level per round of
// posted events; a window that would grow has grown after these rounds.
void Settle()
{
    for (int round = 0; round < 20; ++round) QApplication::processEvents();
}

// A 1024 x 768 screen with 30 simulated items: "Bootstrap..." opens the panel within the window
// as it is, and CLOSE leaves it so.
TEST(Panels, TheBootstrapPanelFitsTheWindowOfA1024By768Screen)
{
    TWindowRig rig(0);
    // The screen size is set before the form is built and the reference is taken afterwards, so
    // that the form under test is one built with this size.
    rig.Screen.Size = QSize(1024, 768);
    rig.Build(0);
    TMainForm& form = *rig.Form;
    EXPECT_EQ(rig.Prompts.Messages, std::vector<std::string>{});
    rig.Controls().As<QComboBox>("SimAnz")->setEditText(QStringLiteral("30"));
    Press(rig, "quicksimbut");
    // Settles that the simulation gave 30 items; the layout checks below are meant for that amount
    // of data.
    ASSERT_EQ(form.StatusText(3), "30 Items");
    form.resize(1024, 768);
    ShowWithPage(form, {"RM_MOD_View", "MOD_RM_Page", "RMDET_lrt"});
    // The window must really have this size before the panel opens. If its contents had already
    // forced it larger, the later comparisons would say nothing about the panel.
    ASSERT_EQ(form.width(), 1024);
    ASSERT_EQ(form.height(), 768);
    QWidget* panel = rig.Controls().Widget("opt_boot_box");

    // A mouse click instead of Press, so the button is reached through the shown window as a user
    // reaches it.
    QTest::mouseClick(rig.Controls().Widget("do_boot_but"), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(form.width(), 1024);
    EXPECT_EQ(form.height(), 768);
    int panelControls = 0;
    for (const std::string& name : rig.Controls().Names()) {
        QWidget* w = rig.Controls().Widget(name);
        // Hidden controls and the pages themselves are left out. Each remaining control is
        // scrolled to and judged by itself, so they need not all be in view at once.
        if (!w->isVisible() || PageControlOf(w) != nullptr) continue;
        panelControls += panel->isAncestorOf(w) ? 1 : 0;
        EXPECT_TRUE(SeenWhole(w)) << name;
    }
    // Keeps the loop from passing with an empty panel: at least 30 of the visible controls have to
    // lie inside it.
    EXPECT_GE(panelControls, 30);

    QTest::mouseClick(rig.Controls().Widget("opt_boot_closebut"), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(form.width(), 1024);
    EXPECT_EQ(form.height(), 768);
    // Closing must also leave the controls outside the panel reachable, the button that opens it
    // among them.
    for (const char* name : {"ExitBut", "AboutBut", "opt_rm", "do_boot_but"})
        EXPECT_TRUE(SeenWhole(rig.Controls().Widget(name))) << name;
}

}  // namespace
}  // namespace kv::test
