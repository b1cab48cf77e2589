// While a run works (at the head of a latent class count, at a bootstrap sample) the window's
// commands that would change the data set, the record, the variable lists, the options or the
// plot list are refused, however they come: as the user's clicks and keys, as a click queued
// before the run, or without the user's input (a focus that a page brought back moves on, at a
// message-processing point or by the run's own page switch, a check queued by leaving a box). A
// click still waiting when the run or job ends is refused as well, without a word in place of the
// run's counts. The run's listing is that of the same run undisturbed, and afterwards every command
// works again.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "appglobals.h"
#include "controls.h"
#include "handlers.h"
#include "histform.h"
#include "openform.h"
#include "option_test_support.h"
#include "rm_format.h"
#include "run_steps.h"
#include "run_test_support.h"
#include "textpane_qt.h"
#include "../../data/tests/spss_test_support.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

const std::string BusyText = "  Busy: wait until the current run or job has ended.";

// ---- what the window holds ------------------------------------------------------------------------

// Everything a command could change, as text: every control's state (but the listing and the
// log, which the run writes), the data set in the record, the generator, the history, the status
// panels of the data set and the dialogs shown so far.
std::vector<std::string> WindowState(TWindowRig& rig)
{
    std::vector<std::string> state;
    const TControlRegistry& controls = rig.Controls();
    for (const std::string& name : controls.Names()) {
        const TControlEntry& entry = *controls.Find(name);
        QWidget* w = entry.Widget;
        std::string s = name + (w->isEnabled() ? " + " : " - ");
        switch (entry.Kind) {
        case TControlKind::CheckBox:
        case TControlKind::RadioButton: s += qobject_cast<QAbstractButton*>(w)->isChecked() ? "x" : "."; break;
        case TControlKind::EditBox: s += Ss(qobject_cast<QLineEdit*>(w)->text()); break;
        case TControlKind::ComboBox: {
            const auto* box = qobject_cast<QComboBox*>(w);
            s += IntText(box->count()) + ":" + IntText(box->currentIndex()) + ":" + Ss(box->currentText());
            break;
        }
        case TControlKind::CheckList:
        case TControlKind::ListBox: {
            const auto* list = qobject_cast<QListWidget*>(w);
            for (int i = 0; i < list->count(); ++i)
                s += (list->item(i)->checkState() == Qt::Checked ? "[x]" : "[ ]") + Ss(list->item(i)->text()) + "|";
            break;
        }
        case TControlKind::Grid: {
            const TGridQt grid(qobject_cast<QTableWidget*>(w));
            for (int r = 0; r < grid.RowCount(); ++r) {
                for (int c = 0; c < grid.ColCount(); ++c) s += grid.Cell(c, r) + "|";
                s += "\n";
            }
            break;
        }
        case TControlKind::Memo:
            if (name != "lst" && name != "log") s += Ss(qobject_cast<QPlainTextEdit*>(w)->toPlainText());
            break;
        default: break;
        }
        state.push_back(s);
    }
    const TRMData& d = AnalysisData;
    state.push_back("data " + d.DataFileName + " " + IntText(d.DataSource) + " " + IntText(d.VariableCount) + "x"
                    + IntText(d.CaseCount));
    state.push_back("seed " + IntText(GetRandSeed()));
    for (const std::string& entry : rig.Form->HistoryEntries()) state.push_back("history " + entry);
    for (int panel = 1; panel <= 4; ++panel) state.push_back("status " + rig.Form->StatusText(panel));
    const TScriptedPrompts& p = rig.Prompts;
    state.push_back("prompts " + IntText(static_cast<std::int64_t>(p.Messages.size())) + " "
                    + IntText(static_cast<std::int64_t>(p.Questions.size())) + " "
                    + IntText(static_cast<std::int64_t>(p.FileDialogs.size())) + " "
                    + IntText(static_cast<std::int64_t>(p.ModalDialogs.size())));
    return state;
}

// The entries of `after` that differ from those of `before` (both of one window).
std::vector<std::string> Changed(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i >= before.size() || before[i] != after[i]) changed.push_back(after[i]);
    if (before.size() > after.size()) changed.push_back("fewer entries");
    return changed;
}

// The text of a memo but the closing line's clock, one line each.
std::string TextBesideTheClock(TWindowRig& rig, const char* memo)
{
    std::string text;
    for (const std::string& line : MemoLines(rig, memo))
        text += (line.rfind("   Execution took ", 0) == 0 ? line.substr(0, 18) : line) + "\n";
    return text;
}

// ---- the user's hands ----------------------------------------------------------------------------

// A click near the left end, where a check box or radio button has its mark.
void UserClick(TWindowRig& rig, const char* name)
{
    QWidget* w = rig.Controls().Widget(name);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(std::min(8, w->width() / 2), w->height() / 2));
}

void UserKeys(TWindowRig& rig, const char* name, const QString& keys) { QTest::keyClicks(rig.Controls().Widget(name), keys); }

