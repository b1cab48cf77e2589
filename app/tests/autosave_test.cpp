// Autosave and shutdown: the files of the set under each base name, what a failed file does, and
// when Exit and the close of the window end the program.
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "../../data/tests/spss_test_support.h"
#include "kv_file.h"
#include "kv_random.h"
#include "output_test_support.h"
#include "rm_format.h"

namespace kv::test {
namespace {

// The tests take this as the base name of an autosave set, so the expected names hold only as long
// as the rig's clock stands still at this moment.
const char* const Stamped = "rm240305140709";  // the test clock's moment

// Sorted because the result is compared with Entries(), element by element, while the suffixes may
// be passed in whatever order reads best. The sort goes by character code: ".dat" comes before
// "_job.txt", and that before "dis1.txt".
std::vector<std::string> WithBase(const std::string& base, std::initializer_list<const char*> suffixes)
{
    std::vector<std::string> names;
    for (const char* s : suffixes) names.push_back(base + s);
    std::sort(names.begin(), names.end());
    return names;
}

// Every pane gets content, also those a case expects no file for. A missing file is then due to
// the marks or the data source and not to an empty pane. The log gets exactly two lines, which the
// test of a failed file counts on.
void FillMemos(TOutputRig& t)
{
    // The text has a line break inside but none at its end, so the expected "job 1\r\n2\r\n" also
    // shows that the last line is closed when it is written.
    for (const char* memo : {"lst", "log", "job", "pat", "det1sam", "det2sam"}) t.SetMemo(memo, std::string(memo) + " 1\r\n2");
    for (const char* grid : {"det1sum", "det1dis", "det2sum", "det2dis"}) t.SetGrid(grid, {{"v", "w"}, {"1", "2"}});
    t.SetGrid("DATAGrid", {{"ID", "i1", "i2"}, {"1", "0", "1"}, {"2", "1", "1"}});
}

TEST(AutoSave, TheSetFollowsTheResultsMarksAndTheDataSource)
{
    struct TCase {
        bool Marked;
        std::int32_t Source;
        std::vector<std::string> Files;
    };
    const std::string b = Stamped;
    // Sources 30 and 31 stand on either side of the limit: only above 30 do .dat and .sav join the
    // set, with no underscore after the base. Marks add nine files whatever the source is. There
    // is no sum1.sav among them: sum1 comes as text only, while sum2, dis1 and dis2 come as both.
    const TCase cases[] = {
        {false, 0, WithBase(b, {"_lst.txt", "_log.txt", "_job.txt", "_pat.txt"})},
        {false, 2, WithBase(b, {"_lst.txt", "_log.txt", "_job.txt", "_pat.txt"})},
        {false, 30, WithBase(b, {"_lst.txt", "_log.txt", "_job.txt", "_pat.txt"})},
        {false, 31, WithBase(b, {"_lst.txt", "_log.txt", "_job.txt", "_pat.txt", ".dat", ".sav"})},
        {true, 1, WithBase(b, {"_lst.txt", "_log.txt", "_job.txt", "_pat.txt", "sam2.txt", "sum2.txt", "sum2.sav",
                               "dis2.txt", "dis2.sav", "sam1.txt", "sum1.txt", "dis1.txt", "dis1.sav"})},
        {true, 32, WithBase(b, {"_lst.txt", "_log.txt", "_job.txt", "_pat.txt", "sam2.txt", "sum2.txt", "sum2.sav",
                                "dis2.txt", "dis2.sav", "sam1.txt", "sum1.txt", "dis1.txt", "dis1.sav", ".dat",
                                ".sav"})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Source) + (c.Marked ? " marked" : ""));
        TOutputRig t;
        FillMemos(t);
        for (const char* pane : {"det1sam", "det1sum", "det1dis", "det2sam", "det2sum", "det2dis"})
            SetTag(t.Controls().Widget(pane), c.Marked ? 1 : 0);
        // The record is global and outlives the rig. It is put back to 0 after the loop, or later
        // tests would find .dat and .sav files in sets where they expect none.
        AnalysisData.DataSource = c.Source;
        // The first argument is the quiet flag. With the other two true, the .dat text below has
        // the header row and the ID column; the next test passes false for both and gets neither.
        EXPECT_TRUE(t.Rig.Form->AutoSaveAll(false, true, true));
        EXPECT_EQ(t.Entries(), std::vector<std::string>{"autosave"});
        EXPECT_EQ(t.Entries("autosave"), c.Files);
        EXPECT_TRUE(t.Prompts().Messages.empty());
        const std::string base = t.Path("autosave/" + b);
        EXPECT_EQ(FileBytes(base + "_job.txt"), "job 1\r\n2\r\n");
        if (c.Marked) {
            // A grid row is written with one blank before its first cell and one after each cell,
            // so {"v", "w"} becomes " v w ".
            EXPECT_EQ(FileBytes(base + "sum1.txt"), " v w \r\n 1 2 \r\n");
        }
        if (c.Source > 30) {
            EXPECT_EQ(FileBytes(base + ".dat"), " ID i1 i2 \r\n 1 0 1 \r\n 2 1 1 \r\n");
        }
    }
    AnalysisData.DataSource = 0;
}

TEST(AutoSave, TheDataGridTextFollowsTheCallersChoiceAndItsSpssFileHoldsTheCases)
{
    KV_REQUIRE_PSPP();
    TOutputRig t;
    FillMemos(t);
    AnalysisData.DataSource = 31;
    EXPECT_TRUE(t.Rig.Form->AutoSaveAll(true, false, false));
    const std::string base = t.Path("autosave/" + std::string(Stamped));
    // The same grid as in the test before, without the names in row 0 and without the ID column:
    // {"1", "0", "1"} leaves " 0 1 ".
    EXPECT_EQ(FileBytes(base + ".dat"), " 0 1 \r\n 1 1 \r\n");
    spsstest::TempDir scratch;
    const spsstest::TPsppCases read = spsstest::PsppCases(scratch, base + ".sav");
    // The two false arguments bear on the text only. The .sav file still holds ID as its first
    // variable, and the variable names.
    EXPECT_EQ(read.Rows, (std::vector<std::vector<std::string>>{{"ID", "i1", "i2"}, {"1", "0", "1"}, {"2", "1", "1"}}));
    AnalysisData.DataSource = 0;
}

// Only the lst memo is filled, so each set is a single file and the directory listing shows the
// numbering directly. Loud and quiet sets share the count: the first call is loud, the next two
// are quiet and get _2 and _3.
TEST(AutoSave, ASecondSetOfTheSameSecondGetsTheNextNumberButTheProjectNameOverwrites)
{
    TOutputRig t;
    t.SetMemo("lst", "one");
    EXPECT_TRUE(t.Rig.Form->AutoSaveAll(false, true, true));
    t.SetMemo("lst", "two");
    EXPECT_TRUE(t.Rig.Form->AutoSaveAll(true, true, true));
    t.SetMemo("lst", "three");
    EXPECT_TRUE(t.Rig.Form->AutoSaveAll(true, true, true));
    const std::string b = Stamped;
    EXPECT_EQ(t.Entries("autosave"), (std::vector<std::string>{b + "_2_lst.txt", b + "_3_lst.txt", b + "_lst.txt"}));
    // The first set must still say "one": later sets go beside it and never into it.
    EXPECT_EQ(FileBytes(t.Path("autosave/" + b + "_lst.txt")), "one\r\n");
    EXPECT_EQ(FileBytes(t.Path("autosave/" + b + "_3_lst.txt")), "three\r\n");

    // The project name: files in the current folder, no autosave folder, the same names again.
    TOutputRig p;
    p.Controls().As<QCheckBox>("useprojname")->setChecked(true);
    p.Controls().As<QLineEdit>("ProjNameBox")->setText("study");
    // Two saves with different lst texts: exactly two names afterwards show that nothing is
    // numbered here, and "second" shows that the later text won.
    for (const char* text : {"first", "second"}) {
        p.SetMemo("lst", text);
        p.SetMemo("pat", "p");
        EXPECT_TRUE(p.Rig.Form->AutoSaveAll(false, true, true));
    }
    EXPECT_EQ(p.Entries(), (std::vector<std::string>{"study_lst.txt", "study_pat.txt"}));
    EXPECT_EQ(FileBytes(p.Path("study_lst.txt")), "second\r\n");
}

TEST(AutoSave, EmptyMemosGiveNoFileAndNoFailure)
{
    TOutputRig t;
    t.SetMemo("log", "only the log");
    EXPECT_TRUE(t.Rig.Form->AutoSaveAll(false, true, true));
    EXPECT_EQ(t.Entries("autosave"), std::vector<std::string>{std::string(Stamped) + "_log.txt"});
}

// Without the folder no file of the set can be written, so this failure is a message box in both
// modes. That differs from a single failed file, which a quiet call reports in the log.
TEST(AutoSave, AFileNamedAutosaveStopsEverythingEvenWhenQuiet)
{
    for (const bool quiet : {false, true}) {
        TOutputRig t;
        FillMemos(t);
        ASSERT_TRUE(WriteFileWhole(t.Path("autosave"), "a file"));
        EXPECT_FALSE(t.Rig.Form->AutoSaveAll(quiet, true, true));
        EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{"Error generating subdirectory \"autosave\""});
        EXPECT_EQ(t.Entries(), std::vector<std::string>{"autosave"});
        EXPECT_EQ(FileBytes(t.Path("autosave")), "a file");
    }
}

