// Text data through the window: the preview, READ, the view options and the small editor.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <sys/stat.h>

#include "data_window_test_support.h"

namespace kv::test {
namespace {

// Fixture for the text data tests: a test writes a small file, previews it through OPEN... or
// LoadDataFile, may press READ, and then checks the form's widgets, the global AnalysisData and
// the recorded prompts. Both panes wrap editors of the form under test, so they are built after
// the base SetUp and released before the base TearDown. Answers to dialogs have to be queued
// before the click that opens the dialog.
class TextData : public DataPageTest {
protected:
    void SetUp() override
    {
        DataPageTest::SetUp();
        log_ = std::make_unique<TTextPaneQt>(As<QPlainTextEdit>("log"));
        viewer_ = std::make_unique<TTextPaneQt>(As<QPlainTextEdit>("asciipreview"));
    }
    void TearDown() override
    {
        // The wrappers go first because the widgets they were built on belong to the setup that
        // the base TearDown undoes.
        log_.reset();
        viewer_.reset();
        DataPageTest::TearDown();
    }
    // Writes the given bytes under a test file name and returns the full path. Writing the same
    // name again replaces the content, which some tests use to change a file behind the form's
    // back.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = File(name);
        spsstest::WriteBytes(path, bytes);
        return path;
    }
    // Calls click() directly instead of sending a mouse event. Qt ignores click() on a disabled
    // button, so a test that must run a handler regardless calls the form's method. The cast is
    // unchecked: the name has to belong to a button.
    void Click(const char* name) { static_cast<QAbstractButton*>(W(name))->click(); }
    Strings ViewerLines() { return LinesOf(*viewer_); }
    // Copies the pane line by line, so an expected list also fixes the number of lines, including
    // an empty last one.
    static Strings LinesOf(const TTextPaneQt& pane)
    {
        Strings lines;
        for (int i = 0; i < pane.LineCount(); ++i) lines.push_back(pane.Line(i));
        return lines;
    }
    // Opens the file with OPEN... as the user does, after choosing the line ends with their button.
    void OpenAs(const char* lineEnds, const std::string& path)
    {
        // Space on a radio button that is already checked toggles nothing, so in that case no
        // preview runs here.
        QTest::keyClick(W(lineEnds), Qt::Key_Space);  // previews the file named before, if any
        // The preview just triggered may have read the previous file with line ends that do not
        // fit it and left a note. Clearing here means that the messages a test sees afterwards
        // come from opening the new file.
        Prompts().Messages.clear();
        // Queued before the click, because the handler asks for the file name while the click is
        // being processed.
        Prompts().FileAnswers.push_back(path);
        QTest::mouseClick(W("OpenASCIIBut"), Qt::LeftButton);
    }
    std::unique_ptr<TTextPaneQt> log_;
    std::unique_ptr<TTextPaneQt> viewer_;
};

// A header, CR LF lines, a last line without line end; "1,5", "NA" and "nan" do not convert.
const char* const Mixed = "a b c\r\n1,5 NA 1E2\r\n-.5 1 nan\r\n0 1 0";

// Opens a file through the button and checks what a preview sets: counts, names, viewer, grid
// size, page, history and the emphasis on the buttons. Values that do not convert cause no message
// yet; they matter only at READ.
TEST_F(TextData, PreviewCountsNamesAndShowsTheFile)
{
    const std::string path = Write("mixed.dat", Mixed);
    As<QCheckBox>("opt_ascii_hdr")->setChecked(true);  // no file named yet: no preview
    Prompts().FileAnswers.push_back(path);
    Click("OpenASCIIBut");

    const TFileDialogSettings& dialog = Prompts().FileDialogs.at(0);
    EXPECT_EQ(dialog.Title, "Read ASCII Data...");
    EXPECT_EQ(dialog.Filter, "ASCII Data (*.dat)|*.dat|All files (*.*)|*.*");
    EXPECT_EQ(dialog.InitialDir, ".");
    EXPECT_TRUE(Prompts().Messages.empty());
    EXPECT_EQ(Form().StatusText(0), " Preview: 3 variables and 3 observations found. Click READ to proceed...");
    EXPECT_EQ(Ss(As<QLabel>("asciifilenamepanel")->text()), path);
    // The header takes number 0, so the number in front of a data line equals its observation
    // number.
    EXPECT_EQ(ViewerLines(), (Strings{"[T0000] a b c", "[T0001] 1,5 NA 1E2", "[T0002] -.5 1 nan", "[T0003] 0 1 0"}));
    EXPECT_EQ(GridColumn("asciivars", 0), (Strings{"Var.No.", " 1", " 2", " 3"}));
    EXPECT_EQ(GridColumn("asciivars", 1), (Strings{"Name", "a", "b", "c"}));
    EXPECT_EQ(AnalysisData.DataSource, 2);
    EXPECT_EQ(AnalysisData.DataFileName, path);
    EXPECT_EQ(AnalysisData.VariableCount, 3);
    EXPECT_EQ(AnalysisData.ItemCount, 3);
    EXPECT_EQ(AnalysisData.CaseCount, 3);
    EXPECT_EQ(AnalysisData.ObservationCount, 3);
    // One row more than the 3 cases for the headings, and one column more than the 3 variables for
    // the observation number.
    EXPECT_EQ(Form().Grid("DATAGrid").RowCount(), 4);
    EXPECT_EQ(Form().Grid("DATAGrid").ColCount(), 4);
    EXPECT_TRUE(W("ASCIIReadBut")->isEnabled());
    // Bold marks the suggested next step: after a preview READ is bold and OPEN... no longer is.
    EXPECT_TRUE(IsBold(W("ASCIIReadBut")));
    EXPECT_EQ(CurrentPage("DATPages"), "DAT_ASCII_Page");
    EXPECT_EQ(Form().HistoryEntries(), Strings{path});
    EXPECT_TRUE(IsBold(W("RunBut")));
    EXPECT_FALSE(IsBold(W("OpenASCIIBut")));

    // Without the header option the names are proposed and every line is a case.
    As<QCheckBox>("opt_ascii_hdr")->setChecked(false);
    EXPECT_EQ(GridColumn("asciivars", 1), (Strings{"Name", "v1", "v2", "v3"}));
    EXPECT_EQ(AnalysisData.CaseCount, 4);
    // Previewing the same file again through an option does not add a second history entry.
    EXPECT_EQ(Form().HistoryEntries(), Strings{path});
}

// Follows Mixed through READ: three of its nine values do not convert, so they become missing
// values and three warnings, while the remaining six are stored.
TEST_F(TextData, ReadStoresMarkersWarnsAndFillsTheGridAndLists)
{
    const std::string path = Write("mixed.dat", Mixed);
    As<QCheckBox>("opt_ascii_hdr")->setChecked(true);
    ASSERT_TRUE(Form().LoadDataFile(path, 2, true));
    // Row 2, column 2 of the variable grid is the label of the second variable. READ has to take
    // it from the grid, and the lists then show the variable as "b (Second)".
    Form().Grid("asciivars").SetCell(2, 2, "Second");
    log_->Clear();
    // Starting at 5 shows that READ adds its warnings to the count instead of resetting it: 5 + 3
    // = 8.
    AnalysisData.WarningCount = 5;
    Click("ASCIIReadBut");

    const long double M = MissingValue;
    // Cases are counted from index 1, so three cases need four rows.
    ASSERT_EQ(AnalysisData.DataValues.Size(), 4);
    // Each case row begins with a constant 1 and the variables follow from index 1. The line "1,5
    // NA 1E2" therefore gives 1, missing, missing, 100: a decimal comma does not convert, an
    // exponent does.
    EXPECT_EQ(AnalysisData.DataValues[1].Std(), (std::vector<long double>{1, M, M, 100}));
    EXPECT_EQ(AnalysisData.DataValues[2].Std(), (std::vector<long double>{1, -0.5L, 1, M}));
    EXPECT_EQ(AnalysisData.DataValues[3].Std(), (std::vector<long double>{1, 0, 1, 0}));
    EXPECT_EQ(AnalysisData.VariableNames.Std(), (Strings{"", "a", "b", "c"}));
    EXPECT_EQ(AnalysisData.VariableLabels.Std(), (Strings{"", "", "Second", ""}));
    EXPECT_EQ(AnalysisData.WarningCount, 8);
    // Line numbers leave out the header, and the position is the number of the value in its case.
    // The character shown is a separator following the bad value, not part of it: 20 is the space
    // after "1,5" and "NA", 0A the line feed after "nan".
    EXPECT_EQ(log_->Text(), " > Reading " + path + "240305140709...\r\n"
                            " ** WARNING: Invalid character at line    1, position   1:   (HEX 20)\r\n"
                            " ** WARNING: Invalid character at line    1, position   2:   (HEX 20)\r\n"
                            " ** WARNING: Invalid character at line    2, position   3: <0A> (HEX 0A)");
    // Three warnings lead to a single message box; the details go to the log.
    EXPECT_EQ(Prompts().Messages, Strings{"Warning: Ambiguities occurred. Check OUTPUT > LOG for details."});

    EXPECT_EQ(GridRow("DATAGrid", 0), (Strings{"Obs", "a", "b", "c"}));
    // Cells are five characters wide with one decimal, and a missing value appears as a
    // right-aligned dot.
    EXPECT_EQ(GridRow("DATAGrid", 1), (Strings{"1", "    .", "    .", "100.0"}));
    EXPECT_EQ(GridRow("DATAGrid", 2), (Strings{"2", " -0.5", "  1.0", "    ."}));
    EXPECT_EQ(GridRow("DATAGrid", 3), (Strings{"3", "  0.0", "  1.0", "  0.0"}));
    EXPECT_EQ(Texts("usevarlist"), (Strings{"a", "b (Second)", "c"}));
    EXPECT_EQ(Enabled("usevarlist"), "+++");
    EXPECT_EQ(Items("wghtvarbox"), (Strings{"no weighting", "a", "b (Second)", "c"}));
    EXPECT_EQ(Texts("exportlist"), (Strings{"_obs", "a", "b (Second)", "c"}));
    EXPECT_EQ(Texts("LRCritList"), (Strings{"a", "b (Second)", "c"}));
    EXPECT_EQ(Status(), (Strings{" Reading data: 0 errors and 3 warnings occured. Pls. check the log!", "ASCII",
                                 "3", "3", path}));
    EXPECT_EQ(AnalysisData.DataSource, 2);
    EXPECT_EQ(CurrentPage("DATPages"), "DAT_GRID_Page");
    for (const char* name : {"AllBut", "NonBut", "InvBut", "RunBut", "exp_but"}) EXPECT_TRUE(W(name)->isEnabled()) << name;
    EXPECT_FALSE(IsBold(W("ASCIIReadBut")));
}

// The decimal option changes DecimalSeparator, but values in the file are read with a dot either
// way: 1.5 and 2.25 convert without a warning while the separator is a comma.
TEST_F(TextData, CleanDataReadSuccessfullyWhateverTheDecimalOption)
{
    const std::string path = Write("clean.dat", "1 0 1.5\r\n0 1 2.25\r\n");
    As<QRadioButton>("deccom")->setChecked(true);  // no file named yet: nothing is previewed
    EXPECT_EQ(Form().StatusText(0), "  Ready!");
    ASSERT_TRUE(Form().LoadDataFile(path, 2, false));
    EXPECT_EQ(DecimalSeparator, ',');
    Click("ASCIIReadBut");
    EXPECT_TRUE(Prompts().Messages.empty());
    EXPECT_EQ(Form().StatusText(0), " Data read successfully!");
    EXPECT_EQ(AnalysisData.DataValues[2].Std(), (std::vector<long double>{1, 0, 1, 2.25L}));
    // The grid rounds for display only; the stored value stays 2.25. That number is exact in
    // binary, so this is a true tie and it goes up to 2.3, where printf's usual rounding to even
    // would give 2.2.
    EXPECT_EQ(GridRow("DATAGrid", 2), (Strings{"2", "  0.0", "  1.0", "  2.3"}));
    As<QRadioButton>("decdot")->setChecked(true);  // previews the file again
    EXPECT_EQ(DecimalSeparator, '.');
    // A new preview drops the variables that the earlier READ had put into the list, so the user
    // has to press READ again.
    EXPECT_TRUE(Texts("usevarlist").empty());
}

// Each line here ends in a space before its line end. That trailing separator must not count as a
// fourth variable or as an empty name.
TEST_F(TextData, AnExportedFilePreviewsAsThreeCases)
{
    const std::string path = Write("export.dat", "ID v1 v2 \r\n1 0 1 \r\n2 1 1 \r\n3 0 0 \r\n");
    As<QCheckBox>("opt_ascii_hdr")->setChecked(true);
    ASSERT_TRUE(Form().LoadDataFile(path, 2, false));
    EXPECT_EQ(Form().StatusText(0), " Preview: 3 variables and 3 observations found. Click READ to proceed...");
    EXPECT_EQ(GridColumn("asciivars", 1), (Strings{"Name", "ID", "v1", "v2"}));
    Click("ASCIIReadBut");
    EXPECT_EQ(Form().StatusText(0), " Data read successfully!");
    EXPECT_EQ(GridRow("DATAGrid", 3), (Strings{"3", "  3.0", "  0.0", "  0.0"}));
}

// ---- the lines of a file ---------------------------------------------------------------------

// Many programs write no line end after the last line: that line is a case like any other.
TEST_F(TextData, ALastLineWithoutLineEndIsPreviewedAndReadInEveryLineEndMode)
{
    const struct {
        const char* Option;
        const char* End;
    } modes[] = {{"opt_ascii_lf", "\n"}, {"opt_ascii_cr", "\r"}, {"opt_ascii_crlf", "\r\n"}};
    // Space toggles the box, which starts unchecked, so one press here holds for all six rounds of
    // the loop and a second press after it switches the header off again.
    QTest::keyClick(W("opt_ascii_hdr"), Qt::Key_Space);
    for (const auto& m : modes) {
        for (const bool ended : {false, true}) {
            // Names the mode and whether the last line is ended, since the assertions are the same
            // in all rounds and a failure would not tell them apart.
            SCOPED_TRACE(std::string(m.Option) + (ended ? " ended" : " open"));
            const std::string e = m.End;
            const std::string bytes = "a b c" + e + "1 0 1" + e + "0 1 1" + e + "1 1 0" + (ended ? e : "");
            const std::string path = Write(ended ? "ended.dat" : "open.dat", bytes);
            OpenAs(m.Option, path);
            // The line ends match the chosen option, so no note about another file style may
            // appear.
            EXPECT_TRUE(Prompts().Messages.empty());
            EXPECT_EQ(Form().StatusText(0), " Preview: 3 variables and 3 observations found. Click READ to proceed...");
            EXPECT_EQ(ViewerLines(), (Strings{"[T0000] a b c", "[T0001] 1 0 1", "[T0002] 0 1 1", "[T0003] 1 1 0"}));
            QTest::mouseClick(W("ASCIIReadBut"), Qt::LeftButton);
            EXPECT_TRUE(Prompts().Messages.empty());
            EXPECT_EQ(Status(), (Strings{" Data read successfully!", "ASCII", "3", "3", path}));
            ASSERT_EQ(AnalysisData.DataValues.Size(), 4);
            // The third case is the line that may lack its end. Its values 1 1 0 follow the
            // constant 1, so a dropped or shortened last line would show up here.
            EXPECT_EQ(AnalysisData.DataValues[3].Std(), (std::vector<long double>{1, 1, 1, 0}));
            EXPECT_EQ(GridRow("DATAGrid", 3), (Strings{"3", "  1.0", "  1.0", "  0.0"}));
        }
    }
    // One line and no line end at all: one case.
    QTest::keyClick(W("opt_ascii_hdr"), Qt::Key_Space);
    // Here the end of the file is the only thing that closes the line, and without a header that
    // line is the first case.
    OpenAs("opt_ascii_crlf", Write("one.dat", "1 0 1"));
    EXPECT_EQ(Form().StatusText(0), " Preview: 3 variables and 1 observations found. Click READ to proceed...");
    QTest::mouseClick(W("ASCIIReadBut"), Qt::LeftButton);
    EXPECT_EQ(Form().StatusText(0), " Data read successfully!");
    EXPECT_EQ(AnalysisData.DataValues[1].Std(), (std::vector<long double>{1, 1, 0, 1}));
}

// The values stay a stream; a line holding another number of them ends READ with warnings.
TEST_F(TextData, ALineWithAValueTooManyOrTooFewEndsReadWithWarnings)
{
    const char* const head = "a b c\r\n1 0 1\r\n";
    const struct {
        std::string Lines;
        Strings Log;  // after the line that names the file
        std::vector<long double> Case3;
    } cases[] = {
        {"0 1 1 1\r\n1 1 0\r\n0 0 1\r\n",
         {" ** WARNING: Line    2 after the header holds 4 values, the file has 3 variables: the cases after it are "
          "shifted."},
         {1, 1, 1, 1}},
        {"0 1\r\n1 1 0\r\n0 0 1\r\n",
         {" ** WARNING: Line    2 after the header holds 2 values, the file has 3 variables: the cases after it are "
          "shifted.",
          " ** WARNING: Invalid character at line    4, position   3: <EOF> (HEX --)"},
         {1, 1, 0, 0}},
        {"0 1 1\r\n1 1 0\r\n0 0 1", {}, {1, 1, 1, 0}},  // sound
    };
    QTest::keyClick(W("opt_ascii_hdr"), Qt::Key_Space);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lines);
        const std::string path = Write("lines.dat", head + c.Lines);
        OpenAs("opt_ascii_crlf", path);
        // The preview counts lines as observations, not values divided by variables, so it finds 4
        // whether the file holds 13, 11 or 12 values.
        EXPECT_EQ(Form().StatusText(0), " Preview: 3 variables and 4 observations found. Click READ to proceed...");
        // READ adds to this counter, so it has to start at zero for each file if it is to equal
        // the number of expected log lines.
        AnalysisData.WarningCount = 0;
        log_->Clear();
        QTest::mouseClick(W("ASCIIReadBut"), Qt::LeftButton);