// A click on a button as the job language and queued clicks make it: through its signal.
void CodeClick(TWindowRig& rig, const char* name) { emit rig.Controls().As<QAbstractButton>(name)->clicked(false); }

// The space key on an entry of a list, which toggles its check mark.
void UserSpaceOnEntry(TWindowRig& rig, const char* name, int row)
{
    auto* list = rig.Controls().As<QListWidget>(name);
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Space);
}

QPoint CellCentre(QTableWidget* grid, int row, int col) { return grid->visualRect(grid->model()->index(row, col)).center(); }

// A cell typed into as a user types: the first key opens the editor, Return commits.
void UserEditCell(TWindowRig& rig, const char* name, int row, int col, const QString& keys)
{
    auto* grid = rig.Controls().As<QTableWidget>(name);
    grid->setCurrentCell(row, col);
    for (const QChar ch : keys) {
        QWidget* editor = grid->indexWidget(grid->currentIndex());
        QTest::keyClick(editor != nullptr ? editor : static_cast<QWidget*>(grid), ch.toLatin1());
    }
    if (QWidget* editor = grid->indexWidget(grid->currentIndex())) QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once its Return has been seen.
    QCoreApplication::sendPostedEvents(grid->itemDelegate(), QEvent::MetaCall);
}

// A double click as the user makes it: press and release, then the second press.
void UserDoubleClickFile(TWindowRig& rig, const std::string& file)
{
    auto* list = rig.Controls().As<QListWidget>("FileListBox1");
    const QList<QListWidgetItem*> found = list->findItems(Qs(file), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << file;
    const QPoint at = list->visualItemRect(found.front()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// ---- the commands ---------------------------------------------------------------------------------

struct TLockFiles {
    std::string Items, Text, Browsed, Historic, Opened, Spss, Export, Job, BrowsedFolder, History;
};

struct TLockCommand {
    const char* Name;
    bool DeveloperOnly;
    // What the user does; Code, when set, is the same command reaching its handler without the
    // user's input (a click queued or pressed by code).
    std::function<void(TWindowRig&, const TLockFiles&)> User;
    std::function<void(TWindowRig&, const TLockFiles&)> Code;
    // For a command that loads a file: the end of the data file name it leaves in the record.
    const char* Loads = nullptr;
};

// In an order in which each one changes what the one before it left.
const std::vector<TLockCommand>& LockCommands()
{
    using R = TWindowRig&;
    using F = const TLockFiles&;
    static const std::vector<TLockCommand> commands = {
        {"a check box of the options", false, [](R r, F) { UserClick(r, "opt_ctt"); }, {}},
        {"a radio button of the options", false, [](R r, F) { UserClick(r, "opt_lst_rep"); }, {}},
        {"an edit box of the options", false, [](R r, F) { UserKeys(r, "titlebox", "t"); }, {}},
        {"a list box of the options", false, [](R r, F) { QTest::keyClick(r.Controls().Widget("opt_mvtreat"), Qt::Key_Down); },
         {}},
        {"a button of the options", false, [](R r, F) { UserClick(r, "inv_lrt_but"); },
         [](R r, F) { CodeClick(r, "inv_lrt_but"); }},
        {"a check list of the split tests", false, [](R r, F) { UserSpaceOnEntry(r, "LRCritList", 6); }, {}},
        {"an entry of the item list", false, [](R r, F) { UserSpaceOnEntry(r, "usevarlist", 0); }, {}},
        {"a column of the data grid", false,
         [](R r, F) {
             auto* grid = r.Controls().As<QTableWidget>("DATAGrid");
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, 1, 2));
         },
         [](R r, F) { emit r.Controls().As<QTableWidget>("DATAGrid")->cellClicked(1, 2); }},
        {"ALL", false, [](R r, F) { UserClick(r, "AllBut"); }, [](R r, F) { CodeClick(r, "AllBut"); }},
        {"NONE", false, [](R r, F) { UserClick(r, "NonBut"); }, [](R r, F) { CodeClick(r, "NonBut"); }},
        {"INV", false, [](R r, F) { UserClick(r, "InvBut"); }, [](R r, F) { CodeClick(r, "InvBut"); }},
        {"the grid of the text variables", false, [](R r, F) { UserEditCell(r, "asciivars", 1, 1, "q"); }, {}},
        {"EXPORT...", false, [](R r, F) { UserClick(r, "exp_but"); }, [](R r, F) { CodeClick(r, "exp_but"); }},
        {"the grid of the simulated items", true, [](R r, F) { UserEditCell(r, "simrmpar", 1, 1, "2"); }, {}},
        {"DEFINE", true, [](R r, F) { UserClick(r, "def_rm"); }, [](R r, F) { CodeClick(r, "def_rm"); }},
        {"OPEN... of an SPSS file", false, [](R r, F) { UserClick(r, "OpenSPSSBut"); },
         [](R r, F) { CodeClick(r, "OpenSPSSBut"); }, "/chosen.sav"},
        {"a double click in the SPSS browser", false,
         [](R r, F f) { UserDoubleClickFile(r, f.Browsed); },
         [](R r, F) {
             auto* list = r.Controls().As<QListWidget>("FileListBox1");
             emit list->itemDoubleClicked(list->currentItem());
         },
         "/browsed.sav"},
        {"an entry of the file history", false, [](R r, F) { UserClick(r, "HistoryBut"); },
         [](R r, F) { CodeClick(r, "HistoryBut"); }, "/historic.sav"},
        {"the open dialog", false, [](R r, F) { UserClick(r, "nc_but"); }, [](R r, F) { CodeClick(r, "nc_but"); },
         "/opened.sav"},
        {"OPEN... of a text file", false, [](R r, F) { UserClick(r, "OpenASCIIBut"); },
         [](R r, F) { CodeClick(r, "OpenASCIIBut"); }, "/other.dat"},
        {"READ", false, [](R r, F) { UserClick(r, "ASCIIReadBut"); }, [](R r, F) { CodeClick(r, "ASCIIReadBut"); }},
        {"GENERATE", true, [](R r, F) { UserClick(r, "GenBut"); }, [](R r, F) { CodeClick(r, "GenBut"); }},
        {"QUICKSIM", true, [](R r, F) { UserClick(r, "quicksimbut"); }, [](R r, F) { CodeClick(r, "quicksimbut"); }},
        {"LOAD... of a job", true, [](R r, F) { UserClick(r, "OpenJOBBut"); }, [](R r, F) { CodeClick(r, "OpenJOBBut"); },
         "/a.job"},
    };
    return commands;
}

// ---- the fixture ----------------------------------------------------------------------------------

// A .sav of the component: five 0/1 variables, `cases` cases.
void WriteLockSav(const std::string& path, std::int32_t cases, std::int32_t offset)
{
    TSPSSDataFile f;
    spsstest::OpenToWrite(f, path);
    for (std::int32_t i = 1; i <= 5; ++i) f.CreateVariable("s" + std::to_string(i), "", false, 8);
    f.CommitHeader();
    for (std::int32_t r = 1; r <= cases; ++r) {
        for (std::int32_t i = 0; i < 5; ++i) f.Variables[i].ValueNumeric = (r * (i + 1) + offset) % 3 == 0 ? 1 : 0;
        f.Post();
    }
    f.Close();
}

class BusyWindow : public TRunTest {
protected:
    void SetUp() override
    {
        savedHistory_ = HistoryFileName;
        TRunTest::SetUp();
        // The open dialog lists the current folder with the dictionary of every .sav in it: the
        // others wait in a folder of their own.
        const std::string here = fs::current_path().string();
        const std::string savs = here + "/savs";
        fs::create_directory(savs);
        files_.History = here + "/kv.hst";
        files_.Items = here + "/items.dat";
        files_.Text = here + "/other.dat";
        files_.Browsed = "browsed.sav";
        files_.Historic = savs + "/historic.sav";
        files_.Opened = "opened.sav";
        files_.Spss = savs + "/chosen.sav";
        files_.Export = savs + "/exported.sav";
        files_.Job = here + "/a.job";
        files_.BrowsedFolder = savs;
        // The first 120 cases of three latent classes, six items and a seventh variable.
        std::ifstream in(TestDataPath("lca_three.dat"), std::ios::binary);
        std::string text, line;
        for (int i = 0; i <= 120 && std::getline(in, line); ++i) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            text += line + (i == 0 ? " x7" : (i % 2 == 0 ? " 1" : " 0")) + "\r\n";
        }
        spsstest::WriteBytes(files_.Items, text);
        spsstest::WriteBytes(files_.Text, "a b c\r\n1 0 1\r\n0 0 1\r\n1 1 0\r\n");
        spsstest::WriteBytes(files_.Job, "tit from a job;\r\n");
        const std::pair<std::string, std::int32_t> savFiles[] = {
            {savs + "/" + files_.Browsed, 1}, {files_.Historic, 2}, {here + "/" + files_.Opened, 3}, {files_.Spss, 4}};
        for (const auto& [path, offset] : savFiles) WriteLockSav(path, 6 + offset, offset);
    }
    void TearDown() override
    {
        TRunTest::TearDown();
        HistoryFileName = savedHistory_;
    }

    // The window as a user leaves it before RUN: an SPSS file opened, then the text data set
    // opened and read, its first six variables checked, the browser on the folder, the dialogs'
    // answers waiting for their commands; in developer mode a Rasch-model set defined.
    void Prepare(bool bootstrap)
    {
        TWindowRig& rig = Rig();
        // The window's creation names the history file beside the program: this one is the test's.
        HistoryFileName = files_.History;
        rig.Form->SetVolumeSource(volumes_);
        ASSERT_TRUE(rig.Form->LoadDataFile(files_.Historic, 1, true));
        SetChecked(rig, "opt_ascii_hdr", true);
        ASSERT_TRUE(rig.Form->LoadDataFile(files_.Items, 2, true));
        rig.Form->ASCIIReadButClick();
        CheckFirstItems(rig, 6);
        ShowPage(rig.Controls().Widget("DAT_GRID_Page"));
        rig.Form->BrowseFolder(files_.BrowsedFolder);
        auto* browsed = rig.Controls().As<QListWidget>("FileListBox1");
        browsed->setCurrentItem(browsed->findItems(Qs(files_.Browsed), Qt::MatchExactly).value(0));
        ASSERT_NE(browsed->currentItem(), nullptr);
        rig.Form->exportallClick();
        if (Edition() == 0) {
            auto* models = rig.Controls().As<QTabWidget>("SIMPages");
            models->setCurrentWidget(rig.Controls().Widget("SIM_RM"));
            rig.Form->def_rmClick();
            rig.Form->Grid("simrmpar").SetCell(1, 2, "1.5");  // DEFINE writes it anew
        }
        SetChecked(rig, "opt_ctt", true);
        if (bootstrap) {
            SetChecked(rig, "opt_rm", true);
            SetChecked(rig, "opt_lca", false);
            SetChecked(rig, "opt_do_boot", true);
            SetText(rig, "opt_boot_m", "2");
        } else {
            SetChecked(rig, "opt_rm", false);
            SetChecked(rig, "opt_lca", true);
            SetText(rig, "opt_lca_rep_num", "5");
            SetText(rig, "opt_lca_start_iter", "5");
            SetText(rig, "opt_lca_lo", "1");
            SetText(rig, "opt_lca_hi", "2");
        }
        TScriptedPrompts& prompts = rig.Prompts;
        prompts.FileAnswers = {files_.Export, files_.Spss, files_.Text};
        if (Edition() == 0) prompts.FileAnswers.push_back(files_.Job);
        const std::string historic = files_.Historic;
        prompts.ModalScripts.push_back([historic](QDialog& dialog) {
            auto& history = static_cast<THistForm&>(dialog);
            auto* entries = history.Controls().As<QListWidget>("HistFileBox");
            const QList<QListWidgetItem*> found = entries->findItems(Qs(historic), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            entries->setCurrentItem(found.front());
            emit entries->itemClicked(found.front());
            emit entries->itemDoubleClicked(found.front());
        });
        const std::string opened = files_.Opened;
        prompts.ModalScripts.push_back([opened](QDialog& dialog) {
            auto& open = static_cast<Topenform&>(dialog);
            auto* grid = open.Controls().As<QTableWidget>("filegrid2");
            const TGridQt cells(grid);
            for (int r = 1; r < cells.RowCount(); ++r) {
                if (cells.Cell(0, r) != opened) continue;
                grid->setCurrentCell(r, 0);
                emit grid->cellClicked(r, 0);
                emit grid->cellDoubleClicked(r, 0);
                return;
            }
            ADD_FAILURE() << "not listed: " << opened;
        });
    }

    std::vector<TLockCommand> Commands() const
    {
        std::vector<TLockCommand> chosen;
        for (const TLockCommand& command : LockCommands())
            if (Edition() == 0 || !command.DeveloperOnly) chosen.push_back(command);
        return chosen;
    }

    // The run undisturbed, then the same run again with every command queued before it (the run
    // leaves what it reads as it found it, and the generator is put back); afterwards each
    // command, done as the user does it, changes what it changes. Loading files is slow, so
    // `everyCommandAgain` false takes up again only the commands before the first that asks for a
    // file: enough to see that the window is no longer busy.
    void ExpectCommandsRefusedDuring(bool bootstrap, bool everyCommandAgain)
    {
        Prepare(bootstrap);
        TWindowRig& rig = Rig();
        const std::uint32_t seed = GetRandSeed();
        const std::string listingBefore = TextBesideTheClock(rig, "lst");
        const std::string logBefore = TextBesideTheClock(rig, "log");
        ClickRun(rig);
        const std::string listing = TextBesideTheClock(rig, "lst");
        const std::string log = TextBesideTheClock(rig, "log");
        ASSERT_EQ(listing.rfind(listingBefore, 0), 0u);
        ASSERT_EQ(log.rfind(logBefore, 0), 0u);
        const std::vector<std::string> state = WindowState(rig);
        ASSERT_NE(listing.find(bootstrap ? "Bootstrap" : "    > Latent Class Analysis"), std::string::npos);
        ASSERT_NE(listing.find("    > Classical Test Analysis"), std::string::npos);

        SetRandSeed(seed);
        int refused = 0;
        std::vector<std::string> busy;  // what the window holds when the run lets the commands in
        const std::vector<TLockCommand> commands = Commands();
        for (const TLockCommand& command : commands) {
            QTimer::singleShot(0, rig.Form.get(), [this, &rig, &command, &refused, &busy] {
                SCOPED_TRACE(command.Name);
                EXPECT_TRUE(rig.Form->Busy());
                if (busy.empty()) busy = WindowState(rig);
                rig.Form->SetStatusText(0, "");
                command.User(rig, files_);
                EXPECT_EQ(rig.Form->StatusText(0), BusyText);
                if (command.Code) {
                    rig.Form->SetStatusText(0, "");
                    command.Code(rig, files_);
                    EXPECT_EQ(rig.Form->StatusText(0), BusyText);
                }
                EXPECT_EQ(Changed(busy, WindowState(rig)), std::vector<std::string>{});
                ++refused;
            });
        }
        ClickRun(rig);
        EXPECT_EQ(refused, static_cast<int>(commands.size()));
        EXPECT_EQ(TextBesideTheClock(rig, "lst"), listing + listing.substr(listingBefore.size()));
        EXPECT_EQ(TextBesideTheClock(rig, "log"), log + log.substr(logBefore.size()));
        EXPECT_EQ(Changed(state, WindowState(rig)), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(files_.Export));

        EXPECT_FALSE(rig.Form->Busy());
        std::vector<std::string> before = WindowState(rig);
        for (const TLockCommand& command : commands) {
            if (!everyCommandAgain && std::string_view(command.Name) == "EXPORT...") return;
            SCOPED_TRACE(command.Name);
            command.User(rig, files_);
            std::vector<std::string> after = WindowState(rig);
            EXPECT_NE(Changed(before, after), std::vector<std::string>{});
            before = std::move(after);
            if (command.Loads != nullptr) {
                EXPECT_TRUE(AnalysisData.DataFileName.ends_with(command.Loads)) << AnalysisData.DataFileName;
            }
        }
        EXPECT_TRUE(fs::exists(files_.Export));
        EXPECT_TRUE(rig.Prompts.FileAnswers.empty());
        EXPECT_TRUE(rig.Prompts.ModalScripts.empty());
        EXPECT_EQ(rig.Prompts.Messages, std::vector<std::string>{});
    }

private:
    std::string savedHistory_;
    TLockFiles files_;
    struct TNoVolumes : IVolumeSource {
        TDriveInfoArray Volumes() override { return {}; }
    } volumes_;
};

// What a busy window leaves usable: STOP, the listing for reading (its keys move, its letters are
// dropped), its scroll bar, the tabs of the main pages, and a dialog opened meanwhile.
TEST(BusyWindowReading, StopTheListingItsScrollBarThePagesAndADialogStayUsable)
{
    TWindowRig rig(0);
    auto* listing = rig.Controls().As<QPlainTextEdit>("lst");
    QString text;
    for (int i = 0; i < 300; ++i) text += QStringLiteral("line %1\n").arg(i);
    listing->setPlainText(text);
    listing->resize(400, 200);
    QScrollBar* bar = listing->verticalScrollBar();
    auto* pages = rig.Controls().As<QTabWidget>("RMPages");
    const int output = pages->indexOf(rig.Controls().Widget("RM_OUT_View"));
    ShowPage(rig.Controls().Widget("RM_DAT_View"));
    const bool ctt = IsChecked(rig.Controls(), "opt_ctt");
    QDialog dialog(rig.Form.get());
    auto* answer = new QPushButton(QStringLiteral("OK"), &dialog);
    int answered = 0;
    QObject::connect(answer, &QPushButton::clicked, [&answered] { ++answered; });
    dialog.setModal(true);
    AnalysisData.StopRequested = false;

    struct {
        int Cursor = -1, Bar = -1;
        std::string Refusal;
    } seen;
    QTimer::singleShot(0, rig.Form.get(), [&] {
        UserClick(rig, "stopbut");
        QTest::keyClick(listing, Qt::Key_End, Qt::ControlModifier);
        seen.Cursor = listing->textCursor().position();
        rig.Form->SetStatusText(0, "");
        QTest::keyClicks(listing, QStringLiteral("xy"));
        QTest::keyClick(listing, Qt::Key_Backspace);
        seen.Refusal = rig.Form->StatusText(0);
        QTest::keyClick(bar, Qt::Key_PageDown);
        seen.Bar = bar->value();
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(output).center());
        UserClick(rig, "opt_ctt");
        dialog.show();
        QTest::mouseClick(answer, Qt::LeftButton);
        dialog.hide();
    });
    rig.Form->ProcessPendingEvents();
    EXPECT_TRUE(AnalysisData.StopRequested);
    EXPECT_EQ(seen.Cursor, static_cast<int>(text.size()));
    EXPECT_EQ(listing->toPlainText(), text);
    EXPECT_EQ(seen.Refusal, BusyText);
    EXPECT_GT(seen.Bar, 0);
    EXPECT_EQ(pages->currentIndex(), output);
    EXPECT_EQ(IsChecked(rig.Controls(), "opt_ctt"), ctt);
    EXPECT_EQ(answered, 1);
    AnalysisData.StopRequested = false;
}

