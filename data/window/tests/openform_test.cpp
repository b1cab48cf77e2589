// The open dialog: the file list of a folder tree, the previews, choosing a file, the drive tabs,
// the side panels and EXT. PREVIEW loading the choice.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <algorithm>
#include <filesystem>
#include <set>

#include <sys/stat.h>

#include "data_window_test_support.h"
#include "openform.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// A folder tree in the scratch folder:
//   top/ sub1/ sub2/ (holding deep.dat) fixture.sav (PSPP) bad.sav (damaged) DATA.SAV a.dat notes.txt
//   empty/ only/
class OpenDialog : public DataPageTest {
protected:
    // Listing a folder changes the current folder of the whole process, so the old one is noted
    // before a test can move it and restored in TearDown. Without that, the tests that follow
    // would start in this one's scratch folder.
    void SetUp() override
    {
        DataPageTest::SetUp();
        savedFolder_ = QDir::currentPath();
        top_ = File("top");
        fs::create_directories(top_ + "/sub1");
        fs::create_directories(top_ + "/sub2");
        fs::create_directories(File("empty/only"));
        spsstest::WriteBytes(top_ + "/sub2/deep.dat", "1 0 1\r\n");
        // The three lines end in CR LF, LF and a lone CR on purpose; the preview test counts on
        // all of them.
        spsstest::WriteBytes(top_ + "/a.dat", "1 0 1\r\n0 1 1\n1 1 0\r");
        spsstest::WriteBytes(top_ + "/notes.txt", "some notes\n");
        // The signature in front makes this count as a system file at first sight; it then fails
        // because the text is far shorter than a header.
        spsstest::WriteBytes(top_ + "/bad.sav", "$FL2 this is no system file at all");
        // The form keeps looking at this object, so a test can fill Records later, as the one for
        // the drive tabs does, and the dialog still shows them.
        Form().SetVolumeSource(volumes_);
    }
    void TearDown() override
    {
        QDir::setCurrent(savedFolder_);
        DataPageTest::TearDown();
    }
    Topenform& Dialog() { return Form().OpenForm(); }
    template <class T>
    T* D(const char* name) { return Dialog().Controls().As<T>(name); }
    std::string Text(const char* label) { return Ss(D<QLabel>(label)->text()); }
    // Row 0 is the heading row, so the row numbers and row counts in the tests include it. In a
    // listed folder row 1 is "[..]".
    std::vector<Strings> Rows()
    {
        const TGridQt g(D<QTableWidget>("filegrid2"));
        std::vector<Strings> rows;
        for (int r = 0; r < g.RowCount(); ++r) {
            Strings cells;
            for (int c = 0; c < g.ColCount(); ++c) cells.push_back(g.Cell(c, r));
            rows.push_back(cells);
        }
        return rows;
    }
    // The row of a name in the list; -1 when it is not listed.
    int RowOf(const std::string& name)
    {
        const std::vector<Strings> rows = Rows();
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r][0] == name) return static_cast<int>(r);
        return -1;
    }
    // Puts the Delphi-style filter on an index and lists again, as the user's choice does.
    void Filter(int index)
    {
        auto* box = D<QComboBox>("nc_filt");
        box->setCurrentIndex(index);
        // Qt sends activated for a choice made by the user, not for setCurrentIndex, so it has to
        // be emitted by hand or the list would keep the old filter.
        emit box->activated(index);
    }
    void Select(const std::string& name)
    {
        const int row = RowOf(name);
        // A failed assertion leaves this helper but not the test that called it; the test goes on
        // without a selection.
        ASSERT_GE(row, 0) << name;
        D<QTableWidget>("filegrid2")->setCurrentCell(row, 0);
        // Setting the current cell moves the highlight but counts as no click. The signal is what
        // brings up the preview.
        emit D<QTableWidget>("filegrid2")->cellClicked(row, 0);
    }
    void DoubleClick(const std::string& name)
    {
        // A real double click begins with a single one, so the row is selected and previewed first
        // and then opened.
        Select(name);
        emit D<QTableWidget>("filegrid2")->cellDoubleClicked(RowOf(name), 0);
    }
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // The event is delivered directly and handled before the call returns, so the table needs
        // no keyboard focus and no running event loop.
        QApplication::sendEvent(D<QTableWidget>("filegrid2"), &press);
    }
    void Click(const char* name) { D<QPushButton>(name)->click(); }
    static std::string Here() { return Ss(QDir::currentPath()); }
    // The current folder is reported with symbolic links resolved, so an expected path has to be
    // resolved too before they are compared. The path must exist, as canonical throws otherwise;
    // for a file that a test removes, it has to be called before the removal.
    static std::string Canonical(const std::string& path) { return fs::canonical(path).string(); }

    std::string top_;
    TFixedVolumes volumes_;
    QString savedFolder_;
};

