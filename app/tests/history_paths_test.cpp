// Files are named by their full paths, whatever form their names came in: a file dialog opened on
// "." answers "./name", a job names a file relative to the current folder, an earlier session's
// history may hold such names, and the current folder changes during a session. The file history
// holds every file opened or saved through the window as one full path; the messages name the
// file by that path, and a save dialog proposes it again without piling up "./". A run reads its
// SPSS data set again from the file that data set was loaded from, and only while that file still
// holds the data set's variables; READ and a built job work on the file a data set came from.
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTest>
#include <array>
#include <filesystem>
#include <functional>

#include "../../data/tests/spss_test_support.h"
#include "appglobals.h"
#include "histform.h"
#include "kv_file.h"
#include "option_test_support.h"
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

// ---- the file a run reads again -----------------------------------------------------------------

// Six 0/1 items of 60 cases, from easy to hard, case by case; reversed, each answer is the other
// one, which turns every difficulty into its negative.
std::vector<std::array<int, 6>> SixItemAnswers(bool reversed)
{
    std::vector<std::array<int, 6>> cases(60);
    std::uint32_t draw = 12345;
    for (std::array<int, 6>& answers : cases) {
        for (int i = 0; i < 6; ++i) {
            draw = draw * 134775813u + 1u;
            const bool solved = (draw >> 24) < static_cast<std::uint32_t>(200 - 25 * i);
            answers[static_cast<std::size_t>(i)] = solved != reversed ? 1 : 0;
        }
    }
    return cases;
}

// A variable of a written .sav: its name and the item (0 to 5) whose answers it holds, as numbers
// or as the strings "0" and "1".
struct TSavColumn {
    std::string Name;
    int Item;
    bool IsString = false;
};

// Six variables prefix1 .. prefix6 holding the six items in their order.
std::vector<TSavColumn> SixItemColumns(const std::string& prefix)
{
    std::vector<TSavColumn> columns;
    for (int i = 0; i < 6; ++i) columns.push_back({prefix + std::to_string(i + 1), i});
    return columns;
}

void WriteSav(const std::string& path, const std::vector<TSavColumn>& columns, bool reversed)
{
    TSPSSDataFile sav;
    spsstest::OpenToWrite(sav, path);
    for (const TSavColumn& column : columns) sav.CreateVariable(column.Name, "", column.IsString, 8);
    sav.CommitHeader();
    for (const std::array<int, 6>& answers : SixItemAnswers(reversed)) {
        for (std::size_t j = 0; j < columns.size(); ++j) {
            const int answer = answers[static_cast<std::size_t>(columns[j].Item)];
            TSPSSVariable& variable = sav.Variables[static_cast<std::int64_t>(j)];
            if (columns[j].IsString)
                variable.ValueString = std::to_string(answer);
            else
                variable.ValueNumeric = answer;
        }
        sav.Post();
    }
    sav.Close();
}

void WriteSixItems(const std::string& path, bool reversed) { WriteSav(path, SixItemColumns("i"), reversed); }

// The six items as a text file: one case a line, CR LF line ends.
void WriteSixItemsText(const std::string& path, bool reversed)
{
    std::string text;
    for (const std::array<int, 6>& answers : SixItemAnswers(reversed)) {
        for (const int answer : answers) text += std::to_string(answer) + " ";
        text += "\r\n";
    }
    ASSERT_TRUE(WriteFileWhole(path, text));
}

// The job text run by a click on GO!.
void Go(TOutputRig& t, const char* job)
{
    t.Controls().As<QPlainTextEdit>("job")->setPlainText(QString::fromUtf8(job));
    QTest::mouseClick(t.Controls().Widget("Go_But"), Qt::LeftButton);
}

// The project path set to folder through its panel: SET, the folder chosen in the tree, OK.
void SetProjectFolder(TOutputRig& t, const std::string& folder)
{
    t.Click("setprojbut");
    ChooseInFolderTree(t, Qs(folder));
    t.Click("path_ok");
    EXPECT_EQ(QDir::currentPath(), Qs(folder));
}