// A job processes its pending events after each line: the same commands are refused there.
TEST(BusyJob, CommandsQueuedBeforeAJobAreRefusedBetweenItsLines)
{
    TWindowRig rig(0);
    rig.Controls().As<QPlainTextEdit>("job")->setPlainText(QStringLiteral("tit a;\ntit b;"));
    const bool ctt = IsChecked(rig.Controls(), "opt_ctt");
    std::vector<std::string> refusals;
    QTimer::singleShot(0, rig.Form.get(), [&] {
        const std::function<void()> commands[] = {
            [&] { UserClick(rig, "opt_ctt"); },     [&] { UserClick(rig, "OpenSPSSBut"); },
            [&] { CodeClick(rig, "OpenSPSSBut"); }, [&] { UserClick(rig, "def_rm"); },
            [&] { CodeClick(rig, "def_rm"); },
        };
        for (const auto& command : commands) {
            rig.Form->SetStatusText(0, "");
            command();
            refusals.push_back(rig.Form->StatusText(0));
        }
    });
    CodeClick(rig, "Go_But");
    EXPECT_EQ(refusals, std::vector<std::string>(5, BusyText));
    EXPECT_EQ(IsChecked(rig.Controls(), "opt_ctt"), ctt);
    EXPECT_TRUE(rig.Prompts.FileDialogs.empty());
    EXPECT_EQ(TGridQt(rig.Controls().As<QTableWidget>("simrmpar")).Cell(1, 1), "");
    EXPECT_EQ(AnalysisData.Title, "b");
    // Afterwards DEFINE works again.
    CodeClick(rig, "def_rm");
    EXPECT_NE(TGridQt(rig.Controls().As<QTableWidget>("simrmpar")).Cell(1, 1), "");
}

