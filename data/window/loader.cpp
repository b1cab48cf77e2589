// The data-file loader: SPSS files into the grid and the variable lists, text files into the
// preview, job files into the editor; the open buttons of the data page.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>

#include "datagrid.h"
#include "handlers.h"
#include "histform.h"
#include "mainform.h"
#include "rm_format.h"
#include "text_data.h"
#include "textpane_qt.h"
#include "varlists.h"

namespace kv {

namespace {

// "all", the first entry of the preview box, is shown.
bool PreviewsAll(const QComboBox* box) { return box->count() > 0 && box->currentText() == box->itemText(0); }

std::string TooManyCasesQuestion(const std::string& fileName, std::int64_t cases)
{
    return fileName + " contains " + IntText(cases) + " observations - only " + IntText(MaxObservations)
           + " will be processed - continue anyway?";
}

}  // namespace

void TMainForm::ConnectLoaderHandlers()
{
    auto button = [this](const char* name, void (TMainForm::*handler)()) { OnClick(this, C<QPushButton>(name), handler); };
    auto check = [this](const char* name, void (TMainForm::*handler)()) {
        connect(C<QCheckBox>(name), &QCheckBox::toggled, this, GuardedSlot(this, handler));
    };
    auto radio = [this](const char* name, void (TMainForm::*handler)()) {
        connect(C<QRadioButton>(name), &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on) GuardedSlot(this, handler)();
        });
    };
    button("OpenSPSSBut", &TMainForm::OpenSPSSButClick);
    button("OpenASCIIBut", &TMainForm::OpenASCIIButClick);
    button("HistoryBut", &TMainForm::HistoryButClick);
    button("ASCIIReadBut", &TMainForm::ASCIIReadButClick);
    check("opt_ascii_txt", &TMainForm::opt_ascii_txtClick);
    check("opt_ascii_hex", &TMainForm::opt_ascii_hexClick);
    check("opt_ascii_dec", &TMainForm::opt_ascii_decClick);
    radio("opt_ascii_crlf", &TMainForm::opt_ascii_crlfClick);
    radio("opt_ascii_lf", &TMainForm::opt_ascii_lfClick);
    radio("opt_ascii_cr", &TMainForm::opt_ascii_crClick);
    radio("decdot", &TMainForm::decdotClick);
    radio("deccom", &TMainForm::deccomClick);
    check("opt_ascii_dis", &TMainForm::opt_ascii_disClick);
    check("opt_ascii_hdr", &TMainForm::opt_ascii_hdrClick);
    check("opt_ascii_linenum", &TMainForm::opt_ascii_linenumClick);
    button("save_ascii_but", &TMainForm::save_ascii_butClick);
    connect(C<QPlainTextEdit>("asciipreview"), &QPlainTextEdit::textChanged, this,
            GuardedSlot(this, &TMainForm::asciipreviewChange));
    button("incasciifont", &TMainForm::incasciifontClick);
    button("decasciifont", &TMainForm::decasciifontClick);
    button("boldasciifont", &TMainForm::boldasciifontClick);

    HookEvents(this, C<QListWidget>("usevarlist"), [this](QObject*, QEvent* event) {
        if (event->type() == QEvent::FocusOut) FollowItemChecks();
        return false;
    });
    button("AllBut", &TMainForm::AllButClick);
    button("NonBut", &TMainForm::NoneBtClick);
    button("InvBut", &TMainForm::InvButClick);
    connect(C<QComboBox>("wghtvarbox"), &QComboBox::activated, this, GuardedSlot(this, &TMainForm::wghtvarboxChange));
    connect(C<QTableWidget>("DATAGrid"), &QTableWidget::cellClicked, this,
            [this](int, int column) { GuardedCommand(this, [this, column] { DATAGridClick(column); }); });
    connect(C<QTabWidget>("DATPages"), &QTabWidget::currentChanged, this, [this](int index) {
        if (C<QTabWidget>("DATPages")->widget(index) == controls_.Widget("DAT_GRID_Page"))
            GuardedSlot(this, &TMainForm::DAT_GRID_PageEnter)();
    });
    button("hintbut01", &TMainForm::hintbut01Click);
    button("Button11", &TMainForm::Button11Click);

    // Paths recorded after the dialog last closed are kept as well.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        Guarded(services_, [this] {
            if (histForm_ != nullptr) histForm_->SaveHistory();
        });
    });
}

