// The model-fit block and the model tests of whole runs: information criteria, saturated model,
// likelihood-ratio split tests, Wald and Martin-Löf tests against eRm and psychotools
// (oracles/run_modeltests.R), the numbering of the tests with their plot entries and the note on
// multiple tests, the gates of the splits and the Monte Carlo grid row.
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "appglobals.h"
#include "rm_format.h"
#include "run_test_support.h"

namespace kv::test {
namespace {

// ---- data from the program's generator ----------------------------------------------------------

// As oracles/run_modeltests.R: per row one uniform for the ability in [lowest, highest), then one
// per item; the criterion of row v is (v mod 3) + 1, and rows with criterion 3 answer item 1 as
// if it were dif harder. The sequence has a state of its own.
TRunData Simulate(std::uint32_t seed, int n, const std::vector<double>& b, double lowest, double highest, double dif)
{
    // The product wraps at 32 bits, and that wrap is part of the sequence. Dividing by 4294967296
    // gives values from 0 up to but not including 1. The seed is a copy, so the caller's value
    // does not move on.
    const auto uniform = [&seed] {
        seed = seed * 134775813u + 1u;
        return seed / 4294967296.0;
    };
    TRunData data;
    for (std::size_t i = 1; i <= b.size(); ++i) data.Names.push_back("i" + std::to_string(i));
    data.Names.push_back("crit");
    for (int v = 1; v <= n; ++v) {
        // Rows 1, 2, 3 get the criteria 2, 3, 1, and so on. With 500 rows that makes 166 rows with
        // code 1 and 167 each with codes 2 and 3.
        const int crit = v % 3 + 1;
        // The ability must be drawn before the answers and the answers in item order. Another
        // order of draws would give other data from the same seed, and none of the oracle numbers
        // would hold.
        const double theta = lowest + (highest - lowest) * uniform();
        std::vector<long double> row;
        for (std::size_t i = 0; i < b.size(); ++i) {
            // Just the first item shifts, and just in rows with criterion 3. With a shift of 0.8,
            // item 1 of fixture A has difficulty -0.4 there and -1.2 elsewhere, which the split by
            // criterion should notice.
            const double bi = b[i] + (i == 0 && crit == 3 ? dif : 0.0);
            // This is the Rasch probability of a 1. It is one half when ability and difficulty are
            // equal and rises as the ability passes the difficulty.
            row.push_back(uniform() < 1 / (1 + std::exp(bi - theta)) ? 1.0L : 0.0L);
        }
        row.push_back(crit);
        data.Cases.push_back(row);
    }
    return data;
}

// Each call builds the same 500 rows anew, so a test may change its copy. The seventh variable is
// the criterion, list entry 6.
TRunData FixtureA() { return Simulate(4711u, 500, {-1.2, -0.6, -0.1, 0.3, 0.7, 1.1}, -2.5, 2.5, 0.8); }

std::vector<double> Spread(int k, double from, double to)
{
    std::vector<double> b;
    for (int i = 0; i < k; ++i) b.push_back(from + (to - from) * i / (k - 1));
    return b;
}

// A data set of the given patterns, each repeated count times.
TRunData Patterns(const std::vector<std::pair<std::string, int>>& patterns)
{
    TRunData data;
    // The first pattern sets the number of variables, so the list must not be empty and its
    // patterns need one common length.
    for (std::size_t i = 1; i <= patterns.front().first.size(); ++i) data.Names.push_back("i" + std::to_string(i));
    for (const auto& [pattern, count] : patterns)
        for (int c = 0; c < count; ++c) {
            std::vector<long double> row;
            for (char ch : pattern) row.push_back(ch == '1' ? 1.0L : 0.0L);
            data.Cases.push_back(row);
        }
    return data;
}

// ---- reading the listing ------------------------------------------------------------------------

// The first line at or after from that starts with head.
std::size_t Find(const std::vector<std::string>& lines, const std::string& head, std::size_t from = 0)
{
    // A search from position 0 that matches at 0 is a test for the beginning of the line. Leading
    // blanks are part of the head, and they tell apart lines that share a label.
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(head, 0) == 0) return i;
    // The failure is recorded but the test goes on with an index past the end, so callers that use
    // the index directly check it against the size first.
    ADD_FAILURE() << "no line " << head;
    return lines.size();
}

// The text after head on the first line at or after from that starts with it, trimmed.
std::string After(const std::vector<std::string>& lines, const std::string& head, std::size_t from = 0)
{
    const std::size_t at = Find(lines, head, from);
    return at < lines.size() ? TrimBlanks(lines[at].substr(head.size())) : std::string("<none>");
}

// A printed number agrees with an oracle value to its decimals.
void ExpectPrinted(const std::string& printed, double oracle, int decimals)
{
    // Text that is not a number, such as the "." printed for a value that cannot be had, fails
    // here with the text shown and is not compared as a number.
    const long double value = ParseFloat(printed);
    ASSERT_FALSE(IsMissing(value)) << printed;
    // Half a unit of the last printed decimal is allowed, plus a little for rounding in the
    // arithmetic. With 3 decimals, a printed 6.262 against 6.2618571175 differs by 0.00014 and
    // passes, while 6.263 would not.
    EXPECT_LE(std::fabs(static_cast<double>(value) - oracle), 0.5 * std::pow(10.0, -decimals) + 1e-9)
        << printed << " vs " << oracle;
}

// Plot entries whose code starts with the prefix ("[2", "[30").
std::vector<std::string> EntriesWith(TWindowRig& rig, const std::string& prefix)
{
    // The digit after the bracket is the kind of plot. For the split plots the next two digits are
    // the test number, so "[2" selects all splits and "[201" the plot of test 1.
    std::vector<std::string> entries;
    for (const std::string& entry : PlotEntries(rig))
        if (entry.rfind(prefix, 0) == 0) entries.push_back(entry);
    return entries;
}

struct TSplitOracle {
    const char* Block;  // "       Model tests (" + name + ")"
    // The number counts from 1 in the order in which the splits are run. It also picks the stored
    // group estimates in LrtSnapshots and gives the two digits in the code of the plot entry.
    int TestNo;
    const char* Entry;
    double LR;
    int Df;
    double P;
    double Sigma1[6];
    double Sigma2[6];
};

// oracles/run_modeltests.R, fixture A (seed 4711, 500 x 6): eRm LRtest(RM(X), splitcr = g).
const TSplitOracle SplitOracles[] = {
    {"median split", 1, "[2010] Split by median split", 6.2618571175, 5, 0.2815664898,
     {-1.1325177923, -0.7366612797, -0.1308477423, -0.0376507090, 0.6743893270, 1.3632881962},
     {-1.4626214617, -0.2098544874, -0.0763232902, -0.7694701522, 1.0631133891, 1.4551560024}},
    {"cut-off 2.0", 2, "[2020] Split by cut-off 2.0", 6.1355437624, 5, 0.2932525012,
     {-1.1100443808, -0.7959305977, -0.1880501108, 0.1943904162, 0.5905783944, 1.3090562787},
     {-1.2175810993, -0.5719209703, -0.0933524634, -0.2813579692, 0.8001367597, 1.3640757425}},
    {"crit", 3, "[2030] Split by crit", 17.8134299856, 5, 0.0031895505,
     {-1.5451997389, -0.6823107332, -0.1269056956, 0.0824134454, 0.9188365305, 1.3531661919},
     {-0.4995041582, -0.8270957263, -0.4629976815, -0.2800354508, 0.8922595235, 1.1773734933}},
    {"Random 1", 4, "[2040] Split by Random 1", 7.3896139673, 5, 0.1932388744,
     {-1.1173187968, -0.8356231740, -0.2738119014, -0.1538680690, 0.9934657968, 1.3871561443},
     {-1.1789184419, -0.5946165426, -0.0036412637, -0.0514549289, 0.5081676042, 1.3204635729}},
};
constexpr double WaldMedian = 5.4460321787;  // psychotools: d' (V1 + V2)^-1 d

// The usual order is Put for data, items and precision, then the options of the test, then Run.
// Calling Put first matters for the Martin-Löf lists, which are built from the items checked at
// that moment.
class ModelTests : public TRunTest {
protected:
    void TearDown() override
    {
        // One test switches this global flag on. It is reset here, before the base class clears
        // up, so that the flag does not reach the next test even when an assertion ends the test
        // early.
        LogMcRows = false;
        TRunTest::TearDown();
    }
    // The data set with its first k variables as items and a tight estimation.
    void Put(const TRunData& data, int k, std::int32_t source = 2)
    {
        PutStoreData(Rig(), data, "model.dat", source);
        // Variables behind the first k stay in the store unselected. That is how the criterion of
        // fixture A remains available, and how the same data serve runs with five items.
        CheckFirstItems(Rig(), k);
        // The oracles are compared to three or more decimals and the group estimates to 1e-5, so
        // the estimation has to stop far closer to the solution than that. The high iteration
        // limit keeps it from ending earlier.
        SetText(Rig(), "rprecbox", "0.0000000001");
        SetText(Rig(), "rmaxiterbox", "5000");
    }
    // The Martin-Löf lists as the variable lists fill them (one entry per checked item), with
    // part I and part II checked as given (1 or 2 per entry, 0 for neither, 3 for both).
    void MartinLofLists(const std::vector<int>& parts, bool autosplit = false)
    {
        auto* items = Rig().Controls().As<QListWidget>("usevarlist");
        for (const char* name : {"MLCritList1", "MLCritList2"}) {
            auto* list = Rig().Controls().As<QListWidget>(name);
            list->clear();
            int j = 0;
            for (int v = 0; v < items->count(); ++v) {
                // Unchecked variables get no entry, so j counts checked items and not variables.
                // The parts are matched to the entries by j.
                if (!IsItemChecked(items->item(v))) continue;
                // Items beyond the end of the given parts count as belonging to neither.
                const int part = j < static_cast<int>(parts.size()) ? parts[static_cast<std::size_t>(j)] : 0;
                const bool first = std::string(name) == "MLCritList1";
                // The part number is read as two bits: 1 checks the entry in the first list, 2 in
                // the second, 3 in both and 0 in none.
                AddCheckItem(list, Ss(items->item(v)->text()), (part & (first ? 1 : 2)) != 0);
                ++j;
            }
        }
        SetChecked(Rig(), "opt_mlt", true);
        SetChecked(Rig(), autosplit ? "opt_mlt_auto" : "opt_mlt_list", true);
    }
    // The result is the whole memo, not just the new lines. After a second run without a restart
    // it may hold the first listing too, which matters for searches and counts.
    std::vector<std::string> Run()
    {
        ClickRun(Rig());
        return MemoLines(Rig(), "lst");
    }
};

// ---- likelihood-ratio split tests ----------------------------------------------------------------

class ModelTestsDeveloper : public ModelTests {};

TEST_P(ModelTestsDeveloper, SplitTestsAgreeWithErmAndKeepTheGroupEstimates)
{
    Put(FixtureA(), 6);
    // Entry 6 is the seventh variable, the criterion column behind the six items. The median split
    // is not set here and runs first, so the criterion split becomes test 3, after the cut-off.
    CheckEntries(Rig(), "LRCritList", {6});
    SetChecked(Rig(), "opt_split_cutoff", true);
    // The blanks around the number must not matter: the headings below show the cut-off as 2.
    SetText(Rig(), "opt_cutoffvalue", " 2 ");
    SetChecked(Rig(), "opt_rnd", true);
    SetText(Rig(), "random_count", "1");
    SetChecked(Rig(), "random_use_seed", true);
    // A fixed seed gives the same random halves in every run. Without it there could be no oracle
    // values for the split named Random 1.
    SetText(Rig(), "random_splitseed", "99");
    SetChecked(Rig(), "opt_wald", true);
    const std::vector<std::string> lines = Run();
    ASSERT_TRUE(Rig().Prompts.Messages.empty());

    EXPECT_EQ(After(lines, "       Split by score: median = "), "4");
    EXPECT_EQ(After(lines, "       Split by score: cut-off = "), "2");
    // Of the three codes, 2 and 3 occur 167 times and 1 occurs 166 times. The listing must name 2
    // and 3 as the groups, so the rows with code 1 take no part in this split.
    EXPECT_EQ(After(lines, "       * Code for group 1: "), "2.0 (n=167)");
    EXPECT_EQ(After(lines, "       * Code for group 2: "), "3.0 (n=167)");
    for (const TSplitOracle& o : SplitOracles) {
        SCOPED_TRACE(o.Block);
        // The labels of chi-square, df and p are the same in every block, so each value is
        // searched from the heading of its own block on. A search from the top would find the
        // median split each time.
        const std::size_t block = Find(lines, "       Model tests (" + std::string(o.Block) + ")");
        ExpectPrinted(After(lines, "                  LRT Chi-Square: ", block), o.LR, 3);
        EXPECT_EQ(After(lines, "                              df: ", block), IntText(o.Df));
        ExpectPrinted(After(lines, "                               p: ", block), o.P, 3);
        // eRm stops its optimiser some 1e-6 short of the maximum.
        const TItemSlotTable& kept = AnalysisData.LrtSnapshots[o.TestNo].Tables[0];
        for (int i = 1; i <= 6; ++i) {
            EXPECT_NEAR(static_cast<double>(kept[i][1]), o.Sigma1[i - 1], 1e-5) << i;
            EXPECT_NEAR(static_cast<double>(kept[i][2]), o.Sigma2[i - 1], 1e-5) << i;
        }
    }
    ExpectPrinted(After(lines, "                 Wald Chi-Square: ", Find(lines, "       Model tests (median split)")),
                  WaldMedian, 3);

    std::vector<std::string> expected;
    for (const TSplitOracle& o : SplitOracles) expected.push_back(o.Entry);
    EXPECT_EQ(EntriesWith(Rig(), "[2"), expected);
    EXPECT_TRUE(EntriesWith(Rig(), "[3").empty());
    const std::size_t note = Find(lines, "      Note: 4 likelihood-ratio-tests have been performed.");
    ASSERT_LT(note + 3, lines.size());
    // With 4 tests the level for 0.05 overall is 1 minus the fourth root of 0.95, which is
    // 0.012741. The line stands second in the note, after the one for 0.01.
    EXPECT_EQ(lines[note + 2], "            crit. p for alpha(overall)=0.05:  0.012741");
    EXPECT_NE(After(lines, "   Execution took ").find(" - 0 errors "), std::string::npos);
}

TEST_P(ModelTestsDeveloper, TwoRunsWithOneSeedListAlikeAndABadSeedEndsTheRun)
{
    // Every call starts afresh with the same data and options, so the seed of the splits is the
    // one thing that can make two listings differ.
    const auto runWithSeed = [this](const std::string& seed) {
        Restart();
        Put(Simulate(17u, 200, {-1.0, -0.3, 0.3, 1.0}, -2.0, 2.0, 0.0), 4);
        SetChecked(Rig(), "opt_rnd", true);
        SetText(Rig(), "random_count", "3");
        SetChecked(Rig(), "random_use_seed", true);
        SetText(Rig(), "random_splitseed", seed);
        SetChecked(Rig(), "opt_lrt_adaptive", true);
        std::vector<std::string> lines = Run();
        // The time of the run is the one difference two runs may show.
        for (std::string& line : lines)
            if (line.rfind("   Execution", 0) == 0) line = line.substr(0, 16);
        return lines;
    };
    const std::vector<std::string> first = runWithSeed("20240101");
    EXPECT_EQ(CountLinesWith(first, "Split by Random"), 0);
    EXPECT_EQ(CountLinesWith(first, "       Model tests (Random "), 3);
    EXPECT_EQ(runWithSeed("20240101"), first);
    // A different seed must show in the listing. Otherwise the equality above would also hold if
    // the seed were ignored.
    EXPECT_NE(runWithSeed("20240102"), first);

    // The seed is read when the random splits begin, not at the start of the run. The median split
    // is therefore already listed when the message appears, no random split follows, and the run
    // still closes its listing and shows it.
    const std::vector<std::string> bad = runWithSeed("x");
    EXPECT_EQ(Rig().Prompts.Messages.size(), 1u);
    EXPECT_EQ(CountLinesWith(bad, "       Model tests (median split)"), 1);
    EXPECT_EQ(CountLinesWith(bad, "       Random split 1"), 0);
    EXPECT_EQ(CountLinesWith(bad, "   Execution too"), 1);
    EXPECT_FALSE(Rig().Controls().Widget("lst")->isHidden());
}

TEST_P(ModelTestsDeveloper, ManyRandomSplitsStopTheirEntriesAtTest99AndTheBootstrapAtTest10)
{
    // Each bootstrap writes its sample file into the current folder.
    QTemporaryDir folder;
    // Declared after the temporary folder, so it is destroyed first, while the folder still
    // exists.
    const TCurrentFolder here(folder.path());
    Put(Simulate(5u, 80, {-1.0, 0.0, 1.0}, -2.0, 2.0, 0.0), 3);
    // With the median split off, the numbers of the random splits and the test numbers agree:
    // Random 7 is test 7. The check of the entries below builds on this.
    SetChecked(Rig(), "opt_split_median", false);
    SetChecked(Rig(), "opt_rnd", true);
    SetText(Rig(), "random_count", "120");
    SetChecked(Rig(), "opt_do_boot", true);
    SetText(Rig(), "opt_boot_m", "2");
    const std::vector<std::string> lines = Run();
    EXPECT_TRUE(Rig().Prompts.Messages.empty());
    EXPECT_EQ(CountLinesWith(lines, "       Random split 120"), 1);
    EXPECT_EQ(CountLinesWith(lines, "      Note: 120 likelihood-ratio-tests have been performed."), 1);
    EXPECT_EQ(CountLinesWith(lines, "* NOTE: Tests beyond no. 99 get no entry in the plot list"), 1);
    for (const std::string& entry : EntriesWith(Rig(), "[2")) {
        // The code is a bracket, the kind, two digits of test number, one more digit and the
        // closing bracket at position 5. A test number with three digits would push the bracket on
        // and be caught here.
        ASSERT_EQ(entry[5], ']') << entry;
        // The two digits after the kind are read as a number without the leading zero: "[2070]"
        // gives 7 and must be followed by " Split by Random 7".
        EXPECT_EQ(entry.substr(6), " Split by Random " + IntText(std::stoi(entry.substr(2, 2))));
    }
    const std::vector<std::string> boot = EntriesWith(Rig(), "[3");
    // Without this check the loop below would pass even if no bootstrap had been listed at all.
    EXPECT_FALSE(boot.empty());
    for (const std::string& entry : boot) {
        EXPECT_LE(std::stoi(entry.substr(2, 2)), 10) << entry;
        EXPECT_NE(entry.find(": Bootstrap distribution (2 samples)"), std::string::npos) << entry;
    }
    EXPECT_EQ(CountLinesWith(lines, "   Execution took "), 1);
}

// ---- the model-fit block ------------------------------------------------------------------------

struct TFitOracle {
    // The table holds AIC and its relatives for 2k - 1 parameters, and the values fit together.
    // For A that is 11: AIC is 2 * 1751.8103 + 22 = 3525.62, and CAIC lies 11 above BIC.
    const char* Name;
    std::uint32_t Seed;
    int N;
    int k;
    double CmlLogLik;
    double MmlLogLik;
    double Criteria[4];  // AIC, BIC, CAIC, AICc
    double SatLogLik;
    double ChiSquare;
    int Df;
    double P;
    double AverageP;
};

// oracles/run_modeltests.R: eRm IC(person.parameter(RM(X))), the pattern table of R.
const TFitOracle FitOracles[] = {
    {"A", 4711u, 500, 6, -794.8128024022, -1751.8102670839,
     {3525.6205341678, 3571.9812232504, 3582.9812232504, 3526.1615177743}, -1732.2719882119, 39.0765577439, 52,
     0.9072159904, 0.5576985165},
    {"C", 77u, 1000, 10, -3509.4170761775, -5798.6934247969,
     {11635.3868495939, 11728.6341998945, 11747.6341998945, 11636.1623597980}, -5435.5310080274, 726.3248335391,
     1004, 1.0, 0.5599715263},
};

TEST_P(ModelTests, FitBlockAgreesWithErmAndTheSaturatedModel)
{
    for (const TFitOracle& o : FitOracles) {
        SCOPED_TRACE(o.Name);
        Restart();
        // The row with six items takes the ready fixture, because its data contain a shifted item
        // and a criterion. The seed and sample size in the table are used for the other row.
        const TRunData data = o.k == 6 ? FixtureA() : Simulate(o.Seed, o.N, Spread(o.k, -1.5, 1.5), -2.0, 2.0, 0.0);
        Put(data, o.k);
        SetChecked(Rig(), "opt_rm_fit_sat", true);
        const std::vector<std::string> lines = Run();
        ExpectPrinted(After(lines, "       Log.Lik (cML): "), o.CmlLogLik, 6);
        ExpectPrinted(After(lines, "       Log.Lik (mML): "), o.MmlLogLik, 6);
        const char* const heads[] = {"                 AIC:  ", "                 BIC:  ", "                CAIC:  ",
                                     "                AICc:  "};
        for (int i = 0; i < 4; ++i) ExpectPrinted(After(lines, heads[i]), o.Criteria[i], 2);
        // The value and its parameter count stand on one line, so the text is split at the first
        // blank: the number before it is compared with tolerance, the rest exactly.
        const std::string sat = After(lines, "              log.Lik. sat.Mod.: ");
        ExpectPrinted(sat.substr(0, sat.find(' ')), o.SatLogLik, 2);
        // The saturated model has one probability for each answer pattern, less one because they
        // add up to 1: 63 for six items and 1023 for ten.
        EXPECT_EQ(sat.substr(sat.find(' ')), " (npar=" + FormatInt(4, (1 << o.k) - 1) + ")");
        ExpectPrinted(After(lines, "                     Chi-Square: "), o.ChiSquare, 2);
        // The degrees of freedom are the difference of the parameter counts: 63 - 11 = 52 for A
        // and 1023 - 19 = 1004 for C.
        EXPECT_EQ(After(lines, "                             df: "), IntText(o.Df));
        ExpectPrinted(After(lines, "                              p: "), o.P, 3);
        EXPECT_EQ(After(lines, "                           Sign: "), "-");
        const std::size_t sign = Find(lines, "                           Sign: ");
        // The line with the approximation is printed in edition 0 and must be absent in the other
        // one. Comparing two truth values checks both directions in one statement.
        EXPECT_EQ(lines.at(sign + 1).rfind("       Wilson-Hilferty z-approx: ", 0) == 0, Edition() == 0);
        ExpectPrinted(After(lines, "      Average response probability (geom.mean): "), o.AverageP, 3);
    }
}

// Wide runs: 2^k - 1 parameters of the saturated model no longer fit 32 bits.
TEST_P(ModelTests, SaturatedModelOfManyItemsEndsTheRunNormally)
{
    // At 32 items the pattern count just passes the range of 32 bits, and 40 lies well beyond it.
    for (int k : {32, 40}) {
        SCOPED_TRACE(k);
        Restart();
        Put(Simulate(3u, 150, Spread(k, -1.0, 1.0), -2.0, 2.0, 0.0), k);
        SetChecked(Rig(), "opt_rm_fit_sat", true);
        const std::vector<std::string> lines = Run();
        // The shift is done in 64 bits, as shifting an int by 32 or more is undefined. The value
        // is (2^k - 1) - (2k - 1), which gives 4294967232 for 32 items.
        EXPECT_EQ(After(lines, "                             df: "), IntText((std::int64_t{1} << k) - 2 * k));
        // For so many degrees of freedom the critical value and p are printed as a dot and the
        // significance as a question mark. That is a regular result and not an error, so the error
        // count must stay 0.
        EXPECT_EQ(After(lines, "          crit. Chi-Square (5%): "), ".");
        EXPECT_EQ(After(lines, "                              p: "), ".");
        EXPECT_EQ(After(lines, "                           Sign: "), "?");
        EXPECT_NE(After(lines, "   Execution took ").find(" - 0 errors "), std::string::npos);
    }
}

TEST_P(ModelTests, FitOptionsAddTheirBlocksAndThePersonFitPlot)
{
    Put(FixtureA(), 6);
    SetChecked(Rig(), "opt_annotate", true);
    SetChecked(Rig(), "opt_rm_fit_pfi", true);
    SetChecked(Rig(), "opt_rm_fit_pat", true);
    SetChecked(Rig(), "opt_rm_fit_yen", true);
    SetChecked(Rig(), "opt_rm_fit_wq1", true);
    const std::vector<std::string> lines = Run();
    EXPECT_EQ(CountLinesWith(lines, " > Model Fit Statistics"), 1);
    EXPECT_EQ(CountLinesWith(lines, "      > Person Fit Indices (PFI)"), 1);
    EXPECT_EQ(EntriesWith(Rig(), "[6"), std::vector<std::string>{"[6000] PFI"});
    EXPECT_EQ(CountLinesWith(lines, "   +++ ANNOTATION: Chi-square and mean-square fit indices"), 1);
    EXPECT_EQ(CountLinesWith(lines, "      > Local Item Dependence - Q3 [Yen, 1984]"), 1);
    EXPECT_EQ(CountLinesWith(lines, "        Q1: "), 1);
    // Pattern lines: the responses beside the raw score; no line for the scores 0 and 6.
    const std::size_t table = Find(lines, "      > Response pattern analysis");
    int patterns = 0;
    // The table starts two lines below its heading and ends at the first line without a colon in
    // column 8. The length is tested first so that a short or empty line ends the loop instead of
    // being read past its end.
    for (std::size_t i = table + 2; i < lines.size() && lines[i].size() > 8 && lines[i][8] == ':'; ++i) {
        const std::string& line = lines[i];
        // Each pattern line ends with six answers and a raw score four characters wide, so the
        // answers start ten characters before the end. Counting their ones must give that score.
        const std::string responses = line.substr(line.size() - 10, 6);
        const int r = static_cast<int>(std::count(responses.begin(), responses.end(), '1'));
        EXPECT_EQ(TrimBlanks(line.substr(line.size() - 4)), IntText(r)) << line;
        EXPECT_TRUE(r > 0 && r < 6) << line;
        ++patterns;
    }
    // Six items allow 62 patterns besides all zeros and all ones. The lower bound makes sure that
    // the loop really read a table and did not stop at once.
    EXPECT_GT(patterns, 20);
}

// ---- Martin-Löf ---------------------------------------------------------------------------------

struct TMartinLofOracle {
    const char* Name;
    std::vector<int> Parts;  // empty: autosplit
    int k;
    double ML;
    // The values follow from the sizes of the parts: their product less 1. Parts of 4 and 2 items
    // give 7, 3 and 3 give 8, and 2 and 3 give 5.
    int Df;
    double P;
};

// oracles/run_modeltests.R: eRm MLoef(RM(X), splitcr = parts).
const TMartinLofOracle MartinLofOracles[] = {
    {"A autosplit", {}, 6, 6.8801215964, 7, 0.4414675022},
    {"A lists", {1, 2, 1, 2, 1, 2}, 6, 4.9369778195, 8, 0.7642903219},
    {"A5 lists", {1, 1, 2, 2, 2}, 5, 1.9250825195, 5, 0.8594111786},
};

TEST_P(ModelTests, MartinLofAgreesWithErmAndRestoresTheRunsMatrix)
{
    for (const TMartinLofOracle& o : MartinLofOracles) {
        SCOPED_TRACE(o.Name);
        Restart();
        Put(FixtureA(), o.k);
        // The run without the test provides the matrix to compare with. It holds one test, the
        // median split, so it adds no note on multiple tests to the count at the end.
        Run();
        // The copy is kept on the heap because the matrix has its full fixed size, whatever the
        // number of items.
        const auto matrix = std::make_unique<TDataMatrix>(AnalysisData.Data);
        // For the autosplit every item is checked in part I. The result must still match the split
        // by difficulty, so these marks must have no effect.
        MartinLofLists(o.Parts.empty() ? std::vector<int>(static_cast<std::size_t>(o.k), 1) : o.Parts, o.Parts.empty());
        const std::vector<std::string> lines = Run();
        const std::size_t block = Find(lines, "       Martin-L\u00f6f-Test");
        ExpectPrinted(After(lines, "                      Chi-Square: ", block), o.ML, 3);
        EXPECT_EQ(After(lines, "                              df: ", block), IntText(o.Df));
        ExpectPrinted(After(lines, "                               p: ", block), o.P, 4);
        EXPECT_EQ(AnalysisData.ItemCount, o.k);
        // Each part is estimated as a smaller set of items, which changes the item count and the
        // matrix for a while. All bytes must be back afterwards, including cells that the run does
        // not use, or later steps would work on a part.
        EXPECT_EQ(std::memcmp(matrix.get(), &AnalysisData.Data, sizeof(TDataMatrix)), 0);
        EXPECT_EQ(CountLinesWith(lines, "      Note: 2 likelihood-ratio-tests have been performed."), 1);
    }
}

TEST_P(ModelTests, AutosplitShowsItsPartsInTheLists)
{
    Put(FixtureA(), 6);
    // The marks differ from what the autosplit finds: item 4 is checked in part II here and must
    // move to part I. The test thus shows that the lists are rewritten and not just left standing.
    MartinLofLists({1, 1, 1, 2, 2, 2}, true);
    const std::vector<std::string> lines = Run();
    // Difficulties -1.27, -0.90, -0.25, -0.20, 0.85, 1.39 (the run's CML): items 1 to 4 below zero.
    EXPECT_EQ(After(lines, "       --- Part I: Items"), "1, 2, 3, 4,");
    EXPECT_EQ(After(lines, "       --- Part II: Items"), "5, 6,");
    // The rows count from 0 while the listing numbers the items from 1, so items 5 and 6 are rows
    // 4 and 5.
    const auto checked = [this](const char* name) {
        std::vector<int> rows;
        auto* list = Rig().Controls().As<QListWidget>(name);
        for (int j = 0; j < list->count(); ++j)
            if (IsItemChecked(list->item(j))) rows.push_back(j);
        return rows;
    };
    EXPECT_EQ(checked("MLCritList1"), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(checked("MLCritList2"), (std::vector<int>{4, 5}));
}

// k1 = 2, k2 = 3: rows 0..2 beside part I, the score-0 row of part II, then rows 3..5 beside part
// II's scores 1..3. A part's scores 0 and k_g have no ability of the part's own: the median split
// before the test estimated five items in the same group slots and left its abilities of scores 2
// and 3 there, which the table must not show.
TEST_P(ModelTests, MartinLofScoreTableOfTwoAndThreeItems)
{
    // The printed table must be the same in both rounds. The round with the median split has stale
    // abilities in the group slots, and the round without it shows what the table looks like when
    // there are none.
    for (const bool median : {true, false}) {
        SCOPED_TRACE(median ? "after the median split" : "alone");
        Restart();
        Put(FixtureA(), 5);
        SetChecked(Rig(), "opt_split_median", median);
        MartinLofLists({1, 1, 2, 2, 2});
        const std::vector<std::string> lines = Run();
        EXPECT_EQ(CountLinesWith(lines, "       Model tests (median split)"), median ? 1 : 0);
        const std::size_t at = Find(lines, "       Total                                   Split I/II");
        // Fourteen lines are copied from the heading on, so their presence is checked before the
        // iterators are formed.
        ASSERT_LT(at + 14, lines.size());
        const std::vector<std::string> table(lines.begin() + static_cast<std::ptrdiff_t>(at),
                                             lines.begin() + static_cast<std::ptrdiff_t>(at) + 14);
        // The frequencies are R's tables of the total and part scores of the five items.
        EXPECT_EQ(table, (std::vector<std::string>{
                             "       Total                                   Split I/II                           ",
                             "       -------------------------------------   -------------------------------------",
                             "       Score     abs.    rel.    Ksi    S.E.   Score    abs.    rel.     Ksi    S.E.",
                             "           0      63   0.126       .       .       0     105   0.210       .       .",
                             "           1      93   0.186  -1.506   1.151       1     166   0.332   0.000   1.423",
                             "           2      89   0.178  -0.449   0.955       2     229   0.458       .       .",
                             "           .                                   -------------------------------------",
                             "           .                                       0     152   0.304       .       .",
                             "           3      79   0.158   0.441   0.957       1     131   0.262  -0.726   1.246",
                             "           4     102   0.204   1.507   1.156       2     120   0.240   0.720   1.251",
                             "           5      74   0.148       .       .       3      97   0.194       .       .",
                             "       -------------------------------------   -------------------------------------",
                             "       logLik total:           -618.78907218   logLik split I:    -111.12762812",
                             "                                               logLik split II:   -254.82399347",
                         }));
    }
}

// Items all alike (every pattern of four items equally often): each difficulty is 0, so the
// autosplit puts no item into part I. The test is refused before anything is estimated, with one
// error, and the run goes on; neither part's estimation reports a fault of its own.
TEST_P(ModelTests, AutosplitThatLeavesPartIEmptyIsRefusedWithOneError)
{
    std::vector<std::pair<std::string, int>> patterns;
    // The bits of m are the answers, with the lowest bit as item 1: m = 5 gives "1010". Sixteen
    // patterns of five rows make 80, and every item is solved in 40 of them.
    for (int m = 0; m < 16; ++m) {
        std::string pattern;
        for (int i = 0; i < 4; ++i) pattern += (m >> i & 1) != 0 ? '1' : '0';
        patterns.emplace_back(pattern, 5);
    }
    Put(Patterns(patterns), 4);
    // A run without the test comes first. It supplies the matrix for the comparison at the end.
    Run();
    const auto matrix = std::make_unique<TDataMatrix>(AnalysisData.Data);
    MartinLofLists({1, 1, 1, 1}, true);
    const std::vector<std::string> lines = Run();
    const std::size_t note = Find(lines, "                  difficulty parameter estimates (below vs. above zero)");
    ASSERT_LT(note + 3, lines.size());
    EXPECT_EQ(lines[note + 2],
              "   *** ERROR: Part I of the Martin-L\u00f6f-Test holds no item. The test cannot be performed.");
    // The listing holds both runs: the first one without the test had no error either.
    EXPECT_EQ(CountLinesWith(lines, "*** ERROR"), 1);
    EXPECT_EQ(CountLinesWith(lines, "       --- Part "), 0);
    EXPECT_EQ(CountLinesWith(lines, "       Martin-L\u00f6f-Test"), 0);
    // The search starts at the note on the autosplit because the memo also holds the closing line
    // of the first run, which would otherwise be found first.
    EXPECT_EQ(After(lines, Closing, note), "1 error 0 warnings");
    EXPECT_EQ(AnalysisData.ErrorCount, 1);
    EXPECT_EQ(AnalysisData.ItemCount, 4);
    // A refusal must leave the data as they were, just like a completed test.
    EXPECT_EQ(std::memcmp(matrix.get(), &AnalysisData.Data, sizeof(TDataMatrix)), 0);
}

TEST_P(ModelTests, MartinLofOfALargeSampleWhereTheProductsUnderflow)
{
    Put(Simulate(2024u, 5000, Spread(50, -2.0, 2.0), -3.0, 3.0, 0.0), 50);
    // With the median split off, this run has the Martin-Löf test as its one likelihood-ratio
    // test.
    SetChecked(Rig(), "opt_split_median", false);
    SetChecked(Rig(), "opt_rm_fit_inf", false);
    std::vector<int> parts(50, 1);
    std::fill(parts.begin() + 25, parts.end(), 2);
    MartinLofLists(parts);
    const std::vector<std::string> lines = Run();
    // With 50 items and 5000 rows, products over many small factors can fall below the range of
    // the number type. The test must still print its value and not give up with this message.
    EXPECT_EQ(CountLinesWith(lines, "Chi-Square cannot be computed"), 0);
    const std::size_t block = Find(lines, "       Martin-L\u00f6f-Test");
    ExpectPrinted(After(lines, "                      Chi-Square: ", block), 326.9353031607, 3);
    EXPECT_EQ(After(lines, "                              df: ", block), "624");
    EXPECT_EQ(AnalysisData.ItemCount, 50);
}

struct TListCase {
    const char* Name;
    // The coding is that of MartinLofLists: the 3 puts i2 into both lists, the 0 leaves i4 out of
    // both. The message has to name that item.
    std::vector<int> Parts;
    const char* Message;
};

// Each of the run's items must stand in exactly one part.
const TListCase ListCases[] = {
    {"overlap", {1, 3, 2, 2, 2, 1}, " Item i2 is selected for both groups of the Martin-L\u00f6f-Test."},
    {"gap", {1, 1, 2, 0, 2, 1}, " Item i4 is selected for neither group of the Martin-L\u00f6f-Test."},
};

TEST_P(ModelTests, OverlappingOrIncompleteListsAreRefused)
{
    for (const TListCase& c : ListCases) {
        SCOPED_TRACE(c.Name);
        Restart();
        Put(FixtureA(), 6);
        MartinLofLists(c.Parts);
        Run();
        // The whole list is compared, so exactly one message may appear. The observation count of
        // 0 shows that the run was stopped before it took in any data.
        EXPECT_EQ(Rig().Prompts.Messages, std::vector<std::string>{c.Message});
        EXPECT_EQ(AnalysisData.ObservationCount, 0);
    }
}

// Lists chosen for other items than the run's: the user's groups are no longer to be had, so the
// test says so and is left out, and the run goes on; the autosplit shows its groups in lists of the
// run's items.
TEST_P(ModelTests, ListsChosenForOtherItemsLeaveTheTestOut)
{
    for (const bool autosplit : {false, true}) {
        SCOPED_TRACE(autosplit ? "autosplit" : "by selection");
        Restart();
        Put(FixtureA(), 6);
        MartinLofLists({1, 1, 1, 2, 2, 2}, autosplit);
        // The lists still have six entries while the run has five items. Here the user sees an
        // error in the listing and the other tests go on, unlike the overlap and the gap, which
        // stop the run with a message.
        CheckFirstItems(Rig(), 5);  // i6 no longer an item, and nothing brought the lists in line
        const std::vector<std::string> lines = Run();
        EXPECT_TRUE(Rig().Prompts.Messages.empty());
        EXPECT_EQ(CountLinesWith(lines, "       Split by score: median"), 1);
        auto* list1 = Rig().Controls().As<QListWidget>("MLCritList1");
        auto* list2 = Rig().Controls().As<QListWidget>("MLCritList2");
        if (!autosplit) {
            EXPECT_EQ(CountLinesWith(lines, "   *** ERROR: The groups of the Martin-L\u00f6f-Test were selected for other "
                                            "items than those of this run. The test cannot be performed."),
                      1);
            EXPECT_EQ(CountLinesWith(lines, "       --- Part "), 0);
            EXPECT_EQ(After(lines, Closing), "1 error 0 warnings");
            EXPECT_EQ(list1->count(), 6);  // as the user left them
            continue;
        }
        EXPECT_EQ(CountLinesWith(lines, "*** ERROR"), 0);
        // The text of each part is rebuilt from the check marks in the form of the listing, such
        // as "1, 2, ". The marks in the lists and the printed parts can then be compared directly.
        std::string shown[2];
        for (int j = 0; j < 5; ++j) {
            // The count is asserted before an entry is read, since a list with fewer rows would
            // return a null item.
            ASSERT_EQ(list1->count(), 5);
            ASSERT_EQ(Ss(list1->item(j)->text()), "i" + std::to_string(j + 1));
            const int part = IsItemChecked(list1->item(j)) ? 0 : 1;
            EXPECT_NE(IsItemChecked(list1->item(j)), IsItemChecked(list2->item(j)));
            shown[part] += std::to_string(j + 1) + ", ";
        }
        // After trims the blank behind the last comma, and the rebuilt text still has it, so one
        // blank is added back.
        EXPECT_EQ(After(lines, "       --- Part I: Items") + " ", shown[0]);
        EXPECT_EQ(After(lines, "       --- Part II: Items") + " ", shown[1]);
    }
}

TEST_P(ModelTests, ACheckedVariableTheRunDoesNotTakeShiftsNoItem)
{
    Put(FixtureA(), 6);
    MartinLofLists({1, 2, 1, 2, 1, 2});
    // The value is kept as printed text. The second run below must reproduce it to the last digit,
    // which holds if the same items form the same parts.
    const std::string plain = After(Run(), "                      Chi-Square: ");

    // The same items behind a checked string variable, which the run leaves out: its entry in
    // the lists stands for no item.
    Restart();
    TRunData data = FixtureA();
    data.Names.insert(data.Names.begin(), "name");
    // The extra column goes in front of every row as well, so that names and values stay in step.
    // The six items are now variables 2 to 7.
    for (auto& row : data.Cases) row.insert(row.begin(), 0.0L);
    Put(data, 7);
    // Setting this single flag takes the enabled flag away while the check mark stays. The
    // variable is thus checked but not taken, and it still gets an entry in the lists.
    Rig().Controls().As<QListWidget>("usevarlist")->item(0)->setFlags(Qt::ItemIsUserCheckable);
    // The first value belongs to the entry of the extra variable, and the other six repeat the
    // parts from above. The listing must again name items 1, 3 and 5, counted among the run's
    // items and not among the list entries.
    MartinLofLists({1, 1, 2, 1, 2, 1, 2});
    const std::vector<std::string> lines = Run();
    EXPECT_TRUE(Rig().Prompts.Messages.empty());
    EXPECT_EQ(After(lines, "       --- Part I: Items"), "1, 3, 5,");
    EXPECT_EQ(After(lines, "                      Chi-Square: "), plain);
}

// ---- numbering, gates and the closing steps ----------------------------------------------------

TEST_P(ModelTests, ASkippedMedianKeepsItsNumberAndTwoTestsGetTheNote)
{
    // Most observations have score 1: the median is 1.
    Put(Patterns({{"100000", 60}, {"010000", 50}, {"001000", 40}, {"000100", 30}, {"000010", 20}, {"000001", 10},
                  {"110000", 40}, {"011000", 30}, {"101100", 25}, {"111010", 20}, {"010101", 10}, {"111101", 10},
                  {"000000", 15}}),
        6);
    // The median split fails at score 1 but has already used number 1, so the cut-off split is
    // test 2 with the code 2020. The note counts both.
    SetChecked(Rig(), "opt_split_cutoff", true);
    SetText(Rig(), "opt_cutoffvalue", "1");
    const std::vector<std::string> lines = Run();
    EXPECT_EQ(CountLinesWith(lines, "   *** ERROR: Median too small ( 1)."), 1);
    EXPECT_EQ(EntriesWith(Rig(), "[2"), std::vector<std::string>{"[2020] Split by cut-off 1.0"});
    const std::size_t note = Find(lines, "      Note: 2 likelihood-ratio-tests have been performed.");
    ASSERT_LT(note + 4, lines.size());
    // Six lines from the rule above the note to the rule below it. The levels are 1 minus the
    // square root of 0.99, 0.95 and 0.90, as two tests are counted.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(note) - 1,
                                       lines.begin() + static_cast<std::ptrdiff_t>(note) + 5),
              (std::vector<std::string>{"      " + std::string(52, '-'),
                                        "      Note: 2 likelihood-ratio-tests have been performed.",
                                        "            crit. p for alpha(overall)=0.01:  0.005013",
                                        "            crit. p for alpha(overall)=0.05:  0.025321",
                                        "            crit. p for alpha(overall)=0.10:  0.051317",
                                        "      " + std::string(52, '-')}));
}

