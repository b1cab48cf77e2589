/*
 * Compares, character for character, the text that the listing routines write to lst for small
 * latent class solutions whose figures can be worked out by hand. The helpers build the expected
 * lines, with or without annotations, and ExpectLines holds them against a pane. A test takes its
 * run from the fixture, which either fits the two-item table by EM or writes known parameters for
 * the saturated table straight into the run. Patterns must be loaded before the run is made,
 * because its parameter count comes from the record's items, and AllocateExPost must follow the
 * parameters it works from. Tests that list repeatedly empty the pane in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lca_fixture.h"
#include "rm_format.h"

using namespace kv;
using kv::testing::kSaturated;
using kv::testing::LcaFixture;
using kv::testing::TPatternFreq;

namespace {

using TLines = std::vector<std::string>;

// A golden listing in pieces; the pieces marked as annotations appear only with annotations on.
struct TPiece {
    bool annotation;
    // Trailing blanks belong to the expected text, since the comparison is an exact string match.
    TLines lines;
};

// Keeps the pieces in their given order, so one golden list serves both settings: with annotate
// false the marked pieces drop out and the remaining lines close up.
TLines Expected(const std::vector<TPiece>& pieces, bool annotate)
{
    TLines out;
    for (const auto& p : pieces)
        if (annotate || !p.annotation) out.insert(out.end(), p.lines.begin(), p.lines.end());
    return out;
}

void ExpectLines(const MemoryTextPane& pane, const TLines& expected)
{
    const auto& got = pane.Lines();
    // Runs over the shared length only, so a listing that is too short or too long is never
    // indexed past its end. The size check afterwards reports the difference in length.
    for (std::size_t n = 0; n < std::min(got.size(), expected.size()); ++n)
        EXPECT_EQ(got[n], expected[n]) << "line " << n;
    EXPECT_EQ(got.size(), expected.size());
}

// Fills s with blanks on the right up to width. s must not be longer than width: the subtraction
// is unsigned and would wrap to a huge count.
std::string Pad(const std::string& s, std::size_t width) { return s + std::string(width - s.size(), ' '); }

// Two items, one class: figures in oracles/lca_listing.R.
const std::vector<TPatternFreq> kTwoItems = {{"00", 28}, {"10", 22}, {"01", 24}, {"11", 26}};

// R1 and R2 frame the one-class table. Both have 30 characters after the margin: R2 is three
// columns of 8 with two separators of 3.
const std::string R1 = "         ------------------------------";
const std::string R2 = "         -------- | -------- | --------";

// Lines without Pad either fill the 86 columns by themselves or end without trailing blanks, as
// the empty lines and "was made. The larger the better." do. Editing a word in a padded line needs
// no recount, but in an unpadded full line it does.
const TLines kEntropyAnnotation = {
    "",
    "     Annotation: Entropy",
    "     ---------------------------------------------------------------------------------",
    "",
    Pad("     As a result one obtains estimates of class sizes and item probabilities within", 86),
    "     each class. Based upon the individual (observed) response vector, each respondent",
    Pad("     belongs to each class with a certain probability. Usually the maximum of these", 86),
    Pad("     probabilities is chosen to assign an observation to a group (modal decision).", 86),
    Pad("     Entropy is the average allocation probability based on which such an assignment", 86),
    "     was made. The larger the better.",
    std::string(86, ' '),
    "     ---------------------------------------------------------------------------------",
    ""};

// The text block goes through Pad as a whole, so its empty strings turn into lines of 94 blanks,
// while the empty lines before the title and after the closing rule stay truly empty.
TLines InformationAnnotation()
{
    const std::string b(94, ' ');
    // 5 blanks and 89 dashes give 94 characters, the width the text is padded to.
    const std::string rule = "     " + std::string(89, '-');
    TLines t = {"", "", "     Annotation: Goodness of Fit Measures - Information Based Indices:", rule, b};
    const TLines text = {
        "     * AIC (Akaike, 1973): The Akaike Information Criterion uses the logLikelihood obtained",
        "       and the number of parameters estimated to assess model fit. The idea is that a well",
        "       fitting model has a large (log)likelihood. On the other hand, the more parameters",
        "       one uses, the easier a large likelihood will be achieved. Therefore, the AIC takes the",
        "       sum of minus two times the loglikelihood and adds two times the number of estimated",
        "       parameters (AIC=-2lnL + 2p). The smaller the AIC the better the trade-off between",
        "       costs (parameters) and benefits (likelihood).",
        "",
        "     * BIC (Schwarz, 1978): Same idea as AIC, but the sample size is considered too: the",
        "       number of parameters is militated by multiplication with the log of n:",
        "       (BIC = -2lnL + ln(n)*p)",
        "",
        "     * CAIC (Bozdogan, 1987): Same idea, but the number of parameters is further weighted:",
        "       CAIC = -2lnL + ln(n)*p + p.",
        "",
        "     * AICc (Hurvich & Tsai, 1989). Same idea, but multiplied with a further weight:",
        "       AICc = AIC + 2k(k+1)/(n-k-1).",
        "",
        "     The advantage of these information criteria is that any two models can be compared",
        "     when they were applied to the same dataset: the model with the smaller index could",
        "     be preferred. For judging one single model, these indices are not apt, as there is",
        "     no maximum or expected value, therefore we have no frame of reference. Further, if",
        "     two models only differ slightly in their indices, the decision might be questionable.",
        ""};
    // The last entry of text is empty and so supplies the blank line above the closing rule;
    // BlockAnnotation adds that line itself.
    for (const auto& line : text) t.push_back(Pad(line, 94));
    t.insert(t.end(), {rule, "", ""});
    return t;
}

// Frame shared by the power divergence and the residual annotations: 5 + 86 = 91 columns, with a
// blank line of full width on either side of the text. The odds-ratio annotation is written out in
// TwoItemGolden because its lines are not padded and nothing follows its closing rule.
TLines BlockAnnotation(const std::string& title, const TLines& text)
{
    const std::string b(91, ' ');
    const std::string rule = "     " + std::string(86, '-');
    TLines t = {"", "", title, rule, b};
    for (const auto& line : text) t.push_back(Pad(line, 91));
    t.insert(t.end(), {b, rule, "", ""});
    return t;
}

// The figures follow from the 100 observations in kTwoItems. Item 1 is solved by 22 + 26 = 48 and
// item 2 by 24 + 26 = 50, so pattern 00 is expected 100 * 0.52 * 0.50 = 26 times: raw residual 28
// - 26 = 2, standardized 2 / sqrt(26) = 0.39. Pearson X2 is 4/26 + 4/24 + 4/26 + 4/24 = 0.641 with
// 4 - 1 - 2 = 1 degree of freedom. The odds ratio is 28 * 26 / (22 * 24) = 1.38.
std::vector<TPiece> TwoItemGolden()
{
    const std::string r5 = "         ---------------------------------------------";
    const std::string r6 = "         " + std::string(83, '-');
    // The 20 dashes cover two item columns of 10. orRule and itemRule start at different columns
    // but end at the same one, so a third item would lengthen both by 10.
    const std::string orRule = "         -------" + std::string(20, '-');
    const std::string itemRule = "           -----" + std::string(20, '-');
    const std::string annRule = "     " + std::string(86, '-');
    return {
        {false,
         {"", "", "     >>> Final estimates: 1-class(es): 2 iterations; using starting values set 3 out of 5", R1,
          "                  | manifest |  class 1", R2, "             Size |      100 |     1.00", R2,
          "         Item  1  |    0.480 |    0.480        I1", "         Item  2  |    0.500 |    0.500        I2", R1,
          "         ex-post allocation  n      100", "                             %    100.0", R1,
          "         Entropy         Class    1.000", "                         Total    1.000", R1,
          "         log.likelihood:       -138.549", "         no. of parameters:       2.000", R1, "", ""}},
        {true, kEntropyAnnotation},
        {false,
         {"", "     >>> Goodness of Fit", "", "         Information Based Indices", "         -------------------------------",
          "                  Akaike AIC:    281.099", "                 Schwarz BIC:    286.309",
          "               Bozdogan CAIC:    288.309", "         Hurvich & Tsai AICc:    281.223",
          "         -------------------------------", ""}},
        {true, InformationAnnotation()},
        {false,
         {"", "         Power Divergence          Value    df       p", r5,
          "                  Pearson X2:      0.641     1  0.4233", "                    Wilks G2:      0.642     1  0.4231",
          "             Cressie-Read CR:      0.641     1  0.4233", "            Freeman-Tukey FT:      0.642     1  0.4229",
          r5, "", ""}},
        {true,
         BlockAnnotation("     Annotation: Goodness of Fit Measures - Power Divergence Statistics:",
                         {"     These measures gauge the differences between observed and expected pattern",
                          "     frequencies. They result in a test statistic which is approximately chi-square",
                          "     distributed. The advantage is that a model can be immediatly judged, but these",
                          "     measures require large samples: the expected pattern frequencies should not fall",
                          "     beyond five, otherwise the chi-square approximation does not hold and the p-values",
                          "     are misleading."})},
        {false,
         {Pad("         Pattern residuals", 44),
          "         ---------------------------                                      --------------------",
          "         Patt.      Obs.      Exp.  --------------- Residuals ------------                    ",
          "         no.       freq.     freq.      raw     stand.   var.st.    binom.    Pattern         ",
          "         " + std::string(85, '-'),
          "            1        28     26.00      2.00      0.39      0.43      0.46     0 0",
          "            2        22     24.00     -2.00     -0.41     -0.36     -0.47     1 0",
          "            3        24     26.00     -2.00     -0.39     -0.35     -0.46     0 1",
          "            4        26     24.00      2.00      0.41      0.45      0.47     1 1", r6,
          "              Sum of absolute raw residuals:      8.000", "              Sum of squared raw residuals:      16.000",
          r6}},
        {true,
         BlockAnnotation("     Annotation: Goodness of Fit Measures - Deviation Indices",
                         {"     Pattern residuals are based on the differences of observed pattern frequencies o(j)",
                          "     and pattern frequencies expected by the estimated model parameters, e(j).",
                          "     Several ways of weighting these residuals have been proposed:",
                          "      * raw residuals:              o(j)-e(j); no weighting",
                          "      * standardized r.:            o(j)-e(j)/sqrt(e(j)); components of X2-statistic",
                          "      * variance standardized r.:   sqrt(o(j)) + sqrt(o(j)+1 - sqrt(4*e(j)+1)",
                          "      * binomial r.:                (o(j) - e(j)) / sqrt(n*p(j)*(1-p(j)))"})},
        {false,
         {"         Two-way Odds-Ratios", "         -------------------", "", "         OR/S.E.         1         2",
          orRule, "               1         ." + std::string(12, ' ') + "I1  item 1", std::string(25, ' ') + ".", itemRule,
          "               2      1.38         .  I2  item 2", std::string(22, ' ') + "0.55         .", itemRule}},
        {true,
         {"", "", "     Annotation: Goodness of Fit Measures - Lower order statistics", annRule,
          "     Instead of considering the whole k-dimensional table, this kind of GoF-measures ",
          "     focus on the odds-ratios of all pairs of variables. The advantage of this procedure",
          "     is that larger expected frequencies remain, what makes the statistic more stable.",
          "     Of course, higher order contingencies cannot be detected by that means.", annRule}}};
}

struct LcaListing : public LcaFixture {
    // The one-class solution of the two-item table with every figure a run computes.
    std::unique_ptr<TLcaRun> TwoItemRun()
    {
        // A failed ASSERT inside the loading helpers leaves only that helper, not this function,
        // so the lines below still run after a failed load.
        LoadPatterns(kTwoItems);
        auto run = MakeRun(1, 1e-12L);
        // Together with the 3 passed to ListLcaResults this gives "set 3 out of 5" in the heading.
        run->StartSets = 5;
        DrawStartingValues(*run, 3);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(RunEmIterations(*run, 100));
        // Needs the fitted parameters, so it comes after the iterations. Its result is printed as
        // the total entropy, 1.000 here because with one class each observation belongs to it with
        // certainty.
        run->Work->Criteria[0] = AllocateExPost(*run);
        // oracles/lca_listing.R
        run->Work->Criteria[1] = 281.098830L;
        // The four indices are entered by hand, so the listing is tested apart from their
        // calculation. With -2lnL = 277.098830, p = 2 and n = 100: AIC adds 2 * 2, BIC adds 2 *
        // ln(100) = 9.210340, CAIC adds a further 2 to BIC, and AICc adds 12 / 97 = 0.123711 to
        // AIC.
        run->Work->Criteria[2] = 286.309170L;
        run->Work->Criteria[3] = 288.309170L;
        run->Work->Criteria[4] = 281.222541L;
        return run;
    }

    // Three items, two classes at the generating values of the saturated table.
    std::unique_ptr<TLcaRun> SaturatedRun(bool secondClassEqual = false)
    {
        LoadPatterns(kSaturated);
        auto run = MakeRun(2);
        run->StartSets = 1;
        // No iterations are run here; the number merely has to reappear in the printed lines.
        run->Work->Iterations = 17;
        if (secondClassEqual)
            SetParams(*run, {0.5L, 0.5L}, {{0.8L, 0.8L, 0.8L}, {0.8L, 0.8L, 0.8L}});
        else
            SetParams(*run, {0.5L, 0.5L}, {{0.8L, 0.8L, 0.8L}, {0.2L, 0.2L, 0.2L}});
        // Must follow SetParams. For the generating values the mean highest posterior is (520 *
        // 0.984615 + 480 * 0.8) / 1000 = 0.896, listed as 0.90.
        run->Work->Criteria[0] = AllocateExPost(*run);
        return run;
    }
};

TEST_F(LcaListing, ClassesAsColumnsWithEveryBlockAnnotatedOrNot)
{
    for (bool annotate : {true, false}) {
        // Comes before the run is made and before Annotate is set, since it sets the record up
        // again and empties the panes of the previous round.
        Reset();
        auto run = TwoItemRun();
        d->Annotate = annotate;
        run->Options.ShowInformationCriteria = run->Options.ShowPowerDivergence = true;
        run->Options.ShowPatternResiduals = run->Options.ShowOddsRatios = true;
        ListLcaResults(*run, 1, 3);
        SCOPED_TRACE(annotate ? "annotated" : "plain");
        ExpectLines(lst, Expected(TwoItemGolden(), annotate));
        EXPECT_EQ(log.LineCount(), 0);
    }
}

TEST_F(LcaListing, ClassesAsRowsWithoutFitBlocks)
{
    auto run = SaturatedRun();
    d->PrintLabels = true;  // labels belong to layout 1 only
    ListLcaResults(*run, 2, 1);
    // The 24 dashes are three item columns of 8, the 30 cover the allocation and entropy columns.
    // In the table below, row 0 holds the manifest values: 1000 observations, and each item solved
    // by 260 + 3 * 80 = 500 of them, hence 0.500.
    const std::string r3 = "         -----------" + std::string(24, '-') + std::string(30, '-');
    const std::string r4 = "         ---------|-" + std::string(24, '-');
    ExpectLines(lst, {"", "", "     >>> Final estimates: 2-class(es): 17 iterations; using starting values set 1 out of 1", r3,
                      "         cl  p(g) |   item 1  item 2  item 3 |      ex-post |      Entropy",
                      r4 + " |   allocation |             ",
                      "          0  1000 |    0.500   0.500   0.500 |      n     % | Total:  0.90",
                      r4 + " | -------------|-------------",
                      "          1  0.50 |    0.800   0.800   0.800 |   500   50.0 |         0.90",
                      "          2  0.50 |    0.200   0.200   0.200 |   500   50.0 |         0.90", r3, "",
                      "     >>> No Goodness of Fit measure requested.", ""});
}

TEST_F(LcaListing, ClassWithoutObservationsShowsADotForItsEntropy)
{
    struct TCase {
        std::int32_t layout;
        // Index into the pane, counted from 0. It depends on the number of items in layout 1,
        // where each item takes a line above the allocation.
        std::size_t line;
        std::string text;
    };
    const TCase cases[] = {
        {1, 12, "         ex-post allocation  n     1000        0"},
        {1, 13, "                             %    100.0      0.0"},
        {1, 15, "         Entropy         Class    0.500        ."},
        {2, 9, "          2  0.50 |    0.800   0.800   0.800 |     0    0.0 |            ."},
    };
    for (const auto& c : cases) {
        Reset();
        // With two identical classes each posterior is 0.5. The tie goes to class 1, which gets
        // all 1000 observations, so class 2 has nothing to average and shows a dot.
        auto run = SaturatedRun(true);
        ListLcaResults(*run, c.layout, 1);
        // Guards the access below; being fatal, it also ends the remaining cases.
        ASSERT_GT(lst.LineCount(), static_cast<int>(c.line));
        EXPECT_EQ(lst.Line(static_cast<int>(c.line)), c.text) << "layout " << c.layout;
    }
}

TEST_F(LcaListing, NoDegreesOfFreedomGiveNoProbability)
{
    // Eight patterns: 7 parameters leave df = 0, 8 parameters df = -1, 6 parameters df = 1.
    struct TCase {
        std::int32_t params;
        std::string tail;  // df and p of the Pearson line
    };
    const TCase cases[] = {{7, "     0       ."}, {8, "    -1       ."}, {6, "     1  1.0000"}};
    for (const auto& c : cases) {
        Reset();
        auto run = SaturatedRun();
        ASSERT_TRUE(RunEmIterations(*run, 1));
        // Set after the iteration, so the cases differ in degrees of freedom and not in fit. The
        // table matches the parameters exactly, so the statistic is zero and the case with 8 - 1 -
        // 6 = 1 degree of freedom expects a probability of 1.0000.
        run->ParamCount = c.params;
        run->Options.ShowPowerDivergence = true;
        ListLcaResults(*run, 1, 1);
        const auto& lines = lst.Lines();
        // Searches by label, so the case does not depend on how many lines come before the fit
        // block.
        const auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("                  Pearson X2: ", 0) == 0;
        });
        ASSERT_NE(at, lines.end());
        // The last 14 characters are the degrees of freedom in 6 columns and the probability in 8.
        EXPECT_EQ(at->substr(at->size() - 14), c.tail) << c.params << " parameters";
    }
}

TEST_F(LcaListing, LayoutZeroStopsAfterTheEmptyLinesAndUnknownLayoutsAreLogged)
{
    auto run = SaturatedRun();
    // Requests a fit block, so that layout 0 is seen to stop before it and layout 7 to go on to
    // it.
    run->Options.ShowOddsRatios = true;
    ListLcaResults(*run, 0, 1);
    ExpectLines(lst, {"", ""});
    EXPECT_EQ(log.LineCount(), 0);

    lst.Clear();
    ListLcaResults(*run, 7, 1);
    ExpectLines(log, {"   *** ERROR: Unknown printing option: 7"});
    // The message goes to log, but the record's error count does not change.
    EXPECT_EQ(d->ErrorCount, 0);
    ASSERT_GE(lst.LineCount(), 6);
    // No table: the two empty lines, step 3's empty line and the fit header follow at once.
    EXPECT_EQ(lst.Line(2), "");
    EXPECT_EQ(lst.Line(4), "     >>> Goodness of Fit");
    EXPECT_EQ(lst.Line(6), "         Two-way Odds-Ratios");
}

TEST_F(LcaListing, StartingSetLineAndAllocationTable)
{
    auto run = SaturatedRun();
    run->StartSeed[4] = 123456;
    run->StartLogLik[4] = -1912.828046L;
    ListStartingSet(*run, 4);
    // A missing log-likelihood prints as a dot. Set 0 was given no seed and shows 0, while the
    // parameters and the 17 iterations come from the run itself and are the same in both lines.
    run->StartLogLik[0] = MissingValue;
    ListStartingSet(*run, 0);
    ExpectLines(lst, {"         starting set   4  logLik      -1912.8280  p(g)  0.50 0.50   p(i|g)  CL1:  0.800 0.800 0.800 "
                      "CL2:  0.200 0.200 0.200     123456     17 (seed/iterations)",
                      "         starting set   0  logLik               .  p(g)  0.50 0.50   p(i|g)  CL1:  0.800 0.800 0.800 "
                      "CL2:  0.200 0.200 0.200          0     17 (seed/iterations)"});

    lst.Clear();
    ListPatternAllocation(*run);
    // Three heading lines and one line per observation, so observation n stands at index 3 + n -
    // 1.
    ASSERT_EQ(lst.LineCount(), 3 + 1000);
    EXPECT_EQ(lst.Line(0), "");
    EXPECT_EQ(lst.Line(1), "          Obs.   p(1|[x])  p(2|[x]) ex-post      pmax  response vector [x]");
    EXPECT_EQ(lst.Line(2), "         -----  --------- --------- -------  --------  -------------------");
    // Observation 1 answers 000, observation 261 answers 100 (oracles/lca_listing.R posteriors).
    EXPECT_EQ(lst.Line(3), "            1:   0.015385  0.984615       2  0.984615  [000]");
    // The first 260 observations are 000, so 261 is the first with 100. Class 1 has 0.8 * 0.2 *
    // 0.2 = 0.032 and class 2 has 0.2 * 0.8 * 0.8 = 0.128; with equal sizes the posteriors are 0.2
    // and 0.8, and the modal class is 2.
    EXPECT_EQ(lst.Line(3 + 260), "          261:   0.200000  0.800000       2  0.800000  [100]");
    EXPECT_EQ(lst.Line(3 + 999), "         1000:   0.984615  0.015385       1  0.984615  [111]");
}

}  // namespace