TEST(AutoSave, AFailedFileIsSaidAndTheOthersAreStillWritten)
{
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "loud");
        TOutputRig t;
        FillMemos(t);
        // The fault hits only the file with this name part, at the sync step, when its bytes have
        // already been written. It lasts as long as the object, here to the end of the loop pass.
        const TInjectedWriteFault fault(TWriteStep::Sync, "_log.txt", EIO);
        EXPECT_FALSE(t.Rig.Form->AutoSaveAll(quiet, true, true));
        const std::string failed = "./autosave/" + std::string(Stamped) + "_log.txt";
        if (quiet) {
            EXPECT_TRUE(t.Prompts().Messages.empty());
            // The line goes into the log memo, the very pane whose file failed, so it can be seen
            // in the window but not in the set.
            EXPECT_EQ(t.MemoLines("log").back(), ">>> Error autosaving " + failed);
        } else {
            EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{"Error autosaving " + failed});
            EXPECT_EQ(t.MemoLines("log").size(), 2u);
        }
        // The full listing is compared, so a leftover temporary file or a half-written log would
        // fail the test as well.
        EXPECT_EQ(t.Entries("autosave"), WithBase(Stamped, {"_lst.txt", "_job.txt", "_pat.txt"}));
    }
}

// A column name that no .sav file may hold: a box when loud; a quiet set (the job's "sav=all")
// says it as a counted error line in the log instead and goes on with the other files.
TEST(AutoSave, ARefusedVariableNameIsABoxWhenLoudAndACountedLogLineWhenQuiet)
{
    // The name is refused for its leading digit. The number counts the grid's columns from 1 with
    // ID included, so "2nd" in {"ID", "i1", "2nd"} is no. 3.
    const std::string refusal = "ERROR: Invalid variable name: 2nd (var. no. 3)";
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "loud");
        TOutputRig t;
        // The count is global and the checks below want exactly 1 or 0, so each pass has to start
        // from zero.
        AnalysisData.ErrorCount = 0;
        t.SetGrid("DATAGrid", {{"ID", "i1", "2nd"}, {"1", "0", "1"}});
        AnalysisData.DataSource = 31;
        EXPECT_FALSE(t.Rig.Form->AutoSaveAll(quiet, true, true));
        const std::string failed = "Error autosaving ./autosave/" + std::string(Stamped) + ".sav";
        const std::vector<std::string> log = t.MemoLines("log");
        if (quiet) {
            EXPECT_TRUE(t.Prompts().Messages.empty());
            EXPECT_EQ(log, (std::vector<std::string>{refusal, ">>> " + failed}));
            EXPECT_EQ(AnalysisData.ErrorCount, 1);
        } else {
            EXPECT_EQ(t.Prompts().Messages, (std::vector<std::string>{refusal, failed}));
            EXPECT_EQ(AnalysisData.ErrorCount, 0);
        }
        // The .dat file is there although the .sav was refused. No _log.txt is expected in the
        // quiet case either, although the log then holds two lines: the memo is still empty when
        // its turn in the set comes.
        EXPECT_EQ(t.Entries("autosave"), WithBase(Stamped, {".dat"}));
    }
    AnalysisData.DataSource = 0;
    AnalysisData.ErrorCount = 0;
}

