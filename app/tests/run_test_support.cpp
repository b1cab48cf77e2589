/*
 * Feeds the run tests: cases come either from a text table or from an SPSS file, are placed in the
 * shared AnalysisData store and mirrored in the window's variable lists, and then the window is
 * operated through its widgets and read back as text. One of the two loading helpers has to run
 * before entries are checked and the run button is clicked, since they fill the lists. The fixture
 * surrounds each test with temporary folders, a fixed random seed and an emptied store, and puts
 * the process-wide settings back afterwards.
 */
#include "run_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <fstream>
#include <sstream>

#include "appglobals.h"
#include "rm_bootstrap.h"
#include "rm_format.h"
#include "textpane_qt.h"
#include "../../data/tests/spss_test_support.h"

namespace kv::test {

// The first non-blank line supplies the names and each later one a case, split at any whitespace.
// With "a b" followed by "1 .", Names is {a, b} and Cases holds one row {1, MissingValue}. Row
// lengths are not compared with the header here. An unreadable file records a test failure and
// yields empty data.
TRunData ReadRunData(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    TRunData data;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        // Binary mode keeps the carriage return of CRLF files, so it is dropped here; otherwise a
        // blank line would not count as empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string field;
        std::vector<long double> values;
        while (fields >> field) {
            if (header)
                data.Names.push_back(field);
            else
                values.push_back(field == "." ? MissingValue : ParseFloat(field));
        }
        if (!header) data.Cases.push_back(values);
        header = false;
    }
    return data;
}

std::string TestDataPath(const std::string& name) { return std::string(KV_APP_TEST_DATA) + "/" + name; }

// The data file and script are placed in the given folder and pspp is started from there, so
// relative names in the syntax resolve inside it. A folder can serve several scripts: the data
// file is kept if present, while job.sps is rewritten on each call.
void RunCommittedSyntax(const std::string& folder, const std::string& syntax)
{
    namespace fs = std::filesystem;
    fs::copy_file(TestDataPath("run_items.dat"), fs::path(folder) / "run_items.dat", fs::copy_options::skip_existing);
    const std::string script = (fs::path(folder) / "job.sps").string();
    spsstest::WriteBytes(script, spsstest::ReadBytes(TestDataPath(syntax)));
    const std::string errors = (fs::path(folder) / "pspp.err").string();
    // The folder is wrapped in single quotes for the shell, so its path must not contain one
    // itself.
    const std::string command = "cd '" + folder + "' && LC_ALL=C.UTF-8 pspp job.sps >/dev/null 2>'" + errors + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << spsstest::ReadBytes(errors);
}

// The path is put together without checking that the file exists; it relies on the syntax having
// saved under this name.
std::string WriteItemsSav(const std::string& folder)
{
    RunCommittedSyntax(folder, "run_items.sps");
    return (std::filesystem::path(folder) / "run_items.sav").string();
}

namespace {

// The lists as the loader fills them: one entry per variable, its display name.
void FillLists(TWindowRig& rig, const std::vector<std::string>& names)
{
    for (const char* name : {"usevarlist", "LRCritList"}) {
        auto* list = rig.Controls().As<QListWidget>(name);
        list->clear();
        for (const std::string& entry : names) AddCheckItem(list, entry, false);
    }
    auto* weight = rig.Controls().As<QComboBox>("wghtvarbox");
    weight->clear();
    // This extra first row shifts the weights by one: the variable at row 0 of the two check lists
    // is at row 1 here.
    weight->addItem(QStringLiteral("no weighting"));
    for (const std::string& entry : names) weight->addItem(Qs(entry));
    SelectItem(weight, 0);
}

}  // namespace

// The store counts from 1, so each dimension gets one spare element and index 0 stays unused.
// Names[0] goes to VariableNames[1], and Cases[2][0] to DataValues[3][1]. A case with fewer values
// than there are names throws from at(); surplus values are ignored.
void PutStoreData(TWindowRig& rig, const TRunData& data, const std::string& fileName, std::int32_t source)
{
    TRMData& d = AnalysisData;
    const auto variables = static_cast<std::int32_t>(data.Names.size());
    const auto cases = static_cast<std::int32_t>(data.Cases.size());
    d.DataFileName = fileName;
    d.DataSource = source;
    d.VariableCount = variables;
    d.CaseCount = cases;
    d.DataValues = CheckedVector<CheckedVector<long double>>(static_cast<std::size_t>(cases) + 1,
                                                            CheckedVector<long double>(static_cast<std::size_t>(variables) + 1));
    d.VariableNames = CheckedVector<std::string>(static_cast<std::size_t>(variables) + 1);
    d.VariableLabels = CheckedVector<std::string>(static_cast<std::size_t>(variables) + 1);
    for (std::int32_t v = 1; v <= variables; ++v) d.VariableNames[v] = data.Names[static_cast<std::size_t>(v - 1)];
    for (std::int32_t c = 1; c <= cases; ++c)
        for (std::int32_t v = 1; v <= variables; ++v)
            d.DataValues[c][v] = data.Cases[static_cast<std::size_t>(c - 1)].at(static_cast<std::size_t>(v - 1));
    FillLists(rig, data.Names);
}