TEST_P(BusyWindow, NothingChangesTheDataWhileClassCountsAreWorked)
{
    // Every command afterwards in the standard build; the developer's commands after the bootstrap.
    ExpectCommandsRefusedDuring(false, Edition() != 0);
}

// The bootstrap is set up in developer mode only.
class BusyDeveloperWindow : public BusyWindow {};

TEST_P(BusyDeveloperWindow, NothingChangesTheDataWhileBootstrapSamplesAreDrawn)
{
    ExpectCommandsRefusedDuring(true, true);
}

// ---- what reaches a handler without the user's input ---------------------------------------------

// Eight items, all of them checked for the run: the first cases of the run tests' data, enough for
// the tests of the Rasch page and quick under the sanitizers.
void PutEightItems(TWindowRig& rig)
{
    TRunData data = ReadRunData(TestDataPath("run_items.dat"));
    data.Cases.resize(100);
    PutStoreData(rig, data, "items.dat");
    CheckFirstItems(rig, 8);
}

// Runs the work of the run's first message-processing point.
void AtFirstProcessingPoint(TWindowRig& rig, std::function<void()> work)
{
    QTimer::singleShot(0, rig.Form.get(), [&rig, work = std::move(work)] {
        EXPECT_TRUE(rig.Form->Busy());
        work();
    });
}