// ---- the list --------------------------------------------------------------------------------------

TEST_F(OpenDialog, FoldersComeFirstThenTheFilesOfTheMaskWithTheirCounts)
{
    KV_REQUIRE_PSPP();
    fs::rename(PsppFixture(), top_ + "/fixture.sav");
    fs::copy_file(top_ + "/fixture.sav", top_ + "/DATA.SAV");
    Dialog().ListDirectory(top_);
    EXPECT_EQ(Here(), Canonical(top_));  // the listed folder is the program's current folder
    EXPECT_EQ(Text("nc_dirname"), Here());

    std::vector<Strings> rows = Rows();
    // The heading, "[..]", two folders and the three files ending in .sav, as the dialog starts
    // with the SPSS filter.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], (Strings{"Name", "Size", "Date", "Vars", "Obs"}));
    EXPECT_EQ(rows[1][0], "[..]");
    // Folders in the order the file system gives them, then the files.
    EXPECT_EQ((std::set<std::string>{rows[2][0], rows[3][0]}), (std::set<std::string>{"[sub1]", "[sub2]"}));
    for (int r : {2, 3}) {
        EXPECT_EQ(rows[r][1], "<DIR>");
        EXPECT_EQ(rows[r][2].size(), 11u) << rows[r][2];  // " " + the date only
    }
    // The files are collected by name because the order in which the file system lists them is not
    // fixed.
    std::map<std::string, Strings> files;
    for (int r = 4; r < 7; ++r) files[rows[r][0]] = rows[r];
    // The mask ignores case; the SPSS test does not: DATA.SAV is listed but not read.
    ASSERT_EQ(files.size(), 3u);
    const auto savSize = static_cast<long double>(fs::file_size(top_ + "/fixture.sav"));
    EXPECT_EQ(files["fixture.sav"][1], FormatExt(savSize / 1024, 8, 2) + "K");
    EXPECT_EQ(files["fixture.sav"][2].size(), 19u) << files["fixture.sav"][2];  // date and time
    EXPECT_EQ(files["fixture.sav"][3], " 5");
    EXPECT_EQ(files["fixture.sav"][4], " 3");
    // A "?" says that the file was taken for SPSS and could not be read; a "-" says that no
    // attempt was made.
    EXPECT_EQ(files["bad.sav"][3], "?");
    EXPECT_EQ(files["bad.sav"][4], "?");
    EXPECT_EQ(files["DATA.SAV"][3], "-");
    EXPECT_EQ(files["DATA.SAV"][4], "-");
    // DATA.SAV is a copy of the fixture and counts with its full size, although it is not read.
    // The damaged file counts as well.
    const auto total = 2 * fs::file_size(top_ + "/fixture.sav") + fs::file_size(top_ + "/bad.sav");
    EXPECT_EQ(Text("dirinfo"), "  3 files, " + FormatExt(static_cast<long double>(total) / 1048576, 5, 2) + " MB");
    EXPECT_EQ(spssOpenFileCount(), 0);

    // All files: the text files too, with "-"; folders whatever the filter.
    Filter(0);
    // The 7 rows from before plus a.dat and notes.txt.
    EXPECT_EQ(Rows().size(), 9u);
    EXPECT_EQ(Rows()[static_cast<std::size_t>(RowOf("notes.txt"))][3], "-");
    Filter(2);
    EXPECT_EQ(Rows().size(), 5u);
    // The heading, "[..]" and the two folders take rows 0 to 3, so a file cannot stand above row
    // 4.
    EXPECT_GE(RowOf("a.dat"), 4);
    EXPECT_EQ(Text("dirinfo"), "  1 files,  0.00 MB");
    // The loaded source of the window was never touched.
    EXPECT_TRUE(Form().SPSSData.FileName.empty());
}

