#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <stdlib.h>
#include <memory>
#include <string>
#include <vector>

#include "kv_random.h"
#include "rasch_fixture.h"
#include "rm_bootstrap.h"
#include "rm_chi2.h"
#include "rm_cml.h"
#include "rm_format.h"
#include "rm_lrt.h"
#include "rm_split.h"

using namespace kv;
using kv::testing::RecordFixture;
using kv::testing::SimulatedRows;

namespace {

namespace fs = std::filesystem;

// A fresh folder of this process's own: fixed names collide when two runs of the suite share /tmp.
fs::path FreshTempFolder(const std::string& stem)
{
    // mkdtemp replaces the six X characters in place, so the string has to be writable, and
    // afterwards it holds the name of the folder that was created.
    std::string pattern = (fs::temp_directory_path() / (stem + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder for " + stem);
    return pattern;
}

// Reads in binary mode so that CR LF arrives unchanged. A file that cannot be opened yields the
// text "(missing)", which makes the caller's comparison fail with a readable value.
std::string ReadFile(const fs::path& path)
{
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "(missing)";
    char buf[4096];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, got);
    std::fclose(f);
    return text;
}

// Cuts at CR LF and drops the separators. Text after the last CR LF is not returned but fails the
// expectation, so a truncated last line is noticed.
std::vector<std::string> FileLines(const fs::path& path)
{
    std::vector<std::string> lines;
    const std::string text = ReadFile(path);
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "every line ends in CR LF";
    return lines;
}

// Splits at runs of blanks, so padding in the columns yields no empty fields: "  a  bc " gives "a"
// and "bc". A title with a blank in it would shift the fields after it.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        const std::size_t end = line.find(' ', start);
        fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        at = end == std::string::npos ? line.size() : end;
    }
    return fields;
}

// ---- the generator's own sequence is the program's ---------------------------------------------

TEST(BootRandom, GivesTheNumbersOfTheProgramsGenerator)
{
    // The seeds include both ends of the 32-bit range, where an error in the wrap-around of the
    // state would show.
    for (const std::uint32_t seed : {0u, 1u, 20241212u, 0xFFFFFFFFu}) {
        TBootRandom own{seed};
        SetRandSeed(seed);
        for (int j = 0; j < 2000; ++j) {
            // Mixing normal and uniform draws checks that the two generators stay in step when the
            // kinds alternate.
            if (j % 3 == 0) {
                ASSERT_EQ(own.Normal(0.5L, 2.0L), RandomNormal(0.5L, 2.0L)) << seed << " draw " << j;
            } else {
                ASSERT_EQ(own.Uniform(), RandomUniform()) << seed << " draw " << j;
            }
            // The state is compared after each draw, which also catches a normal draw that rejects
            // a different number of pairs yet returns the same value.
            ASSERT_EQ(own.Seed, GetRandSeed());
        }
    }
}

// The integer test of the polar method agrees with its floating-point test, also where the sum
// of squares lies within rounding of 1 and at the seeds that give u = -1 and u = 0.
TEST(BootRandom, IntegerPolarTestAgreesWithTheFloatingPointOne)
{
    // Maps a 32-bit state a to u = 2a / 2^32 - 1, so 0 becomes -1 and 0x80000000 becomes 0. The
    // polar method needs 0 < s < 1, because it takes the logarithm of s and divides by it.
    auto floatAccepts = [](std::uint32_t a, std::uint32_t b) {
        const long double u1 = 2 * (static_cast<long double>(a) / 4294967296.0L) - 1;
        const long double u2 = 2 * (static_cast<long double>(b) / 4294967296.0L) - 1;
        const long double s = u1 * u1 + u2 * u2;
        return !(s >= 1 || s == 0);
    };
    std::vector<std::uint32_t> seeds = {0u, 1u, 2u, 3u, 0x80000000u, 0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFFu, 0xFFFFFFFEu};
    // Pairs whose squares sum to about 2^64: one near an end, the other a little off the middle.
    for (std::uint32_t d = 0; d < 70000; d += 7) {
        // An offset d from the middle gives u = d / 2^31. Together with the state 1, whose square
        // is about 1 - 2 / 2^31, the sum reaches 1 near d = 65536, so the range up to 70000
        // crosses the circle.
        seeds.push_back(0x80000000u + d);
        seeds.push_back(0x80000000u - d);
    }
    for (const std::uint32_t a : {0u, 1u, 2u, 3u, 5u, 0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFDu, 0x80000000u, 0x5A827999u,
                                  0xA57D8667u})
        for (const std::uint32_t b : seeds) {
            ASSERT_EQ(PolarAccepts(a, b), floatAccepts(a, b)) << a << " " << b;
            // The pair is also tested in reverse order, as the integer test has to treat both
            // squares alike.
            ASSERT_EQ(PolarAccepts(b, a), floatAccepts(b, a)) << b << " " << a;
        }
    // Near the circle through the diagonal, where both squares are about 2^63.
    for (std::uint32_t a = 0x5A827990u; a < 0x5A8279A0u; ++a)
        for (std::uint32_t b = 0x5A827990u; b < 0x5A8279A0u; ++b) ASSERT_EQ(PolarAccepts(a, b), floatAccepts(a, b));
    // Random pairs.
    TBootRandom r{314u};
    for (int j = 0; j < 200000; ++j) {
        // The comma discards the uniform number and keeps the state it left behind, which is the
        // raw 32-bit value that PolarAccepts takes.
        const std::uint32_t a = (r.Uniform(), r.Seed);
        const std::uint32_t b = (r.Uniform(), r.Seed);
        ASSERT_EQ(PolarAccepts(a, b), floatAccepts(a, b)) << a << " " << b;
    }
}

TEST(BootStamp, FormatsTwoDigitFieldsAndMilliseconds)
{
    const TBootMoment m{2026, 3, 7, 9, 5, 4, 42};
    // The year keeps its last two digits and the other fields are padded, so 2026-03-07 09:05:04
    // becomes 260307090504. With milliseconds three more digits follow, 42 as 042.
    EXPECT_EQ(BootStamp(m, false), "260307090504");
    EXPECT_EQ(BootStamp(m, true), "260307090504042");
    EXPECT_EQ(BootStamp(TBootMoment{1999, 12, 31, 23, 59, 59, 999}, true), "991231235959999");
}