class BusyFocusWindow : public TRunTest {
protected:
    // The way of the user to a job in a fresh window: working in the item list of the data page,
    // then on the Rasch page the cut-off split at 2.50 and the Martin-Löf test with items 1-4
    // against 5-8, then the job typed on the syntax page and GO! clicked; `duringRun` does its part
    // at the first run's first message-processing point. What leaving the item list would rebuild,
    // every control's state and the listing, as the job leaves them.
    std::vector<std::string> JobFromTheItemList(const QString& jobText, std::function<void()> duringRun)
    {
        TWindowRig& rig = Rig();
        PutEightItems(rig);
        ShowWithPage(*rig.Form, {"DAT_GRID_Page", "RM_DAT_View"});
        auto* items = rig.Controls().As<QListWidget>("usevarlist");
        // Below the last entry: the list takes the focus, no entry changes.
        QWidget* area = items->viewport();
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() / 2, area->height() - 2));
        EXPECT_EQ(QApplication::focusWidget(), items);
        UserClickPageTab(rig, "RM_MOD_View");
        SetChecked(rig, "opt_split_cutoff", true);
        SetText(rig, "opt_cutoffvalue", "2.50");
        SetChecked(rig, "opt_mlt", true);
        SetChecked(rig, "opt_mlt_list", true);
        CheckEntries(rig, "MLCritList1", {0, 1, 2, 3});
        CheckEntries(rig, "MLCritList2", {4, 5, 6, 7});
        const std::vector<std::string> settings = ItemListSettings(rig);
        UserClickPageTab(rig, "RM_SYN_View");
        auto* job = rig.Controls().As<QPlainTextEdit>("job");
        QTest::mouseClick(job->viewport(), Qt::LeftButton);
        const QStringList lines = jobText.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) QTest::keyClick(job, Qt::Key_Return);
            QTest::keyClicks(job, lines[i]);
        }
        if (duringRun) AtFirstProcessingPoint(rig, std::move(duringRun));
        QTest::mouseClick(rig.Controls().Widget("Go_But"), Qt::LeftButton);
        EXPECT_FALSE(rig.Form->Busy());
        std::vector<std::string> left = ItemListSettings(rig);
        EXPECT_EQ(left, settings);
        const std::vector<std::string> state = WindowState(rig);
        left.insert(left.end(), state.begin(), state.end());
        left.push_back(TextBesideTheClock(rig, "lst"));
        return left;
    }
};

