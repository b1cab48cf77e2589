// Loading SPSS and job files through the window: the grid, the lists, the status bar, the
// questions, and every way a load can end.
#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <sys/stat.h>

#include "data_window_test_support.h"
#include "spss_grid.h"
#include "spss_reader.h"

namespace kv::test {
namespace {

using SpssLoad = DataPageTest;

// The test goes through the Open button rather than LoadDataFile, because the button does more
// than the load: it asks for the file, records it in the history and turns to the grid page.
// LoadDataFile called directly, as in the tests below, stays on the page shown.
TEST_F(SpssLoad, APsppFileFillsTheGridTheListsAndTheStatusBar)
{
    KV_REQUIRE_PSPP();
    const std::string path = PsppFixture();
    // The answer has to be queued before the click: the click runs the file dialog and the whole
    // load before it returns, so the checks below can follow at once.
    Prompts().FileAnswers.push_back(path);
    static_cast<QPushButton*>(W("OpenSPSSBut"))->click();

    EXPECT_EQ(Prompts().FileDialogs.at(0).Filter, "SPSS Data (*.sav)|*.sav|All files (*.*)|*.*");
    // The message is streamed in a failing check alone, so at(0) is not reached while the list is
    // empty and cannot throw here.
    EXPECT_TRUE(Prompts().Messages.empty()) << Prompts().Messages.at(0);
    // Row 0 holds the headings and column 0 the case number, so case n stands in row n and
    // variable k in column k. "[A] " marks the string variable, whose cells show "-" while strings
    // are skipped.
    EXPECT_EQ(GridRow("DATAGrid", 0), (Strings{"ID", "v1", "i1", "i2", "i3", "[A] name"}));
    EXPECT_EQ(GridRow("DATAGrid", 1), (Strings{"1", "1.00", "1.00", "0.00", "1.00", "-"}));
    EXPECT_EQ(GridRow("DATAGrid", 2), (Strings{"2", "0.00", "0.00", ".", "1.00", "-"}));  // system-missing
    EXPECT_EQ(GridRow("DATAGrid", 3), (Strings{"3", "1.00", "1.00", "1.00", "0.00", "-"}));
    EXPECT_EQ(Form().Grid("DATAGrid").RowCount(), 4);

    // The case number is no variable: usevarlist leaves it out, while exportlist further down
    // begins with "id". That is why this list has 5 entries and exportlist 6.
    EXPECT_EQ(Texts("usevarlist"), (Strings{"v1 (Sex)", "i1", "i2", "i3", "name"}));
    EXPECT_EQ(Enabled("usevarlist"), "++++-");  // the string variable cannot be checked
    // Entry 0 stands for no weighting, so a variable's index in this box is its place in the file
    // counted from 1.
    EXPECT_EQ(Items("wghtvarbox"), (Strings{"no weighting", "v1 (Sex)", "i1", "i2", "i3", "[A] name"}));
    EXPECT_EQ(As<QComboBox>("wghtvarbox")->currentIndex(), 0);
    EXPECT_EQ(Texts("LRCritList"), (Strings{"v1 (Sex)", "i1", "i2", "i3", "name"}));
    EXPECT_EQ(Texts("exportlist"), (Strings{"id", "v1 (Sex)", "i1", "i2", "i3", "name"}));
    EXPECT_TRUE(Texts("MLCritList1").empty());

    EXPECT_EQ(Status(), (Strings{" Data read successfull!", "SPSS", "3 Obs", "5 Var", path}));
    EXPECT_EQ(AnalysisData.DataSource, 1);
    EXPECT_EQ(AnalysisData.DataFileName, path);
    EXPECT_EQ(AnalysisData.VariableCount, 5);
    EXPECT_EQ(AnalysisData.CaseCount, 3);
    EXPECT_EQ(Form().SPSSData.FileName, path);  // a run reads it again from there
    // The loader closes the file when it is done and leaves the name behind, which is what a later
    // run needs to open it again.
    EXPECT_FALSE(Form().SPSSData.Active());
    EXPECT_EQ(spssOpenFileCount(), 0);
    EXPECT_EQ(Form().HistoryEntries(), Strings{path});  // recorded twice, listed once

    EXPECT_EQ(CurrentPage("DATPages"), "DAT_GRID_Page");
    // The loaded data can be exported at once, as after a text load.
    for (const char* name : {"AllBut", "NonBut", "InvBut", "RunBut", "exp_but"}) EXPECT_TRUE(W(name)->isEnabled()) << name;
    EXPECT_FALSE(W("ASCIIReadBut")->isEnabled());
    // Bold type marks the step the user should take next. A successful load moves it from the Open
    // button to Run; the declined load tested below leaves it on Open.
    EXPECT_TRUE(IsBold(W("RunBut")));
    EXPECT_FALSE(IsBold(W("OpenSPSSBut")));
}

TEST_F(SpssLoad, StringValuesAreShownUnlessSkipped)
{
    KV_REQUIRE_PSPP();
    const std::string path = PsppFixture();
    // The option has to be changed before the load, since the cells are filled during it. With it
    // unchecked, column 5 holds the texts that the test above sees as "-".
    As<QCheckBox>("opt_skipstrings")->setChecked(false);
    // The third argument decides whether the path enters the history: with false the list stays
    // empty, as checked below, and with true the job file test finds its path there.
    ASSERT_TRUE(Form().LoadDataFile(path, 1, false));
    EXPECT_EQ(GridColumn("DATAGrid", 5), (Strings{"[A] name", "Ann", "Bob", "Cy"}));
    EXPECT_TRUE(Form().HistoryEntries().empty());
}

TEST_F(SpssLoad, APreviewCountShowsThatManyCasesAndPlaceholdersBeyond)
{
    // Fifteen cases of two items: more than the preview of 10 and fewer than the 200 asked for
    // later, so both sides of the limit are met with one file.
    const std::string path = ComponentFile("fifteen.sav", 15, 2);
    As<QComboBox>("nprevbox")->setCurrentIndex(1);  // " 10"
    ASSERT_TRUE(Form().LoadDataFile(path, 1, true));
    const Strings ids = GridColumn("DATAGrid", 0);
    // This has to be an assertion that ends the test, because ids[15] is read below and a shorter
    // column would be indexed past its end.
    ASSERT_EQ(ids.size(), 16u);
    EXPECT_EQ(ids[1], "1");
    EXPECT_EQ(ids[10], "10");
    // The grid keeps a row for each case beyond the preview, so its row count still follows the
    // file: 1 heading, 10 cases with values and 5 placeholders make 16.
    EXPECT_EQ(ids[11], "(Obs 11)");
    EXPECT_EQ(ids[15], "(Obs 15)");
    EXPECT_EQ(GridRow("DATAGrid", 10), (Strings{"10", "1.00", "0.00"}));
    // Cells of a case that was not previewed are empty. They must not show ".", which stands for a
    // missing value that was read.
    EXPECT_EQ(GridRow("DATAGrid", 11), (Strings{"(Obs 11)", "", ""}));
    EXPECT_EQ(Status().at(2), "15 Obs");

    // A count above the cases shows each case once, in the grid's rows only.
    As<QComboBox>("nprevbox")->setEditText(QStringLiteral("200"));
    ASSERT_TRUE(Form().LoadDataFile(path, 1, false));
    // The preview is limited by the cases there are: 200 asked for and 15 present give 15 rows and
    // the heading, 16 in all, with no placeholder.
    EXPECT_EQ(Form().Grid("DATAGrid").RowCount(), 16);
    EXPECT_EQ(GridRow("DATAGrid", 15), (Strings{"15", "0.00", "1.00"}));
}

TEST_F(SpssLoad, ValuesAtOrBelowTheMarkerShowAsADot)
{
    const std::string path = File("values.sav");
    // The marker is -2147483647. The first value equals it and the second lies below it, so both
    // show as a dot; -2147483646, one above, is an ordinary number. The others check the two
    // decimals: 0.005 is rounded up to 0.01, and 1234.5 gets no thousands separator.
    const double values[] = {-2147483647.0, -3e9, -2147483646.0, 0.005, 1234.5, -0.25};
    const Strings shown = {".", ".", "-2147483646.00", "0.01", "1234.50", "-0.25"};
    {
        // The writer lives in a block of its own, so it is closed and gone before the page opens
        // the same path for reading.
        TSPSSDataFile f;
        spsstest::OpenToWrite(f, path);
        f.CreateVariable("x", "", false, 8);
        // The order counts: variables are created first, the header is committed with them, and
        // then each Post writes the value set just before it as one case.
        f.CommitHeader();
        for (const double v : values) {
            f.Variables[0].ValueNumeric = v;
            f.Post();
        }
        f.Close();
    }
    ASSERT_TRUE(Form().LoadDataFile(path, 1, false));
    const Strings column = GridColumn("DATAGrid", 1);
    // The first cell is skipped because it holds the heading x; the six values follow in the order
    // they were written.
    EXPECT_EQ(Strings(column.begin() + 1, column.end()), shown);
}

TEST_F(SpssLoad, QuestionsAndRefusalsEndTheLoadWithoutLeavingTheFileOpen)
{
    const std::string path = ComponentFile("six.sav", 6000, 3);
    // The value 2 is put there by hand so that a refused load can be seen to leave the source
    // alone, while a successful one sets it to 1.
    AnalysisData.DataSource = 2;
    const struct {
        const char* Preview;
        // One answer is listed for each question the case should reach. "abc" has a single one,
        // because the bad count is refused before the question about long previews could come up.
        std::deque<bool> Answers;
        Strings Questions;
        Strings Messages;
        bool Loaded;
        // The cut to 5000 takes effect once the first question is answered with yes. Declining it
        // leaves 6000, whereas a load that ends later, at the second question or at the bad count,
        // leaves 5000 although nothing was loaded.
        std::int32_t Cases;
        // A loaded file gives 5001 rows, the heading and 5000 cases, even for a preview of 100, as
        // the cases beyond it get placeholder rows. A load that was given up leaves the cleared
        // grid of 2 rows.
        int Rows;
    } cases[] = {
        // The file is cut to 5000 cases; a preview of 100 asks nothing more.
        {"100", {true}, {path + " contains 6000 observations - only 5000 will be processed - continue anyway?"}, {}, true, 5000, 5001},
        {"100", {false}, {path + " contains 6000 observations - only 5000 will be processed - continue anyway?"}, {}, false, 6000, 2},
        {"all", {true, true}, {path + " contains 6000 observations - only 5000 will be processed - continue anyway?",
                               "Caution: Previewing 5000 observations might require a while. Proceed?"}, {}, true, 5000, 5001},
        {"all", {true, false}, {path + " contains 6000 observations - only 5000 will be processed - continue anyway?",
                                "Caution: Previewing 5000 observations might require a while. Proceed?"}, {}, false, 5000, 2},
        {"abc", {true}, {path + " contains 6000 observations - only 5000 will be processed - continue anyway?"},
         {"Invalid value for cases to preview entered."}, false, 5000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Preview) + " " + std::to_string(c.Answers.size()));
        Prompts().Questions.clear();
        Prompts().Messages.clear();
        Prompts().YesNoAnswers = c.Answers;
        As<QComboBox>("nprevbox")->setEditText(Qs(c.Preview));
        // The page is set again in each pass, so the check below shows that LoadDataFile itself
        // does not turn to another page, not even after success. Turning to the grid is left to
        // the caller.
        ShowPage(W("DAT_SPSS_Page"));
        // A text the loader does not write itself: finding it again proves that the status bar was
        // left untouched.
        Form().SetStatusText(0, "before");
        EXPECT_EQ(Form().LoadDataFile(path, 1, false), c.Loaded);
        EXPECT_EQ(Prompts().Questions, c.Questions);
        EXPECT_EQ(Prompts().Messages, c.Messages);
        EXPECT_EQ(AnalysisData.CaseCount, c.Cases);
        EXPECT_EQ(Form().Grid("DATAGrid").RowCount(), c.Rows);
        EXPECT_EQ(spssOpenFileCount(), 0);
        EXPECT_EQ(CurrentPage("DATPages"), "DAT_SPSS_Page");
        if (c.Loaded) {
            EXPECT_EQ(AnalysisData.DataSource, 1);
            EXPECT_EQ(Texts("usevarlist").size(), 3u);
            // The last case kept is shown with its own values.
            if (std::string(c.Preview) == "all") {
                EXPECT_EQ(GridRow("DATAGrid", 5000), (Strings{"5000", "1.00", "0.00", "1.00"}));
            }
            // The successful load has just set the source to 1. It goes back to 2 so that the next
            // refused case can again be told apart from one that wrote to it.
            AnalysisData.DataSource = 2;
        } else {
            EXPECT_EQ(AnalysisData.DataSource, 2);
            EXPECT_TRUE(Texts("usevarlist").empty());
            EXPECT_EQ(Items("wghtvarbox"), Strings{"no weighting"});
            // Declining the cut is the one ending here that writes "  Ready". The condition has to
            // look at the answer as well as the count, since "abc" also has one answer, but a yes.
            // Declining the long preview and entering a bad count leave "before" standing.
            EXPECT_EQ(Form().StatusText(0), c.Answers.size() == 1 && !c.Answers[0] ? "  Ready" : "before");
        }
    }
}

// The new names count the renamed variables, not the positions: in the file with two empty names,
// variables 2 and 3 become VAR001 and VAR002. The log entry gives the position and the old name,
// so that a user can find the variable in the file.
TEST_F(SpssLoad, VariablesReadUnderNewNamesAreNamedInTheLog)
{
    auto* log = As<QPlainTextEdit>("log");
    log->setPlainText(QStringLiteral("earlier"));
    const struct {
        std::string Path;
        QString Log;
    } cases[] = {
        {std::string(KV_DAMAGED_SAV_DIR) + "/duplicate_names.sav",
         QStringLiteral("earlier\nVariables read under new names because their names were empty, invalid or repeated: "
                        "no. 2 (A) as VAR001.")},
        {std::string(KV_DAMAGED_SAV_DIR) + "/two_empty_names.sav",
         QStringLiteral("earlier\nVariables read under new names because their names were empty, invalid or repeated: "
                        "no. 2 (no name) as VAR001, no. 3 (no name) as VAR002.")},
        // A file whose names are all its own adds nothing.
        {ComponentFile("own.sav", 2, 2), QStringLiteral("earlier")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        // The log is appended to, so it is put back to one known line in each pass. Otherwise the
        // second file's expectation would have to contain the first one's entry.
        log->setPlainText(QStringLiteral("earlier"));
        // A load can fail without a message, so the list is tested before its first entry is
        // streamed.
        ASSERT_TRUE(Form().LoadDataFile(c.Path, 1, false)) << (Prompts().Messages.empty() ? "" : Prompts().Messages[0]);
        EXPECT_EQ(log->toPlainText(), c.Log);
    }
}

TEST_F(SpssLoad, ADeclineThroughTheOpenButtonSwitchesNoPageAndShowsNoMessage)
{
    // 5001 is the smallest count past the 5000 cases that are processed, so the question comes up
    // for a single case too many.
    const std::string path = ComponentFile("big.sav", 5001, 2);
    Prompts().FileAnswers.push_back(path);
    Prompts().YesNoAnswers.push_back(false);
    ShowPage(W("DAT_SPSS_Page"));
    static_cast<QPushButton*>(W("OpenSPSSBut"))->click();
    // One question and no message: the user has just declined and needs no error on top of it. The
    // button must tell this ending apart from a failed read, although the load gives false for
    // both.
    EXPECT_EQ(Prompts().Questions.size(), 1u);
    EXPECT_TRUE(Prompts().Messages.empty());
    EXPECT_EQ(CurrentPage("DATPages"), "DAT_SPSS_Page");
    EXPECT_EQ(Form().StatusText(0), "  Ready");
    EXPECT_FALSE(IsBold(W("RunBut")));
    EXPECT_TRUE(IsBold(W("OpenSPSSBut")));
}

TEST_F(SpssLoad, AFileWithoutCasesLoadsItsVariables)
{
    // The grid is 3 columns by 1 row. That row supplies the names q1 to q3, which leaves no row
    // for cases, so the saved file has variables and nothing else.
    MemoryGrid header(3, 1);
    for (int c = 0; c < 3; ++c) header.SetCell(c, 0, "q" + std::to_string(c + 1));
    const std::string path = File("empty.sav");
    ASSERT_TRUE(SaveGridAsSav(Form().SPSSData, header, true, path, [](const std::string&) {}));
    ASSERT_TRUE(Form().LoadDataFile(path, 1, true));
    // One row, the heading, tells a file loaded without cases from a cleared grid, which has 2
    // rows.
    EXPECT_EQ(Form().Grid("DATAGrid").RowCount(), 1);
    EXPECT_EQ(GridRow("DATAGrid", 0), (Strings{"ID", "q1", "q2", "q3"}));
    EXPECT_EQ(Texts("usevarlist"), (Strings{"q1", "q2", "q3"}));
    EXPECT_EQ(Status().at(2), "0 Obs");
}

// Valid files that ReadStat alone took for damaged load through the SPSS page as PSPP reads them:
// texts in GBK, CP949 and ISO-8859-1 (names, labels and strings shown as written), SPSS 13's
// case size beside a very long string, zlib data without cases.
TEST_F(SpssLoad, FilesOfOtherCharacterSetsSpss13AndEmptyZlibLoadAsPsppReadsThem)
{
    KV_REQUIRE_PSPP();
    const spsstest::TPsppCornerFiles files = spsstest::WritePsppCornerFiles(Dir());
    std::vector<std::string> paths;
    // The files of other character sets go in first, in the order of files.Charsets. The loop
    // relies on it: an index below Charsets.size() is also the index of that file's label.
    for (const spsstest::TCharsetFile& c : files.Charsets) paths.push_back(c.Path);
    paths.push_back(File("spss13.sav"));
    spsstest::WriteBytes(paths.back(),
                         spsstest::WithVersionAndCaseSize(spsstest::ReadBytes(files.LongString), 13, 37));
    paths.push_back(files.ZlibEmpty);
    // The results come in the order of paths, so pspp.at(k) belongs to paths[k]. What PSPP reads
    // is the yardstick here; no expected cell is written out by hand.
    const std::vector<spsstest::TPsppCases> pspp = spsstest::PsppCasesOfEach(Dir(), paths);
    // Strings have to be shown, or their cells would hold "-" and could not be compared with the
    // texts PSPP gives.
    As<QCheckBox>("opt_skipstrings")->setChecked(false);
    for (std::size_t k = 0; k < paths.size(); ++k) {
        SCOPED_TRACE(paths[k]);
        Prompts().FileAnswers.push_back(paths[k]);
        static_cast<QPushButton*>(W("OpenSPSSBut"))->click();
        EXPECT_TRUE(Prompts().Messages.empty()) << Prompts().Messages.at(0);
        // The list is emptied after the check so that a message about one file does not fail the
        // files after it as well.
        Prompts().Messages.clear();
        const auto& rows = pspp.at(k).Rows;
        // Row 0 of PSPP's result holds the variable names and is read next, so an empty result has
        // to end the test here.
        ASSERT_FALSE(rows.empty());
        // Every file holds 0/1 items and one string: txt, or long.
        Strings header{"ID"}, names;
        for (const std::string& name : rows[0]) {
            const bool text = name == "txt" || name == "long";
            header.push_back(text ? "[A] " + name : name);
            names.push_back(name);
        }
        EXPECT_EQ(GridRow("DATAGrid", 0), header);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            Strings cells{std::to_string(r)};
            // The heading has the extra ID in front, so variable i stands at header[i + 1].
            // Strings are compared as they are; a number such as "1" gets ".00" added, which is
            // enough because the items hold nothing but whole numbers.
            for (std::size_t i = 0; i < rows[r].size(); ++i)
                cells.push_back(header[i + 1].rfind("[A] ", 0) == 0 ? rows[r][i] : rows[r][i] + ".00");
            EXPECT_EQ(GridRow("DATAGrid", static_cast<int>(r)), cells);
        }
        // Both counts include a row of names, so they are equal without any correction, while the
        // status bar's number of cases is one less. For the file without cases that means 1 row
        // and "0 Obs", and the loop above makes no pass.
        EXPECT_EQ(Form().Grid("DATAGrid").RowCount(), static_cast<int>(rows.size()));
        EXPECT_EQ(Status(), (Strings{" Data read successfull!", "SPSS", std::to_string(rows.size() - 1) + " Obs",
                                     std::to_string(names.size()) + " Var", paths[k]}));
        Strings shown = names;
        // The files of the character set group have a label on their first variable, and the list
        // shows it in brackets after the name. Comparing it shows that labels are converted as
        // well as names.
        if (k < files.Charsets.size()) shown[0] += " (" + files.Charsets[k].ItemLabel + ")";
        EXPECT_EQ(Texts("usevarlist"), shown);
    }
}

TEST_F(SpssLoad, TheOpenButtonRefusesAnInvalidPreviewCountBeforeItsDialog)
{
    As<QComboBox>("nprevbox")->setEditText(QStringLiteral("ten"));
    static_cast<QPushButton*>(W("OpenSPSSBut"))->click();
    // The button has a check of its own with its own wording; the loader's message speaks of
    // "cases to preview". No file answer is queued, as the dialog must not be reached.
    EXPECT_EQ(Prompts().Messages, Strings{"Invalid value for display cases entered."});
    EXPECT_TRUE(Prompts().FileDialogs.empty());
    // With "all" shown nothing is checked: the dialog opens (and is cancelled).
    As<QComboBox>("nprevbox")->setCurrentIndex(0);
    // An empty answer stands for a cancelled dialog, after which nothing may be loaded or put into
    // the history.
    Prompts().FileAnswers.push_back(std::nullopt);
    static_cast<QPushButton*>(W("OpenSPSSBut"))->click();
    EXPECT_EQ(Prompts().FileDialogs.size(), 1u);
    EXPECT_TRUE(Form().HistoryEntries().empty());
}

// ---- damage -----------------------------------------------------------------------------------

const char* const ReadError =
    "Error reading SPSS data. NOTE: string variables must not be longer than 254 characters.\n\r"
    "If the problem persists try opening a copy of the file without the string variables.";

TEST_F(SpssLoad, DamagedFilesFailWithOneMessageAndLeaveNothingLoaded)
{
    KV_REQUIRE_PSPP();
    const std::string bytes = spsstest::ReadBytes(PsppFixture());
    // The cuts need this size: half of it then lies beyond byte 200, so the lengths below rise
    // steadily, and no cut reaches past the end. The header takes 176 bytes, so 64 falls inside it
    // and 200 into the dictionary.
    ASSERT_GT(bytes.size(), 600u);
    struct TCase {
        std::string Name;
        std::string Content;
        std::string Reason;  // the reader's reason, on a line of its own below the message
    };
    std::vector<TCase> files;
    const std::pair<std::size_t, std::string> cuts[] = {
        {0, EmptyFileReason}, {3, NotASavReason}, {64, CutInHeaderReason}, {200, CutInDictionaryReason},
        {bytes.size() / 2, CutInDictionaryReason},
        {bytes.size() - 4, "The file holds fewer cases than its header says: it was cut short."}};
    for (const auto& [length, reason] : cuts)
        files.push_back({"cut" + std::to_string(length) + ".sav", bytes.substr(0, length), reason});
    files.push_back({"text.sav", "v1 v2\r\n1 0\r\n0 1\r\n", NotASavReason});
    // A compressed file whose bias would shift every number.
    std::string shifted = bytes;
    const double bias = 252;
    // The bias is the 8-byte number at offset 84 of the header. A compressed small number is
    // stored as its value plus the bias, so with 100 a 1 is stored as 101; read with 252 it would
    // come out as -151.
    std::memcpy(shifted.data() + 84, &bias, sizeof bias);
    files.push_back({"bias.sav", shifted,
                     "The file is damaged: its compression bias is 252 where every SPSS file has 100, so each of its "
                     "numbers would be read wrong."});
    // Files whose values would be read lost or moved.
    const std::pair<const char*, std::string> reproducers[] = {
        {"unknown_count_cut.sav", "The file ends inside a case: it was cut short, or not written to its end."},
        {"vls_record_on_numeric.sav",
         "The file is damaged: its record of very long strings gives the numeric variable I2 the width 255, so its "
         "variables would be read merged and moved."},
        {"continuation_after_numeric.sav",
         "The file is damaged: its variable record no. 4 continues a string, but follows the numeric variable I3."},
        {"dictionary_ends_early.sav",
         "The file is damaged: its header gives each case 8 value positions, but its variables take 4, so its values "
         "would be read out of place."}};
    for (const auto& [name, reason] : reproducers)
        files.push_back({name, spsstest::ReadBytes(std::string(KV_DAMAGED_SAV_DIR) + "/" + name), reason});
    files.push_back({"missing.sav", "", ""});
    // The reason contains the full path in the scratch folder, so it is filled in after the entry
    // has been added.
    files.back().Reason = "The file '" + File("missing.sav") + "', to be opened for reading, does not exist.";
    for (const auto& [name, content, reason] : files) {
        SCOPED_TRACE(name);
        const std::string path = File(name);
        // The name decides, not the content: cut0.sav is empty too, but has to exist, because an
        // empty file and a missing one give different reasons.
        if (name != "missing.sav") spsstest::WriteBytes(path, content);
        AnalysisData.DataSource = 2;
        Prompts().Messages.clear();
        EXPECT_FALSE(Form().LoadDataFile(path, 1, false));
        // Comparing with a list of one entry also checks that no second message follows. The
        // general text comes first, then a blank line and the reader's reason.
        EXPECT_EQ(Prompts().Messages, Strings{std::string(ReadError) + "\n\n" + reason});
        EXPECT_EQ(Form().StatusText(0), "Error reading SPSS data.");
        EXPECT_EQ(AnalysisData.DataSource, 2);
        // The file name is set even when the load fails, whereas DataSource keeps its old value.
        // Code that wants to know whether data are loaded must therefore not go by the name.
        EXPECT_EQ(AnalysisData.DataFileName, path);
        EXPECT_TRUE(Texts("usevarlist").empty());
        EXPECT_TRUE(Texts("exportlist").empty());
        EXPECT_EQ(Form().Grid("DATAGrid").RowCount(), 2);
        EXPECT_EQ(spssOpenFileCount(), 0);
    }
}

TEST_F(SpssLoad, AFailureThroughTheHistoryButtonShowsTheLoadersMessageOnly)
{
    const std::string path = File("broken.sav");
    spsstest::WriteBytes(path, "no sav");
    Form().AddToHistory(path);
    // The script plays the user once the dialog is up and has to be queued before the click, which
    // does not return until the dialog is closed. Row 0 is the entry just added, the only one in
    // the list.
    Prompts().ModalScripts.push_back([](QDialog& d) {
        auto& history = static_cast<THistForm&>(d);
        history.Controls().As<QListWidget>("HistFileBox")->setCurrentRow(0);
        history.HistFileBoxClick();
        history.HistOKButClick();
    });
    // If the load did not run at all, "before" would still be there at the end.
    Form().SetStatusText(0, "before");
    static_cast<QPushButton*>(W("HistoryBut"))->click();
    EXPECT_EQ(Prompts().ModalDialogs, Strings{"HistForm"});
    EXPECT_EQ(Prompts().Messages, Strings{std::string(ReadError) + "\n\n" + NotASavReason});
    EXPECT_EQ(Form().StatusText(0), "Error reading SPSS data.");
}

TEST_F(SpssLoad, FailedLoadsHoldNoFileDescriptors)
{
    const std::string damaged = File("damaged.sav");
    // The text begins with the signature of a system file, so the reader gets past that first test
    // and fails later, unlike the "no sav" above.
    spsstest::WriteBytes(damaged, "$FL2@(#) not really");
    const std::string gone = File("gone.sav");
    Form().LoadDataFile(damaged, 1, false);  // the first failure may set up what lasts
    const std::size_t before = spsstest::OpenDescriptorCount();
    for (int i = 0; i < 200; ++i) {
        // Three ways of failing take turns: the damaged file read as SPSS, the missing one as
        // SPSS, and the missing one as text. The else belongs to this if, although the macro
        // before it contains an if of its own, because the test library's macros are built for
        // that.
        if (i % 3 == 2) EXPECT_FALSE(Form().LoadDataFile(gone, 2, false));
        else EXPECT_FALSE(Form().LoadDataFile(i % 3 == 0 ? damaged : gone, 1, false));
    }
    // Descriptors of earlier tests (a reader service being replaced) may close meanwhile: a leak
    // shows as growth, never as fewer.
    EXPECT_LE(spsstest::OpenDescriptorCount(), before);
    // One message for the load before the count and one for each of the 200 in the loop.
    EXPECT_EQ(Prompts().Messages.size(), 201u);
}

// ---- the common start, other kinds -------------------------------------------------------------

TEST_F(SpssLoad, EveryKindFirstClearsTheListsTheGridAndTheResults)
{
    KV_REQUIRE_PSPP();
    ASSERT_TRUE(Form().LoadDataFile(PsppFixture(), 1, false));
    // A plot entry, an enabled button and a data value are put in by hand, since loading the
    // fixture produces no plots. Without them the checks below would find these things empty from
    // the start.
    As<QListWidget>("SelectPlotBox")->addItem(QStringLiteral("[0000] plot"));
    W("SavePlotBut")->setEnabled(true);
    AnalysisData.Data[1][1] = 1;
    const std::string job = File("a.job");
    spsstest::WriteBytes(job, "title=x;\r\nrun;\r\n");
    // Kind 3 is a job file and loads; 4 is no known kind and is refused. The same state is
    // expected after both, so clearing does not depend on the load succeeding.
    for (const std::int32_t kind : {3, 4}) {
        SCOPED_TRACE(kind);
        Prompts().Messages.clear();
        EXPECT_EQ(Form().LoadDataFile(job, kind, false), kind == 3);
        EXPECT_TRUE(Texts("usevarlist").empty());
        EXPECT_TRUE(Texts("LRCritList").empty());
        EXPECT_TRUE(Texts("exportlist").empty());
        EXPECT_TRUE(Texts("SelectPlotBox").empty());
        EXPECT_EQ(Items("wghtvarbox"), Strings{"no weighting"});
        EXPECT_EQ(GridRow("DATAGrid", 0), (Strings{"ID", ""}));
        EXPECT_EQ(Form().Grid("DATAGrid").RowCount(), 2);
        for (const char* name : {"SavePlotBut", "AllBut", "NonBut", "InvBut"}) EXPECT_FALSE(W(name)->isEnabled()) << name;
        EXPECT_EQ(AnalysisData.Data[1][1], MissingValue);
        EXPECT_EQ(AnalysisData.DataFileName, job);
        EXPECT_EQ(AnalysisData.DataSource, 1);  // another kind leaves the source as it was
    }
    // The messages are emptied at the start of each pass, so what is left here comes from kind 4
    // alone.
    EXPECT_EQ(Prompts().Messages, Strings{"Unknown file type identifier: 4"});
}

TEST_F(SpssLoad, TheLoadersReadServesTheRunsUntilAnotherFileIsLoaded)
{
    KV_REQUIRE_PSPP();
    const std::string path = PsppFixture();
    Form().SPSSData.SettleClock = spsstest::SettledClock();
    const std::string text = File("a.dat");
    spsstest::WriteBytes(text, "a b\r\n1 0\r\n");
    const std::string job = File("a.job");
    spsstest::WriteBytes(job, "title=x;\r\n");
    const std::string other = File("other.sav");
    // The same bytes under another name: equal content does not keep the earlier read alive, and
    // loading the first file again has to start a reader.
    spsstest::WriteBytes(other, spsstest::ReadBytes(path));
    struct {
        std::string File;
        std::int32_t Kind;
        std::uint64_t Starts;  // readers set to work when the first file is loaded again
    } const cases[] = {{path, 1, 0}, {text, 2, 1}, {job, 3, 1}, {other, 1, 1}};
    std::uint64_t starts = sav::ReaderStarts();
    ASSERT_TRUE(Form().LoadDataFile(path, 1, false));
    EXPECT_EQ(sav::ReaderStarts(), starts + 1);
    // Each pass ends with the first file loaded again, so the next one begins with its read kept,
    // whatever was loaded in between.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        // A run reads the unchanged file without a reader.
        starts = sav::ReaderStarts();
        ASSERT_TRUE(Form().LoadAnalysisData(1));
        EXPECT_EQ(sav::ReaderStarts(), starts);
        Form().LoadDataFile(c.File, c.Kind, false);
        // The count is taken again after the load in between, which may start a reader of its own,
        // as other.sav does. The check then covers the return to the first file alone.
        starts = sav::ReaderStarts();
        ASSERT_TRUE(Form().LoadDataFile(path, 1, false));
        EXPECT_EQ(sav::ReaderStarts(), starts + c.Starts);
    }
}

