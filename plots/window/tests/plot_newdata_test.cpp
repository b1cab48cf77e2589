// A new data set and the plot list: whichever way a set arrives (GENERATE, QUICKSIM, the job
// language's simulation, a READ of text data), no line stays that would draw results of the run on
// the set before, nor the item and class lists of those lines; the lines of the simulated curves
// stay and draw the new set. The results themselves stay in the record until the next run.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <functional>

#include "../../../data/tests/spss_test_support.h"
#include "appglobals.h"
#include "output_test_support.h"
#include "plot_canvas.h"

namespace kv::test {
namespace {

class NewDataSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearAnalysisResults(AnalysisData);
        AnalysisData.DataSource = 0;
        t.Rig.Form->resize(1100, 760);
        t.Rig.Form->show();
        t.Rig.Form->AboutTimerTimer();
        t.Rig.Form->SetPlotRecorder(&recorder);
    }
    void TearDown() override { t.Rig.Form->SetPlotRecorder(nullptr); }

    QListWidget* List() { return t.Controls().As<QListWidget>("SelectPlotBox"); }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (int row = 0; row < List()->count(); ++row) lines.push_back(Ss(List()->item(row)->text()));
        return lines;
    }
    void Job(const std::string& text)
    {
        t.SetMemo("job", text + "\nend");
        t.Click("Go_But");
    }
    // A run on the set the record holds; one of its plots is drawn and stays selected.
    void RunAndDraw(const char* line)
    {
        // A job line without "est=rm" takes the Rasch model away.
        t.Controls().As<QCheckBox>("opt_rm")->setChecked(true);
        t.Click("RunBut");
        ASSERT_TRUE(t.Prompts().Messages.empty()) << t.Prompts().Messages.front();
        ASSERT_GT(t.Controls().As<QListWidget>("opt_drawitem")->count(), 0);
        Draw(line);
    }
    void Draw(const std::string& line)
    {
        const std::vector<std::string> lines = Lines();
        const auto at = std::find(lines.begin(), lines.end(), line);
        ASSERT_NE(at, lines.end()) << line;
        List()->setCurrentRow(static_cast<int>(at - lines.begin()));
        ASSERT_FALSE(t.Rig.Form->PlotPicture().isNull());
    }
    // The lines and option lists the run left, as a run on each new set would leave them again.
    void ShowRunLines(const std::vector<std::string>& lines)
    {
        List()->clear();
        for (const std::string& line : lines) List()->addItem(Qs(line));
        AddCheckItem(t.Controls().As<QListWidget>("opt_drawitem"), "rm01", true);
        t.Controls().As<QComboBox>("opt_infoitem")->addItem(QStringLiteral("rm01"));
        AddCheckItem(t.Controls().As<QListWidget>("opt_drawclasses"), "Class 1", true);
    }
    // The lines a new set must leave: none of the run's, and the simulated curves.
    void ExpectOnlySimulatedCurves()
    {
        for (const std::string& line : Lines()) EXPECT_EQ(line.substr(0, 7), "[4030] ") << line;
        EXPECT_EQ(List()->selectedItems().size(), 0);
        EXPECT_TRUE(t.Rig.Form->PlotPicture().isNull());
        EXPECT_EQ(t.Controls().As<QListWidget>("opt_drawitem")->count(), 0);
        EXPECT_EQ(t.Controls().As<QComboBox>("opt_infoitem")->count(), 0);
        EXPECT_EQ(t.Controls().As<QListWidget>("opt_drawclasses")->count(), 0);
    }
    // The number of item curves each simulated-curves line draws now.
    std::vector<std::size_t> SimulatedCurves()
    {
        std::vector<std::size_t> curves;
        for (int row = 0; row < List()->count(); ++row) {
            recorder.Calls.clear();
            List()->setCurrentRow(row);
            curves.push_back(recorder.Of(TCanvasOp::Pixels).size());
        }
        return curves;
    }

    TOutputRig t;
    TRecordingCanvas recorder{1, 1};
};