TEST(BootFileTitle, MapsTheTitleToOneSafeNameComponent)
{
    // A dot is replaced only at the start: in "../up" the first dot and the slash become
    // underscores while the second dot stays. Blanks and non-ASCII letters are kept.
    const struct {
        std::string title;
        std::string name;
    } cases[] = {
        {"", "default"},
        {"study 1", "study 1"},
        {"../up", "_._up"},
        {"..", "_."},
        {"a/b\\c", "a_b_c"},
        {"x\ny\tz\r", "x_y_z_"},
        {"c:*?\"<>|", "c_______"},
        {".hidden", "_hidden"},
        {"Prüfung", "Prüfung"},
    };
    for (const auto& c : cases) {
        const std::string name = BootFileTitle(c.title);
        EXPECT_EQ(name, c.name) << c.title;
        // Checked for every case besides the expected name, so that a row added to the table with
        // a careless expectation still cannot let a path separator through.
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_NE(name, "..");
    }
}

// ---- generation --------------------------------------------------------------------------------

// Data simulated from the model, the total sample and both groups of a score split estimated
// and the observed statistic in the record, as RunLRT leaves them for the bootstrap.
class BootData_ : public RecordFixture {
protected:
    MemoryTextPane out;
    TLrtSettings settings{};

    // A random split: a score split of few items leaves items that one group solves always.
    void Prepare(int k, int n, std::uint32_t seed)
    {
        Load(SimulatedRows(k, n, seed));
        d->GammaPrecision = 0.01L;
        // The strict criterion is needed by the tests that compare log-likelihoods to 1e-7 and
        // statistics to 1e-6.
        d->ConvergenceCriterion = 1e-10L;
        d->DoWle = false;
        std::int32_t c1 = 0, c2 = 0, N = 0, it = 0;
        long double x1 = 0, x2 = 0, L = 0;
        // The total sample must be estimated in slot 0 before the rows are split, because the test
        // compares the groups with it.
        SplitForLRT(*d, SplitNone, false, 0.0L, c1, c2, x1, x2);
        ComputeMarginals(*d, 0);
        // The single equals sign is meant: the success flag is stored in the record and tested in
        // the same expression.
        ASSERT_TRUE(d->CmlOk[0] = EstimateCML(*d, 0, 0, false, N, it, L));
        // Seeds again, so that the split depends on the seed alone and not on the draws made
        // before it.
        SetRandSeed(seed);
        SplitForLRT(*d, SplitRandom, false, 0.0L, c1, c2, x1, x2);
        ASSERT_TRUE(RunLRT(*d, 1, 0, false, settings, "Random 1", out)) << lst.Text();
        // Set after the test has run, for the abilities of the normal method. Samples is left to
        // the individual tests.
        settings.Mean = 0;
        settings.Variance = 1;
        settings.H0 = true;
        settings.H1 = true;
    }
};

// One way of generating data together with the hypothesis it follows: h1 false stands for H0, true
// for H1.
struct GenCase {
    TBootMethod method;
    bool h1;
};
const GenCase GenCases[] = {{TBootMethod::Fixed, false}, {TBootMethod::Fixed, true}, {TBootMethod::Free, false},
                            {TBootMethod::Free, true},   {TBootMethod::Normal, false}, {TBootMethod::Normal, true}};

// The tables built once per slot give every data set of the recomputation for each row, bit for
// bit, and Skip passes exactly the numbers that Generate draws.
TEST_F(BootData_, TablesGiveTheSetsOfThePerRowRecomputation)
{
    Prepare(6, 90, 31u);
    const TBootGenerator fast(*d, settings);
    // The third argument selects the recomputation for each row, which serves as the reference for
    // the tables.
    const TBootGenerator slow(*d, settings, true);
    auto work = std::make_unique<TGammaTable>();
    auto a = std::make_unique<TBootSet>();
    auto b = std::make_unique<TBootSet>();
    for (const GenCase& c : GenCases)
        for (const std::uint32_t seed : {5u, 77u, 123456u}) {
            // Three generators start from the same seed, so that equal states afterwards prove
            // that all three paths consumed the same amount of numbers.
            TBootRandom r1{seed}, r2{seed}, r3{seed};
            fast.Generate(c.method, c.h1, r1, *a, *work);
            slow.Generate(c.method, c.h1, r2, *b, *work);
            // Skip is not told the hypothesis, so the numbers consumed may depend on the method
            // but not on whether H0 or H1 is drawn.
            fast.Skip(c.method, r3);
            const std::string what = std::to_string(static_cast<int>(c.method)) + (c.h1 ? " H1 " : " H0 ") + std::to_string(seed);
            EXPECT_EQ(r1.Seed, r2.Seed) << what;
            EXPECT_EQ(r1.Seed, r3.Seed) << what;
            for (int g = 0; g <= 2; ++g) {
                // Compares the full arrays, beyond the 6 items and 90 rows in use. The two sets
                // are reused from case to case, so a remnant in one of them would show here.
                for (int i = 0; i <= 50; ++i) ASSERT_EQ(a->T[g][i], b->T[g][i]) << what << " T " << g << " " << i;
                for (int v = 0; v <= 5000; ++v) ASSERT_EQ(a->X[g][v], b->X[g][v]) << what << " X " << g << " " << v;
            }
        }
}

// The normal-abilities responses decided in double precision or by bounds are those of the 80-bit
// formulas, also where the abilities spread far (answers near 0 and 1, wide margins), lie close
// together or sit where the probabilities come within a few steps of 2^-32 of 0 or 1, where the
// uniform numbers are finest against them.
TEST_F(BootData_, NormalAbilitiesGiveTheAnswersOfTheExtendedFormulas)
{
    Prepare(6, 90, 34u);
    auto work = std::make_unique<TGammaTable>();
    auto a = std::make_unique<TBootSet>();
    auto b = std::make_unique<TBootSet>();
    // Variance 0 gives all rows the same ability. A mean of 21 leaves a probability of about e^-21
    // = 7.6e-10 for the rarer answer, some three steps of 2^-32.
    const struct {
        long double mean;
        long double variance;
    } spreads[] = {{0, 1}, {1.5L, 0.0004L}, {-2, 400}, {0.25L, 1e10L}, {0, 0}, {21, 0.25L}, {-21, 0.25L}, {0.1L, 1e-12L}};
    for (const auto& spread : spreads) {
        settings.Mean = spread.mean;
        settings.Variance = spread.variance;
        // Both generators are rebuilt for each spread, after the settings have been changed.
        const TBootGenerator fast(*d, settings);
        const TBootGenerator exact(*d, settings, true);
        for (const bool h1 : {false, true}) {
            TBootRandom r1{2024u + (h1 ? 1u : 0u)};
            // A copy of the generator gives both paths the same starting state. The two then run
            // on through 25 data sets, so a single difference in consumption would carry over into
            // the later ones.
            TBootRandom r2 = r1;
            for (int rep = 0; rep < 25; ++rep) {
                fast.Generate(TBootMethod::Normal, h1, r1, *a, *work);
                exact.Generate(TBootMethod::Normal, h1, r2, *b, *work);
                ASSERT_EQ(r1.Seed, r2.Seed);
                for (int g = 0; g <= 2; ++g) {
                    for (int i = 1; i <= 6; ++i)
                        ASSERT_EQ(a->T[g][i], b->T[g][i]) << spread.mean << " " << spread.variance << " T " << g << " " << i;
                    for (int v = 1; v <= 90; ++v)
                        ASSERT_EQ(a->X[g][v], b->X[g][v]) << spread.mean << " " << spread.variance << " X " << g << " " << v;
                }
            }
        }
    }
}

