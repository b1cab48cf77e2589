/*
 * Measures how well items and respondents fit the Rasch model by comparing the responses with the
 * probabilities that the estimates of slot 0 imply. ItemFitStatistics serves a whole run: it makes
 * sure that usable scores exist, lets ComputeItemFit fill a result object and turns that into log
 * and listing text. Both overloads of ComputeItemFit end in ComputeSums, which first tabulates the
 * model values by raw score and item and then builds the person and item sums from that table. The
 * raw scores, score frequencies and proportions, CmlKsi and CmlSigma have to be in the record
 * beforehand.
 */
#include "rm_itemfit.h"

#include <array>
#include <cmath>
#include <cstring>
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

// Raw scores 0 and k have no finite maximum-likelihood person parameter, so they stay out of the
// fit. With k = 5 the used scores are 1 to 4; with k = 1 there are none.
bool IsUsedScore(std::int32_t r, std::int32_t k) { return r > 0 && r < k; }

// std::pow yields NaN for a negative x with a fractional exponent, hence the check on the result.
long double CubeRoot(long double x) { return CheckFinite(std::pow(x, OneThird)); }

// Wilson-Hilferty standardisation of a mean square whose variance is q^2.
long double CubeRootT(long double msq, long double q)
{
    // A mean square of 1.331 with q = 0.3 gives (1.1 - 1) * 10 + 0.1 = 1.1. A mean square of
    // exactly 1 gives q / 3, not 0.
    return (CubeRoot(msq) - 1) * CheckedDiv(3, q) + q / 3;
}

// Log-scale standardisation of a person's mean square u with df degrees of freedom.
long double LogT(long double u, std::int32_t df)
{
    // A mean square of 1 gives 0, a larger one a positive and a smaller one a negative value. The
    // factor is 1 at df = 8 and 2 at df = 32.
    return (CheckedLn(u) + u - 1) * CheckedSqrt(static_cast<long double>(df) / 8);
}

// Joins one text per item. The callbacks in use return eight characters each, the width of a
// StatRow value, so header, rule and mark rows line up with the numbers.
std::string ItemCells(std::int32_t k, const auto& cell)
{
    std::string s;
    for (std::int32_t i = 1; i <= k; ++i) s += cell(i);
    return s;
}

// The labels passed in are 14 characters long, like the hyphens that open the table's rule; a
// label of another length would shift its row.
std::string StatRow(const std::string& label, std::int32_t k, const TItemVector& x)
{
    std::string s = Indent + label;
    for (std::int32_t i = 1; i <= k; ++i) AppendFields(s, {FormatExt(x[i], 8, 3)});
    return s;
}

// Adds the statistic, its p-value and the mark row for all items; they share one df, so only the
// chi-square value differs between the columns.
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

// Writes the matrix as an R rbind call with one vector per observation. The first entry of each
// vector is the observation number, not a cell. Observations with score 0 or k are written too,
// with the missing marker that ComputeItemFit left in their cells.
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
        // Scores 0 and k take no part in the fit, so the marker is shown instead of a person
        // parameter.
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
        // The z line ends with the person's summaries: sum of z, sum of the variances, then mean
        // square and t for outfit and for infit. The first is read from column 0 of Z, which
        // ComputeItemFit fills last.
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