// Two project folders one and two in the rig's folder, each with the file name that write makes,
// the second with every answer reversed; the first is made the project folder.
struct TTwoFolders {
    std::string One, Two;
};
TTwoFolders TwoProjectFolders(TOutputRig& t, const std::string& name, const std::function<void(const std::string&, bool)>& write)
{
    const TTwoFolders folders{t.Path("one"), t.Path("two")};
    std::filesystem::create_directories(folders.One);
    std::filesystem::create_directories(folders.Two);
    write(folders.One + "/" + name, false);
    write(folders.Two + "/" + name, true);
    SetProjectFolder(t, folders.One);
    return folders;
}

// The entry picked in the file history dialog, which HISTORY shows next, as a double click picks it.
void ScriptHistoryChoice(TOutputRig& t, const std::string& entry)
{
    t.Prompts().ModalScripts.push_back([entry](QDialog& dialog) {
        auto* entries = static_cast<THistForm&>(dialog).Controls().As<QListWidget>("HistFileBox");
        const QList<QListWidgetItem*> found = entries->findItems(Qs(entry), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        entries->setCurrentItem(found.front());
        emit entries->itemClicked(found.front());
        emit entries->itemDoubleClicked(found.front());
    });
}

std::vector<long double> CmlDifficulties()
{
    EXPECT_TRUE(AnalysisData.CmlOk[0]);
    EXPECT_EQ(AnalysisData.ItemCount, 6);
    std::vector<long double> sigma;
    for (int i = 1; i <= 6; ++i) sigma.push_back(AnalysisData.CmlSigma[i][0]);
    return sigma;
}

struct TSpssSource {
    const char* Route;
    std::function<void(TOutputRig&)> Load;  // loads items.sav by its name in the current folder
};

// Two project folders hold a file items.sav of the same items, the second with every answer
// reversed. A data set loaded from the first is analysed again from the first after the second
// became the project folder, by GO! as at its load: with the same difficulties, not their
// negatives. Loaded again by name, the second folder's file gives the negatives.
TEST(SpssSourcePaths, ARunReadsTheFileItsDataSetCameFromWhicheverFolderIsCurrent)
{
    const TSpssSource sources[] = {
        {"a job's open", [](TOutputRig& t) { Go(t, "open spss=items.sav;"); }},
        // An earlier session recorded the name relative to the folder current then.
        {"an entry of the file history",
         [](TOutputRig& t) {
             ASSERT_TRUE(WriteFileWhole(t.Path("kv.hst"), "./items.sav\r\n"));
             ScriptHistoryChoice(t, "./items.sav");
             t.Click("HistoryBut");
         }},
    };
    const char* analyse = "rasch variables=i1, i2, i3, i4, i5, i6;\nx est=rm run";
    for (const TSpssSource& source : sources) {
        SCOPED_TRACE(source.Route);
        TOutputRig t;
        const QScopedValueRollback<std::string> historyFile(HistoryFileName, t.Path("kv.hst"));
        ShowWithPage(*t.Rig.Form, {"RM_SYN_View"});
        const auto [one, two] = TwoProjectFolders(t, "items.sav", WriteSixItems);
        source.Load(t);
        ASSERT_EQ(AnalysisData.DataSource, 1);
        Go(t, analyse);
        const std::vector<long double> loaded = CmlDifficulties();
        ASSERT_EQ(loaded.size(), 6u);
        EXPECT_LT(loaded.front(), 0.0L);  // the first item is the easiest in the first folder's file
        EXPECT_GT(loaded.back(), 0.0L);

        SetProjectFolder(t, two);
        Go(t, "x est=rm run");
        EXPECT_EQ(CmlDifficulties(), loaded);
        EXPECT_EQ(AnalysisData.ErrorCount, 0);

        Go(t, (std::string("open spss=items.sav;\n") + analyse).c_str());
        const std::vector<long double> reversed = CmlDifficulties();
        for (std::size_t i = 0; i < std::min(reversed.size(), loaded.size()); ++i)
            EXPECT_NEAR(static_cast<double>(reversed[i]), -static_cast<double>(loaded[i]), 1e-4) << i;
        EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{});
        EXPECT_TRUE(t.Prompts().ModalScripts.empty());
        // Leaving the editor before the window goes.
        t.Controls().Widget("job")->setFocus();
        ClearAnalysisResults(AnalysisData);
        AnalysisData.ErrorCount = 0;
    }
}