// With fixed marginals a generated row may change its pattern but not its score, and it
// contributes to the slot of its own group only.
TEST_F(BootData_, FixedMarginalRowsKeepTheirObservedScoreInTheirGroup)
{
    Prepare(6, 90, 32u);
    const TBootGenerator gen(*d, settings);
    auto work = std::make_unique<TGammaTable>();
    auto set = std::make_unique<TBootSet>();
    for (const bool h1 : {false, true}) {
        TBootRandom random{991u};
        for (int rep = 0; rep < 5; ++rep) {
            gen.Generate(TBootMethod::Fixed, h1, random, *set, *work);
            for (int g = 0; g <= 2; ++g) {
                std::int32_t sumT = 0, sumX = 0;
                for (int i = 1; i <= 6; ++i) sumT += set->T[g][i];
                for (int v = 1; v <= 90; ++v) {
                    sumX += set->X[g][v];
                    // In the slots of the other groups the row has to show 0, which means that no
                    // score is entered twice.
                    const int expected = d->GroupCode[v] == g ? d->RawScore[v][0] : 0;
                    ASSERT_EQ(set->X[g][v], expected) << "row " << v << " slot " << g;
                }
                // Each 1-response is counted once by item in T and once by row in X, so the two
                // sums over a slot must agree.
                EXPECT_EQ(sumT, sumX);
            }
        }
    }
}

// The ability table of the generator holds -15 and +15 for the extreme scores; the record's person
// estimates of those scores stay as the estimation left them.
TEST_F(BootData_, ExtremeAbilitiesStayOutOfTheRecord)
{
    Prepare(5, 80, 33u);
    // Copies taken before the run. They cover all three slots, because a table built for either
    // hypothesis could write back into the record.
    const TItemSlotTable before = d->CmlKsi;
    const TItemSlotTable sigma = d->CmlSigma;
    const TItemSlotTable eps = d->CmlEps;
    settings.Samples = 3;
    TBootResult R{};
    TBootstrapEnvironment env;
    env.Folder = FreshTempFolder("kv_boot_ksi").string();
    BootstrapLRT(*d, 1, settings, d->LrtChiSquare, R, env);
    // Removes the folder before the assertions, since a failing ASSERT would leave the test and
    // the folder would remain.
    fs::remove_all(env.Folder);
    for (int r = 0; r <= 50; ++r)
        for (int g = 0; g <= 2; ++g) {
            ASSERT_EQ(d->CmlKsi[r][g], before[r][g]) << r << " " << g;
            ASSERT_EQ(d->CmlSigma[r][g], sigma[r][g]);
            ASSERT_EQ(d->CmlEps[r][g], eps[r][g]);
        }
    // Confirms that the comparison above had a case to check: score 0 really has no estimate in
    // slot 0.
    EXPECT_EQ(d->CmlKsi[0][0], MissingValue);
}

// Under H0 every row follows the total sample's parameters, under H1 its own group's: with the
// groups' difficulties far apart, the groups' shares of 1-responses show which slot was used.
TEST(BootGenerate, HypothesesDrawFromTheirSlots)
{
    // The record is filled by hand and nothing is estimated, so the parameters of the slots can
    // lie as far apart as the test needs.
    auto d = std::make_unique<TRMData>();
    const int k = 4, n = 400;
    d->ItemCount = k;
    d->ObservationCount = n;
    const long double sigma[3] = {0.0L, -4.0L, 4.0L};  // total, group 1 easy, group 2 hard
    for (int g = 0; g <= 2; ++g) {
        for (int i = 1; i <= k; ++i) {
            // Item 1 stands apart from the others within each slot, in the slot's direction.
            const long double s = sigma[g] + (i == 1 ? sigma[g] : 0.0L);
            d->CmlSigma[i][g] = s;
            d->CmlEps[i][g] = std::exp(-s);
        }
        // With person parameter 0 the chance of a 1-response is 1 / (1 + exp(sigma)), which is
        // about 0.98 for sigma -4 and 0.02 for 4.
        for (int r = 1; r < k; ++r) d->CmlKsi[r][g] = 0.0L;
    }
    for (int v = 1; v <= n; ++v) {
        // Odd rows go to group 2 and even rows to group 1, 200 each. All have score 1, so under
        // fixed marginals a row has exactly one item to place.
        d->GroupCode[v] = v % 2 + 1;
        d->RawScore[v][0] = 1;
    }
    TLrtSettings settings{};
    settings.Mean = 0;
    settings.Variance = 1;
    const TBootGenerator gen(*d, settings);
    auto work = std::make_unique<TGammaTable>();
    auto set = std::make_unique<TBootSet>();
    const struct {
        TBootMethod method;
        bool h1;
        // For fixed marginals under H1, item 1 of group 1 has the weight e^8 = 2981 against 3 *
        // e^4 = 164 for the others, which gives 0.95. In group 2 its share is about 0.006.
        double group1, group2;  // expected share of 1-responses (free, normal) or of item 1 (fixed)
    } cases[] = {
        {TBootMethod::Free, false, 0.5, 0.5},        {TBootMethod::Free, true, 0.98, 0.02},
        {TBootMethod::Normal, false, 0.5, 0.5},      {TBootMethod::Normal, true, 0.97, 0.03},
        {TBootMethod::Fixed, false, 0.25, 0.25},     {TBootMethod::Fixed, true, 0.95, 0.0},
    };
    for (const auto& c : cases) {
        TBootRandom random{17u};
        gen.Generate(c.method, c.h1, random, *set, *work);
        double share[3] = {0, 0, 0};
        for (int g = 1; g <= 2; ++g) {
            if (c.method == TBootMethod::Fixed) {
                // With score 1 in each row, the total of item 1 divided by the 200 rows is the
                // share of rows that placed their response there.
                share[g] = set->T[g][1] / (n / 2.0);
            } else {
                int ones = 0;
                // Starts at item 2, because item 1 has another difficulty. The count is divided by
                // 200 rows times 3 items.
                for (int i = 2; i <= k; ++i) ones += set->T[g][i];
                share[g] = ones / (n / 2.0 * (k - 1));
            }
        }
        const std::string what = std::to_string(static_cast<int>(c.method)) + (c.h1 ? " H1" : " H0");
        EXPECT_NEAR(share[1], c.group1, 0.06) << what;
        EXPECT_NEAR(share[2], c.group2, 0.06) << what;
    }
    // The mean of the normal abilities moves every response.
    settings.Mean = 5;
    // Needs a generator of its own, built after the mean was changed. At ability 5 and difficulty
    // 0 the chance is about 0.993, so more than 380 of the 400 rows should solve item 2.
    const TBootGenerator shifted(*d, settings);
    TBootRandom random{17u};
    shifted.Generate(TBootMethod::Normal, false, random, *set, *work);
    EXPECT_GT(set->T[1][2] + set->T[2][2], 0.95 * n);
}