namespace {

// The model values of one raw score r and item i, which every used observation with score r shares:
// the probability, the squared standardized residual and its product with the variance for the
// answers 0 and 1, the variance and the terms of the variance sums. Each is formed by the same
// operations as for a single cell.
struct TPairValues {
    long double P;
    long double W;
    long double SD;  // M4 - W^2
    long double SQ;  // M4 / W^2
    long double Z[2];
    // The variance cancels the divisor of Z, so this equals (x - P)^2 up to rounding.
    long double WZ[2];
};

using TPairTable = std::array<std::array<TPairValues, 51>, 51>;  // [r][i]
using TAnswerCounts = std::array<std::array<std::array<std::int32_t, 51>, 51>, 3>;  // [0, 1, other][r][i]

// The residual of a response other than 0 and 1, which only hand-made data hold.
long double OddResidual(long double x, long double P) { return CheckedDiv((x - P) * (x - P), (1 - P) * P); }

// With P = 0.8 the answers 0 and 1 give Z = 4 and 0.25, W = 0.16 and WZ = 0.64 and 0.04: the
// unexpected answer weighs far more.
void PairValues(TPairValues& v, long double ksi, long double sigma)
{
    const long double P = RaschProbability(ksi, sigma);
    v.P = P;
    for (const std::int32_t x : {0, 1}) {
        const long double d = x - P;
        v.Z[x] = CheckedDiv(d * d, (1 - P) * P);
    }
    const long double W = P * (1 - P);
    // The fourth central moment of a 0/1 variable, multiplied out. P = 0.8 gives 0.8 - 2.56 +
    // 3.072 - 1.2288 = 0.0832, hence SD = 0.0576 and SQ = 3.25.
    const long double M4 = P - 4 * std::pow(P, 2.0L) + 6 * std::pow(P, 3.0L) - 3 * std::pow(P, 4.0L);
    v.W = W;
    v.SD = M4 - W * W;
    v.SQ = CheckedDiv(M4, W * W);
    for (const std::int32_t x : {0, 1}) v.WZ[x] = W * v.Z[x];
}

// Sums start at 0 but derived figures start as missing, so a respondent who is skipped shows no
// value instead of a perfect-looking 0. The caller checks k and N first, because they bound the
// writes here.
void ClearSums(TItemFitSums& w, std::int32_t k, std::int32_t N)
{
    w.Used = 0;
    for (std::int32_t i = 0; i <= k; ++i) {
        w.Chi1[i] = w.Chi2[i] = 0;
        w.OutfitMsq[i] = w.OutfitT[i] = w.InfitMsq[i] = w.InfitT[i] = MissingValue;
        w.ItemSW[i] = w.ItemSD[i] = w.ItemSQ[i] = w.ItemZ[i] = 0;
    }
    for (std::int32_t v = 0; v <= N; ++v) {
        w.PersonZ[v] = w.PersonSW[v] = 0;
        w.PersonOutfitMsq[v] = w.PersonOutfitT[v] = w.PersonInfitMsq[v] = w.PersonInfitT[v] = MissingValue;
    }
    // Element 0 holds the number of rows, N, and not the number of used ones, although the entries
    // of unused respondents stay missing.
    w.PersonOutfitMsq[0] = w.PersonOutfitT[0] = w.PersonInfitMsq[0] = w.PersonInfitT[0] = N;
}

// Everything but the cells; Cells, when given, receives P and Z of every used cell.
void ComputeSums(TRMData& Data, TItemFitSums& w, TItemFitWork* Cells)
{
    FloatFaultScope faults;
    const std::int32_t k = Data.ItemCount;
    const std::int32_t N = Data.ObservationCount;
    // The tables below are indexed 0 to 50, and ClearSums writes up to k and N, so the limits are
    // tested before it runs.
    if (k < 1 || k > 50 || N < 0 || N > 5000) RaiseRangeError();
    ClearSums(w, k, N);

    // The scores that used observations have: only their model values are formed.
    CheckedArray<bool, 0, 50> present{};
    for (std::int32_t v = 1; v <= N; ++v) {
        const std::int32_t r = Data.RawScore[v][0];
        if (!IsUsedScore(r, k)) continue;
        present[r] = true;
        w.Used = AddInt32(w.Used, 1);
    }
    auto table = std::make_unique_for_overwrite<TPairTable>();  // rows of absent scores stay unread
    CheckedArray<long double, 0, 50> scoreSW{};  // sum of W over the items of score r, in item order
    // At most 49 scores times 50 items, that is 2450 pairs, are evaluated, however many
    // respondents share them.
    for (std::int32_t r = 1; r <= k - 1; ++r) {
        if (!present[r]) continue;
        const long double ksi = Data.CmlKsi[r][0];
        long double sw = 0;
        for (std::int32_t i = 1; i <= k; ++i) {
            TPairValues& pair = (*table)[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
            PairValues(pair, ksi, Data.CmlSigma[i][0]);
            sw += pair.W;
        }
        scoreSW[r] = sw;
    }

    // The person sums follow each observation's answers item by item; the item sums only count them.
    auto counts = std::make_unique<TAnswerCounts>();
    // The residual of an answer other than 0 and 1 depends on the response itself and cannot be
    // rebuilt from counts. Such terms are summed here directly and join the item sums after the
    // score loop.
    TItemVector oddZ{};
    TItemVector oddWZ{};
    TItemVector itemNum{};
    for (std::int32_t v = 1; v <= N; ++v) {
        const std::int32_t r = Data.RawScore[v][0];
        if (!IsUsedScore(r, k)) continue;
        const TPairValues* pairs = (*table)[static_cast<std::size_t>(r)].data();
        const long double* x = Data.Data[v].data();
        long double zSum = 0;
        long double personNum = 0;
        for (std::int32_t i = 1; i <= k; ++i) {
            const TPairValues& pair = pairs[i];
            // A negative result means the response is neither 0 nor 1; otherwise it serves
            // directly as the index into Z and WZ.
            const std::int32_t answer = ZeroOneOf(x[i]);
            long double z;
            long double wz;
            if (answer >= 0) {
                z = pair.Z[answer];
                wz = pair.WZ[answer];
                ++(*counts)[static_cast<std::size_t>(answer)][static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
            } else {
                z = OddResidual(x[i], pair.P);
                wz = pair.W * z;
                // Still counted, in the third plane, because W, SD and SQ depend on P alone and
                // their item sums must include this cell.
                ++(*counts)[2][static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
                oddZ[i] += z;
                oddWZ[i] += wz;
            }
            zSum += z;
            personNum += wz;
            // Rows of respondents with score 0 or k never get here, so their cells keep what the
            // caller put there.
            if (Cells != nullptr) {
                std::memcpy(&Cells->P[v][i], &pair.P, sizeof(long double));
                std::memcpy(&Cells->Z[v][i], &z, sizeof(long double));
            }
        }
        w.PersonZ[v] = zSum;
        w.PersonSW[v] = scoreSW[r];
        // Outfit is the plain mean of the z values, while infit weights each by its variance. Two
        // cells with z = 4 and 1 and W = 0.16 and 0.25 give an outfit of 2.5 and an infit of (0.64
        // + 0.25) / 0.41, about 2.17.
        const long double outfit = zSum / k;
        w.PersonOutfitMsq[v] = outfit;
        w.PersonOutfitT[v] = LogT(outfit, k - 1);
        const long double infit = CheckedDiv(personNum, scoreSW[r]);
        w.PersonInfitMsq[v] = infit;
        w.PersonInfitT[v] = LogT(infit, k);
    }

    for (std::int32_t i = 1; i <= k; ++i) {
        long double z = 0;
        long double num = 0;
        long double sw = 0;
        long double sd = 0;
        long double sq = 0;
        for (std::int32_t r = 1; r <= k - 1; ++r) {
            // The table rows of absent scores were never initialised, so this test has to stay the
            // same as the one that guarded the filling.
            if (!present[r]) continue;
            const TPairValues& pair = (*table)[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
            const long double n0 = (*counts)[0][static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
            const long double n1 = (*counts)[1][static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
            const long double all = n0 + n1 + (*counts)[2][static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
            // Counts replace a second pass over the respondents: at P = 0.8, 30 answers of 0 and
            // 70 of 1 add 30 * 4 + 70 * 0.25 = 137.5 to z and 100 * 0.16 = 16 to sw.
            z += n0 * pair.Z[0] + n1 * pair.Z[1];
            num += n0 * pair.WZ[0] + n1 * pair.WZ[1];
            sw += all * pair.W;
            sd += all * pair.SD;
            sq += all * pair.SQ;
        }
        w.ItemZ[i] = z + oddZ[i];
        itemNum[i] = num + oddWZ[i];
        w.ItemSW[i] = sw;
        w.ItemSD[i] = sd;
        w.ItemSQ[i] = sq;
        // Element 0 gathers the total over all items, which later becomes the corner of the Z
        // table.
        w.ItemZ[0] += w.ItemZ[i];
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
            // Sets the observed share of positive answers in a score group against the model's. A
            // group of 50 with a share of 0.7 where E = 0.8 adds 50 * 0.01 / 0.16 = 3.125.
            chi += nr * CheckedDiv(d * d, (1 - E) * E);
        }
        w.Chi1[i] = CheckFinite(chi);
        w.Chi2[i] = CheckFinite(w.ItemZ[i]);
        if (w.ItemZ[i] > 0) w.OutfitMsq[i] = CheckedDiv(w.ItemZ[i], n);
    }

    for (std::int32_t i = 1; i <= k; ++i) {
        w.InfitMsq[i] = CheckedDiv(itemNum[i], w.ItemSW[i]);
        // The infit's standard deviation is the root of the summed SD over the summed W: 4 and 10
        // give 2 / 10 = 0.2.
        const long double qIn = CheckedDiv(CheckedSqrt(w.ItemSD[i]), w.ItemSW[i]);
        w.InfitT[i] = CubeRootT(w.InfitMsq[i], qIn);
        // Each cell contributes SQ - 1 to the variance of the summed z, and dividing by n^2 leaves
        // the term 1 / n. With n = 100 and ItemSQ = 325 that is 0.0325 - 0.01 = 0.0225, so q =
        // 0.15.
        const long double qOut = CheckedSqrt(CheckedDiv(w.ItemSQ[i], n * n) - 1 / n);
        w.OutfitT[i] = CubeRootT(w.OutfitMsq[i], qOut);
    }
    // Comes after the last calculation, so that the scope opened at the top spans the table, the
    // sums and the statistics.
    faults.Check();
}

}  // namespace

void ComputeItemFit(TRMData& Data, TItemFitSums& Sums) { ComputeSums(Data, Sums, nullptr); }

void ComputeItemFit(TRMData& Data, TItemFitWork& w)
{
    const std::int32_t k = Data.ItemCount;
    const std::int32_t N = Data.ObservationCount;
    // ComputeSums makes the same test, but the cells are cleared before it is called, so the
    // bounds are needed here as well.
    if (k < 1 || k > 50 || N < 0 || N > 5000) RaiseRangeError();
    for (std::int32_t v = 0; v <= N; ++v) {
        for (std::int32_t i = 0; i <= k; ++i) {
            w.P[v][i] = MissingValue;
            w.Z[v][i] = MissingValue;
        }
        w.Z[v][0] = 0;
    }
    for (std::int32_t i = 0; i <= k; ++i) w.Z[0][i] = 0;
    // The same object is passed twice: as the sums to fill and as the store for the cells.
    ComputeSums(Data, w, &w);
    // The margins are copied once the sums are complete: column 0 gets the persons' sums, row 0
    // the items' sums, and the corner the grand total from ItemZ[0].
    for (std::int32_t v = 1; v <= N; ++v) w.Z[v][0] = w.PersonZ[v];
    for (std::int32_t i = 0; i <= k; ++i) w.Z[0][i] = w.ItemZ[i];
}

// Needs only the sums, so the table can be built after either overload of ComputeItemFit.
std::vector<std::string> ItemFitTable(const TRMData& Data, const TItemFitSums& w)
{
    const std::int32_t k = Data.ItemCount;
    const std::string rule = Indent + "--------------" + ItemCells(k, [](std::int32_t) { return std::string(8, '-'); });
    std::vector<std::string> lines;
    lines.emplace_back();
    lines.push_back(Indent + "          Item" + ItemCells(k, [](std::int32_t i) { return FormatInt(8, i); }));
    lines.push_back(rule);
    // The score-group test has k - 2 degrees of freedom, the residual test below one less than the
    // used respondents: 10 items and 200 used rows give 8 and 199.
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
// The size of t counts and not its sign, so departures in both directions are marked; a t of
// exactly 2 is not.
std::string ItemFitTMark(long double t) { return std::fabs(t) > 2.0L ? "       *" : std::string(8, ' '); }

bool ItemFitStatistics(TRMData& Data, bool PrintResiduals, bool Flag2, bool Flag3)
{
    // The two flags act only here: either one lets the computation run, and with both off nothing
    // is written.
    if (!Flag2 && !Flag3) return false;
    const std::int32_t k = Data.ItemCount;
    std::int32_t used = 0;
    for (std::int32_t v = 1; v <= Data.ObservationCount; ++v)
        if (IsUsedScore(Data.RawScore[v][0], k)) used = AddInt32(used, 1);
    // Without a used respondent the mean squares would be divided by n = 0, so the run stops here
    // with an error line.
    if (used == 0) {
        ListError(Data, "\r\n*** ERROR: No valid observations (r>0 and r<k) left. Fit indices cannot be computed");
        return false;
    }

    bool result = true;
    try {
        // The cells are kept only for the outputs that show them.
        const bool developer = Data.EditionNumber == 0;
        std::unique_ptr<TItemFitWork> work;
        std::unique_ptr<TItemFitSums> sums;
        // Exactly one of the two pointers gets set. The writers below dereference work only under
        // conditions that also hold here, so a new use of the cells must be added to this test.
        if (developer || PrintResiduals) {
            work = std::make_unique<TItemFitWork>();
            ComputeItemFit(Data, *work);
        } else {
            sums = std::make_unique<TItemFitSums>();
            ComputeItemFit(Data, *sums);
        }
        if (developer) {
            TLineBlock log(&LogOf(Data));
            WriteRMatrix(log, "pvi", Data, work->P);
            WriteRMatrix(log, "zvi", Data, work->Z);
        }
        TLineBlock listing(&ListingOf(Data));
        if (PrintResiduals) WriteResiduals(listing, Data, *work);
        for (auto& line : ItemFitTable(Data, work ? static_cast<const TItemFitSums&>(*work) : *sums))
            listing.Add(std::move(line));
    } catch (const ERunError&) {
        // A run error becomes a false result and does not reach the caller. If the computation
        // raised it, neither log nor listing has received any fit output, since writing starts
        // afterwards.
        result = false;
    }
    return result;
}

}  // namespace kv