// ---- the loader -------------------------------------------------------------------------------

// The common start's emptying of the lists, the grid and the buttons; also what a failed or
// declined load leaves.
void TMainForm::ClearDataViews()
{
    FillVariableLists({}, "");
    C<QListWidget>("exportlist")->clear();
    C<QListWidget>("SelectPlotBox")->clear();
    ClearPlot();
    auto* table = C<QTableWidget>("DATAGrid");
    table->clearContents();
    table->setRowCount(2);
    table->setColumnCount(2);
    Grid("DATAGrid").SetCell(0, 0, "ID");
    for (const char* name : {"SavePlotBut", "AllBut", "NonBut", "InvBut", "ASCIIReadBut"})
        controls_.Widget(name)->setEnabled(false);
}

bool TMainForm::LoadDataFile(const std::string& fileName, std::int32_t kind, bool addToHistory)
{
    if (addToHistory) AddToHistory(fileName);
    ClearDataViews();
    // No data set is left loaded: what a load brings shows itself in the status bar, and a load
    // that fails leaves these panels empty.
    for (int panel = 1; panel <= 4; ++panel) SetStatusText(panel, "");
    data_->DataFileName = fileName;
    ClearAnalysisResults(*data_);
    // The SPSS file read last is no longer the data set; an SPSS file's read replaces it.
    if (kind != 1) SPSSData.ReleaseLastRead();
    const TBusyCursor busy;
    TLoadOutcome outcome = TLoadOutcome::Failed;
    switch (kind) {
    case 1: outcome = LoadSpssFile(); break;
    case 2: outcome = PreviewTextFile(fileName); break;
    case 3: outcome = LoadJobFile(fileName); break;
    default: services_.Prompts->ShowMessage("Unknown file type identifier: " + IntText(kind)); break;
    }
    return outcome == TLoadOutcome::Loaded;
}