// Patterns given their score follow the model's conditional probabilities
// prod eps_i^x_i / gamma_r: one row of score r drawn many times, its pattern read from the item
// totals, compared with the enumerated probabilities by a chi-square test.
struct ConditionalCase {
    // Listed from index 0, while the record counts items from 1; the test shifts by one when it
    // copies them.
    std::vector<long double> eps;
    int score;
};

class BootConditional_ : public RecordFixture, public ::testing::WithParamInterface<ConditionalCase> {};

TEST_P(BootConditional_, PatternsGivenTheScoreFollowTheConditionalProbabilities)
{
    const ConditionalCase& c = GetParam();
    const int k = static_cast<int>(c.eps.size());
    // With a single row in group code 0, the item totals of slot 0 are that row's responses. This
    // is what lets the pattern be read back from T.
    d->ItemCount = k;
    d->ObservationCount = 1;
    d->GroupCode[1] = 0;
    d->RawScore[1][0] = c.score;
    for (int i = 1; i <= k; ++i) {
        d->CmlEps[i][0] = c.eps[static_cast<std::size_t>(i - 1)];
        // Sigma and eps describe the same item, so both are set to keep the record consistent.
        d->CmlSigma[i][0] = -std::log(c.eps[static_cast<std::size_t>(i - 1)]);
    }
    TLrtSettings settings{};
    const TBootGenerator gen(*d, settings);
    auto work = std::make_unique<TGammaTable>();
    auto set = std::make_unique<TBootSet>();

    std::map<int, long double> expected;
    long double gamma = 0;
    // Runs through all patterns as bit masks and keeps those with the wanted score. For eps 0.3, 1
    // and 3.5 with score 1, gamma is 4.8 and the probabilities are 0.0625, 0.208 and 0.729.
    for (int pattern = 0; pattern < (1 << k); ++pattern) {
        if (__builtin_popcount(static_cast<unsigned>(pattern)) != c.score) continue;
        long double w = 1;
        for (int i = 0; i < k; ++i)
            if (pattern & (1 << i)) w *= c.eps[static_cast<std::size_t>(i)];
        expected[pattern] = w;
        gamma += w;
    }
    std::map<int, int> seen;
    // Enough for the chi-square approximation: the rarest pattern, at score 2 of four items, is
    // still expected about 72 times.
    const int draws = 6000;
    TBootRandom random{4242u};
    for (int j = 0; j < draws; ++j) {
        gen.Generate(TBootMethod::Fixed, false, random, *set, *work);
        int pattern = 0;
        for (int i = 1; i <= k; ++i) {
            // A value above 1 would mean that an item was given twice to the same row, and the bit
            // mask could not express that.
            ASSERT_LE(set->T[0][i], 1);
            if (set->T[0][i] == 1) pattern |= 1 << (i - 1);
        }
        ASSERT_EQ(set->X[0][1], c.score);
        ++seen[pattern];
    }
    long double chi2 = 0;
    for (const auto& [pattern, w] : expected) {
        const long double e = draws * w / gamma;
        // A pattern that was never drawn is created with count 0 by the map and contributes its
        // full expected count.
        chi2 += (seen[pattern] - e) * (seen[pattern] - e) / e;
    }
    // One less than the number of patterns: three items give 2, four items give 3 for score 1 or 3
    // and 5 for score 2. A case with another value needs its own critical value, or crit.at
    // throws.
    const auto df = static_cast<std::int32_t>(expected.size()) - 1;
    // 0.1% critical values of df = 2, 3, 5.
    const std::map<int, double> crit = {{2, 13.816}, {3, 16.266}, {5, 20.515}};
    EXPECT_LT(static_cast<double>(chi2), crit.at(df)) << "df " << df;
}

INSTANTIATE_TEST_SUITE_P(Scores, BootConditional_,
                         ::testing::Values(ConditionalCase{{0.3L, 1.0L, 3.5L}, 1}, ConditionalCase{{0.3L, 1.0L, 3.5L}, 2},
                                           ConditionalCase{{0.2L, 0.7L, 1.6L, 4.0L}, 1},
                                           ConditionalCase{{0.2L, 0.7L, 1.6L, 4.0L}, 2},
                                           ConditionalCase{{0.2L, 0.7L, 1.6L, 4.0L}, 3}));

// ---- estimation on sufficient statistics ------------------------------------------------------

// The fixed-point CML on the sufficient statistics reaches the log-likelihood of the Newton CML
// estimation (which is checked against eRm and psychotools).
TEST_F(BootData_, LogLikelihoodOfTheTotalsIsThatOfTheCmlEstimation)
{
    for (const auto& [k, n, seed] : {std::tuple{4, 150, 1u}, std::tuple{7, 300, 2u}, std::tuple{12, 400, 3u}}) {
        Prepare(k, n, seed);
        // The item totals start at index 1, whereas the score frequencies start at 0 because a
        // score of 0 is possible.
        TBootCounts s{}, f{};
        for (int i = 1; i <= k; ++i) s[i] = d->ItemTotal[i][0];
        for (int r = 0; r <= k; ++r) f[r] = d->ScoreFrequency[r][0];
        EXPECT_NEAR(static_cast<double>(BootstrapLogL(*d, s, f)), static_cast<double>(d->CmlLogLikelihood), 1e-7)
            << k;
    }
}

