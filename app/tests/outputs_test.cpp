// The output panels: what each save command writes and records, how each reports a failed file,
// and the panel commands around them (clear, fonts, decimal commas, the Monte Carlo header).
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <cerrno>

#include "../../data/tests/spss_test_support.h"
#include "kv_file.h"
#include "output_test_support.h"

namespace kv::test {
namespace {

// Label and pattern alternate between the bars, so a filter index counts pairs from 1: index 4 is
// the PATTERN File pair.
const char* const InitialFilter =
    "SPSS Data (*.sav)|*.sav|ASCII Data (*.dat)|*.dat|SYNTAX Job (*.job)|*.job|PATTERN File (*.pat)|*.pat|"
    "All files (*.*)|*.*";

// ---- memo saves ---------------------------------------------------------------------------------

struct TMemoSave {
    // Control name of the button to click; it also names the case in a failure trace.
    const char* Button;
    const char* Memo;
    const char* Title;
    const char* Filter;
    int FilterIndex;
    const char* DefaultExt;
    bool Recorded;  // enters the file history
};

const TMemoSave MemoSaves[] = {
    {"save_output_but", "lst", "Save listing...", "Lst file (*.lst)|*.lst", 1, "lst", true},
    {"savelogbut", "log", "Save log...", "Log file (*.log)|*.log", 1, "log", true},
    {"SavePatBut", "pat", "Save response pattern...", InitialFilter, 4, "", false},
};

// Runs one table row per memo command, each in a new rig, so that the dialog count of 1 and the
// folder with a single file hold for that command alone.
TEST(OutputSaves, AMemoIsWrittenLineByLineWithCrLfUnderTheChosenName)
{
    for (const TMemoSave& c : MemoSaves) {
        SCOPED_TRACE(c.Button);
        TOutputRig t;
        // Three lines: one with blanks at its start, an empty one, and one with blanks at its end
        // and no line end. The save must keep the blanks and close the last line too, so the
        // expected bytes end in CR LF although the memo text does not.
        t.SetMemo(c.Memo, "  first 1.5\r\n\r\nlast line  ");
        const std::string file = t.Path("result.out");
        // The answer is queued before the click because the dialog opens and is answered while the
        // click runs.
        t.Prompts().FileAnswers.push_back(file);
        t.Click(c.Button);
        ASSERT_EQ(t.Prompts().FileDialogs.size(), 1u);
        const TFileDialogSettings& shown = t.Prompts().FileDialogs[0];
        EXPECT_EQ(shown.Title, c.Title);
        EXPECT_EQ(shown.Filter, c.Filter);
        EXPECT_EQ(shown.FilterIndex, c.FilterIndex);
        EXPECT_EQ(shown.DefaultExt, c.DefaultExt);
        EXPECT_EQ(FileBytes(file), "  first 1.5\r\n\r\nlast line  \r\n");
        EXPECT_EQ(t.Rig.Form->HistoryEntries(), c.Recorded ? std::vector<std::string>{file} : std::vector<std::string>{});
        EXPECT_TRUE(t.Prompts().Messages.empty());
        EXPECT_EQ(t.Entries(), std::vector<std::string>{"result.out"});
    }
}

// Follows the file name that the save dialog carries from one command to the next: the name chosen
// for the listing becomes the proposal for the log, with the extension swapped from run.lst to
// run.log.
TEST(OutputSaves, TheProposedNameTakesTheExtensionOfTheCommand)
{
    TOutputRig t;
    t.SetMemo("lst", "listing");
    t.SetMemo("log", "log");
    t.Prompts().FileAnswers.push_back(t.Path("run.lst"));
    t.Click("save_output_but");
    // The log proposes the listing's name with ".log", and saves under it when confirmed.
    t.Prompts().FileAnswers.push_back(t.Path("run.log"));
    t.Click("savelogbut");
    ASSERT_EQ(t.Prompts().FileDialogs.size(), 2u);
    // No name has been chosen yet, so the proposal is the bare extension.
    EXPECT_EQ(t.Prompts().FileDialogs[0].FileName, ".lst");
    EXPECT_EQ(t.Prompts().FileDialogs[1].FileName, t.Path("run.log"));
    // The folder entries come by name, run.log first, while the history below keeps the order of
    // saving, run.lst first.
    EXPECT_EQ(t.Entries(), (std::vector<std::string>{"run.log", "run.lst"}));
    EXPECT_EQ(t.Rig.Form->HistoryEntries(), (std::vector<std::string>{t.Path("run.lst"), t.Path("run.log")}));
    // A name whose folder has a dot keeps it.
    t.Rig.Form->SaveDlg.FileName = "/tmp/a.b/name";
    // An empty answer cancels the dialog. That is enough here, since the proposed name is recorded
    // when the dialog is shown, whatever the answer.
    t.Prompts().FileAnswers.push_back(std::nullopt);
    t.Click("save_output_but");
    // The dot in "a.b" belongs to the folder, so nothing is cut off and ".lst" is added to "name".
    EXPECT_EQ(t.Prompts().FileDialogs[2].FileName, "/tmp/a.b/name.lst");
}

TEST(OutputSaves, EmptyMemosAndCancelledDialogsWriteNothing)
{
    TOutputRig t;
    t.Click("save_output_but");
    t.Click("savelogbut");
    t.Click("SavePatBut");  // silently: no message, no dialog
    EXPECT_EQ(t.Prompts().Messages, (std::vector<std::string>{"Listing is empty.", "Log is empty."}));
    EXPECT_TRUE(t.Prompts().FileDialogs.empty());
    // With text in the memo the save gets past the empty check, so this click tests the cancelled
    // dialog instead.
    t.SetMemo("lst", "x");
    t.Prompts().FileAnswers.push_back(std::nullopt);
    t.Click("save_output_but");
    for (const char* button : {"SaveLRTBut", "SaveAICBut", "savemcgrid"}) {
        t.Prompts().FileAnswers.push_back(std::nullopt);
        t.Click(button);
    }
    EXPECT_TRUE(t.Entries().empty());
    EXPECT_TRUE(t.Rig.Form->HistoryEntries().empty());
}

// ---- grid saves ---------------------------------------------------------------------------------

TEST(OutputSaves, LrtDetailsGoToTheChosenNamePlusLr1AndTheGridsBesideIt)
{
    TOutputRig t;
    // The first inner list is row 0, the heading line of the grid. det1dis ends up in the .chi
    // file and det1sum in the .lrt file.
    t.SetGrid("det1dis", {{"c", "chi"}, {"1", "2.5"}});
    t.SetGrid("det1sum", {{"s", "lrt"}, {"1", "7"}, {"2", ""}});
    const std::string base = t.Path("boot");
    t.Prompts().FileAnswers.push_back(base);
    t.Click("SaveLRTBut");  // det1sam is empty: only the grids
    EXPECT_EQ(t.Prompts().FileDialogs[0].Title, "Save results of LRT-bootstrap...");
    EXPECT_EQ(t.Entries(), (std::vector<std::string>{"boot.lr1.chi", "boot.lr1.lrt"}));
    // A row is written as one blank, then its cells with a blank after each. The empty cell of the
    // row "2", "" therefore still leaves its blank, which gives " 2  " with two blanks at the end.
    EXPECT_EQ(FileBytes(base + ".lr1.chi"), " c chi \r\n 1 2.5 \r\n");
    EXPECT_EQ(FileBytes(base + ".lr1.lrt"), " s lrt \r\n 1 7 \r\n 2  \r\n");
    // The grid files do not enter the history; the second save below shows that the .lr1 file
    // does.
    EXPECT_TRUE(t.Rig.Form->HistoryEntries().empty());

    t.SetMemo("det1sam", "sample 1\r\nsample 2");
    // The same base name again: the two grid files are replaced and the .lr1 file joins them, so
    // the folder holds three files and not five.
    t.Prompts().FileAnswers.push_back(base);
    t.Click("SaveLRTBut");
    EXPECT_EQ(FileBytes(base + ".lr1"), "sample 1\r\nsample 2\r\n");
    EXPECT_EQ(t.Rig.Form->HistoryEntries(), std::vector<std::string>{base + ".lr1"});
    EXPECT_EQ(t.Entries(), (std::vector<std::string>{"boot.lr1", "boot.lr1.chi", "boot.lr1.lrt"}));
}

TEST(OutputSaves, AicDetailsGoToTheChosenNameDirectlyAndShowTheDialogAsLastLeft)
{
    TOutputRig t;
    // This command sets no title of its own. A title planted beforehand must therefore show up
    // unchanged in the dialog.
    t.Rig.Form->SaveDlg.Title = "as left";
    t.SetMemo("det2sam", "aic 1.5");
    t.SetGrid("det2sum", {{"a", "b"}, {"1", "2"}});
    t.SetGrid("det2dis", {{"d"}, {"3"}});
    const std::string base = t.Path("ic");
    t.Prompts().FileAnswers.push_back(base);
    t.Click("SaveAICBut");
    EXPECT_EQ(t.Prompts().FileDialogs[0].Title, "as left");
    // The extensions follow the chosen name at once: "ic" gives ic.aic, where the LRT command puts
    // .lr1 in between.
    EXPECT_EQ(t.Entries(), (std::vector<std::string>{"ic.ai1", "ic.aic", "ic.dis"}));
    EXPECT_EQ(FileBytes(base + ".ai1"), "aic 1.5\r\n");
    EXPECT_EQ(FileBytes(base + ".aic"), " a b \r\n 1 2 \r\n");
    EXPECT_EQ(FileBytes(base + ".dis"), " d \r\n 3 \r\n");
    EXPECT_TRUE(t.Rig.Form->HistoryEntries().empty());
    // The rig starts the count at 0, and a failed file of this command would raise it, so 0 means
    // that all three writes went through.
    EXPECT_EQ(AnalysisData.WarningCount, 0);
}

TEST(OutputSaves, TheMonteCarloGridAsTextWithTheChosenPartsAndAsSpssFileReadByPspp)
{
    KV_REQUIRE_PSPP();
    struct TCase {
        bool Header, Id;
        const char* Text;
    };
    // Header decides about row 0 and Id about column 0 of the text file. With Header off and Id
    // on, the line "id n p" is dropped and the rows start with 1 and 2; with the two swapped, the
    // heading stays but loses "id", and the rows start at 0.5 and 1.25.
    const TCase cases[] = {
        {false, true, " 1 0.5 12 \r\n 2 1.25 14 \r\n"},
        {true, false, " n p \r\n 0.5 12 \r\n 1.25 14 \r\n"},
        {true, true, " id n p \r\n 1 0.5 12 \r\n 2 1.25 14 \r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TOutputRig t;
        t.SetGrid("mcgrid", {{"id", "n", "p"}, {"1", "0.5", "12"}, {"2", "1.25", "14"}});
        t.Controls().As<QCheckBox>("mc_hd")->setChecked(c.Header);
        t.Controls().As<QCheckBox>("mc_id")->setChecked(c.Id);
        t.Prompts().FileAnswers.push_back(t.Path("sim"));
        t.Click("savemcgrid");
        // One chosen name, "sim", gives both files; the command adds "_mc" and the extension.
        EXPECT_EQ(t.Entries(), (std::vector<std::string>{"sim_mc.dat", "sim_mc.sav"}));
        EXPECT_EQ(FileBytes(t.Path("sim_mc.dat")), c.Text);
        spsstest::TempDir scratch;
        // The SPSS file is read back by another program rather than compared by bytes, and the
        // heading row is expected as the first entry of Rows.
        const spsstest::TPsppCases read = spsstest::PsppCases(scratch, t.Path("sim_mc.sav"));
        // Always every column, whatever the text file leaves out.
        EXPECT_EQ(read.Rows, (std::vector<std::vector<std::string>>{{"id", "n", "p"}, {"1", "0.5", "12"}, {"2", "1.25", "14"}}));
        EXPECT_EQ(AnalysisData.WarningCount, 0);
    }
}

// ---- failed files -------------------------------------------------------------------------------

// One failing file of a command: how the command says it.
struct TFailure {
    const char* Button;
    const char* Suffix;     // of the chosen name "out"
    const char* Message;    // a message box starting with this, or nullptr
    const char* LogLine;    // a log line, or nullptr
    // Whether the failure raises AnalysisData.WarningCount. The AIC and Monte Carlo files do; the
    // memo saves and the LRT files do not.
    bool Counted;
};

// One command can report in two ways: SaveLRTBut shows a box for .lr1 but logs its two grids. The
// .ai1 and .aic files share one log line, so the suffix in the trace is what tells those two cases
// apart.
const TFailure Failures[] = {
    {"save_output_but", "", "An error occured saving ", nullptr, false},
    {"savelogbut", "", "An error occured saving ", nullptr, false},
    {"SavePatBut", "", "Cannot create file \"", nullptr, false},
    {"SaveLRTBut", ".lr1", "An error occured saving ", nullptr, false},
    {"SaveLRTBut", ".lr1.chi", nullptr, " *** WARNING: Saving of Chi-grid failed!", false},
    {"SaveLRTBut", ".lr1.lrt", nullptr, " *** WARNING: Saving of LRT-grid failed!", false},
    {"SaveAICBut", ".ai1", nullptr, " *** WARNING: Saving of AIC-grid failed!", true},
    {"SaveAICBut", ".aic", nullptr, " *** WARNING: Saving of AIC-grid failed!", true},
    {"SaveAICBut", ".dis", nullptr, " *** WARNING: Saving of AIC-Distribution failed!", true},
    {"savemcgrid", "_mc.dat", nullptr, " *** WARNING: Saving of Monte Carlo grid (ASCII) failed!", true},
    {"savemcgrid", "_mc.sav", nullptr, " *** WARNING: Saving of Monte Carlo grid (SPSS) failed!", true},
};

// The files a command writes for the chosen name "out".
std::vector<std::string> FilesOf(const std::string& button)
{
    // Keep each list in name order, because it is compared directly with the folder entries. It
    // must also contain "out" plus every suffix that the failure table gives for the button.
    if (button == "SaveLRTBut") return {"out.lr1", "out.lr1.chi", "out.lr1.lrt"};
    if (button == "SaveAICBut") return {"out.ai1", "out.aic", "out.dis"};
    if (button == "savemcgrid") return {"out_mc.dat", "out_mc.sav"};
    return {"out"};
}

// Fills all panes so that a command has something to write for each of its files and does not stop
// at an empty memo. The log gets exactly two lines, the base from which the failure test counts
// added log lines.
void FillEveryPane(TOutputRig& t)
{
    for (const char* memo : {"lst", "log", "pat", "det1sam", "det2sam"}) t.SetMemo(memo, "line 1\r\nline 2");
    for (const char* grid : {"det1sum", "det1dis", "det2sum", "det2dis", "mcgrid"}) t.SetGrid(grid, {{"v"}, {"1"}});
}

// Lets one file of a command fail while its other files can be written, once by a write error and
// once by a folder that has the file's name. It then checks the report, the warning count, the
// history and what the folder holds.
TEST(OutputSaveFailures, EachCommandSaysAFailedFileInItsOwnWayAndKeepsThePreviousFile)
{
    for (const bool folderInTheWay : {false, true}) {
        for (const TFailure& c : Failures) {
            SCOPED_TRACE(std::string(c.Button) + " " + c.Suffix + (folderInTheWay ? " (folder)" : " (write error)"));
            TOutputRig t;
            FillEveryPane(t);
            const std::vector<std::string> files = FilesOf(c.Button);
            const std::string failing = std::string("out") + c.Suffix;
            // Known old contents, written before the fault on one of these paths is set up, show
            // later which files were replaced.
            for (const std::string& f : files) ASSERT_TRUE(WriteFileWhole(t.Path(f), "previous " + f));
            // Declared outside the branch so that the fault lasts through the click. It ends with
            // this pass of the loop, before the next case writes its own files.
            std::optional<TInjectedWriteFault> fault;
            if (folderInTheWay) {
                // The old file has to go first, as a folder cannot be created under a name that is
                // in use.
                ASSERT_TRUE(QDir().remove(QString::fromStdString(t.Path(failing))));
                ASSERT_TRUE(QDir().mkdir(QString::fromStdString(t.Path(failing))));
            } else {
                fault.emplace(TWriteStep::Write, t.Path(failing));
            }
            t.Prompts().FileAnswers.push_back(t.Path("out"));
            t.Click(c.Button);

            if (c.Message != nullptr) {
                ASSERT_EQ(t.Prompts().Messages.size(), 1u);
                // A search that may match at position 0 only, so this tests the beginning: the
                // fixed words followed by the full path. Whatever the message says after the path
                // is left open.
                EXPECT_EQ(t.Prompts().Messages[0].rfind(c.Message + t.Path(failing), 0), 0u) << t.Prompts().Messages[0];
            } else {
                EXPECT_TRUE(t.Prompts().Messages.empty());
            }
            const std::vector<std::string> log = t.MemoLines("log");
            if (c.LogLine != nullptr) {
                // The two lines from FillEveryPane plus one warning. A second warning would make
                // it four, so this also shows that the other files of the command raised none.
                ASSERT_EQ(log.size(), 3u);
                EXPECT_EQ(log.back(), c.LogLine);
            } else {
                EXPECT_EQ(log.size(), 2u);
            }
            EXPECT_EQ(AnalysisData.WarningCount, c.Counted ? 1 : 0);
            // No history entry for a file that was not written.
            for (const std::string& entry : t.Rig.Form->HistoryEntries()) EXPECT_NE(entry, t.Path(failing));
            // The failing file is as it was; the others are new; nothing else is left behind.
            for (const std::string& f : files) {
                if (f == failing) {
                    // With a folder in the way there are no old bytes to compare; the check of the
                    // folder entries below still expects the name.
                    if (!folderInTheWay) {
                        EXPECT_EQ(FileBytes(t.Path(f)), "previous " + f);
                    }
                } else {
                    // The command must go on after a failure: when .lr1 fails, for example,
                    // .lr1.chi and .lr1.lrt are still written anew.
                    EXPECT_NE(FileBytes(t.Path(f)), "previous " + f) << f;
                }
            }
            std::vector<std::string> expected = files;
            EXPECT_EQ(t.Entries(), expected);
        }
    }
}

// ---- panel commands -----------------------------------------------------------------------------

TEST(OutputPanels, ClearingEmptiesTheMemoAndTheDetailClearsDropTheResultsMarkOnly)
{
    TOutputRig t;
    FillEveryPane(t);
    // The tag of a detail memo is its results mark. It is set to 1 first so that the 0 expected
    // after the clear can come only from the clear buttons.
    for (const char* name : {"det1sam", "det2sam"}) SetTag(t.Controls().Widget(name), 1);
    const struct {
        const char* Button;
        const char* Memo;
    } clears[] = {{"ClearBut", "lst"}, {"clearlogbut", "log"}, {"ClearPatBut", "pat"}, {"ClearLRTBut", "det1sam"},
                  {"ClearAICBut", "det2sam"}};
    for (const auto& c : clears) {
        t.Click(c.Button);
        EXPECT_EQ(t.Memo(c.Memo).LineCount(), 0) << c.Button;
    }
    EXPECT_EQ(Tag(t.Controls().Widget("det1sam")), 0);
    EXPECT_EQ(Tag(t.Controls().Widget("det2sam")), 0);
    // The grids of the pages stay as they were.
    for (const char* grid : {"det1sum", "det1dis", "det2sum", "det2dis"})
        EXPECT_EQ(TGridQt(t.Controls().As<QTableWidget>(grid)).Cell(0, 1), "1") << grid;

    // Starts from three by three cells, so that the clear has to shrink the grid as well as blank
    // it: two rows and two columns remain, one of each fixed.
    t.SetGrid("mcgrid", {{"a", "b", "c"}, {"1", "2", "3"}, {"4", "5", "6"}});
    t.Click("clearmcgrid");
    auto* mc = t.Controls().As<QTableWidget>("mcgrid");
    EXPECT_EQ(mc->rowCount(), 2);
    EXPECT_EQ(mc->columnCount(), 2);
    EXPECT_EQ(FixedRows(mc), 1);
    EXPECT_EQ(FixedCols(mc), 1);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(TGridQt(mc).Cell(c, r), "");
}

TEST(OutputPanels, TheMonteCarloHeaderLineGoesFirstAndSetsTheResultsMark)
{
    struct TCase {
        std::int32_t Source;
        // Full length of the header line, with its leading and closing blank.
        std::size_t Length;
        const char* Start;
    };
    // Source 31 puts the simulation columns in front of the common ones, which explains 1055 - 439
    // = 616 more characters: " simrange simtyp" takes 16, and 20 groups of five names at 6
    // characters each take 600. The other two sources get the same 439 character line.
    const TCase cases[] = {
        {31, 1055, " simrange simtyp sig01 del01 gam01 err01 alg01 sig02 del02 "},
        {0, 439, " n k sig001 sig002 "},
        {32, 439, " n k sig001 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Source);
        TOutputRig t;
        // Has to follow the construction of the rig, which sets DataSource to 0.
        AnalysisData.DataSource = c.Source;
        t.SetMemo("det1sam", "row 1\r\nrow 2");
        t.Click("addheader");
        const std::vector<std::string> lines = t.MemoLines("det1sam");
        // The two rows that were there plus the header in front of them.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].size(), c.Length);
        EXPECT_EQ(lines[0].rfind(c.Start, 0), 0u) << lines[0].substr(0, 80);
        // The two conditions must differ: for source 31 the joint between simulation and common
        // columns is found, so "not found" is false while the source test is true; for 0 and 32 it
        // is the other way round.
        EXPECT_NE(lines[0].find(" alg20 n k sig001 ") == std::string::npos, c.Source == 31);
        EXPECT_NE(lines[0].find(" sig120 sig201 "), std::string::npos);
        // The last 21 characters, counting the closing blank.
        EXPECT_EQ(lines[0].substr(lines[0].size() - 21), "sig220 eff imp pow b ");
        EXPECT_EQ(lines[1], "row 1");
        EXPECT_EQ(Tag(t.Controls().Widget("det1sam")), 1);
        // Into an empty memo as its only line.
        t.SetMemo("det1sam", "");
        t.Click("addheader");
        EXPECT_EQ(t.MemoLines("det1sam").size(), 1u);
    }
    // DataSource is global and still holds 32 from the last case. The rig's destructor does not
    // reset it, so it would carry over into later tests.
    AnalysisData.DataSource = 0;
}

TEST(OutputPanels, DecimalCommasReplaceEveryDotAndReportTheCount)
{
    struct TCase {
        const char* Button;
        const char* Memo;
        bool Status;  // the count goes to the status bar instead of a message
    };
    const TCase cases[] = {{"dot2comma", "det1sam", false}, {"dot2comma2", "log", false}, {"dot2com_aic", "det2sam", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Button);
        TOutputRig t;
        // The second text has a comma of its own, which must stay and not be counted. The third
        // has its dots at the end of one line and the start of the next, and the line break
        // between them must survive.
        for (const auto& [text, replaced, count] :
             {std::tuple{"1.5 2.25", "1,5 2,25", "2"}, std::tuple{"no dots, here", "no dots, here", "0"},
              std::tuple{"a.\r\n.b", "a,\r\n,b", "2"}}) {
            t.SetMemo(c.Memo, text);
            // The rig serves all three texts, so the report of the previous one has to go before
            // the list is compared as a whole.
            t.Prompts().Messages.clear();
            t.Click(c.Button);
            EXPECT_EQ(t.Memo(c.Memo).Text(), replaced);
            const std::string report = std::string(count) + " occurences of \".\" replaced with \",\"";
            if (c.Status) {
                EXPECT_EQ(t.Rig.Form->StatusText(0), report);
                EXPECT_TRUE(t.Prompts().Messages.empty());
                // No override cursor may be left on the application once the command is done.
                EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            } else {
                EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{report});
            }
        }
    }
}

TEST(OutputPanels, FontButtonsStepByOnePointAndStopAtSixOnTheWayDown)
{
    struct TCase {
        const char* Memo;
        const char* Smaller;
        const char* Larger;
    };
    // Go by the column, not by the control name: for the listing, IncFont is the button that makes
    // the text smaller and DecFont the one that makes it larger.
    const TCase cases[] = {{"lst", "IncFont", "DecFont"}, {"log", "DecLogFont", "IncLogFont"},
                           {"pat", "decpatfont", "incpatfont"}, {"hlp", "dec_hlp_font", "inc_hlp_font"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Memo);
        TOutputRig t;
        QWidget* memo = t.Controls().Widget(c.Memo);
        QFont f = memo->font();
        f.setPointSize(8);
        memo->setFont(f);
        // From 8 points the first two clicks give 7 and 6, and the other two must change nothing.
        for (int i = 0; i < 4; ++i) t.Click(c.Smaller);
        EXPECT_EQ(memo->font().pointSize(), 6);
        // Forty steps up from 6 give 46, so no upper stop is met on the way.
        for (int i = 0; i < 40; ++i) t.Click(c.Larger);
        EXPECT_EQ(memo->font().pointSize(), 46);
    }
}

TEST(OutputPanels, BoldSwitchesAndTheOutputFontChangeOnlyWhatTheyName)
{
    TOutputRig t;
    // The list switch is a check box whose state decides, while the help button below turns bold
    // on and off by turns with each click.
    t.Controls().As<QCheckBox>("listbold")->setChecked(true);
    EXPECT_TRUE(t.Controls().Widget("lst")->font().bold());
    t.Controls().As<QCheckBox>("listbold")->setChecked(false);
    EXPECT_FALSE(t.Controls().Widget("lst")->font().bold());
    t.Click("boldhelpfont");
    EXPECT_TRUE(t.Controls().Widget("hlp")->font().bold());
    t.Click("boldhelpfont");
    EXPECT_FALSE(t.Controls().Widget("hlp")->font().bold());

    const char* const memos[] = {"lst", "log", "hlp", "asciipreview"};
    std::vector<int> sizes;
    // Sizes are read before either dialog, because the command must keep the size of each memo and
    // these may differ from one another.
    for (const char* name : memos) sizes.push_back(t.Controls().Widget(name)->font().pointSize());
    // The first dialog is cancelled, the second answered. The checks come after both, against the
    // sizes read at the start.
    t.Prompts().FontAnswers.push_back(std::nullopt);
    t.Click("OutputFontBut");
    QFont chosen(QStringLiteral("Chosen Family"));
    // Size and italics differ from what the memos are expected to have, so taking over more than
    // the family would show. The family need not be installed, as QFont reports the name it was
    // asked for.
    chosen.setPointSize(30);
    chosen.setItalic(true);
    t.Prompts().FontAnswers.push_back(chosen);
    t.Click("OutputFontBut");
    for (std::size_t i = 0; i < std::size(memos); ++i) {
        const QFont f = t.Controls().Widget(memos[i])->font();
        EXPECT_EQ(f.family(), QStringLiteral("Chosen Family")) << memos[i];
        EXPECT_EQ(f.pointSize(), sizes[i]) << memos[i];
        EXPECT_FALSE(f.italic()) << memos[i];
    }
    // The pattern memo is not among those the command changes.
    EXPECT_NE(t.Controls().Widget("pat")->font().family(), QStringLiteral("Chosen Family"));
}

TEST(OutputPanels, BotScrollsTheListingToItsEndAndLeavesItsText)
{
    TOutputRig t;
    auto* lst = t.Controls().As<QPlainTextEdit>("lst");
    // A small fixed size, so that 300 lines cannot fit and there is something to scroll.
    lst->resize(400, 200);
    std::string text;
    for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\r\n";
    t.SetMemo("lst", text + "end");
    lst->verticalScrollBar()->setValue(0);
    // Without a scroll range the check after the click would compare 0 with 0 and pass even if the
    // button did nothing.
    ASSERT_GT(lst->verticalScrollBar()->maximum(), 0);
    t.Click("Button4");
    EXPECT_EQ(lst->verticalScrollBar()->value(), lst->verticalScrollBar()->maximum());
    // The 300 numbered lines each end in CR LF, and "end" makes one more.
    EXPECT_EQ(t.Memo("lst").LineCount(), 301);
}

}  // namespace
}  // namespace kv::test
