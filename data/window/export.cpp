// Export of the data grid, the SPSS file browser, the open dialog and the drive information.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "appglobals.h"
#include "grid_export.h"
#include "handlers.h"
#include "mainform.h"
#include "textpane_qt.h"
#include "rm_format.h"
#include "varlists.h"

namespace kv {

namespace {

// name + "_" + stamp, its extension then made ".dat": everything after the last "." of the file
// name part is replaced, and without such a "." the extension is appended.
std::string ProposedTextExportName(const std::string& dialogName, const std::string& stamp)
{
    // With stamp S, "run" gives "run_S.dat", an empty name "x_S.dat", and "run.sav" gives
    // "run.dat", as the stamp follows the dot and is cut off with the extension.
    const QString stamped = Qs((dialogName.empty() ? std::string("x") : dialogName) + "_" + stamp);
    const QString part = QFileInfo(stamped).fileName();
    // The folder is set aside so that a dot in it is not taken for the start of an extension:
    // "/a.b/run" gives "/a.b/run_S.dat".
    const QString folder = stamped.left(stamped.size() - part.size());
    const qsizetype dot = part.lastIndexOf(QLatin1Char('.'));
    return Ss(folder + (dot >= 0 ? part.left(dot) : part) + QStringLiteral(".dat"));
}

// The delimiter item chosen, or the typed text whatever its length.
std::string ExportDelimiter(const QComboBox* box)
{
    static const char* const items[] = {"\t", " ", ",", ";"};
    const int i = box->currentIndex();
    // The index can still point at an item after other text was typed, so the text must match as
    // well. items follows the order of the box's first four entries.
    if (i >= 0 && i < 4 && box->currentText() == box->itemText(i)) return items[i];
    return Ss(box->currentText());
}

}  // namespace

void TMainForm::ConnectExportHandlers()
{
    auto button = [this](const char* name, void (TMainForm::*handler)()) { OnClick(this, C<QPushButton>(name), handler); };
    // Selecting one button switches the other off, and both fire toggled; only the one coming on
    // runs its handler.
    auto radio = [this](const char* name, void (TMainForm::*handler)()) {
        connect(C<QRadioButton>(name), &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on) GuardedSlot(this, handler)();
        });
    };
    button("exp_but", &TMainForm::exp_butClick);
    button("exportall", &TMainForm::exportallClick);
    button("exportnone", &TMainForm::exportnoneClick);
    button("exportinv", &TMainForm::exportinvClick);
    radio("exp_ascii", &TMainForm::exp_asciiClick);
    radio("exp_spss", &TMainForm::exp_spssClick);
    button("refreshbut", &TMainForm::refreshbutClick);
    button("drivesbut", &TMainForm::drivesbutClick);
    button("nc_but", &TMainForm::nc_butClick);
    connect(C<QComboBox>("drivemeasure"), &QComboBox::activated, this,
            GuardedSlot(this, &TMainForm::drivemeasureChange));
    ConnectBrowserHandlers();
    // The text format's settings wait until it is chosen; the form starts with SPSS.
    exp_spssClick();
}

// The three are enabled together here and disabled together in exp_spssClick, so both lists of
// names have to match.
void TMainForm::exp_asciiClick()
{
    for (const char* name : {"exp_header", "exp_delimlabel", "exp_delimlist"}) controls_.Widget(name)->setEnabled(true);
}

void TMainForm::exp_spssClick()
{
    for (const char* name : {"exp_header", "exp_delimlabel", "exp_delimlist"}) controls_.Widget(name)->setEnabled(false);
}

void TMainForm::exportallClick()
{
    auto* list = C<QListWidget>("exportlist");
    for (int i = 0; i < list->count(); ++i) SetEntryChecked(list, i, true);
}

void TMainForm::exportnoneClick()
{
    auto* list = C<QListWidget>("exportlist");
    for (int i = 0; i < list->count(); ++i) SetEntryChecked(list, i, false);
}

void TMainForm::exportinvClick()
{
    auto* list = C<QListWidget>("exportlist");
    for (int i = 0; i < list->count(); ++i) SetEntryChecked(list, i, !EntryChecked(list, i));
}

