// The SPSS file browser of the data page: showing and hiding it, the volume box, folder list and
// file list in step, what a selected file shows, its units, opening it, and the loaded source
// left alone by browsing.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>

#include "data_window_test_support.h"
#include "sav_browser.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// The program's default locale while it lives.
class TDefaultLocale {
public:
    explicit TDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TDefaultLocale() { QLocale::setDefault(saved_); }
    // A copy would set the saved locale a second time, at the end of its own life.
    TDefaultLocale(const TDefaultLocale&) = delete;
    TDefaultLocale& operator=(const TDefaultLocale&) = delete;

private:
    // A default-constructed QLocale is a copy of the current default. Members are initialized
    // before the constructor's body runs, so this holds the earlier locale and not the new one.
    QLocale saved_;
};

// A folder tree in the scratch folder, which stands as a volume of its own beside "/":
//   data/  a.sav b.sav Upper.SAV notes.txt odd.sav/ sub/ (c.sav) .hidden/
class SpssBrowser : public DataPageTest {
protected:
    // The base class goes first, as the scratch folder and the form are used right after it. Root
    // also lies below "/", so a path in it fits both volumes and the browser has to choose between
    // them.
    void SetUp() override
    {
        DataPageTest::SetUp();
        Root = Dir().Path().string();
        volumes_.Records = {{"/", 3, "", -1, -1, "(?)"}, {Root, 3, "", -1, -1, "(?)"}};
        Form().SetVolumeSource(volumes_);
        Data = File("data");
        // The folders .hidden and odd.sav are traps: the first must not be listed, and the second
        // matches the file mask without being a file.
        for (const char* folder : {"data", "data/sub", "data/.hidden", "data/odd.sav"}) fs::create_directories(File(folder));
        // The numbers are cases, then variables: a.sav has 3 cases of 2 variables, b.sav 4 of 5.
        // The tests tell the files apart by these counts.
        A = ComponentFile("data/a.sav", 3, 2);
        B = ComponentFile("data/b.sav", 4, 5);
        // One byte is enough for files that are merely listed. Opened as SPSS files they fail,
        // which the test of opening makes use of.
        spsstest::WriteBytes(File("data/Upper.SAV"), "x");
        spsstest::WriteBytes(File("data/notes.txt"), "x");
        spsstest::WriteBytes(File("data/sub/c.sav"), "x");
    }
    // Works as a user's click does: a disabled button ignores it.
    void Click(const char* name) { static_cast<QAbstractButton*>(W(name))->click(); }
    // The folder list's entries without their indentation.
    Strings Folders()
    {
        Strings names = Texts("DirectoryListBox2");
        for (std::string& n : names) n.erase(0, n.find_first_not_of(' '));
        return names;
    }
    // The activation is sent by hand, since setting the row does not cause one. A failed ASSERT
    // leaves this helper but not the test that called it.
    void ActivateFolder(const std::string& name)
    {
        auto* list = As<QListWidget>("DirectoryListBox2");
        const Strings names = Folders();
        const auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end()) << name;
        list->setCurrentRow(static_cast<int>(at - names.begin()));
        emit list->itemActivated(list->currentItem());
    }
    // setCurrentIndex alone does not send activated, the signal that stands for the user's pick.
    void ChooseVolume(int index)
    {
        auto* box = As<QComboBox>("DriveComboBox2");
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Selects a file of the list as a click does.
    void Select(const std::string& name)
    {
        auto* list = As<QListWidget>("FileListBox1");
        const Strings names = Texts("FileListBox1");
        const auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end()) << name;
        // The list reports a change of the current row, so selecting the row that is already
        // current has no effect. Tests that need a second reading select another file in between.
        list->setCurrentRow(static_cast<int>(at - names.begin()));
    }
    // Reads the text by property name, so one helper serves labels, line edits and buttons; a
    // widget without that property gives an empty string.
    std::string Text(const char* name) { return Ss(W(name)->property("text").toString()); }
    // The four information panels.
    Strings Info() { return {Text("prev_fs"), Text("prev_fc"), Text("prev_var"), Text("prev_obs")}; }
    // Row 0 is the caption row, so a file without a readable dictionary still gives one row.
    std::vector<Strings> Dictionary()
    {
        std::vector<Strings> rows;
        for (int r = 0; r < Form().Grid("spss_preview_grid").RowCount(); ++r) rows.push_back(GridRow("spss_preview_grid", r));
        return rows;
    }

    std::string Root, Data, A, B;