        Strings log = LinesOf(*log_);
        ASSERT_FALSE(log.empty());
        // Drops the line that names the file being read; what remains are the warnings.
        log.erase(log.begin());
        EXPECT_EQ(log, c.Log);
        EXPECT_EQ(AnalysisData.DataValues[3].Std(), c.Case3);
        const auto w = static_cast<std::int32_t>(c.Log.size());
        EXPECT_EQ(AnalysisData.WarningCount, w);
        if (w == 0) {
            EXPECT_EQ(Form().StatusText(0), " Data read successfully!");
            EXPECT_TRUE(Prompts().Messages.empty());
        } else {
            EXPECT_EQ(Form().StatusText(0),
                      " Reading data: 0 errors and " + IntText(w) + " warnings occured. Pls. check the log!");
            EXPECT_EQ(Prompts().Messages, Strings{"Warning: Ambiguities occurred. Check OUTPUT > LOG for details."});
        }
    }
}

// A note appears when the line ends found do not fit the chosen option. It does not stop the load,
// which succeeds with the counts that the chosen option yields.
TEST_F(TextData, LineEndNotesAndTheLineEndOptions)
{
    const std::string windows = Write("w.dat", "1 0\r\n0 1\r\n");
    As<QRadioButton>("opt_ascii_lf")->setChecked(true);
    ASSERT_TRUE(Form().LoadDataFile(windows, 2, false));
    EXPECT_EQ(Prompts().Messages, Strings{"Note: The file seems to be Windows-style - check End-of-Line (CR/LF) option."});
    EXPECT_EQ(AnalysisData.CaseCount, 4);  // every line end counts twice

    Prompts().Messages.clear();
    As<QRadioButton>("opt_ascii_crlf")->setChecked(true);  // previews the named file again
    EXPECT_TRUE(Prompts().Messages.empty());
    // With the matching option the same bytes give the two real lines, and no note appears.
    EXPECT_EQ(AnalysisData.CaseCount, 2);

    const std::string linux = Write("l.dat", "1 0\n0 1\n");
    ASSERT_TRUE(Form().LoadDataFile(linux, 2, false));
    EXPECT_EQ(Prompts().Messages, Strings{"Note: The file seems to be Linux-style - check End-of-Line (LF) option."});
    const std::string mac = Write("m.dat", "1 0\r0 1\r");
    Prompts().Messages.clear();
    As<QRadioButton>("opt_ascii_cr")->setChecked(true);  // previews l.dat: the Linux note again
    ASSERT_TRUE(Form().LoadDataFile(mac, 2, false));
    // The list holds a single note, the one from previewing l.dat under the CR option. Loading
    // m.dat, which fits that option, adds none.
    EXPECT_EQ(Prompts().Messages, Strings{"Note: The file seems to be Linux-style - check End-of-Line (LF) option."});
    EXPECT_EQ(AnalysisData.CaseCount, 2);
}