TEST_F(OpenDialog, AFolderWithoutMatchingFilesShowsItsFoldersAndNoFiles)
{
    Dialog().ListDirectory(File("empty"));
    const std::vector<Strings> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], "[..]");
    EXPECT_EQ(rows[2][0], "[only]");
    EXPECT_EQ(Text("dirinfo"), "  0 files,  0.00 MB");
    // A folder that cannot be entered lists the current one.
    Dialog().ListDirectory(File("missing"));
    // The failed change leaves both the current folder and the list as they were, so the dialog
    // does not end up showing one folder while working in another.
    EXPECT_EQ(Here(), Canonical(File("empty")));
    EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(OpenDialog, ASparseFileOfThreeGigabytesShowsItsTrueSizeAndTotal)
{
    const std::string big = File("empty/only/big.dat");
    spsstest::WriteBytes(big, "");
    // That is 3221225472 bytes, more than a signed 32-bit number can hold (2147483647), so a size
    // kept in one would show up wrong here.
    fs::resize_file(big, 3ULL << 30);  // sparse: no disc space is used
    Dialog().ListDirectory(File("empty/only"));
    Filter(0);
    struct TUnit {
        const char* Button;
        const char* Size;
    };
    // The same size divided by 1024 for each step: 3145728 K, 3072 M and 3 G. Shorter numbers are
    // padded on the left to 8 characters, longer ones keep their full length.
    const TUnit units[] = {{"unit_b", "3221225472.00B"}, {"unit_k", "3145728.00K"}, {"unit_m", " 3072.00M"},
                           {"unit_g", "    3.00G"}};
    for (const TUnit& u : units) {
        D<QRadioButton>(u.Button)->setChecked(true);
        EXPECT_EQ(Rows().at(2).at(1), u.Size) << u.Button;
        // The total below the list stays in MB whatever unit is chosen for the rows.
        EXPECT_EQ(Text("dirinfo"), "  1 files, 3072.00 MB") << u.Button;
    }
    D<QRadioButton>("unit_k")->setChecked(true);
}

// ---- the previews ----------------------------------------------------------------------------------

