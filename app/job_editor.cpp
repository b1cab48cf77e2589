// The job editor: its file (load, save, save as, close), the modified mark, fonts, replace and
// the command reference.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>

#include "handlers.h"
#include "job_language.h"
#include "job_texts.h"
#include "kv_file.h"
#include "mainform.h"
#include "rm_export.h"
#include "rm_format.h"
#include "textpane_qt.h"

namespace kv {

namespace {

const char* const JobFilter = "Syntax Job file (*.job)|*.job";

// Every line of the editor, each ended by CR LF, written whole.
bool WriteJobFile(const QPlainTextEdit* editor, const std::string& fileName)
{
    // The lines "a" and "b" give "a\r\nb\r\n": the last line is ended like the others, and an
    // editor without lines gives an empty file.
    std::string content;
    for (const std::string& line : JobLines(Ss(editor->toPlainText()))) content += line + "\r\n";
    return WriteFileWhole(fileName, content);
}

// The save dialog of both save commands. An existing file is overwritten only when the user says
// so, also by SAVE.
bool ChooseJobFile(IPromptService& prompts, TFileDialogSettings& dialog)
{
    // FileName is not touched here: it carries the caller's proposal in, and the callers read the
    // user's choice from it when the result is true.
    dialog.Title = "Save syntax...";
    dialog.Filter = JobFilter;
    dialog.FilterIndex = 1;
    dialog.DefaultExt = "job";
    dialog.OverwritePrompt = true;
    return prompts.ChooseFile(TFileDialogKind::Save, dialog);
}

}  // namespace

// Buttons, check box and editor are all connected through guarded slots, so each handler here is
// refused while the window is busy and its exceptions end as messages.
void TMainForm::ConnectJobHandlers()
{
    const std::pair<const char*, void (TMainForm::*)()> buttons[] = {
        {"Go_But", &TMainForm::Go_ButClick},
        {"CloseJobBut", &TMainForm::CloseJobButClick},
        {"OpenJOBBut", &TMainForm::OpenJOBButClick},
        {"SAVEJobBut", &TMainForm::SAVEJobButClick},
        {"savejobasbut", &TMainForm::savejobasbutClick},
        {"SyntaxHelp", &TMainForm::SyntaxHelpClick},
        {"decjobfont", &TMainForm::decjobfontClick},
        {"incjobfont", &TMainForm::incjobfontClick},
        {"syn_repl_but", &TMainForm::syn_repl_butClick},
        {"Button16", &TMainForm::Button16Click},
        {"Button13", &TMainForm::Button13Click},
        {"buildbut", &TMainForm::buildbutClick},
        {"Button5", &TMainForm::Button5Click},
        {"syngenbut", &TMainForm::syngenbutClick},
    };
    for (const auto& [name, handler] : buttons) OnClick(this, C<QAbstractButton>(name), handler);
    connect(C<QCheckBox>("jobbold"), &QCheckBox::toggled, this, GuardedSlot(this, &TMainForm::jobboldClick));
    // textChanged also comes from changes made by code, which is why CloseJob blocks the editor's
    // signals while it empties it.
    connect(C<QPlainTextEdit>("job"), &QPlainTextEdit::textChanged, this, GuardedSlot(this, &TMainForm::jobChange));
    // Bold points to the next step: OpenJOBButClick moves it on to Go_But after a load.
    SetBoldFont(controls_.Widget("OpenJOBBut"), true);
}

// Tag 1 on the editor means unsaved changes and is what CloseJob asks about; a successful save
// sets it back to 0. With jobFileName_ "a.job" the status panel reads "a.job (*)".
void TMainForm::jobChange()
{
    SetTag(controls_.Widget("job"), 1);
    SetStatusText(4, jobFileName_ + " (*)");
}

// Returns false only when the user declines to drop unsaved changes; text, file name and mark then
// stay as they are. Without the mark nothing is asked.
bool TMainForm::CloseJob()
{
    if (Tag(controls_.Widget("job")) == 1 && !services_.Prompts->AskYesNo("Unsaved changes - ignore?")) return false;
    {
        // Emptying the editor leaves the mark as it is.
        const QSignalBlocker quiet(controls_.Widget("job"));
        C<QPlainTextEdit>("job")->clear();
    }
    jobFileName_.clear();
    SetStatusText(4, jobFileName_);
    return true;
}

void TMainForm::CloseJobButClick() { CloseJob(); }

// Adds to the text that is there, so a caller that wants an empty editor clears it first, as
// syngenbutClick does. The editor is hidden meanwhile, so it is not painted for each line.
void TMainForm::AppendJobLines(const std::vector<std::string>& lines)
{
    auto* editor = C<QPlainTextEdit>("job");
    editor->hide();
    TTextPaneQt pane(editor);
    AppendLines(pane, lines);
    editor->show();
}

void TMainForm::OpenJOBButClick()
{
    // Kept unsaved text stays, and so does the file it belongs to: a later SAVE must not write the
    // merged text over the file just loaded.
    const bool closed = CloseJob();
    OpenDlg.Filter = "Syntax Job file (*.job)|*.job|All files (*.*)|*.*";
    OpenDlg.FilterIndex = 1;
    OpenDlg.Title = "Read Syntax Job...";
    if (!services_.Prompts->ChooseFile(TFileDialogKind::Open, OpenDlg)) return;
    const std::string fileName = OpenDlg.FileName;
    // The loader records the file in the history, empties the data set and the results and
    // appends the lines; a file it cannot read it reports itself.
    if (!LoadDataFile(fileName, 3, true)) return;
    SetBoldFont(controls_.Widget("OpenJOBBut"), false);
    SetBoldFont(controls_.Widget("Go_But"), true);
    if (closed) jobFileName_ = fileName;
    SetStatusText(4, jobFileName_);
}

void TMainForm::SAVEJobButClick()
{
    auto* editor = C<QPlainTextEdit>("job");
    if (editor->toPlainText().isEmpty()
        && !services_.Prompts->AskYesNo("Editor is empty - save anyway to " + jobFileName_ + "?"))
        return;
    // A job that has a file goes straight back to it; only one without a name opens the dialog,
    // and cancelling that leaves everything as it was.
    if (jobFileName_.empty()) {
        if (!ChooseJobFile(*services_.Prompts, SaveDlg)) return;
        jobFileName_ = SaveDlg.FileName;
    }
    if (!WriteJobFile(editor, jobFileName_)) {
        services_.Prompts->ShowMessage("An error occured saving the job to " + jobFileName_);
        return;
    }
    SetStatusText(4, jobFileName_);
    // Reached only after a successful write: when it fails, the mark stays and CloseJob still
    // asks.
    SetTag(editor, 0);
}

void TMainForm::savejobasbutClick()
{
    auto* editor = C<QPlainTextEdit>("job");
    if (editor->toPlainText().isEmpty() && !services_.Prompts->AskYesNo("Editor is empty - save anyway?")) return;
    // Proposes the name left in the save dialog with the job extension, in the same folder:
    // "out/table.txt" becomes "out/table.job".
    if (!SaveDlg.FileName.empty())
        SaveDlg.FileName = std::filesystem::path(SaveDlg.FileName).replace_extension(".job").string();
    if (!ChooseJobFile(*services_.Prompts, SaveDlg)) return;
    const std::string fileName = SaveDlg.FileName;
    if (!WriteJobFile(editor, fileName)) {
        services_.Prompts->ShowMessage("An error occured saving the job to " + fileName);
        return;
    }
    // Taken over only after the write, so a failed attempt leaves the job tied to its former file.
    jobFileName_ = fileName;
    SetStatusText(4, jobFileName_);
    AddToHistory(fileName);
    SetTag(editor, 0);
}

void TMainForm::SyntaxHelpClick() { AppendJobLines(JobCommandReference()); }

void TMainForm::decjobfontClick()
{
    StepFontSize(controls_.Widget("job"), -1);
    // Read back from the editor's font instead of counted, so the label is right even if the step
    // changed nothing.
    C<QLabel>("jobfont")->setText(Qs(IntText(C<QPlainTextEdit>("job")->font().pointSize())));
}

void TMainForm::incjobfontClick()
{
    StepFontSize(controls_.Widget("job"), +1, 26);
    C<QLabel>("jobfont")->setText(Qs(IntText(C<QPlainTextEdit>("job")->font().pointSize())));
}

void TMainForm::jobboldClick()
{
    const bool bold = C<QCheckBox>("jobbold")->isChecked();
    SetBoldFont(controls_.Widget("jobfont"), bold);
    SetBoldFont(controls_.Widget("job"), bold);
}

void TMainForm::syn_repl_butClick()
{
    controls_.Widget("syn_repl_panel")->show();
    controls_.Widget("oldtext")->setFocus();
}

void TMainForm::Button16Click() { controls_.Widget("syn_repl_panel")->hide(); }

void TMainForm::Button13Click()
{
    // Both boxes must be filled, and the first empty one gets the focus. An empty newtext is
    // refused too, so text cannot be replaced by nothing.
    for (const char* box : {"oldtext", "newtext"}) {
        if (C<QLineEdit>(box)->text().isEmpty()) {
            services_.Prompts->ShowMessage("Please enter text to replace");
            controls_.Widget(box)->setFocus();
            return;
        }
    }
    std::int32_t count = 0;
    {
        // The inner block ends the busy cursor before the message box opens.
        const TBusyCursor busy;
        TTextPaneQt pane(C<QPlainTextEdit>("job"));
        count = ReplaceInMemo(pane, Ss(C<QLineEdit>("oldtext")->text()), Ss(C<QLineEdit>("newtext")->text()));
    }
    services_.Prompts->ShowMessage(IntText(count) + " replacements.");
    controls_.Widget("syn_repl_panel")->hide();
}

}  // namespace kv