// A folder study/shared/current, a link study/link to it, and two files items.sav: study/shared's
// of the items i1 .. i6, study's of another survey, q1 .. q6. The name study/link/../items.sav
// leads the system through the link to study/shared/current and then up to study/shared: a job and
// a history entry that name the file so load and analyse the items i1 .. i6, and the history
// records the file by the path the system found.
TEST(SpssSourcePaths, ANameThroughALinkedFolderAndDotDotOpensTheFileTheSystemOpens)
{
    namespace fs = std::filesystem;
    struct TRoute {
        const char* Route;
        std::function<void(TOutputRig&, const std::string&)> Load;  // loads the named file
        const char* Recorded;  // the history's last entry then, below study
    };
    const TRoute routes[] = {
        {"a job's open", [](TOutputRig& t, const std::string& name) { Go(t, ("open spss=" + name + ";").c_str()); },
         "/shared/items.sav"},
        // The entry stays as the earlier session wrote it.
        {"an entry of the file history",
         [](TOutputRig& t, const std::string& name) {
             ASSERT_TRUE(WriteFileWhole(t.Path("kv.hst"), name + "\r\n"));
             ScriptHistoryChoice(t, name);
             t.Click("HistoryBut");
         },
         "/link/../items.sav"},
    };
    for (const TRoute& route : routes) {
        SCOPED_TRACE(route.Route);
        TOutputRig t;
        const QScopedValueRollback<std::string> historyFile(HistoryFileName, t.Path("kv.hst"));
        ShowWithPage(*t.Rig.Form, {"RM_SYN_View"});
        const std::string study = fs::canonical(t.Path("")).string() + "/study";
        fs::create_directories(study + "/shared/current");
        fs::create_directory_symlink("shared/current", study + "/link");
        WriteSixItems(study + "/shared/items.sav", false);
        WriteSav(study + "/items.sav", SixItemColumns("q"), true);

        route.Load(t, study + "/link/../items.sav");
        ASSERT_EQ(AnalysisData.DataSource, 1);
        EXPECT_EQ(t.Rig.Form->SPSSData.FileName, study + "/shared/items.sav");
        ASSERT_GT(t.Controls().As<QListWidget>("usevarlist")->count(), 0);
        EXPECT_EQ(t.Controls().As<QListWidget>("usevarlist")->item(0)->text(), QStringLiteral("i1"));
        Go(t, "rasch variables=i1, i2, i3, i4, i5, i6;\nx est=rm run");
        const std::vector<long double> sigma = CmlDifficulties();
        ASSERT_EQ(sigma.size(), 6u);
        EXPECT_LT(sigma.front(), 0.0L);  // the easy first item of study/shared/items.sav
        EXPECT_EQ(AnalysisData.ErrorCount, 0);
        EXPECT_EQ(t.Rig.Form->HistoryEntries().back(), study + route.Recorded);
        EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{});
        t.Controls().Widget("job")->setFocus();
        ClearAnalysisResults(AnalysisData);
    }
}