// A simulated set replaces the data as a loaded file does: the kept read of the SPSS file goes
// with it, and loading the file again sets a reader to work.
TEST_F(SpssLoad, ASimulatedSetLetsTheKeptReadGo)
{
    KV_REQUIRE_PSPP();
    const std::string path = PsppFixture();
    Form().SPSSData.SettleClock = spsstest::SettledClock();
    ASSERT_TRUE(Form().LoadDataFile(path, 1, false));
    As<QTabWidget>("SIMPages")->setCurrentWidget(W("SIM_RM"));
    As<QComboBox>("SimAnz")->setEditText("3");
    As<QComboBox>("SimRange")->setEditText("1");
    Form().def_rmClick();
    As<QComboBox>("SimObs")->setEditText("6");
    Form().GenButClick();
    ASSERT_EQ(Prompts().Messages, Strings{});
    // Both assertions make sure that the simulation really took place. If it had stopped at a
    // message, the reader count below would say nothing about what it does to the kept read.
    ASSERT_EQ(AnalysisData.DataSource, SourceRaschSimulation);
    const std::uint64_t starts = sav::ReaderStarts();
    ASSERT_TRUE(Form().LoadDataFile(path, 1, false));
    EXPECT_EQ(sav::ReaderStarts(), starts + 1);
}