// Switches the view options one after another and compares the whole viewer text each time. Text,
// hex and decimal are separate rows per line, and the viewer never ends up with none of them.
TEST_F(TextData, ViewOptionsPreviewAgainAndOneViewStaysChecked)
{
    const std::string path = Write("v.dat", "A\r\n");
    ASSERT_TRUE(Form().LoadDataFile(path, 2, false));
    EXPECT_EQ(ViewerLines(), Strings{"[T0001] A"});
    As<QCheckBox>("opt_ascii_hex")->setChecked(true);
    // With a numeric view on, the text row is padded to cells of three characters so that A stands
    // above its code 41. The dashes are as long as the row: 7 for the tag, a space and one cell
    // make 11.
    EXPECT_EQ(ViewerLines(), (Strings{"[T0001]   A", "-----------", "[H0001]  41", ""}));
    As<QCheckBox>("opt_ascii_linenum")->setChecked(false);
    As<QCheckBox>("opt_ascii_dis")->setChecked(true);
    As<QCheckBox>("opt_ascii_txt")->setChecked(false);
    // Three options changed since the last look: no line tags, line ends shown, no text row. The
    // line end appears in the notation of the row, here as hex codes.
    EXPECT_EQ(ViewerLines(), (Strings{"-------------", " 41  <0D><0A>", ""}));
    As<QCheckBox>("opt_ascii_hex")->setChecked(false);  // none left: Text comes back
    EXPECT_TRUE(As<QCheckBox>("opt_ascii_txt")->isChecked());
    EXPECT_EQ(ViewerLines(), Strings{"A  <CR><LF>"});
    As<QCheckBox>("opt_ascii_dec")->setChecked(true);
    // The same bytes in both rows: the text row names the line end, the decimal row gives its
    // codes 13 and 10. Each row is 3 + 2 + 8 = 13 characters long, as are the dashes.
    EXPECT_EQ(ViewerLines(), (Strings{"  A  <CR><LF>", "-------------", " 65  <13><10>", ""}));
    EXPECT_TRUE(Prompts().Messages.empty());
}