struct TMedianCase {
    const char* Name;
    std::vector<std::pair<std::string, int>> Data;
    // Allows the run to move a median that cannot be used to a neighbouring score instead of
    // reporting an error.
    bool Adaptive;
    std::vector<std::string> Lines;  // in this order after the heading
    bool Tested;
};

// In the first set 90 of 123 rows with scores 1 or 2 have score 1, so the median is 1. It moves to
// 2 and back to 1, and the test is then done. In the last set 70 of 95 rows have score 0 or 4,
// which leaves too few for a median.
const TMedianCase MedianCases[] = {
    {"k = 3, median 1, adapted twice",
     {{"100", 40}, {"010", 30}, {"001", 20}, {"110", 15}, {"011", 10}, {"101", 8}, {"111", 4}},
     true,
     {"     * NOTE: Median =  1 adapted to 2.", "     * NOTE: Median =  2 adapted to 1."},
     true},
    {"median 1, not adaptive",
     {{"100", 40}, {"010", 30}, {"001", 20}, {"110", 15}, {"011", 10}, {"101", 8}, {"111", 4}},
     false,
     {"   *** ERROR: Median too small ( 1)."},
     false},
    {"median 3 of 4, not adaptive",
     {{"1110", 40}, {"1101", 30}, {"0111", 20}, {"1100", 15}, {"0011", 10}, {"1111", 8}, {"1000", 4}},
     false,
     {"   *** ERROR: Median too large ( 3)."},
     false},
    {"median 3 of 4, adapted",
     {{"1110", 40}, {"1101", 30}, {"0111", 20}, {"1011", 10}, {"1100", 15}, {"0011", 10}, {"1111", 8}, {"1000", 4}},
     true,
     {"     * NOTE: Median =  3 adapted to 2."},
     true},
    {"half the sample at the extremes",
     {{"0000", 40}, {"1111", 30}, {"1100", 20}, {"0110", 5}},
     false,
     {"   *** ERROR: Median cannot be computed."},
     false},
};