TEST_F(SpssLoad, AJobFileIsAppendedToTheEditor)
{
    TTextPaneQt job(As<QPlainTextEdit>("job"));
    job.SetText("old line");
    const std::string path = File("b.job");
    // The three lines end in LF, in CR LF and in nothing. In the editor they are all separated by
    // CR LF, and the existing line is kept in front of them.
    spsstest::WriteBytes(path, "first;\nsecond;\r\nthird;");
    ASSERT_TRUE(Form().LoadDataFile(path, 3, true));
    EXPECT_EQ(job.Text(), "old line\r\nfirst;\r\nsecond;\r\nthird;");
    EXPECT_EQ(CurrentPage("RMPages"), "RM_SYN_View");
    EXPECT_EQ(Form().HistoryEntries(), Strings{path});

    // The successful load turned to the syntax page. Going back to the data page first makes it
    // visible that the failed load turns nowhere.
    ShowPage(W("RM_DAT_View"));
    EXPECT_FALSE(Form().LoadDataFile(File("none.job"), 3, false));
    EXPECT_EQ(Prompts().Messages, Strings{"Error opening " + File("none.job")});
    EXPECT_EQ(job.Text(), "old line\r\nfirst;\r\nsecond;\r\nthird;");
    EXPECT_EQ(CurrentPage("RMPages"), "RM_DAT_View");
}

