// The job editor in the window: the modified mark, the questions of CLOSE, LOAD, SAVE and SAVE
// AS with scripted answers, fonts, replace, HELP, the example panel, the builder and GO.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "appglobals.h"
#include "job_texts.h"
#include "kv_file.h"
#include "option_test_support.h"
#include "output_test_support.h"

namespace kv::test {
namespace {

// Drives the job editor through the window's own controls: a test scripts the prompt answers,
// clicks buttons, then checks the editor text, the file bytes, the recorded prompts and the log.
// Answers must be set before the click that uses them. AnalysisData and LogMcRows are globals that
// outlive a rig, so the constructor clears the title and error count, the destructor switches
// LogMcRows off, and tests that change other fields put them back at their end. The modified mark
// is the editor's tag, 0 or 1, and the job file name is kept by the form, so the tests check the
// two separately.
class TJobRig : public TOutputRig {
public:
    TJobRig()
    {
        AnalysisData.Title.clear();
        AnalysisData.ErrorCount = 0;
    }
    ~TJobRig() { LogMcRows = false; }
    QPlainTextEdit* Editor() { return Controls().As<QPlainTextEdit>("job"); }
    int Mark() { return Tag(Editor()); }
    std::string Status4() { return Rig.Form->StatusText(4); }
    void Type(const std::string& text) { Editor()->setPlainText(QString::fromStdString(text)); }
    std::string Text() { return Editor()->toPlainText().toStdString(); }
    // Writes a job file with CR LF line ends.
    std::string JobFile(const std::string& name, const std::string& bytes)
    {
        // Adds no line ends of its own, so the caller must put them into the bytes. A failed write
        // is reported here, but the path is still returned and the test goes on.
        EXPECT_TRUE(WriteFileWhole(Path(name), bytes));
        return Path(name);
    }
};

TEST(JobEditor, TypingMarksTheJobAndShowsTheMarkInPanelFour)
{
    TJobRig t;
    EXPECT_EQ(t.Mark(), 0);
    t.Type("run");
    EXPECT_EQ(t.Mark(), 1);
    EXPECT_EQ(t.Status4(), " (*)");
}

TEST(JobEditor, CloseAsksOnlyForAModifiedJob)
{
    TJobRig t;
    t.Click("CloseJobBut");  // unmodified and empty: no question
    t.Type("sav=all");
    // A declined question leaves both text and mark alone, which is why the second CLOSE has to
    // ask again.
    t.Prompts().YesNoAnswers = {false};
    t.Click("CloseJobBut");
    EXPECT_EQ(t.Text(), "sav=all");
    t.Prompts().YesNoAnswers = {true};
    t.Click("CloseJobBut");
    EXPECT_EQ(t.Text(), "");
    EXPECT_EQ(t.Prompts().Questions, (std::vector<std::string>{"Unsaved changes - ignore?", "Unsaved changes - ignore?"}));
    EXPECT_EQ(t.Mark(), 1);  // left as it was
    EXPECT_EQ(t.Rig.Form->JobFileName(), "");
    // After CLOSE the panel is empty although the mark is still 1, so the panel text does not tell
    // the state of the mark here.
    EXPECT_EQ(t.Status4(), "");
}

TEST(JobEditor, SavedJobReloadsLineForLine)
{
    TJobRig t;
    t.Type("* two\ntit rep1; sim mod=rm\n\n  run");
    t.Prompts().FileAnswers = {t.Path("a.job")};
    t.Click("SAVEJobBut");
    // Every editor line gets CR LF, the last one included. The empty third line becomes a bare CR
    // LF, and the leading blanks of the fourth are kept.
    EXPECT_EQ(FileBytes(t.Path("a.job")), "* two\r\ntit rep1; sim mod=rm\r\n\r\n  run\r\n");
    EXPECT_EQ(t.Mark(), 0);
    EXPECT_EQ(t.Rig.Form->JobFileName(), t.Path("a.job"));
    EXPECT_EQ(t.Status4(), t.Path("a.job"));
    ASSERT_EQ(t.Prompts().FileDialogs.size(), 1u);
    EXPECT_EQ(t.Prompts().FileDialogs[0].Title, "Save syntax...");
    EXPECT_EQ(t.Prompts().FileDialogs[0].Filter, "Syntax Job file (*.job)|*.job");
    EXPECT_EQ(t.Prompts().FileDialogs[0].DefaultExt, "job");
    EXPECT_TRUE(t.Prompts().FileDialogs[0].OverwritePrompt);  // an existing file is not overwritten unasked

    // A second SAVE writes to the same file without a dialog.
    t.Type("end");
    t.Click("SAVEJobBut");
    EXPECT_EQ(FileBytes(t.Path("a.job")), "end\r\n");
    EXPECT_EQ(t.Prompts().FileDialogs.size(), 1u);

    t.Type("* two\ntit rep1; sim mod=rm\n\n  run");
    // Saving sets the mark back to 0, so the CLOSE that follows empties the editor without a
    // question and the text checked after LOAD can only come from the file.
    t.Click("SAVEJobBut");
    t.Click("CloseJobBut");
    t.Prompts().FileAnswers = {t.Path("a.job")};
    t.Click("OpenJOBBut");
    EXPECT_EQ(t.Text(), "* two\ntit rep1; sim mod=rm\n\n  run");
    EXPECT_EQ(t.Prompts().FileDialogs.back().Title, "Read Syntax Job...");
    EXPECT_EQ(t.Prompts().FileDialogs.back().Filter, "Syntax Job file (*.job)|*.job|All files (*.*)|*.*");
    EXPECT_EQ(t.Rig.Form->JobFileName(), t.Path("a.job"));
    EXPECT_EQ(t.Status4(), t.Path("a.job"));
    const std::vector<std::string> history = t.Rig.Form->HistoryEntries();
    EXPECT_NE(std::find(history.begin(), history.end(), t.Path("a.job")), history.end());
}

TEST(JobEditor, LoadReadsEveryKindOfLineEnd)
{
    TJobRig t;
    const std::string file = t.JobFile("b.job", "a\rb\nc\r\nd\r\n");
    t.Prompts().FileAnswers = {file};
    t.Click("OpenJOBBut");
    // One lone CR, one lone LF and two CR LF pairs give four lines: a pair counts as one break,
    // and the break at the end of the file adds no empty fifth line.
    EXPECT_EQ(t.Text(), "a\nb\nc\nd");
}

TEST(JobEditor, LoadAfterADeclinedCloseKeepsTheFormerJobFile)
{
    TJobRig t;
    const std::string first = t.JobFile("first.job", "tit one;\r\n");
    const std::string second = t.JobFile("second.job", "tit two;\r\n");
    t.Prompts().FileAnswers = {first};
    t.Click("OpenJOBBut");
    t.Type("tit edited;");
    // LOAD puts the CLOSE question first when the text is modified. "No" does not cancel the load:
    // the old text stays and the lines of the second file are added below it.
    t.Prompts().YesNoAnswers = {false};
    t.Prompts().FileAnswers = {second};
    t.Click("OpenJOBBut");
    EXPECT_EQ(t.Text(), "tit edited;\ntit two;");
    EXPECT_EQ(t.Rig.Form->JobFileName(), first);
    // SAVE writes the merged text to the former file, never over the one just loaded.
    t.Click("SAVEJobBut");
    EXPECT_EQ(FileBytes(second), "tit two;\r\n");
    EXPECT_EQ(FileBytes(first), "tit edited;\r\ntit two;\r\n");
}

TEST(JobEditor, LoadOfAMissingFileSaysSo)
{
    TJobRig t;
    t.Prompts().FileAnswers = {t.Path("none.job")};
    t.Click("OpenJOBBut");
    EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{"Error opening " + t.Path("none.job")});
    // The chosen name is not taken over when the file cannot be opened, so a later SAVE has no
    // wrong target.
    EXPECT_EQ(t.Rig.Form->JobFileName(), "");
}

TEST(JobEditor, SaveOfAnEmptyEditorAsksFirst)
{
    TJobRig t;
    t.Prompts().YesNoAnswers = {false};
    t.Click("SAVEJobBut");
    t.Prompts().YesNoAnswers = {false};
    t.Click("savejobasbut");
    // The two buttons word the question differently, and with no job file yet the one from SAVE
    // ends in "to ?". Declining stops either button before its file dialog opens.
    EXPECT_EQ(t.Prompts().Questions,
              (std::vector<std::string>{"Editor is empty - save anyway to ?", "Editor is empty - save anyway?"}));
    EXPECT_TRUE(t.Prompts().FileDialogs.empty());
}

TEST(JobEditor, FailedSavesReportAndChangeNothingElse)
{
    TJobRig t;
    t.Type("run");
    {
        // The fault lasts only as long as this block, so the second block sets its own fault for
        // its own file name.
        const TInjectedWriteFault fault(TWriteStep::Write, "c.job");
        t.Prompts().FileAnswers = {t.Path("c.job")};
        t.Click("savejobasbut");
    }
    EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{"An error occured saving the job to " + t.Path("c.job")});
    EXPECT_EQ(t.Rig.Form->JobFileName(), "");
    // The mark must survive a failed save, or CLOSE would drop the unsaved text without asking.
    EXPECT_EQ(t.Mark(), 1);
    const std::vector<std::string> history = t.Rig.Form->HistoryEntries();
    EXPECT_EQ(std::find(history.begin(), history.end(), t.Path("c.job")), history.end());
    // No file is left behind, not even a partly written one.
    EXPECT_TRUE(t.Entries() == std::vector<std::string>{});
    {
        const TInjectedWriteFault fault(TWriteStep::Write, "d.job");
        t.Prompts().FileAnswers = {t.Path("d.job")};
        // With no job file name set, SAVE opens the dialog too, so the same failure is reached
        // through the other button.
        t.Click("SAVEJobBut");
    }
    EXPECT_EQ(t.Prompts().Messages.back(), "An error occured saving the job to " + t.Path("d.job"));
    EXPECT_EQ(t.Mark(), 1);
}