TMainForm::TLoadOutcome TMainForm::LoadSpssFile()
{
    TRMData& d = *data_;
    auto* table = C<QTableWidget>("DATAGrid");
    auto* items = C<QListWidget>("usevarlist");
    TGridQt grid(table);
    // Every end but a load lets go of the file and leaves the lists and the grid empty.
    auto giveUp = [&](TLoadOutcome outcome) {
        SPSSData.Abandon();
        ClearDataViews();
        return outcome;
    };
    try {
        // Every run reads the data set again from this file: by its full path, so that a folder made
        // current since (the project path, the open dialog) cannot put another file of that name in
        // its place. The name as given stays the data set's name in the listing and the status bar.
        SPSSData.FileName = FullPath(d.DataFileName);
        SPSSData.Mode = fmOpenRead;
        SPSSData.Open();
        LoadedSpssVariables = VariableShapes(SPSSData.Variables);
        const std::int32_t k = SPSSData.Variables.Count();
        d.VariableCount = k;
        d.CaseCount = SPSSData.RecordCount();
        if (d.CaseCount > MaxObservations) {
            if (!services_.Prompts->AskYesNo(TooManyCasesQuestion(d.DataFileName, d.CaseCount))) {
                SetStatusText(0, "  Ready");
                return giveUp(TLoadOutcome::Declined);
            }
            d.CaseCount = MaxObservations;
        }
        grid.SetColCount(k + 1);
        grid.SetRowCount(d.CaseCount + 1);
        for (std::int32_t i = 1; i <= k; ++i) grid.SetCell(i, 0, "(Var " + IntText(i) + ")");
        for (std::int32_t r = 1; r <= d.CaseCount; ++r) grid.SetCell(0, r, "(Obs " + IntText(r) + ")");

        auto* preview = C<QComboBox>("nprevbox");
        std::int32_t n = d.CaseCount;
        if (!PreviewsAll(preview)) {
            n = ParseInt(Ss(preview->currentText()));
            if (n == MissingInt) {
                services_.Prompts->ShowMessage("Invalid value for cases to preview entered.");
                return giveUp(TLoadOutcome::Failed);
            }
        }
        // Each case once: the reads past the last case would only repeat it.
        n = std::clamp(n, 0, d.CaseCount);
        if (n > 1000
            && !services_.Prompts->AskYesNo("Caution: Previewing " + IntText(n)
                                            + " observations might require a while. Proceed?")) {
            preview->setFocus();
            return giveUp(TLoadOutcome::Declined);
        }
        for (std::int32_t r = 1; r <= n; ++r) grid.SetCell(0, r, IntText(r));

        std::vector<TVariableEntry> variables;
        for (std::int32_t i = 0; i < k; ++i) {
            const TSPSSVariable& v = SPSSData.Variables[i];
            variables.push_back({v.Name, v.VarLabel, v.IsString});
        }
        const bool skipStrings = C<QCheckBox>("opt_skipstrings")->isChecked();
        {
            items->hide();
            table->hide();
            struct TShowAgain {
                QWidget* Items;
                QTableWidget* Table;
                ~TShowAgain()
                {
                    Items->show();
                    Table->show();
                    SetFixedCells(Table, 1, 1);
                }
            } showAgain{items, table};
            FillVariableLists(variables, "id");
            TDataGridWriter cells(table, 4, 2);
            // The variable whose column is read first: when that first read of the file fails on a
            // numeric variable, the cause is most likely a long string variable.
            std::int32_t firstRead = -1;
            for (std::int32_t i = 0; i < k; ++i) {
                const TVariableEntry& v = variables[static_cast<std::size_t>(i)];
                if (i % 8 == 0) {
                    SetStatusText(0, "  Reading var " + IntText(i + 1) + " of " + IntText(k) + ": "
                                         + DisplayName(v.Name, v.Label) + ")");
                    StatusPanel(0)->repaint();
                }
                cells.Text(i + 1, 0, v.IsString ? "[A] " + v.Name : v.Name);
                if (firstRead < 0 && !(v.IsString && skipStrings)) firstRead = i;
            }
            // One pass over the cases fills every column: the values of a case come together.
            if (firstRead >= 0) {
                try {
                    SPSSData.GotoCase(0);
                } catch (const std::exception&) {
                    if (variables[static_cast<std::size_t>(firstRead)].IsString) throw;
                    services_.Prompts->ShowMessage(
                        "Error reading SPSS file. This problem can be associated with long string variables "
                        "(>250 char.). Try to delete string variables and reopen the dataset.");
                    return giveUp(TLoadOutcome::Failed);
                }
            }
            const QString skipped = QStringLiteral("-");
            const QString missing = QStringLiteral(".");  // system-missing comes as the lowest double
            for (std::int32_t r = 1; r <= n; ++r) {
                // The step comes before a row and never after the last one shown: a file cut to
                // the cases kept refuses a read past them.
                if (r > 1 && firstRead >= 0) SPSSData.Next();
                for (std::int32_t i = 0; i < k; ++i) {
                    const TSPSSVariable& v = SPSSData.Variables[i];
                    if (!v.IsString && v.ValueNumeric <= MissingValue)
                        cells.Text(i + 1, r, missing);
                    else if (!v.IsString)
                        cells.Number(i + 1, r, v.ValueNumeric);
                    else if (skipStrings)
                        cells.Text(i + 1, r, skipped);
                    else
                        cells.Text(i + 1, r, v.ValueString.Text());
                }
            }
        }
        const std::string renameNote = SPSSData.RenameNote();
        SPSSData.Close();
        if (!renameNote.empty()) LogOf(d).Append(renameNote);
    } catch (const std::exception& e) {
        giveUp(TLoadOutcome::Failed);
        // The note on string variables is the usual guess; the reader's own reason follows it.
        services_.Prompts->ShowMessage(WithReason(
            "Error reading SPSS data. NOTE: string variables must not be longer than 254 characters.\n\r"
            "If the problem persists try opening a copy of the file without the string variables.",
            ReadFailureReason(SPSSData, e)));
        SetStatusText(0, "Error reading SPSS data.");
        return TLoadOutcome::Failed;
    }
    d.DataSource = 1;
    SetStatusText(0, " Data read successfull!");
    SetStatusText(1, "SPSS");
    SetStatusText(2, IntText(d.CaseCount) + " Obs");
    SetStatusText(3, IntText(d.VariableCount) + " Var");
    SetStatusText(4, d.DataFileName);
    for (const char* name : {"AllBut", "NonBut", "InvBut", "RunBut", "exp_but"}) controls_.Widget(name)->setEnabled(true);
    return TLoadOutcome::Loaded;
}