TEST_F(BootData_, LogLikelihoodIsMissingWhereNoEstimateExists)
{
    Prepare(5, 100, 4u);
    TBootCounts s{}, f{};
    for (int i = 1; i <= 5; ++i) s[i] = d->ItemTotal[i][0];
    for (int r = 0; r <= 5; ++r) f[r] = d->ScoreFrequency[r][0];
    // The unchanged counts must give a likelihood first; otherwise the missing values below would
    // prove nothing about the changes made.
    ASSERT_NE(BootstrapLogL(*d, s, f), MissingValue);

    // Changes a copy, so that the later cases again start from the valid item totals.
    TBootCounts noOnes = s;
    noOnes[3] = 0;
    EXPECT_EQ(BootstrapLogL(*d, noOnes, f), MissingValue) << "an item without a 1-response";
    TBootCounts onlyZeros{};
    onlyZeros[0] = 100;
    EXPECT_EQ(BootstrapLogL(*d, s, onlyZeros), MissingValue) << "no row with a positive score";
    // Comes last because it alters the record itself, and BootstrapLogL would find no estimate in
    // any case after it.
    d->MaxIterations = 0;
    EXPECT_EQ(BootstrapLogL(*d, s, f), MissingValue) << "no iteration";
}

// The statistic of the observed data's sufficient statistics is the observed statistic, also when
// rows in neither group are left out of the reference.
TEST_F(BootData_, SampleStatisticOfTheObservedTotalsIsTheObservedStatistic)
{
    for (const bool outside : {false, true}) {
        Prepare(6, 400, 8u);
        if (outside) {
            // Takes 80 of the 400 rows out of both groups. The test has to run again afterwards,
            // as LrtChiSquare still belongs to the split with all rows.
            for (int v = 5; v <= 400; v += 5) d->GroupCode[v] = 0;
            ASSERT_TRUE(RunLRT(*d, 1, 0, false, settings, "median split", out));
        }
        ASSERT_NE(d->LrtChiSquare, MissingValue);
        auto set = std::make_unique<TBootSet>();
        for (int v = 1; v <= 400; ++v) {
            // Rows with code 0 are entered in slot 0. They must not affect the statistic, which is
            // compared with that of the 320 remaining rows.
            const int g = d->GroupCode[v];
            set->X[g][v] = d->RawScore[v][0];
            for (int i = 1; i <= 6; ++i) set->T[g][i] += static_cast<int>(d->Data[v][i]);
        }
        EXPECT_NEAR(static_cast<double>(BootstrapSampleLRT(*d, set->T, set->X)), static_cast<double>(d->LrtChiSquare),
                    1e-6)
            << (outside ? "rows outside" : "all rows in groups");
    }
}

// ---- the bootstrap of a test -------------------------------------------------------------------

class Boot_ : public BootData_ {
protected:
    // A folder of its own for each test, so that the files found in it come from the bootstrap
    // runs of that test alone.
    fs::path folder;
    TBootstrapEnvironment env;
    // Counts the clock readings, and messages counts the calls back to the caller's message loop.
    std::int32_t ticks = 0;
    std::int32_t messages = 0;

    void SetUp() override
    {
        BootData_::SetUp();
        folder = FreshTempFolder("kv_boot_" +
                                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        env.Folder = folder.string();
        env.Threads = 1;
        // A clock that advances 7 ms per reading from one fixed moment.
        env.Clock = [this]() {
            TBootMoment m{2026, 12, 12, 17, 30, 0, 0};
            // The first reading is 0 ms and reading number 143 is 1001 ms, which becomes 1 second
            // and 1 millisecond. Minutes are not carried, so the stamps stay valid for 8572
            // readings.
            const std::int32_t ms = 7 * ticks++;
            m.Second = ms / 1000;
            m.Millisecond = ms % 1000;
            return m;
        };
        env.ProcessMessages = [this]() { ++messages; };
        d->Title = "study";
    }
    void TearDown() override { fs::remove_all(folder); }

    std::vector<fs::path> Files() const
    {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
        // A directory is listed in no particular order. Sorted by name, "study_261212173000.dat"
        // comes before the same name with "_2", because the dot precedes the underscore.
        std::sort(files.begin(), files.end());
        return files;
    }

    // Restarts the clock and the generator, so that two calls with the same seed and settings
    // repeat each other down to the time stamps. The observed statistic is the one in the record.
    TBootResult Boot(std::uint32_t seed, std::int32_t testNo = 1)
    {
        ticks = 0;
        SetRandSeed(seed);
        TBootResult R{};
        BootstrapLRT(*d, testNo, settings, d->LrtChiSquare, R, env);
        return R;
    }
};

TEST_F(Boot_, GoldenResultFile)
{
    Prepare(4, 60, 21u);
    settings.Samples = 3;
    settings.Algorithm = 0;
    Boot(777u);
    const auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string(), "study_261212173000.dat");
    auto lines = FileLines(files[0]);
    for (std::size_t j = 1; j < lines.size(); ++j) lines[j].replace(0, 15, "<stamp>");
    const std::vector<std::string> golden = {
#include "bootstrap_golden.inc"
    };
    EXPECT_EQ(lines, golden);
    // The message callback runs once per sample.
    EXPECT_EQ(messages, 3);
}

TEST_F(Boot_, SameSeedGivesTheSameFileAndNeverReplacesAnEarlierOne)
{
    Prepare(5, 80, 22u);
    settings.Samples = 6;
    Boot(2024u);
    const auto first = Files();
    ASSERT_EQ(first.size(), 1u);
    const std::string firstText = ReadFile(first[0]);
    Boot(2024u);  // same clock reading: same base name
    const auto both = Files();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], first[0]);
    EXPECT_EQ(both[1].filename().string(), "study_261212173000_2.dat");
    EXPECT_EQ(ReadFile(both[0]), firstText) << "the earlier file is left as it was";
    EXPECT_EQ(ReadFile(both[1]), firstText);
    Boot(2025u);
    ASSERT_EQ(Files().size(), 3u);
    // Guards against the comparisons above passing merely because the seed has no effect.
    EXPECT_NE(ReadFile(Files()[2]), firstText);
}

// Samples estimated on several threads give the sequential file, proportions, stores and the
// generator's state afterwards, bit for bit.
TEST_F(Boot_, ThreadCountDoesNotChangeAnyResult)
{
    Prepare(5, 90, 23u);
    // Eleven samples do not divide evenly by 2, 3 or 8, so the threads cannot all receive the same
    // amount of work.
    settings.Samples = 11;
    settings.Algorithm = 2;
    struct Outcome {
        std::string file;
        TBootResult R;
        std::vector<long double> h0, h1;
        std::uint32_t seed;
    };
    auto run = [&](std::int32_t threads) {
        env.Threads = threads;
        // Earlier files are removed so that the new one gets the base name again and is the only
        // one to be read.
        for (const auto& f : Files()) fs::remove(f);
        Outcome o;
        o.R = Boot(99u, 3);
        o.seed = GetRandSeed();
        o.file = ReadFile(Files().at(0));
        // Index 0 is included: it holds the number of samples, and the statistics follow from
        // index 1.
        for (int s = 0; s <= 11; ++s) {
            o.h0.push_back(d->BootLrtH0ByTest[3][s]);
            o.h1.push_back(d->BootLrtH1[3][s]);
        }
        return o;
    };
    const Outcome one = run(1);
    EXPECT_EQ(messages, 11);
    for (const std::int32_t threads : {2, 3, 8}) {
        const Outcome many = run(threads);
        EXPECT_EQ(many.file, one.file) << threads;
        EXPECT_EQ(many.seed, one.seed) << threads;
        EXPECT_EQ(many.h0, one.h0) << threads;
        EXPECT_EQ(many.h1, one.h1) << threads;
        for (int row = 0; row <= 4; ++row)
            for (int col = 0; col <= 2; ++col) EXPECT_EQ(many.R[row][col], one.R[row][col]) << threads;
    }
    // Four runs of 11 samples give 44, so the number of callbacks does not depend on the thread
    // count either.
    EXPECT_EQ(messages, 44);
}

