// Shared pieces of the data page's window tests: a window with scripted prompts over a scratch
// folder, the record and the program-wide settings put back afterwards, and readers of the
// lists, the grid and the status bar.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QTableWidget>
#include <string>
#include <vector>

#include "../../tests/spss_test_support.h"
#include "app_test_support.h"
#include "appglobals.h"
#include "drive_info.h"
#include "histform.h"
#include "rm_format.h"
#include "spssio.h"
#include "textpane_qt.h"
#include "varlists.h"

namespace kv::test {

using Strings = std::vector<std::string>;

// The reasons the reader of SPSS files gives, which the window shows below its messages after an
// empty line.
inline const std::string NotASavReason =
    "The file is not an SPSS system file: it does not begin as one does (with \"$FL2\").";
inline const std::string EmptyFileReason = "The file is empty: it holds no SPSS system file.";
inline const std::string CutInHeaderReason = "The file ends early, within its header: it was cut short.";
inline const std::string CutInDictionaryReason =
    "The file ends early, within its dictionary (the description of its variables): it was cut short.";

// Volumes a test sets: the window lists these instead of the machine's.
class TFixedVolumes : public IVolumeSource {
public:
    TDriveInfoArray Records;
    TDriveInfoArray Volumes() override { return Records; }
};

class DataPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHistory_ = HistoryFileName;
        savedSeparator_ = DecimalSeparator;
        ResetRecord();
        rig_ = std::make_unique<TWindowRig>(100);
        // The window's history file lives in the scratch folder, never beside the test binary.
        HistoryFileName = dir_.File("kv.hst");
    }
    void TearDown() override
    {
        rig_.reset();
        HistoryFileName = savedHistory_;
        DecimalSeparator = savedSeparator_;
        ResetRecord();
    }
    static void ResetRecord()
    {
        AnalysisData.DataSource = 0;
        AnalysisData.DataFileName.clear();
        AnalysisData.VariableCount = AnalysisData.CaseCount = 0;
        AnalysisData.ItemCount = AnalysisData.ObservationCount = 0;
        AnalysisData.WarningCount = AnalysisData.ErrorCount = 0;
        AnalysisData.DataValues.Resize(0);
        AnalysisData.VariableNames.Resize(0);
        AnalysisData.VariableLabels.Resize(0);
    }

public:
    TWindowRig& Rig() { return *rig_; }
    TMainForm& Form() { return *rig_->Form; }
    TScriptedPrompts& Prompts() { return rig_->Prompts; }
    QWidget* W(const char* name) { return rig_->Controls().Widget(name); }
    template <class T>
    T* As(const char* name) { return rig_->Controls().As<T>(name); }
    std::string File(const std::string& name) const { return dir_.File(name); }
    const spsstest::TempDir& Dir() const { return dir_; }

    Strings Texts(const char* list)
    {
        Strings texts;
        const auto* l = As<QListWidget>(list);
        for (int i = 0; i < l->count(); ++i) texts.push_back(Ss(l->item(i)->text()));
        return texts;
    }
    // "+" enabled, "-" disabled, one character per entry.
    std::string Enabled(const char* list)
    {
        std::string marks;
        const auto* l = As<QListWidget>(list);
        for (int i = 0; i < l->count(); ++i) marks += EntryEnabled(l, i) ? '+' : '-';
        return marks;
    }
    // "x" checked, "." not.
    std::string Checks(const char* list)
    {
        std::string marks;
        const auto* l = As<QListWidget>(list);
        for (int i = 0; i < l->count(); ++i) marks += EntryChecked(l, i) ? 'x' : '.';
        return marks;
    }
    Strings Items(const char* box) { return ItemsOf(As<QComboBox>(box)); }
    Strings GridRow(const char* grid, int row)
    {
        const TGridQt g = Form().Grid(grid);
        Strings cells;
        for (int c = 0; c < g.ColCount(); ++c) cells.push_back(g.Cell(c, row));
        return cells;
    }
    Strings GridColumn(const char* grid, int col)
    {
        const TGridQt g = Form().Grid(grid);
        Strings cells;
        for (int r = 0; r < g.RowCount(); ++r) cells.push_back(g.Cell(col, r));
        return cells;
    }
    Strings Status()
    {
        Strings panels;
        for (int i = 0; i < 5; ++i) panels.push_back(Form().StatusText(i));
        return panels;
    }
    std::string CurrentPage(const char* pages)
    {
        return Ss(As<QTabWidget>(pages)->currentWidget()->objectName());
    }

    // A small .sav written by PSPP: items i1 to i3 (0/1, one system-missing cell), v1 labelled
    // Sex and a string variable.
    std::string PsppFixture()
    {
        const std::string path = File("fixture.sav");
        spsstest::RunPsppSyntax(dir_, "DATA LIST LIST /v1 (F1.0) i1 (F1.0) i2 (F1.0) i3 (F1.0) name (A8).\n"
                                      "BEGIN DATA\n1 1 0 1 Ann\n0 0 . 1 Bob\n1 1 1 0 Cy\nEND DATA.\n"
                                      "VARIABLE LABELS v1 'Sex'.\n"
                                      "SAVE OUTFILE='" + path + "'.\n");
        return path;
    }
    // A .sav of cases x variables written through the component: value (case + variable) mod 2.
    std::string ComponentFile(const std::string& name, std::int32_t cases, std::int32_t variables)
    {
        const std::string path = File(name);
        TSPSSDataFile f;
        spsstest::OpenToWrite(f, path);
        for (std::int32_t i = 1; i <= variables; ++i) f.CreateVariable("v" + std::to_string(i), "", false, 8);
        f.CommitHeader();
        for (std::int32_t r = 1; r <= cases; ++r) {
            for (std::int32_t i = 0; i < variables; ++i) f.Variables[i].ValueNumeric = (r + i + 1) % 2;
            f.Post();
        }
        f.Close();
        return path;
    }

private:
    spsstest::TempDir dir_;
    std::unique_ptr<TWindowRig> rig_;
    std::string savedHistory_;
    char savedSeparator_ = '.';
};

}  // namespace kv::test
