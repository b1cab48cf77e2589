#include "rm_itemfit.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "rm_chi2.h"
#include "rm_format.h"
#include "rm_listing.h"

namespace kv {

namespace {

constexpr long double OneThird = 1.0L / 3.0L;
constexpr long double Alpha = 0.05L;
const std::string Indent(10, ' ');

bool IsUsedScore(std::int32_t r, std::int32_t k) { return r > 0 && r < k; }

long double CubeRoot(long double x) { return CheckFinite(std::pow(x, OneThird)); }

// Wilson-Hilferty standardisation of a mean square whose variance is q^2.
long double CubeRootT(long double msq, long double q)
{
    return (CubeRoot(msq) - 1) * CheckedDiv(3, q) + q / 3;
}

// Log-scale standardisation of a person's mean square u with df degrees of freedom.
long double LogT(long double u, std::int32_t df)
{
    return (CheckedLn(u) + u - 1) * CheckedSqrt(static_cast<long double>(df) / 8);
}

std::string ItemCells(std::int32_t k, const auto& cell)
{
    std::string s;
    for (std::int32_t i = 1; i <= k; ++i) s += cell(i);
    return s;
}

std::string StatRow(const std::string& label, std::int32_t k, const TItemVector& x)
{
    std::string s = Indent + label;
    for (std::int32_t i = 1; i <= k; ++i) AppendFields(s, {FormatExt(x[i], 8, 3)});
    return s;
}

void AddPRows(std::vector<std::string>& lines, const std::string& label, std::int32_t k,
              const TItemVector& chi, std::int32_t df)
{
    TItemVector p{};
    for (std::int32_t i = 1; i <= k; ++i) p[i] = Chi2UpperTailSeries(df, chi[i]);
    lines.push_back(StatRow(label, k, chi));
    lines.push_back(StatRow("       p-value", k, p));
    lines.push_back(Indent + "       p<=0.05" + ItemCells(k, [&](std::int32_t i) { return ItemFitPMark(p[i]); }));
}

void AddTRows(std::vector<std::string>& lines, const std::string& label, std::int32_t k,
              const TItemVector& msq, const TItemVector& t)
{
    lines.push_back(StatRow(label, k, msq));
    lines.push_back(StatRow("       t-value", k, t));
    lines.push_back(Indent + "         |t|>2" + ItemCells(k, [&](std::int32_t i) { return ItemFitTMark(t[i]); }));
}

void WriteRMatrix(TLineBlock& log, const std::string& name, const TRMData& Data, const TObsItemTable& m)
{
    const std::int32_t k = Data.ItemCount;
    log.Add(name + " = rbind(");
    for (std::int32_t v = 1; v <= Data.ObservationCount; ++v) {
        std::string row = "c(" + FormatInt(5, v);
        for (std::int32_t i = 1; i <= k; ++i) row += ", " + FormatExt(m[v][i], 10, 6);
        log.Add(row + "),");
    }
    log.Add(")");
    log.Add("");
}

void WriteResiduals(TLineBlock& listing, const TRMData& Data, const TItemFitWork& w)
{
    const std::int32_t k = Data.ItemCount;
    listing.Add("");
    listing.Add("     x: response of person v to item i");
    listing.Add("     p: probability of a positive response, given the estimated parameters");
    listing.Add("     z: squared residual (x-p)^2 / p(1-p) ");
    listing.Add("");
    const std::string lead(41, ' ');
    for (std::int32_t v = 1; v <= Data.ObservationCount; ++v) {
        const std::int32_t r = Data.RawScore[v][0];
        const long double xi = IsUsedScore(r, k) ? Data.CmlKsi[r][0] : MissingValue;
        std::string x = JoinFields({Indent, FormatInt(5, v), FormatExt(xi, 8, 2), "   x "});
        std::string p = lead + "   p ";
        std::string z = lead + "   z ";
        for (std::int32_t i = 1; i <= k; ++i) {
            AppendFields(x, {FormatExt(Data.Data[v][i], 6, 2)});
            AppendFields(p, {FormatExt(w.P[v][i], 6, 2)});
            AppendFields(z, {FormatExt(w.Z[v][i], 6, 2)});
        }
        AppendFields(x, {FormatInt(3, r)});
        z += "   ";
        for (const long double s : {w.Z[v][0], w.PersonSW[v], w.PersonOutfitMsq[v], w.PersonOutfitT[v],
                                    w.PersonInfitMsq[v], w.PersonInfitT[v]})
            AppendFields(z, {FormatExt(s, 8, 2)});
        listing.Add(x);
        listing.Add(p);
        listing.Add(z);
        listing.Add("");
    }
}

}  // namespace

void ComputeItemFit(TRMData& Data, TItemFitWork& w)
{
    FloatFaultScope faults;
    const std::int32_t k = Data.ItemCount;
    const std::int32_t N = Data.ObservationCount;
    if (k < 1 || k > 50 || N < 0 || N > 5000) RaiseRangeError();

    w.Used = 0;
    for (std::int32_t v = 0; v <= N; ++v) {
        for (std::int32_t i = 0; i <= k; ++i) {
            w.P[v][i] = MissingValue;
            w.Z[v][i] = MissingValue;
        }
        w.Z[v][0] = 0;
    }
    for (std::int32_t i = 0; i <= k; ++i) w.Z[0][i] = 0;
    for (std::int32_t i = 0; i <= k; ++i) {
        w.Chi1[i] = w.Chi2[i] = 0;
        w.OutfitMsq[i] = w.OutfitT[i] = w.InfitMsq[i] = w.InfitT[i] = MissingValue;
        w.ItemSW[i] = w.ItemSD[i] = w.ItemSQ[i] = 0;
    }
    for (std::int32_t v = 0; v <= N; ++v) {
        w.PersonSW[v] = 0;
        w.PersonOutfitMsq[v] = w.PersonOutfitT[v] = w.PersonInfitMsq[v] = w.PersonInfitT[v] = MissingValue;
    }
    w.PersonOutfitMsq[0] = w.PersonOutfitT[0] = w.PersonInfitMsq[0] = w.PersonInfitT[0] = N;

    auto used = [&](std::int32_t v) { return IsUsedScore(Data.RawScore[v][0], k); };

    for (std::int32_t v = 1; v <= N; ++v) {
        if (!used(v)) continue;
        w.Used = AddInt32(w.Used, 1);
        const long double xi = Data.CmlKsi[Data.RawScore[v][0]][0];
        for (std::int32_t i = 1; i <= k; ++i) {
            const long double P = RaschProbability(xi, Data.CmlSigma[i][0]);
            const long double d = Data.Data[v][i] - P;
            w.P[v][i] = P;
            w.Z[v][i] = CheckedDiv(d * d, (1 - P) * P);
        }
        for (std::int32_t i = 1; i <= k; ++i) {
            w.Z[v][0] += w.Z[v][i];
            w.Z[0][i] += w.Z[v][i];
            w.Z[0][0] += w.Z[v][i];
        }
    }
    const long double n = w.Used;

    for (std::int32_t i = 1; i <= k; ++i) {
        long double chi = 0;
        for (std::int32_t r = 1; r <= k - 1; ++r) {
            const std::int32_t nr = Data.ScoreFrequency[r][0];
            // An empty score group adds nothing, whatever its person parameter.
            if (nr == 0) continue;
            const long double E = RaschProbability(Data.CmlKsi[r][0], Data.CmlSigma[i][0]);
            const long double d = Data.ScoreItemProportion[r][i] - E;
            chi += nr * CheckedDiv(d * d, (1 - E) * E);
        }
        w.Chi1[i] = CheckFinite(chi);
        w.Chi2[i] = CheckFinite(w.Z[0][i]);
    }

    for (std::int32_t v = 1; v <= N; ++v) {
        if (!used(v)) continue;
        const long double u = w.Z[v][0] / k;
        w.PersonOutfitMsq[v] = u;
        w.PersonOutfitT[v] = LogT(u, k - 1);
    }
    for (std::int32_t i = 1; i <= k; ++i)
        if (w.Z[0][i] > 0) w.OutfitMsq[i] = CheckedDiv(w.Z[0][i], n);

    TItemVector itemNum{};
    for (std::int32_t v = 1; v <= N; ++v) {
        if (!used(v)) continue;
        long double personNum = 0;
        for (std::int32_t i = 1; i <= k; ++i) {
            const long double P = w.P[v][i];
            const long double W = P * (1 - P);
            const long double M4 = P - 4 * std::pow(P, 2.0L) + 6 * std::pow(P, 3.0L) - 3 * std::pow(P, 4.0L);
            personNum += W * w.Z[v][i];
            itemNum[i] += W * w.Z[v][i];
            w.PersonSW[v] += W;
            w.ItemSW[i] += W;
            w.ItemSD[i] += M4 - W * W;
            w.ItemSQ[i] += CheckedDiv(M4, W * W);
        }
        const long double u = CheckedDiv(personNum, w.PersonSW[v]);
        w.PersonInfitMsq[v] = u;
        w.PersonInfitT[v] = LogT(u, k);
    }

    for (std::int32_t i = 1; i <= k; ++i) {
        w.InfitMsq[i] = CheckedDiv(itemNum[i], w.ItemSW[i]);
        const long double qIn = CheckedDiv(CheckedSqrt(w.ItemSD[i]), w.ItemSW[i]);
        w.InfitT[i] = CubeRootT(w.InfitMsq[i], qIn);
        const long double qOut = CheckedSqrt(CheckedDiv(w.ItemSQ[i], n * n) - 1 / n);
        w.OutfitT[i] = CubeRootT(w.OutfitMsq[i], qOut);
    }
    faults.Check();
}

std::vector<std::string> ItemFitTable(const TRMData& Data, const TItemFitWork& w)
{
    const std::int32_t k = Data.ItemCount;
    const std::string rule = Indent + "--------------" + ItemCells(k, [](std::int32_t) { return std::string(8, '-'); });
    std::vector<std::string> lines;
    lines.emplace_back();
    lines.push_back(Indent + "          Item" + ItemCells(k, [](std::int32_t i) { return FormatInt(8, i); }));
    lines.push_back(rule);
    AddPRows(lines, "Chi-Square (1)", k, w.Chi1, SubInt32(k, 2));
    lines.emplace_back();
    AddPRows(lines, "Chi-Square (2)", k, w.Chi2, SubInt32(w.Used, 1));
    lines.emplace_back();
    AddTRows(lines, "    Outfit-MSQ", k, w.OutfitMsq, w.OutfitT);
    lines.emplace_back();
    AddTRows(lines, "     Infit-MSQ", k, w.InfitMsq, w.InfitT);
    lines.push_back(rule);

    const std::string noteRule = Indent + RepeatChar('-', 73);
    lines.emplace_back();
    lines.push_back(Indent + "Notes: ");
    lines.push_back(noteRule);
    for (const char* note : {"* Chi-Square (1): Bock & Lieberman (1979)                                ",
                             "                  cf. Embretson & Reise (2000; p.235)                    ",
                             "* Chi-Square (2): Residual based                                         ",
                             "                  cf. Wright & Masters (1982, pp.98-101)                 ",
                             "* Infit and Outfit mean square statistics are based on CML item parameter",
                             "  estimates and the resulting person parameter estimates. Therefore, only",
                             "  respondents with scores larger than 0 and smaller than k (no. of items)",
                             "  are used for computation.                                              "})
        lines.push_back(Indent + note);
    lines.push_back(noteRule);
    return lines;
}

// An undefined p-value (no degrees of freedom) is no evidence of misfit and gets no mark.
std::string ItemFitPMark(long double p) { return (!IsMissing(p) && p <= Alpha) ? "       *" : std::string(8, ' '); }
std::string ItemFitTMark(long double t) { return std::fabs(t) > 2.0L ? "       *" : std::string(8, ' '); }

bool ItemFitStatistics(TRMData& Data, bool PrintResiduals, bool Flag2, bool Flag3)
{
    if (!Flag2 && !Flag3) return false;
    const std::int32_t k = Data.ItemCount;
    std::int32_t used = 0;
    for (std::int32_t v = 1; v <= Data.ObservationCount; ++v)
        if (IsUsedScore(Data.RawScore[v][0], k)) used = AddInt32(used, 1);
    if (used == 0) {
        ListError(Data, "\r\n*** ERROR: No valid observations (r>0 and r<k) left. Fit indices cannot be computed");
        return false;
    }

    bool result = true;
    try {
        auto work = std::make_unique<TItemFitWork>();
        ComputeItemFit(Data, *work);
        if (Data.EditionNumber == 0) {
            TLineBlock log(&LogOf(Data));
            WriteRMatrix(log, "pvi", Data, work->P);
            WriteRMatrix(log, "zvi", Data, work->Z);
        }
        TLineBlock listing(&ListingOf(Data));
        if (PrintResiduals) WriteResiduals(listing, Data, *work);
        for (auto& line : ItemFitTable(Data, *work)) listing.Add(std::move(line));
    } catch (const ERunError&) {
        result = false;
    }
    return result;
}

}  // namespace kv