// Tabs may be clicked while a run works. Qt gives the focus back to the item list when its page
// returns and takes it away again when the next page comes: leaving the list, which otherwise
// offers its items anew to the Martin-Löf lists and the cut-off, changes nothing of the run's
// settings then. Afterwards a change of the checks left in the list rebuilds them again.
TEST_P(BusyFocusWindow, LeavingTheItemListDuringARunChangesNothingOfIt)
{
    const QString job = QStringLiteral("go est=rm boot=000002 run");
    const std::vector<std::string> undisturbed = JobFromTheItemList(job, {});
    ASSERT_NE(undisturbed.back().find("Split by score: cut-off = 2.5"), std::string::npos) << undisturbed.back();
    ASSERT_NE(undisturbed.back().find("--- Part I: Items 1, 2, 3, 4, \n"), std::string::npos);
    ASSERT_NE(undisturbed.back().find("--- Part II: Items 5, 6, 7, 8, \n"), std::string::npos);

    Restart();
    TWindowRig* rig = nullptr;
    bool focusReturned = false;
    const std::vector<std::string> disturbed = JobFromTheItemList(job, [this, &rig, &focusReturned] {
        rig = &Rig();
        QWidget* items = rig->Controls().Widget("usevarlist");
        UserClickPageTab(*rig, "RM_DAT_View");
        focusReturned = QApplication::focusWidget() == items;
        UserClickPageTab(*rig, "RM_OUT_View");
        EXPECT_NE(QApplication::focusWidget(), items);
    });
    ASSERT_NE(rig, nullptr);
    EXPECT_TRUE(focusReturned);
    EXPECT_EQ(disturbed, undisturbed);

    // After the run an item unchecked in the list and left is offered no longer.
    ShowPage(rig->Controls().Widget("RM_DAT_View"));
    auto* items = rig->Controls().As<QListWidget>("usevarlist");
    items->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), items);
    UserSpaceOnEntry(*rig, "usevarlist", 7);
    UserClickPageTab(*rig, "RM_MOD_View");
    const std::string offered = "[ ]i1|[ ]i2|[ ]i3|[ ]i4|[ ]i5|[ ]i6|[ ]i7|";
    EXPECT_EQ(ItemListSettings(*rig), (std::vector<std::string>{"cut-off " + FormatExt(3, 5, 2),
                                                                "MLCritList1 " + offered, "MLCritList2 " + offered}));
}