private:
    TFixedVolumes volumes_;
};

// The current folder is set before the first click because the browser starts there. The checks
// before that click fix the state of a page on which nothing has been browsed.
TEST_F(SpssBrowser, PreviewShowsTheBrowserOnTheCurrentFolderAndAgainHidesIt)
{
    const TCurrentFolder current(Qs(Data));
    EXPECT_TRUE(W("spss_preview_panel")->isHidden());
    EXPECT_EQ(Text("prev_fn"), "*.sav");
    EXPECT_EQ(Info(), (Strings{" ---", " ---", " ---", " ---"}));
    EXPECT_TRUE(As<QRadioButton>("opt_kilo")->isChecked());
    EXPECT_FALSE(W("OpenSPSSPrevbut")->isEnabled());

    // After each click: the panel, its tag, the caption, "OPEN..." enabled, and which of the
    // three buttons are bold.
    struct TState {
        bool Shown;
        int Tag;
        const char* Caption;
        bool OpenEnabled, OpenBold, PreviewBold, BrowserOpenBold;
    };
    // The third state repeats the first, which shows that hiding the browser leaves nothing behind
    // that changes the next showing.
    const TState states[] = {{true, 1, "PREVIEW OFF", false, false, false, true},
                             {false, 0, "PREVIEW...", true, true, true, false},
                             {true, 1, "PREVIEW OFF", false, false, false, true}};
    for (const TState& s : states) {
        Click("spss_preview_but");
        SCOPED_TRACE(s.Caption);
        EXPECT_EQ(!W("spss_preview_panel")->isHidden(), s.Shown);
        EXPECT_EQ(Tag(W("spss_preview_panel")), s.Tag);
        EXPECT_EQ(Text("spss_preview_but"), s.Caption);
        EXPECT_EQ(W("OpenSPSSBut")->isEnabled(), s.OpenEnabled);
        EXPECT_EQ(IsBold(W("OpenSPSSBut")), s.OpenBold);
        EXPECT_EQ(IsBold(W("spss_preview_but")), s.PreviewBold);
        EXPECT_EQ(IsBold(W("OpenSPSSPrevbut")), s.BrowserOpenBold);
    }
    EXPECT_EQ(Form().BrowsedFolder(), Data);
    EXPECT_EQ(Text("dirlabel"), Data);
    EXPECT_EQ(Texts("FileListBox1"), (Strings{"a.sav", "b.sav", "Upper.SAV"}));
    // Shown again, the browser stays in its folder and lists it afresh.
    Click("spss_preview_but");
    // The file is written while the browser is hidden, and the current folder is another one when
    // it is shown again. The result thus proves both that the folder is kept and that its files
    // are read anew. In plain character order "Upper.SAV" would stand before "new.sav".
    spsstest::WriteBytes(File("data/new.sav"), "x");
    {
        const TCurrentFolder elsewhere(Qs(Root));
        Click("spss_preview_but");
    }
    EXPECT_EQ(Form().BrowsedFolder(), Data);
    EXPECT_EQ(Texts("FileListBox1"), (Strings{"a.sav", "b.sav", "new.sav", "Upper.SAV"}));
    EXPECT_TRUE(Prompts().Messages.empty());
}