// Under the project name a set replaces the previous one file by file: a file that cannot be
// written (a write error, a folder of its name) leaves what stood there and no temporary file.
TEST(AutoSave, AFailedFileOfAProjectSetKeepsWhatStoodThere)
{
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder of its name" : "a write error");
        TOutputRig t;
        t.Controls().As<QCheckBox>("useprojname")->setChecked(true);
        t.Controls().As<QLineEdit>("ProjNameBox")->setText("study");
        t.SetMemo("lst", "old list");
        t.SetMemo("log", "old log");
        // This first set must succeed, because its files are what the failing second set has to
        // leave in place.
        ASSERT_TRUE(t.Rig.Form->AutoSaveAll(false, true, true));
        if (folder) {
            ASSERT_TRUE(QDir(t.Dir.path()).remove("study_log.txt"));
            ASSERT_TRUE(QDir(t.Dir.path()).mkdir("study_log.txt"));
        }
        t.SetMemo("lst", "new list");
        t.SetMemo("log", "new log");
        {
            // In the folder case the pattern matches no file of the set, so the folder alone
            // causes the failure. The inner block ends the fault before the files are looked at.
            const TInjectedWriteFault fault(TWriteStep::Write, folder ? "no such file" : "_log.txt", EIO);
            EXPECT_FALSE(t.Rig.Form->AutoSaveAll(false, true, true));
        }
        EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{"Error autosaving study_log.txt"});
        EXPECT_EQ(t.Entries(), (std::vector<std::string>{"study_log.txt", "study_lst.txt"}));
        EXPECT_EQ(FileBytes(t.Path("study_lst.txt")), "new list\r\n");
        if (folder) {
            EXPECT_TRUE(QFileInfo(QString::fromStdString(t.Path("study_log.txt"))).isDir());
        } else {
            EXPECT_EQ(FileBytes(t.Path("study_log.txt")), "old log\r\n");
        }
    }
}