// The proportions are the exceeding samples among the valid ones, read back from the file; an
// observed statistic of 0 is exceeded by every valid sample, a huge one by none, a missing one
// gives no proportion.
// A sample that faults (here a group without the person estimate of a score that the free
// marginals need) ends the bootstrap with its run error after the samples before it, whatever the
// thread count; no worker is left behind.
TEST_F(Boot_, FaultOfASampleEndsTheBootstrapOnEveryThreadCount)
{
    Prepare(5, 90, 23u);
    settings.Samples = 40;
    // Looks for the lowest positive score that occurs in group 1. Removing the estimate of an
    // unused score would cause no fault.
    std::int32_t score = 1;
    while (d->ScoreFrequency[score][1] == 0) ++score;
    d->CmlKsi[score][1] = MissingValue;
    for (const std::int32_t threads : {1, 2, 8}) {
        env.Threads = threads;
        for (const auto& f : Files()) fs::remove(f);
        // Starts with a kind that differs from the expected one, so a run without an exception
        // fails the comparison as well.
        RunErrorKind kind = RunErrorKind::Internal;
        try {
            Boot(99u);
            ADD_FAILURE() << "no fault on " << threads << " threads";
        } catch (const ERunError& e) {
            kind = e.Kind();
        }
        EXPECT_EQ(kind, RunErrorKind::InvalidOp) << threads;
        ASSERT_EQ(Files().size(), 1u);
        // The fault already occurs in the first sample, as group 1 is drawn in every one. No
        // sample line may follow, even if other threads had finished theirs.
        EXPECT_EQ(FileLines(Files()[0]).size(), 2u) << threads;  // header and observed line
    }
}

TEST_F(Boot_, ProportionsCountExceedingAmongValidSamples)
{
    Prepare(5, 100, 24u);
    settings.Samples = 8;
    const long double observed = d->LrtChiSquare;
    const struct {
        long double observed;
        const char* what;
    } cases[] = {{observed, "observed"}, {0.0L, "zero"}, {1e6L, "huge"}, {MissingValue, "missing"}};
    for (const auto& c : cases) {
        for (const auto& f : Files()) fs::remove(f);
        ticks = 0;
        // Calls BootstrapLRT directly, since the helper Boot would pass the record's statistic and
        // not the one of the case. The same seed gives all cases the same samples.
        SetRandSeed(55u);
        TBootResult R{};
        BootstrapLRT(*d, 1, settings, c.observed, R, env);
        const auto lines = FileLines(Files().at(0));
        ASSERT_EQ(lines.size(), 10u);
        // The six columns run through method and hypothesis: j = 3 is field 8 of the line, free
        // marginals under H1, and belongs to R[2][2].
        for (int j = 0; j < 6; ++j) {
            // The file shows two decimals: a sample within 0.005 of the observed statistic may
            // count either way.
            int valid = 0, surely = 0, possibly = 0;
            for (std::size_t s = 2; s < lines.size(); ++s) {
                const auto fields = Fields(lines[s]);
                ASSERT_EQ(fields.size(), 11u);
                const long double x = ParseFloat(fields[static_cast<std::size_t>(5 + j)]);
                if (x == MissingValue) continue;
                // Only positive statistics enter the denominator of the proportion; a missing one
                // was skipped before.
                if (x > 0) ++valid;
                if (x > c.observed + 0.005L) ++surely;
                if (x > c.observed - 0.005L) ++possibly;
            }
            const long double p = R[j / 2 + 1][j % 2 + 1];
            if (c.observed == MissingValue || valid == 0) {
                EXPECT_EQ(p, MissingValue) << c.what << " set " << j;
                continue;
            }
            ASSERT_NE(p, MissingValue) << c.what << " set " << j;
            // The proportion times the valid samples must be a whole number. It would not be if
            // the missing samples had been left in the denominator.
            const long double exceeding = std::nearbyint(p * valid);
            EXPECT_NEAR(static_cast<double>(p * valid - exceeding), 0.0, 1e-12) << "a count over the valid samples";
            EXPECT_GE(exceeding, surely) << c.what << " set " << j;
            EXPECT_LE(exceeding, possibly) << c.what << " set " << j;
            if (c.observed == 0.0L) { EXPECT_EQ(p, 1.0L) << c.what << " set " << j; }
            if (c.observed == 1e6L) { EXPECT_EQ(p, 0.0L) << c.what << " set " << j; }
        }
        // Row 4 belongs to the naive bootstrap, which has no result, and row 0 and column 0 are
        // not used. All of them have to hold the missing marker and not 0.
        for (int col = 0; col <= 2; ++col) EXPECT_EQ(R[4][col], MissingValue) << "naive";
        for (int col = 0; col <= 2; ++col) EXPECT_EQ(R[0][col], MissingValue);
        for (int row = 0; row <= 4; ++row) EXPECT_EQ(R[row][0], MissingValue);
    }
}