TEST_F(SpssBrowser, VolumeFolderAndFileListsMoveTogether)
{
    Form().BrowseFolder(Data);
    // The scratch volume is the longer root that holds the folder.
    EXPECT_EQ(Items("DriveComboBox2"), (Strings{"/", Root}));
    EXPECT_EQ(As<QComboBox>("DriveComboBox2")->currentIndex(), 1);
    // The list holds the path from the volume down to the folder, then its subfolders. The hidden
    // folder is missing, and odd.sav stands here rather than among the files.
    EXPECT_EQ(Folders(), (Strings{Root, "data", "odd.sav", "sub"}));
    // The second level is indented by two spaces, which substr(2) cuts off.
    EXPECT_EQ(Ss(As<QListWidget>("DirectoryListBox2")->currentItem()->text()).substr(2), "data");
    // Only files, by the mask in either case, sorted without regard to case; no folder named so.
    EXPECT_EQ(Texts("FileListBox1"), (Strings{"a.sav", "b.sav", "Upper.SAV"}));
    EXPECT_EQ(As<QListWidget>("FileListBox1")->currentRow(), -1);

    // A selection is made first so that the change of folder has something to reset: the name, the
    // path and the open button.
    Select("b.sav");
    EXPECT_TRUE(W("OpenSPSSPrevbut")->isEnabled());
    ActivateFolder("sub");
    EXPECT_EQ(Form().BrowsedFolder(), File("data/sub"));
    EXPECT_EQ(Folders(), (Strings{Root, "data", "sub"}));
    EXPECT_EQ(Texts("FileListBox1"), Strings{"c.sav"});
    EXPECT_EQ(Text("prev_fn"), "*.sav");
    EXPECT_EQ(Text("dirlabel"), File("data/sub"));
    EXPECT_FALSE(W("OpenSPSSPrevbut")->isEnabled());
    // The file shown last stays described until another one is selected.
    EXPECT_EQ(Text("prev_var"), " 5");

    // Root itself holds no SPSS file, so the file list must become empty instead of keeping c.sav.
    ActivateFolder(Root);
    EXPECT_EQ(Folders(), (Strings{Root, "data"}));
    EXPECT_TRUE(Texts("FileListBox1").empty());

    ChooseVolume(0);
    EXPECT_EQ(Form().BrowsedFolder(), "/");
    const Strings top = Folders();
    EXPECT_EQ(top.front(), "/");
    EXPECT_EQ(As<QComboBox>("DriveComboBox2")->currentIndex(), 0);
    // For a scratch folder "/tmp/run1" the name looked for is "tmp". The check relies on the
    // scratch folder's parent lying directly below "/".
    EXPECT_NE(std::find(top.begin(), top.end(), fs::path(Root).parent_path().filename().string()), top.end());
    EXPECT_TRUE(Prompts().Messages.empty());
    // The program's current folder is not the browser's business.
    EXPECT_NE(Ss(QDir::currentPath()), "/");
}

TEST_F(SpssBrowser, ASelectedFileShowsItsCountsAndDictionary)
{
    KV_REQUIRE_PSPP();
    const std::string fixture = PsppFixture();
    fs::rename(fixture, File("data/fixture.sav"));
    // The expected date has the day before the month, which depends on the default locale; it is
    // therefore set before the file is selected.
    const TDefaultLocale british(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QFile touched(Qs(File("data/fixture.sav")));
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // Qt changes the time of an open file only. The fixed moment makes the date panel predictable,
    // and ReadWrite leaves the content as it is.
    ASSERT_TRUE(touched.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), QFileDevice::FileModificationTime));
    touched.close();
    const std::int64_t size = static_cast<std::int64_t>(fs::file_size(File("data/fixture.sav")));

    Form().BrowseFolder(Data);
    Select("fixture.sav");
    EXPECT_EQ(Text("prev_fn"), "fixture.sav");
    EXPECT_EQ(Text("dirlabel"), File("data/fixture.sav"));
    // The fixture's size is not fixed, so the expected text is computed from the real size, while
    // the date and the counts are written out.
    EXPECT_EQ(Info(), (Strings{PreviewSizeText(size, 1), " 05/03/2024 14:07:09", " 5", " 3"}));
    // A variable without a label gets a text of its own instead of an empty cell.
    EXPECT_EQ(Dictionary(), (std::vector<Strings>{{"Variable", "Label"},
                                                  {"   v1", "Sex"},
                                                  {"   i1", " - none - "},
                                                  {"   i2", " - none - "},
                                                  {"   i3", " - none - "},
                                                  {"   name", " - none - "}}));
    EXPECT_EQ(FixedRows(As<QTableWidget>("spss_preview_grid")), 1);
    EXPECT_EQ(As<QTableWidget>("spss_preview_grid")->columnWidth(1), 300);
    EXPECT_TRUE(Prompts().Messages.empty());
    EXPECT_EQ(spssOpenFileCount(), 0);
    // Browsing loads nothing.
    EXPECT_EQ(AnalysisData.DataSource, 0);
    EXPECT_TRUE(AnalysisData.DataFileName.empty());
    EXPECT_TRUE(Form().HistoryEntries().empty());
}

