// Loading the selection into the raw matrix: items, criteria and weight from the data store and
// from an SPSS file that PSPP writes, the recode lists and what they do to the analysed data.
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>

#include "run_steps.h"
#include "run_test_support.h"
#include "spss_reader.h"
#include "spssio.h"
#include "../../data/tests/spss_test_support.h"

namespace kv::test {
namespace {

// n variables v1..vn over a few cases; case c of variable v holds c * 100 + v, so that every value
// tells where it came from.
TRunData Numbered(int variables, int cases)
{
    TRunData data;
    for (int v = 1; v <= variables; ++v) data.Names.push_back("v" + std::to_string(v));
    for (int c = 1; c <= cases; ++c) {
        std::vector<long double> row;
        // Values stay distinct as long as there are fewer than 100 variables: case 1 of variable
        // 101 would hold 201, the same as case 2 of variable 1. The widest table used here has 90.
        for (int v = 1; v <= variables; ++v) row.push_back(c * 100 + v);
        data.Cases.push_back(row);
    }
    return data;
}

// Both ends are included, and a start above the end gives an empty list. The case with 51 items
// and 0 criteria relies on that: Range(51, 50) checks nothing in LRCritList.
std::vector<int> Range(int from, int to)
{
    std::vector<int> r;
    for (int i = from; i <= to; ++i) r.push_back(i);
    return r;
}

// The fixture adds nothing to TRunTest. Its own name lets the suite be instantiated separately
// with the edition at the end of the file.
class RunLoad : public TRunTest {};

// Going over a limit cuts the selection and warns, but the load still succeeds. The criteria are
// placed after all checked items in the variable order, so the test can tell whether an item over
// the limit slips into the criterion columns.
TEST_P(RunLoad, ItemsAndCriteriaUpToTheirLimits)
{
    struct {
        int Items, Criteria;
        int TakenItems, TakenCriteria;
        std::vector<std::string> Warnings;
    } const cases[] = {
        {50, 20, 50, 20, {}},
        {51, 0, 50, 0, {"   ** WARNING: Only 50 variables can be analyzed."}},
        {3, 21, 3, 20, {"   ** WARNING: Only 20 criteria can be analyzed."}},
        {60, 25, 50, 20,
         {"   ** WARNING: Only 50 variables can be analyzed.", "   ** WARNING: Only 20 criteria can be analyzed."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Items) + " items, " + std::to_string(c.Criteria) + " criteria");
        // The warnings are compared with the whole memo and with the total count, so each case has
        // to begin without the lines and counts of the case before.
        Restart();
        // The largest case checks 60 + 25 = 85 variables, so 90 are enough for every case and
        // leave some unselected.
        PutStoreData(Rig(), Numbered(90, 3), "n.dat");
        CheckEntries(Rig(), "usevarlist", Range(0, c.Items - 1));
        CheckEntries(Rig(), "LRCritList", Range(c.Items, c.Items + c.Criteria - 1));
        ASSERT_TRUE(Rig().Form->LoadAnalysisData(2));
        const TRMData& d = AnalysisData;
        EXPECT_EQ(d.ItemCount, c.TakenItems);
        EXPECT_EQ(d.CriterionCount, c.TakenCriteria);
        EXPECT_EQ(MemoLines(Rig(), "lst"), c.Warnings);
        EXPECT_EQ(d.WarningCount, static_cast<std::int32_t>(c.Warnings.size()));
        const int k = c.TakenItems;
        // With 60 items and 25 criteria, columns 1 to 50 hold v1 to v50. Column 51 gives 60 + 51 -
        // 50 = 61, so it must hold v61: the ten surplus items v51 to v60 are dropped, not moved
        // along.
        for (int j = 1; j <= k + c.TakenCriteria; ++j) {
            // Column j: item j, then criterion j - k, taken in list order.
            const int variable = j <= k ? j : c.Items + j - k;
            EXPECT_EQ(d.ItemNames[j], "v" + std::to_string(variable)) << j;
            // Row 0 holds no case but the position of the column among its own kind, and it starts
            // again at 1 for the criteria. Column 51 beside 50 items therefore carries 1.
            EXPECT_EQ(d.RawData[0][j], j <= k ? j : j - k) << j;
            for (int row = 1; row <= 3; ++row) EXPECT_EQ(d.RawData[row][j], row * 100 + variable) << j;
        }
    }
}

// A check mark alone does not select a variable: the list entry must be enabled too. The remaining
// entries close up, so the one criterion left stands in column 4, right after the three items.
TEST_P(RunLoad, DisabledEntriesAreNotTaken)
{
    PutStoreData(Rig(), Numbered(6, 2), "n.dat");
    CheckEntries(Rig(), "usevarlist", {0, 1, 2, 3});
    CheckEntries(Rig(), "LRCritList", {4, 5});
    for (const auto& [list, entry] : {std::pair{"usevarlist", 1}, std::pair{"LRCritList", 5}}) {
        QListWidgetItem* item = Rig().Controls().As<QListWidget>(list)->item(entry);
        // Just the enabled flag is cleared and the check mark stays. Entry 1 is v2 among the items
        // and entry 5 is v6 among the criteria.
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    ASSERT_TRUE(Rig().Form->LoadAnalysisData(2));
    const TRMData& d = AnalysisData;
    ASSERT_EQ(d.ItemCount, 3);
    ASSERT_EQ(d.CriterionCount, 1);
    EXPECT_EQ(d.ItemNames[1], "v1");
    EXPECT_EQ(d.ItemNames[2], "v3");
    EXPECT_EQ(d.ItemNames[3], "v4");
    EXPECT_EQ(d.ItemNames[4], "v5");
}

TEST_P(RunLoad, WeightIsOneWithoutAWeightVariable)
{
    PutStoreData(Rig(), Numbered(4, 3), "n.dat");
    CheckEntries(Rig(), "usevarlist", {0, 1});
    ASSERT_TRUE(Rig().Form->LoadAnalysisData(2));
    // Column 0 of each case row holds its weight. It must be filled even when no variable is
    // chosen, and 1 makes every case count once.
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(AnalysisData.RawData[row][0], 1.0L);
    // The entries of the box run one ahead of the zero-based list entries: index 4 picks v4, whose
    // value in case 2 is 204. The variable is loaded as weight although it is not checked as an
    // item.
    Rig().Controls().As<QComboBox>("wghtvarbox")->setCurrentIndex(4);
    ASSERT_TRUE(Rig().Form->LoadAnalysisData(2));
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(AnalysisData.RawData[row][0], row * 100 + 4);
}

TEST_P(RunLoad, SourceCodesChooseTheStoreOrRefuse)
{
    // All these codes read the same store. Entry 1 is v2, so its second case must arrive as 202 in
    // the first item column. Code 1 is not in either loop because it reads the SPSS file.
    for (const std::int32_t source : {2, 30, 31, 32, 33, 34}) {
        SCOPED_TRACE(source);
        Restart();
        PutStoreData(Rig(), Numbered(2, 2), "n.dat", source);
        CheckEntries(Rig(), "usevarlist", {1});
        ASSERT_TRUE(Rig().Form->LoadAnalysisData(source));
        EXPECT_EQ(AnalysisData.RawData[2][1], 202.0L);
    }
    // The refused codes include the direct neighbours of the accepted ones: 3 after 2, 29 before
    // 30 and 35 after 34.
    for (const std::int32_t source : {0, 3, 29, 35, -1}) {
        SCOPED_TRACE(source);
        Restart();
        PutStoreData(Rig(), Numbered(2, 2), "n.dat");
        CheckEntries(Rig(), "usevarlist", {1});
        // These two marks stand in for an earlier selection. A refused code must leave them as
        // they are, which shows that the source is checked before the matrix is touched.
        AnalysisData.ItemCount = 7;
        AnalysisData.RawData[1][1] = 5.0L;
        EXPECT_FALSE(Rig().Form->LoadAnalysisData(source));
        EXPECT_EQ(MemoLines(Rig(), "lst"),
                  std::vector<std::string>{"   *** ERROR: Unknown data source code: " + std::to_string(source)});
        EXPECT_EQ(AnalysisData.ErrorCount, 1);
        EXPECT_EQ(AnalysisData.ItemCount, 7);
        EXPECT_EQ(AnalysisData.RawData[1][1], 5.0L);
    }
}

// ---- recode lists ----

TEST(RecodeLists, CodesSeparatedByCommas)
{
    // This gives "1,2,...,63,", the longest list that is accepted. Adding "64," to it in the last
    // table row must make the whole text fail, not just drop the last code.
    std::string many;
    for (int i = 1; i <= 63; ++i) many += std::to_string(i) + ",";
    struct {
        std::string Text;
        bool Ok;
        std::vector<std::int32_t> Codes;
    } const cases[] = {
        {"1,2,", true, {1, 2}},
        {"1,2", true, {1, 2}},          // the last code counts without a closing comma
        {"1, 2,", true, {1, 2}},        // a blank is no code of its own
        {"-1,", true, {-1}},            // a sign belongs to its code
        {" +3 ,, 4 ", true, {3, 4}},
        {"", true, {}},
        {",", true, {}},
        {"-2147483647,", true, {-2147483647}},
        {many, true, {}},
        {"1,x,", false, {}},
        {"1 2,", false, {}},
        {"1;2", false, {}},
        {"1.5,", false, {}},
        {"-,", false, {}},
        {"+-1,", false, {}},
        {"2147483648,", false, {}},
        {many + "64,", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TRecodeList list{};
        // Slot 0 holds the number of codes. The mark 99 is a count no list here can have, so a
        // refused text that still wrote a count would show.
        list[0] = 99;
        EXPECT_EQ(ParseRecodeList(c.Text, list), c.Ok);
        if (!c.Ok) {
            EXPECT_EQ(list[0], 99);  // left alone
            continue;
        }
        // The table leaves the codes of the longest list empty because they can be computed: slot
        // i must hold i. The longer text with 64 codes has already left the loop as refused.
        if (c.Text == many) {
            ASSERT_EQ(list[0], 63);
            for (std::int32_t i = 1; i <= 63; ++i) EXPECT_EQ(list[i], i);
            continue;
        }
        ASSERT_EQ(list[0], static_cast<std::int32_t>(c.Codes.size()));
        // The codes start at slot 1 behind the count, so code i of the zero-based table is found
        // at i + 1. For "1,2," the list reads 2, 1, 2.
        for (std::size_t i = 0; i < c.Codes.size(); ++i) EXPECT_EQ(list[static_cast<std::int64_t>(i) + 1], c.Codes[i]);
    }
}

TEST_P(RunLoad, RecodedItemsAndUntouchedMissingValues)
{
    // Answers 1 to 4 become 0 and 1; the case with a missing answer is left out as missing, not
    // recoded to 0.
    TRunData data;
    data.Names = {"a", "b", "c", "w"};
    // The fifth case lacks the answer to c. The third column has both low and high answers, so
    // each of the three items ends up with zeros and ones after recoding.
    data.Cases = {{1, 3, 2, 1}, {4, 2, 1, 1}, {2, 4, 3, 1}, {3, 1, 4, 1}, {1, 3, MissingValue, 1}, {4, 4, 2, 1}};
    PutStoreData(Rig(), data, "r.dat");
    CheckEntries(Rig(), "usevarlist", {0, 1, 2});
    SetChecked(Rig(), "opt_dichodata", true);
    SetText(Rig(), "rec0", "1, 2,");
    SetText(Rig(), "rec1", "3,4");
    ClickRun(Rig());
    const TRMData& d = AnalysisData;
    // Slot 0 counts the codes read from each box. "1, 2," and "3,4" both give 2, with or without
    // the closing comma, and slot 2 of the second list holds its last code 4.
    EXPECT_EQ(d.RecodeToZero[0], 2);
    EXPECT_EQ(d.RecodeToOne[0], 2);
    EXPECT_EQ(d.RecodeToOne[2], 4);
    ASSERT_EQ(d.ObservationCount, 5);
    // Zero-based numbers of the cases that survive. Case 4 is left out for its missing answer, so
    // analysed row 5 comes from case 5.
    const int kept[] = {0, 1, 2, 3, 5};
    for (int row = 1; row <= 5; ++row)
        for (int j = 1; j <= 3; ++j) {
            const long double raw = data.Cases[static_cast<std::size_t>(kept[row - 1])][static_cast<std::size_t>(j - 1)];
            // The first case 1, 3, 2 must become 0, 1, 0, and the last one 4, 4, 2 must become 1,
            // 1, 0.
            EXPECT_EQ(d.Data[row][j], raw >= 3 ? 1.0L : 0.0L) << row << "," << j;
        }
    // Criteria and weights are not recoded, and without the option nothing is.
    SetChecked(Rig(), "opt_dichodata", false);
    // The code lists still stand in their boxes, but with the option off both counts go to 0. The
    // answers 1 to 4 then stay as they are and no observation is kept. The reference d sees this
    // second run because it refers to the global data.
    ClickRun(Rig());
    EXPECT_EQ(d.RecodeToZero[0], 0);
    EXPECT_EQ(d.RecodeToOne[0], 0);
    EXPECT_EQ(d.ObservationCount, 0);
}

// ---- SPSS files ----

class RunSpss : public TRunTest {};

TEST_P(RunSpss, EachColumnIsReadFromTheFileWithSystemMissingAsTheMarker)
{
    KV_REQUIRE_PSPP();
    QTemporaryDir dir;
    const std::string sav = WriteItemsSav(Ss(dir.path()));
    PutSpssData(Rig(), sav);
    CheckEntries(Rig(), "usevarlist", {0, 2, 7});
    CheckEntries(Rig(), "LRCritList", {5});
    // As with the store, index 2 of the weight box means the second variable, which is column 1 of
    // the expected cases below.
    Rig().Controls().As<QComboBox>("wghtvarbox")->setCurrentIndex(2);
    // The count is taken before the load and compared after it, so a handle that the load opened
    // and did not close would show, whatever was open before.
    const std::int32_t openFiles = spssOpenFileCount();
    ASSERT_TRUE(Rig().Form->LoadAnalysisData(1));
    EXPECT_EQ(spssOpenFileCount(), openFiles);
    EXPECT_FALSE(Rig().Form->SPSSData.Active());

    const TRunData expected = ReadRunData(TestDataPath("run_items.dat"));
    const TRMData& d = AnalysisData;
    ASSERT_EQ(d.ItemCount, 3);
    ASSERT_EQ(d.CriterionCount, 1);
    // The matrix puts the criterion behind the items, so column 4 comes from file variable 5
    // although variable 7 stands before it in the matrix.
    const int columns[] = {0, 2, 7, 5};
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(d.ItemNames[j], expected.Names[static_cast<std::size_t>(columns[j - 1])]);
        // A missing answer is compared like any other value, so the file's system-missing must
        // arrive as the very marker that the text data uses. This works because the marker equals
        // itself, which a NaN would not.
        for (int c = 1; c <= 240; ++c)
            ASSERT_EQ(d.RawData[c][j], expected.Cases[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(columns[j - 1])])
                << c << "," << j;
    }
    for (int c = 1; c <= 240; ++c) ASSERT_EQ(d.RawData[c][0], expected.Cases[static_cast<std::size_t>(c - 1)][1]) << c;
}

TEST_P(RunSpss, AFileRemovedOrShortenedSinceLoadingEndsTheRun)
{
    KV_REQUIRE_PSPP();
    struct {
        const char* Change;
        const char* Syntax;  // "" removes the file
        const char* Cause;   // the line below the error
    } const cases[] = {
        {"removed", "", "   The file is no longer there: it has been moved or deleted since it was loaded."},
        {"shortened", "run_items_short.sps",
         "   The file holds fewer cases than when it was loaded: 100 instead of 240. Please load it again."},
        {"other variables", "run_items_wide.sps",
         "   The file has changed since it was loaded: it holds 9 variables now instead of 8. Please load it again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Change);
        Restart();
        // A new folder for each case keeps a file that one case shortened, widened or removed from
        // reaching the next. It is deleted at the end of the loop body.
        QTemporaryDir dir;
        const std::string sav = WriteItemsSav(Ss(dir.path()));
        PutSpssData(Rig(), sav);
        CheckFirstItems(Rig(), 8);
        if (*c.Syntax)
            RunCommittedSyntax(Ss(dir.path()), c.Syntax);
        else
            std::filesystem::remove(sav);
        // Counted after the change and before the run, so the comparison covers just the run that
        // fails on the file.
        const std::int32_t openFiles = spssOpenFileCount();
        ClickRun(Rig());
        EXPECT_EQ(spssOpenFileCount(), openFiles);
        const std::vector<std::string> lines = MemoLines(Rig(), "lst");
        // The order is fixed: the error with the path comes first, then the cause, then the
        // closing line. Neither the heading nor any result may come between them, so the run has
        // to stop before it prints its title.
        EXPECT_EQ(lines.front(), "Error reading " + sav);
        EXPECT_EQ(CountLinesWith(lines, "Error reading"), 1);
        EXPECT_EQ(CountLinesWith(lines, "K A S T E L V O R N"), 0);
        EXPECT_EQ(CountLinesWith(lines, "     > Results"), 0);
        EXPECT_EQ(lines.at(1), c.Cause);
        EXPECT_EQ(lines.at(2), "   Execution took 00:00:00:000 - 1 error 0 warnings ");
        // The user must see the error without a dialog: the output page comes to the front and no
        // message box has been raised.
        EXPECT_EQ(Rig().Controls().As<QTabWidget>("RMPages")->currentWidget(), Rig().Controls().Widget("RM_OUT_View"));
        EXPECT_TRUE(Rig().Prompts.Messages.empty());
    }
}

// How the loaded file changes between two runs.
enum class TSavChange { RewrittenByPspp, Touched, ReplacedByRename, Removed };

TEST_P(RunSpss, AnUnchangedFileIsParsedOnceAndEveryChangedOneAgain)
{
    KV_REQUIRE_PSPP();
    namespace fs = std::filesystem;
    struct {
        const char* What;
        TSavChange How;
        bool Flipped;  // the answers to item 3 turned around after the change
    } const cases[] = {
        {"rewritten by PSPP with item 3 turned around", TSavChange::RewrittenByPspp, true},
        {"modification time set later", TSavChange::Touched, false},
        {"replaced by a rename with item 3 turned around", TSavChange::ReplacedByRename, true},
        {"removed", TSavChange::Removed, false},
    };
    const TRunData original = ReadRunData(TestDataPath("run_items.dat"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Restart();
        QTemporaryDir dir;
        const std::string sav = WriteItemsSav(Ss(dir.path()));
        // Loaded just after it was written, the file is read but not kept.
        TSPSSDataFile& component = Rig().Form->SPSSData;
        // The clock is set close to the file's change time while loading, so this first read
        // leaves nothing behind. That is why the first run below must still parse the file once.
        component.SettleClock = spsstest::ClockAfterChangeOf(sav);
        PutSpssData(Rig(), sav);
        CheckFirstItems(Rig(), 8);
        SetChecked(Rig(), "opt_lst_rep", true);
        // From here on the file counts as settled, so the parse of the first run may be kept for
        // the second.
        component.SettleClock = spsstest::SettledClock();
        // The first run parses the file; the second is served from that parse, to the same listing.
        const std::uint64_t starts = sav::ReaderStarts();
        ClickRun(Rig());
        EXPECT_EQ(sav::ReaderStarts(), starts + 1);
        const std::vector<std::string> first = MemoLines(Rig(), "lst");
        ClickRun(Rig());
        EXPECT_EQ(sav::ReaderStarts(), starts + 1);
        EXPECT_EQ(MemoLines(Rig(), "lst"), first);

        // A change after the file had settled stamps a later change time.
        spsstest::AwaitLaterChangeTime(sav);
        switch (c.How) {
        case TSavChange::RewrittenByPspp: RunCommittedSyntax(Ss(dir.path()), "run_items_flip.sps"); break;
        // The content stays the same and just the time moves by a second. The file is parsed again
        // all the same, and the listing must not differ.
        case TSavChange::Touched: fs::last_write_time(sav, fs::last_write_time(sav) + std::chrono::seconds(1)); break;
        case TSavChange::ReplacedByRename: {
            // The second file is made in a subfolder of the same temporary folder, so the rename
            // stays within one file system, where it replaces the target instead of failing.
            const std::string other = Ss(dir.path()) + "/other";
            fs::create_directory(other);
            WriteItemsSav(other);
            RunCommittedSyntax(other, "run_items_flip.sps");
            fs::rename(other + "/run_items.sav", sav);
            break;
        }
        case TSavChange::Removed: fs::remove(sav); break;
        }
        ClickRun(Rig());
        const std::vector<std::string> lines = MemoLines(Rig(), "lst");
        if (c.How == TSavChange::Removed) {
            // The kept parse must not be served for a file that is gone: no new parse starts, yet
            // the run ends with the read error.
            EXPECT_EQ(sav::ReaderStarts(), starts + 1);
            EXPECT_EQ(lines.front(), "Error reading " + sav);
            EXPECT_EQ(CountLinesWith(lines, "Error reading"), 1);
            EXPECT_EQ(CountLinesWith(lines, "     > Results"), 0);
            continue;
        }
        EXPECT_EQ(sav::ReaderStarts(), starts + 2);
        EXPECT_EQ(lines == first, !c.Flipped);
        const TRMData& d = AnalysisData;
        for (int i = 1; i <= 240; ++i) {
            const long double raw = original.Cases[static_cast<std::size_t>(i - 1)][2];
            // Turning item 3 around swaps 0 and 1 and leaves other values alone, such as a missing
            // answer. A 0 in the original must be read as 1, which a parse kept from before the
            // change could not deliver.
            const long double expected = !c.Flipped || (raw != 0 && raw != 1) ? raw : 1 - raw;
            ASSERT_EQ(d.RawData[i][3], expected) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, RunLoad, ::testing::Values(100), EditionName);
INSTANTIATE_TEST_SUITE_P(Editions, RunSpss, ::testing::Values(100), EditionName);

}  // namespace
}  // namespace kv::test