// Only the variable descriptions and the record count are taken over; DataValues is left as it
// was, and DataSource 1 marks this kind of input.
void PutSpssData(TWindowRig& rig, const std::string& path)
{
    TSPSSDataFile& file = rig.Form->SPSSData;
    file.FileName = path;
    file.Mode = fmOpenRead;
    file.Open();
    std::vector<std::string> names;
    for (std::int32_t v = 0; v < file.Variables.Count(); ++v) {
        const TSPSSVariable& variable = file.Variables[v];
        names.push_back(variable.VarLabel.empty() ? variable.Name : variable.Name + " (" + variable.VarLabel + ")");
    }
    TRMData& d = AnalysisData;
    d.DataFileName = path;
    d.VariableCount = file.Variables.Count();
    // At most 5000 cases are counted: 7200 records give 5000, 300 give 300.
    d.CaseCount = std::min(file.RecordCount(), 5000);
    rig.Form->LoadedSpssVariables = VariableShapes(file.Variables);
    file.Close();
    d.DataSource = 1;
    FillLists(rig, names);
}

// Clearing every row first makes the result exactly the given set, whatever was checked before.
// Entries are zero-based rows and must exist, because item() returns null outside the list.
void CheckEntries(TWindowRig& rig, const char* list, const std::vector<int>& entries)
{
    auto* widget = rig.Controls().As<QListWidget>(list);
    for (int i = 0; i < widget->count(); ++i) widget->item(i)->setCheckState(Qt::Unchecked);
    for (int i : entries) widget->item(i)->setCheckState(Qt::Checked);
}

void CheckFirstItems(TWindowRig& rig, int n)
{
    std::vector<int> entries;
    for (int i = 0; i < n; ++i) entries.push_back(i);
    CheckEntries(rig, "usevarlist", entries);
}

// Handles line edits and combo boxes alike. For a combo an existing entry is selected, and only
// unmatched text is typed in, which takes effect just on an editable combo.
void SetText(TWindowRig& rig, const char* box, const std::string& text)
{
    QWidget* w = rig.Controls().Widget(box);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(Qs(text));
        return;
    }
    auto* combo = qobject_cast<QComboBox*>(w);
    ASSERT_NE(combo, nullptr) << box;
    const int index = combo->findText(Qs(text));
    if (index >= 0)
        combo->setCurrentIndex(index);
    else
        combo->setEditText(Qs(text));
}

void SetChecked(TWindowRig& rig, const char* box, bool checked)
{
    rig.Controls().As<QAbstractButton>(box)->setChecked(checked);
}

// click() runs the connected slots before it returns, but does nothing on a disabled button.
void ClickRun(TWindowRig& rig) { rig.Controls().As<QPushButton>("RunBut")->click(); }

std::vector<std::string> MemoLines(TWindowRig& rig, const char* memo)
{
    const TTextPaneQt pane(rig.Controls().As<QPlainTextEdit>(memo));
    std::vector<std::string> lines;
    for (int i = 0; i < pane.LineCount(); ++i) lines.push_back(pane.Line(i));
    return lines;
}

// Counts lines, not occurrences: a line containing the text twice adds one.
int CountLinesWith(const std::vector<std::string>& lines, const std::string& text)
{
    int n = 0;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

std::vector<std::string> PlotEntries(TWindowRig& rig)
{
    auto* list = rig.Controls().As<QListWidget>("SelectPlotBox");
    std::vector<std::string> entries;
    for (int i = 0; i < list->count(); ++i) entries.push_back(Ss(list->item(i)->text()));
    return entries;
}

bool OutputShown(TWindowRig& rig)
{
    return rig.Controls().As<QTabWidget>("RMPages")->currentWidget() == rig.Controls().Widget("RM_OUT_View");
}

void TRunTest::SetUp()
{
    // Must be read before Restart sets the seed to 0, so that TearDown can restore it.
    seed_ = GetRandSeed();
    folder_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folder_->isValid());
    current_ = std::make_unique<TCurrentFolder>(folder_->path());
    // German writes 1.5 as "1,5", so number handling that follows the default locale shows up in
    // the results.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    results_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(results_->isValid());
    resultFolder_ = BootstrapEnvironment.Folder;
    BootstrapEnvironment.Folder = Ss(results_->path());
    Restart();
}

// The old window goes first, so it never sees the store being emptied, and the new one is built
// last, on cleared data and default settings. Tests can call this midway to repeat a run from the
// same seed.
void TRunTest::Restart()
{
    rig_.reset();
    SetRandSeed(0);
    TRMData& d = AnalysisData;
    ClearAnalysisResults(d);
    d.DataSource = 0;
    d.DataFileName.clear();
    d.VariableCount = 0;
    d.CaseCount = 0;
    d.ItemCount = 0;
    d.ObservationCount = 0;
    d.CriterionCount = 0;
    d.DataValues = {};
    d.VariableNames = {};
    d.VariableLabels = {};
    d.RunCount = 0;
    d.ErrorCount = 0;
    d.WarningCount = 0;
    d.InternalErrorCount = 0;
    d.NplmPrintIterations = false;
    LrtSettings = TLrtSettings{};
    rig_ = std::make_unique<TWindowRig>(Edition());
}

void TRunTest::TearDown()
{
    rig_.reset();
    // These checks do not stop the function, so the cleanup below still happens; the loop then
    // removes every leftover cursor, as overrides are stacked.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "a run left its busy cursor";
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    EXPECT_FALSE(BootstrapEnvironment.ProcessMessages) << "a run left the window's processing in the bootstrap";
    BootstrapEnvironment.Folder = resultFolder_;
    results_.reset();
    QLocale::setDefault(locale_);
    SetRandSeed(seed_);
    // Released ahead of folder_, whose directory it was given and which is deleted on reset.
    current_.reset();
    folder_.reset();
}

}  // namespace kv::test
