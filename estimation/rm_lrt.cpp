/*
 * Compares two groups' conditional maximum-likelihood fits with a fit over the same rows, to test
 * whether one set of item difficulties serves both. RunLRT drives everything: it sets the
 * reference likelihood, estimates slots 1 and 2, computes the z values and the optional Wald
 * statistic, and then lists tables and tests and calls the bootstrap. The record carries the
 * state: group codes select the rows, slot 0 must already hold the total sample's estimates, and
 * slots 1 and 2 are overwritten. The pooled fit borrows slot 1, so it has to come before the group
 * fits. A failed group fit ends the run before any table is written.
 */
#include "rm_lrt.h"

#include <cmath>
#include <memory>
#include <vector>

#include "rm_bootstrap.h"
#include "rm_chi2.h"
#include "rm_cml.h"
#include "rm_export.h"
#include "rm_format.h"
#include "rm_gamm.h"
#include "rm_invert.h"
#include "rm_vector.h"

namespace kv {

namespace {

constexpr std::int32_t MaxTestNo = 100;  // last test whose z values the record keeps

// The dashes follow the row layout: a 12-column label and 24 columns per sample, so the first
// sample's last digit and its last dash both stand in column 36. A change of field width has to be
// made in the rules, headers and rows together.
const std::string LrtItemRule =
    "       ------- ---------------------   ---------------------   ---------------------   -------------- --------";
const std::string LrtScoreRule =
    "       ------- ---------------------   ---------------------   ---------------------   --------------";
const std::string FootRule = "       ------- ---------------------   ---------------------   ---------------------";
const std::string TestRule = "       -------------------------------------";

// n must not be negative: the cast to size_t would turn it into a huge length.
std::string Blanks(std::int32_t n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The long double factor comes first, so the division is not an integer one: 1 of 8 gives 12.5,
// not 0.
long double LrtPercent(std::int32_t count, std::int32_t of) { return 100.0L * count / of; }

// Puts the listing and log of the record aside for the length of a scope and restores them and
// the message counters afterwards, also when a run error leaves the scope.
class TSilentScope {
public:
    // The initialisers save the pointers and counters before the body redirects the record to
    // scratch_, which is fully constructed by then.
    explicit TSilentScope(TRMData& Data)
        : data_(Data), listing_(Data.ListingMemo), log_(Data.LogMemo), errors_(Data.ErrorCount),
          warnings_(Data.WarningCount), internal_(Data.InternalErrorCount)
    {
        Data.ListingMemo = &scratch_;
        Data.LogMemo = &scratch_;
    }
    // A copy would restore the record a second time, possibly after later messages had been
    // counted, so copying is ruled out.
    TSilentScope(const TSilentScope&) = delete;
    TSilentScope& operator=(const TSilentScope&) = delete;
    ~TSilentScope()
    {
        // The pointers go back before scratch_ is destroyed, as members outlive the destructor
        // body; the record is never left pointing at a dead pane.
        data_.ListingMemo = listing_;
        data_.LogMemo = log_;
        data_.ErrorCount = errors_;
        data_.WarningCount = warnings_;
        data_.InternalErrorCount = internal_;
    }

private:
    TRMData& data_;
    ITextPane* listing_;
    ITextPane* log_;
    std::int32_t errors_;
    std::int32_t warnings_;
    std::int32_t internal_;
    MemoryTextPane scratch_;
};

// A nonzero result tells RunLRT that the total sample covers more rows than the two groups, so
// that its log-likelihood cannot be the reference.
std::int32_t RowsInNeitherGroup(const TRMData& Data)
{
    std::int32_t rows = 0;
    for (std::int32_t v = 1; v <= Data.ObservationCount; ++v)
        if (Data.GroupCode[v] != 1 && Data.GroupCode[v] != 2) ++rows;
    return rows;
}

// The conditional log-likelihood of the rows of both groups together. When rows fall in neither
// group, the total sample's log-likelihood includes them and 2 (L1 + L2 - L0) would grow with
// their misfit: the reference must be estimated over the same rows as the groups. Slot 1 serves
// as work space (the estimation of group 1 overwrites it next); its messages are not the test's.
long double PooledLogLikelihood(TRMData& Data, std::int32_t GammaCode, bool AutoCorrect)
{
    // The rows of group 2 are remembered before the codes are merged; afterwards nothing in
    // GroupCode tells them from those of group 1.
    std::vector<std::int32_t> second;
    for (std::int32_t v = 1; v <= Data.ObservationCount; ++v)
        if (Data.GroupCode[v] == 2) second.push_back(v);
    // The destructor puts the codes back on every way out, including an exception from the
    // estimation. The object exists before the first code is changed, and the vector it refers to
    // is declared earlier and so outlives it.
    struct TRestoreCodes {
        TRMData& data;
        const std::vector<std::int32_t>& rows;
        ~TRestoreCodes()
        {
            for (const std::int32_t v : rows) data.GroupCode[v] = 2;
        }
    } restore{Data, second};
    for (const std::int32_t v : second) Data.GroupCode[v] = 1;

    TSilentScope silent(Data);
    std::int32_t n = MissingInt;
    std::int32_t iterations = MissingInt;
    long double L = MissingValue;
    // Only the log-likelihood is of use here; the row and iteration counts are dropped, and a
    // failed fit is reported to the caller as MissingValue.
    if (!EstimateCML(Data, 1, GammaCode, AutoCorrect, n, iterations, L)) return MissingValue;
    return L;
}

// Conditional information of the difficulties of items 1..k-1 in group slot g, the last item's
// parameter fixed: the covariances of the item responses given the raw score, summed over the
// scores with the group's score frequencies. False when a probability cannot be formed.
bool ConditionalInformation(TRMData& Data, std::int32_t g, TItemMatrix& I)
{
    const std::int32_t k = Data.ItemCount;
    TParamVector a{};
    // Cell 0 of a parameter vector carries the number of parameters that follow.
    a[0] = k;
    // Dividing by the last item's parameter gives a[k] = 1, the same normalisation that
    // WaldStatistic applies to the differences.
    for (std::int32_t i = 1; i <= k; ++i) a[i] = CheckedDiv(Data.CmlEps[i][g], Data.CmlEps[k][g]);
    ComputeGamma(Data.Gamma, a, GammaSummation2Code, 0.0L);
    // These are references into the record's work space: another ComputeGamma before the loops end
    // would change the values under them, and the call for group 2 replaces those of group 1.
    const TGammaMatrix& gx = Data.Gamma.GX;
    const TGammaCube& gx2 = Data.Gamma.GX2;

    for (auto& row : I) row.Fill(0.0L);
    // Scores 0 and k are left out because they fix every answer, so their conditional variance is
    // zero.
    for (std::int32_t r = 1; r <= k - 1; ++r) {
        const long double nr = Data.ScoreFrequency[r][g];
        if (nr == 0) continue;
        // Written as a negated comparison so that a NaN is refused as well as zero or a negative
        // value.
        if (!(gx[r][0] > 0)) return false;
        TParamVector p{};
        // Probability of a 1 on item i given score r: its parameter times the sum over the other
        // items for r - 1, over the sum for r. With three items all at 1 and r = 2 this is 1 * 2 /
        // 3.
        for (std::int32_t i = 1; i <= k - 1; ++i) p[i] = a[i] * gx[r - 1][i] / gx[r][0];
        for (std::int32_t i = 1; i <= k - 1; ++i) {
            I[i][i] += nr * p[i] * (1 - p[i]);
            for (std::int32_t j = i + 1; j <= k - 1; ++j) {
                // Probability that items i and j are both 1 given score r. At r = 1 it is zero,
                // and r - 2 would index before the table. With three equal items and r = 2 it is
                // 1/3, so the covariance is 1/3 - 4/9 = -1/9.
                const long double both = r >= 2 ? a[i] * a[j] * gx2[r - 2][i][j] / gx[r][0] : 0.0L;
                I[i][j] += nr * (both - p[i] * p[j]);
                I[j][i] = I[i][j];
            }
        }
    }
    for (std::int32_t i = 1; i <= k - 1; ++i)
        for (std::int32_t j = 1; j <= k - 1; ++j) CheckFinite(I[i][j]);
    return true;
}

// Seven item matrices, kept together so that WaldStatistic can put them on the heap instead of the
// stack.
struct TWaldWork {
    TItemMatrix I1{};
    TItemMatrix I2{};
    TItemMatrix V1{};
    TItemMatrix V2{};
    TItemMatrix S{};
    TItemMatrix SInv{};
    TItemMatrix Check{};
};

void ListSquare(const TItemMatrix& M, std::int32_t n, ITextPane& log, char separator = ',')
{
    ListMatrix(M, n, n, 8, 4, log, separator);
}

// Lines of the model tests of one split (the developer lines only in developer mode).
std::vector<std::string> ModelTestLines(const TRMData& Data, const std::string& SplitName, bool Wald,
                                        long double LR, long double W, long double Effect, long double Impact)
{
    // One difficulty per group is fixed by the normalisation, which leaves k - 1 free differences;
    // with 10 items df is 9.
    const std::int32_t df = Data.ItemCount - 1;
    const bool developer = Data.EditionNumber == 0;
    // A statistic that was set to missing has no p-value and no verdict.
    const bool missing = LR == MissingValue;
    std::vector<std::string> lines;
    lines.emplace_back();
    lines.emplace_back();
    lines.push_back("       Model tests (" + SplitName + ")");
    if (developer) {
        lines.push_back(TestRule);
        lines.push_back("                          Effect: " + FormatExt(Effect, 10, 3));
        lines.push_back("                          Impact: " + FormatExt(Impact, 10, 3));
    }
    lines.push_back(TestRule);
    lines.push_back("                  LRT Chi-Square: " + FormatExt(LR, 10, 3));
    if (Wald && developer) lines.push_back("                 Wald Chi-Square: " + FormatExt(W, 10, 3));
    lines.push_back("                              df: " + FormatInt(6, df));
    lines.push_back("              crit. Chi-Sq. (5%): " + FormatExt(CritChi2_95(df), 10, 3));
    lines.push_back(TestRule);
    const char mark = missing ? '?' : SignificanceMark(df, LR);
    lines.push_back("                           Sign.: " + PadLeft(std::string(1, mark), 10));
    lines.push_back("                               p: " +
                    FormatExt(missing ? MissingValue : Chi2UpperTailSeries(df, LR), 10, 3));
    if (developer) lines.push_back("        Wilson-Hilferty z-approx: " + FormatExt(CritChi2Alpha(df, 3, LR), 10, 3));
    lines.push_back(TestRule);
    return lines;
}

// Where the parametric bootstrap of the statistic attaches (m = Settings.Samples > 0): it runs
// after a successful test and writes its summary block, or notes after a failed one that it
// cannot run.
void BootstrapBlock(TRMData& Data, std::int32_t TestNo, const TLrtSettings& Settings, bool TestOk, ITextPane& Memo)
{
    RunTestBootstrap(Data, TestNo, Settings, TestOk, Memo);
}

}  // namespace

// Forms each group's information matrix, inverts it to a covariance matrix, adds the two and
// inverts the sum to weight the difficulty differences. Both slots must hold successful estimates.
// Any step that fails gives MissingValue, while the matrices logged up to then stay in the log.
long double WaldStatistic(TRMData& Data)
{
    const std::int32_t k = Data.ItemCount;
    const std::int32_t n = k - 1;
    // With a single item nothing is left to compare once that item is fixed.
    if (n < 1) return MissingValue;
    ITextPane& log = LogOf(Data);
    auto w = std::make_unique<TWaldWork>();

    if (!ConditionalInformation(Data, 1, w->I1) || !ConditionalInformation(Data, 2, w->I2)) return MissingValue;
    ListSquare(w->I1, n, log);
    ListSquare(w->I2, n, log);
    if (!InvertMatrix(w->I1, w->V1, n) || !InvertMatrix(w->I2, w->V2, n)) return MissingValue;
    // The groups hold different rows, so the covariance of the difference of their estimates is
    // the sum of the two covariances.
    for (std::int32_t i = 1; i <= n; ++i)
        for (std::int32_t j = 1; j <= n; ++j) w->S[i][j] = CheckFinite(w->V1[i][j] + w->V2[i][j]);
    ListSquare(w->S, n, log);
    if (!InvertMatrix(w->S, w->SInv, n)) return MissingValue;
    ListSquare(w->SInv, n, log);

    // S S^-1 should be the identity; its corner shows how far the off-diagonal is from it.
    long double offDiagonal = 0;
    for (std::int32_t i = 1; i <= n; ++i)
        for (std::int32_t j = 1; j <= n; ++j) {
            long double s = 0;
            for (std::int32_t l = 1; l <= n; ++l) s += w->S[i][l] * w->SInv[l][j];
            w->Check[i][j] = s;
            if (i != j) offDiagonal += std::fabs(s);
        }
    // No limit is applied to this sum: the statistic is computed however large it is.
    w->Check[0][0] = offDiagonal;
    ListSquare(w->Check, n, log, ' ');

    TParamVector d{};
    d[0] = n;
    long double sum = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        // Each group's difficulties are taken relative to its own last item, so a shift of a whole
        // scale cancels. With 0.5 and -0.1 in group 1 and 0.2 and 0.1 in group 2 the difference is
        // 0.6 - 0.1 = 0.5.
        d[i] = (Data.CmlSigma[i][1] - Data.CmlSigma[k][1]) - (Data.CmlSigma[i][2] - Data.CmlSigma[k][2]);
        sum += d[i];
    }
    log.Append("\n" + FormatVector(d, n, 8, 4) + " sum=" + FormatExt(sum, 8, 3));