// Gathers the ticked columns, works out how often each case is written, asks for a name and writes
// SPSS or text. Each early return leaves the history and the success message out.
void TMainForm::exp_butClick()
{
    auto* list = C<QListWidget>("exportlist");
    // An empty list means there is nothing to export, so no message is shown.
    if (list->count() == 0) return;
    std::vector<int> columns;
    // Entry i of the list stands for grid column i.
    for (int i = 0; i < list->count(); ++i)
        if (EntryChecked(list, i)) columns.push_back(i);
    if (columns.empty()) {
        services_.Prompts->ShowMessage("No item selected.");
        list->setFocus();
        return;
    }
    const TGridQt grid = Grid("DATAGrid");
    // The index doubles as the grid column of the weight variable. Index 0 stands for no
    // weighting, as does -1 with nothing chosen, so expand needs one above 0.
    const int weight = C<QComboBox>("wghtvarbox")->currentIndex();
    const bool expand = C<QCheckBox>("exp_expand")->isChecked() && weight > 0;
    const std::vector<long long> repeats = ExportRepeats(grid, expand ? weight : 0);
    const bool sav = C<QRadioButton>("exp_spss")->isChecked();
    // Weights can make any number of rows: a file too large to write is refused before a name
    // is even asked for.
    if (expand) {
        // The heading in row 0 gives the refusal the weight variable's name.
        const std::string refusal = ExportSizeRefusal(repeats, columns.size(), sav, TrimmedCell(grid.Cell(weight, 0)));
        if (!refusal.empty()) {
            services_.Prompts->ShowMessage(refusal);
            return;
        }
    }
    const std::string stamp = TimeStamp12(services_.Clock->Now());

    // A reference, so the chosen name stays in SaveDlg: the text export builds its next proposal
    // on it, while the SPSS export starts afresh from "x_".
    TFileDialogSettings& dialog = SaveDlg;
    dialog.Title = "Export data...";
    dialog.FilterIndex = 1;
    if (sav) {
        dialog.Filter = "SPSS Data (*.sav)|*.sav";
        dialog.DefaultExt = "sav";
        dialog.FileName = "x_" + stamp + ".sav";
        if (!services_.Prompts->ChooseFile(TFileDialogKind::Save, dialog)) return;
        const std::string fileName = dialog.FileName;
        // A component of its own: the window's component names the loaded source, which a run
        // reads again.
        TSPSSDataFile writer;
        // An index into columns, not a grid column: with columns 0, 4 and 6 ticked, refused 1
        // means grid column 4, shown as variable no 5.
        std::size_t refused = 0;
        // Only Written goes on to the history and the success message; the other results report
        // and return.
        switch (WriteGridColumnsAsSav(writer, grid, columns, repeats, fileName, &refused)) {
        case TSavWrite::Written: break;
        case TSavWrite::VariableRefused: {
            const int c = columns[refused];
            services_.Prompts->ShowMessage("An error has occured. It may be associated with variable no "
                                           + FormatInt(3, c + 1) + " , " + grid.Cell(c, 0)
                                           + ". Maybe a duplicate variable name was set.");
            return;
        }
        case TSavWrite::Failed: services_.Prompts->ShowMessage("Error saving data to " + fileName); return;
        }
        AddToHistory(fileName);
        SetStatusText(0, " Data successfully saved to " + fileName);
        return;
    }
    dialog.Filter = "ASCII Data (*.dat)|*.dat";
    dialog.DefaultExt = "dat";
    dialog.FileName = ProposedTextExportName(dialog.FileName, stamp);
    if (!services_.Prompts->ChooseFile(TFileDialogKind::Save, dialog)) return;
    const std::string fileName = dialog.FileName;
    // A failed write ends in a message, without an entry in the history.
    if (!WriteExportTextFile(fileName, grid, columns, repeats, ExportDelimiter(C<QComboBox>("exp_delimlist")),
                             C<QCheckBox>("exp_header")->isChecked())) {
        services_.Prompts->ShowMessage("Error saving data to " + fileName);
        return;
    }
    AddToHistory(fileName);
    SetStatusText(0, " Data successfully saved to " + fileName);
}

}  // namespace kv