// The result panes are filled but not marked and the data source is 0, so the button saves the
// four memos alone.
TEST(AutoSave, SaveAllWritesTheSetLoudly)
{
    TOutputRig t;
    FillMemos(t);
    t.Click("SaveAllBut");
    EXPECT_EQ(t.Entries("autosave"), WithBase(Stamped, {"_lst.txt", "_log.txt", "_job.txt", "_pat.txt"}));
}

// ---- after a real run ---------------------------------------------------------------------------

std::string JoinCrLf(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// QUICKSIM, RUN and SAVE ALL as a user presses them: the set holds the panes the run wrote, line
// for line, and the simulated cases, as text and as a .sav file that PSPP reads back.
TEST(AutoSave, AfterARunOnSimulatedDataTheSetHoldsThePanesAndTheCases)
{
    // The generator is shared by the whole process: its seed is kept here and put back at the end,
    // and the fixed seed in between gives the same simulated cases each time.
    const std::uint32_t seed = GetRandSeed();
    TOutputRig t;
    ClearAnalysisResults(AnalysisData);
    SetRandSeed(20240305);
    t.Controls().As<QComboBox>("SimAnz")->setEditText("6");
    t.Controls().As<QComboBox>("SimObs")->setEditText("200");
    t.Click("quicksimbut");
    t.Click("RunBut");
    t.Click("SaveAllBut");
    EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{});
    ASSERT_TRUE(AnalysisData.CmlOk[0]);

    const std::string b = Stamped;
    // The job and pat memos are empty and so give no file. The .dat and .sav files are there
    // because the cases were simulated, which a set treats as a source above 30.
    EXPECT_EQ(t.Entries("autosave"), WithBase(b, {"_lst.txt", "_log.txt", ".dat", ".sav"}));
    const std::string base = t.Path("autosave/" + b);
    for (const char* memo : {"lst", "log"}) {
        SCOPED_TRACE(memo);
        const std::vector<std::string> lines = t.MemoLines(memo);
        EXPECT_GT(lines.size(), 3u);
        // The memos are read after the save, so this also shows that a save without failures adds
        // no line to them.
        EXPECT_EQ(FileBytes(base + "_" + memo + ".txt"), JoinCrLf(lines));
    }

    // The cases of the grid: header and 200 rows, as text and as PSPP reads the .sav file.
    TGridQt grid(t.Controls().As<QTableWidget>("DATAGrid"));
    ASSERT_EQ(grid.RowCount(), 201);
    std::vector<std::vector<std::string>> cells(grid.RowCount());
    // Cell() takes the column first, while cells is indexed by row first.
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) cells[r].push_back(TrimBlanks(grid.Cell(c, r)));
    std::vector<std::vector<std::string>> written;
    for (const std::string& line : SplitCrLf(FileBytes(base + ".dat"))) written.push_back(Words(line));
    EXPECT_EQ(written, cells);

    KV_REQUIRE_PSPP();
    spsstest::TempDir scratch;
    const spsstest::TPsppCases sav = spsstest::PsppCases(scratch, base + ".sav");
    ASSERT_EQ(sav.Rows.size(), cells.size());
    EXPECT_EQ(sav.Rows[0], cells[0]);
    // Row 0 holds names and is compared as text. The cases are compared as numbers, since PSPP may
    // print the same value in another form than the grid, such as 1.00 for 1.
    for (std::size_t r = 1; r < cells.size(); ++r) {
        ASSERT_EQ(sav.Rows[r].size(), cells[r].size()) << r;
        for (std::size_t c = 0; c < cells[r].size(); ++c)
            EXPECT_EQ(ParseFloat(sav.Rows[r][c]), ParseFloat(cells[r][c])) << r << " " << c;
    }
    SetRandSeed(seed);
    ClearAnalysisResults(AnalysisData);
    AnalysisData.DataSource = 0;
}