    long double W = 0;
    for (std::int32_t i = 1; i <= n; ++i)
        for (std::int32_t j = 1; j <= n; ++j) W += d[i] * w->SInv[i][j] * d[j];
    return CheckFinite(W);
}

bool RunLRT(TRMData& Data, std::int32_t TestNo, std::int32_t GammaCode, bool Wald, TLrtSettings Settings,
            const std::string& SplitName, ITextPane& Memo)
{
    const bool autoCorrect = Settings.AutoCorrect;
    // Cleared first so that a run that fails cannot leave the statistic of an earlier split in the
    // record.
    Data.LrtChiSquare = MissingValue;
    std::int32_t n1 = MissingInt;
    std::int32_t n2 = MissingInt;
    std::int32_t it1 = MissingInt;
    std::int32_t it2 = MissingInt;
    long double L1 = MissingValue;
    long double L2 = MissingValue;

    const std::int32_t outside = RowsInNeitherGroup(Data);
    // This must stay above the group estimations: run later, it would replace group 1's estimates
    // in slot 1, which the z values, the tables and the Wald test read.
    const long double pooledL = outside > 0 ? PooledLogLikelihood(Data, GammaCode, autoCorrect) : MissingValue;

    // Both groups are estimated even when the first fails, so both CmlOk flags describe this
    // split.
    Data.CmlOk[1] = EstimateCML(Data, 1, GammaCode, autoCorrect, n1, it1, L1);
    Data.CmlOk[2] = EstimateCML(Data, 2, GammaCode, autoCorrect, n2, it2, L2);
    const bool ok = Data.CmlOk[1] && Data.CmlOk[2];
    if (!ok) {
        BootstrapBlock(Data, TestNo, Settings, false, Memo);
        return false;
    }

    const long double W = Wald ? WaldStatistic(Data) : MissingValue;

    const std::int32_t k = Data.ItemCount;
    const std::int32_t n = AddInt32(n1, n2);
    const auto& sigma = Data.CmlSigma;

    TItemVector z{};
    for (std::int32_t i = 1; i <= k; ++i) {
        const long double I1 = Data.CmlItemInformation[i][1];
        const long double I2 = Data.CmlItemInformation[i][2];
        // The difference over its standard error, with the inverse informations as variances. A
        // difference of 0.5 with information 4 in both groups gives 0.5 / sqrt(0.5) = 0.707.
        // Without positive information in both groups z is missing.
        z[i] = I1 > 0 && I2 > 0 ? (sigma[i][1] - sigma[i][2]) / std::sqrt(1 / I1 + 1 / I2) : MissingValue;
    }
    // TestNo is a column index of LrtItemZ, so a number outside the range must not be stored; the
    // z values still appear in the table.
    const bool keepZ = TestNo >= 0 && TestNo <= MaxTestNo;
    if (keepZ)
        for (std::int32_t i = 1; i <= k; ++i) Data.LrtItemZ[i][TestNo] = z[i];

    TLineBlock out(&Memo);
    if (!keepZ)
        out.Add("       * NOTE: The z-values of test " + IntText(TestNo) + " are not kept (room for tests 0 to " +
                IntText(MaxTestNo) + ").");

    const std::int32_t count[3] = {n, n1, n2};
    out.Add("");
    out.Add("       Frequencies and estimates");
    out.Add("       ---------------------------------------------------------------------------------------------- --------");
    out.Add("               Total                   Grp 1                   Grp 2                      Fischer-    ");
    out.Add("               ---------------------   ---------------------   ---------------------    Scheiblechner ");
    out.Add("       Item       n+       %    Est.      n+       %    Est.      n+       %    Est.      z-value     Variable");
    out.Add(LrtItemRule);
    for (std::int32_t i = 1; i <= k; ++i) {
        std::string line = Blanks(10) + FormatInt(2, i);
        for (std::int32_t g = 0; g <= 2; ++g)
            AppendFields(line, {FormatInt(8, Data.ItemTotal[i][g]), FormatExt(LrtPercent(Data.ItemTotal[i][g], count[g]), 8, 1),
                                FormatExt(sigma[i][g], 8, 3)});
        out.Add(line + Blanks(5) + FormatExt(z[i], 8, 3) + Blanks(5) + Data.ItemNames[i]);
    }
    out.Add(LrtItemRule);
    out.Add("       Total" + FormatInt(8, n) + Blanks(16) + FormatInt(8, n1) + Blanks(16) + FormatInt(8, n2));
    out.Add("");
    out.Add("       Score       n       %    Est.       n       %    Est.       n       %    Est.         Diff");
    out.Add(LrtScoreRule);
    const auto& ksi = Data.CmlKsi;
    for (std::int32_t r = 0; r <= k; ++r) {
        std::string line = Blanks(10) + FormatInt(2, r);
        for (std::int32_t g = 0; g <= 2; ++g)
            AppendFields(line, {FormatInt(8, Data.ScoreFrequency[r][g]),
                                FormatExt(LrtPercent(Data.ScoreFrequency[r][g], count[g]), 8, 1), FormatExt(ksi[r][g], 8, 3)});
        out.Add(line + Blanks(5) + FormatExt(Difference(ksi[r][1], ksi[r][2]), 8, 3));
    }
    out.Add(LrtScoreRule);
    out.Add("       Total   " + FormatInt(5, n) + "   100.0" + Blanks(8) + FormatInt(8, n1) + "   100.0" + Blanks(8) +
            FormatInt(8, n2) + "   100.0");
    out.Add(FootRule);
    out.Add("       Iter.   " + Blanks(16) + FormatInt(5, Data.CmlIterations) + Blanks(16) + FormatInt(8, it1) +
            Blanks(16) + FormatInt(8, it2));
    // The first column shows the total sample's log-likelihood even when the test below uses the
    // pooled one; the note that follows then gives the value used.
    out.Add(JoinFields({"       log.L.  ", FormatExt(Data.CmlLogLikelihood, 21, 10), FormatExt(L1, 24, 10),
                        FormatExt(L2, 24, 10)}));
    out.Add(FootRule);

    long double L0 = Data.CmlLogLikelihood;
    if (outside > 0) {
        L0 = pooledL;
        if (pooledL == MissingValue) {
            out.Add("       ** WARNING: The observations of both groups together cannot be estimated; no LRT statistic.");
            Data.WarningCount = AddInt32(Data.WarningCount, 1);
        } else {
            out.Add("       * NOTE: " + IntText(outside) + " observation(s) in neither group: the LRT compares with log.L. " +
                    FormatExt(pooledL, 0, 10) + " of the " + IntText(n) + " observations of both groups.");
        }
    }
    // With L1 = -100, L2 = -120 and L0 = -225 the statistic is 2 * 5 = 10. A missing reference is
    // passed on rather than entering the arithmetic as a number.
    long double LR = L0 == MissingValue ? MissingValue : CheckFinite(2 * (L1 + L2 - L0));
    // Separate fits cannot do worse than a common one at the exact maxima, so a negative value
    // points to inexact estimates. Any value below zero, however small, becomes missing.
    if (LR != MissingValue && LR < 0) {
        out.Add("");
        out.Add("       ** WARNING: Total log-likelihood exceeds sum of subgroup log-likelihoods:");
        out.Add("                   A negative chisquare value would result: " + FormatExt(LR, 10, 6));
        out.Add("                   The result has been set to missing.");
        out.Add("");
        Data.WarningCount = AddInt32(Data.WarningCount, 1);
        LR = MissingValue;
    }
    Data.LrtChiSquare = LR;

    // Effect is the mean squared difference of the item difficulties: 0.3, -0.1 and -0.2 give 0.14
    // / 3 = 0.047.
    long double effect = 0;
    for (std::int32_t i = 1; i <= k; ++i) effect += (sigma[i][1] - sigma[i][2]) * (sigma[i][1] - sigma[i][2]);
    effect /= k;
    // Scores without an estimate in one group say nothing about the groups' difference.
    long double impact = 0;
    std::int32_t scores = 0;
    for (std::int32_t r = 1; r <= k - 1; ++r) {
        const long double diff = Difference(ksi[r][1], ksi[r][2]);
        if (diff == MissingValue) continue;
        impact += std::fabs(diff);
        ++scores;
    }
    // Impact is the mean absolute difference over the scores counted, not over k - 1; when no
    // score has estimates in both groups it is missing instead of a division by zero.
    impact = scores > 0 ? impact / scores : MissingValue;

    for (auto& line : ModelTestLines(Data, SplitName, Wald, LR, W, effect, impact)) out.Add(std::move(line));
    // Flushed before the bootstrap writes to the same pane, so that its block follows the tables.
    out.Flush();

    BootstrapBlock(Data, TestNo, Settings, true, Memo);
    // True reports that both groups were estimated; LrtChiSquare may still be missing, so callers
    // must check it separately.
    return true;
}

}  // namespace kv