// Two project folders hold a text file data.dat of the same shape, the second with every answer
// reversed. A job opens data.dat of the first; after the second became the project folder, READ,
// and a view option of the text sheet followed by READ, read the first folder's file again.
TEST(TextSourcePaths, ReadAfterTheProjectFolderChangedReadsTheFileThePreviewOpened)
{
    const char* options[] = {nullptr, "opt_ascii_hex", "opt_ascii_linenum"};
    for (const char* option : options) {
        SCOPED_TRACE(option == nullptr ? "READ" : std::string(option) + ", then READ");
        TOutputRig t;
        ShowWithPage(*t.Rig.Form, {"RM_SYN_View"});
        const TTwoFolders folders = TwoProjectFolders(t, "data.dat", WriteSixItemsText);
        Go(t, "open ascii=data.dat;");
        ASSERT_EQ(AnalysisData.DataSource, 2);

        SetProjectFolder(t, folders.Two);
        ShowWithPage(*t.Rig.Form, {"RM_DAT_View", "DAT_ASCII_Page"});
        if (option != nullptr) {
            QWidget* box = t.Controls().Widget(option);
            const bool before = t.Controls().As<QCheckBox>(option)->isChecked();
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
            ASSERT_NE(t.Controls().As<QCheckBox>(option)->isChecked(), before);
        }
        QTest::mouseClick(t.Controls().Widget("ASCIIReadBut"), Qt::LeftButton);
        ASSERT_EQ(AnalysisData.CaseCount, 60);
        ASSERT_EQ(AnalysisData.VariableCount, 6);
        std::vector<long double> read, written;
        for (const std::array<int, 6>& answers : SixItemAnswers(false)) written.insert(written.end(), answers.begin(), answers.end());
        for (std::int32_t r = 1; r <= 60; ++r)
            for (std::int32_t i = 1; i <= 6; ++i) read.push_back(AnalysisData.DataValues[r][i]);
        EXPECT_EQ(read, written);
        EXPECT_EQ(t.Rig.Form->StatusText(0), " Data read successfully!");
        EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{});
    }
}

// BUILD SYNTAX writes the job of the analysis the window holds: after another folder became the
// project folder, its OPEN names the loaded file by its full path, and GO! of the built job
// analyses that file again, not the namesake in the new project folder.
TEST(BuiltJobPaths, BuildSyntaxAndGoRepeatTheAnalysisOfTheLoadedFile)
{
    struct TSource {
        const char* Kind;
        const char* File;
        const char* Items;  // the job's item list
        std::function<void(const std::string&, bool)> Write;
    } const sources[] = {
        {"SPSS", "items.sav", "i1, i2, i3, i4, i5, i6", WriteSixItems},
        {"ASCII", "data.dat", "v1, v2, v3, v4, v5, v6", WriteSixItemsText},
    };
    for (const TSource& source : sources) {
        SCOPED_TRACE(source.Kind);
        TOutputRig t;
        ShowWithPage(*t.Rig.Form, {"RM_SYN_View"});
        const auto [one, two] = TwoProjectFolders(t, source.File, source.Write);
        const std::string open = std::string("open ") + source.Kind + "=" + source.File + ";";
        Go(t, (open + "\nrasch variables=" + source.Items + ";\nx est=rm run").c_str());
        const std::vector<long double> loaded = CmlDifficulties();
        ASSERT_EQ(loaded.size(), 6u);
        EXPECT_LT(loaded.front(), 0.0L);

        SetProjectFolder(t, two);
        t.Controls().As<QPlainTextEdit>("job")->clear();
        QTest::mouseClick(t.Controls().Widget("buildbut"), Qt::LeftButton);
        const std::vector<std::string> job = t.MemoLines("job");
        ASSERT_GE(job.size(), 3u);
        EXPECT_EQ(job[2], std::string("  OPEN ") + source.Kind + "=" + one + "/" + source.File + ";");
        QTest::mouseClick(t.Controls().Widget("Go_But"), Qt::LeftButton);
        EXPECT_EQ(CmlDifficulties(), loaded);
        EXPECT_EQ(AnalysisData.ErrorCount, 0);
        EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{});
        t.Controls().Widget("job")->setFocus();
        ClearAnalysisResults(AnalysisData);
    }
}

