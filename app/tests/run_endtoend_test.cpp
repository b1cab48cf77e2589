// Whole runs from a data set to the listing: the header, the sample sizes and the Rasch-model
// estimates against eRm and psychotools (oracles/run_items.R), from the data store of a text file
// and from an SPSS file that PSPP writes, which a run reads again at every RUN.
#include <QTemporaryDir>
#include <algorithm>

#include "rm_format.h"
#include "run_test_support.h"
#include "../../data/tests/spss_test_support.h"

namespace kv::test {
namespace {

// Printed by oracles/run_items.R (eRm RM and person.parameter, psychotools raschmodel, itempar
// and personpar) for the complete cases of run_items.dat, and for the same data with the answers
// to item 3 turned around.
struct TOracle {
    // Difficulties are indexed by item, item 1 at index 0. Abilities are indexed by raw score
    // minus one. Scores 0 and 8 are left out because maximum likelihood gives no finite ability
    // when all eight answers are the same.
    long double DifficultyErm[8];
    long double DifficultyPsychotools[8];
    long double AbilityErm[7];  // raw scores 1..7
    long double AbilityPsychotools[7];
};

// The two programs part at about the fifth or sixth decimal, for example 1.572254490 and
// 1.572249153 for item 8, so both round to the same printed 1.572. The difficulties of each
// program sum to zero.
const TOracle Original = {
    {-1.368710265L, -1.104188764L, -0.591165267L, -0.204775524L, 0.010640639L, 0.643027643L, 1.042917048L, 1.572254490L},
    {-1.368708931L, -1.104193117L, -0.591162948L, -0.204775301L, 0.010643657L, 0.643026007L, 1.042921479L, 1.572249153L},
    {-2.265730626L, -1.321192952L, -0.630049144L, -0.010541386L, 0.613308754L, 1.316888748L, 2.280372515L},
    {-2.265726592L, -1.321192352L, -0.630046593L, -0.010540537L, 0.613310104L, 1.316889823L, 2.280375921L},
};

// Turning item 3 moves it from -0.591 to 0.741, and the sum-to-zero norm shifts the other items
// with it. No value rounds to the same three decimals as its counterpart in Original, so a run on
// stale data fails in every row.
const TOracle Flipped = {
    {-1.445473364L, -1.201982631L, 0.740608407L, -0.379357189L, -0.180203198L, 0.410295192L, 0.783568617L, 1.272544165L},
    {-1.445472321L, -1.201975182L, 0.740609090L, -0.379361465L, -0.180202970L, 0.410283794L, 0.783570045L, 1.272549008L},
    {-2.252525553L, -1.294127191L, -0.597033625L, 0.017457535L, 0.624383472L, 1.300241244L, 2.228024257L},
    {-2.252525577L, -1.294126892L, -0.597034906L, 0.017457979L, 0.624381711L, 1.300241294L, 2.228022804L},
};

// The header of a run titled "  Abcd  " over the eight items, up to the sample sizes.
std::vector<std::string> ExpectedHeader(const std::string& dataFile)
{
    const std::string rule = "   ---------------------------------------------------------------------";
    // The start time is a literal, so a run matches only under a clock held at that moment.
    std::vector<std::string> lines = {
        rule,
        "                    * * *   K A S T E L V O R N   * * *                 ",
        rule,
        "",
        "   Execution started:               05.03.24 14:07:09",
        "",
        "      Note:",
        "      You might want to check the \"Annotate output\" option in the",
        "      \"[!] Options\" panel to display some technical remarks on the",
        "      results in the output.",
        "",
        "",
        "   **************",
        "      Abcd",
        "   **************",
        "",
        "   Datafile:                        " + dataFile,
        "   No. variables in data set:       8",
        "   Variables selected for analysis: 8",
        "",
    };
    // The item number takes two columns, hence the two blanks before a single digit; item 50
    // prints as "* Item 50: i50".
    for (int j = 1; j <= 8; ++j) lines.push_back("                         * Item  " + std::to_string(j) + ": i" + std::to_string(j));
    // The counts belong together: 240 cases less 11 skipped leave 229. Without weighting, the
    // weighted total equals the unweighted one.
    for (const char* line : {"", "   Weight cases by:                 no weighting", "", "",
                             "   Number of observations total:    240 unweighted",
                             "                                    240 weighted",
                             "                        skipped:     11 missing or invalid values",
                             "   ----------------------------------------------------------------",
                             "   Effective sample size:           229", ""})
        lines.push_back(line);
    return lines;
}

// A field of the results table: the text of columns [from, from + 8) of a line.
std::string Field(const std::string& line, std::size_t from) { return line.substr(from, 8); }

// The printed CML difficulties and ML abilities agree with both programs to their three decimals.
void ExpectOracle(const std::vector<std::string>& lines, const TOracle& oracle)
{
    // This finds the first results block, so a listing that holds several runs would be judged by
    // its oldest one.
    const auto results = std::find(lines.begin(), lines.end(), "     > Results");
    // A failed ASSERT leaves this function only; the calling test goes on.
    ASSERT_NE(results, lines.end());
    const std::size_t at = static_cast<std::size_t>(results - lines.begin());
    // Checking the heading pins the layout that the fixed offsets rely on: CML ends at column 40,
    // the last column of the field read from 33. The item rows then fill lines at + 5 to at + 12.
    ASSERT_EQ(lines.at(at + 3), "             Item      n+       %     CML    S.E.        ");
    for (std::size_t i = 0; i < 8; ++i) {
        const std::string& row = lines.at(at + 5 + i);
        SCOPED_TRACE(row);
        // The oracle goes through a formatter and is compared as text, so -1.368710265 has to
        // appear as -1.369 in the right columns, not merely lie close to it.
        EXPECT_EQ(Field(row, 33), FormatExt(oracle.DifficultyErm[i], 8, 3));
        EXPECT_EQ(Field(row, 33), FormatExt(oracle.DifficultyPsychotools[i], 8, 3));
    }
    ASSERT_EQ(lines.at(at + 15), "            Score       n       %      ML    S.E.     WLE");
    for (std::size_t r = 1; r <= 7; ++r) {
        // Score 1 is read from line at + 18 and score 7 from at + 24. The score column is compared
        // as well, so a shifted table shows up as a wrong score and not just as wrong estimates.
        const std::string& row = lines.at(at + 17 + r);
        SCOPED_TRACE(row);
        EXPECT_EQ(Field(row, 9), FormatInt(8, static_cast<std::int64_t>(r)));
        EXPECT_EQ(Field(row, 33), FormatExt(oracle.AbilityErm[r - 1], 8, 3));
        EXPECT_EQ(Field(row, 33), FormatExt(oracle.AbilityPsychotools[r - 1], 8, 3));
    }
}

class RunEndToEnd : public TRunTest {
protected:
    // Expects the data to be in place already, and returns the whole listing, not just the lines
    // of the latest run. A prompt raised during the run fails the test.
    std::vector<std::string> RunTitled()
    {
        CheckFirstItems(Rig(), 8);
        SetText(Rig(), "titlebox", "  Abcd  ");
        ClickRun(Rig());
        EXPECT_TRUE(Rig().Prompts.Messages.empty());
        return MemoLines(Rig(), "lst");
    }
};

TEST_P(RunEndToEnd, TextAndSpssSourcesGiveTheHeaderAndTheEstimatesOfEachOther)
{
    KV_REQUIRE_PSPP();
    const std::string text = TestDataPath("run_items.dat");
    PutStoreData(Rig(), ReadRunData(text), text);
    const std::vector<std::string> fromText = RunTitled();
    const std::vector<std::string> header = ExpectedHeader(text);
    // The prefix copied below needs at least this many lines; a shorter listing would put its end
    // iterator out of range.
    ASSERT_GT(fromText.size(), header.size());
    EXPECT_EQ(std::vector<std::string>(fromText.begin(), fromText.begin() + static_cast<std::ptrdiff_t>(header.size())),
              header);
    ExpectOracle(fromText, Original);

    // The second listing must hold one run only, or its line count could not equal that of the
    // first.
    Restart();
    // The directory is deleted when this object goes out of scope, so it has to outlive the run,
    // which reads the file at RUN.
    QTemporaryDir dir;
    const std::string sav = WriteItemsSav(Ss(dir.path()));
    PutSpssData(Rig(), sav);
    std::vector<std::string> fromSpss = RunTitled();
    ASSERT_EQ(fromSpss.size(), fromText.size());
    // The path is the one line allowed to differ. Finding it proves that the SPSS path is printed;
    // swapping in the text path then lets the full comparison cover the estimates too.
    const auto file = std::find(fromSpss.begin(), fromSpss.end(), "   Datafile:                        " + sav);
    ASSERT_NE(file, fromSpss.end());
    *file = "   Datafile:                        " + text;
    EXPECT_EQ(fromSpss, fromText);
}

TEST_P(RunEndToEnd, EveryRunReadsTheSpssFileAgain)
{
    KV_REQUIRE_PSPP();
    QTemporaryDir dir;
    // The file is handed over once. The syntax below changes the data on disk, so the second run
    // can reach the flipped estimates only by reading it again.
    PutSpssData(Rig(), WriteItemsSav(Ss(dir.path())));
    ExpectOracle(RunTitled(), Original);
    RunCommittedSyntax(Ss(dir.path()), "run_items_flip.sps");
    // Without replacement the first results block could still be the old one, and that is the
    // block ExpectOracle finds.
    SetChecked(Rig(), "opt_lst_rep", true);
    ExpectOracle(RunTitled(), Flipped);
}

TEST_P(RunEndToEnd, SimulatedDataShowTheSimulationBoxesAndTitlesTheirBlocks)
{
    PutStoreData(Rig(), ReadRunData(TestDataPath("run_items.dat")), "sim", 30);
    SetText(Rig(), "simseedbox", " 4711 ");
    SetText(Rig(), "subtitlebox", " Sub ");
    const std::vector<std::string> lines = RunTitled();
    const auto at = std::find(lines.begin(), lines.end(), "   Weight cases by:                 no weighting");
    ASSERT_NE(at, lines.end());
    // The simulation block stands between the weighting line and the sample sizes. The blanks
    // typed around the seed are not printed.
    EXPECT_EQ(std::vector<std::string>(at, at + 9),
              (std::vector<std::string>{"   Weight cases by:                 no weighting", "", "",
                                        "   Simulation parameter:", "   ---------------------",
                                        "   Seed:                            4711",
                                        "   Distribution:                    Normal (0;1)", "", ""}));
    const auto title = std::find(lines.begin(), lines.end(), "      Abcd");
    ASSERT_NE(title, lines.end());
    EXPECT_EQ(*(title + 1), "   Sub");
}

TEST_P(RunEndToEnd, ASubtitleWithoutATitleAndAnnotatedRunsPrintNoBlock)
{
    PutStoreData(Rig(), ReadRunData(TestDataPath("run_items.dat")), "items.dat");
    CheckFirstItems(Rig(), 8);
    SetText(Rig(), "subtitlebox", "Sub");
    SetChecked(Rig(), "opt_annotate", true);
    ClickRun(Rig());
    const std::vector<std::string> lines = MemoLines(Rig(), "lst");
    EXPECT_EQ(CountLinesWith(lines, "Sub"), 0);
    // The banner's stars have blanks between them, so five in a row can come only from a title
    // block.
    EXPECT_EQ(CountLinesWith(lines, "*****"), 0);
    EXPECT_EQ(CountLinesWith(lines, "Annotate output"), 0);
    // In ExpectedHeader this line has index 16. Dropping the six lines of the note and the four of
    // the title block leaves 6.
    EXPECT_EQ(lines.at(6), "   Datafile:                        items.dat");
}

TEST_P(RunEndToEnd, ReplacingTheListingKeepsTheLoadingWarningUnderTheHeader)
{
    TRunData data = ReadRunData(TestDataPath("run_items.dat"));
    // 51 items: the eight, then 43 copies of the first.
    for (int copy = 9; copy <= 51; ++copy) {
        // Names and rows grow together, so each case keeps one value per name: 8 + 43 = 51, one
        // above the limit.
        data.Names.push_back("i" + std::to_string(copy));
        for (auto& row : data.Cases) row.push_back(row[0]);
    }
    PutStoreData(Rig(), data, "wide.dat");
    CheckFirstItems(Rig(), 51);
    SetChecked(Rig(), "opt_lst_rep", true);
    ClickRun(Rig());
    const std::vector<std::string> lines = MemoLines(Rig(), "lst");
    // The listing has to open with the header rule, so the loading warning may not stand before
    // it.
    EXPECT_EQ(lines.front(), "   ---------------------------------------------------------------------");
    EXPECT_EQ(CountLinesWith(lines, "   ** WARNING: Only 50 variables can be analyzed."), 1);
    EXPECT_EQ(CountLinesWith(lines, "   Variables selected for analysis: 50"), 1);
    EXPECT_EQ(CountLinesWith(lines, "* Item "), 50);
    EXPECT_EQ(CountLinesWith(lines, "* Item 50: i50"), 1);
    EXPECT_EQ(CountLinesWith(lines, ": i51"), 0);
    const auto warning = std::find(lines.begin(), lines.end(), "   ** WARNING: Only 50 variables can be analyzed.");
    const auto sizes = std::find(lines.begin(), lines.end(), "   Number of observations total:    240 unweighted");
    // The warning belongs between the weighting line and the sample sizes. A search that finds
    // nothing yields end(), which breaks one of these two comparisons when a single line is
    // missing.
    EXPECT_LT(std::find(lines.begin(), lines.end(), "   Weight cases by:                 no weighting"), warning);
    EXPECT_LT(warning, sizes);
    // Every counted warning is still there to read.
    const int warnings = CountLinesWith(lines, "** WARNING:");
    // The closing line is the fifth from the end, and its total must equal the warnings still in
    // the listing, so one lost by the replacement would show. The zero duration again needs the
    // fixed clock.
    EXPECT_EQ(lines.at(lines.size() - 5),
              "   Execution took 00:00:00:000 - 0 errors " + std::to_string(warnings) + " warnings ");
}

// Every test above runs once with each parameter value, and the expected listings are the same for
// both.
INSTANTIATE_TEST_SUITE_P(Editions, RunEndToEnd, ::testing::Values(100, 0), EditionName);

}  // namespace
}  // namespace kv::test