// ---- ending the program -------------------------------------------------------------------------

struct TShutdownCase {
    bool Modified;
    bool Autosave;
    bool Failing;                // the autosave folder cannot be made
    std::deque<bool> Answers;    // to the questions, in order
    std::vector<std::string> Questions;
    bool Quit;
};

const char* const Unsaved = "Unsaved syntax - ignore?";
const char* const Failed = "Autosave failed - exit anyway?";

// True as an answer means go on. The question about the syntax comes first, and a no to it ends
// the matter: the last row has a failing autosave, yet only Unsaved is asked.
const TShutdownCase ShutdownCases[] = {
    {false, false, false, {}, {}, true},
    {true, false, false, {true}, {Unsaved}, true},
    {true, false, false, {false}, {Unsaved}, false},
    {false, true, false, {}, {}, true},
    {true, true, false, {true}, {Unsaved}, true},
    {true, true, false, {false}, {Unsaved}, false},
    {false, true, true, {true}, {Failed}, true},
    {false, true, true, {false}, {Failed}, false},
    {true, true, true, {true, true}, {Unsaved, Failed}, true},
    {true, true, true, {true, false}, {Unsaved, Failed}, false},
    {true, true, true, {false}, {Unsaved}, false},
};

TEST(Shutdown, ExitAndCloseAskTheSameQuestionsAndEndOnlyWhenAllowed)
{
    for (const bool viaClose : {false, true}) {
        for (const TShutdownCase& c : ShutdownCases) {
            SCOPED_TRACE(std::string(viaClose ? "close" : "exit") + (c.Modified ? " modified" : "")
                         + (c.Autosave ? " autosave" : "") + (c.Failing ? " failing" : "") + " answers "
                         + std::to_string(c.Answers.size()));
            TOutputRig t;
            t.Rig.Form->show();
            t.SetMemo("lst", "results");
            // The tag alone marks the syntax as modified. The job memo stays empty, so the set
            // saved on leaving is just _lst.txt.
            SetTag(t.Controls().Widget("job"), c.Modified ? 1 : 0);
            t.Controls().As<QCheckBox>("opt_autosave")->setChecked(c.Autosave);
            if (c.Failing) {
                ASSERT_TRUE(WriteFileWhole(t.Path("autosave"), ""));
            }
            int quits = 0;
            QObject::connect(t.Rig.Form.get(), &TMainForm::QuitRequested, [&quits] { ++quits; });
            t.Prompts().YesNoAnswers = c.Answers;
            if (viaClose)
                t.Rig.Form->close();
            else
                t.Click("ExitBut");
            EXPECT_EQ(t.Prompts().Questions, c.Questions);
            EXPECT_EQ(quits, c.Quit ? 1 : 0);
            EXPECT_EQ(t.Rig.Form->isVisible(), !c.Quit);
            // Answers.front() is reached only when Modified is true, and each such row of the
            // table has at least one answer; on an empty deque the call would be undefined. A no
            // to the unsaved syntax also means that nothing is saved.
            const bool saved = c.Autosave && !c.Failing && !(c.Modified && !c.Answers.front());
            // When the autosave fails, the entry is the plain file put there above to block the
            // folder.
            EXPECT_EQ(t.Entries(), saved || c.Failing ? std::vector<std::string>{"autosave"} : std::vector<std::string>{});
            if (saved) {
                EXPECT_EQ(t.Entries("autosave"), WithBase(Stamped, {"_lst.txt"}));
            }
            if (c.Quit) {
                // Ending asks nothing more and saves nothing more.
                const std::size_t messages = t.Prompts().Messages.size();
                t.Rig.Form->close();
                t.Click("ExitBut");
                EXPECT_EQ(t.Prompts().Questions, c.Questions);
                EXPECT_EQ(t.Prompts().Messages.size(), messages);
                if (saved) {
                    // A second save in the same second would show up here as _2_lst.txt.
                    EXPECT_EQ(t.Entries("autosave"), WithBase(Stamped, {"_lst.txt"}));
                }
            }
        }
    }
}

