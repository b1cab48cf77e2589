/*
 * Turns the results of a latent class run into fixed-width text for the run's listing.
 * ListLcaResults collects a table of estimates and the requested fit blocks in one vector of
 * lines, then appends them together; the starting-set and per-observation listings go out through
 * their own functions. The estimates are read from Run.Work, so it must already hold the solution
 * to be printed. Arrays are used from index 1, and slot 0 carries a summary: the class size in
 * Param[g][0], the overall sum in PmaxSum[0], the observed frequency in Patterns[j][0].
 */
#include <memory>
#include <string>
#include <vector>

#include "rm_chi2.h"
#include "rm_format.h"
#include "rm_lca.h"
#include "rm_odds.h"

namespace kv {

namespace {

using TLines = std::vector<std::string>;

// Text already at or beyond the width comes back whole, never cut. The size test also keeps the
// unsigned subtraction from wrapping round to a huge blank count. "abc" with width 5 gains two
// blanks.
std::string PadRight(const std::string& s, std::size_t width)
{
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// The total width is the sum of both arguments: Rule(5, 86) is 91 characters long.
std::string Rule(std::int32_t blanks, std::int32_t dashes) { return RepeatChar(' ', blanks) + RepeatChar('-', dashes); }

// Appends to what out already holds. A line longer than width sticks out on the right, because
// PadRight does not shorten it.
void AddPaddedLines(TLines& out, const TLines& text, std::size_t width)
{
    for (const auto& line : text) out.push_back(PadRight(line, width));
}

// An annotation of a goodness-of-fit block: its title over a rule, the text padded to the width
// of the rule between blank lines of that width.
void AddBlockAnnotation(TLines& out, const std::string& title, const TLines& text, std::int32_t width = 91)
{
    const std::string blank = RepeatChar(' ', width);
    // The five leading blanks count towards the width, so the default 91 leaves 86 dashes and the
    // rule ends in the same column as the blank lines. The width must therefore be at least 5.
    const std::string rule = Rule(5, width - 5);
    out.insert(out.end(), {"", "", title, rule, blank});
    AddPaddedLines(out, text, static_cast<std::size_t>(width));
    out.insert(out.end(), {blank, rule, "", ""});
}

// 100 n_g formed as an integer, then divided.
long double Percent(std::int32_t count, std::int32_t total)
{
    // The product is taken in 32 bits, and 100 * count leaves that range once count passes
    // 21,474,836. The total is a divisor and must not be zero. One case out of 3 gives 33.33...,
    // printed by the callers with one decimal.
    return static_cast<long double>(MulInt32(100, count)) / static_cast<long double>(total);
}

// Prints one column per class and one row per item. The fixed left part of each table row is 30
// characters and each class adds 9, so the rules, the heading and the number formats must change
// together or the columns drift apart.
void AddLayoutColumns(TLcaRun& Run, TLines& out, const std::string& title)
{
    const TRMData& d = Run.Data;
    const TLcaParameterSet& s = *Run.Work;
    const std::int32_t G = Run.Classes, k = d.ItemCount, N = d.ObservationCount;
    std::string r1 = "         ---------------------", r2 = "         -------- | -------- |";
    std::string head = "                  | manifest |", size = "             Size | " + FormatInt(8, N) + " |";
    for (std::int32_t g = 1; g <= G; ++g) {
        r1 += "---------";
        r2 += " --------";
        head += "  class" + FormatInt(2, g);
        // FormatInt takes the width first, while FormatExt takes the value first, then width and
        // decimals. Swapping them still compiles in many places. The manifest column of this row
        // shows the number of observations, the class columns the estimated class sizes.
        size += FormatExt(s.Param[g][0], 9, 2);
    }
    out.insert(out.end(), {"     " + title, r1, head, r2, size, r2});
    for (std::int32_t i = 1; i <= k; ++i) {
        // Slot 0 of ItemProportion is the observed proportion in the whole sample, set beside the
        // class-specific probabilities Param[g][i] for comparison.
        std::string line = "         Item " + FormatInt(2, i) + "  | " + FormatExt(d.ItemProportion[i][0], 8, 3) + " |";
        for (std::int32_t g = 1; g <= G; ++g) line += FormatExt(s.Param[g][i], 9, 3);
        line += PadLeft(d.ItemNames[i], 10);
        // Labels come last on the line because their length varies; nothing aligned may follow
        // them.
        if (d.PrintLabels) line += "   " + d.ItemLabels[i];
        out.push_back(line);
    }
    std::string n = "         ex-post allocation  n", pct = "                             %";
    std::string entropy = "         Entropy         Class";
    for (std::int32_t g = 1; g <= G; ++g) {
        const std::int32_t ng = Run.ClassCount[g];
        n += FormatInt(9, ng);
        pct += FormatExt(Percent(ng, N), 9, 1);
        // Mean of the summed allocation probabilities over the cases assigned to the class: a sum
        // of 45 over 50 cases prints 0.900. A class that received no case would divide by zero, so
        // it shows a dot, right-aligned in the same 9 characters.
        entropy += ng == 0 ? "        ." : FormatExt(Run.PmaxSum[g] / ng, 9, 3);
    }
    // The total divides the overall sum in slot 0 by all observations, so it weights classes by
    // their allocated cases and is not the plain mean of the class values above it.
    out.insert(out.end(), {r1, n, pct, r1, entropy,
                           "                         Total" + FormatExt(Run.PmaxSum[0] / N, 9, 3), r1,
                           "         log.likelihood:     " + FormatExt(s.Criteria[0], 10, 3),
                           "         no. of parameters:  " + FormatExt(Run.ParamCount, 10, 3), r1, ""});
}

// The transposed form of AddLayoutColumns: one row per class, one 8-character column per item,
// between a left part of 20 characters and a right part of 30. It prints neither the
// log-likelihood nor the number of parameters, which the column layout does.
void AddLayoutRows(TLcaRun& Run, TLines& out, const std::string& title)
{
    const TRMData& d = Run.Data;
    const TLcaParameterSet& s = *Run.Work;
    const std::int32_t G = Run.Classes, k = d.ItemCount, N = d.ObservationCount;
    std::string r3 = "         -----------", r4 = "         ---------|-";
    std::string head = "         cl  p(g) | ";
    // The whole sample appears as a row numbered 0, with the observation count standing where the
    // class rows show their size p(g).
    std::string manifest = "          0 " + FormatInt(5, N) + " | ";
    for (std::int32_t i = 1; i <= k; ++i) {
        r3 += "--------";
        r4 += "--------";
        head += PadLeft("item " + IntText(i), 8);
        manifest += FormatExt(d.ItemProportion[i][0], 8, 3);
    }
    r3 += "------------------------------";
    out.insert(out.end(), {"     " + title, r3, head + " |      ex-post |      Entropy", r4 + " |   allocation |             ",
                           manifest + " |      n     % | Total:" + FormatExt(Run.PmaxSum[0] / N, 6, 2),
                           r4 + " | -------------|-------------"});
    for (std::int32_t g = 1; g <= G; ++g) {
        const std::int32_t ng = Run.ClassCount[g];
        std::string line = "         " + FormatInt(2, g) + FormatExt(s.Param[g][0], 6, 2) + " | ";
        for (std::int32_t i = 1; i <= k; ++i) line += FormatExt(s.Param[g][i], 8, 3);
        line += " |" + FormatInt(6, ng) + FormatExt(Percent(ng, N), 7, 1) + " | ";
        // Same mean and same guard for an empty class as in the column layout, but 12 characters
        // wide with two decimals; the dot string has to keep that width.
        line += ng == 0 ? "           ." : FormatExt(Run.PmaxSum[g] / ng, 12, 2);
        out.push_back(line);
    }
    out.push_back(r3);
}

void AddEntropyAnnotation(TLines& out)
{
    // Five blanks and 81 dashes make 86, the width used for padding below. This block is narrower
    // than the default of AddBlockAnnotation, so it is put together by hand.
    const std::string rule = Rule(5, 81);
    out.insert(out.end(), {"", "     Annotation: Entropy", rule, ""});
    out.push_back(PadRight("     As a result one obtains estimates of class sizes and item probabilities within", 86));
    // Already 86 characters long, so it needs no padding.
    out.push_back("     each class. Based upon the individual (observed) response vector, each respondent");
    out.push_back(PadRight("     belongs to each class with a certain probability. Usually the maximum of these", 86));
    out.push_back(PadRight("     probabilities is chosen to assign an observation to a group (modal decision).", 86));
    out.push_back(PadRight("     Entropy is the average allocation probability based on which such an assignment", 86));
    out.insert(out.end(), {"     was made. The larger the better.", std::string(86, ' '), rule, ""});
}

// Only prints values already stored in Criteria: slot 0 is the log-likelihood shown by the column
// layout, slots 1 to 4 are AIC, BIC, CAIC and AICc. A change in that order has to be repeated
// here, as the labels are fixed text.
void AddInformationCriteria(TLcaRun& Run, TLines& out)
{
    const TLcaParameterSet& s = *Run.Work;
    const std::string rule = "         -------------------------------";
    out.insert(out.end(), {"         Information Based Indices", rule,
                           "                  Akaike AIC: " + FormatExt(s.Criteria[1], 10, 3),
                           "                 Schwarz BIC: " + FormatExt(s.Criteria[2], 10, 3),
                           "               Bozdogan CAIC: " + FormatExt(s.Criteria[3], 10, 3),
                           "         Hurvich & Tsai AICc: " + FormatExt(s.Criteria[4], 10, 3), rule, ""});
    if (!Run.Data.Annotate) return;
    // Uses width 94 instead of the default 91 because the longest text line has 93 characters and
    // would otherwise run past the rule.
    AddBlockAnnotation(out, "     Annotation: Goodness of Fit Measures - Information Based Indices:",
        {"     * AIC (Akaike, 1973): The Akaike Information Criterion uses the logLikelihood obtained",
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
         "     two models only differ slightly in their indices, the decision might be questionable."},
        94);
}

void AddPowerDivergence(TLcaRun& Run, TLines& out)
{
    const TLcaParameterSet& s = *Run.Work;
    // Degrees of freedom are patterns minus estimated parameters minus 1: 16 patterns and 9
    // parameters leave 6. With 10 parameters or fewer patterns the result can shrink to zero or
    // below; it is still printed, but the p column then gets MissingValue.
    const std::int32_t df = SubInt32(SubInt32(ToInt32(Run.Data.PatternCount), Run.ParamCount), 1);
    const std::string r5 = "         ---------------------------------------------";
    out.insert(out.end(), {"", "         Power Divergence          Value    df       p", r5});
    // The order must match FitStatistics[0] to [3], since the loop pairs label and value by index
    // alone. Each label is 30 characters, which lines up the value, df and p columns under the
    // heading.
    const char* labels[] = {"                  Pearson X2: ", "                    Wilks G2: ",
                            "             Cressie-Read CR: ", "            Freeman-Tukey FT: "};
    for (std::int32_t n = 0; n < 4; ++n) {
        const long double value = s.FitStatistics[n];
        // Without degrees of freedom there is no distribution to take a probability from.
        const long double p = df > 0 ? Chi2UpperTailSeries(df, value) : MissingValue;
        out.push_back(labels[n] + FormatExt(value, 10, 3) + FormatInt(6, df) + FormatExt(p, 8, 4));
    }
    out.insert(out.end(), {r5, "", ""});
    if (!Run.Data.Annotate) return;
    AddBlockAnnotation(out, "     Annotation: Goodness of Fit Measures - Power Divergence Statistics:",
                   {"     These measures gauge the differences between observed and expected pattern",
                    "     frequencies. They result in a test statistic which is approximately chi-square",
                    "     distributed. The advantage is that a model can be immediatly judged, but these",
                    "     measures require large samples: the expected pattern frequencies should not fall",
                    "     beyond five, otherwise the chi-square approximation does not hold and the p-values",
                    "     are misleading."});
}

// Lists one row per distinct response pattern with its observed and expected frequency, four
// residuals and the item codes. Nothing is calculated here; ExpectedFreq, Residuals and
// FitStatistics must be filled beforehand for the same patterns.
void AddPatternResiduals(TLcaRun& Run, TLines& out)
{
    const TRMData& d = Run.Data;
    const TLcaParameterSet& s = *Run.Work;
    const std::string r6 = Rule(9, 83);
    out.insert(out.end(),
               {PadRight("         Pattern residuals", 44),
                "         ---------------------------                                      --------------------",
                "         Patt.      Obs.      Exp.  --------------- Residuals ------------                    ",
                "         no.       freq.     freq.      raw     stand.   var.st.    binom.    Pattern         ",
                Rule(9, 85)});
    // The counter is 64 bits wide to match the pattern count, which AddPowerDivergence has to
    // narrow explicitly for its 32-bit arithmetic.
    for (std::int64_t j = 1; j <= d.PatternCount; ++j) {
        std::string line = "        " + FormatInt(5, j) + FormatInt(10, d.Patterns[j][0]) + FormatExt(s.ExpectedFreq[j], 10, 2);
        // The first index selects the kind of residual and must follow the heading: raw,
        // standardized, variance standardized, binomial.
        for (std::int32_t r = 0; r <= 3; ++r) line += FormatExt(s.Residuals[r][j], 10, 2);
        line += "    ";
        for (std::int32_t i = 1; i <= d.ItemCount; ++i) line += FormatInt(2, d.Patterns[j][i]);
        out.push_back(line);
    }
    // Slots 5 and 6 belong to this block, while slots 0 to 3 are the test statistics printed by
    // AddPowerDivergence.
    out.insert(out.end(), {r6, "              Sum of absolute raw residuals: " + FormatExt(s.FitStatistics[5], 10, 3),
                           "              Sum of squared raw residuals:  " + FormatExt(s.FitStatistics[6], 10, 3), r6});
    if (!d.Annotate) return;
    AddBlockAnnotation(out, "     Annotation: Goodness of Fit Measures - Deviation Indices",
                   {"     Pattern residuals are based on the differences of observed pattern frequencies o(j)",
                    "     and pattern frequencies expected by the estimated model parameters, e(j).",
                    "     Several ways of weighting these residuals have been proposed:",
                    "      * raw residuals:              o(j)-e(j); no weighting",
                    "      * standardized r.:            o(j)-e(j)/sqrt(e(j)); components of X2-statistic",
                    "      * variance standardized r.:   sqrt(o(j)) + sqrt(o(j)+1 - sqrt(4*e(j)+1)",
                    "      * binomial r.:                (o(j) - e(j)) / sqrt(n*p(j)*(1-p(j)))"});
}

void AddOddsRatios(TLcaRun& Run, TLines& out)
{
    const TRMData& d = Run.Data;
    const std::int32_t k = d.ItemCount;
    // The table has 50 by 50 cells, 2500 in all, and is held on the heap rather than the stack.
    // Its indices run from 1 to 50, so ItemCount must not exceed 50.
    auto cells = std::make_unique<CheckedArray<CheckedArray<TOddsRatio, 1, 50>, 1, 50>>();
    auto& table = *cells;
    // Clearing comes first because the next loop fills only cells with i < j. The diagonal is
    // printed later without ever being computed, so it shows what ClearOddsRatio leaves there.
    for (auto& row : table)
        for (auto& cell : row) ClearOddsRatio(cell);
    // Each pair is computed once, with the smaller item number as the row: 4 items need 6 calls.
    for (std::int32_t i = 1; i <= k; ++i)
        for (std::int32_t j = i + 1; j <= k; ++j) OddsRatioFromPatterns(d.Patterns, i, j, table[i][j]);

    std::string head = "         OR/S.E.", rule = "         -------", itemRule = "           -----";
    for (std::int32_t j = 1; j <= k; ++j) {
        head += FormatInt(10, j);
        rule += RepeatChar('-', 10);
        itemRule += RepeatChar('-', 10);
    }
    out.insert(out.end(), {"         Two-way Odds-Ratios", "         -------------------", "", head, rule});
    for (std::int32_t i = 1; i <= k; ++i) {
        std::string ratios = "          " + FormatInt(6, i), errors = RepeatChar(' ', 16);
        // Prints a lower triangle out of a table filled in its upper one, hence the swapped
        // indices: row 3, column 1 reads table[1][3]. Reading table[i][j] here would show only
        // cleared cells.
        for (std::int32_t j = 1; j <= i; ++j) {
            ratios += FormatExt(table[j][i].Ratio, 10, 2);
            errors += FormatExt(table[j][i].StdError, 10, 2);
        }
        // Row i fills i columns of 10 characters; the blanks stand for the other k - i, so the
        // names start in one column. With 5 items, row 2 gets 30 blanks.
        ratios += RepeatChar(' ', MulInt32(10, k - i)) + "  " + d.ItemNames[i] + "  " + d.ItemLabels[i];
        out.insert(out.end(), {ratios, errors, itemRule});
    }
    if (!d.Annotate) return;
    const std::string annRule = Rule(5, 86);
    out.insert(out.end(), {"", "", "     Annotation: Goodness of Fit Measures - Lower order statistics", annRule,
                           "     Instead of considering the whole k-dimensional table, this kind of GoF-measures ",
                           "     focus on the odds-ratios of all pairs of variables. The advantage of this procedure",
                           "     is that larger expected frequencies remain, what makes the statistic more stable.",
                           "     Of course, higher order contingencies cannot be detected by that means.", annRule});
}

}  // namespace

// Layout 1 prints classes as columns, layout 2 as rows, and layout 0 prints no results at all.
// StartSet only appears in the title and does not select anything: the numbers come from whatever
// Run.Work points to.
void ListLcaResults(TLcaRun& Run, std::int32_t Layout, std::int32_t StartSet)
{
    TRMData& d = Run.Data;
    const TLcaOptions& o = Run.Options;
    TLines out = {"", ""};
    const std::string title = ">>> Final estimates: " + IntText(Run.Classes) + "-class(es): " + IntText(Run.Work->Iterations) +
                              " iterations; using starting values set " + IntText(StartSet) + " out of " +
                              IntText(Run.StartSets);
    if (Layout == 1) {
        AddLayoutColumns(Run, out, title);
    } else if (Layout == 2) {
        AddLayoutRows(Run, out, title);
    } else if (Layout == 0) {
        // Leaves before the fit options are looked at, so with layout 0 the listing receives just
        // the two blank lines and the Show options have no effect.
        AppendLines(ListingOf(d), out);
        return;
    } else {
        // The message goes to the log, not the listing. Control then carries on below, so
        // requested fit blocks are still listed, though without title and estimates.
        AppendLines(LogOf(d), {"   *** ERROR: Unknown printing option: " + IntText(Layout)});
    }
    out.push_back("");
    if (d.Annotate) AddEntropyAnnotation(out);
    // Chooses the heading for the blocks that follow. A newly added fit option has to join this
    // test, or its block would appear under the message that nothing was requested.
    if (!o.ShowInformationCriteria && !o.ShowPowerDivergence && !o.ShowPatternResiduals && !o.ShowOddsRatios) {
        out.insert(out.end(), {"     >>> No Goodness of Fit measure requested.", ""});
    } else {
        out.insert(out.end(), {"", "     >>> Goodness of Fit", ""});
    }
    if (o.ShowInformationCriteria) AddInformationCriteria(Run, out);
    if (o.ShowPowerDivergence) AddPowerDivergence(Run, out);
    if (o.ShowPatternResiduals) AddPatternResiduals(Run, out);
    if (o.ShowOddsRatios) AddOddsRatios(Run, out);
    // Everything is written in one call at the end, so the listing gets nothing from this function
    // until all blocks have been built.
    AppendLines(ListingOf(d), out);
}

// Builds the line without writing it. The log-likelihood and seed are looked up by StartSet, but
// sizes, probabilities and iterations come from Run.Work. It must therefore be called while Work
// still holds the result of that same set, or the line mixes two solutions.
std::string StartingSetLine(const TLcaRun& Run, std::int32_t StartSet)
{
    const TLcaParameterSet& s = *Run.Work;
    const std::int32_t G = Run.Classes, k = Run.Data.ItemCount;
    std::string line = "         starting set " + FormatInt(3, StartSet) + "  logLik " +
                       FormatExt(Run.StartLogLik[StartSet], 15, 4) + "  p(g) ";
    for (std::int32_t g = 1; g <= G; ++g) line += FormatExt(s.Param[g][0], 5, 2);
    line += "   p(i|g) ";
    // Item probabilities are grouped by class, each group opened by its class number, as in " CL1:
    // " followed by 6 characters per item.
    for (std::int32_t g = 1; g <= G; ++g) {
        line += " CL" + IntText(g) + ": ";
        for (std::int32_t i = 1; i <= k; ++i) line += FormatExt(s.Param[g][i], 6, 3);
    }
    return line + " " + FormatInt(10, Run.StartSeed[StartSet]) + " " + FormatInt(6, s.Iterations) + " (seed/iterations)";
}

void ListStartingSet(TLcaRun& Run, std::int32_t StartSet) { AppendLines(ListingOf(Run.Data), {StartingSetLine(Run, StartSet)}); }

// Writes one row per observation, not per pattern, so equal response vectors repeat. Posterior,
// GroupCode and Matrix must all be filled and share the same observation numbering from 1.
void ListPatternAllocation(TLcaRun& Run)
{
    const TRMData& d = Run.Data;
    const TLcaParameterSet& s = *Run.Work;
    const TDataMatrix& m = *Run.Matrix;
    const std::int32_t G = Run.Classes, k = d.ItemCount;
    std::string head = "          Obs. ", rule = "         ----- ";
    for (std::int32_t g = 1; g <= G; ++g) {
        // A heading such as p(1|[x]) is padded to 10 characters, matching the blank plus nine
        // dashes of the rule and the 10-character probabilities below.
        head += PadLeft("p(" + IntText(g) + "|[x])", 10);
        rule += " ---------";
    }
    TLines out = {"", head + " ex-post      pmax  response vector [x]", rule + " -------  --------  -------------------"};
    for (std::int32_t v = 1; v <= d.ObservationCount; ++v) {
        std::string line = "        " + FormatInt(5, v) + ": ";
        for (std::int32_t g = 1; g <= G; ++g) line += FormatExt(s.Posterior[v][g], 10, 6);
        // Posterior[v][0] is the value shown under pmax; the class probabilities start at index 1.
        line += FormatInt(8, d.GroupCode[v]) + FormatExt(s.Posterior[v][0], 10, 6) + "  [";
        // Width 1 without decimals sets the codes side by side with no separator, so answers 1, 0,
        // 1 read [101]. Codes of more than one digit could not be told apart.
        for (std::int32_t i = 1; i <= k; ++i) line += FormatExt(m[v][i], 1, 0);
        out.push_back(line + "]");
    }
    AppendLines(ListingOf(Run.Data), out);
}

}  // namespace kv