// A hypothesis switched off gives "." in its three columns of every sample line and a missing
// proportion; it draws no random numbers.
TEST_F(Boot_, HypothesisSwitchedOffShowsMissingColumns)
{
    Prepare(5, 80, 25u);
    settings.Samples = 3;
    // Includes the case with both hypotheses off, in which the lines are still written but the
    // generator's state must stay at the seed.
    const struct {
        bool h0, h1;
    } cases[] = {{true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        for (const auto& f : Files()) fs::remove(f);
        settings.H0 = c.h0;
        settings.H1 = c.h1;
        const TBootResult R = Boot(66u);
        if (!c.h0 && !c.h1) { EXPECT_EQ(GetRandSeed(), 66u) << "nothing drawn"; }
        const auto lines = FileLines(Files().at(0));
        ASSERT_EQ(lines.size(), 5u);
        for (std::size_t s = 2; s < lines.size(); ++s) {
            const auto fields = Fields(lines[s]);
            ASSERT_EQ(fields.size(), 11u);
            for (int j = 0; j < 6; ++j) {
                // Even columns belong to H0 and odd ones to H1, in the order of the header.
                const bool on = j % 2 == 0 ? c.h0 : c.h1;
                const std::string& x = fields[static_cast<std::size_t>(5 + j)];
                if (on) {
                    EXPECT_NE(x, ".") << lines[s];
                } else {
                    EXPECT_EQ(x, ".") << lines[s];
                }
            }
        }
        for (int row = 1; row <= 3; ++row) {
            if (!c.h0) { EXPECT_EQ(R[row][1], MissingValue); }
            if (!c.h1) { EXPECT_EQ(R[row][2], MissingValue); }
            if (c.h0) { EXPECT_NE(R[row][1], MissingValue); }
            if (c.h1) { EXPECT_NE(R[row][2], MissingValue); }
        }
    }
}

// The stores keep the chosen method's distributions per test: a later test leaves the earlier
// test's H0 and H1 distributions alone; BootLrtH0 holds the last test's.
TEST_F(Boot_, StoresKeepEachTestsDistributionsOfTheChosenMethod)
{
    Prepare(5, 80, 26u);
    settings.Samples = 4;
    for (const std::int32_t algorithm : {0, 1, 2}) {
        for (const auto& f : Files()) fs::remove(f);
        settings.Algorithm = algorithm;
        Boot(12u, 1);
        // Sample s stands in line s + 1, after the header and the observed line. Algorithm 2 reads
        // fields 9 and 10, the columns of the normal method.
        const auto lines = FileLines(Files().at(0));
        for (int s = 1; s <= 4; ++s) {
            const auto fields = Fields(lines[static_cast<std::size_t>(s + 1)]);
            const long double h0 = ParseFloat(fields[static_cast<std::size_t>(5 + 2 * algorithm)]);
            const long double h1 = ParseFloat(fields[static_cast<std::size_t>(6 + 2 * algorithm)]);
            // The file is rounded to two decimals, which allows a difference of 0.005; the small
            // excess absorbs the rounding of the comparison itself.
            EXPECT_NEAR(static_cast<double>(d->BootLrtH0ByTest[1][s]), static_cast<double>(h0), 0.005001);
            EXPECT_NEAR(static_cast<double>(d->BootLrtH1[1][s]), static_cast<double>(h1), 0.005001);
            EXPECT_EQ(d->BootLrtH0[s], d->BootLrtH0ByTest[1][s]);
        }
        // Element 0 of a distribution holds the number of samples, not a statistic.
        EXPECT_EQ(d->BootLrtH0ByTest[1][0], 4.0L);
        EXPECT_EQ(d->BootLrtH1[1][0], 4.0L);
        EXPECT_EQ(d->BootLrtH0[0], 4.0L);
    }
    // Copies the first test's values, because the next run must be compared with what was stored
    // before it.
    const std::vector<long double> first(d->BootLrtH0ByTest[1].Std());
    const long double firstH1 = d->BootLrtH1[1][1];
    settings.Samples = 2;
    Boot(13u, 2);
    EXPECT_EQ(d->BootLrtH0ByTest[1].Std(), first);
    EXPECT_EQ(d->BootLrtH1[1][1], firstH1);
    EXPECT_EQ(d->BootLrtH0ByTest[2][0], 2.0L);
    EXPECT_EQ(d->BootLrtH0[1], d->BootLrtH0ByTest[2][1]);
    // The naive bootstrap has no distribution; a test beyond the stores still gets its proportions.
    settings.Algorithm = 3;
    Boot(14u, 2);
    // The run for the same test number replaces the earlier distribution by missing values, so no
    // outdated statistics remain.
    EXPECT_EQ(d->BootLrtH0ByTest[2][1], MissingValue);
    EXPECT_EQ(d->BootLrtH1[2][1], MissingValue);
    const TBootResult R = Boot(15u, 11);
    EXPECT_NE(R[1][1], MissingValue);
}

TEST_F(Boot_, OneSampleWritesHeaderObservedLineAndOneSampleLine)
{
    Prepare(4, 60, 27u);
    settings.Samples = 1;
    d->Title = "";
    const TBootResult R = Boot(3u);
    EXPECT_EQ(d->Title, "default");
    const auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string(), "default_261212173000.dat");
    const auto lines = FileLines(files[0]);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "timestamp nam s n k  fix_chi0 fix_chi1 freechi0 freechi1 normchi0 normchi1");
    const std::string observed = FormatExt(d->LrtChiSquare, 9, 2);
    std::string expected = "261212173000000 default     0     60    4";
    // The observed statistic is repeated in all six columns, each nine characters wide, so that it
    // lines up with the samples below it.
    for (int j = 0; j < 6; ++j) expected += observed;
    EXPECT_EQ(lines[1], expected);
    // The stamp ends in 007, one clock step of 7 ms after the observed line.
    EXPECT_EQ(lines[2].substr(0, 44), "261212173000007 default       1     60    4 ");
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 2; ++col) {
            const long double p = R[row][col];
            // A single sample either exceeds the observed statistic or does not, so no other
            // proportion is possible; it is missing if the sample was not valid.
            EXPECT_TRUE(p == 0.0L || p == 1.0L || p == MissingValue) << row << " " << col;
        }
}

TEST_F(Boot_, UnsafeTitleStaysInsideTheFolder)
{
    Prepare(4, 60, 28u);
    settings.Samples = 1;
    d->Title = "../up/x\ny";
    Boot(3u);
    const auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string(), "_._up_x_y_261212173000.dat");
    const auto lines = FileLines(files[0]);
    ASSERT_EQ(lines.size(), 3u);
    // Only the file name is rewritten. The title column keeps dots and slashes and turns the line
    // break into a blank, as a break would split the line: 9 characters between two blanks, after
    // the 15 of the stamp.
    EXPECT_EQ(lines[1].substr(15, 11), " ../up/x y ");
}

TEST_F(Boot_, WriteFailureIsOneCountedErrorAndTheSamplesGoOn)
{
    Prepare(4, 60, 29u);
    settings.Samples = 3;
    // Neither level of this path exists, so opening the result file fails.
    env.Folder = (folder / "no" / "such").string();
    const std::int32_t errors = d->ErrorCount;
    // The number of lines before the run is also the index of the line that the run adds.
    const std::int32_t listed = lst.LineCount();
    const TBootResult R = Boot(3u);
    EXPECT_EQ(d->ErrorCount, errors + 1);
    ASSERT_EQ(lst.LineCount(), listed + 1);
    // rfind with position 0 tests for a prefix; the rest of the message contains a path that
    // differs from run to run.
    EXPECT_EQ(lst.Line(listed).rfind("       *** ERROR: The bootstrap result file ", 0), 0u) << lst.Line(listed);
    EXPECT_NE(R[1][1], MissingValue);
    EXPECT_EQ(messages, 3);
}