TEST_F(OpenDialog, AClickPreviewsTheDictionaryOrTheNumberedLines)
{
    KV_REQUIRE_PSPP();
    fs::rename(PsppFixture(), top_ + "/fixture.sav");
    Dialog().ListDirectory(top_);
    Filter(0);

    Select("fixture.sav");
    EXPECT_EQ(Dialog().CurrentFile(), "fixture.sav");
    EXPECT_EQ(Text("selfilename"), "fixture.sav");
    // Hidden is asked for rather than visible, because a widget counts as not visible as long as
    // its window is not on the screen, whatever was set for the widget itself.
    EXPECT_FALSE(D<QWidget>("spss_preview2_grid")->isHidden());
    EXPECT_TRUE(D<QWidget>("nc_preview_panel")->isHidden());
    const TGridQt dict(D<QTableWidget>("spss_preview2_grid"));
    ASSERT_EQ(dict.RowCount(), 6);
    EXPECT_EQ(dict.Cell(0, 0), " No.");
    EXPECT_EQ((Strings{dict.Cell(0, 1), dict.Cell(1, 1), dict.Cell(2, 1)}), (Strings{" 1", " v1", " Sex"}));
    // A variable without a label gets a text saying so instead of an empty cell. Row 5 is the
    // fifth variable, as row 0 holds the headings.
    EXPECT_EQ((Strings{dict.Cell(0, 5), dict.Cell(1, 5), dict.Cell(2, 5)}), (Strings{" 5", " name", "  - none - "}));

    // CR LF, LF and a final CR end lines alike.
    Select("a.dat");
    EXPECT_TRUE(D<QWidget>("spss_preview2_grid")->isHidden());
    EXPECT_FALSE(D<QWidget>("nc_preview_panel")->isHidden());
    // The CR at the very end closes the third line and does not open an empty fourth one.
    EXPECT_EQ(Ss(D<QPlainTextEdit>("nc_preview")->toPlainText()), "[00001] 1 0 1\n[00002] 0 1 1\n[00003] 1 1 0");
    EXPECT_EQ(Text("linecount"), "3 lines");

    // DATA.SAV is no SPSS file to the preview.
    fs::copy_file(top_ + "/fixture.sav", top_ + "/DATA.SAV");
    // The copy was made after the folder had been listed. Select looks names up in the list, so it
    // would not find the file without this.
    Dialog().ListAgain();
    Select("DATA.SAV");
    EXPECT_FALSE(D<QWidget>("nc_preview_panel")->isHidden());
    // Just the beginning is compared: the raw bytes of the system file are shown as text, and the
    // first of them are its signature.
    EXPECT_EQ(Ss(D<QPlainTextEdit>("nc_preview")->toPlainText()).rfind("[00001] $FL2", 0), 0u);

    // A folder row changes nothing.
    Select("[sub1]");
    // The earlier choice stays: folders can be clicked on the way without losing the file already
    // picked.
    EXPECT_EQ(Dialog().CurrentFile(), "DATA.SAV");
    EXPECT_TRUE(Prompts().Messages.empty());
}

TEST_F(OpenDialog, PreviewFailuresSayWhatWentWrong)
{
    Dialog().ListDirectory(top_);
    Filter(0);
    Select("bad.sav");
    EXPECT_EQ(Prompts().Messages, Strings{"Error opening bad.sav\n\n" + CutInHeaderReason});
    EXPECT_EQ(spssOpenFileCount(), 0);
    // The file goes while its row stays in the list, so the click meets a name that can no longer
    // be opened.
    fs::remove(top_ + "/notes.txt");
    Select("notes.txt");
    EXPECT_EQ(Ss(D<QPlainTextEdit>("nc_preview")->toPlainText()), "[-----] Access denied.");
    // A pipe is not read: nobody may ever write to it.
    ASSERT_EQ(::mkfifo((top_ + "/pipe").c_str(), 0600), 0);
    Dialog().ListAgain();
    // The pipe is expected to give the same text as the missing file just did. Without emptying
    // the preview first, the old text would satisfy the check.
    D<QPlainTextEdit>("nc_preview")->clear();
    Select("pipe");
    EXPECT_EQ(Ss(D<QPlainTextEdit>("nc_preview")->toPlainText()), "[-----] Access denied.");
}

// ---- choosing --------------------------------------------------------------------------------------

