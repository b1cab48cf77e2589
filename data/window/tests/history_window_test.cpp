// The history dialog and its file: reading, writing, the buttons, the window's history button and
// the program's end.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <filesystem>

#include "data_window_test_support.h"

namespace kv::test {
namespace {

// The tests reach the history in two ways: through a dialog made here over kv.hst, which is driven
// by calling its button methods, or through the window, which uses the same file because SetUp
// points HistoryFileName at it. The list lives in memory until the dialog closes or the program
// ends, so many checks compare the list and the file separately.
class History : public DataPageTest {
public:
    // A dialog of its own over the scratch folder's history file.
    std::unique_ptr<THistForm> Dialog()
    {
        // The callback stands in for the window's file dialog and only notes the folder. It holds
        // this, so a dialog must not outlive the fixture.
        return std::make_unique<THistForm>(File("kv.hst"), Prompts(), [this](const std::string& folder) {
            OpenedFolders.push_back(folder);
        });
    }
    static Strings Entries(THistForm& d, const char* box)
    {
        Strings texts;
        const auto* l = d.Controls().As<QListWidget>(box);
        for (int i = 0; i < l->count(); ++i) texts.push_back(Ss(l->item(i)->text()));
        return texts;
    }
    // Selecting a row from code is not a click, so the click method is called as well. It has to
    // belong to the same box; any name other than HistFileBox is treated as the folder box.
    static void Pick(THistForm& d, const char* box, int row)
    {
        d.Controls().As<QListWidget>(box)->setCurrentRow(row);
        if (std::string(box) == "HistFileBox") d.HistFileBoxClick();
        else d.HistDirBoxClick();
    }
    // For tests that need a file to exist and do not care what it holds.
    std::string Touch(const std::string& name)
    {
        const std::string path = File(name);
        spsstest::WriteBytes(path, "x");
        return path;
    }
    Strings OpenedFolders;
};

TEST_F(History, TheFileRoundTripsWithCrLfLines)
{
    {
        auto d = Dialog();
        EXPECT_EQ(Ss(d->windowTitle()), "Kastelvorn: History");
        EXPECT_EQ(d->size(), QSize(404, 404));
        EXPECT_EQ(d->minimumSize(), QSize(400, 400));
        EXPECT_TRUE(Entries(*d, "HistFileBox").empty());
        // Five paths make four entries: the second /data/a.sav is accepted but keeps its first
        // place. /Data/a.sav differs in case and counts as another file.
        for (const char* p : {"/data/a.sav", "/data/b.dat", "/data/a.sav", "/jobs/[x] run.job", "/Data/a.sav"})
            EXPECT_TRUE(d->AddToHistory(p));
        EXPECT_FALSE(std::filesystem::exists(File("kv.hst")));  // nothing is written before the dialog closes
        d->HistCANCELButClick();
    }
    // The last entry ends with CR LF too.
    const std::string bytes = "/data/a.sav\r\n/data/b.dat\r\n/jobs/[x] run.job\r\n/Data/a.sav\r\n";
    EXPECT_EQ(spsstest::ReadBytes(File("kv.hst")), bytes);
    auto again = Dialog();
    EXPECT_EQ(Entries(*again, "HistFileBox"), (Strings{"/data/a.sav", "/data/b.dat", "/jobs/[x] run.job", "/Data/a.sav"}));
    // The folders come from the entries: each once, in order of first appearance, with the closing
    // slash and with case respected.
    EXPECT_EQ(Entries(*again, "HistDirBox"), (Strings{"/data/", "/jobs/", "/Data/"}));
    again->HistCANCELButClick();
    // Opening and closing without a change gives back the same bytes.
    EXPECT_EQ(spsstest::ReadBytes(File("kv.hst")), bytes);
    EXPECT_TRUE(Prompts().Messages.empty());
}

TEST_F(History, AFileWithLinuxLineEndsReadsAndIsWrittenBackWithCrLf)
{
    // The last line has no line end and still has to count as an entry.
    spsstest::WriteBytes(File("kv.hst"), "/a/one.sav\n/b/two.sav\n/a/three.dat");
    auto d = Dialog();
    EXPECT_EQ(Entries(*d, "HistFileBox"), (Strings{"/a/one.sav", "/b/two.sav", "/a/three.dat"}));
    EXPECT_EQ(Entries(*d, "HistDirBox"), (Strings{"/a/", "/b/"}));
    d->show();
    d->close();  // the close box
    EXPECT_EQ(spsstest::ReadBytes(File("kv.hst")), "/a/one.sav\r\n/b/two.sav\r\n/a/three.dat\r\n");
}

TEST_F(History, ClearDeletesTheFileDeleteOfEveryEntryKeepsIt)
{
    spsstest::WriteBytes(File("kv.hst"), "/a/1\r\n/a/2\r\n");
    {
        auto d = Dialog();
        // The lower row goes first, so that row 0 still names the other entry afterwards.
        Pick(*d, "HistFileBox", 1);
        d->HistDELButClick();
        Pick(*d, "HistFileBox", 0);
        d->HistDELButClick();
        d->HistDELButClick();  // nothing selected: nothing happens
        EXPECT_TRUE(Entries(*d, "HistFileBox").empty());
        // Deleting files leaves their folder in the list.
        EXPECT_EQ(Entries(*d, "HistDirBox"), Strings{"/a/"});
        d->HistCANCELButClick();
    }
    // Closing with an empty list does not write, so the deleted entries are back in the next
    // dialog. Only Clear removes them for good.
    EXPECT_EQ(spsstest::ReadBytes(File("kv.hst")), "/a/1\r\n/a/2\r\n");
    auto d = Dialog();
    EXPECT_EQ(Entries(*d, "HistFileBox"), (Strings{"/a/1", "/a/2"}));
    // The first click is answered with no and keeps the file, the second with yes and deletes it.
    Prompts().YesNoAnswers = {false, true};
    d->HistClearButClick();
    EXPECT_TRUE(std::filesystem::exists(File("kv.hst")));
    d->HistClearButClick();
    EXPECT_EQ(Prompts().Questions, Strings(2, "Are you sure you want to clear the list?"));
    EXPECT_FALSE(std::filesystem::exists(File("kv.hst")));
    EXPECT_EQ(Entries(*d, "HistDirBox"), Strings{"/a/"});
    // With nothing left, Clear and Top each give the message instead of doing their work.
    d->HistClearButClick();
    d->HistTOPButClick();
    EXPECT_EQ(Prompts().Messages, Strings(2, "The file history is empty."));
    d->HistCANCELButClick();
    // Closing with the empty list must not create the file again.
    EXPECT_FALSE(std::filesystem::exists(File("kv.hst")));
    EXPECT_TRUE(Entries(*Dialog(), "HistFileBox").empty());
}

TEST_F(History, TopMovesTheSelectedEntryUp)
{
    auto d = Dialog();
    for (const char* p : {"/a/1", "/a/2", "/a/3"}) d->AddToHistory(p);
    d->HistTOPButClick();  // nothing selected
    // The first entry is already at the top, so the order stays.
    Pick(*d, "HistFileBox", 0);
    d->HistTOPButClick();
    EXPECT_EQ(Entries(*d, "HistFileBox"), (Strings{"/a/1", "/a/2", "/a/3"}));
    // The third entry moves to the front and the others slide down: 1, 2, 3 becomes 3, 1, 2.
    Pick(*d, "HistFileBox", 2);
    d->HistTOPButClick();
    EXPECT_EQ(Entries(*d, "HistFileBox"), (Strings{"/a/3", "/a/1", "/a/2"}));
    EXPECT_TRUE(Prompts().Messages.empty());
}

TEST_F(History, OkTakesAnExistingFileWhateverItsCharacters)
{
    // Brackets, one of them without a partner, would be misread if the path were taken as a search
    // pattern.
    const std::string odd = Touch("[1] data].sav");
    auto d = Dialog();
    // This file is never created, so OK has to refuse it.
    d->AddToHistory(File("gone.sav"));
    d->AddToHistory(odd);
    d->HistOKButClick();
    EXPECT_EQ(Prompts().Messages, Strings{"No entry selected."});
    Pick(*d, "HistFileBox", 0);
    d->HistOKButClick();
    EXPECT_EQ(Prompts().Messages.back(), "File " + File("gone.sav") + " not found.");
    // The caller goes by this flag, so it must stay false after a refusal.
    EXPECT_FALSE(d->FileChosen);
    Pick(*d, "HistFileBox", 1);
    EXPECT_EQ(d->StatusText(), odd);
    d->HistOKButClick();
    EXPECT_TRUE(d->FileChosen);
    EXPECT_EQ(d->ChosenFile, odd);
}

TEST_F(History, OkOnAFolderOpensTheFileDialogThereAndChoosesNothing)
{
    auto d = Dialog();
    d->AddToHistory(File("x.sav"));
    Pick(*d, "HistDirBox", 0);
    EXPECT_EQ(d->StatusText(), Dir().Path().string() + "/");
    d->HistOKButClick();
    // The folder goes to the callback with its closing slash, and the dialog reports no chosen
    // file.
    EXPECT_EQ(OpenedFolders, Strings{Dir().Path().string() + "/"});
    EXPECT_FALSE(d->FileChosen);
}

TEST_F(History, TheHistoryButtonLoadsAChosenSavFileOnly)
{
    KV_REQUIRE_PSPP();
    const std::string sav = PsppFixture();
    const std::string odd = File("[2] copy].sav");
    // Copies of one valid file, so that only the names can make the difference between loading and
    // ignoring.
    std::filesystem::copy_file(sav, odd);
    const std::string upper = File("upper.SAV");
    std::filesystem::copy_file(sav, upper);
    const std::string text = Touch("t.dat");
    for (const std::string& p : {odd, upper, text}) Form().AddToHistory(p);

    // The script is queued before the click because the click opens the dialog modally and returns
    // only once the script has closed it. The row is captured by value, since the script runs
    // after it was stored. The SPSS page is shown first, so that a later change of page proves a
    // load.
    auto choose = [this](int row) {
        Prompts().ModalScripts.push_back([row](QDialog& dialog) {
            auto& d = static_cast<THistForm&>(dialog);
            Pick(d, "HistFileBox", row);
            d.HistOKButClick();
        });
        ShowPage(W("DAT_SPSS_Page"));
        static_cast<QPushButton*>(W("HistoryBut"))->click();
    };
    choose(1);  // ".SAV" is not "sav"
    choose(2);
    // Still the value ResetRecord gave it: neither choice has loaded anything.
    EXPECT_EQ(AnalysisData.DataSource, 0);
    EXPECT_EQ(CurrentPage("DATPages"), "DAT_SPSS_Page");
    choose(0);
    EXPECT_EQ(AnalysisData.DataSource, 1);
    EXPECT_EQ(AnalysisData.DataFileName, odd);
    EXPECT_EQ(CurrentPage("DATPages"), "DAT_GRID_Page");
    EXPECT_EQ(Form().StatusText(0), " Data read successfully.");
    EXPECT_EQ(Prompts().ModalDialogs, Strings(3, "HistForm"));
    EXPECT_TRUE(Prompts().Messages.empty());
    // Every showing ended with the dialog closing: the file holds the list.
    EXPECT_EQ(spsstest::ReadBytes(File("kv.hst")), odd + "\r\n" + upper + "\r\n" + text + "\r\n");
}

TEST_F(History, EntriesRecordedAfterTheLastShowingSurviveTheProgramEnd)
{
    spsstest::WriteBytes(File("kv.hst"), "/old/a.sav\r\n");
    Form().AddToHistory("/new/b.dat");
    Form().AddToHistory("/old/a.sav");
    // The old entry stands first although it was recorded last, so the list was filled from the
    // file before the new entries came. The repeated path keeps its place.
    EXPECT_EQ(Form().HistoryEntries(), (Strings{"/old/a.sav", "/new/b.dat"}));
    EXPECT_EQ(spsstest::ReadBytes(File("kv.hst")), "/old/a.sav\r\n");
    // The signal is private to Qt and cannot be emitted directly, so it is invoked by name. The
    // direct connection makes its handlers finish before the file is read.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(spsstest::ReadBytes(File("kv.hst")), "/old/a.sav\r\n/new/b.dat\r\n");

    // An empty list leaves the file as it is.
    Prompts().YesNoAnswers.push_back(true);
    // Clearing also deletes the file, so the test writes a new one with other content; an
    // overwrite or a deletion at the end would show.
    Form().HistoryForm().HistClearButClick();
    spsstest::WriteBytes(File("kv.hst"), "/kept\r\n");
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(spsstest::ReadBytes(File("kv.hst")), "/kept\r\n");
}

TEST_F(History, AReadOnlyProgramFolderPutsTheFileIntoTheDataFolder)
{
    // The user's folders of the test mode, emptied before and after; the program folder writable
    // again at the end.
    const std::string program = File("bin");
    // A guard object, so that the folders are put right even when an ASSERT leaves the test early.
    struct TTestFolders {
        std::string Program;
        QString Data;
        explicit TTestFolders(std::string program) : Program(std::move(program))
        {
            // Test mode has to be on before the location is asked for; otherwise the removal below
            // would hit the user's real data folder.
            QStandardPaths::setTestModeEnabled(true);
            Data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            QDir(Data).removeRecursively();
            std::filesystem::create_directory(Program);
        }
        ~TTestFolders()
        {
            // Write permission comes back first, so that the scratch folder, which is removed
            // after this object, can be emptied.
            std::filesystem::permissions(Program, std::filesystem::perms::owner_all);
            QDir(Data).removeRecursively();
            QStandardPaths::setTestModeEnabled(false);
        }
    } folders(program);
    const QString dataFolder = folders.Data;
    ASSERT_FALSE(dataFolder.isEmpty());

    // While the program folder is writable, the file belongs beside the program.
    EXPECT_EQ(DeriveHistoryFileName(program), program + "/kv.hst");
    // Nobody keeps the right to write, so the name has to move to the data folder.
    std::filesystem::permissions(program, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec
                                              | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    const std::string derived = DeriveHistoryFileName(program);
    EXPECT_EQ(derived, Ss(dataFolder) + "/kv.hst");
    EXPECT_TRUE(QDir(dataFolder).exists());  // made when missing
    // A program folder that does not exist is treated like one that cannot be written.
    EXPECT_EQ(DeriveHistoryFileName(File("no such folder")), Ss(dataFolder) + "/kv.hst");

    // The dialog writes there.
    {
        // No folder is chosen here, so the dialog needs no callback.
        THistForm d(derived, Prompts(), nullptr);
        d.AddToHistory("/x/y.sav");
        d.HistCANCELButClick();
    }
    EXPECT_EQ(spsstest::ReadBytes(derived), "/x/y.sav\r\n");
}

}  // namespace
}  // namespace kv::test
