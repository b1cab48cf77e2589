// The export sheet: its start states and list buttons, text and SPSS files written from the grid,
// and the loaded source left alone.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "data_window_test_support.h"

namespace kv::test {
namespace {

// Tests load data into the grid, choose entries and a format on the export sheet, queue a file
// name as the answer to the dialog and click the export button. Results are checked in the scratch
// folder, the messages, the status bar and the history.
class Export : public DataPageTest {
protected:
    void Click(const char* name) { static_cast<QAbstractButton*>(W(name))->click(); }
    // A text data set read with its header: names a, b, c and the weight w.
    void ReadText(const std::string& bytes)
    {
        // The header option has to be set before the read button is clicked, or the names would
        // not be taken from the first line. The messages are cleared last, so that a test sees
        // only those of its own export. A failed ASSERT here leaves this helper, not the calling
        // test.
        const std::string path = File("in.dat");
        spsstest::WriteBytes(path, bytes);
        As<QCheckBox>("opt_ascii_hdr")->setChecked(true);
        ASSERT_TRUE(Form().LoadDataFile(path, 2, false));
        Click("ASCIIReadBut");
        Prompts().Messages.clear();
    }
    // One string per grid row, the names in row 0 included. Column 0 is left out: it is the ID
    // column, which the text exports below do not write.
    Strings GridRows()
    {
        Strings rows;
        const TGridQt g = Form().Grid("DATAGrid");
        for (int r = 0; r < g.RowCount(); ++r) {
            std::string line;
            for (int c = 1; c < g.ColCount(); ++c) line += g.Cell(c, r) + "|";
            rows.push_back(line);
        }
        return rows;
    }
};

// Four columns and three cases. One cell is not a number, and the weights 2.5, 3.5 and 0 show how
// fractions and zero are expanded.
const char* const Data = "a b c w\r\n1 0 1 2.5\r\n0 x 1 3.5\r\n1 1 0 0\r\n";

TEST_F(Export, StartsWithSpssAndTheFormatEnablesTheTextSettings)
{
    EXPECT_TRUE(As<QRadioButton>("exp_spss")->isChecked());
    EXPECT_FALSE(As<QRadioButton>("exp_ascii")->isChecked());
    EXPECT_EQ(Ss(As<QPushButton>("exp_but")->text()), "EXPORT...");
    // These settings concern text files alone, so they have to follow the format in both
    // directions.
    const char* const textSettings[] = {"exp_header", "exp_delimlabel", "exp_delimlist"};
    for (const char* name : textSettings) EXPECT_FALSE(W(name)->isEnabled()) << name;
    As<QRadioButton>("exp_ascii")->setChecked(true);
    for (const char* name : textSettings) EXPECT_TRUE(W(name)->isEnabled()) << name;
    As<QRadioButton>("exp_spss")->setChecked(true);
    for (const char* name : textSettings) EXPECT_FALSE(W(name)->isEnabled()) << name;
}

TEST_F(Export, ListButtonsCheckAndNothingCheckedIsSaid)
{
    Click("exp_but");  // an empty list: nothing happens
    ReadText(Data);
    Click("exportall");
    // Five entries for four variables: entry 0 is the ID column, and a, b, c and w follow as 1 to
    // 4.
    EXPECT_EQ(Checks("exportlist"), "xxxxx");
    Click("exportnone");
    EXPECT_EQ(Checks("exportlist"), ".....");
    Click("exp_but");
    EXPECT_EQ(Prompts().Messages, Strings{"No item selected."});
    EXPECT_TRUE(Prompts().FileDialogs.empty());
    SetEntryChecked(As<QListWidget>("exportlist"), 1, true);
    Click("exportinv");
    // Only entry 1 was checked (".x..."), so the inversion leaves it as the single unchecked one.
    EXPECT_EQ(Checks("exportlist"), "x.xxx");
}

TEST_F(Export, TextFilesReadBackWithTheSameNamesAndValues)
{
    ReadText(Data);
    const Strings before = GridRows();
    struct TCase {
        int Item;
        const char* Name;
    };
    // Item is the row in the delimiter list. Each pass writes the grid that the pass before has
    // read back, so a value lost once would also show in the later passes.
    const TCase cases[] = {{0, "tab.dat"}, {1, "blank.dat"}, {3, "semi.dat"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        As<QRadioButton>("exp_ascii")->setChecked(true);
        As<QComboBox>("exp_delimlist")->setCurrentIndex(c.Item);
        Click("exportnone");
        // The ID entry stays unchecked; written out, it would come back as one more data column
        // and the rows would differ.
        for (int i = 1; i <= 4; ++i) SetEntryChecked(As<QListWidget>("exportlist"), i, true);
        const std::string out = File(c.Name);
        // The answer has to wait in the queue before the click, because the export asks for its
        // file name while the click is handled.
        Prompts().FileAnswers.push_back(out);
        Click("exp_but");
        EXPECT_TRUE(Prompts().Messages.empty());
        EXPECT_EQ(Form().StatusText(0), " Data successfully saved to " + out);
        const Strings history = Form().HistoryEntries();
        EXPECT_NE(std::find(history.begin(), history.end(), out), history.end());
        // The header option is still set from ReadText, so the names come from the exported first
        // line.
        ASSERT_TRUE(Form().LoadDataFile(out, 2, false));
        Click("ASCIIReadBut");
        Prompts().Messages.clear();
        EXPECT_EQ(GridRows(), before);
    }
}

TEST_F(Export, TheTextProposalFollowsTheDialogAndAWeightExpandsRows)
{
    ReadText(Data);
    As<QRadioButton>("exp_ascii")->setChecked(true);
    // The box also takes a typed delimiter of several characters, blanks included.
    As<QComboBox>("exp_delimlist")->setEditText(" | ");
    // Entry 4 is w, the same position as in the export list.
    As<QComboBox>("wghtvarbox")->setCurrentIndex(4);
    As<QCheckBox>("exp_expand")->setChecked(true);
    Click("exportnone");
    SetEntryChecked(As<QListWidget>("exportlist"), 1, true);
    SetEntryChecked(As<QListWidget>("exportlist"), 4, true);
    // The ending .txt differs from the dialog's default ending and has to be kept as chosen.
    const std::string out = File("first.txt");
    Prompts().FileAnswers.push_back(out);
    Click("exp_but");
    const TFileDialogSettings& first = Prompts().FileDialogs.at(0);
    EXPECT_EQ(first.Title, "Export data...");
    EXPECT_EQ(first.Filter, "ASCII Data (*.dat)|*.dat");
    EXPECT_EQ(first.DefaultExt, "dat");
    EXPECT_EQ(first.FileName, "x_240305140709.dat");
    // A value takes five characters with one decimal, and the delimiter also follows the last
    // column. Half weights go to the even neighbour: 2.5 gives two rows, 3.5 gives four, and the
    // case with weight 0 is not written. The names in the header are not padded.
    const std::string a = "  1.0 |   2.5 | \r\n";
    const std::string b = "  0.0 |   3.5 | \r\n";
    EXPECT_EQ(spsstest::ReadBytes(out), "a | w | \r\n" + a + a + b + b + b + b);

    // The next proposal is the name chosen before, made ".dat"; a cancel writes nothing.
    Prompts().FileAnswers.push_back(std::nullopt);
    Click("exp_but");
    EXPECT_EQ(Prompts().FileDialogs.at(1).FileName, File("first.dat"));
    // The cancelled second export adds no entry.
    EXPECT_EQ(Form().HistoryEntries(), Strings{out});
}

// A weight of a billion would write billions of rows: the export is refused before a file name
// is asked for, in either format, with a message that names the weight variable.
TEST_F(Export, WeightsBeyondTheCapAreRefusedBeforeAnythingIsWritten)
{
    ReadText("a b c w\r\n1 0 1 1E9\r\n0 1 1 1E9\r\n1 1 0 2\r\n");
    As<QComboBox>("wghtvarbox")->setCurrentIndex(4);
    // The count is the sum of the weights: 1000000000 + 1000000000 + 2 = 2000000002.
    const std::string message = "Export refused: expanded by the weights of w, the data make 2000000002 rows, more "
                                "than the 10000000 rows an export may write. Uncheck \"Expand weighted data\" or "
                                "choose other weights.";
    for (const char* format : {"exp_ascii", "exp_spss"}) {
        SCOPED_TRACE(format);
        As<QRadioButton>(format)->setChecked(true);
        // Set again in each pass, since the end of the pass before switched it off.
        As<QCheckBox>("exp_expand")->setChecked(true);
        Click("exportall");
        QTest::mouseClick(As<QPushButton>("exp_but"), Qt::LeftButton);
        EXPECT_EQ(Prompts().Messages, Strings{message});
        EXPECT_TRUE(Prompts().FileDialogs.empty());
        Prompts().Messages.clear();
        // Without the expansion every row goes out once.
        As<QCheckBox>("exp_expand")->setChecked(false);
        const std::string out = File(std::string(format) + (format == std::string("exp_spss") ? ".sav" : ".dat"));
        Prompts().FileAnswers.push_back(out);
        Click("exp_but");
        EXPECT_TRUE(Prompts().Messages.empty());
        EXPECT_TRUE(std::filesystem::exists(out));
        // The next pass expects no dialog after its refusal, so the ones of this pass must be
        // gone.
        Prompts().FileDialogs.clear();
    }
    // The whole folder is compared, which also shows that no partial or temporary file stays
    // behind.
    EXPECT_EQ(Dir().Entries(), (Strings{"exp_ascii.dat", "exp_spss.sav", "in.dat"}));
}

TEST_F(Export, AnUnwritableTargetIsSaidAndLeavesNoFileOrHistory)
{
    ReadText(Data);
    // A plain file in the place of a folder: nothing can be created below it, whatever rights the
    // test runs with.
    spsstest::WriteBytes(File("plain"), "x");
    for (bool spss : {false, true}) {
        SCOPED_TRACE(spss);
        As<QRadioButton>(spss ? "exp_spss" : "exp_ascii")->setChecked(true);
        Click("exportall");
        const std::string out = File("plain/out.sav");
        Prompts().FileAnswers.push_back(out);
        Click("exp_but");
        EXPECT_EQ(Prompts().Messages, Strings{"Error saving data to " + out});
        Prompts().Messages.clear();
        EXPECT_EQ(Form().HistoryEntries(), Strings{});
    }
    Strings entries = Dir().Entries();
    // Neither format leaves anything beside the two files the test wrote itself.
    EXPECT_EQ(entries, (Strings{"in.dat", "plain"}));
}

TEST_F(Export, SpssExportKeepsTheLoadedSourceAndNamesARefusedColumn)
{
    KV_REQUIRE_PSPP();
    // Values are (case + variable) mod 2, so case 1 holds 0 and 1, case 2 holds 1 and 0, and case
    // 3 is like case 1.
    const std::string loaded = ComponentFile("a.sav", 3, 2);
    ASSERT_TRUE(Form().LoadDataFile(loaded, 1, false));
    // Noted before the export, so that the component's file name can be compared afterwards.
    const std::string source = Form().SPSSData.FileName;
    W("exp_but")->setEnabled(true);  // the SPSS loader leaves the export button as it was
    const std::string out = File("c.sav");
    Click("exportall");
    Prompts().FileAnswers.push_back(out);
    Click("exp_but");
    const TFileDialogSettings& dialog = Prompts().FileDialogs.at(0);
    EXPECT_EQ(dialog.Filter, "SPSS Data (*.sav)|*.sav");
    EXPECT_EQ(dialog.FileName, "x_240305140709.sav");
    EXPECT_TRUE(Prompts().Messages.empty());
    EXPECT_EQ(Form().HistoryEntries(), Strings{out});
    // Writing must not go through the component that holds the loaded file: its name, its
    // variables and the record still describe a.sav.
    EXPECT_EQ(AnalysisData.DataFileName, loaded);
    EXPECT_EQ(Form().SPSSData.FileName, source);
    EXPECT_EQ(Form().SPSSData.Variables.Count(), 2);
    // PSPP reads the file, so the check does not rest on the program's own reader.
    const spsstest::TPsppCases cases = spsstest::PsppCases(Dir(), out);
    EXPECT_EQ(cases.Rows, (std::vector<Strings>{{"ID", "v1", "v2"}, {"1", "0", "1"}, {"2", "1", "0"}, {"3", "0", "1"}}));

    // Row 0 holds the names, so this renames v1. The message counts it as variable 2 because ID is
    // exported before it.
    Form().Grid("DATAGrid").SetCell(1, 0, "averylongname");
    Prompts().FileAnswers.push_back(File("d.sav"));
    Click("exp_but");
    EXPECT_EQ(Prompts().Messages, Strings{"An error has occured. It may be associated with variable no   2 , "
                                          "averylongname. Maybe a duplicate variable name was set."});
    // The refusal comes after the file name was given, so the started file has to be gone and the
    // history unchanged.
    EXPECT_FALSE(std::filesystem::exists(File("d.sav")));
    EXPECT_EQ(Form().HistoryEntries(), Strings{out});
}

}  // namespace
}  // namespace kv::test