TEST_P(ModelTests, MedianGates)
{
    for (const TMedianCase& c : MedianCases) {
        SCOPED_TRACE(c.Name);
        Restart();
        Put(Patterns(c.Data), static_cast<int>(c.Data.front().first.size()));
        SetChecked(Rig(), "opt_lrt_adaptive", c.Adaptive);
        const std::vector<std::string> lines = Run();
        const std::size_t heading = Find(lines, "       Split by score: median = ");
        // The expected lines start three below the heading. The check makes sure that the range
        // ends inside the listing before it is copied.
        ASSERT_LT(heading + 2 + c.Lines.size(), lines.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(heading) + 3,
                                           lines.begin() + static_cast<std::ptrdiff_t>(heading + 3 + c.Lines.size())),
                  c.Lines);
        EXPECT_EQ(CountLinesWith(lines, "       Model tests (median split)"), c.Tested ? 1 : 0);
        // The median split is test 1 here, so its plot code starts with 201. A split that was
        // refused must leave no entry behind.
        EXPECT_EQ(EntriesWith(Rig(), "[201").size(), c.Tested ? 1u : 0u);
    }
}

TEST_P(ModelTestsDeveloper, TrueScoreSplitNeedsTheSimulatedRowsAndKeepsItsNumber)
{
    Put(FixtureA(), 6);
    SetChecked(Rig(), "opt_split_true", true);
    const std::vector<std::string> lines = Run();
    EXPECT_EQ(CountLinesWith(lines, "   *** ERROR: The true abilities of the last simulation do not belong to the "
                                    "analysed observations: no split by true ksi."),
              1);
    // The refused split still counts as test 2, so the note appears although just the median split
    // was tested.
    EXPECT_EQ(CountLinesWith(lines, "      Note: 2 likelihood-ratio-tests have been performed."), 1);
    EXPECT_NE(After(lines, "   Execution took ").find(" - 1 error "), std::string::npos);
    EXPECT_EQ(EntriesWith(Rig(), "[202").size(), 0u);

    // A simulated set analysed row by row: its true abilities (here the raw score less 3) split it.
    Restart();
    const TRunData data = FixtureA();
    // Source 31 reads the same store as source 2. The true abilities are accepted with this one,
    // while the run above had to refuse them.
    Put(data, 6, 31);
    for (std::size_t v = 0; v < data.Cases.size(); ++v) {
        long double score = 0;
        for (int i = 0; i < 6; ++i) score += data.Cases[v][static_cast<std::size_t>(i)];
        // Row numbers count from 1 and case numbers from 0. Scores are whole numbers, so taking
        // off 3.5 leaves no ability at exactly 0: score 3 gives -0.5 and score 4 gives 0.5.
        AnalysisData.SimTrueAbility[static_cast<std::int64_t>(v) + 1] = score - 3.5L;
    }
    SetChecked(Rig(), "opt_split_true", true);
    const std::vector<std::string> simulated = Run();
    EXPECT_EQ(CountLinesWith(simulated, "       Model tests (true ksi)"), 1);
    EXPECT_EQ(EntriesWith(Rig(), "[202"), std::vector<std::string>{"[2020] Split by true ksi"});
}