// Covers both answers to the question about the limit of 5000 cases. Declining leaves source and
// page as they were; accepting cuts the data after case 5000.
TEST_F(TextData, MoreThanFiveThousandLinesAskFirst)
{
    std::string bytes;
    for (int i = 0; i < 6000; ++i) bytes += i % 2 == 0 ? "1 0\r\n" : "0 1\r\n";
    const std::string path = Write("many.dat", bytes);
    const std::string question = path + " contains 6000 observations - only 5000 will be processed - continue anyway?";

    // A successful preview sets the source to 2, so starting from 1 makes an unwanted change
    // visible.
    AnalysisData.DataSource = 1;
    Prompts().FileAnswers.push_back(path);
    Prompts().YesNoAnswers.push_back(false);
    ShowPage(W("DAT_SPSS_Page"));
    Click("OpenASCIIBut");
    EXPECT_EQ(Prompts().Questions, Strings{question});
    EXPECT_TRUE(Prompts().Messages.empty());
    EXPECT_EQ(Form().StatusText(0), "  Ready");
    EXPECT_EQ(AnalysisData.DataSource, 1);
    EXPECT_FALSE(W("ASCIIReadBut")->isEnabled());
    EXPECT_EQ(CurrentPage("DATPages"), "DAT_SPSS_Page");

    Prompts().YesNoAnswers.push_back(true);
    ASSERT_TRUE(Form().LoadDataFile(path, 2, false));
    EXPECT_EQ(AnalysisData.CaseCount, 5000);
    EXPECT_EQ(Form().Grid("DATAGrid").RowCount(), 5001);
    Click("ASCIIReadBut");
    EXPECT_EQ(Form().StatusText(0), " Data read successfully!");
    EXPECT_EQ(AnalysisData.DataValues.Size(), 5001);
    // Even loop indexes wrote "1 0" and odd ones "0 1". Case 5000 comes from index 4999 and so
    // holds 0 and 1, which shows that the first 5000 lines were kept in order.
    EXPECT_EQ(GridRow("DATAGrid", 5000), (Strings{"5000", "  0.0", "  1.0"}));
}