// ---- a file saved again under the loaded one ------------------------------------------------

// The data set loaded from items.sav (i1 .. i6) is analysed; then the file is saved again. A run
// takes its values only while the file holds the variables the data set was loaded with: other
// names, another order or a type changed refuse the run with the reason in the listing, while new
// values under the same variables are read (every difficulty then turns into its negative).
TEST(SpssSourcePaths, AFileSavedAgainIsReadOnlyWhileItHoldsTheLoadedVariables)
{
    std::vector<TSavColumn> reordered = SixItemColumns("i");
    std::reverse(reordered.begin(), reordered.end());
    std::vector<TSavColumn> textItem = SixItemColumns("i");
    textItem[2].IsString = true;
    const std::string again = ". Please load it again.";
    const struct {
        const char* Change;
        std::vector<TSavColumn> Columns;
        bool Reversed;
        std::string Cause;  // the line below "Error reading"; empty: the run reads the file
    } cases[] = {
        {"its variables in the other order", reordered, false,
         "   The file has changed since it was loaded: variable 1 is named i6 now instead of i1" + again},
        {"another survey of the same shape", SixItemColumns("q"), true,
         "   The file has changed since it was loaded: variable 1 is named q1 now instead of i1" + again},
        {"an item turned into a string", textItem, false,
         "   The file has changed since it was loaded: variable 3 (i3) is a string variable of 8 characters now "
         "instead of numeric" + again},
        {"new values under the same variables", SixItemColumns("i"), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Change);
        TOutputRig t;
        const std::string sav = t.Path("items.sav");
        WriteSixItems(sav, false);
        ShowWithPage(*t.Rig.Form, {"RM_DAT_View", "DAT_SPSS_Page"});
        t.Prompts().FileAnswers.push_back(sav);
        QTest::mouseClick(t.Controls().Widget("OpenSPSSBut"), Qt::LeftButton);
        ASSERT_EQ(AnalysisData.DataSource, 1);
        QTest::mouseClick(t.Controls().Widget("AllBut"), Qt::LeftButton);
        t.Controls().As<QRadioButton>("opt_lst_rep")->setChecked(true);  // each run's listing alone
        QTest::mouseClick(t.Controls().Widget("RunBut"), Qt::LeftButton);
        const std::vector<long double> loaded = CmlDifficulties();
        ASSERT_EQ(loaded.size(), 6u);

        WriteSav(sav, c.Columns, c.Reversed);
        QTest::mouseClick(t.Controls().Widget("RunBut"), Qt::LeftButton);
        const std::vector<std::string> listing = t.MemoLines("lst");
        if (c.Cause.empty()) {
            const std::vector<long double> sigma = CmlDifficulties();
            for (std::size_t i = 0; i < std::min(sigma.size(), loaded.size()); ++i)
                EXPECT_NEAR(static_cast<double>(sigma[i]), -static_cast<double>(loaded[i]), 1e-4) << i;
            EXPECT_EQ(AnalysisData.ErrorCount, 0);
        } else {
            ASSERT_GE(listing.size(), 3u);
            EXPECT_EQ(listing[0], "Error reading " + sav);
            EXPECT_EQ(listing[1], c.Cause);
            EXPECT_EQ(listing[2], "   Execution took 00:00:00:000 - 1 error 0 warnings ");
            EXPECT_FALSE(AnalysisData.CmlOk[0]);
            EXPECT_EQ(AnalysisData.ErrorCount, 1);
        }
        EXPECT_EQ(t.Prompts().Messages, std::vector<std::string>{});
        ClearAnalysisResults(AnalysisData);
    }
}

}  // namespace
}  // namespace kv::test