TEST_F(OpenDialog, DoubleClickAndEnterEnterFoldersAndChooseFiles)
{
    Dialog().ListDirectory(top_);
    Filter(0);
    DoubleClick("[sub2]");
    EXPECT_EQ(Here(), Canonical(top_ + "/sub2"));
    // Rows 0 and 1 are the heading and "[..]", so the first file of a folder without subfolders
    // stands in row 2.
    EXPECT_GE(RowOf("deep.dat"), 2);
    DoubleClick("[..]");
    EXPECT_EQ(Here(), Canonical(top_));
    Select("[sub1]");
    Key(Qt::Key_Return);
    EXPECT_EQ(Here(), Canonical(top_ + "/sub1"));
    // Backspace goes up, and only up: the file row still selected below is not chosen.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Here(), Canonical(top_));
    Select("a.dat");
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Here(), Canonical(File("")));
    // The tag tells whether a file was chosen, 1 for yes. Moving between folders must leave it at
    // 0 and must not end the dialog.
    EXPECT_EQ(Tag(&Dialog()), 0);
    EXPECT_EQ(Dialog().result(), 0);

    // A folder that has gone since the listing: the message, the listing stays.
    Dialog().ListDirectory(top_);
    // The folder is empty, so a plain remove is enough. The list on the screen still has its row.
    fs::remove(top_ + "/sub1");
    const std::size_t rows = Rows().size();
    DoubleClick("[sub1]");
    EXPECT_EQ(Prompts().Messages, Strings{"I/O error 3"});
    EXPECT_EQ(Here(), Canonical(top_));
    EXPECT_EQ(Rows().size(), rows);

    // A file: chosen at once, kept with its folder.
    DoubleClick("a.dat");
    EXPECT_EQ(Tag(&Dialog()), 1);
    EXPECT_EQ(Dialog().result(), QDialog::Accepted);
    // The path is absolute, so it stays right when the current folder changes after the dialog is
    // closed.
    EXPECT_EQ(Dialog().ChosenPath(), Canonical(top_ + "/a.dat"));
}

TEST_F(OpenDialog, OpenChoosesOnlyAnExistingFile)
{
    Dialog().ListDirectory(top_);
    Filter(0);
    // The tag is cleared by hand because the dialog is not shown in this test, and showing it is
    // what otherwise starts it without a choice.
    SetTag(&Dialog(), 0);
    Click("okbut");  // nothing highlighted yet
    EXPECT_EQ(Tag(&Dialog()), 0);
    EXPECT_TRUE(Prompts().Messages.empty());
    Select("notes.txt");
    fs::remove(top_ + "/notes.txt");
    Click("okbut");
    // Whether the file exists is checked when Open is clicked, not when the folder is listed. The
    // dialog stays usable, and another file can be chosen right after.
    EXPECT_EQ(Prompts().Messages, Strings{"Error: file notes.txt not found"});
    EXPECT_EQ(Tag(&Dialog()), 0);
    Select("a.dat");
    Click("okbut");
    EXPECT_EQ(Tag(&Dialog()), 1);
    EXPECT_EQ(Dialog().ChosenPath(), Canonical(top_ + "/a.dat"));
    Click("cnbut");
    // Cancel takes back a choice made before it, so the tag goes from 1 to 0 and the caller loads
    // nothing.
    EXPECT_EQ(Tag(&Dialog()), 0);
    EXPECT_EQ(Dialog().result(), QDialog::Rejected);
}

// ---- the window's button ---------------------------------------------------------------------------