TEST(JobEditor, SaveAsProposesTheLastNameAsJobAndRecordsTheFile)
{
    TJobRig t;
    t.Type("run");
    // The dialog still holds a name from another kind of file. The proposal keeps its path and
    // base name and changes only the extension: listing.lst becomes listing.job.
    t.Rig.Form->SaveDlg.FileName = t.Path("listing.lst");
    t.Prompts().FileAnswers = {t.Path("e.job")};
    t.Click("savejobasbut");
    EXPECT_EQ(t.Prompts().FileDialogs[0].FileName, t.Path("listing.job"));
    EXPECT_TRUE(t.Prompts().FileDialogs[0].OverwritePrompt);
    EXPECT_EQ(FileBytes(t.Path("e.job")), "run\r\n");
    EXPECT_EQ(t.Rig.Form->JobFileName(), t.Path("e.job"));
    EXPECT_EQ(t.Mark(), 0);
    const std::vector<std::string> history = t.Rig.Form->HistoryEntries();
    EXPECT_NE(std::find(history.begin(), history.end(), t.Path("e.job")), history.end());
    // Cancelled: nothing changes.
    t.Type("end");
    // An empty optional stands for a cancelled dialog. The mark of 1 checked below comes from the
    // typing just before and must not be cleared.
    t.Prompts().FileAnswers = {std::nullopt};
    t.Click("savejobasbut");
    EXPECT_EQ(t.Rig.Form->JobFileName(), t.Path("e.job"));
    EXPECT_EQ(t.Mark(), 1);
}