// A job of two runs, and the data page looked at during the first: the page gives the focus back
// to the item list, and the first run's end, which shows the output page, takes it away again. No
// hook acts from the start of the job to its end, at its message-processing points or between
// them, so the second run splits as the user set it and the job leaves every option as the same
// job undisturbed does.
TEST_P(BusyFocusWindow, ThePageOfTheItemListLookedAtDuringAJobChangesNothingOfItsNextRun)
{
    const QString job = QStringLiteral("go est=rm boot=000002 run\ngo est=rm boot=000002 run");
    const std::vector<std::string> undisturbed = JobFromTheItemList(job, {});
    const std::string& listing = undisturbed.back();
    for (const char* section : {"Split by score: cut-off = 2.5", "--- Part I: Items 1, 2, 3, 4, \n",
                                "--- Part II: Items 5, 6, 7, 8, \n"}) {
        const std::size_t first = listing.find(section);
        ASSERT_NE(first, std::string::npos) << section << "\n" << listing;
        ASSERT_NE(listing.find(section, first + 1), std::string::npos) << section << "\n" << listing;
    }

    Restart();
    TWindowRig& rig = Rig();
    QWidget* items = rig.Controls().Widget("usevarlist");
    // What reaches a hook of the list: its leaves during the job, counted from the first run's
    // first sample.
    auto leaves = std::make_shared<int>(0);
    HookEvents(rig.Form.get(), items, [leaves](QObject*, QEvent* event) {
        if (event->type() == QEvent::FocusOut) ++*leaves;
        return false;
    });
    int leavesBefore = -1;
    bool focusReturned = false;
    const std::vector<std::string> disturbed = JobFromTheItemList(job, [&] {
        leavesBefore = *leaves;
        UserClickPageTab(rig, "RM_DAT_View");
        focusReturned = QApplication::focusWidget() == items;
    });
    EXPECT_TRUE(focusReturned);
    EXPECT_NE(QApplication::focusWidget(), items);
    EXPECT_EQ(*leaves, leavesBefore);
    EXPECT_EQ(disturbed, undisturbed);
}