TEST_F(TextData, AFileThatCannotBeOpenedIsAFailure)
{
    const std::string path = File("absent.dat");
    AnalysisData.DataSource = 1;
    Prompts().FileAnswers.push_back(path);
    Click("OpenASCIIBut");
    EXPECT_EQ(Prompts().Messages, Strings{"Error opening " + path});
    EXPECT_EQ(Form().StatusText(0), " Error opening " + path);
    // Still the value set above: a file that cannot be opened does not become the data source.
    EXPECT_EQ(AnalysisData.DataSource, 1);
    EXPECT_FALSE(W("ASCIIReadBut")->isEnabled());
    EXPECT_FALSE(IsBold(W("RunBut")));

    // READ of a file gone since its preview says so and changes nothing.
    const std::string shown = Write("gone.dat", "1 0\r\n");
    ASSERT_TRUE(Form().LoadDataFile(shown, 2, false));
    // The file disappears after the preview has enabled READ, so READ has to notice the failure
    // itself when it opens the file.
    std::filesystem::remove(shown);
    Prompts().Messages.clear();
    Click("ASCIIReadBut");
    EXPECT_EQ(Prompts().Messages, Strings{"Error opening " + shown});
    EXPECT_TRUE(Texts("usevarlist").empty());
}

// SAVE... writes the editor's text and names the saved file for the options and READ; the data
// set loaded stays as it is until READ previews and reads the saved text.
TEST_F(TextData, SavingTheEditorKeepsTheLoadedDataAndReadWorksOnTheSavedText)
{
    // The second round saves over the loaded file itself. The path then cannot tell old from new,
    // so only the counts and values show that saving left the data set alone.
    for (const bool sameName : {false, true}) {
        SCOPED_TRACE(sameName);
        const std::string path = Write("first.dat", "1 0 1\r\n0 1 1\r\n");
        As<QCheckBox>("opt_ascii_linenum")->setChecked(false);
        ASSERT_TRUE(Form().LoadDataFile(path, 2, false));
        QTest::mouseClick(W("ASCIIReadBut"), Qt::LeftButton);
        ASSERT_EQ(AnalysisData.DataValues.Size(), 3);
        const Strings status = Status();
        const Strings row = GridRow("DATAGrid", 2);

        // The user types a new text of two variables and three lines over the old one.
        auto* viewer = As<QPlainTextEdit>("asciipreview");
        // Selects the whole old text, so the first typed character replaces it.
        QTest::keyClick(viewer, Qt::Key_A, Qt::ControlModifier);
        for (const char* line : {"1 0", "0 1"}) {
            QTest::keyClicks(viewer, QString::fromLatin1(line));
            QTest::keyClick(viewer, Qt::Key_Return);
        }
        QTest::keyClicks(viewer, QStringLiteral("1 1"));
        EXPECT_TRUE(IsBold(W("save_ascii_but")));
        const std::string saved = sameName ? path : File("edited.dat");
        Prompts().FileAnswers.push_back(saved);
        QTest::mouseClick(W("save_ascii_but"), Qt::LeftButton);

        EXPECT_EQ(Prompts().FileDialogs.back().Title, "Save content of ascii editor to file...");
        // The last line was typed without Return, yet the file ends with CR LF: saving closes
        // every line.
        EXPECT_EQ(spsstest::ReadBytes(saved), "1 0\r\n0 1\r\n1 1\r\n");
        EXPECT_EQ(Ss(As<QLabel>("asciifilenamepanel")->text()), saved);
        EXPECT_FALSE(IsBold(W("save_ascii_but")));
        // Nothing else changed: the data set, its lists, its grid and the status bar.
        EXPECT_EQ(AnalysisData.DataFileName, path);
        EXPECT_EQ(AnalysisData.DataSource, 2);
        // These still describe the old data of three variables and two cases, although the named
        // file now holds two variables and three cases.
        EXPECT_EQ(AnalysisData.VariableCount, 3);
        EXPECT_EQ(AnalysisData.CaseCount, 2);
        EXPECT_EQ(AnalysisData.DataValues[2].Std(), (std::vector<long double>{1, 0, 1, 1}));
        EXPECT_EQ(Texts("usevarlist"), (Strings{"v1", "v2", "v3"}));
        EXPECT_EQ(GridRow("DATAGrid", 2), row);
        EXPECT_EQ(Status(), status);
        EXPECT_TRUE(W("ASCIIReadBut")->isEnabled());

        // READ now works on the saved text, with its own counts.
        QTest::mouseClick(W("ASCIIReadBut"), Qt::LeftButton);
        EXPECT_EQ(AnalysisData.DataFileName, saved);
        EXPECT_EQ(AnalysisData.VariableCount, 2);
        EXPECT_EQ(AnalysisData.CaseCount, 3);
        EXPECT_EQ(GridRow("DATAGrid", 3), (Strings{"3", "  1.0", "  1.0"}));
        EXPECT_EQ(Texts("usevarlist"), (Strings{"v1", "v2"}));
        // Three cases and two variables differ here, which shows the order of the panels: message,
        // kind of data, cases, variables, file.
        EXPECT_EQ(Status(), (Strings{" Data read successfully!", "ASCII", "3", "2", saved}));
        EXPECT_TRUE(Prompts().Messages.empty());
        // Neither loading with the last argument false nor saving enters a file in the history.
        EXPECT_TRUE(Form().HistoryEntries().empty());
    }
}

