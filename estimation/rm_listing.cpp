/*
 * Turns the estimates of a Rasch analysis into text tables. ListResults derives one set of column
 * switches from the data and passes it to the header, rule and row builders, first for the items
 * and then for the raw scores. ListInformationMatrix prints its matrix to the same listing, while
 * ListResponseProbabilities computes a probability per person and item through RaschProbability
 * and writes to a pane given by the caller. The listing functions collect their lines in a vector
 * and append them in one call at the end.
 */
#include "rm_listing.h"

#include <cmath>
#include <string>
#include <vector>

#include "rm_format.h"
#include "rm_vector.h"

namespace kv {

namespace {


// Eight characters, the width of one Estimate field; a method with a standard error takes two of
// these.
const std::string MethodRule = " -------";
// Ten characters, for the simulation columns, which put two blanks before a field of eight.
const std::string SimulationRule = "   -------";

std::string Estimate(long double x) { return FormatExt(x, 8, 3); }

// The columns of one run; headers, rules and rows are all built from these switches so that each
// title stands over its values.
struct TColumns {
    bool cml;
    bool wle;
    bool uml1;
    bool uml2;
    bool pair;
    bool pairCorr;
    bool minchi;
    bool prox;
    bool nplm;
    bool simulated;
};

TColumns ColumnsOf(const TRMData& Data)
{
    // The values are matched to the fields by position. As all are bool, a swapped pair would
    // still compile and put values under the wrong titles, so a new field must be added at the
    // same place in both lists.
    return TColumns{Data.DoCml,   Data.DoWle,   Data.DoUml1,
                    Data.DoUml2,  Data.DoPair,  Data.DoPair && Data.PairCorrectionApplied,
                    Data.DoMinchi, Data.DoProx, Data.DoNplm,
                    Data.DataSource == SourceRaschSimulation};
}

std::string ItemHeader(const TColumns& c)
{
    std::string s = "             Item      n+       %";
    if (c.cml) s += "     CML    S.E.";
    // WLE has no item estimates here; eight blanks hold its place, and the rule and the rows do
    // the same.
    if (c.wle) s += "        ";
    if (c.uml1) s += "     UML";
    if (c.uml2) s += "     UML";
    if (c.pair) s += "    PAIR";
    if (c.pairCorr) s += "  PAIR+c";
    if (c.minchi) s += "  MINCHI";
    if (c.prox) s += "    PROX SE.PROX";
    if (c.simulated) s += "       Sim   CML-Sim";
    return s;
}

std::string ItemRule(const TColumns& c)
{
    std::string s = "         -------- ------- -------";
    if (c.cml) s += MethodRule + MethodRule;
    if (c.wle) s += "        ";
    // The order in this list need not follow that of the header, because each entry adds the same
    // eight characters.
    for (bool on : {c.pair, c.pairCorr, c.uml1, c.uml2, c.minchi})
        if (on) s += MethodRule;
    if (c.prox) s += MethodRule + MethodRule;
    if (c.nplm) s += MethodRule + MethodRule + MethodRule;
    if (c.simulated) s += SimulationRule + SimulationRule;
    return s;
}

std::string ItemRow(const TRMData& Data, const TColumns& c, std::int32_t i)
{
    // Proportions are stored as fractions and shown as percentages: 0.25 prints as 25.0.
    std::string s = JoinFields({"         ", FormatInt(8, i), FormatInt(8, Data.ItemTotal[i][0]),
                                FormatExt(100.0L * Data.ItemProportion[i][0], 8, 1)});
    if (c.cml) AppendFields(s, {Estimate(Data.CmlSigma[i][0]), Estimate(Data.CmlSigmaSE[i][0])});
    if (c.wle) s += "        ";
    if (c.uml1) AppendFields(s, {Estimate(Data.Uml1Sigma[i])});
    if (c.uml2) AppendFields(s, {Estimate(Data.Uml2Sigma[i])});
    if (c.pair) AppendFields(s, {Estimate(Data.PairSigma[i])});
    if (c.pairCorr) AppendFields(s, {Estimate(Data.PairCorrSigma[i])});
    if (c.minchi) AppendFields(s, {Estimate(Data.MinchiSigma[i])});
    if (c.prox) AppendFields(s, {Estimate(Data.ProxSigma[i]), Estimate(Data.ProxSigmaSE[i])});
    if (c.nplm)
        AppendFields(s, {FormatExt(Data.NplmBeta[i], 8, 2), FormatExt(Data.NplmDelta[i], 8, 2),
                         FormatExt(Data.NplmGamma[i], 8, 2)});
    if (c.simulated) {
        s += "  " + Estimate(Data.SimItemParams[i][0]);
        // The sign shows the direction of the error: an estimate of 0.52 for a generating value of
        // 0.40 gives 0.12.
        s += "  " + FormatExt(Difference(Data.CmlSigma[i][0], Data.SimItemParams[i][0]), 8, 2);
    }
    // Names and labels vary in length, so they come last, where they cannot shift a column.
    s += "    " + Data.ItemNames[i];
    if (Data.PrintLabels) s += "    " + Data.ItemLabels[i];
    return s;
}

std::string ScoreHeader(const TColumns& c)
{
    std::string s = std::string("         ") + "   Score" + "       n" + "       %";
    if (c.cml) s += "      ML    S.E.";
    if (c.wle) s += "     WLE";
    if (c.uml1) s += "     UML";
    if (c.uml2) s += "     UML";
    if (c.pair) s += " ML/PAIR";
    if (c.pairCorr) s += " ML/corr";
    if (c.minchi) s += "  MINCHI";
    if (c.prox) s += "    PROX SE.PROX";
    if (c.simulated) s += "   Tr.Mean   Tr.Std.";
    return s;
}

std::string ScoreRule(const TColumns& c)
{
    std::string s = "         -------- ------- -------";
    if (c.cml) s += MethodRule + MethodRule;
    // Unlike in the item table, WLE gets dashes here because the score rows do hold a WLE value.
    for (bool on : {c.wle, c.uml1, c.uml2, c.pair, c.pairCorr, c.minchi})
        if (on) s += MethodRule;
    if (c.prox) s += MethodRule + MethodRule;
    if (c.simulated) s += SimulationRule + SimulationRule;
    return s;
}

// The fields must be appended in the order in which ScoreHeader adds its titles; nothing but that
// order ties a value to its title.
std::string ScoreRow(const TRMData& Data, const TColumns& c, std::int32_t r)
{
    std::string s = JoinFields({"         ", FormatInt(8, r), FormatInt(8, Data.ScoreFrequency[r][0]),
                                FormatExt(100.0L * Data.ScoreProportion[r][0], 8, 1)});
    if (c.cml) AppendFields(s, {Estimate(Data.CmlKsi[r][0]), Estimate(Data.CmlKsiSE[r][0])});
    if (c.wle) AppendFields(s, {Estimate(Data.WleKsi[r][0])});
    if (c.uml1) AppendFields(s, {Estimate(Data.Uml1Ksi[r])});
    if (c.uml2) AppendFields(s, {Estimate(Data.Uml2Ksi[r])});
    if (c.pair) AppendFields(s, {Estimate(Data.PairKsi[r])});
    if (c.pairCorr) AppendFields(s, {Estimate(Data.PairCorrKsi[r])});
    if (c.minchi) AppendFields(s, {Estimate(Data.MinchiKsi[r])});
    if (c.prox) AppendFields(s, {Estimate(Data.ProxKsi[r]), Estimate(Data.ProxKsiSE[r])});
    // The true person values are not summarised by score: both columns stay empty.
    if (c.simulated) s += "  " + Estimate(MissingValue) + "  " + Estimate(MissingValue);
    return s;
}

}  // namespace

long double Logistic(long double x)
{
    // Both branches are the same function, but each calls exp with an argument that is not
    // positive, so the exponential cannot overflow. For x = -2 the second form gives 0.1353 /
    // 1.1353, about 0.119.
    if (x >= 0.0L) return 1.0L / (1.0L + std::exp(-x));
    const long double e = std::exp(x);
    return e / (1.0L + e);
}

// Only the difference counts: equal person and item values give 0.5, a person 1 above the item
// about 0.731. Missing markers are ordinary numbers to this function, so callers must screen them
// out first.
long double RaschProbability(long double ksi, long double sigma) { return Logistic(CheckFinite(ksi - sigma)); }

void ListResults(TRMData& Data)
{
    const std::int32_t k = Data.ItemCount;
    const TColumns c = ColumnsOf(Data);

    std::vector<std::string> lines = {"", "     > Results", "", ""};
    lines.push_back(ItemHeader(c));
    // Built once and printed both above and below the item rows.
    const std::string itemRule = ItemRule(c);
    lines.push_back(itemRule);
    for (std::int32_t i = 1; i <= k; ++i) lines.push_back(ItemRow(Data, c, i));
    lines.push_back(itemRule);
    lines.emplace_back();

    lines.push_back(ScoreHeader(c));
    const std::string scoreRule = ScoreRule(c);
    lines.push_back(scoreRule);
    // Raw scores of 0 and k have no finite person estimate. The markers are written into Data
    // itself, so they remain after the listing, and they must be set before the row loop reads
    // these elements.
    if (c.prox) {
        Data.ProxKsi[0] = MissingValue;
        Data.ProxKsi[k] = MissingValue;
        Data.ProxKsiSE[0] = MissingValue;
        Data.ProxKsiSE[k] = MissingValue;
    }
    long double frequencies = 0.0L;
    long double proportions = 0.0L;
    // Runs from 0 to k because both extreme scores are possible, giving k + 1 rows. The totals are
    // summed from the same cells that the rows print.
    for (std::int32_t r = 0; r <= k; ++r) {
        lines.push_back(ScoreRow(Data, c, r));
        frequencies += Data.ScoreFrequency[r][0];
        proportions += Data.ScoreProportion[r][0];
    }
    lines.push_back(scoreRule);
    // The label is 17 characters long, the left margin of 9 plus the score field of 8, so the sums
    // fall under the n and % columns.
    lines.push_back(JoinFields({"            Total", FormatExt(frequencies, 8, 0), FormatExt(100.0L * proportions, 8, 1)}));
    lines.emplace_back();
    lines.emplace_back();

    AppendLines(ListingOf(Data), lines);
}

void ListInformationMatrix(TRMData& Data)
{
    const std::int32_t k = Data.ItemCount;
    std::vector<std::string> lines = {"", "     > Information matrix", ""};
    // Rows start at 0 and columns at 1, so the matrix prints as k + 1 lines of k values.
    for (std::int32_t r = 0; r <= k; ++r) {
        std::string line = "       ";
        for (std::int32_t i = 1; i <= k; ++i) AppendFields(line, {FormatExt(Data.InformationMatrix[r][i], 8, 3)});
        lines.push_back(line);
    }
    lines.emplace_back();
    AppendLines(ListingOf(Data), lines);
}

void ListResponseProbabilities(TRMData& Data, ITextPane& Memo)
{
    const std::int32_t n = Data.ObservationCount;
    const std::int32_t k = Data.ItemCount;
    std::vector<std::string> lines = {"", "  *** Response probabilities (assuming CML estimates)", ""};
    // Three opening lines, one per person and a closing blank line make n + 4.
    lines.reserve(static_cast<std::size_t>(n) + 4);
    for (std::int32_t v = 1; v <= n; ++v) {
        // The raw score selects the person estimate, so persons with equal scores get identical
        // lines.
        const std::int32_t r = Data.RawScore[v][0];
        std::string line = "      ";
        for (std::int32_t i = 1; i <= k; ++i) {
            // Stays in place for the extreme scores 0 and k, so the person still gets a full line
            // of k fields.
            long double p = MissingValue;
            // A missing estimate would otherwise enter the exponent as -2147483647 and print as a
            // probability of 0 or overflow.
            if (r > 0 && r < k && !IsMissing(Data.CmlKsi[r][0]) && !IsMissing(Data.CmlSigma[i][0]))
                p = RaschProbability(Data.CmlKsi[r][0], Data.CmlSigma[i][0]);
            line += FormatExtNoLeadZero(p, 5, 2);
        }
        lines.push_back(line);
    }
    lines.emplace_back();
    // Goes to the pane passed in, not to the listing of Data that the other tables use.
    AppendLines(Memo, lines);
}

}  // namespace kv
