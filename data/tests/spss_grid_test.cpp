// Saving name-headed grids as SPSS files: the name check, the values and every way it can fail.
#include <gtest/gtest.h>

#include <limits>

#include "rm_format.h"
#include "spss_grid.h"
#include "spss_test_support.h"
#include "spssio.h"

namespace kv {
namespace {

using spsstest::Lowest;
using spsstest::TempDir;

// Takes rows in reading order, while SetCell takes the column first. The first row fixes the
// width, so no later row may be longer, and rows.at(0) throws if there is no row at all. Row 0
// holds the names and the rest become cases.
MemoryGrid MakeGrid(const std::vector<std::vector<std::string>>& rows)
{
    MemoryGrid g(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            g.SetCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    return g;
}

// Messages shown by SaveGridAsSav, collected.
struct TMessages {
    std::vector<std::string> Shown;
    TShowMessage Sink()
    {
        // The lambda keeps a pointer to this object, so the TMessages must stay alive and in place
        // for as long as the sink may be called.
        return [this](const std::string& m) { Shown.push_back(m); };
    }
};

// The cases of a file as our reader gives them, column by column.
std::vector<std::vector<double>> ReadValues(const std::string& path, std::vector<std::string>* names = nullptr)
{
    TSPSSDataFile f;
    spsstest::OpenToRead(f, path);
    std::vector<std::vector<double>> rows;
    // Names are taken before any case is read, so a caller gets them even from a file without
    // cases.
    if (names != nullptr) *names = f.Variables.GetVariableNames();
    const std::int32_t n = f.RecordCount();
    for (std::int32_t c = 0; c < n; ++c) {
        // The first case is reached by GotoCase and later ones by Next. With a record count of 0
        // the loop body never runs, so neither is called and the result is empty.
        if (c == 0) f.GotoCase(0);
        else f.Next();
        std::vector<double> row;
        for (std::int32_t v = 0; v < f.Variables.Count(); ++v) row.push_back(f.Variables[v].ValueNumeric);
        rows.push_back(row);
    }
    f.Close();
    return rows;
}

TEST(SpssGridNames, LettersThenLettersOrDigits)
{
    // The literal for the a-umlaut is split before "b" because b is a hex digit: written together,
    // the escape would run on and swallow it. Both umlaut cases check that bytes outside ASCII do
    // not count as letters, at the start or later.
    const std::pair<const char*, bool> cases[] = {
        {"ID", true},     {"rm01", true},  {"Ksi", true},     {"a", true},      {"Z9z9", true},
        {"averylongname", true},  // the length is the component's business
        {"", false},      {"1abc", false}, {"my_var", false}, {"a b", false},   {"a-b", false},
        {"a.b", false},   {"@a", false},   {" a", false},     {"a\t", false},
        {"\xC3\xA4" "b", false},  // äb
        {"b\xC3\xA4", false},
    };
    // The brackets make an empty name, a blank or a tab visible in a failure message.
    for (const auto& [name, valid] : cases) EXPECT_EQ(IsValidVariableName(name), valid) << "[" << name << "]";
}

TEST(SpssGridSave, ColumnsBecomeVariablesAndRowsCases)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::string path = dir.File("grid.sav");
    // Each row probes a different reading: " ID " must lose its blanks to become a name, "abc", ""
    // and "-" are no numbers, "1e3" is 1000, and -5e9 does not fit a 32-bit integer.
    const MemoryGrid grid = MakeGrid({{" ID ", "rm01", "Ksi"},
                                      {"1", "0.5", "-1.25"},
                                      {"2", "abc", ""},
                                      {"3", "-", "1e3"},
                                      {"4", "-5e9", "-2147483647.5"}});
    TSPSSDataFile spss;
    TMessages messages;
    ASSERT_TRUE(SaveGridAsSav(spss, grid, true, path, messages.Sink()));
    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_FALSE(spss.Active());

    const auto dict = spsstest::PsppDictionary(dir, path);
    EXPECT_EQ(dict.Warnings, "");
    ASSERT_EQ(dict.Rows.size(), 3u);
    const char* names[] = {"ID", "rm01", "Ksi"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(dict.Field(i, "Name"), names[i]);
        EXPECT_EQ(dict.Field(i, "Label"), "");  // no label
        // F8.2 governs display only: -2147483647.5 is wider than eight characters and must still
        // come back whole below.
        EXPECT_EQ(dict.Field(i, "Print Format"), "F8.2");
        EXPECT_EQ(dict.Field(i, "Write Format"), "F8.2");
    }
    // Cells that are no number are system-missing: blank to PSPP, the lowest double to us.
    const auto cases = spsstest::PsppCases(dir, path);
    // PSPP's output starts with a row of names, so it has five rows where ReadValues returns four.
    const std::vector<std::vector<std::string>> expected{
        {"ID", "rm01", "Ksi"}, {"1", "0.5", "-1.25"}, {"2", " ", " "}, {"3", " ", "1000"},
        {"4", "-5000000000", "-2147483647.5"}};
    EXPECT_EQ(cases.Rows, expected);
    // Exact comparison is sound here because every number in the table has an exact binary form.
    const std::vector<std::vector<double>> values{{1, 0.5, -1.25}, {2, Lowest, Lowest}, {3, Lowest, 1000},
                                                  {4, -5e9, -2147483647.5}};
    EXPECT_EQ(ReadValues(path), values);
}

TEST(SpssGridSave, TheDecimalPointIsReadWhateverTheSeparator)
{
    TempDir dir;
    const std::string path = dir.File("sep.sav");
    const char saved = DecimalSeparator;
    DecimalSeparator = ',';
    const MemoryGrid grid = MakeGrid({{"x", "y"}, {"1.5", "2,25"}});
    TSPSSDataFile spss;
    const bool ok = SaveGridAsSav(spss, grid, true, path, nullptr);
    // The separator is global, so it is put back before the assertion: a failing ASSERT_TRUE
    // returns at once and would leave the comma set for later tests.
    DecimalSeparator = saved;
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadValues(path), (std::vector<std::vector<double>>{{1.5, 2.25}}));
}

TEST(SpssGridSave, AnInvalidNameIsShownAndNothingWritten)
{
    TempDir dir;
    const std::string path = dir.File("keep.sav");
    spsstest::WriteBytes(path, "old");
    struct TCase {
        std::vector<std::string> Header;
        bool WithColumn0;
        std::string Message;
    };
    // The number in a message is the grid column plus one, even when column 0 is not written, and
    // the name is quoted untrimmed. In the last case column 0 takes no part in the comparison, so
    // "X" is accepted and the third column, "x", clashes with it, giving no. 3.
    const TCase cases[] = {
        {{"a", "b", "my_var", "9x"}, true, "ERROR: Invalid variable name: my_var (var. no. 3)"},
        {{"a", " 1abc "}, true, "ERROR: Invalid variable name:  1abc  (var. no. 2)"},
        // Column 0 is checked even when it is not written.
        {{"row no.", "b"}, false, "ERROR: Invalid variable name: row no. (var. no. 1)"},
        {{"", "b"}, true, "ERROR: Invalid variable name:  (var. no. 1)"},
        // Names SPSS readers refuse: reserved words in any case, and one name in two cases.
        {{"a", "With", "b"}, true, "ERROR: Invalid variable name: With (var. no. 2)"},
        {{"all"}, true, "ERROR: Invalid variable name: all (var. no. 1)"},
        {{"x", "y", "X "}, true, "ERROR: Invalid variable name: X  (var. no. 3)"},
        // Only written columns must differ.
        {{"x", "X", "x"}, false, "ERROR: Invalid variable name: x (var. no. 3)"},
    };
    for (const TCase& c : cases) {
        // The single data row is all valid numbers, so only the header can cause the failure.
        MemoryGrid grid = MakeGrid({c.Header, std::vector<std::string>(c.Header.size(), "1")});
        TSPSSDataFile spss;
        TMessages messages;
        EXPECT_FALSE(SaveGridAsSav(spss, grid, c.WithColumn0, path, messages.Sink()));
        // Comparing the whole list also proves that checking stops at the first bad name: "9x"
        // after "my_var" adds no second message.
        EXPECT_EQ(messages.Shown, std::vector<std::string>{c.Message});
    }
    EXPECT_EQ(spsstest::ReadBytes(path), "old");
    // The listing would reveal a temporary file left behind by a failed save.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.sav"});
}

TEST(SpssGridSave, OtherFailuresAreSilentAndLeaveTheOldFile)
{
    TempDir dir;
    const std::string path = dir.File("keep.sav");
    spsstest::WriteBytes(path, "old");
    const std::vector<std::vector<std::string>> headers{
        {"a", "ninechars"},  // longer than the component allows
    };
    // "ninechars" is all letters and so passes the name check; the refusal comes later, which is
    // why no message is expected.
    for (const auto& header : headers) {
        MemoryGrid grid = MakeGrid({header, std::vector<std::string>(header.size(), "1")});
        TSPSSDataFile spss;
        TMessages messages;
        EXPECT_FALSE(SaveGridAsSav(spss, grid, true, path, messages.Sink()));
        EXPECT_TRUE(messages.Shown.empty());
        EXPECT_FALSE(spss.Active());
    }
    // A folder that does not exist.
    MemoryGrid grid = MakeGrid({{"a"}, {"1"}});
    TSPSSDataFile spss;
    TMessages messages;
    EXPECT_FALSE(SaveGridAsSav(spss, grid, true, dir.File("none/x.sav"), messages.Sink()));
    EXPECT_TRUE(messages.Shown.empty());

    EXPECT_EQ(spsstest::ReadBytes(path), "old");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.sav"});
    // A handle left open by a failed save would show up in this count.
    EXPECT_EQ(spssOpenFileCount(), 0);
}

// A grid whose cells fail to be read half-way through the cases.
class TFailingGrid : public MemoryGrid {
public:
    using MemoryGrid::MemoryGrid;
    std::string Cell(int col, int row) const override
    {
        // Row 0 is the names, so rows 1 and 2 can be read as cases before the third case throws.
        if (row == 3) throw std::runtime_error("cell unreadable");
        return MemoryGrid::Cell(col, row);
    }
};

TEST(SpssGridSave, AFailureAfterSomeCasesWritesNothing)
{
    TempDir dir;
    const std::string path = dir.File("half.sav");
    // The grid needs at least four rows, or row 3 is never asked for and the save has nothing to
    // fail on.
    TFailingGrid grid(2, 5);
    grid.SetCell(0, 0, "a");
    grid.SetCell(1, 0, "b");
    TSPSSDataFile spss;
    // The exception must not escape: the save turns it into a plain false.
    EXPECT_FALSE(SaveGridAsSav(spss, grid, true, path, nullptr));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
    EXPECT_EQ(spssOpenFileCount(), 0);
}

TEST(SpssGridSave, OnlyTheNameRowGivesVariablesWithoutCases)
{
    KV_REQUIRE_PSPP();
    TempDir dir;
    const std::string path = dir.File("names.sav");
    const MemoryGrid grid = MakeGrid({{"n", "p1", "p2"}});
    TSPSSDataFile spss;
    ASSERT_TRUE(SaveGridAsSav(spss, grid, true, path, nullptr));
    std::vector<std::string> names;
    EXPECT_TRUE(ReadValues(path, &names).empty());
    EXPECT_EQ(names, (std::vector<std::string>{"n", "p1", "p2"}));
    const auto cases = spsstest::PsppCases(dir, path);
    // The one row is PSPP's line of names, not a case.
    EXPECT_EQ(cases.Rows, (std::vector<std::vector<std::string>>{{"n", "p1", "p2"}}));
}

TEST(SpssGridSave, WithoutColumnZeroTheFirstColumnIsLeftOut)
{
    TempDir dir;
    const std::string path = dir.File("nocol0.sav");
    // The header "row" has to be a valid name although it is left out, since column 0 is checked
    // all the same.
    const MemoryGrid grid = MakeGrid({{"row", "x", "y"}, {"1", "10", "20"}, {"2", "11", "21"}});
    TSPSSDataFile spss;
    ASSERT_TRUE(SaveGridAsSav(spss, grid, false, path, nullptr));
    std::vector<std::string> names;
    // This call also fills names, so it must come before the check of them. Column 1 of the grid
    // is now variable 0, hence 10 and 20 in the first case.
    EXPECT_EQ(ReadValues(path, &names), (std::vector<std::vector<double>>{{10, 20}, {11, 21}}));
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
}

}  // namespace
}  // namespace kv