TMainForm::TLoadOutcome TMainForm::LoadJobFile(const std::string& fileName)
{
    std::string text;
    const TFileStatus read = ReadFileBytes(fileName, textFileLimits_.JobFileBytes, text);
    if (read == TFileStatus::TooLarge) {
        services_.Prompts->ShowMessage("Error reading " + fileName + ": a job file holds at most "
                                       + IntText(textFileLimits_.JobFileBytes) + " bytes.");
        return TLoadOutcome::Failed;
    }
    if (read != TFileStatus::Read) {
        services_.Prompts->ShowMessage(FileFailureText(fileName, read));
        return TLoadOutcome::Failed;
    }
    std::vector<std::string> lines = SplitLines(text);
    // A final line end closes the last line; it opens no new one.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    auto* editor = C<QPlainTextEdit>("job");
    editor->hide();
    TTextPaneQt pane(editor);
    AppendLines(pane, lines);
    editor->show();
    ShowPage(controls_.Widget("RM_SYN_View"));
    return TLoadOutcome::Loaded;
}

std::string TMainForm::LoadedDataPath() const
{
    switch (data_->DataSource) {
    case 1: return SPSSData.FileName;
    case SourceText: return textFilePath_;
    default: return {};
    }
}

// ---- the open buttons -------------------------------------------------------------------------

void TMainForm::OpenSPSSButClick()
{
    auto* preview = C<QComboBox>("nprevbox");
    if (!PreviewsAll(preview) && ParseInt(Ss(preview->currentText())) == MissingInt) {
        services_.Prompts->ShowMessage("Invalid value for display cases entered.");
        preview->setFocus();
        return;
    }
    OpenDlg.Filter = "SPSS Data (*.sav)|*.sav|All files (*.*)|*.*";
    OpenDlg.FilterIndex = 1;
    if (!services_.Prompts->ChooseFile(TFileDialogKind::Open, OpenDlg)) return;
    const std::string fileName = OpenDlg.FileName;
    if (!LoadDataFile(fileName, 1, true)) return;
    ShowPage(controls_.Widget("DAT_GRID_Page"));
    controls_.Widget("ASCIIReadBut")->setEnabled(false);
    SetBoldFont(controls_.Widget("OpenSPSSBut"), false);
    SetBoldFont(controls_.Widget("RunBut"), true);
    AddToHistory(fileName);
}

void TMainForm::OpenASCIIButClick()
{
    OpenDlg.Filter = "ASCII Data (*.dat)|*.dat|All files (*.*)|*.*";
    OpenDlg.FilterIndex = 1;
    OpenDlg.Title = "Read ASCII Data...";
    OpenDlg.InitialDir = ".";
    if (!services_.Prompts->ChooseFile(TFileDialogKind::Open, OpenDlg)) return;
    const std::string fileName = OpenDlg.FileName;
    if (!LoadDataFile(fileName, 2, true)) return;
    ShowPage(controls_.Widget("DAT_ASCII_Page"));
    AddToHistory(fileName);
    SetBoldFont(controls_.Widget("OpenASCIIBut"), false);
    SetBoldFont(controls_.Widget("RunBut"), true);
}

}  // namespace kv