TEST(JobEditor, FontStaysBetweenSixAndTwentySixPoints)
{
    TJobRig t;
    // The range from 6 to 26 spans 20 points, so 40 clicks of one point pass the limit from any
    // start within it, and the surplus clicks must have no effect.
    for (int i = 0; i < 40; ++i) t.Click("incjobfont");
    EXPECT_EQ(t.Editor()->font().pointSize(), 26);
    EXPECT_EQ(t.Controls().As<QLabel>("jobfont")->text().toStdString(), "26");
    for (int i = 0; i < 40; ++i) t.Click("decjobfont");
    EXPECT_EQ(t.Editor()->font().pointSize(), 6);
    EXPECT_EQ(t.Controls().As<QLabel>("jobfont")->text().toStdString(), "6");
    t.Controls().As<QCheckBox>("jobbold")->setChecked(true);
    EXPECT_TRUE(t.Editor()->font().bold());
    EXPECT_TRUE(t.Controls().As<QLabel>("jobfont")->font().bold());
}

TEST(JobEditor, ReplaceCountsAndNeedsBothTexts)
{
    TJobRig t;
    t.Type("nobs=0100 gen\nnobs=0100 run");
    t.Click("syn_repl_but");
    EXPECT_TRUE(IsShown(t.Controls().Widget("syn_repl_panel")));
    // Neither text is filled in at this click, and only the old one at the next. Both get the same
    // message and replace nothing.
    t.Click("Button13");
    t.Controls().As<QLineEdit>("oldtext")->setText("0100");
    t.Click("Button13");
    EXPECT_EQ(t.Prompts().Messages,
              (std::vector<std::string>{"Please enter text to replace", "Please enter text to replace"}));
    // Typing has already set the mark to 1. Without this reset the later check would pass even if
    // replacing failed to mark the job.
    SetTag(t.Editor(), 0);
    t.Controls().As<QLineEdit>("newtext")->setText("0500");
    t.Click("Button13");
    EXPECT_EQ(t.Prompts().Messages.back(), "2 replacements.");
    EXPECT_EQ(t.Text(), "nobs=0500 gen\nnobs=0500 run");
    EXPECT_EQ(t.Mark(), 1);
    EXPECT_FALSE(IsShown(t.Controls().Widget("syn_repl_panel")));
}