TEST_F(OpenDialog, ExtPreviewLoadsTheChoiceByItsExactExtension)
{
    KV_REQUIRE_PSPP();
    fs::rename(PsppFixture(), top_ + "/fixture.sav");
    fs::copy_file(top_ + "/fixture.sav", top_ + "/DATA.SAV");
    // The dialog starts in the program's current folder, so this has to be set before the button
    // is clicked.
    QDir::setCurrent(Qs(top_));
    auto choose = [this](const std::string& name) {
        // The script is queued first and runs while the click below is holding the dialog open.
        // When the click returns, the chosen file has been loaded.
        Prompts().ModalScripts.push_back([this, name](QDialog& dialog) {
            EXPECT_EQ(&dialog, &Dialog());
            EXPECT_EQ(Ss(dialog.windowTitle()), "Preview and open datafile");
            EXPECT_EQ(Tag(&dialog), 0);  // every showing starts without a choice
            Filter(0);
            DoubleClick(name);
        });
        static_cast<QPushButton*>(W("nc_but"))->click();
    };
    EXPECT_EQ(Ss(As<QPushButton>("nc_but")->text()), "EXT. PREVIEW");

    choose("fixture.sav");
    EXPECT_EQ(AnalysisData.DataSource, 1);
    EXPECT_EQ(AnalysisData.DataFileName, Canonical(top_ + "/fixture.sav"));
    EXPECT_EQ(Form().SPSSData.FileName, Canonical(top_ + "/fixture.sav"));
    EXPECT_EQ(CurrentPage("DATPages"), "DAT_GRID_Page");
    EXPECT_TRUE(W("exp_but")->isEnabled());

    // Upper case is a text file to the window.
    choose("DATA.SAV");
    // The kind is decided by the exact extension .sav. In capitals the same bytes go to the text
    // page, just as the list and the preview treat them.
    EXPECT_EQ(CurrentPage("DATPages"), "DAT_ASCII_Page");
    EXPECT_EQ(AnalysisData.DataFileName, Canonical(top_ + "/DATA.SAV"));

    choose("a.dat");
    EXPECT_EQ(AnalysisData.DataFileName, Canonical(top_ + "/a.dat"));
    EXPECT_EQ(Prompts().ModalDialogs, (Strings{"openform", "openform", "openform"}));
    // Each name is absolute, so another listing does not move it.
    Prompts().ModalScripts.push_back([this](QDialog&) {
        // The user walks into another folder and then cancels. The current folder moves with the
        // list, but the name of the loaded file must still lead to the right place.
        DoubleClick("[sub2]");
        Click("cnbut");
    });
    static_cast<QPushButton*>(W("nc_but"))->click();
    EXPECT_EQ(Here(), Canonical(top_ + "/sub2"));
    EXPECT_EQ(AnalysisData.DataFileName, Canonical(top_ + "/a.dat"));
    const Strings history = Form().HistoryEntries();
    EXPECT_EQ(history, (Strings{Canonical(top_ + "/fixture.sav"), Canonical(top_ + "/DATA.SAV"),
                                Canonical(top_ + "/a.dat")}));
    // The current folder is now sub2, so a name stored relative to top would no longer be found
    // from here.
    for (const std::string& entry : history) EXPECT_TRUE(QFileInfo::exists(Qs(entry))) << entry;
    EXPECT_TRUE(Prompts().Messages.empty()) << Prompts().Messages.at(0);
}

TEST_F(OpenDialog, AChoiceThatIsGoneOrCancelledLoadsNothing)
{
    QDir::setCurrent(Qs(top_));
    Prompts().ModalScripts.push_back([this](QDialog&) {
        Filter(0);
        DoubleClick("a.dat");
        // The file disappears after it was chosen but before the window gets to load it. The
        // dialog's own check is past by then, so the window has to look once more, and it gives up
        // without a message.
        fs::remove(top_ + "/a.dat");
    });
    static_cast<QPushButton*>(W("nc_but"))->click();
    Prompts().ModalScripts.push_back([this](QDialog&) {
        Select("notes.txt");
        Click("cnbut");
    });
    static_cast<QPushButton*>(W("nc_but"))->click();
    // Closed by Esc or the close box: no script action at all.
    Prompts().ModalScripts.push_back([](QDialog&) {});
    static_cast<QPushButton*>(W("nc_but"))->click();
    // The source and the file name still have the values they start with, which shows that none of
    // the three ways out began a load.
    EXPECT_EQ(AnalysisData.DataSource, 0);
    EXPECT_TRUE(AnalysisData.DataFileName.empty());
    EXPECT_TRUE(Form().HistoryEntries().empty());
    EXPECT_TRUE(Prompts().Messages.empty());
}

// ---- drives and panels -----------------------------------------------------------------------------