// The loaded file has three variables and the saved text two, so the count tells which of them the
// option previewed. DataFileName follows the saved file only with that preview.
TEST_F(TextData, AnOptionAfterSavingPreviewsTheSavedText)
{
    const std::string path = Write("first.dat", "1 0 1\r\n");
    ASSERT_TRUE(Form().LoadDataFile(path, 2, false));
    TTextPaneQt(As<QPlainTextEdit>("asciipreview")).SetText("1 0");
    const std::string saved = File("edited.dat");
    Prompts().FileAnswers.push_back(saved);
    QTest::mouseClick(W("save_ascii_but"), Qt::LeftButton);
    EXPECT_EQ(AnalysisData.DataFileName, path);
    QTest::keyClick(W("opt_ascii_hex"), Qt::Key_Space);
    EXPECT_TRUE(As<QCheckBox>("opt_ascii_hex")->isChecked());
    EXPECT_EQ(AnalysisData.DataFileName, saved);
    EXPECT_EQ(AnalysisData.VariableCount, 2);
    EXPECT_EQ(AnalysisData.CaseCount, 1);
}

// ---- files without data -----------------------------------------------------------------------

TEST_F(TextData, AFileWithoutValuesPreviewsAsSuchAndReadLoadsNothing)
{
    const struct {
        const char* Bytes;
        bool Header;
        const char* Found;
    } cases[] = {
        {"", false, " Preview: 0 variables and 0 observations found - no data to read."},
        {"\r\n \r\n", false, " Preview: 0 variables and 2 observations found - no data to read."},
        {"a b\r\n", true, " Preview: 2 variables and 0 observations found - no data to read."},
        // No line end at all: the header alone, or separators alone.
        {"a b", true, " Preview: 2 variables and 0 observations found - no data to read."},
        {" \t ", false, " Preview: 0 variables and 0 observations found - no data to read."},
    };
    const std::string good = Write("good.dat", "1 0\r\n0 1\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        // A header option left on by the previous round would take the first line of good.dat as
        // names.
        As<QCheckBox>("opt_ascii_hdr")->setChecked(false);
        ASSERT_TRUE(Form().LoadDataFile(good, 2, false));
        // Real data is loaded first, so the later checks prove that the old status panels and
        // variable list were cleared and not merely empty from the start.
        Form().ASCIIReadButClick();
        ASSERT_EQ(Status().at(1), "ASCII");
        As<QCheckBox>("opt_ascii_hdr")->setChecked(c.Header);
        Prompts().Messages.clear();

        const std::string path = Write("empty.dat", c.Bytes);
        Prompts().FileAnswers.push_back(path);
        QTest::mouseClick(W("OpenASCIIBut"), Qt::LeftButton);
        EXPECT_TRUE(Prompts().Messages.empty());
        EXPECT_EQ(Status(), (Strings{c.Found, "", "", "", ""}));
        EXPECT_EQ(CurrentPage("DATPages"), "DAT_ASCII_Page");
        EXPECT_FALSE(W("ASCIIReadBut")->isEnabled());
        EXPECT_FALSE(IsBold(W("ASCIIReadBut")));

        // READ through the registry, as a job presses it, says so and loads nothing.
        Form().ASCIIReadButClick();
        EXPECT_EQ(Prompts().Messages, Strings{"No data found in " + path});
        EXPECT_EQ(Status(), (Strings{" No data found in " + path, "", "", "", ""}));
        EXPECT_TRUE(Texts("usevarlist").empty());
        // After a successful READ this cell holds "Obs"; "ID" shows that the grid was not filled
        // with data.
        EXPECT_EQ(Form().Grid("DATAGrid").Cell(0, 0), "ID");
        EXPECT_NE(CurrentPage("DATPages"), "DAT_GRID_Page");
    }
}

