// The settings a run reads beside its items (the Martin-Löf lists, the cut-off, the split criteria
// and the weight) follow the items by every way the items change: a click into the data grid, a
// job's item list, a weight chosen and freed, a job's weight, ALL, NONE and INV. Each way is taken on a shown window
// as a user takes it, and its run is compared with what the window shows and with the run of the
// same choices made in the item list.
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "option_test_support.h"
#include "rm_format.h"
#include "run_test_support.h"
#include "varlists.h"

namespace kv::test {
namespace {

using Names = std::vector<std::string>;

const Names Variables = {"i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "grp", "w"};
const Names EightItems = {"i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8"};

// Where the data set comes from: the text file, or an SPSS file of the same variables behind a
// string variable id, which the run cannot take as an item.
enum class TDataSet { Text, SavWithString };

// The choices the window shows before a run, made in the item list as a user makes them.
struct TChoices {
    Names Items;
    Names Criteria;      // checked in LRCritList while their variables were neither item nor weight
    std::string Weight;  // empty for no weighting
    Names GroupI;        // the Martin-Löf test by selection; empty for the autosplit
};

// What a run did with the choices, by item and variable name.
struct TRunDone {
    Names Items;
    Names Splits;      // the headings of the split tests, in order
    Names Statistics;  // every line with a chi-square statistic, in order
    Names Parts[2];    // the Martin-Löf parts
    std::string Counts;
    bool operator==(const TRunDone&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TRunDone& done)
{
    const auto list = [&out](const char* what, const Names& names) {
        out << what << ":";
        for (const std::string& n : names) out << " [" << n << "]";
        out << "\n";
    };
    list("items", done.Items);
    list("splits", done.Splits);
    list("statistics", done.Statistics);
    list("part I", done.Parts[0]);
    list("part II", done.Parts[1]);
    return out << "counts: " << done.Counts << "\n";
}

// What the window shows after the run.
struct TShown {
    Names Parts[2];  // the checked entries of MLCritList1 and MLCritList2
    std::string Cutoff;
    Names Criteria;  // the entries of LRCritList a run takes: checked and enabled
};

class ItemRoutes : public TRunTest {
public:
    // The data set as the user opens it: eight items, a dichotomous criterion grp and a weight w,
    // read from a text file with its header, or from an SPSS file (opened with OPEN...) with the
    // string variable id in front.
    void Load(TDataSet data = TDataSet::Text)
    {
        TWindowRig& rig = Rig();
        if (data == TDataSet::Text) {
            TRunData items = ReadRunData(TestDataPath("run_items.dat"));
            std::ofstream out(DataFile(), std::ios::binary);
            for (std::size_t v = 0; v < Variables.size(); ++v) out << Variables[v] << (v + 1 < Variables.size() ? " " : "\r\n");
            for (std::size_t c = 0; c < 150; ++c) {
                for (long double value : items.Cases[c]) out << (value == 1 ? "1 " : "0 ");
                out << (c % 3 == 0 ? 1 : 0) << " " << (c % 2 == 0 ? 2 : 1) << "\r\n";
            }
            out.close();
            SetChecked(rig, "opt_ascii_hdr", true);
            ASSERT_TRUE(rig.Form->LoadDataFile(DataFile(), 2, true));
            rig.Form->ASCIIReadButClick();
            ASSERT_EQ(AnalysisData.VariableCount, 10);
        } else {
            const std::string sav = "item_routes.sav";
            if (!std::filesystem::exists(sav)) RunCommittedSyntax(Ss(QDir::currentPath()), "item_routes.sps");
            rig.Prompts.FileAnswers.push_back(sav);
            ShowWithPage(*rig.Form, {"RM_DAT_View", "DAT_SPSS_Page"});
            QTest::mouseClick(rig.Controls().Widget("OpenSPSSBut"), Qt::LeftButton);
            ASSERT_EQ(AnalysisData.VariableCount, 11);
            ASSERT_TRUE(IsStringEntry(List("usevarlist"), EntryOf("id")));
        }
        ASSERT_TRUE(rig.Prompts.Messages.empty()) << rig.Prompts.Messages.front();
        // The split tests of every run: median, cut-off, the criteria; the Martin-Löf test.
        SetChecked(rig, "opt_split_cutoff", true);
        SetChecked(rig, "opt_mlt", true);
        SetChecked(rig, "opt_rm_fit_inf", false);
        ShowWithPage(*rig.Form, {"RM_DAT_View", "DAT_GRID_Page"});
    }
    static std::string DataFile() { return "routes.dat"; }

    QListWidget* List(const char* name) { return Rig().Controls().As<QListWidget>(name); }
    // The entry of a variable in the item list, the data set's variable counted from 0.
    int EntryOf(const std::string& name)
    {
        const QList<QListWidgetItem*> found = List("usevarlist")->findItems(Qs(name), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << name;
        return found.empty() ? -1 : List("usevarlist")->row(found[0]);
    }

    // A click on the check box of each entry, on the page that holds the list.
    void ClickEntries(const char* list, const Names& names, std::initializer_list<const char*> pages)
    {
        for (const char* page : pages) ShowPage(Rig().Controls().Widget(page));
        QListWidget* widget = List(list);
        for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(widget);
        for (const std::string& name : names) {
            const QList<QListWidgetItem*> found = widget->findItems(Qs(name), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << list << " " << name;
            widget->scrollToItem(found[0]);
            ClickItem(widget, widget->row(found[0]), true);
        }
    }
    // Items checked in the item list, then the list left for the Rasch page.
    void CheckItems(const Names& names)
    {
        ClickEntries("usevarlist", names, {"RM_DAT_View", "DAT_GRID_Page"});
        UserClickPageTab(Rig(), "RM_MOD_View");
    }
    void CheckCriteria(const Names& names) { ClickEntries("LRCritList", names, {"RM_MOD_View", "MOD_RM_Page", "RMDET_lrt"}); }
    void ChooseWeight(const std::string& name)
    {
        ShowPage(Rig().Controls().Widget("RM_DAT_View"));
        ShowPage(Rig().Controls().Widget("DAT_GRID_Page"));
        auto* box = Rig().Controls().As<QComboBox>("wghtvarbox");
        box->setFocus(Qt::MouseFocusReason);
        ChooseItem(box, name.empty() ? 0 : EntryOf(name) + 1);
    }
    // The Martin-Löf test by selection (group I clicked in MLCritList1, group II follows) or by the
    // autosplit.
    void ChooseGroups(const Names& groupI)
    {
        ShowPage(Rig().Controls().Widget("RM_MOD_View"));
        ShowPage(Rig().Controls().Widget("MOD_RM_Page"));
        ShowPage(Rig().Controls().Widget("RMDET_MLT"));
        auto* radio = Rig().Controls().As<QAbstractButton>(groupI.empty() ? "opt_mlt_auto" : "opt_mlt_list");
        if (!radio->isChecked()) QTest::mouseClick(radio, Qt::LeftButton);
        ASSERT_TRUE(radio->isChecked());
        ClickEntries("MLCritList1", groupI, {});
    }
    // A click into the first case of a variable's column of the data grid.
    void ClickIntoGrid(const std::string& name)
    {
        ShowPage(Rig().Controls().Widget("RM_DAT_View"));
        ShowPage(Rig().Controls().Widget("DAT_GRID_Page"));
        auto* grid = Rig().Controls().As<QTableWidget>("DATAGrid");
        const int column = EntryOf(name) + 1;
        ASSERT_EQ(Ss(grid->item(0, column)->text()), name);
        grid->scrollTo(grid->model()->index(1, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, column)).center());
    }
    // ALL, NONE or INV beside the item list.
    void ClickItemButton(const char* button)
    {
        ShowPage(Rig().Controls().Widget("RM_DAT_View"));
        ShowPage(Rig().Controls().Widget("DAT_GRID_Page"));
        QTest::mouseClick(Rig().Controls().Widget(button), Qt::LeftButton);
    }
    void ClickRun()
    {
        QTest::mouseClick(Rig().Controls().Widget("RunBut"), Qt::LeftButton);
    }
    // A job typed on the syntax page and started with GO!.
    void RunJob(const std::string& text)
    {
        UserClickPageTab(Rig(), "RM_SYN_View");
        Rig().Controls().As<QPlainTextEdit>("job")->setPlainText(Qs(text));
        QTest::mouseClick(Rig().Controls().Widget("Go_But"), Qt::LeftButton);
    }

    // The choices made in the item list in a fresh window, then RUN.
    TRunDone ByTheItemList(const TChoices& c, TDataSet data)
    {
        Restart();
        Load(data);
        CheckItems(c.Items);
        CheckCriteria(c.Criteria);
        ChooseWeight(c.Weight);
        ChooseGroups(c.GroupI);
        ClickRun();
        EXPECT_TRUE(Rig().Prompts.Messages.empty()) << Rig().Prompts.Messages.front();
        return LastRun();
    }

    // The last run of the listing.
    TRunDone LastRun()
    {
        const std::vector<std::string> lines = MemoLines(Rig(), "lst");
        std::size_t end = lines.size(), begin = 0;
        for (std::size_t i = lines.size(); i-- > 0;)
            if (lines[i].rfind(Closing, 0) == 0) {
                if (end == lines.size()) {
                    end = i;
                } else {
                    begin = i + 1;
                    break;
                }
            }
        EXPECT_LT(end, lines.size()) << "no run";
        TRunDone done;
        const TRMData& d = AnalysisData;
        const auto name = [&d](std::int32_t c) { return c >= 1 && c <= d.ItemCount ? d.ItemNames[c] : "?" + IntText(c); };
        for (std::int32_t c = 1; c <= d.ItemCount; ++c) done.Items.push_back(d.ItemNames[c]);
        const char* const parts[2] = {"       --- Part I: Items ", "       --- Part II: Items "};
        for (std::size_t i = begin; i < end && end < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.rfind("       Split by ", 0) == 0) done.Splits.push_back(TrimBlanks(line));
            if (line.find("Chi-Square:") != std::string::npos) done.Statistics.push_back(TrimBlanks(line));
            for (int p = 0; p < 2; ++p) {
                if (line.rfind(parts[p], 0) != 0) continue;
                std::istringstream numbers(line.substr(std::string(parts[p]).size()));
                std::string number;
                while (std::getline(numbers, number, ','))
                    if (!TrimBlanks(number).empty()) done.Parts[p].push_back(name(ParseInt(number)));
            }
        }
        if (end < lines.size()) done.Counts = lines[end].substr(Closing.size());
        return done;
    }

    TShown Shown()
    {
        TShown shown;
        const char* const lists[2] = {"MLCritList1", "MLCritList2"};
        for (int p = 0; p < 2; ++p)
            for (int j = 0; j < List(lists[p])->count(); ++j)
                if (IsItemChecked(List(lists[p])->item(j))) shown.Parts[p].push_back(Ss(List(lists[p])->item(j)->text()));
        shown.Cutoff = TrimBlanks(TextOf(Rig().Controls(), "opt_cutoffvalue"));
        const QListWidget* criteria = List("LRCritList");
        for (int j = 0; j < criteria->count(); ++j)
            if (IsItemChecked(criteria->item(j)) && IsItemEnabled(criteria->item(j)))
                shown.Criteria.push_back(Ss(criteria->item(j)->text()));
        return shown;
    }
};

struct TRouteCase {
    const char* Name;
    std::function<void(ItemRoutes&)> Route;  // from the loaded data set to the end of its run
    TChoices Choices;                        // the same choices, made in the item list
    TDataSet Data = TDataSet::Text;
};

const TRouteCase RouteCases[] = {
    {"a click into the grid takes an item out; the groups are chosen for the items left",
     [](ItemRoutes& t) {
         t.CheckItems(EightItems);
         t.ClickIntoGrid("i2");
         t.ChooseGroups({"i1", "i3", "i4"});
         t.ClickRun();
     },
     {{"i1", "i3", "i4", "i5", "i6", "i7", "i8"}, {}, "", {"i1", "i3", "i4"}}},
    {"a click into the grid adds an item to an autosplit",
     [](ItemRoutes& t) {
         t.CheckItems({"i1", "i2", "i3", "i4", "i5", "i6", "i7"});
         t.ChooseGroups({});
         t.ClickIntoGrid("i8");
         t.ClickRun();
     },
     {EightItems, {}, "", {}}},
    {"a click into the column of a split criterion makes it an item and no criterion",
     [](ItemRoutes& t) {
         t.CheckItems(EightItems);
         t.CheckCriteria({"grp"});
         t.ChooseGroups({});
         t.ClickIntoGrid("grp");
         t.ClickRun();
     },
     {{"i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "grp"}, {}, "", {}}},
    {"a job's items beside the user's own",
     [](ItemRoutes& t) {
         t.CheckItems({"i1", "i2", "i3"});
         t.ChooseGroups({});
         t.RunJob("rasch variables=i1 i2 i3 i4 i5 i6; est=rm run");
     },
     {{"i1", "i2", "i3", "i4", "i5", "i6"}, {}, "", {}}},
    {"a job's items after the job's own load",
     [](ItemRoutes& t) {
         t.ChooseGroups({});
         t.RunJob("open ascii=" + ItemRoutes::DataFile() + ";\nrasch variables=i1 i2 i3 i4 i5 i6; est=rm run");
     },
     {{"i1", "i2", "i3", "i4", "i5", "i6"}, {}, "", {}}},
    {"a job makes a split criterion an item",
     [](ItemRoutes& t) {
         t.CheckItems(EightItems);
         t.CheckCriteria({"grp"});
         t.ChooseGroups({});
         t.RunJob("rasch variables=grp; est=rm run");
     },
     {{"i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "grp"}, {}, "", {}}},
    {"a job's weight that is an item is refused, as the window refuses it",
     [](ItemRoutes& t) {
         t.CheckItems(EightItems);
         t.ChooseGroups({});
         t.RunJob("weight=i8; est=rm run\nest=rm run");
     },
     {EightItems, {}, "", {}}},
    {"a job's weight keeps its variable out of the criteria",
     [](ItemRoutes& t) {
         t.CheckItems(EightItems);
         t.CheckCriteria({"grp", "w"});
         t.ChooseGroups({});
         t.RunJob("weight=w; est=rm run");
     },
     {EightItems, {"grp", "w"}, "w", {}}},
    {"a criterion chosen as weight and freed again is a criterion again",
     [](ItemRoutes& t) {
         t.CheckItems(EightItems);
         t.CheckCriteria({"grp"});
         t.ChooseGroups({"i1", "i2", "i3", "i4"});
         t.ChooseWeight("grp");
         t.ChooseWeight("");
         t.ClickRun();
     },
     {EightItems, {"grp"}, "", {"i1", "i2", "i3", "i4"}}},
    // ALL, NONE and INV reach the entries a run can take as items, never the string variable's or
    // the weight's.
    {"ALL leaves a string variable and the weight out",
     [](ItemRoutes& t) {
         t.ChooseWeight("w");
         t.ClickItemButton("AllBut");
         t.ChooseGroups({"i1", "i2", "i3", "i4"});
         t.ClickRun();
     },
     {{"i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "grp"}, {}, "w", {"i1", "i2", "i3", "i4"}},
     TDataSet::SavWithString},
    {"the weight freed after ALL is no item",
     [](ItemRoutes& t) {
         t.ChooseWeight("w");
         t.ClickItemButton("AllBut");
         t.ChooseWeight("");
         t.ChooseGroups({});
         t.ClickRun();
     },
     {{"i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "grp"}, {}, "", {}},
     TDataSet::SavWithString},
    {"INV inverts the items only, beside a string variable and a weight",
     [](ItemRoutes& t) {
         t.ChooseWeight("w");
         t.CheckItems({"i1", "i2"});
         t.ClickItemButton("InvBut");
         t.ChooseGroups({"i3", "i4", "i5"});
         t.ClickRun();
     },
     {{"i3", "i4", "i5", "i6", "i7", "i8", "grp"}, {}, "w", {"i3", "i4", "i5"}},
     TDataSet::SavWithString},
    {"INV after NONE brings back the items only, beside a string variable and a weight",
     [](ItemRoutes& t) {
         t.ChooseWeight("w");
         t.CheckItems({"i1", "i2"});
         t.ClickItemButton("NonBut");
         t.ClickItemButton("InvBut");
         t.ChooseGroups({});
         t.ClickRun();
     },
     {{"i1", "i2", "i3", "i4", "i5", "i6", "i7", "i8", "grp"}, {}, "w", {}},
     TDataSet::SavWithString},
};

TEST_P(ItemRoutes, EveryWayToTheItemsRunsWhatTheWindowShowsAndWhatTheItemListRuns)
{
    for (const TRouteCase& c : RouteCases) {
        SCOPED_TRACE(c.Name);
        Restart();
        Load(c.Data);
        c.Route(*this);
        const TRunDone done = LastRun();
        const TShown shown = Shown();
        EXPECT_EQ(done.Parts[0], shown.Parts[0]);
        EXPECT_EQ(done.Parts[1], shown.Parts[1]);
        EXPECT_FALSE(done.Parts[0].empty() || done.Parts[1].empty()) << done;
        EXPECT_NE(std::find(done.Splits.begin(), done.Splits.end(), "Split by score: cut-off = " + shown.Cutoff),
                  done.Splits.end())
            << shown.Cutoff << "\n"
            << done;
        Names criteria;
        for (const std::string& split : done.Splits)
            if (split.rfind("Split by external criterion no ", 0) == 0) criteria.push_back(split.substr(split.find(": ") + 2));
        EXPECT_EQ(criteria, shown.Criteria);
        EXPECT_EQ(done.Items, c.Choices.Items);

        const TRunDone byList = ByTheItemList(c.Choices, c.Data);
        EXPECT_EQ(done, byList) << "by the way:\n" << done << "by the item list:\n" << byList;
    }
}

// A job takes the rules of the item list and the weight box: a weight that is one of its items, or
// an item that is its weight, is refused in the log and ends the line, which runs nothing.
TEST_P(ItemRoutes, AJobsWeightIsNoItemAndItsItemsNoWeight)
{
    Load();
    CheckItems(EightItems);
    RunJob("weight=i8; est=rm run\nweight=w;\nrasch variables=w; est=rm run");
    EXPECT_EQ(CountLinesWith(MemoLines(Rig(), "lst"), Closing), 0);
    const std::vector<std::string> log = MemoLines(Rig(), "log");
    EXPECT_EQ(CountLinesWith(log, " *** SYNTAX ERROR in job line 1: i8 already defined as item."), 1);
    EXPECT_EQ(CountLinesWith(log, " *** SYNTAX ERROR in job line 3: w already defined as weight."), 1);
    EXPECT_EQ(Rig().Controls().As<QComboBox>("wghtvarbox")->currentIndex(), EntryOf("w") + 1);
    EXPECT_FALSE(IsItemChecked(List("usevarlist")->item(EntryOf("w"))));
    EXPECT_EQ(AnalysisData.ErrorCount, 2);
}

INSTANTIATE_TEST_SUITE_P(Developer, ItemRoutes, ::testing::Values(0));

}  // namespace
}  // namespace kv::test
