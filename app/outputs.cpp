// The output panels and their files: listing, log and the developer's detail panes (patterns, LRT
// and AIC details, Monte Carlo grid): clearing, saving, font size, decimal commas, the Monte Carlo
// header line. Every file goes through the whole-file writer, so a failed save leaves no half
// file and a previous file of that name as it was.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>

#include "handlers.h"
#include "kv_core.h"
#include "mainform.h"
#include "rm_export.h"
#include "rm_format.h"
#include "spss_grid.h"
#include "textpane_qt.h"

namespace kv {

namespace {

// The name with its extension (from the last "." of its last part on) replaced by ext, or ext
// appended when it has none.
std::string ChangeFileExt(const std::string& name, const std::string& ext)
{
    // A dot starts an extension only when it comes after the last separator. "runs.v2/out" has its
    // dot at 4 and its slash at 7, so ".lst" is appended and gives "runs.v2/out.lst";
    // "runs.v2/out.txt" becomes "runs.v2/out.lst" as well.
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    // The test for npos must come before the comparison: npos is the largest size_t, so for a
    // plain "out.txt" the test dot > slash alone would fail. An empty name gives just the
    // extension.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name.substr(0, dot) + ext;
    return name + ext;
}

// Shared by the log, LRT and AIC panes, which pass the count returned by ReplaceDotsWithCommas. A
// count of 0 is reported like any other.
std::string ReplacedText(std::int32_t count)
{
    return IntText(count) + " occurences of \".\" replaced with \",\"";
}

}  // namespace

// Ties each output button to its handler by the control's name, so the pages holding these
// controls must have been built before. The last two calls hook up the navigation and utility
// handlers too, which makes one call here enough for all three groups.
void TMainForm::ConnectOutputHandlers()
{
    const auto click = [this](const char* name, void (TMainForm::*handler)()) { OnClick(this, C<QAbstractButton>(name), handler); };
    click("ClearBut", &TMainForm::ClearButClick);
    click("save_output_but", &TMainForm::save_output_butClick);
    click("IncFont", &TMainForm::IncFontClick);
    click("DecFont", &TMainForm::DecFontClick);
    click("Button4", &TMainForm::Button4Click);
    // Hooked to toggled, not to a click, so the listing's font also follows when code changes the
    // check box.
    connect(C<QCheckBox>("listbold"), &QCheckBox::toggled, this, GuardedSlot(this, &TMainForm::listboldClick));
    click("clearlogbut", &TMainForm::clearlogbutClick);
    click("savelogbut", &TMainForm::savelogbutClick);
    click("dot2comma2", &TMainForm::dot2comma2Click);
    click("DecLogFont", &TMainForm::DecLogFontClick);
    click("IncLogFont", &TMainForm::IncLogFontClick);
    click("ClearPatBut", &TMainForm::ClearPatButClick);
    click("SavePatBut", &TMainForm::SavePatButClick);
    click("decpatfont", &TMainForm::decpatfontClick);
    click("incpatfont", &TMainForm::incpatfontClick);
    click("ClearLRTBut", &TMainForm::ClearLRTButClick);
    click("SaveLRTBut", &TMainForm::SaveLRTButClick);
    click("dot2comma", &TMainForm::dot2commaClick);
    click("addheader", &TMainForm::addheaderClick);
    click("ClearAICBut", &TMainForm::ClearAICButClick);
    click("SaveAICBut", &TMainForm::SaveAICButClick);
    click("dot2com_aic", &TMainForm::dot2com_aicClick);
    click("savemcgrid", &TMainForm::savemcgridClick);
    click("clearmcgrid", &TMainForm::clearmcgridClick);
    click("OutputFontBut", &TMainForm::OutputFontButClick);
    click("SaveAllBut", &TMainForm::SaveAllButClick);
    click("ExitBut", &TMainForm::ExitButClick);
    ConnectNavigationHandlers();
    ConnectUtilityHandlers();
}

// ---- shared steps ---------------------------------------------------------------------------

void TMainForm::LogWarning(const std::string& line, bool counted)
{
    // The line goes into the log either way; counted decides only whether WarningCount rises too.
    // The LRT saves pass false, the AIC and Monte Carlo saves pass true.
    LogOf(*data_).Append(line);
    if (counted) data_->WarningCount = AddInt32(data_->WarningCount, 1);
}

// Hands back the result of SaveGridAsSav, so the caller can add its own warning on false. The
// message callback only says why a name was refused, and quiet picks where it says it.
bool TMainForm::SaveGridSav(const char* grid, const std::string& fileName, bool quiet)
{
    // A component of its own: the window's component names the loaded source, which a run reads
    // again.
    TSPSSDataFile writer;
    return SaveGridAsSav(writer, Grid(grid), true, fileName, [this, quiet](const std::string& message) {
        // A job must not stop at a message box: its saves say a refused name in the log.
        if (quiet) {
            LogOf(*data_).Append(message);
            // A refused name counts as an error here, apart from the warning a caller may log for
            // the same failed save.
            data_->ErrorCount = AddInt32(data_->ErrorCount, 1);
        } else {
            services_.Prompts->ShowMessage(message);
        }
    });
}

namespace {

// A memo saved by a command that records its file in the history: only a file that was written
// enters the history, and a failure is said.
void SaveMemoRecorded(TMainForm& form, const ITextPane& memo, const std::string& fileName)
{
    // Serves the listing, the log and the LRT text. The pattern and AIC panes call
    // SaveStringsAsText directly and so add nothing to the history.
    if (SaveStringsAsText(memo, fileName))
        form.AddToHistory(fileName);
    else
        form.Services().Prompts->ShowMessage("An error occured saving " + fileName);
}

// The listing and the log: a memo saved under a name proposed with the command's extension.
struct TMemoSaveCommand {
    const char* EmptyMessage;
    // Carries its dot, because ChangeFileExt puts it on unchanged; DefaultExt is the same ending
    // without the dot, as in ".lst" and "lst".
    const char* Extension;
    const char* Title;
    const char* Filter;
    const char* DefaultExt;
};

// Common path of the listing and log saves: refuse an empty memo, propose a name, ask, then write
// and record the file.
void SaveMemoAs(TMainForm& form, const ITextPane& memo, const TMemoSaveCommand& command)
{
    IPromptService& prompts = *form.Services().Prompts;
    // Tested before the dialog settings are touched, so an empty memo leaves them as they were.
    if (memo.LineCount() == 0) {
        prompts.ShowMessage(command.EmptyMessage);
        return;
    }
    // A reference to the window's one save dialog, so the settings made here stay for the next
    // command, even after a cancel. Once the listing is saved as "out.lst", the log is proposed as
    // "out.log".
    TFileDialogSettings& dialog = form.SaveDlg;
    dialog.FileName = ChangeFileExt(dialog.FileName, command.Extension);
    dialog.Title = command.Title;
    dialog.Filter = command.Filter;
    dialog.FilterIndex = 1;
    dialog.DefaultExt = command.DefaultExt;
    if (!prompts.ChooseFile(TFileDialogKind::Save, dialog)) return;
    SaveMemoRecorded(form, memo, dialog.FileName);
}

}  // namespace

// ---- LISTING ----------------------------------------------------------------------------------

void TMainForm::ClearButClick() { lstPane_->Clear(); }

void TMainForm::save_output_butClick()
{
    // The braces fill TMemoSaveCommand in the order of its fields, so a field added or moved there
    // changes the meaning of these strings.
    SaveMemoAs(*this, *lstPane_, {"Listing is empty.", ".lst", "Save listing...", "Lst file (*.lst)|*.lst", "lst"});
}

void TMainForm::IncFontClick() { StepFontSize(controls_.Widget("lst"), -1); }
void TMainForm::DecFontClick() { StepFontSize(controls_.Widget("lst"), +1); }

// Jumps to the end of the listing. The text cursor moves along with the view, and the scroll bar
// is then set to its maximum so that the last line sits at the bottom.
void TMainForm::Button4Click()
{
    auto* memo = C<QPlainTextEdit>("lst");
    memo->moveCursor(QTextCursor::End);
    memo->ensureCursorVisible();
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
}

void TMainForm::listboldClick()
{
    SetBoldFont(controls_.Widget("lst"), C<QCheckBox>("listbold")->isChecked());
}

void TMainForm::OutputFontButClick()
{
    // The dialog starts from the listing's font, and a cancel leaves all four memos alone. The
    // help and the text file preview belong to other views, which must exist by then.
    QFont chosen = controls_.Widget("lst")->font();
    if (!services_.Prompts->ChooseFont(chosen)) return;
    // The name only: each memo keeps its size and style.
    for (const char* name : {"lst", "log", "hlp", "asciipreview"}) {
        QWidget* memo = controls_.Widget(name);
        QFont font = memo->font();
        font.setFamily(chosen.family());
        memo->setFont(font);
    }
}

// ---- LOG --------------------------------------------------------------------------------------

void TMainForm::clearlogbutClick() { logPane_->Clear(); }

void TMainForm::savelogbutClick()
{
    SaveMemoAs(*this, *logPane_, {"Log is empty.", ".log", "Save log...", "Log file (*.log)|*.log", "log"});
}

// The replacement changes the log itself and is finished before the message opens, since its count
// is part of the message.
void TMainForm::dot2comma2Click() { services_.Prompts->ShowMessage(ReplacedText(ReplaceDotsWithCommas(*logPane_))); }
void TMainForm::DecLogFontClick() { StepFontSize(controls_.Widget("log"), -1); }
void TMainForm::IncLogFontClick() { StepFontSize(controls_.Widget("log"), +1); }

// ---- DETAILS > PAT ----------------------------------------------------------------------------

void TMainForm::ClearPatButClick() { patPane_->Clear(); }

void TMainForm::SavePatButClick()
{
    // An empty pane ends the command without a word, where the listing and the log show a message.
    if (patPane_->LineCount() == 0) return;
    SaveDlg.Title = "Save response pattern...";
    SaveDlg.FilterIndex = 4;
    if (!services_.Prompts->ChooseFile(TFileDialogKind::Save, SaveDlg)) return;
    std::string error;
    // The writer fills error with its reason, which the message shows after the file name.
    if (!SaveStringsAsText(*patPane_, SaveDlg.FileName, &error))
        services_.Prompts->ShowMessage("Cannot create file \"" + SaveDlg.FileName + "\". " + error);
}

void TMainForm::decpatfontClick() { StepFontSize(controls_.Widget("pat"), -1); }
void TMainForm::incpatfontClick() { StepFontSize(controls_.Widget("pat"), +1); }

// ---- DETAILS > LRT ----------------------------------------------------------------------------

void TMainForm::ClearLRTButClick()
{
    det1Pane_->Clear();
    // Goes back to 0 with the text, undoing the 1 that addheaderClick sets once a header line is
    // in the pane.
    SetTag(controls_.Widget("det1sam"), 0);
}

void TMainForm::SaveLRTButClick()
{
    SaveDlg.Title = "Save results of LRT-bootstrap...";
    if (!services_.Prompts->ChooseFile(TFileDialogKind::Save, SaveDlg)) return;
    // The ending is added to the full chosen name, and the two grids add theirs to that: "out"
    // gives "out.lr1", "out.lr1.chi" and "out.lr1.lrt".
    const std::string base = SaveDlg.FileName + ".lr1";
    // An empty pane writes no text file, but both grids are still saved. Each save stands alone,
    // so a failed one does not stop the next.
    if (det1Pane_->LineCount() > 0) SaveMemoRecorded(*this, *det1Pane_, base);
    if (!SaveGridAsText(Grid("det1dis"), true, true, base + ".chi"))
        LogWarning(" *** WARNING: Saving of Chi-grid failed!", false);
    if (!SaveGridAsText(Grid("det1sum"), true, true, base + ".lrt"))
        LogWarning(" *** WARNING: Saving of LRT-grid failed!", false);
}

void TMainForm::dot2commaClick() { services_.Prompts->ShowMessage(ReplacedText(ReplaceDotsWithCommas(*det1Pane_))); }

// Builds one line of column names and puts it above the LRT details. The order of the names must
// match the order in which the values of a detail line are written.
void TMainForm::addheaderClick()
{
    std::string line = " ";
    // Only this data source has the 2 + 20 * 5 = 102 extra names in front, which makes 168 names
    // in all against 66 for the others.
    if (data_->DataSource == 31) {
        line += "simrange simtyp ";
        // Runs by item number first and by name second: sig01 del01 gam01 err01 alg01, then sig02
        // and so on up to alg20.
        for (int j = 1; j <= 20; ++j)
            for (const char* name : {"sig", "del", "gam", "err", "alg"}) line += name + FormatIntZeroPad(j, 2) + " ";
    }
    line += "n k ";
    // Here the group is the outer loop: sig001 to sig020, then sig101 to sig120, then sig201 to
    // sig220. The first digit is the group, the last two are the running number.
    for (int group = 0; group <= 2; ++group)
        for (int j = 1; j <= 20; ++j) line += "sig" + IntText(group) + FormatIntZeroPad(j, 2) + " ";
    line += "eff imp pow b ";
    if (det1Pane_->LineCount() == 0)
        det1Pane_->Append(line);
    else
        det1Pane_->SetText(line + "\r\n" + det1Pane_->Text());
    SetTag(controls_.Widget("det1sam"), 1);
}

// ---- DETAILS > AIC ----------------------------------------------------------------------------

void TMainForm::ClearAICButClick()
{
    det2Pane_->Clear();
    SetTag(controls_.Widget("det2sam"), 0);
}

void TMainForm::SaveAICButClick()
{
    if (!services_.Prompts->ChooseFile(TFileDialogKind::Save, SaveDlg)) return;
    const std::string base = SaveDlg.FileName;
    // An empty pane skips the text file without a warning, because the save is tried only when
    // there are lines. The names keep what the user chose: "out" gives "out.ai1", "out.aic" and
    // "out.dis".
    if (det2Pane_->LineCount() > 0 && !SaveStringsAsText(*det2Pane_, base + ".ai1"))
        LogWarning(" *** WARNING: Saving of AIC-grid failed!", true);
    if (!SaveGridAsText(Grid("det2sum"), true, true, base + ".aic"))
        LogWarning(" *** WARNING: Saving of AIC-grid failed!", true);
    if (!SaveGridAsText(Grid("det2dis"), true, true, base + ".dis"))
        LogWarning(" *** WARNING: Saving of AIC-Distribution failed!", true);
}

void TMainForm::dot2com_aicClick()
{
    std::int32_t count = 0;
    {
        // The inner block ends the busy cursor before the result is shown; count is declared
        // outside so that it outlives the block.
        const TBusyCursor busy;
        SetStatusText(0, "Replacing dots with commas - please be patient, this may take a while...");
        count = ReplaceDotsWithCommas(*det2Pane_);
    }
    SetStatusText(0, ReplacedText(count));
}

// ---- DETAILS > MC -----------------------------------------------------------------------------

void TMainForm::savemcgridClick()
{
    if (!services_.Prompts->ChooseFile(TFileDialogKind::Save, SaveDlg)) return;
    const std::string base = SaveDlg.FileName;
    // The two flags that the LRT and AIC saves fix to true come from check boxes here. They affect
    // the text file only; the SPSS file is written from the same grid without them.
    if (!SaveGridAsText(Grid("mcgrid"), C<QCheckBox>("mc_hd")->isChecked(), C<QCheckBox>("mc_id")->isChecked(),
                        base + "_mc.dat"))
        LogWarning(" *** WARNING: Saving of Monte Carlo grid (ASCII) failed!", true);
    if (!SaveGridSav("mcgrid", base + "_mc.sav"))
        LogWarning(" *** WARNING: Saving of Monte Carlo grid (SPSS) failed!", true);
}

void TMainForm::clearmcgridClick()
{
    auto* grid = C<QTableWidget>("mcgrid");
    // Shrinking alone would keep what stands in the remaining 2 by 2 cells, so the contents go
    // first. clearContents leaves the header items, and the fixed cells are set again for the new
    // size.
    grid->clearContents();
    grid->setColumnCount(2);
    grid->setRowCount(2);
    SetFixedCells(grid, 1, 1);
}

}  // namespace kv
