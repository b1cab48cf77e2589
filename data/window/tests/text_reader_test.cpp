// Text data through the window: the preview, READ, the view options and the small editor.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "data_window_test_support.h"

namespace kv::test {
namespace {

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
        log_.reset();
        viewer_.reset();
        DataPageTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = File(name);
        spsstest::WriteBytes(path, bytes);
        return path;
    }
    void Click(const char* name) { static_cast<QAbstractButton*>(W(name))->click(); }
    Strings ViewerLines()
    {
        Strings lines;
        for (int i = 0; i < viewer_->LineCount(); ++i) lines.push_back(viewer_->Line(i));
        return lines;
    }
    std::unique_ptr<TTextPaneQt> log_;
    std::unique_ptr<TTextPaneQt> viewer_;
};

// A header, CR LF lines, a last line without line end; "1,5", "NA" and "nan" do not convert.
const char* const Mixed = "a b c\r\n1,5 NA 1E2\r\n-.5 1 nan\r\n0 1 0";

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
    EXPECT_EQ(Form().StatusText(0), " Preview: 3 variables and 2 observations found. Click READ to proceed...");
    EXPECT_EQ(Ss(As<QLabel>("asciifilenamepanel")->text()), path);
    EXPECT_EQ(ViewerLines(), (Strings{"[T0000] a b c", "[T0001] 1,5 NA 1E2", "[T0002] -.5 1 nan"}));
    EXPECT_EQ(GridColumn("asciivars", 0), (Strings{"Var.No.", " 1", " 2", " 3"}));
    EXPECT_EQ(GridColumn("asciivars", 1), (Strings{"Name", "a", "b", "c"}));
    EXPECT_EQ(AnalysisData.DataSource, 2);
    EXPECT_EQ(AnalysisData.DataFileName, path);
    EXPECT_EQ(AnalysisData.VariableCount, 3);
    EXPECT_EQ(AnalysisData.ItemCount, 3);
    EXPECT_EQ(AnalysisData.CaseCount, 2);
    EXPECT_EQ(AnalysisData.ObservationCount, 2);
    EXPECT_EQ(Form().Grid("DATAGrid").RowCount(), 3);
    EXPECT_EQ(Form().Grid("DATAGrid").ColCount(), 4);
    EXPECT_TRUE(W("ASCIIReadBut")->isEnabled());
    EXPECT_TRUE(IsBold(W("ASCIIReadBut")));
    EXPECT_EQ(CurrentPage("DATPages"), "DAT_ASCII_Page");
    EXPECT_EQ(Form().HistoryEntries(), Strings{path});
    EXPECT_TRUE(IsBold(W("RunBut")));
    EXPECT_FALSE(IsBold(W("OpenASCIIBut")));

    // Without the header option the names are proposed and every line is a case.
    As<QCheckBox>("opt_ascii_hdr")->setChecked(false);
    EXPECT_EQ(GridColumn("asciivars", 1), (Strings{"Name", "v1", "v2", "v3"}));
    EXPECT_EQ(AnalysisData.CaseCount, 3);
    EXPECT_EQ(Form().HistoryEntries(), Strings{path});
}

