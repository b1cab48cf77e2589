// Shared pieces of the run tests: data sets put into the window and the record as the loader and
// the text reader leave them, a clean run state, and runs started as a user starts them.
#pragma once

#include <QLocale>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "kv_random.h"

namespace kv::test {

// Variables by name, cases by row; MissingValue marks a missing value.
struct TRunData {
    std::vector<std::string> Names;
    std::vector<std::vector<long double>> Cases;
};

// A data file of the tests: a line of names, then one case per line, values separated by blanks,
// "." for a missing value.
TRunData ReadRunData(const std::string& path);
// The committed test files (app/tests/data).
std::string TestDataPath(const std::string& name);

// The committed syntax run by PSPP in the folder; the committed data files it reads are copied
// there first.
void RunCommittedSyntax(const std::string& folder, const std::string& syntax);
// run_items.dat as an SPSS file that PSPP writes into the folder: its path.
std::string WriteItemsSav(const std::string& folder);

// The data set as the text reader leaves it (source 2, or a simulated source): the record's data
// store and counts, the variable lists with one unchecked entry per variable.
void PutStoreData(TWindowRig& rig, const TRunData& data, const std::string& fileName, std::int32_t source = 2);
// An SPSS file as the loader leaves it (source 1): the window's SPSS component names it, the
// record holds its counts, the lists its variables.
void PutSpssData(TWindowRig& rig, const std::string& path);

// Sets the check marks of a check list: the entries given are checked, the others not.
void CheckEntries(TWindowRig& rig, const char* list, const std::vector<int>& entries);
// Checks the first n entries of usevarlist.
void CheckFirstItems(TWindowRig& rig, int n);

void SetText(TWindowRig& rig, const char* box, const std::string& text);
void SetChecked(TWindowRig& rig, const char* box, bool checked);

// RUN clicked as a user clicks it: through the button, its slot and the slot's guard.
void ClickRun(TWindowRig& rig);

// The lines of a memo of the window.
std::vector<std::string> MemoLines(TWindowRig& rig, const char* memo);
// Lines of the listing that contain the text.
int CountLinesWith(const std::vector<std::string>& lines, const std::string& text);
// The entries of the plot list.
std::vector<std::string> PlotEntries(TWindowRig& rig);
// Whether the output page is the one shown.
bool OutputShown(TWindowRig& rig);

// The closing line of a run that took no time on the test clock, before its counts.
inline const std::string Closing = "   Execution took 00:00:00:000 - ";

// A run test starts from the record, the bootstrap settings, the generator and the locale of a
// fresh program and gives the generator and the locale back at its end. It runs in a temporary
// current folder, where the result files of its bootstrap runs go and vanish.
class TRunTest : public ::testing::TestWithParam<std::int32_t> {
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh record and window for the next case of a table.
    void Restart();
    std::int32_t Edition() const { return GetParam(); }
    TWindowRig& Rig() { return *rig_; }

private:
    std::unique_ptr<TWindowRig> rig_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TCurrentFolder> current_;
    std::uint32_t seed_ = 0;
    QLocale locale_;
    // The bootstraps of the runs write their result files here, not into the current folder.
    std::unique_ptr<QTemporaryDir> results_;
    std::string resultFolder_;
};

}  // namespace kv::test