TEST(JobEditor, HelpAppendsTheReferenceEachTime)
{
    TJobRig t;
    t.Type("run");
    t.Click("SyntaxHelp");
    t.Click("SyntaxHelp");
    const std::vector<std::string> reference = JobCommandReference();
    const std::vector<std::string> lines = t.MemoLines("job");
    // One line of "run" and two full copies of the reference: the second copy starts at index 1 +
    // reference.size(), so HELP neither clears the text nor skips a repeated request.
    ASSERT_EQ(lines.size(), 1 + 2 * reference.size());
    EXPECT_EQ(lines[1], reference[0]);
    EXPECT_EQ(lines[1 + reference.size()], reference[0]);
    EXPECT_EQ(lines.back(), reference.back());
}

TEST(ExamplePanel, SyngenWritesOnlyAKnownExample)
{
    TJobRig t;
    t.Type("keep");
    t.Click("syngenbut");  // before SET: no entries, no selection
    EXPECT_EQ(t.Prompts().Messages.back(), "Unknown example number: -1");
    EXPECT_EQ(t.Text(), "keep");
    t.Click("Button5");
    EXPECT_EQ(ItemsOf(t.Controls().As<QComboBox>("examplenum")), ExampleJobNames());
    // The list is filled now but no example is chosen yet, so the message differs from the one for
    // an empty list, whose index is -1.
    t.Click("syngenbut");
    EXPECT_EQ(t.Prompts().Messages.back(), "Please select an example...");
    EXPECT_EQ(t.Text(), "keep");
    SelectItem(t.Controls().As<QComboBox>("examplenum"), 3);
    t.Click("syngenbut");
    // The list index serves as the example number. The former text "keep" is gone because
    // clearfirst is still on; once it is off, the next example is added below, so the line counts
    // add up.
    EXPECT_EQ(t.MemoLines("job"), ExampleJob(3));
    t.Controls().As<QCheckBox>("clearfirst")->setChecked(false);
    SelectItem(t.Controls().As<QComboBox>("examplenum"), 1);
    t.Click("syngenbut");
    EXPECT_EQ(t.MemoLines("job").size(), ExampleJob(3).size() + ExampleJob(1).size());
}

TEST(SyntaxBuilderButton, WritesTheRecordsSourceItemsAndWeight)
{
    TJobRig t;
    // The data set of a text file previewed by its full path.
    const std::string file = t.JobFile("x.dat", "1 0\r\n");
    ASSERT_TRUE(t.Rig.Form->LoadDataFile(file, 2, false));
    ASSERT_EQ(AnalysisData.DataSource, 2);
    AnalysisData.ItemCount = 2;
    // Item names count from 1; index 0 is not used for an item.
    AnalysisData.ItemNames[1] = "a";
    AnalysisData.ItemNames[2] = "b";
    auto* weight = t.Controls().As<QComboBox>("wghtvarbox");
    weight->addItem("wt (weight)");
    SelectItem(weight, 1);
    t.Click("buildbut");
    const std::vector<std::string> lines = t.MemoLines("job");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "  OPEN ASCII=" + file + ";");
    // Only the name before the blank of "wt (weight)" goes into the job.
    EXPECT_EQ(lines[3], "  WEIGHT=wt;");
    EXPECT_EQ(lines[5], "  RASCH VARIABLES=a, b, ;");
    EXPECT_EQ(lines[6], "  EST=RM RUN");
    AnalysisData.ItemCount = 0;
    AnalysisData.DataSource = 0;
    AnalysisData.DataFileName.clear();
}

