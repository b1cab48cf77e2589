// The variable selection lists: items, weight, criteria, the Martin-Löf groups and their
// consistency.
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "data_window_test_support.h"
#include "option_test_support.h"

namespace kv::test {
namespace {

class VariableLists : public DataPageTest {
public:
    // Seven numeric variables, v2 labelled, and a string variable last.
    void Fill()
    {
        std::vector<TMainForm::TVariableEntry> vars;
        for (int i = 1; i <= 7; ++i) vars.push_back({"v" + std::to_string(i), i == 2 ? "Sex" : "", false});
        vars.push_back({"s8", "", true});
        Form().FillVariableLists(vars, "id");
        Form().Grid("DATAGrid").SetColCount(9);
        for (const char* name : {"AllBut", "NonBut", "InvBut"}) W(name)->setEnabled(true);  // as after a load
    }
    void Check(int index, bool on) { SetEntryChecked(As<QListWidget>("usevarlist"), index, on); }
    void Weight(int index)
    {
        As<QComboBox>("wghtvarbox")->setCurrentIndex(index);
        emit As<QComboBox>("wghtvarbox")->activated(index);
    }
    void Leave()
    {
        QFocusEvent leave(QEvent::FocusOut);
        QApplication::sendEvent(W("usevarlist"), &leave);
    }
    void Click(const char* name) { static_cast<QPushButton*>(W(name))->click(); }
};

TEST_F(VariableLists, FillShowsDisplayNamesAndKeepsStringsOut)
{
    Fill();
    EXPECT_EQ(Texts("usevarlist"), (Strings{"v1", "v2 (Sex)", "v3", "v4", "v5", "v6", "v7", "s8"}));
    EXPECT_EQ(Enabled("usevarlist"), "+++++++-");
    EXPECT_EQ(Checks("usevarlist"), "........");
    EXPECT_EQ(Items("wghtvarbox"), (Strings{"no weighting", "v1", "v2 (Sex)", "v3", "v4", "v5", "v6", "v7", "[A] s8"}));
    EXPECT_EQ(Texts("exportlist"), (Strings{"id", "v1", "v2 (Sex)", "v3", "v4", "v5", "v6", "v7", "s8"}));
    EXPECT_EQ(Enabled("LRCritList"), "++++++++");
}

TEST_F(VariableLists, HandlersKeepTheListsConsistent)
{
    const struct {
        const char* Name;
        std::function<void(VariableLists&)> Act;
        const char* Checked;       // usevarlist
        const char* ItemsEnabled;  // usevarlist
        const char* CriteriaEnabled;
        Strings Groups;  // MLCritList1 and MLCritList2
        const char* Cutoff;
        Strings Messages;
        bool Expand;
        int Weight = 0;  // the entry of wghtvarbox chosen
    } cases[] = {
        {"seven checked and left",
         [](VariableLists& t) {
             for (int i = 0; i < 7; ++i) t.Check(i, true);
             t.Leave();
         },
         "xxxxxxx.", "+++++++-", "-------+", {"v1", "v2 (Sex)", "v3", "v4", "v5", "v6", "v7"}, " 3.00", {}, false},
        // ALL, NONE and INV reach only what a run can take as an item: not the string variable,
        // not the weight.
        {"ALL leaves the string variable unchecked", [](VariableLists& t) { t.Click("AllBut"); }, "xxxxxxx.", "+++++++-",
         "-------+", {"v1", "v2 (Sex)", "v3", "v4", "v5", "v6", "v7"}, " 3.00", {}, false},
        {"NONE", [](VariableLists& t) { t.Click("AllBut"); t.Click("NonBut"); }, "........", "+++++++-", "++++++++", {},
         " 0.00", {}, false},
        {"INV",
         [](VariableLists& t) {
             t.Check(0, true);
             t.Click("InvBut");
         },
         ".xxxxxx.", "+++++++-", "+------+", {"v2 (Sex)", "v3", "v4", "v5", "v6", "v7"}, " 3.00", {}, false},
        {"ALL leaves the weight unchecked",
         [](VariableLists& t) {
             t.Weight(5);
             t.Click("AllBut");
         },
         "xxxx.xx.", "++++-++-", "-------+", {"v1", "v2 (Sex)", "v3", "v4", "v6", "v7"}, " 3.00", {}, true, 5},
        {"the weight freed after ALL is no item",
         [](VariableLists& t) {
             t.Weight(5);
             t.Click("AllBut");
             t.Weight(0);
         },
         "xxxx.xx.", "+++++++-", "----+--+", {"v1", "v2 (Sex)", "v3", "v4", "v6", "v7"}, " 3.00", {}, false, 0},
        {"unchecking and leaving frees the criterion",
         [](VariableLists& t) {
             t.Check(1, true);
             t.Check(2, true);
             t.Leave();
             t.Check(1, false);
             t.Leave();
         },
         "..x.....", "+++++++-", "++-+++++", {"v3"}, " 0.00", {}, false},
        // A case weighed by one of its own answers: the choice is refused, the weight before stays.
        {"a checked item as weight",
         [](VariableLists& t) {
             t.Check(2, true);
             t.Leave();
             t.Weight(3);
         },
         "..x.....", "+++++++-", "++-+++++", {"v3"}, " 0.00", {"v3 already defined as item."}, false, 0},
        {"a checked item as weight keeps the weight before",
         [](VariableLists& t) {
             t.Check(2, true);
             t.Leave();
             t.Weight(5);
             t.Weight(3);
         },
         "..x.....", "++++-++-", "++-+-+++", {"v3"}, " 0.00", {"v3 already defined as item."}, true, 5},
        {"an unchecked variable as weight",
         [](VariableLists& t) {
             t.Check(0, true);
             t.Leave();
             t.Weight(5);
         },
         "x.......", "++++-++-", "-+++-+++", {"v1"}, " 0.00", {}, true, 5},
        // The criterion that the weight had kept out is offered again.
        {"no weighting frees every item but the string, and the weight's criterion",
         [](VariableLists& t) {
             t.Weight(5);
             t.Weight(0);
         },
         "........", "+++++++-", "++++++++", {}, "", {}, false},
        {"a string variable as weight",
         [](VariableLists& t) { t.Weight(8); },
         "........", "+++++++-", "+++++++-", {}, "", {}, true, 8},
        {"a click into column 3 toggles entry 2",
         [](VariableLists& t) {
             emit t.As<QTableWidget>("DATAGrid")->cellClicked(1, 3);
             emit t.As<QTableWidget>("DATAGrid")->cellClicked(0, 4);
             emit t.As<QTableWidget>("DATAGrid")->cellClicked(1, 4);
             emit t.As<QTableWidget>("DATAGrid")->cellClicked(1, 1);
             emit t.As<QTableWidget>("DATAGrid")->cellClicked(1, 8);  // the string variable: not by the user
         },
         "x.x.....", "+++++++-", "-+-+++++", {"v1", "v3"}, " 1.00", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fill();
        Prompts().Messages.clear();
        As<QLineEdit>("opt_cutoffvalue")->clear();
        c.Act(*this);
        EXPECT_EQ(Checks("usevarlist"), c.Checked);
        EXPECT_EQ(Enabled("usevarlist"), c.ItemsEnabled);
        EXPECT_EQ(Enabled("LRCritList"), c.CriteriaEnabled);
        EXPECT_EQ(Texts("MLCritList1"), c.Groups);
        EXPECT_EQ(Texts("MLCritList2"), c.Groups);
        EXPECT_EQ(Ss(As<QLineEdit>("opt_cutoffvalue")->text()), c.Cutoff);
        EXPECT_EQ(Prompts().Messages, c.Messages);
        EXPECT_EQ(W("exp_expand")->isEnabled(), c.Expand);
        EXPECT_EQ(As<QComboBox>("wghtvarbox")->currentIndex(), c.Weight);
    }
}

// The weight box offers no checked item: the arrow keys pass over the items to the next
// variable, and an item freed is offered again.
TEST_F(VariableLists, TheArrowKeysOfTheWeightBoxPassOverTheItems)
{
    Fill();
    Form().show();
    QApplication::setActiveWindow(&Form());
    ShowPage(W("DAT_GRID_Page"));
    for (int i : {0, 1, 3}) Check(i, true);
    Leave();
    auto* box = As<QComboBox>("wghtvarbox");
    box->setFocus(Qt::MouseFocusReason);
    const auto down = [box] {
        QTest::keyClick(box, Qt::Key_Down);
        return box->currentIndex();
    };
    EXPECT_EQ(down(), 3);  // v3, past v1 and v2
    EXPECT_EQ(down(), 5);  // v5, past v4
    EXPECT_EQ(Enabled("usevarlist"), "++++-++-");
    QTest::keyClick(box, Qt::Key_Home);
    EXPECT_EQ(box->currentIndex(), 0);
    Check(1, false);
    Leave();
    EXPECT_EQ(down(), 2);
    EXPECT_TRUE(Prompts().Messages.empty());
    Form().hide();
}

TEST_F(VariableLists, StartValuesGetOneColumnPerCheckedItem)
{
    Fill();
    for (int i = 0; i < 7; ++i) Check(i, true);
    Form().usevarlistExit();
    EXPECT_EQ(GridRow("startvalgrid", 0), (Strings{"", "no. 1", "no. 2", "no. 3", "no. 4", "no. 5", "no. 6", "no. 7"}));
    EXPECT_EQ(GridRow("startvalgrid", 1), (Strings{"Items", "1", "1", "1", "1", "1", "1", "1"}));
    EXPECT_EQ(GridRow("startvalgrid", 2), (Strings{"Score", "1", "1", "1", "1", "1", "1", "1"}));
    Click("NonBut");
    EXPECT_EQ(GridRow("startvalgrid", 0), Strings{""});
}

TEST_F(VariableLists, TheGridPageAndTheHintPanel)
{
    Fill();
    Form().show();
    QApplication::setActiveWindow(&Form());
    ShowPage(W("DAT_SPSS_Page"));
    As<QTabWidget>("DATPages")->setCurrentWidget(W("DAT_GRID_Page"));
    EXPECT_EQ(QApplication::focusWidget(), W("usevarlist"));

    EXPECT_FALSE(IsShown(W("hintpanel01")));
    Click("hintbut01");
    EXPECT_TRUE(IsShown(W("hintpanel01")));
    Click("hintbut01");
    EXPECT_FALSE(IsShown(W("hintpanel01")));
    Click("hintbut01");
    Click("Button11");
    EXPECT_FALSE(IsShown(W("hintpanel01")));
    Form().hide();
}

// The user's way through the window: items checked in the list, the Rasch page opened, the cut-off,
// the Martin-Löf groups and a start value set there, then the data page again. Leaving the list
// brings the split settings in line with its checks when they changed since they were last
// brought in line, whether in the list or by a click into the grid; the focus also leaves the
// list when nothing changed (the data page gives it back when it is shown again), and then what
// the user set stays. INV brings them in line whatever the checks were, as ALL and NONE do.
TEST_F(VariableLists, LeavingTheItemListRebuildsTheSplitSettingsOnlyWhenItsChecksChanged)
{
    auto* items = As<QListWidget>("usevarlist");
    const auto press = [](VariableLists& t, int entry) {
        t.As<QListWidget>("usevarlist")->setCurrentRow(entry);
        QTest::keyClick(t.W("usevarlist"), Qt::Key_Space);
    };
    const struct {
        const char* Name;
        std::function<void(VariableLists&)> Act;  // on the data page, the focus back in the list
        int Rebuilt;  // the items offered anew, -1 when nothing is rebuilt
    } cases[] = {
        {"only looked at", [](VariableLists&) {}, -1},
        {"a check set and taken back with the keys",
         [&press](VariableLists& t) {
             press(t, 6);
             press(t, 6);
         },
         -1},
        {"an item unchecked with the keys", [&press](VariableLists& t) { press(t, 5); }, 5},
        {"an item checked with the mouse",
         [](VariableLists& t) { ClickItem(t.As<QListWidget>("usevarlist"), 6, true); }, 7},
        {"a click into the grid, then the list clicked",
         [](VariableLists& t) {
             auto* grid = t.As<QTableWidget>("DATAGrid");
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(grid->model()->index(1, 3)).center());
             ClickItem(t.As<QListWidget>("usevarlist"), 0, false);
         },
         5},
        {"INV twice", [](VariableLists& t) { t.Click("InvBut"); t.Click("InvBut"); }, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fill();
        Form().Grid("DATAGrid").SetRowCount(3);
        ShowWithPage(Form(), {"RM_DAT_View", "DAT_GRID_Page"});
        ClickItem(items, 0, false);
        ASSERT_EQ(QApplication::focusWidget(), items);
        for (int i = 0; i < 6; ++i) press(*this, i);
        UserClickPageTab(Rig(), "RM_MOD_View");
        ASSERT_EQ(Ss(As<QLineEdit>("opt_cutoffvalue")->text()), " 3.00");
        As<QLineEdit>("opt_cutoffvalue")->setText(QStringLiteral("2.50"));
        SetEntryChecked(As<QListWidget>("MLCritList1"), 1, true);
        SetEntryChecked(As<QListWidget>("MLCritList2"), 4, true);
        Form().Grid("startvalgrid").SetCell(2, 1, "0.5");
        const std::vector<std::string> set = ItemListSettings(Rig());
        const Strings start = GridRow("startvalgrid", 1);

        UserClickPageTab(Rig(), "RM_DAT_View");
        ASSERT_EQ(QApplication::focusWidget(), items);
        c.Act(*this);
        UserClickPageTab(Rig(), "RM_MOD_View");
        ASSERT_NE(QApplication::focusWidget(), items);
        if (c.Rebuilt < 0) {
            EXPECT_EQ(ItemListSettings(Rig()), set);
            EXPECT_EQ(GridRow("startvalgrid", 1), start);
        } else {
            const Strings offered = Texts("MLCritList1");
            EXPECT_EQ(static_cast<int>(offered.size()), c.Rebuilt);
            EXPECT_EQ(Texts("MLCritList2"), offered);
            EXPECT_EQ(Checks("MLCritList1") + Checks("MLCritList2"), std::string(2 * c.Rebuilt, '.'));
            EXPECT_EQ(Ss(As<QLineEdit>("opt_cutoffvalue")->text()), FormatExt(c.Rebuilt / 2, 5, 2));
            Strings ones(static_cast<std::size_t>(c.Rebuilt), "1");
            ones.insert(ones.begin(), "Items");
            EXPECT_EQ(GridRow("startvalgrid", 1), ones);
        }
    }
    Form().hide();
}

}  // namespace
}  // namespace kv::test