// A click on RUN leaves the box of the custom sample size before the run starts; its check, made
// once the focus has arrived, would come while the run works, with its message and the focus taken
// back into the box. It is refused then; leaving the box after the run checks as ever.
TEST_P(BusyFocusWindow, TheCheckOfTheSampleSizeLeftForRunIsNotMadeWhileTheRunWorks)
{
    TWindowRig& rig = Rig();
    PutEightItems(rig);
    ShowWithPage(*rig.Form, {"RM_MOD_View", "MOD_RM_Page", "RMDET_lrt"});
    UserClick(rig, "do_boot_but");
    SetChecked(rig, "opt_do_boot", true);
    SetText(rig, "opt_boot_m", "2");
    SetChecked(rig, "opt_boot_ncust", true);
    auto* box = rig.Controls().As<QLineEdit>("opt_boot_custn");
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), box);
    QTest::keyClicks(box, QStringLiteral("5001"));
    bool processed = false;
    AtFirstProcessingPoint(rig, [&processed] { processed = true; });
    QTest::mouseClick(rig.Controls().Widget("RunBut"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(processed);
    EXPECT_NE(TextBesideTheClock(rig, "lst").find("Bootstrap"), std::string::npos);
    EXPECT_EQ(rig.Prompts.Messages, std::vector<std::string>{});
    EXPECT_NE(QApplication::focusWidget(), box);

    for (const char* page : {"RM_MOD_View", "MOD_RM_Page", "RMDET_lrt"}) ShowPage(rig.Controls().Widget(page));
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.Prompts.Messages, std::vector<std::string>{"Error: Value exceeds admissible maximum of 5000"});
    EXPECT_EQ(QApplication::focusWidget(), box);
}

// ---- input that is still waiting when a run or job ends ----------------------------------------------

// A click waiting in the event queue: the second half of a double click.
void PostClick(QWidget* w)
{
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    // The queue owns what is posted.
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

class BusyLateInput : public TRunTest {};

// A run of the Rasch model alone and a job of a comment line process no events before their end:
// the second click of a double click on RUN or GO! still waits then. It is refused as at a
// message-processing point, without taking the place of the counts or the job's end in panel 0;
// a click after the end starts the next run.
TEST_P(BusyLateInput, ASecondClickWaitingWhenTheRunEndsIsRefused)
{
    struct TCase {
        const char* Button;
        const char* Page;
        bool DeveloperOnly;
    };
    TWindowRig& rig = Rig();
    PutEightItems(rig);
    rig.Controls().As<QPlainTextEdit>("job")->setPlainText(QStringLiteral("* nothing but a comment"));
    for (const TCase& c : {TCase{"RunBut", "RM_DAT_View", false}, TCase{"Go_But", "RM_SYN_View", true}}) {
        if (c.DeveloperOnly && Edition() != 0) continue;
        SCOPED_TRACE(c.Button);
        ShowWithPage(*rig.Form, {c.Page});
        auto* button = rig.Controls().As<QAbstractButton>(c.Button);
        const bool job = std::string_view(c.Button) == "Go_But";
        const std::int32_t before = job ? 0 : AnalysisData.RunCount;
        auto ended = [&rig, job, before] {
            return job ? CountLinesWith(MemoLines(rig, "log"), "Batch Job finished") : AnalysisData.RunCount - before;
        };
        QMetaObject::Connection second;
        second = QObject::connect(button, &QAbstractButton::pressed, [&second, button] {
            QObject::disconnect(second);
            PostClick(button);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        const std::string saidAfterTheRefusal = rig.Form->StatusText(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(ended(), 1);

        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(ended(), 2);
        // The idle window keeps saying how the run or job ended, as the same one undisturbed does.
        EXPECT_EQ(saidAfterTheRefusal, rig.Form->StatusText(0));
        if (!job) {
            EXPECT_EQ(saidAfterTheRefusal, "  " + RunCountsText(AnalysisData.ErrorCount, AnalysisData.WarningCount));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, BusyFocusWindow, ::testing::Values(0), EditionName);
INSTANTIATE_TEST_SUITE_P(Editions, BusyLateInput, ::testing::Values(100, 0), EditionName);
INSTANTIATE_TEST_SUITE_P(Editions, BusyWindow, ::testing::Values(100, 0), EditionName);
INSTANTIATE_TEST_SUITE_P(Editions, BusyDeveloperWindow, ::testing::Values(0), EditionName);

}  // namespace
}  // namespace kv::test