TEST_P(ModelTests, ALatentClassSplitWithoutSolutionAddsNoClassPlots)
{
    // Twelve patterns of a single 1 or a single 0: fewer than the 13 parameters of two classes.
    std::vector<std::pair<std::string, int>> patterns;
    // The counts 5 + i and 9 - i add up to 14 for each item, so the set has 84 rows. No row has an
    // extreme score, as each pattern has one or five ones.
    for (int i = 0; i < 6; ++i) {
        std::string one(6, '0');
        std::string zero(6, '1');
        one[static_cast<std::size_t>(i)] = '1';
        zero[static_cast<std::size_t>(i)] = '0';
        patterns.push_back({one, 5 + i});
        patterns.push_back({zero, 9 - i});
    }
    Put(Patterns(patterns), 6);
    SetChecked(Rig(), "opt_split_lca", true);
    // The test enables the option itself, so the split does not depend on whether the window
    // offers it in its current state.
    Rig().Controls().Widget("opt_split_lca")->setEnabled(true);
    const std::vector<std::string> lines = Run();
    EXPECT_EQ(CountLinesWith(lines, "       Split by LCA (2 classes)"), 1);
    // The failure is reported once in the listing and no class plots may be offered, as there are
    // no classes to draw.
    EXPECT_EQ(CountLinesWith(lines, " *** LCA-based LRT failed."), 1);
    EXPECT_TRUE(EntriesWith(Rig(), "[5").empty());

    // With a solution the split is tested and its class plots are listed.
    Restart();
    Put(FixtureA(), 6);
    SetChecked(Rig(), "opt_split_lca", true);
    Rig().Controls().Widget("opt_split_lca")->setEnabled(true);
    const std::vector<std::string> solved = Run();
    EXPECT_EQ(CountLinesWith(solved, "       Model tests (LCA)"), 1);
    EXPECT_EQ(EntriesWith(Rig(), "[5"), (std::vector<std::string>{"[5001] LCA: Item profiles within classes",
                                                                 "[5002] LCA: Ex-post allocation probabilities"}));
    // The class split is test 2 after the median split, and its own two plots stand under a
    // separate leading digit.
    EXPECT_EQ(EntriesWith(Rig(), "[202"), std::vector<std::string>{"[2020] Split by LCA"});
}