TEST_F(NewDataSet, EverySimulationLeavesNoLineOfTheRunBefore)
{
    // A run on six simulated items.
    Job("sim mod=rm nitems=6 max=2 equi nobs=0040 seed=000123 gen");
    ASSERT_EQ(AnalysisData.ItemCount, 6);
    const auto fiveItems = [&] { t.Controls().As<QComboBox>("SimAnz")->setEditText(QStringLiteral("5")); };
    const struct {
        const char* Way;
        std::function<void()> Make;
        std::size_t Curves;  // drawn by each simulated-curves line afterwards
    } ways[] = {
        {"GENERATE of five items",
         [&] {
             fiveItems();
             t.Click("def_rm");
             t.Click("GenBut");
         },
         5},
        {"QUICKSIM",
         [&] {
             fiveItems();
             t.Click("quicksimbut");
         },
         5},
        {"the job language's simulation", [&] { Job("sim mod=rm nitems=4 max=2 equi nobs=0040 gen"); }, 4},
        {"GENERATE of random responses",
         [&] {
             t.Controls().As<QTabWidget>("SIMPages")->setCurrentWidget(t.Controls().Widget("SIM_NONE"));
             t.Controls().As<QComboBox>("simnoneitems")->setEditText(QStringLiteral("6"));
             t.Click("GenBut");
             t.Controls().As<QTabWidget>("SIMPages")->setCurrentWidget(t.Controls().Widget("SIM_RM"));
         },
         0},
    };
    // One run (runs are slow); before each further way its lines again.
    RunAndDraw("[2000] Sim. x CML");
    const std::vector<std::string> runLines = Lines();
    ASSERT_GT(runLines.size(), 5u);
    const long double estimate = AnalysisData.CmlSigma[1][0];
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        if (Lines() != runLines) {
            ShowRunLines(runLines);
            Draw("[2000] Sim. x CML");
        }
        way.Make();
        ASSERT_TRUE(t.Prompts().Messages.empty()) << t.Prompts().Messages.front();
        ExpectOnlySimulatedCurves();
        // The run's line of the simulated curves and one line of each generation.
        EXPECT_GE(Lines().size(), 2u);
        EXPECT_EQ(Lines().back(), "[4030] Simulated ICCs");
        // The simulated curves are those of the new set; random responses have none.
        EXPECT_EQ(SimulatedCurves(), std::vector<std::size_t>(Lines().size(), way.Curves));
        // The results stay until the next run.
        EXPECT_EQ(AnalysisData.CmlSigma[1][0], estimate);
    }
}

// Forty cases of five items in CR LF lines; the answers vary with the case and the item, and
// `flip` turns every answer of the first item round.
std::string TextData(bool flip)
{
    std::string text;
    for (int v = 0; v < 40; ++v) {
        for (int i = 1; i <= 5; ++i) {
            const bool one = (v * 97 + i * 31) % 100 >= 20 + 12 * i;
            text += (one != (flip && i == 1)) ? "1 " : "0 ";
        }
        text += "\r\n";
    }
    return text;
}

TEST_F(NewDataSet, AReadOfTextDataLeavesNoLineOfTheRunBefore)
{
    const std::string file = t.Path("items.dat");
    spsstest::WriteBytes(file, TextData(false));
    t.Prompts().FileAnswers = {file};
    t.Click("OpenASCIIBut");
    t.Click("ASCIIReadBut");
    t.Click("AllBut");
    RunAndDraw("[0000] Difficulty Estimates (Sigma)");
    // The file changed on disk and read again: the record holds a new set.
    spsstest::WriteBytes(file, TextData(true));
    t.Click("ASCIIReadBut");
    ASSERT_TRUE(t.Prompts().Messages.empty()) << t.Prompts().Messages.front();
    ExpectOnlySimulatedCurves();
    EXPECT_TRUE(Lines().empty());
}

}  // namespace
}  // namespace kv::test