TEST_F(TextData, ReadStoresMarkersWarnsAndFillsTheGridAndLists)
{
    const std::string path = Write("mixed.dat", Mixed);
    As<QCheckBox>("opt_ascii_hdr")->setChecked(true);
    ASSERT_TRUE(Form().LoadDataFile(path, 2, true));
    Form().Grid("asciivars").SetCell(2, 2, "Second");
    log_->Clear();
    AnalysisData.WarningCount = 5;
    Click("ASCIIReadBut");

    const long double M = MissingValue;
    ASSERT_EQ(AnalysisData.DataValues.Size(), 3);
    EXPECT_EQ(AnalysisData.DataValues[1].Std(), (std::vector<long double>{1, M, M, 100}));
    EXPECT_EQ(AnalysisData.DataValues[2].Std(), (std::vector<long double>{1, -0.5L, 1, M}));
    EXPECT_EQ(AnalysisData.VariableNames.Std(), (Strings{"", "a", "b", "c"}));
    EXPECT_EQ(AnalysisData.VariableLabels.Std(), (Strings{"", "", "Second", ""}));
    EXPECT_EQ(AnalysisData.WarningCount, 8);
    EXPECT_EQ(log_->Text(), " > Reading " + path + "240305140709...\r\n"
                            " ** WARNING: Invalid character at line    1, position   1:   (HEX 20)\r\n"
                            " ** WARNING: Invalid character at line    1, position   2:   (HEX 20)\r\n"
                            " ** WARNING: Invalid character at line    2, position   3: <0A> (HEX 0A)");
    EXPECT_EQ(Prompts().Messages, Strings{"Warning: Ambiguities occurred. Check OUTPUT > LOG for details."});

    EXPECT_EQ(GridRow("DATAGrid", 0), (Strings{"Obs", "a", "b", "c"}));
    EXPECT_EQ(GridRow("DATAGrid", 1), (Strings{"1", "    .", "    .", "100.0"}));
    EXPECT_EQ(GridRow("DATAGrid", 2), (Strings{"2", " -0.5", "  1.0", "    ."}));
    EXPECT_EQ(Texts("usevarlist"), (Strings{"a", "b (Second)", "c"}));
    EXPECT_EQ(Enabled("usevarlist"), "+++");
    EXPECT_EQ(Items("wghtvarbox"), (Strings{"no weighting", "a", "b (Second)", "c"}));
    EXPECT_EQ(Texts("exportlist"), (Strings{"_obs", "a", "b (Second)", "c"}));
    EXPECT_EQ(Texts("LRCritList"), (Strings{"a", "b (Second)", "c"}));
    EXPECT_EQ(Status(), (Strings{" Reading data: 0 errors and 3 warnings occured. Pls. check the log!", "ASCII",
                                 "2", "3", path}));
    EXPECT_EQ(AnalysisData.DataSource, 2);
    EXPECT_EQ(CurrentPage("DATPages"), "DAT_GRID_Page");
    for (const char* name : {"AllBut", "NonBut", "InvBut", "RunBut", "exp_but"}) EXPECT_TRUE(W(name)->isEnabled()) << name;
    EXPECT_FALSE(IsBold(W("ASCIIReadBut")));
}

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
    EXPECT_EQ(GridRow("DATAGrid", 2), (Strings{"2", "  0.0", "  1.0", "  2.3"}));
    As<QRadioButton>("decdot")->setChecked(true);  // previews the file again
    EXPECT_EQ(DecimalSeparator, '.');
    EXPECT_TRUE(Texts("usevarlist").empty());
}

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
    EXPECT_EQ(AnalysisData.CaseCount, 2);

    const std::string linux = Write("l.dat", "1 0\n0 1\n");
    ASSERT_TRUE(Form().LoadDataFile(linux, 2, false));
    EXPECT_EQ(Prompts().Messages, Strings{"Note: The file seems to be Linux-style - check End-of-Line (LF) option."});
    const std::string mac = Write("m.dat", "1 0\r0 1\r");
    Prompts().Messages.clear();
    As<QRadioButton>("opt_ascii_cr")->setChecked(true);  // previews l.dat: the Linux note again
    ASSERT_TRUE(Form().LoadDataFile(mac, 2, false));
    EXPECT_EQ(Prompts().Messages, Strings{"Note: The file seems to be Linux-style - check End-of-Line (LF) option."});
    EXPECT_EQ(AnalysisData.CaseCount, 2);
}

