// The file history holds every file opened or saved through the window as one full path, whatever
// form its name came in: a file dialog opened on "." answers "./name", a job names a file relative
// to the current folder, and the current folder changes during a session. The messages name the
// file by that path, and a save dialog proposes it again without piling up "./".
#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <filesystem>
#include <functional>

#include "../../data/tests/spss_test_support.h"
#include "appglobals.h"
#include "histform.h"
#include "kv_file.h"
#include "output_test_support.h"

namespace kv::test {
namespace {

struct TRecordingCommand {
    const char* Command;
    const char* Folder;    // the current folder when the command runs, below the scratch folder
    const char* Answer;    // the name the file dialog gives; empty: the command asks none
    const char* Recorded;  // the file, below the scratch folder
    std::function<void(TOutputRig&)> Do;
    const char* Status0;   // the status text that names the file; empty: none is checked
};

TEST(HistoryPaths, EveryFileOpenedOrSavedIsRecordedByItsFullPath)
{
    TOutputRig t;
    // The window's creation names the history file beside the program: this one is the test's,
    // written by an earlier session with names relative to the folder current then.
    const QScopedValueRollback<std::string> historyFile(HistoryFileName, t.Path("kv.hst"));
    ASSERT_TRUE(WriteFileWhole(t.Path("kv.hst"), "./old.sav\r\nt.dat\r\n"));
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::create_directories(here + "/sub");
    std::filesystem::create_directories(here + "/data");
    {
        TSPSSDataFile sav;
        spsstest::OpenToWrite(sav, here + "/a.sav");
        sav.CreateVariable("v1", "", false, 8);
        sav.CommitHeader();
        sav.Variables[0].ValueNumeric = 1;
        sav.Post();
        sav.Close();
    }
    ASSERT_TRUE(WriteFileWhole(here + "/t.dat", "a b c\r\n1 0 1\r\n0 0 1\r\n1 1 0\r\n"));
    ASSERT_TRUE(WriteFileWhole(here + "/data/u.dat", "1 0\r\n0 1\r\n"));
    ASSERT_TRUE(WriteFileWhole(here + "/a.job", "tit from a file;\r\n"));
    t.Controls().As<QCheckBox>("opt_ascii_hdr")->setChecked(true);

    const std::string saved = " Data successfully saved to ";
    const TRecordingCommand commands[] = {
        {"OPEN... of the SPSS sheet", "", "./a.sav", "a.sav", [](TOutputRig& r) { r.Click("OpenSPSSBut"); }, ""},
        {"OPEN... of the text sheet", "", "sub/../t.dat", "t.dat",
         [](TOutputRig& r) {
             r.Click("OpenASCIIBut");
             r.Click("ASCIIReadBut");
         },
         ""},
        {"EXPORT... as text", "", ".//x.dat", "x.dat",
         [](TOutputRig& r) {
             r.Controls().As<QRadioButton>("exp_ascii")->setChecked(true);
             r.Click("exportall");
             r.Click("exp_but");
         },
         "x.dat"},
        // The folder made current since: the name holds in that folder.
        {"EXPORT... in another folder", "sub", "./y.dat", "sub/y.dat", [](TOutputRig& r) { r.Click("exp_but"); },
         "sub/y.dat"},
        {"LOAD... of the job editor", "", "./a.job", "a.job", [](TOutputRig& r) { r.Click("OpenJOBBut"); }, ""},
        {"SAVE AS... of the job editor", "", "././b.job", "b.job", [](TOutputRig& r) { r.Click("savejobasbut"); },
         ""},
        {"SAVE... of the listing", "", "./run.lst", "run.lst",
         [](TOutputRig& r) {
             r.SetMemo("lst", "listing");
             r.Click("save_output_but");
         },
         ""},
        {"SAVE... of the log", "", "sub/../run.log", "run.log",
         [](TOutputRig& r) {
             r.SetMemo("log", "log");
             r.Click("savelogbut");
         },
         ""},
        // A job names its files relative to the current folder; the SPSS file is the one opened
        // above, recorded once.
        {"a job's open", "", "", "data/u.dat",
         [](TOutputRig& r) {
             r.Controls().As<QPlainTextEdit>("job")->setPlainText(
                 QStringLiteral("open spss=./a.sav;\nopen ascii=data/u.dat;"));
             r.Click("Go_But");
         },
         ""},
    };
    for (const TRecordingCommand& c : commands) {
        SCOPED_TRACE(c.Command);
        std::unique_ptr<TCurrentFolder> folder;
        if (*c.Folder != '\0') folder = std::make_unique<TCurrentFolder>(Qs(here + "/" + c.Folder));
        if (*c.Answer != '\0') t.Prompts().FileAnswers.push_back(c.Answer);
        c.Do(t);
        EXPECT_TRUE(t.Prompts().FileAnswers.empty());
        const std::vector<std::string> entries = t.Rig.Form->HistoryEntries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back(), here + "/" + c.Recorded);
        if (*c.Status0 != '\0') {
            EXPECT_EQ(t.Rig.Form->StatusText(0), saved + here + "/" + c.Status0);
        }
    }
    EXPECT_EQ(t.Rig.Form->StatusText(4), here + "/b.job");  // the job file, named by SAVE AS...
    // Every save dialog proposed its name without "./" pieces: the log the listing's name.
    ASSERT_FALSE(t.Prompts().FileDialogs.empty());
    for (const TFileDialogSettings& dialog : t.Prompts().FileDialogs)
        EXPECT_EQ(dialog.FileName.find("./"), std::string::npos) << dialog.Title << ": " << dialog.FileName;
    EXPECT_EQ(t.Prompts().FileDialogs.back().FileName, here + "/run.log");
    EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{});

    // The earlier session's entries stay as they were read; the history file holds the new files
    // by their full paths, each once.
    t.Rig.Form->HistoryForm().HistCANCELButClick();
    std::string lines = "./old.sav\r\nt.dat\r\n";
    for (const char* file : {"a.sav", "t.dat", "x.dat", "sub/y.dat", "a.job", "b.job", "run.lst", "run.log", "data/u.dat"})
        lines += here + "/" + file + "\r\n";
    EXPECT_EQ(FileBytes(t.Path("kv.hst")), lines);
}

}  // namespace
}  // namespace kv::test
