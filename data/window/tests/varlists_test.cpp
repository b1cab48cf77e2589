// The variable selection lists: items, weight, criteria, the Martin-Löf groups and their
// consistency.
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "data_window_test_support.h"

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
    } cases[] = {
        {"seven checked and left",
         [](VariableLists& t) {
             for (int i = 0; i < 7; ++i) t.Check(i, true);
             t.Leave();
         },
         "xxxxxxx.", "+++++++-", "-------+", {"v1", "v2 (Sex)", "v3", "v4", "v5", "v6", "v7"}, " 3.00", {}, false},
        {"ALL checks the string variable too", [](VariableLists& t) { t.Click("AllBut"); }, "xxxxxxxx", "+++++++-",
         "--------", {"v1", "v2 (Sex)", "v3", "v4", "v5", "v6", "v7", "s8"}, " 4.00", {}, false},
        {"NONE", [](VariableLists& t) { t.Click("AllBut"); t.Click("NonBut"); }, "........", "+++++++-", "++++++++", {},
         " 0.00", {}, false},
        {"INV",
         [](VariableLists& t) {
             t.Check(0, true);
             t.Click("InvBut");
         },
         ".xxxxxxx", "+++++++-", "+-------", {"v2 (Sex)", "v3", "v4", "v5", "v6", "v7", "s8"}, " 3.00", {}, false},
        {"unchecking and leaving frees the criterion",
         [](VariableLists& t) {
             t.Check(1, true);
             t.Check(2, true);
             t.Leave();
             t.Check(1, false);
             t.Leave();
         },
         "..x.....", "+++++++-", "++-+++++", {"v3"}, " 0.00", {}, false},
        {"a checked item as weight",
         [](VariableLists& t) {
             t.Check(2, true);
             t.Leave();
             t.Weight(3);
         },
         "..x.....", "+++++++-", "++-+++++", {"v3"}, " 0.00", {"v3 already defined as item."}, true},
        {"an unchecked variable as weight",
         [](VariableLists& t) {
             t.Check(0, true);
             t.Leave();
             t.Weight(5);
         },
         "x.......", "++++-++-", "-+++-+++", {"v1"}, " 0.00", {}, true},
        {"no weighting frees every item but the string",
         [](VariableLists& t) {
             t.Weight(5);
             t.Weight(0);
         },
         "........", "+++++++-", "++++-+++", {}, "", {}, false},
        {"a string variable as weight",
         [](VariableLists& t) { t.Weight(8); },
         "........", "+++++++-", "+++++++-", {}, "", {}, true},
        {"a click into column 3 toggles entry 2",
         [](VariableLists& t) {
             emit t.As<QTableWidget>("DATAGrid")->cellClicked(1, 3);
             emit t.As<QTableWidget>("DATAGrid")->cellClicked(0, 4);
             emit t.As<QTableWidget>("DATAGrid")->cellClicked(1, 4);
             emit t.As<QTableWidget>("DATAGrid")->cellClicked(1, 1);
             emit t.As<QTableWidget>("DATAGrid")->cellClicked(1, 8);  // the string variable: not by the user
         },
         "x.x.....", "+++++++-", "++++++++", {}, "", {}, false},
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
    }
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

}  // namespace
}  // namespace kv::test