// The preview found data and left READ enabled, but by then the file holds one blank line. READ
// has to judge the file as it is now, not by the counts of the preview.
TEST_F(TextData, AFileEmptiedSincePreviewLoadsNothing)
{
    const std::string path = Write("gone.dat", "1 0\r\n0 1\r\n");
    ASSERT_TRUE(Form().LoadDataFile(path, 2, false));
    Write("gone.dat", " \r\n");
    QTest::mouseClick(W("ASCIIReadBut"), Qt::LeftButton);
    EXPECT_EQ(Prompts().Messages, Strings{"No data found in " + path});
    EXPECT_TRUE(Texts("usevarlist").empty());
    EXPECT_EQ(Status(), (Strings{" No data found in " + path, "", "", "", ""}));
}

// In a job, a file without values is a failure of the open command: the user gets the usual
// message and the log names the job line.
TEST_F(TextData, AJobOpeningAFileWithoutValuesCannotOpenIt)
{
    const std::string path = Write("empty.dat", "");
    TTextPaneQt(As<QPlainTextEdit>("job")).SetText("open ascii=" + path + ";");
    Form().Go_ButClick();
    EXPECT_EQ(Prompts().Messages, Strings{"No data found in " + path});
    EXPECT_NE(log_->Text().find(" *** SYNTAX ERROR in job line 1: Could not open " + path), std::string::npos)
        << log_->Text();
}

// ---- what a failed load leaves in the status bar ----------------------------------------------