TEST(SyntaxBuilderButton, WritesTheModelsChosenOnTheirPages)
{
    TJobRig t;
    ShowWithPage(*t.Rig.Form, {"RM_MOD_View", "MOD_RM_Page"});
    QTest::mouseClick(t.Controls().Widget("opt_rm"), Qt::LeftButton);
    ShowPage(t.Controls().Widget("MOD_LCA_Page"));
    QTest::mouseClick(t.Controls().Widget("opt_lca"), Qt::LeftButton);
    QTest::mouseClick(t.Controls().Widget("opt_lca_lo_inc"), Qt::LeftButton);
    QTest::mouseClick(t.Controls().Widget("buildbut"), Qt::LeftButton);
    ASSERT_FALSE(t.MemoLines("job").empty());
    // RM was clicked first but does not appear: the model clicked last replaces it, and its class
    // bounds are written with it.
    EXPECT_EQ(t.MemoLines("job").back(), "  EST=LCA MINCL=2 MAXCL=3 RUN");
}

TEST(GoButton, RunsTheEditorsJobThroughTheWindow)
{
    TJobRig t;
    t.Click("Go_But");
    EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{"No lines found."});
    t.Type("tit Rep1; logmc=on\nsim mod=rm nitems=07 max=2 equi\nbeep");
    t.Click("Go_But");
    // The job is run in lower case, so the typed "Rep1" arrives as "rep1", in the record, the
    // title box and the log alike.
    EXPECT_EQ(AnalysisData.Title, "rep1");
    EXPECT_EQ(t.Controls().As<QLineEdit>("titlebox")->text().toStdString(), "rep1");
    EXPECT_TRUE(LogMcRows);
    EXPECT_EQ(Tag(t.Controls().Widget("SIMPages")), 1);
    // "07" is read as a number, so the box shows 7 without the zero.
    EXPECT_EQ(t.Controls().As<QComboBox>("SimAnz")->currentText().toStdString(), "7");
    EXPECT_EQ(t.Controls().As<QComboBox>("simtyp")->currentIndex(), 1);
    EXPECT_EQ(t.Rig.Beeper.Beeps, 1);
    EXPECT_FALSE(t.Rig.Form->ProgressPanel()->isVisibleTo(t.Rig.Form.get()));
    const std::vector<std::string> log = t.MemoLines("log");
    // The entries are addressed from the end of the log, and with fewer than seven lines the
    // unsigned subtraction below would wrap round.
    ASSERT_GE(log.size(), 7u);
    EXPECT_EQ(log[log.size() - 7], "[24-03-05 14:07:09|00000] Kastelvorn - Batch Job " + AnalysisData.DataFileName);
    EXPECT_EQ(log[log.size() - 6], "[24-03-05 14:07:09|    1] tit rep1; logmc=on");
    // Searching backwards from position 0 tests for a prefix, which leaves the varying duration
    // out of the comparison.
    EXPECT_EQ(log[log.size() - 3].rfind("[24-03-05 14:07:09|-----] Batch Job finished. (Duration: ", 0), 0u);
    EXPECT_EQ(t.Rig.Form->StatusText(0).rfind(" Batch Job finished. (Duration: ", 0), 0u);
}