TEST_F(SpssBrowser, SizesFollowTheUnitInSixtyFourBits)
{
    spsstest::WriteBytes(File("data/small.sav"), std::string(1536, 'x'));
    {
        // The block closes the new, empty file before its size is changed.
        std::ofstream big(File("data/big.sav"));
    }
    // 3 times 2^30 is 3221225472 bytes, more than a signed 32-bit number can hold (2147483647). In
    // kilobytes that is 3145728, in gigabytes 3.
    fs::resize_file(File("data/big.sav"), 3LL << 30);  // sparse: takes no room on the disc
    Form().BrowseFolder(Data);

    // Neither is an SPSS file: the size and date stand, the counts do not.
    Select("small.sav");
    EXPECT_EQ(Prompts().Messages, Strings{"Error opening small.sav\n\n" + NotASavReason});
    EXPECT_EQ(Text("prev_fs"), " 1.50 KB");
    EXPECT_EQ(Text("prev_var"), " ---");
    EXPECT_EQ(Dictionary(), (std::vector<Strings>{{"Variable", "Label"}}));
    // 1536 bytes are 1.5 times 1024. opt_kilo comes last on purpose: it leaves the unit at
    // kilobytes, in which big.sav is expected next.
    const std::pair<const char*, const char*> small[] = {
        {"opt_byte", " 1536.00 B"}, {"opt_mega", " 0.00 MB"}, {"opt_giga", " 0.00 GB"}, {"opt_kilo", " 1.50 KB"}};
    for (const auto& [unit, text] : small) {
        As<QRadioButton>(unit)->setChecked(true);
        EXPECT_EQ(Text("prev_fs"), text) << unit;
    }
    Select("big.sav");
    EXPECT_EQ(Text("prev_fs"), " 3145728.00 KB");
    As<QRadioButton>("opt_giga")->setChecked(true);
    EXPECT_EQ(Text("prev_fs"), " 3.00 GB");
    As<QRadioButton>("opt_byte")->setChecked(true);
    EXPECT_EQ(Text("prev_fs"), " 3221225472.00 B");
    // Two files give two messages, although the unit changed several times: a new unit rewrites
    // the size without opening the file again.
    EXPECT_EQ(Prompts().Messages,
              (Strings{"Error opening small.sav\n\n" + NotASavReason, "Error opening big.sav\n\n" + NotASavReason}));
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// Starts with a change of unit while no file is described, which must leave the dashes in place.
TEST_F(SpssBrowser, UnitsBeforeAnyFileAndVanishedFilesChangeNothing)
{
    As<QRadioButton>("opt_byte")->setChecked(true);
    EXPECT_EQ(Text("prev_fs"), " ---");
    Form().BrowseFolder(Data);
    Select("a.sav");
    const Strings shown = Info();
    EXPECT_EQ(shown.at(2), " 2");
    EXPECT_EQ(shown.at(3), " 3");
    // Removed after the folder was listed, so the name can still be selected. The name panel
    // follows the selection, but the size, date and counts remain those of a.sav.
    fs::remove(B);
    Select("b.sav");
    EXPECT_EQ(Info(), shown);
    EXPECT_EQ(Text("prev_fn"), "b.sav");
    EXPECT_TRUE(Prompts().Messages.empty());
}

TEST_F(SpssBrowser, DamagedFilesAreSaidAndLetGoEveryTime)
{
    // bad0 begins like an SPSS file and breaks off in its header; the others are 200, 400 and 600
    // zero bytes. The two kinds fail for different reasons, which the messages at the end show.
    for (int i = 0; i < 4; ++i)
        spsstest::WriteBytes(File("data/bad" + std::to_string(i) + ".sav"), i == 0 ? std::string("$FL2@(#) not really") : std::string(200 * i, '\0'));
    Form().BrowseFolder(Data);
    Select("bad0.sav");  // the first failure may set up what lasts
    const std::size_t before = spsstest::OpenDescriptorCount();
    // Selecting a.sav in between makes each bad file a new selection and mixes successful readings
    // with failed ones, so a descriptor left open by either would add up over 20 rounds.
    for (int round = 0; round < 20; ++round) {
        Select("a.sav");
        Select("bad" + std::to_string(round % 4) + ".sav");
    }
    EXPECT_LE(spsstest::OpenDescriptorCount(), before);
    EXPECT_EQ(spssOpenFileCount(), 0);
    // One failure before the loop and 20 within it. Round 19 is the last, and 19 % 4 gives bad3.
    EXPECT_EQ(Prompts().Messages.size(), 21u);
    EXPECT_EQ(Prompts().Messages.back(), "Error opening bad3.sav\n\n" + NotASavReason);
    EXPECT_EQ(Prompts().Messages.front(), "Error opening bad0.sav\n\n" + CutInHeaderReason);
    EXPECT_EQ(Text("prev_var"), " ---");
}

TEST_F(SpssBrowser, DoubleClickAndOpenLoadTheFileByItsFullPath)
{
    // The current folder is not the one browsed, so the bare name "b.sav" would lead nowhere and
    // loading works by the full path alone.
    const TCurrentFolder elsewhere(Qs(Root));
    Form().BrowseFolder(Data);
    // The click tests that the button is disabled; the direct call then tests that the handler
    // itself loads nothing without a selection.
    Click("OpenSPSSPrevbut");  // disabled without a selection
    Form().OpenSPSSPrevbutClick();
    EXPECT_TRUE(AnalysisData.DataFileName.empty());

    Select("b.sav");
    emit As<QListWidget>("FileListBox1")->itemDoubleClicked(As<QListWidget>("FileListBox1")->currentItem());
    EXPECT_EQ(AnalysisData.DataFileName, B);
    EXPECT_EQ(AnalysisData.DataSource, 1);
    EXPECT_EQ(Texts("usevarlist"), (Strings{"v1", "v2", "v3", "v4", "v5"}));
    EXPECT_EQ(CurrentPage("DATPages"), "DAT_GRID_Page");
    EXPECT_EQ(Form().HistoryEntries(), Strings{B});

    // Loading has moved to the grid page, so the browser's page is brought back before the next
    // file.
    ShowPage(W("DAT_SPSS_Page"));
    Select("a.sav");
    Click("OpenSPSSPrevbut");
    EXPECT_EQ(AnalysisData.DataFileName, A);
    EXPECT_EQ(CurrentPage("DATPages"), "DAT_GRID_Page");
    EXPECT_EQ(Form().HistoryEntries(), (Strings{B, A}));

    // A failure shows the loader's one message and stays on the sheet.
    ShowPage(W("DAT_SPSS_Page"));
    Prompts().Messages.clear();
    Select("Upper.SAV");
    // Selecting Upper.SAV already gives the browser's own message. It is cleared here so that the
    // count below covers the loader alone.
    Prompts().Messages.clear();
    Click("OpenSPSSPrevbut");
    EXPECT_EQ(Prompts().Messages.size(), 1u);
    // rfind with start 0 finds the text only at the very beginning, so the rest of the message may
    // vary.
    EXPECT_EQ(Prompts().Messages.at(0).rfind("Error reading SPSS data.", 0), 0u);
    EXPECT_EQ(CurrentPage("DATPages"), "DAT_SPSS_Page");
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// File a.sav is loaded while b.sav is merely looked at. Their different numbers of variables, 2
// and 5, would show at once if the preview replaced the loaded source.
TEST_F(SpssBrowser, BrowsingAndExportingLeaveTheLoadedSourceAlone)
{
    ASSERT_TRUE(Form().LoadDataFile(A, 1, false));
    Form().BrowseFolder(Data);
    Select("b.sav");
    EXPECT_EQ(Text("prev_var"), " 5");
    W("exp_but")->setEnabled(true);
    Click("exportall");
    // The answer to the file dialog is queued before the click that asks for it.
    Prompts().FileAnswers.push_back(File("c.sav"));
    Click("exp_but");
    ASSERT_TRUE(fs::exists(File("c.sav")));
    EXPECT_TRUE(Prompts().Messages.empty());

    EXPECT_EQ(AnalysisData.DataFileName, A);
    EXPECT_EQ(Form().SPSSData.FileName, A);
    ASSERT_EQ(Form().SPSSData.Variables.Count(), 2);
    EXPECT_EQ(Form().SPSSData.Variables[1].Name, "v2");
    // A run reads the loaded file again, with its own values: (case + variable) mod 2.
    Click("AllBut");
    ASSERT_TRUE(Form().LoadAnalysisData(1));
    EXPECT_EQ(AnalysisData.ItemCount, 2);
    // Case 1 of variable 1 gives 2 % 2 = 0, case 2 of variable 1 gives 1.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c) EXPECT_EQ(AnalysisData.RawData[r][c], (r + c) % 2) << r << "," << c;
}

TEST_F(SpssBrowser, RandomReplacementAloneEnablesItsProbability)
{
    auto* box = As<QComboBox>("opt_mvtreat");
    // Goes from the last entry to the first, so entry 3 follows entry 4: the fields have to be
    // disabled again and not just enabled once. The signal is sent by hand, as setCurrentIndex
    // does not send activated.
    for (int item = box->count() - 1; item >= 0; --item) {
        box->setCurrentIndex(item);
        emit box->activated(item);
        const bool random = item == 4;
        EXPECT_EQ(W("opt_p_repl")->isEnabled(), random) << item;
        EXPECT_EQ(W("opt_p_label")->isEnabled(), random) << item;
    }
}

}  // namespace
}  // namespace kv::test