TEST_F(Boot_, RefusedSettingsDrawNothing)
{
    Prepare(4, 60, 30u);
    // A negative variance, a variance that is not a number, and a sample count above the accepted
    // range. The second would slip through a plain test for being less than 0.
    const struct {
        std::int32_t samples;
        long double variance;
    } cases[] = {{3, -0.5L}, {3, std::nanl("")}, {200001, 1.0L}};
    for (const auto& c : cases) {
        settings.Samples = c.samples;
        settings.Variance = c.variance;
        const std::int32_t errors = d->ErrorCount;
        const TBootResult R = Boot(8u);
        // An unchanged state shows that the refusal comes before the first draw, so a later
        // analysis gets the same numbers as without the attempt.
        EXPECT_EQ(GetRandSeed(), 8u);
        EXPECT_EQ(d->ErrorCount, errors + 1);
        EXPECT_TRUE(Files().empty());
        for (int row = 0; row <= 4; ++row)
            for (int col = 0; col <= 2; ++col) EXPECT_EQ(R[row][col], MissingValue);
    }
    EXPECT_EQ(messages, 0);
}

// Under data from the model the H0 statistics follow the chi-square distribution with k - 1
// degrees of freedom roughly: their mean lies near k - 1 and about 5% exceed the critical value.
TEST_F(Boot_, NullStatisticsLookLikeChiSquare)
{
    Prepare(4, 300, 40u);
    settings.Samples = 200;
    settings.H1 = false;
    env.Threads = 0;
    const TBootResult R = Boot(2718u);
    for (int row = 1; row <= 3; ++row) EXPECT_NE(R[row][1], MissingValue);
    const auto lines = FileLines(Files().at(0));
    ASSERT_EQ(lines.size(), 202u);
    // Four items give 3 degrees of freedom, hence the expected mean of 3 further down.
    const long double crit = CritChi2_95(3);
    // Only the H0 columns are examined, since H1 is switched off and its columns are missing.
    for (const int j : {0, 2, 4}) {
        long double sum = 0;
        int above = 0, count = 0;
        for (std::size_t s = 2; s < lines.size(); ++s) {
            const long double x = ParseFloat(Fields(lines[s])[static_cast<std::size_t>(5 + j)]);
            if (x == MissingValue) continue;
            sum += x;
            ++count;
            if (x > crit) ++above;
        }
        ASSERT_GT(count, 190) << j;
        // The mean of 200 such values has a standard error of about 0.17, so 0.6 leaves more than
        // three of them. For the 5% share it is about 0.015 against a tolerance of 0.04.
        EXPECT_NEAR(static_cast<double>(sum / count), 3.0, 0.6) << "set " << j;
        EXPECT_NEAR(static_cast<double>(above) / count, 0.05, 0.04) << "set " << j;
    }
}

// ---- the block of the test ---------------------------------------------------------------------

TEST_F(Boot_, TestListsTheSummaryBlockOrTheFailureNote)
{
    Prepare(4, 60, 41u);
    settings.Samples = 2;
    // RunTestBootstrap takes no environment argument, so the test places its folder and clock in
    // the shared variable.
    BootstrapEnvironment = env;
    out.Clear();
    RunTestBootstrap(*d, 1, settings, false, out);
    EXPECT_EQ(out.Lines(),
              (std::vector<std::string>{"", "            Warning: LRT failed. Bootstrap analysis cannot be performed", ""}));
    EXPECT_TRUE(Files().empty());

    out.Clear();
    SetRandSeed(5u);
    RunTestBootstrap(*d, 1, settings, true, out);
    // Reset before the next ASSERT can leave the test: the callbacks in the environment refer to
    // this fixture and must not outlive it.
    BootstrapEnvironment = TBootstrapEnvironment{};
    ASSERT_EQ(Files().size(), 1u);
    const auto& lines = out.Lines();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "       Bootstrap Analysis - LRT");
    EXPECT_EQ(lines[3], "       -----------------------------------");
    EXPECT_EQ(lines[4], "       Samples:         2 | Alpha | 1-Beta ");
    EXPECT_EQ(lines[5], "       ------------------ | ----- | -----");
    EXPECT_EQ(lines[6].substr(0, 20), "           fix:     ");
    EXPECT_EQ(lines[7].substr(0, 20), "          free:     ");
    EXPECT_EQ(lines[8].substr(0, 20), "          norm:     ");
    // A missing proportion is printed as a dot in a column of the usual width.
    EXPECT_EQ(lines[9], "          naiv:         .|    .");
    EXPECT_EQ(lines[10], "       ---------------------------");
    EXPECT_EQ(lines[6].size(), 31u);

    out.Clear();
    // With no samples requested, the block is left out completely, without even an empty line.
    settings.Samples = 0;
    RunTestBootstrap(*d, 1, settings, true, out);
    EXPECT_EQ(out.LineCount(), 0);
}

// The test itself runs the bootstrap after its model-test block, against its own statistic.
TEST_F(Boot_, LikelihoodRatioTestEndsWithTheBootstrapBlock)
{
    Prepare(5, 120, 42u);
    settings.Samples = 3;
    BootstrapEnvironment = env;
    out.Clear();
    SetRandSeed(9u);
    const bool ok = RunLRT(*d, 2, 0, false, settings, "Random 1", out);
    // The shared environment is restored before the result is checked, so that a failure here does
    // not reach the following tests.
    BootstrapEnvironment = TBootstrapEnvironment{};
    ASSERT_TRUE(ok);
    const auto& lines = out.Lines();
    ASSERT_GE(lines.size(), 11u);
    // The block has 11 lines and its title is the third, which is 9 from the end. Index 12 from
    // the end is then the last line before the block.
    EXPECT_EQ(lines[lines.size() - 9], "       Bootstrap Analysis - LRT");
    EXPECT_EQ(lines[lines.size() - 12], "       -------------------------------------") << "right after the model tests";
    const auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    const auto fileLines = FileLines(files[0]);
    ASSERT_EQ(fileLines.size(), 5u);
    // Field 5 is the first statistic of the observed line, which ties the file to the statistic
    // that this very test computed and not to the one from Prepare.
    EXPECT_EQ(Fields(fileLines[1])[5], FormatExt(d->LrtChiSquare, 0, 2));
    EXPECT_EQ(d->BootLrtH1[2][0], 3.0L);
    EXPECT_EQ(messages, 3);
}

}  // namespace