TEST_F(TextData, AFailedLoadLeavesNoDataSetInTheStatusBar)
{
    std::string many;
    // 5001 lines are one more than the limit, just enough to raise the question that the queued
    // "no" then declines.
    for (int i = 0; i < 5001; ++i) many += "1 0\r\n";
    const std::string good = Write("good.dat", "1 0\r\n0 1\r\n");
    const struct {
        std::string File;
        std::int32_t Kind;
        std::string Panel0;
    } cases[] = {
        {File("absent.dat"), 2, " Error opening " + File("absent.dat")},
        {"/dev/null", 2, " Error opening /dev/null"},
        {Write("many.dat", many), 2, "  Ready"},  // declined
        {Write("text.sav", "1 0\r\n"), 1, "Error reading SPSS data."},
        {File("absent.job"), 3, ""},
        {good, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        ASSERT_TRUE(Form().LoadDataFile(good, 2, false));
        Form().ASCIIReadButClick();
        ASSERT_EQ(Status(), (Strings{" Data read successfully!", "ASCII", "2", "2", good}));
        // Removes the success text, so an expected empty first panel means that the failed load
        // wrote nothing there.
        Form().SetStatusText(0, "");
        Prompts().YesNoAnswers.push_back(false);
        EXPECT_FALSE(Form().LoadDataFile(c.File, c.Kind, false));
        EXPECT_EQ(Status(), (Strings{c.Panel0, "", "", "", ""}));
        // Only the file with too many lines uses up the queued answer. Left in the list, the
        // others would pile up for later rounds.
        Prompts().YesNoAnswers.clear();
        Prompts().Questions.clear();
    }
}

// ---- limits -----------------------------------------------------------------------------------

TEST_F(TextData, DevicesPipesAndOverlongFilesEndThePreviewWithTheirReason)
{
    const std::string fifo = File("pipe.dat");
    // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test.
    // /dev/zero is the opposite case, a source that never ends.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TMainForm::TTextFileLimits limits;
    limits.Preview.Variables = 3;
    limits.Preview.LineLength = 20;
    Form().SetTextFileLimits(limits);
    const std::string wide = Write("wide.dat", "1 2 3 4\r\n");
    // The second line is 21 characters long, one more than allowed, and the message counts lines
    // from 1.
    const std::string longLine = Write("long.dat", "1 2\r\n" + std::string(21, '1') + "\r\n");
    const struct {
        std::string File;
        std::string Message;
        std::string Panel0;
    } cases[] = {
        {"/dev/zero", "Error opening /dev/zero: not a regular file", " Error opening /dev/zero"},
        {fifo, "Error opening " + fifo + ": not a regular file", " Error opening " + fifo},
        {wide, "Error reading " + wide + ": 4 variables found - at most 3 can be read.", " Error reading " + wide},
        {longLine, "Error reading " + longLine + ": line 2 is longer than 20 characters.", " Error reading " + longLine},
    };
    const std::string good = Write("good.dat", "1 0 1\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        ASSERT_TRUE(Form().LoadDataFile(good, 2, false));
        ShowPage(W("DAT_SPSS_Page"));
        Prompts().Messages.clear();
        Prompts().FileAnswers.push_back(c.File);
        QTest::mouseClick(W("OpenASCIIBut"), Qt::LeftButton);
        EXPECT_EQ(Prompts().Messages, Strings{c.Message});
        EXPECT_EQ(Status(), (Strings{c.Panel0, "", "", "", ""}));
        EXPECT_EQ(CurrentPage("DATPages"), "DAT_SPSS_Page");
        EXPECT_FALSE(W("ASCIIReadBut")->isEnabled());
        EXPECT_TRUE(ViewerLines().empty());
        // The name already belongs to the rejected file while the counts still belong to good.dat,
        // so after a failure the two must not be read together.
        EXPECT_EQ(AnalysisData.DataFileName, c.File);
        EXPECT_EQ(AnalysisData.CaseCount, 1);  // the counts of the last preview
    }
    // Three variables and lines of twenty characters are read.
    const std::string edge = Write("edge.dat", "1 2 3\r\n" + std::string(20, '1') + "\r\n");
    ASSERT_TRUE(Form().LoadDataFile(edge, 2, false));
    EXPECT_EQ(AnalysisData.VariableCount, 3);
    EXPECT_EQ(AnalysisData.CaseCount, 2);
}

// The line limit applies to what the viewer shows, not to what is counted or read. The header uses
// up one of the three lines, so two of the six cases are visible.
TEST_F(TextData, ThePreviewShowsTheFirstLinesWithANoteAndReadTakesEveryCase)
{
    TMainForm::TTextFileLimits limits;
    limits.Preview.Lines = 3;
    Form().SetTextFileLimits(limits);
    std::string bytes = "a b\r\n";
    for (int i = 1; i <= 6; ++i) bytes += IntText(i) + " " + IntText(i % 2) + "\r\n";
    const std::string path = Write("six.dat", bytes);
    As<QCheckBox>("opt_ascii_hdr")->setChecked(true);
    ASSERT_TRUE(Form().LoadDataFile(path, 2, false));
    EXPECT_EQ(ViewerLines(), (Strings{"[T0000] a b", "[T0001] 1 1", "[T0002] 2 0", "[-----] Preview truncated."}));
    EXPECT_EQ(Form().StatusText(0), " Preview: 2 variables and 6 observations found. Click READ to proceed...");
    QTest::mouseClick(W("ASCIIReadBut"), Qt::LeftButton);
    // Case 6 lies beyond the lines shown, so its presence proves that READ goes through the whole
    // file.
    EXPECT_EQ(GridRow("DATAGrid", 6), (Strings{"6", "  6.0", "  0.0"}));
    EXPECT_EQ(Form().StatusText(0), " Data read successfully!");
}

TEST_F(TextData, FontButtonsOfTheViewer)
{
    auto* viewer = As<QPlainTextEdit>("asciipreview");
    QFont f = viewer->font();
    // A fixed starting size makes the expected sizes independent of the platform's default font.
    f.setPointSize(8);
    viewer->setFont(f);
    Click("incasciifont");
    EXPECT_EQ(viewer->font().pointSize(), 9);
    // Five steps down from 9 would end at 4; the size stops at 6, the lower bound.
    for (int i = 0; i < 5; ++i) Click("decasciifont");
    EXPECT_EQ(viewer->font().pointSize(), 6);
    Click("boldasciifont");
    EXPECT_TRUE(viewer->font().bold());
    Click("boldasciifont");
    EXPECT_FALSE(viewer->font().bold());
}

}  // namespace
}  // namespace kv::test
