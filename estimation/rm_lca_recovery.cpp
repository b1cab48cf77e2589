/*
 * Measures how closely fitted class profiles match the generating ones and prints the result as
 * three tables. LCARecoveryTable compares every estimated class with every true class and both
 * with a flat null profile, prints the measures, then hands over to ListClassCorrelations and
 * ListClassesCrosstab, so the listing receives the tables in that order. Its work tables are
 * indexed by estimated class first and true class second, with index 0 standing for the null
 * model. Classes are not matched by number, so a relabelled solution shows its good values off the
 * diagonal.
 */
#include "rm_lca_recovery.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "rm_format.h"
#include "rm_odds.h"
#include "rm_vector.h"

namespace kv {

namespace {

using TLines = std::vector<std::string>;
using TClassTable = CheckedArray<CheckedArray<long double, 0, 12>, 0, 12>;
using TCodeVector = CheckedArray<std::int32_t, 0, 5000>;

// Equals the upper bound 12 of the class tables here and of the crosstab counts, whose element 0
// holds margins. Raising it without widening those arrays would let codes through that have no
// cell.
constexpr std::int32_t MaxClasses = 12;

// The width of 10 matches the ten dashes that the rules spend on one class column.
std::string F(long double x) { return FormatExt(x, 10, 4); }

// Profile g of a set as a count-first vector.
TParamVector Profile(const TLcaParameterSet& s, std::int32_t g)
{
    // Element 0 carries the length, so the items keep their own indices 1..Items; the class number
    // g selects a row of Param.
    TParamVector v{};
    v[0] = s.Items;
    for (std::int32_t i = 1; i <= s.Items; ++i) v[i] = s.Param[g][i];
    return v;
}

long double OverallCorrelation(const TLcaParameterSet& True, const TLcaParameterSet& Estimate)
{
    // Sets with different class counts flatten to vectors of different length, which cannot be
    // paired element by element.
    if (True.Classes != Estimate.Classes) return MissingValue;
    // Flattening fills ParamVector inside the set, so it is done on copies and the const arguments
    // stay untouched. Elements pair up by position: class 1 meets class 1, and a mere swap of
    // class numbers changes this value.
    auto t = std::make_unique<TLcaParameterSet>(True);
    auto e = std::make_unique<TLcaParameterSet>(Estimate);
    FlattenMatrix(*t);
    FlattenMatrix(*e);
    return Correlation(t->ParamVector, e->ParamVector);
}

// 100 * count as an integer, divided as a float; no share of an empty total.
long double Percent(std::int32_t count, std::int32_t total)
{
    if (total == 0) return MissingValue;
    // For example 3 of 8 gives 300 / 8 = 37.5.
    return static_cast<long double>(MulInt32(100, count)) / static_cast<long double>(total);
}

// False (with a counted warning) when the codes cannot index the crosstab: a span of more than 12
// classes, or codes outside 1..12.
bool CodesFit(TRMData& Data, std::int32_t low, std::int32_t high, bool checkSpan)
{
    std::string reason;
    if (checkSpan) {
        // The span is computed in 64 bits because high - low can exceed the 32-bit range when the
        // codes are extreme. Codes 3 to 14 span exactly 12 and pass here, but fail the other test
        // since 14 is above 12; callers therefore run both.
        if (static_cast<std::int64_t>(high) - low + 1 <= MaxClasses) return true;
        reason = "more than " + IntText(MaxClasses) + " classes";
    } else {
        if (low >= 1 && high <= MaxClasses) return true;
        reason = "class codes outside 1-" + IntText(MaxClasses);
    }
    AppendLines(ListingOf(Data),
                {"    *** WARNING: " + reason + " (" + IntText(low) + "-" + IntText(high) + "), crosstab cannot be drawn."});
    Data.WarningCount = AddInt32(Data.WarningCount, 1);
    return false;
}

}  // namespace

void SetNullParameters(std::int32_t Classes, std::int32_t Items, TLcaParameterSet& Set)
{
    // Touches only the two counts and the cells 1..Classes by 1..Items; whatever else the set
    // holds is left as it was.
    Set.Items = Items;
    Set.Classes = Classes;
    for (std::int32_t g = 1; g <= Classes; ++g)
        for (std::int32_t i = 1; i <= Items; ++i) Set.Param[g][i] = 0.5L;
}

long double MinkowskiDistance(const TLcaParameterSet& X, const TLcaParameterSet& Y, std::int32_t g, std::int32_t h,
                              long double r)
{
    long double sum = 0;
    // The absolute value keeps opposite deviations from cancelling at odd r. Deviations of 0.3 and
    // 0.4 give 0.7 for r = 1 and 0.5 for r = 2. The item count comes from X, so Y must have at
    // least as many items.
    for (std::int32_t i = 1; i <= X.Items; ++i) sum += std::pow(std::fabs(Y.Param[h][i] - X.Param[g][i]), r);
    return CheckFinite(std::pow(sum, 1 / r));
}

long double KullbackLeiblerDivergence(const TLcaParameterSet& X, const TLcaParameterSet& Y, std::int32_t g,
                                      std::int32_t h)
{
    long double sum = 0;
    for (std::int32_t i = 1; i <= X.Items; ++i) {
        const long double x = X.Param[g][i];
        const long double y = Y.Param[h][i];
        // Written as a negation so that a NaN product is caught as well. One such item makes the
        // whole divergence missing, not just its own term.
        if (!(x * y > 0)) return MissingValue;
        // X is the reference that weights the logarithm, so swapping the sets changes the result.
        // Single terms can be negative: x = 0.5 and y = 0.8 add 0.5 * ln(0.625), about -0.235.
        sum += x * std::log(x / y);
    }
    return CheckFinite(sum);
}

long double ParameterCorrelation(const TLcaParameterSet& X, const TLcaParameterSet& Y, std::int32_t g, std::int32_t h)
{
    return Correlation(Profile(X, g), Profile(Y, h));
}

void LCARecoveryTable(TRMData& Data, const TLcaParameterSet& True, const TLcaParameterSet& Estimate)
{
    // Leaves before anything is printed, which also skips the two tables called at the end.
    if (True.Items != Estimate.Items) return;
    const std::int32_t Gt = True.Classes, Ge = Estimate.Classes;

    auto distance = std::make_unique<CheckedArray<TClassTable, 1, 4>>();
    auto divergence = std::make_unique<TClassTable>();
    auto correlation = std::make_unique<TClassTable>();
    // Cells that no comparison below reaches, such as [0][0] of the distances and the divergence,
    // keep the missing marker.
    for (auto& table : *distance)
        for (auto& row : table) row.Fill(MissingValue);
    for (auto& row : *divergence) row.Fill(MissingValue);
    for (auto& row : *correlation) row.Fill(MissingValue);

    for (std::int32_t t = 1; t <= Gt; ++t) {
        for (std::int32_t e = 1; e <= Ge; ++e) {
            // The true set is passed first, yet the result is stored with the estimated class as
            // the row.
            for (std::int32_t r = 1; r <= 4; ++r) (*distance)[r][e][t] = MinkowskiDistance(True, Estimate, t, e, r);
            (*divergence)[e][t] = KullbackLeiblerDivergence(True, Estimate, t, e);
            (*correlation)[e][t] = ParameterCorrelation(True, Estimate, t, e);
        }
    }
    auto null = std::make_unique<TLcaParameterSet>();
    // The null set is read below with the same class number as its partner, so it needs as many
    // profiles as the larger solution. With 2 true and 4 estimated classes, e = 4 reads null
    // profile 4.
    SetNullParameters(Ge > Gt ? Ge : Gt, Estimate.Items, *null);
    for (std::int32_t e = 1; e <= Ge; ++e) {
        for (std::int32_t r = 1; r <= 4; ++r) (*distance)[r][e][0] = MinkowskiDistance(*null, Estimate, e, e, r);
        (*divergence)[e][0] = KullbackLeiblerDivergence(*null, Estimate, e, e);
        (*correlation)[e][0] = ParameterCorrelation(*null, Estimate, e, e);
    }
    for (std::int32_t t = 1; t <= Gt; ++t) {
        for (std::int32_t r = 1; r <= 4; ++r) (*distance)[r][0][t] = MinkowskiDistance(*null, True, t, t, r);
        (*divergence)[0][t] = KullbackLeiblerDivergence(*null, True, t, t);
        (*correlation)[0][t] = ParameterCorrelation(*null, True, t, t);
    }
    (*correlation)[0][0] = OverallCorrelation(True, Estimate);

    const std::string trueRule = RepeatChar('-', MulInt32(10, Gt));
    const std::string rule = "         --------------- ---------- " + trueRule + " ----------";
    std::string head = "         Class   Measure       Null ";
    // Eight characters plus a two-digit number fill one ten-character column.
    for (std::int32_t t = 1; t <= Gt; ++t) head += "    True" + FormatInt(2, t);
    TLines out = {"", head + "      Total", rule};

    // Labels are indexed by the exponent r, so element 0 is unused. The first is shorter because
    // the 14 characters of "Est" and its class number go before it; all labels then end at column
    // 24.
    const std::string minkLabel[5] = {"", "    Mink 1", "                  Mink 2", "                  Mink 3",
                                      "                  Mink 4"};
    const std::string kld = "                   K-L-D";
    const std::string corr = "                    Corr";
    for (std::int32_t e = 1; e <= Ge; ++e) {
        const bool last = e == Ge;
        // The total column is filled just in the block of the last estimated class, where the
        // overall correlation closes it; the lines above that value show the missing marker.
        const std::string x = last ? " " + F(MissingValue) : "";
        for (std::int32_t r = 1; r <= 4; ++r) {
            std::string line = (r == 1 ? "         Est" + FormatInt(2, e) : std::string()) + minkLabel[r] + " " +
                               F((*distance)[r][e][0]) + " ";
            for (std::int32_t t = 1; t <= Gt; ++t) line += F((*distance)[r][e][t]);
            out.push_back(line + x);
        }
        std::string line = kld + " " + F((*divergence)[e][0]) + " ";
        for (std::int32_t t = 1; t <= Gt; ++t) line += F((*divergence)[e][t]);
        out.push_back(line + x);
        // The star and its padding take the 12 characters that the null value and its blanks use
        // in the other lines.
        line = corr + "          * ";
        for (std::int32_t t = 1; t <= Gt; ++t) line += F((*correlation)[e][t]);
        out.push_back(line + (last ? " " + F((*correlation)[0][0]) : ""));
        out.push_back("         --------------- ---------- " + trueRule + (last ? " ----------" : ""));
    }
    // Row 0 of the tables: the distance of the true classes from the null model, a yardstick for
    // the distances above.
    for (std::int32_t r = 1; r <= 4; ++r) {
        std::string line = (r == 1 ? "         Null     Mink 1" : minkLabel[r]) + "          * ";
        for (std::int32_t t = 1; t <= Gt; ++t) line += F((*distance)[r][0][t]);
        out.push_back(line + " " + F(MissingValue));
    }
    std::string line = kld + "          * ";
    for (std::int32_t t = 1; t <= Gt; ++t) line += F((*divergence)[0][t]);
    out.push_back(line + " " + F(MissingValue));
    line = corr + "          * ";
    for (std::int32_t t = 1; t <= Gt; ++t) line += F((*correlation)[0][t]);
    out.push_back(line + " " + F(MissingValue));
    out.insert(out.end(), {rule, "         * Correlation not applicable: Null-model has constant parameters."});
    AppendLines(ListingOf(Data), out);

    ListClassCorrelations(Data, True, Estimate);
    // GroupCode serves as the predicted class, so the cases must have been allocated before this
    // table is requested.
    ListClassesCrosstab(Data, Data.GroupCode, Data.LcaTrueClass);
}

void ListClassCorrelations(TRMData& Data, const TLcaParameterSet& True, const TLcaParameterSet& Estimate)
{
    if (True.Items != Estimate.Items) return;
    const std::int32_t Ge = Estimate.Classes;
    std::string head = "         Corr ";
    for (std::int32_t h = 1; h <= Ge; ++h) head += FormatInt(10, h);
    const std::string dashes = RepeatChar('-', MulInt32(10, Ge));
    TLines out = {"", "", head, "         -----" + dashes};
    // Here the true classes are the rows and the estimated ones the columns, the reverse of the
    // recovery table.
    for (std::int32_t g = 1; g <= True.Classes; ++g) {
        std::string line = "         " + FormatInt(5, g);
        for (std::int32_t h = 1; h <= Ge; ++h) line += FormatExt(ParameterCorrelation(True, Estimate, g, h), 10, 4);
        out.push_back(line);
    }
    out.insert(out.end(), {"           " + dashes, "", ""});
    AppendLines(ListingOf(Data), out);
}

void ListClassesCrosstab(TRMData& Data, const TCodeVector& Predicted, const TCodeVector& TrueClass)
{
    // Without both codings, or with different case counts, the cases cannot be paired; the table
    // is then dropped without a warning.
    if (Predicted[0] == MissingInt || TrueClass[0] == MissingInt || Predicted[0] != TrueClass[0]) return;
    const std::int32_t m = Predicted[0];
    const std::int32_t pMin = IntVectorMin(Predicted), pMax = IntVectorMax(Predicted);
    const std::int32_t tMin = IntVectorMin(TrueClass), tMax = IntVectorMax(TrueClass);
    if (m < 1) return;
    // The tests short-circuit, so at most one warning is written and counted per call.
    if (!CodesFit(Data, pMin, pMax, true) || !CodesFit(Data, tMin, tMax, true)) return;
    // A code the table has no row or column for (0 marks a case without a drawn class).
    if (!CodesFit(Data, pMin, pMax, false) || !CodesFit(Data, tMin, tMax, false)) return;

    // Must start at zero because the cells are counted up. Codes begin at 1 after the checks,
    // which leaves row 0 and column 0 free for the margins.
    CheckedArray<CheckedArray<std::int32_t, 0, 12>, 0, 12> n{};
    for (std::int32_t v = 1; v <= m; ++v) n[Predicted[v]][TrueClass[v]] = AddInt32(n[Predicted[v]][TrueClass[v]], 1);
    for (std::int32_t p = pMin; p <= pMax; ++p)
        for (std::int32_t t = tMin; t <= tMax; ++t) {
            n[p][0] = AddInt32(n[p][0], n[p][t]);
            n[0][t] = AddInt32(n[0][t], n[p][t]);
        }
    for (std::int32_t p = pMin; p <= pMax; ++p) n[0][0] = AddInt32(n[0][0], n[p][0]);

    std::string head = "         pred.class";
    for (std::int32_t t = tMin; t <= tMax; ++t) head += FormatInt(10, t);
    // One column per true code plus the total: codes 1 to 3 give 3 - 1 + 2 = 4 columns, or 40
    // dashes.
    const std::string rule = "         ----------" + RepeatChar('-', MulInt32(10, tMax - tMin + 2));
    TLines out = {"                        true class membership", head + "     Total", rule};
    for (std::int32_t p = pMin; p <= pMax; ++p) {
        std::string count = "         " + FormatInt(2, p) + "       n";
        std::string row = "              row %";
        std::string col = "              col %";
        for (std::int32_t t = tMin; t <= tMax; ++t) {
            count += FormatInt(10, n[p][t]);
            // A code inside the range may have no cases; its total is then 0 and Percent returns
            // the missing marker.
            row += FormatExt(Percent(n[p][t], n[p][0]), 10, 2);
            col += FormatExt(Percent(n[p][t], n[0][t]), 10, 2);
        }
        // The last figure of the column-percent line is the share of this predicted class among
        // all cases.
        out.insert(out.end(), {count + FormatInt(10, n[p][0]), row + "       100",
                               col + FormatExt(Percent(n[p][0], n[0][0]), 10, 2)});
    }
    std::string total = "              Total";
    std::string share = "              row %";
    for (std::int32_t t = tMin; t <= tMax; ++t) {
        total += FormatInt(10, n[0][t]);
        share += FormatExt(Percent(n[0][t], n[0][0]), 10, 2);
    }
    out.insert(out.end(), {rule, total + FormatInt(10, n[0][0]), share + "       100"});
    AppendLines(ListingOf(Data), out);
}

}  // namespace kv
