// Writing chosen grid columns out again: repetition by weight, the delimited text bytes and SPSS
// files that PSPP reads back with the grid's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string_view>

#include "grid_export.h"
#include "spss_test_support.h"

namespace kv {
namespace {

using spsstest::TempDir;
using Rows = std::vector<std::vector<std::string>>;

MemoryGrid GridOf(const Rows& rows)
{
    MemoryGrid g(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) g.SetCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    return g;
}

TEST(ExportRepeats, WeightsRoundHalvesToEvenAndNonPositiveOrNonNumericLeaveTheRowOut)
{
    const std::pair<const char*, long long> cases[] = {
        {"1", 1}, {"2.5", 2}, {"3.5", 4}, {"0.5", 0}, {"1.5", 2}, {"2.49", 2}, {"0", 0}, {"-1", 0},
        {"-2.5", 0}, {".", 0}, {"abc", 0}, {"", 0}, {"7", 7},
    };
    Rows rows{{"id", "w"}};
    for (const auto& c : cases) rows.push_back({"x", c.first});
    const MemoryGrid grid = GridOf(rows);
    const std::vector<long long> repeats = ExportRepeats(grid, 1);
    ASSERT_EQ(repeats.size(), rows.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(repeats[i + 1], cases[i].second) << cases[i].first;
    // Without a weight every row once, whatever the cells say.
    const std::vector<long long> plain = ExportRepeats(grid, 0);
    for (std::size_t r = 1; r < plain.size(); ++r) EXPECT_EQ(plain[r], 1);
}

TEST(ExportText, EveryValueIsFollowedByTheDelimiterAndLinesEndInCrLf)
{
    const MemoryGrid grid = GridOf({{"ID", "v1", "v2", "w"}, {"1", "0", "1.5", "2"}, {"2", "    .", "x y", "0"}});
    struct TCase {
        std::string Delimiter;
        bool Header;
        std::string Bytes;
    };
    const TCase cases[] = {
        {" ", true, "ID v1 v2 \r\n1 0 1.5 \r\n2     . x y \r\n"},
        {" ", false, "1 0 1.5 \r\n2     . x y \r\n"},
        {"\t", true, "ID\tv1\tv2\t\r\n1\t0\t1.5\t\r\n2\t    .\tx y\t\r\n"},
        {"\t", false, "1\t0\t1.5\t\r\n2\t    .\tx y\t\r\n"},
        {",", true, "ID,v1,v2,\r\n1,0,1.5,\r\n2,    .,x y,\r\n"},
        {",", false, "1,0,1.5,\r\n2,    .,x y,\r\n"},
        {";", true, "ID;v1;v2;\r\n1;0;1.5;\r\n2;    .;x y;\r\n"},
        {";", false, "1;0;1.5;\r\n2;    .;x y;\r\n"},
        {" | ", true, "ID | v1 | v2 | \r\n1 | 0 | 1.5 | \r\n2 |     . | x y | \r\n"},
        {" | ", false, "1 | 0 | 1.5 | \r\n2 |     . | x y | \r\n"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ExportText(grid, {0, 1, 2}, ExportRepeats(grid, 0), c.Delimiter, c.Header), c.Bytes)
            << "[" << c.Delimiter << "] header " << c.Header;
    // Chosen columns in grid order, rows repeated by the weight column.
    EXPECT_EQ(ExportText(grid, {2, 0}, ExportRepeats(grid, 3), ";", false), "1.5;1;\r\n1.5;1;\r\n");
}

// Weights can ask for any number of rows: the count never overflows, and an export beyond the
// caps is refused with a message that names the weight variable.
TEST(ExportSize, RowsBeyondTheCapsAreRefusedNamingTheWeight)
{
    const long long most = std::numeric_limits<long long>::max();
    EXPECT_EQ(ExportRowCount({0, 2, 0, 3}), 5);
    EXPECT_EQ(ExportRowCount({0, most, most, 1}), most);
    const std::string start = "Export refused: expanded by the weights of w, the data make ";
    const std::string remedy = " Uncheck \"Expand weighted data\" or choose other weights.";
    struct TCase {
        std::vector<long long> Repeats;
        std::size_t Columns;
        bool Sav;
        std::string Message;  // empty: accepted
    };
    const TCase cases[] = {
        {{0, MaxExportRows - 1, 1}, 3, false, ""},
        {{0, MaxExportRows, 1}, 3, false,
         start + "10000001 rows, more than the 10000000 rows an export may write." + remedy},
        {{0, 1000000000, 1000000000}, 3, true,
         start + "2000000000 rows, more than the 10000000 rows an export may write." + remedy},
        {{0, most, most}, 1, false,
         start + std::to_string(most) + " rows, more than the 10000000 rows an export may write." + remedy},
        // An SPSS export holds every value until it writes the file.
        {{0, 2000000}, 50, true, ""},
        {{0, 2000001}, 50, false, ""},
        {{0, 2000001}, 50, true,
         start + "2000001 rows of 50 variables, more than the 100000000 values an SPSS export can hold." + remedy},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ExportSizeRefusal(c.Repeats, c.Columns, c.Sav, "w"), c.Message) << ExportRowCount(c.Repeats);
}

// The text goes out line by line: a weight of a billion is never built up as one string, and a
// writer that fails stops the export at once.
TEST(ExportText, RowsGoOutAsAStreamOfLines)
{
    const MemoryGrid grid = GridOf({{"ID", "w"}, {"1", "1000000000"}, {"2", "1"}});
    const std::vector<long long> repeats = ExportRepeats(grid, 1);
    std::size_t calls = 0;
    std::size_t longest = 0;
    EXPECT_FALSE(StreamExportText(grid, {0, 1}, repeats, ";", true, [&](std::string_view line) {
        longest = std::max(longest, line.size());
        return ++calls < 1000;
    }));
    EXPECT_EQ(calls, 1000u);
    EXPECT_EQ(longest, std::string("1;1000000000;\r\n").size());

    // The file holds exactly the text; a target that cannot be written leaves nothing and says why.
    TempDir dir;
    const MemoryGrid small = GridOf({{"ID", "w"}, {"1", "2"}, {"2", "0"}, {"3", "1"}});
    const std::vector<long long> twice = ExportRepeats(small, 1);
    const std::string path = dir.File("out.dat");
    ASSERT_TRUE(WriteExportTextFile(path, small, {0, 1}, twice, " ", true));
    EXPECT_EQ(spsstest::ReadBytes(path), ExportText(small, {0, 1}, twice, " ", true));
    EXPECT_EQ(spsstest::ReadBytes(path), "ID w \r\n1 2 \r\n1 2 \r\n3 1 \r\n");
    spsstest::WriteBytes(dir.File("plain"), "x");
    std::string reason;
    EXPECT_FALSE(WriteExportTextFile(dir.File("plain/out.dat"), small, {0, 1}, twice, " ", true, &reason));
    EXPECT_NE(reason, "");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"out.dat", "plain"}));
}

TEST(ExportSav, PsppReadsTheChosenColumnsTheValuesAndTheExpandedRows)
{
    KV_REQUIRE_PSPP();
    struct TCase {
        const char* Name;
        Rows Grid;
        std::vector<int> Columns;
        int Weight;
        Rows Expected;  // pspp-convert's CSV: system-missing as a blank " "
    };
    const TCase cases[] = {
        // simulated: integers and the true ability
        {"simulated", {{"_obs", "rm1", "rm2", "Ksi", "Grp"}, {"1", "1", "0", "-.52", "1"}, {"2", "0", "0", "1.25", "2"}},
         {1, 2, 3}, 0, {{"rm1", "rm2", "Ksi"}, {"1", "0", "-0.52"}, {"0", "0", "1.25"}}},
        // SPSS-loaded: the rows beyond the preview are placeholders of dots, and become missing rows
        {"spss", {{"id", "v1", "i1"}, {"1", "1", "    ."}, {"2", "    .", "    ."}},
         {0, 1, 2}, 0, {{"id", "v1", "i1"}, {"1", "1", " "}, {"2", " ", " "}}},
        // text-loaded and weighted: 2.5 twice, 3.5 four times, 0 and "." not at all
        {"text", {{"Obs", "a", "w"}, {"1", "7", "2.5"}, {"2", "8", "3.5"}, {"3", "9", "0"}, {"4", "6", "    ."}},
         {1, 2}, 2,
         {{"a", "w"}, {"7", "2.5"}, {"7", "2.5"}, {"8", "3.5"}, {"8", "3.5"}, {"8", "3.5"}, {"8", "3.5"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string path = dir.File("out.sav");
        const MemoryGrid grid = GridOf(c.Grid);
        TSPSSDataFile writer;
        ASSERT_EQ(WriteGridColumnsAsSav(writer, grid, c.Columns, ExportRepeats(grid, c.Weight), path), TSavWrite::Written);
        const spsstest::TPsppCases read = spsstest::PsppCases(dir, path);
        EXPECT_EQ(read.Warnings, "");
        EXPECT_EQ(read.Rows, c.Expected);
    }
}

TEST(ExportSav, ARefusedNameIsReportedByItsPositionAndLeavesNoFile)
{
    TempDir dir;
    const std::string path = dir.File("out.sav");
    const MemoryGrid grid = GridOf({{"ID", "averylongname", "v2"}, {"1", "2", "3"}});
    TSPSSDataFile writer;
    std::size_t refused = 99;
    EXPECT_EQ(WriteGridColumnsAsSav(writer, grid, {0, 1, 2}, {}, path, &refused), TSavWrite::VariableRefused);
    EXPECT_EQ(refused, 1u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
    // A target below a regular file cannot be written, also for root.
    spsstest::WriteBytes(dir.File("plain"), "x");
    EXPECT_EQ(WriteGridColumnsAsSav(writer, grid, {0, 2}, {}, dir.File("plain/out.sav")), TSavWrite::Failed);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plain"});
}

}  // namespace
}  // namespace kv