TEST_F(TextData, ViewOptionsPreviewAgainAndOneViewStaysChecked)
{
    const std::string path = Write("v.dat", "A\r\n");
    ASSERT_TRUE(Form().LoadDataFile(path, 2, false));
    EXPECT_EQ(ViewerLines(), Strings{"[T0001] A"});
    As<QCheckBox>("opt_ascii_hex")->setChecked(true);
    EXPECT_EQ(ViewerLines(), (Strings{"[T0001]   A", "-----------", "[H0001]  41", ""}));
    As<QCheckBox>("opt_ascii_linenum")->setChecked(false);
    As<QCheckBox>("opt_ascii_dis")->setChecked(true);
    As<QCheckBox>("opt_ascii_txt")->setChecked(false);
    EXPECT_EQ(ViewerLines(), (Strings{"-------------", " 41  <0D><0A>", ""}));
    As<QCheckBox>("opt_ascii_hex")->setChecked(false);  // none left: Text comes back
    EXPECT_TRUE(As<QCheckBox>("opt_ascii_txt")->isChecked());
    EXPECT_EQ(ViewerLines(), Strings{"A  <CR><LF>"});
    As<QCheckBox>("opt_ascii_dec")->setChecked(true);
    EXPECT_EQ(ViewerLines(), (Strings{"  A  <CR><LF>", "-------------", " 65  <13><10>", ""}));
    EXPECT_TRUE(Prompts().Messages.empty());
}

TEST_F(TextData, MoreThanFiveThousandLinesAskFirst)
{
    std::string bytes;
    for (int i = 0; i < 6000; ++i) bytes += i % 2 == 0 ? "1 0\r\n" : "0 1\r\n";
    const std::string path = Write("many.dat", bytes);
    const std::string question = path + " contains 6000 observations - only 5000 will be processed - continue anyway?";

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
    EXPECT_EQ(AnalysisData.DataSource, 1);
    EXPECT_FALSE(W("ASCIIReadBut")->isEnabled());
    EXPECT_FALSE(IsBold(W("RunBut")));

    // READ of a file gone since its preview says so and changes nothing.
    const std::string shown = Write("gone.dat", "1 0\r\n");
    ASSERT_TRUE(Form().LoadDataFile(shown, 2, false));
    std::filesystem::remove(shown);
    Prompts().Messages.clear();
    Click("ASCIIReadBut");
    EXPECT_EQ(Prompts().Messages, Strings{"Error opening " + shown});
    EXPECT_TRUE(Texts("usevarlist").empty());
}

TEST_F(TextData, SavingTheEditorPreviewsTheSavedText)
{
    const std::string path = Write("first.dat", "1 0 1\r\n0 1 1\r\n");
    As<QCheckBox>("opt_ascii_linenum")->setChecked(false);
    ASSERT_TRUE(Form().LoadDataFile(path, 2, false));
    As<QPlainTextEdit>("asciipreview")->setPlainText(QStringLiteral("1 0\n0 1\n1 1"));
    EXPECT_TRUE(IsBold(W("save_ascii_but")));
    const std::string saved = File("edited.dat");
    Prompts().FileAnswers.push_back(saved);
    Click("save_ascii_but");
    EXPECT_EQ(Prompts().FileDialogs.at(0).Title, "Save content of ascii editor to file...");
    EXPECT_EQ(spsstest::ReadBytes(saved), "1 0\r\n0 1\r\n1 1\r\n");
    EXPECT_EQ(Ss(As<QLabel>("asciifilenamepanel")->text()), saved);
    EXPECT_FALSE(IsBold(W("save_ascii_but")));
    // READ now works on the saved text with its own counts.
    EXPECT_EQ(AnalysisData.DataFileName, saved);
    EXPECT_EQ(AnalysisData.VariableCount, 2);
    EXPECT_EQ(AnalysisData.CaseCount, 3);
    Click("ASCIIReadBut");
    EXPECT_EQ(GridRow("DATAGrid", 3), (Strings{"3", "  1.0", "  1.0"}));
    EXPECT_TRUE(Form().HistoryEntries().empty());
}

TEST_F(TextData, FontButtonsOfTheViewer)
{
    auto* viewer = As<QPlainTextEdit>("asciipreview");
    QFont f = viewer->font();
    f.setPointSize(8);
    viewer->setFont(f);
    Click("incasciifont");
    EXPECT_EQ(viewer->font().pointSize(), 9);
    for (int i = 0; i < 5; ++i) Click("decasciifont");
    EXPECT_EQ(viewer->font().pointSize(), 6);
    Click("boldasciifont");
    EXPECT_TRUE(viewer->font().bold());
    Click("boldasciifont");
    EXPECT_FALSE(viewer->font().bold());
}

}  // namespace
}  // namespace kv::test