TEST(Shutdown, ExitAndCloseAreRefusedWhileARunProcessesEvents)
{
    TOutputRig t;
    t.Rig.Form->show();
    int quits = 0;
    QObject::connect(t.Rig.Form.get(), &TMainForm::QuitRequested, [&quits] { ++quits; });
    // Starts as true so that the test also fails if the timer's work is never run.
    bool closed = true;
    // A timer of zero fires inside ProcessPendingEvents() below, and there the window counts as
    // busy, as it does at a run's message-processing points.
    QTimer::singleShot(0, t.Rig.Form.get(), [&] {
        t.Click("ExitBut");
        closed = t.Rig.Form->close();
    });
    t.Rig.Form->ProcessPendingEvents();
    EXPECT_FALSE(closed);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(t.Rig.Form->isVisible());
    EXPECT_EQ(t.Rig.Form->StatusText(0), "  Busy: wait until the current run or job has ended.");
    // Afterwards they work again.
    t.Click("ExitBut");
    EXPECT_EQ(quits, 1);
}

// A control that has the focus gives it up while the window goes, and an editable list then takes
// its typed text as a choice: no handler of the window is reached by that, the window being half
// gone (the sanitizers see a call into it).
TEST(Shutdown, WhatTheControlsSayWhileTheWindowGoesReachesNoHandler)
{
    TWindowRig rig(0);
    rig.Form->show();
    rig.Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.Form.get()));
    // The pages are shown from the outermost to the innermost, because a control on a hidden page
    // cannot take the focus.
    for (const char* page : {"RM_DAT_View", "DAT_SIM_Page", "SIM_RM"}) ShowPage(rig.Controls().Widget(page));
    auto* size = rig.Controls().As<QComboBox>("SimObs");
    size->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), size);
    // Selecting the old text makes the typed 300 replace it instead of being added to it.
    size->lineEdit()->selectAll();
    QTest::keyClicks(size, "300");
    ASSERT_EQ(Ss(size->currentText()), "300");
    // The form is destroyed while the box has the focus and holds typed text not yet taken as a
    // choice. The prompts belong to the rig and outlive the form, so they can still be checked.
    rig.Form.reset();
    EXPECT_TRUE(rig.Prompts.Messages.empty());
}

}  // namespace
}  // namespace kv::test
