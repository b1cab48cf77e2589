// Text data: the preview (kind 2 of the loader), READ, the view options and the small editor.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include "appglobals.h"
#include "datagrid.h"
#include "history.h"
#include "mainform.h"
#include "rm_export.h"
#include "rm_format.h"
#include "text_data.h"
#include "textpane_qt.h"

namespace kv {

// Brings a text file into the data record in two steps. The preview counts variables and cases,
// fills the text pane and the grid of names, and leaves the counts in the record and the path in
// textFilePath_. READ then opens that path again, parses as many values as those counts call for,
// and fills the record, the data grid and the variable lists. A changed view option repeats the
// preview for the file named in the panel. Saving the editor's text only renames the panel and
// sets textSavedSincePreview_, which makes the next READ preview the saved file first.
TMainForm::TLoadOutcome TMainForm::PreviewTextFile(const std::string& fileName)
{
    auto* viewer = C<QPlainTextEdit>("asciipreview");
    TTextPaneQt pane(viewer);
    pane.Clear();
    // The pane stays hidden while it is filled, so each return below has to show it again first.
    viewer->hide();
    textSavedSincePreview_ = false;
    // READ is offered again only when the file holds values to read.
    SetBoldFont(controls_.Widget("ASCIIReadBut"), false);
    // ReadTextDataFile does not set the separator itself but relies on the one left here; the
    // handlers of decdot and deccom bring a change in by repeating the preview.
    DecimalSeparator = C<QRadioButton>("deccom")->isChecked() ? ',' : '.';
    // A failure shows its reason in a box and its kind with the path in the status bar.
    auto fail = [&](const std::string& status, const std::string& message) {
        viewer->show();
        // The name is appended directly, so the status passed in must end with a space: "Error
        // opening " gives " Error opening a.dat".
        SetStatusText(0, " " + status + fileName);
        services_.Prompts->ShowMessage(message);
        return TLoadOutcome::Failed;
    };

    // CrLf is what remains when neither of the other two buttons is checked. The three-way value
    // is needed for the notes on line ends; the preview options carry only whether it is CrLf.
    const TLineEndOption lineEnds = C<QRadioButton>("opt_ascii_lf")->isChecked()   ? TLineEndOption::Lf
                                    : C<QRadioButton>("opt_ascii_cr")->isChecked() ? TLineEndOption::Cr
                                                                                   : TLineEndOption::CrLf;
    const bool header = C<QCheckBox>("opt_ascii_hdr")->isChecked();
    TPreviewOptions options;
    options.Text = C<QCheckBox>("opt_ascii_txt")->isChecked();
    options.Hex = C<QCheckBox>("opt_ascii_hex")->isChecked();
    options.Dec = C<QCheckBox>("opt_ascii_dec")->isChecked();
    options.ShowLineEnds = C<QCheckBox>("opt_ascii_dis")->isChecked();
    options.LineNumbers = C<QCheckBox>("opt_ascii_linenum")->isChecked();
    options.CrLf = lineEnds == TLineEndOption::CrLf;
    options.Header = header;

    // A name relative to the folder current now names this file for as long as the data set
    // stands, also after another folder has become current.
    textFilePath_ = FullPath(fileName);
    const TPreviewLimits& limits = textFileLimits_.Preview;
    TByteStream file;
    const TFileStatus opened = file.Open(textFilePath_);
    if (opened != TFileStatus::Read) return fail("Error opening ", FileFailureText(fileName, opened));
    const TPreview preview = PreviewText(file, AsciiSeparatorChars, options, limits);
    // The stream remembers a read that broke off; without this check the counts up to that point
    // would pass for those of the whole file.
    if (file.Failed()) return fail("Error opening ", FileFailureText(fileName, TFileStatus::ReadError));
    const std::string readError = "Error reading " + fileName + ": ";
    // LongLine is the number of the line that exceeds the limit, so 0 means there is none.
    if (preview.LongLine > 0)
        return fail("Error reading ", readError + "line " + IntText(preview.LongLine) + " is longer than "
                                          + IntText(limits.LineLength) + " characters.");
    const std::vector<std::string> firstLine = FirstLineValues(preview.FirstLine, AsciiSeparatorChars);
    // The first line alone fixes the number of variables, whether it holds names or values. The
    // count stays in 64 bits until it has passed the limit, and only then is it narrowed.
    const auto k = static_cast<std::int64_t>(firstLine.size());
    if (k > limits.Variables)
        return fail("Error reading ", readError + IntText(k) + " variables found - at most "
                                          + IntText(limits.Variables) + " can be read.");
    for (const std::string& note : LineEndNotes(preview.LineEnds, lineEnds)) services_.Prompts->ShowMessage(note);

    // A run holds at most 5000 cases: the rest is read only with the user's consent.
    std::int64_t cases = preview.CaseCount;
    if (cases > MaxObservations) {
        if (!services_.Prompts->AskYesNo(fileName + " contains " + IntText(cases) + " observations - only "
                                         + IntText(MaxObservations) + " will be processed - continue anyway?")) {
            viewer->show();
            SetStatusText(0, "  Ready");
            return TLoadOutcome::Declined;
        }
        cases = MaxObservations;
    }
    // With the limit of 5000, a file of 7200 cases goes on as n = 5000 and gives the data grid
    // 5001 rows.
    const std::int32_t n = ToInt32(cases);

    TGridQt names = Grid("asciivars");
    // Cells are addressed by column, then row. Variable i has row i and row 0 is kept apart, so
    // three variables need four rows.
    names.SetRowCount(ToInt32(k + 1));
    for (std::int32_t i = 1; i <= k; ++i) {
        names.SetCell(0, i, " " + IntText(i));
        // The values of the first line count from 0 and the variables from 1, hence i - 1. Without
        // a header the names become v1, v2 and so on.
        names.SetCell(1, i, header ? firstLine[static_cast<std::size_t>(i - 1)] : "v" + IntText(i));
    }
    AppendLines(pane, preview.Lines);
    viewer->show();

    TRMData& d = *data_;
    // From here on the record describes the previewed file, but its values and names are filled
    // only by ReadTextDataFile, which takes its sizes from these counts.
    d.DataSource = SourceText;
    d.DataFileName = fileName;
    d.ItemCount = ToInt32(k);
    d.VariableCount = ToInt32(k);
    d.ObservationCount = n;
    d.CaseCount = n;
    TGridQt grid = Grid("DATAGrid");
    grid.SetColCount(ToInt32(k + 1));
    grid.SetRowCount(n + 1);
    // The panel holds the full path, so that repeating the preview finds the file after a change
    // of folder too.
    C<QLabel>("asciifilenamepanel")->setText(Qs(textFilePath_));
    const std::string found = " Preview: " + IntText(k) + " variables and " + IntText(n) + " observations found";
    // Without a value to read READ has nothing to offer.
    if (k == 0 || n == 0) {
        SetStatusText(0, found + " - no data to read.");
        return TLoadOutcome::Loaded;
    }
    QWidget* read = controls_.Widget("ASCIIReadBut");
    read->setEnabled(true);
    SetBoldFont(read, true);
    SetStatusText(0, found + ". Click READ to proceed...");
    return TLoadOutcome::Loaded;
}

void TMainForm::ASCIIReadButClick() { ReadTextDataFile(); }

// Returns false when there is no data and throws when the file cannot be opened or read. The file
// is parsed completely before DataValues is resized, so a failure up to that point does not leave
// the store half filled.
bool TMainForm::ReadTextDataFile()
{
    TRMData& d = *data_;
    // The editor's text saved since the preview is what READ works on: its counts and names
    // come from a preview of it.
    if (textSavedSincePreview_) {
        const std::string saved = Ss(C<QLabel>("asciifilenamepanel")->text());
        if (!LoadDataFile(saved, 2, false)) return false;
    }
    auto noData = [&] {
        const std::string text = "No data found in " + d.DataFileName;
        SetStatusText(0, " " + text);
        services_.Prompts->ShowMessage(text);
        return false;
    };
    // Taken only now, because the preview above may have replaced both counts.
    const std::int32_t cases = d.CaseCount;
    const std::int32_t vars = d.VariableCount;
    if (cases < 1 || vars < 1) return noData();
    TByteStream file;
    const TFileStatus opened = file.Open(textFilePath_);
    if (opened != TFileStatus::Read) throw std::runtime_error(FileFailureText(textFilePath_, opened));
    // Header and line ends come from the window again and must agree with the preview that
    // produced cases and vars; the click handlers of these options keep them in step by repeating
    // it.
    const TTextValues values = ReadTextValues(file, AsciiSeparatorChars, C<QCheckBox>("opt_ascii_hdr")->isChecked(),
                                              C<QRadioButton>("opt_ascii_crlf")->isChecked(), cases, vars);
    if (file.Failed()) throw std::runtime_error(FileFailureText(textFilePath_, TFileStatus::ReadError));
    // A file emptied since its preview.
    if (values.ValuesFound == 0) return noData();

    auto* table = C<QTableWidget>("DATAGrid");
    SetFixedCells(table, 1, 1);
    d.DataSource = SourceText;  // the store holds this file's values from here on, whatever it held
    // Index 0 is kept in both directions so that cases and variables count from 1: three cases of
    // two variables take four rows of three cells.
    d.DataValues.Resize(cases + 1);
    for (std::int32_t r = 0; r <= cases; ++r) d.DataValues[r].Resize(vars + 1);
    d.VariableNames.Resize(vars + 1);
    d.VariableLabels.Resize(vars + 1);
    const TGridQt names = Grid("asciivars");
    for (std::int32_t i = 1; i <= vars; ++i) {
        // The names are taken as they stand in the grid now, not parsed from the file again; a
        // variable without a row there gets an empty name and label.
        d.VariableNames[i] = i < names.RowCount() ? names.Cell(1, i) : std::string();
        d.VariableLabels[i] = i < names.RowCount() ? names.Cell(2, i) : std::string();
    }

    // Hidden until the last cell is set, which spares the table a repaint while it is being
    // filled.
    table->hide();
    table->setColumnCount(vars + 1);
    table->setRowCount(cases + 1);
    TDataGridWriter cells(table, 5, 1);
    cells.Text(0, 0, std::string("Obs"));
    for (std::int32_t i = 1; i <= vars; ++i) cells.Text(i, 0, d.VariableNames[i]);
    for (std::int32_t r = 1; r <= cases; ++r) {
        cells.Text(0, r, IntText(r));
        d.DataValues[r][0] = 1;
    }
    // Without a log pane the lines are dropped, but the warnings are still counted and reported
    // below.
    if (d.LogMemo != nullptr) {
        std::vector<std::string> lines{" > Reading " + d.DataFileName + TimeStamp12(services_.Clock->Now()) + "..."};
        lines.insert(lines.end(), values.LogLines.begin(), values.LogLines.end());
        AppendLines(*d.LogMemo, lines);
    }
    d.WarningCount = AddInt32(AddInt32(d.WarningCount, values.InvalidValues), values.ShiftedLines);
    // The values lie case after case in one flat list, so the index runs on across the rows: with
    // three variables, case 2 begins at index 3.
    std::size_t at = 0;
    for (std::int32_t r = 1; r <= cases; ++r) {
        for (std::int32_t i = 1; i <= vars; ++i, ++at) {
            const long double value = values.Values[at];
            d.DataValues[r][i] = value;
            cells.Number(i, r, value);
        }
    }
    table->show();
    ForgetEarlierPlots();

    std::vector<TVariableEntry> variables;
    // The third field says that the variable is not a string, so its entry stays open to selection
    // as an item.
    for (std::int32_t i = 1; i <= d.ItemCount && i <= vars; ++i)
        variables.push_back({d.VariableNames[i], d.VariableLabels[i], false});
    // This clears the earlier choice of items, weight and split criteria, and it needs the names
    // stored above.
    FillVariableLists(variables, "_obs");

    const std::int32_t w = values.Warnings;
    SetStatusText(0, w == 0 ? std::string(" Data read successfully!")
                            : " Reading data: 0 errors and " + IntText(w) + " warnings occured. Pls. check the log!");
    SetStatusText(1, "ASCII");
    SetStatusText(2, IntText(d.ObservationCount));
    SetStatusText(3, IntText(d.ItemCount));
    SetStatusText(4, d.DataFileName);
    for (const char* name : {"AllBut", "InvBut", "NonBut"}) controls_.Widget(name)->setEnabled(true);
    for (const char* name : {"opt_lca_start_true", "opt_lca_recovery"}) controls_.Widget(name)->setEnabled(false);
    // The bold face moves from READ to RunBut, the next step for the user.
    SetBoldFont(controls_.Widget("ASCIIReadBut"), false);
    ShowPage(controls_.Widget("DAT_GRID_Page"));
    SetBoldFont(controls_.Widget("RunBut"), true);
    controls_.Widget("RunBut")->setEnabled(true);
    controls_.Widget("exp_but")->setEnabled(true);
    // Shown last, when the lists, the grid and the buttons are already in their final state behind
    // the box.
    if (w > 0) services_.Prompts->ShowMessage("Warning: Ambiguities occurred. Check OUTPUT > LOG for details.");
    return true;
}

// ---- view options -----------------------------------------------------------------------------

// The preview of the file named in the panel again, when it names one.
void TMainForm::RepeatTextPreview()
{
    const std::string fileName = Ss(C<QLabel>("asciifilenamepanel")->text());
    // The pane is filled from the file again, so edits that were not saved are lost.
    if (!fileName.empty()) LoadDataFile(fileName, 2, false);
}

// One of Text, HEX and DEC stays checked: the last one unchecked brings Text back.
void TMainForm::opt_ascii_txtClick()
{
    auto* text = C<QCheckBox>("opt_ascii_txt");
    if (!text->isChecked() && !C<QCheckBox>("opt_ascii_hex")->isChecked() && !C<QCheckBox>("opt_ascii_dec")->isChecked()) {
        // Without the blocker, checking the box here would send its own signal and could start a
        // second preview.
        const QSignalBlocker quiet(text);
        text->setChecked(true);
    }
    RepeatTextPreview();
}

// HEX and DEC share the handler of Text, because any of the three can be the last one unchecked.
void TMainForm::opt_ascii_hexClick() { opt_ascii_txtClick(); }
void TMainForm::opt_ascii_decClick() { opt_ascii_txtClick(); }
void TMainForm::opt_ascii_crlfClick() { RepeatTextPreview(); }
void TMainForm::opt_ascii_lfClick() { RepeatTextPreview(); }
void TMainForm::opt_ascii_crClick() { RepeatTextPreview(); }
void TMainForm::decdotClick() { RepeatTextPreview(); }
void TMainForm::deccomClick() { RepeatTextPreview(); }
void TMainForm::opt_ascii_disClick() { RepeatTextPreview(); }
void TMainForm::opt_ascii_hdrClick() { RepeatTextPreview(); }
void TMainForm::opt_ascii_linenumClick() { RepeatTextPreview(); }

// ---- the editor -------------------------------------------------------------------------------

void TMainForm::asciipreviewChange() { SetBoldFont(controls_.Widget("save_ascii_but"), true); }

// Only a completed save changes the panel and the flag; after a cancelled dialog or a failed
// write, READ keeps to the file it had.
void TMainForm::save_ascii_butClick()
{
    SaveDlg.Title = "Save content of ascii editor to file...";
    SaveDlg.Filter = "ASCII Data (*.dat)|*.dat|All files (*.*)|*.*";
    if (!services_.Prompts->ChooseFile(TFileDialogKind::Save, SaveDlg)) return;
    const std::string fileName = SaveDlg.FileName;
    const TTextPaneQt pane(C<QPlainTextEdit>("asciipreview"));
    if (!SaveStringsAsText(pane, fileName)) {
        services_.Prompts->ShowMessage("Error saving " + fileName);
        return;
    }
    // The options and READ work on the saved text from now on; the data loaded stay as they are
    // until one of them previews it.
    C<QLabel>("asciifilenamepanel")->setText(Qs(fileName));
    // textFilePath_ still names the earlier file, and this flag is what makes READ load the one in
    // the panel instead.
    textSavedSincePreview_ = true;
    SetBoldFont(controls_.Widget("save_ascii_but"), false);
}

void TMainForm::incasciifontClick() { StepFontSize(controls_.Widget("asciipreview"), 1); }

void TMainForm::decasciifontClick() { StepFontSize(controls_.Widget("asciipreview"), -1); }

void TMainForm::boldasciifontClick()
{
    // The checked state of the button decides, not the font the editor has at the moment, so the
    // two cannot drift apart.
    SetBoldFont(controls_.Widget("asciipreview"), C<QPushButton>("boldasciifont")->isChecked());
}

}  // namespace kv