TEST_F(OpenDialog, ADriveTabListsItsRootOrSaysItIsNotReady)
{
    volumes_.Records = {{File("card"), 2, "", -1, -1, "(?)"},
                        {File(""), 3, "", 1, 1, "READY!"},
                        {File("empty"), 3, "", 1, 1, "READY!"}};
    // This has to come before FormShow, which selects the tab of the volume that holds the current
    // folder. Here that is the second record, the parent of top.
    QDir::setCurrent(Qs(top_));
    Dialog().FormShow();
    auto* tabs = D<QTabBar>("drivetabs");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(Ss(tabs->tabText(0)), File("card"));
    EXPECT_EQ(tabs->currentIndex(), 1);  // the volume that holds the current folder
    EXPECT_EQ(Here(), Canonical(top_));
    // Unlike the filter box, a tab bar reports a change of index made from code, so this acts like
    // the user's click and needs no signal sent by hand.
    tabs->setCurrentIndex(0);
    EXPECT_EQ(Prompts().Messages, Strings{File("card") + " not ready."});
    EXPECT_EQ(Here(), Canonical(top_));
    EXPECT_GE(RowOf("[sub1]"), 2);
    // After a drive that is not ready, the selection goes back to the tab of the folder still
    // listed, so tab and list keep agreeing.
    EXPECT_EQ(tabs->currentIndex(), 1);
    tabs->setCurrentIndex(2);
    EXPECT_EQ(Here(), Canonical(File("empty")));
    EXPECT_EQ(RowOf("[only]"), 2);
}

TEST_F(OpenDialog, SidePanelsOpenAndCloseTheirWay)
{
    // The size is fixed because the help panel is expected in the middle further down: 450 and 300
    // are half of 900 and 600.
    Dialog().resize(900, 600);
    QWidget* tree = D<QWidget>("nc_treepanel");
    EXPECT_TRUE(tree->isHidden());
    Click("nc_tree");
    EXPECT_FALSE(tree->isHidden());
    EXPECT_EQ(Tag(D<QWidget>("nc_tree")), 1);
    Click("nc_tree");
    EXPECT_TRUE(tree->isHidden());
    EXPECT_EQ(Tag(D<QWidget>("nc_tree")), 0);
    // The panel can be closed by two other buttons besides its own. They have to leave the same
    // state as a second click on nc_tree, hidden and with tag 0, since each pass opens the panel
    // with that button again.
    for (const char* closer : {"Button2", "tree_ok"}) {
        Click("nc_tree");
        Click(closer);
        EXPECT_TRUE(tree->isHidden()) << closer;
        EXPECT_EQ(Tag(D<QWidget>("nc_tree")), 0) << closer;
    }

    Click("nc_help");
    QWidget* help = D<QWidget>("nc_help_panel");
    EXPECT_FALSE(help->isHidden());
    EXPECT_EQ(help->x(), 450 - help->width() / 2);
    EXPECT_EQ(help->y(), 300 - help->height() / 2);
    EXPECT_EQ(Ss(D<QPlainTextEdit>("nc_help_text")->toPlainText()),
              "Use: \n  * the UP and DOWN arrow key  -> to move through files, \n"
              "  * the BACKSPACE key          -> to move to the parent directory, \n"
              "  * the ENTER key              -> to open the selected file\n\n\n");
    Click("Button5");
    EXPECT_TRUE(help->isHidden());
    Click("Button1");
    EXPECT_FALSE(D<QWidget>("nc_unitspanel")->isHidden());
    Click("units_ok");
    EXPECT_TRUE(D<QWidget>("nc_unitspanel")->isHidden());

    D<QCheckBox>("opt_nc")->setChecked(true);
    // The option's colours are set through the table's style sheet, so finding the colour name
    // there is enough and nothing needs to be drawn.
    EXPECT_NE(D<QWidget>("filegrid2")->styleSheet().indexOf(QStringLiteral("navy")), -1);
    D<QCheckBox>("opt_nc")->setChecked(false);
}

}  // namespace
}  // namespace kv::test