// A device never ends and a pipe waits for a writer: neither is read. A job file larger than the
// editor takes is refused whole.
TEST_F(SpssLoad, JobFilesThatCannotBeReadLeaveTheEditorAsItWas)
{
    const std::string fifo = File("pipe.job");
    // No one opens this pipe for writing, so an ordinary open for reading would wait forever and
    // hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TMainForm::TTextFileLimits limits;
    limits.JobFileBytes = 10;
    Form().SetTextFileLimits(limits);
    const std::string large = File("large.job");
    // The text has 9 characters and the line end 2, so its 11 bytes are one more than the limit of
    // 10. The shorter title written further down makes exactly 10.
    spsstest::WriteBytes(large, "title=ab;\r\n");
    const struct {
        std::string File;
        std::string Message;
    } cases[] = {
        {"/dev/zero", "Error opening /dev/zero: not a regular file"},
        {fifo, "Error opening " + fifo + ": not a regular file"},
        {large, "Error reading " + large + ": a job file holds at most 10 bytes."},
    };
    TTextPaneQt job(As<QPlainTextEdit>("job"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        job.SetText("old line");
        Prompts().Messages.clear();
        Prompts().FileAnswers.push_back(c.File);
        Prompts().YesNoAnswers.push_back(false);  // the edited text stays
        QTest::mouseClick(W("OpenJOBBut"), Qt::LeftButton);
        EXPECT_EQ(Prompts().Messages, Strings{c.Message});
        EXPECT_EQ(job.Text(), "old line");
        // A refused file must not become the name of the edited job either, or a later save could
        // go to a file whose content was never shown.
        EXPECT_EQ(Form().JobFileName(), "");
    }
    // Ten bytes are taken.
    spsstest::WriteBytes(large, "title=a;\r\n");
    Prompts().Messages.clear();
    ASSERT_TRUE(Form().LoadDataFile(large, 3, false));
    EXPECT_EQ(job.Text(), "old line\r\ntitle=a;");
    EXPECT_TRUE(Prompts().Messages.empty());
}

}  // namespace
}  // namespace kv::test