TEST_P(ModelTests, LoggedRunsAddGridRowsOfOneItemCount)
{
    LogMcRows = true;
    const TRunData data = FixtureA();
    Put(data, 6);
    Run();
    Run();
    auto* grid = Rig().Controls().As<QTableWidget>("mcgrid");
    // The column comes first here, while the table itself asks for the row first. A cell that was
    // never set has no item and reads as empty text.
    const auto cell = [grid](int col, int row) {
        const QTableWidgetItem* item = grid->item(row, col);
        return item != nullptr ? Ss(item->text()) : std::string();
    };
    // One heading row and one row for each of the two runs. The columns are the sample number, the
    // six items and the log-likelihood.
    ASSERT_EQ(grid->rowCount(), 3);
    ASSERT_EQ(grid->columnCount(), 8);
    EXPECT_EQ(cell(0, 0), "sample");
    EXPECT_EQ(cell(1, 0), "item1");
    EXPECT_EQ(cell(7, 0), "loglik");
    EXPECT_EQ(cell(0, 1), "1");
    EXPECT_EQ(cell(0, 2), "2");
    // The newest row must hold the estimates that are in memory after the last run, in the same
    // width and decimals. Equal data then make the first row match the second.
    EXPECT_EQ(cell(1, 2), FormatExt(AnalysisData.CmlSigma[1][0], 8, 5));
    EXPECT_EQ(cell(7, 2), FormatExt(AnalysisData.CmlLogLikelihood, 16, 8));
    EXPECT_EQ(cell(1, 1), cell(1, 2));

    // A row with five items would not fit under the headings for six. The grid must stay as it is,
    // and the warning goes to the log and not to the listing.
    CheckFirstItems(Rig(), 5);
    Run();
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->columnCount(), 8);
    EXPECT_EQ(CountLinesWith(MemoLines(Rig(), "log"),
                             " ** WARNING: No row added to the Monte Carlo grid: this run has 5 items, the rows logged "
                             "have 6."),
              1);
}

// These tests run in both editions, and where the output differs they ask for the edition. The
// developer suite below runs in edition 0 alone.
INSTANTIATE_TEST_SUITE_P(Editions, ModelTests, ::testing::Values(0, 100));
INSTANTIATE_TEST_SUITE_P(Developer, ModelTestsDeveloper, ::testing::Values(0));

}  // namespace
}  // namespace kv::test