TEST(GoButton, RefusedClassBoundsAreACountedErrorThatWritesNeitherBoxAndRunsNothing)
{
    const struct {
        const char* Typed;
        const char* Message;
    } cases[] = {
        {"x est=lca mincl=5 maxcl=x run", "No or invalid number for maximum number of classes to estimate."},
        {"x est=lca mincl=q maxcl=2 run", "No or invalid number for minimum number of classes to estimate."},
        {"x est=lca mincl=-3 maxcl=-1 run", "Minimum number of classes (-3) is below 1."},
        {"x est=lca mincl=05 maxcl=02 run", "Minimum number of classes (5) exceeds maximum number of classes (2)."},
    };
    TJobRig t;
    ShowWithPage(*t.Rig.Form, {"RM_SYN_View"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        AnalysisData.ErrorCount = 0;
        // No case asks for 2 as minimum or 4 as maximum, so writing even one bound shows. In the
        // first case a valid mincl=5 stands beside a bad maxcl, and the box must still say 2.
        t.Controls().As<QLineEdit>("opt_lca_lo")->setText(QStringLiteral("2"));
        t.Controls().As<QLineEdit>("opt_lca_hi")->setText(QStringLiteral("4"));
        t.Editor()->clear();
        t.Editor()->setFocus();
        QTest::keyClicks(t.Editor(), QString::fromLatin1(c.Typed));
        QTest::mouseClick(t.Controls().Widget("Go_But"), Qt::LeftButton);
        const std::vector<std::string> log = t.MemoLines("log");
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string(" *** SYNTAX ERROR in job line 1: (LCA) ") + c.Message), 1);
        EXPECT_EQ(AnalysisData.ErrorCount, 1);
        EXPECT_EQ(TextOf(t.Controls(), "opt_lca_lo"), "2");
        EXPECT_EQ(TextOf(t.Controls(), "opt_lca_hi"), "4");
        EXPECT_EQ(t.MemoLines("lst"), std::vector<std::string>{});
        // The next case counts its message in the whole log, so it has to start from an empty one.
        t.Controls().As<QPlainTextEdit>("log")->clear();
    }
    EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{});
    AnalysisData.ErrorCount = 0;
}

TEST(GoButton, SavDatSaysARefusedVariableNameInTheLogNotInABox)
{
    TJobRig t;
    t.SetGrid("DATAGrid", {{"ID", "i1", "2nd"}, {"1", "0", "1"}});
    t.Type("tit names;\nsav=dat");
    t.Click("Go_But");
    EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{});
    const std::vector<std::string> log = t.MemoLines("log");
    // The number in the message counts all columns, ID included, so "2nd" is number 3.
    const auto at = std::find(log.begin(), log.end(), "ERROR: Invalid variable name: 2nd (var. no. 3)");
    ASSERT_NE(at, log.end());
    ASSERT_NE(at + 1, log.end());
    EXPECT_EQ(at[1], ">>> Error autosaving ./autosave/simnames.sav");
    EXPECT_EQ(AnalysisData.ErrorCount, 1);
    // The text file is written before or despite the refusal, while no .sav file remains. The two
    // log lines count as one error.
    EXPECT_EQ(t.Entries("autosave"), std::vector<std::string>{"simnames.dat"});
    AnalysisData.ErrorCount = 0;
}

TEST(GoButton, AJobProcessingEventsRefusesASecondGoAndKeepsItsLines)
{
    TJobRig t;
    t.Type("tit a;\ntit b;");
    std::string refusal, runRefusal;
    // The timer can fire only once events are processed, which happens inside the GO click below,
    // so this code runs in the middle of the job. The captured locals are still alive then.
    QTimer::singleShot(0, t.Rig.Form.get(), [&] {
        t.Click("Go_But");
        refusal = t.Rig.Form->StatusText(0);
        // Clears the first refusal, so that the same text read after RunButClick must have been
        // set by that call.
        t.Rig.Form->SetStatusText(0, "");
        t.Rig.Form->RunButClick(t.Controls().Widget("RunBut"));
        runRefusal = t.Rig.Form->StatusText(0);
        t.Editor()->clear();  // the job goes on with the lines it had when it started
    });
    t.Click("Go_But");
    EXPECT_EQ(refusal, "  Busy: wait until the current run or job has ended.");
    EXPECT_EQ(runRefusal, refusal);
    EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{});
    // The title of the second line shows that the job ran to its end although the editor was
    // emptied on the way.
    EXPECT_EQ(AnalysisData.Title, "b");
    EXPECT_EQ(t.Rig.Form->StatusText(0).rfind(" Batch Job finished.", 0), 0u);
}

}  // namespace
}  // namespace kv::test
