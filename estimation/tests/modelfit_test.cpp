// The fit figures of a run's model-fit block and model tests: information criteria, the
// saturated-model test, the score term of the Martin-Löf statistic and the Šidák levels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "record_fixture.h"
#include "rm_format.h"
#include "rm_modelfit.h"

using namespace kv;
using kv::testing::BoundRecordFixture;

namespace {

// Fixture that writes pattern counts straight into the record d, so the saturated-model tests need
// no raw answers.
class ModelFit : public BoundRecordFixture {
protected:
    // Distinct patterns of k items with their frequencies; N is their sum.
    void SetPatterns(std::int32_t k, const std::vector<std::int32_t>& frequencies)
    {
        d->ItemCount = k;
        d->PatternCount = static_cast<std::int64_t>(frequencies.size());
        std::int32_t n = 0;
        for (std::size_t p = 0; p < frequencies.size(); ++p) {
            // Pattern rows count from 1 and column 0 holds the frequency, so the zero-based index
            // is shifted by one.
            d->Patterns[static_cast<std::int64_t>(p) + 1][0] = frequencies[p];
            n += frequencies[p];
        }
        d->ObservationCount = n;
        // The saturated df is 2^k - 1 minus this count: 1023 - 19 = 1004 for k = 10, and 63 - 11 =
        // 52 for k = 6.
        d->MmlParamCount = 2 * k - 1;
        d->PatternsValid = true;
    }
};

// Gives the trimmed rest of the first line that starts with head. Blanks inside head count, so it
// must match the listing's indentation exactly. An absent line yields a marker text, so a failed
// comparison names the line and a test can assert its absence.
std::string Field(const std::vector<std::string>& lines, const std::string& head)
{
    for (const std::string& line : lines)
        if (line.rfind(head, 0) == 0) return TrimBlanks(line.substr(head.size()));
    return "<no line " + head + ">";
}

// ---- information criteria ----------------------------------------------------------------------

struct TCriteriaCase {
    long double L;
    std::int32_t k;
    std::int32_t N;
    const char* Aic;
    const char* Bic;
    const char* Caic;
    const char* Aicc;
};

// p = 2k - 1. N = p + 1 leaves AICc undefined; N < p + 1 gives a negative correction that stays.
const TCriteriaCase CriteriaCases[] = {
    // AIC = 200 + 10, BIC = 200 + 5 ln 100, CAIC = BIC + 5, AICc = 210 + 60 / 94
    {-100.0L, 3, 100, "210.00", "223.03", "228.03", "210.64"},
    {-100.0L, 3, 6, "210.00", "208.96", "213.96", "."},
    // N = 5: correction 60 / -1
    {-100.0L, 3, 5, "210.00", "208.05", "213.05", "150.00"},
    {MissingValue, 3, 100, ".", ".", ".", "."},
};

TEST_F(ModelFit, InformationCriteriaFollowTheirClosedForms)
{
    for (const TCriteriaCase& c : CriteriaCases) {
        SCOPED_TRACE(c.N);
        d->MmlLogLik = c.L;
        d->ItemCount = c.k;
        // Only k and N are set here, not MmlParamCount. With k = 3 the expected figures use p = 5,
        // so the AICc correction is 2 * 5 * 6 / (N - 6).
        d->ObservationCount = c.N;
        d->CmlLogLikByGroup[0] = -40.0L;
        ComputeInfoCriteria(*d);
        const std::vector<std::string> lines = InfoCriteriaLines(*d);
        // The conditional log-likelihood is expected in the last case too, where the marginal one
        // is missing and the four criteria print as dots.
        EXPECT_EQ(Field(lines, "       Log.Lik (cML): "), "-40.00000000");
        EXPECT_EQ(Field(lines, "                 AIC:  "), c.Aic);
        EXPECT_EQ(Field(lines, "                 BIC:  "), c.Bic);
        EXPECT_EQ(Field(lines, "                CAIC:  "), c.Caic);
        EXPECT_EQ(Field(lines, "                AICc:  "), c.Aicc);
    }
}

// ---- saturated model ---------------------------------------------------------------------------

TEST_F(ModelFit, SaturatedLogLikelihoodAndDegreesOfFreedom)
{
    // Frequencies 5, 3, 2 of N = 10: sum f ln(f / N).
    SetPatterns(10, {5, 3, 2});
    d->MmlLogLik = -12.0L;
    const long double sat = 5 * std::log(0.5L) + 3 * std::log(0.3L) + 2 * std::log(0.2L);
    const TSaturatedTest t = SaturatedModelTest(*d);
    EXPECT_NEAR(static_cast<double>(t.LogLik), static_cast<double>(sat), 1e-15);
    EXPECT_EQ(t.ParamCount, 1023);
    EXPECT_EQ(t.Df, 1004);
    EXPECT_EQ(t.ChiDf, 1004);
    EXPECT_NEAR(static_cast<double>(t.ChiSquare), static_cast<double>(-2 * (-12.0L - sat)), 1e-12);
    EXPECT_EQ(d->SatParamCount, 1023);
    EXPECT_EQ(d->SatChiSquare, t.ChiSquare);
    // Geometric mean over the N k = 10 * 10 answers: exp(L / (N k)) = exp(-0.12) = 0.887.
    EXPECT_NEAR(static_cast<double>(t.AverageP), std::exp(-12.0 / 100.0), 1e-15);
}

struct TUndefinedCase {
    const char* Name;
    std::int32_t k;
    long double L;
    const char* ChiSquare;
    const char* Df;
    const char* Crit;
    const char* Average;
};

// Without a marginal log-likelihood or with a df beyond the chi-square routines nothing may read
// as "not significant": statistic or df, p and mark stay undefined.
const TUndefinedCase UndefinedCases[] = {
    {"L missing", 6, MissingValue, ".", "52", "69.83", "."},
    {"negative statistic", 6, -0.1L, ".", "52", "69.83", "0.998"},
    {"k = 32", 32, -2000.0L, "3959.49", "4294967232", ".", "0.002"},
    {"k = 40", 40, -2000.0L, "3959.49", "1099511627696", ".", "0.007"},
};

// With 32 or 40 items the statistic itself is defined, 2 (2000 - 20.25) = 3959.49, but the
// critical value is not, and that alone withholds p and the sign. The average, exp(L / (10 k)),
// depends on L only and is printed whenever L exists: k = 32 gives exp(-6.25) = 0.002.
TEST_F(ModelFit, UndefinedSaturatedTestsPrintDotsAndAQuestionMark)
{
    for (const TUndefinedCase& c : UndefinedCases) {
        SCOPED_TRACE(c.Name);
        SetPatterns(c.k, {2, 2, 1, 1, 1, 1, 1, 1});  // N = 10, L_sat = -2 ln 5 * 2 - 6 ln 10 = -20.25
        d->MmlLogLik = c.L;
        const TSaturatedTest t = SaturatedModelTest(*d);
        const std::vector<std::string> lines = SaturatedModelLines(*d, t, true);
        EXPECT_EQ(Field(lines, "                     Chi-Square: "), c.ChiSquare);
        EXPECT_EQ(Field(lines, "                             df: "), c.Df);
        EXPECT_EQ(Field(lines, "          crit. Chi-Square (5%): "), c.Crit);
        const bool defined = std::string(c.ChiSquare) != "." && std::string(c.Crit) != ".";
        if (!defined) {
            EXPECT_EQ(Field(lines, "                              p: "), ".");
            EXPECT_EQ(Field(lines, "                           Sign: "), "?");
            EXPECT_EQ(Field(lines, "       Wilson-Hilferty z-approx: "), ".");
        }
        EXPECT_EQ(Field(lines, "      Average response probability (geom.mean): "), c.Average);
        // For k = 6 the stored count is 63. The conditional also keeps 1 << 32 from being
        // evaluated, which is undefined for a 32-bit int.
        EXPECT_EQ(d->SatParamCount, c.k < 32 ? (1 << c.k) - 1 : MissingInt);
    }
}

TEST_F(ModelFit, NegativeStatisticIsKeptForTheWarningAndSetToMissing)
{
    SetPatterns(6, {2, 2, 1, 1, 1, 1, 1, 1});
    d->MmlLogLik = -0.1L;
    const TSaturatedTest t = SaturatedModelTest(*d);
    // L = -0.1 lies above the saturated -20.25, so the raw statistic is about -2 (-0.1 + 20.25) =
    // -40.3. Negative keeps a value below zero, while ChiSquare and its copy in the record become
    // missing.
    EXPECT_LT(t.Negative, 0);
    EXPECT_EQ(t.ChiSquare, MissingValue);
    EXPECT_EQ(d->SatChiSquare, MissingValue);
    EXPECT_EQ(t.P, MissingValue);
    EXPECT_EQ(t.Mark, '?');
}

TEST_F(ModelFit, StandardBuildListsNoWilsonHilfertyLine)
{
    SetPatterns(6, {2, 2, 1, 1, 1, 1, 1, 1});
    d->MmlLogLik = -30.0L;
    const TSaturatedTest t = SaturatedModelTest(*d);
    const std::vector<std::string> standard = SaturatedModelLines(*d, t, false);
    const std::vector<std::string> developer = SaturatedModelLines(*d, t, true);
    // L = -30 is below -20.25, so the statistic is defined and the last argument is the only
    // difference between the listings: it adds exactly one line.
    EXPECT_EQ(standard.size() + 1, developer.size());
    EXPECT_EQ(Field(standard, "       Wilson-Hilferty"), "<no line        Wilson-Hilferty>");
}

// ---- Martin-Löf score term ---------------------------------------------------------------------

// Part scores a = 0..1, b = 0..2 (k1 = 1, k2 = 2); totals r = a + b.
struct TScoreCounts {
    std::int32_t M[2][3];
};

// Reference value computed literally: A runs over the totals r, B over the cells (a, b). An empty
// cell gives pow(0, 0) = 1. It suits small counts only, because the products underflow for large
// ones.
long double ProductForm(const TScoreCounts& c, std::int64_t N0)
{
    long double A = 1;
    long double B = 1;
    std::int32_t n[4] = {0, 0, 0, 0};
    for (int a = 0; a <= 1; ++a)
        for (int b = 0; b <= 2; ++b) {
            n[a + b] += c.M[a][b];
            B *= std::pow(static_cast<long double>(c.M[a][b]) / N0, c.M[a][b]);
        }
    for (int r = 0; r <= 3; ++r) A *= std::pow(static_cast<long double>(n[r]) / N0, n[r]);
    return std::log(A / B);
}

TEST_F(ModelFit, ScoreTermEqualsTheProductFormAndScalesWithTheSample)
{
    const TScoreCounts base = {{{3, 5, 2}, {4, 0, 6}}};  // an empty cell contributes nothing
    auto M = std::make_unique<TScorePairTable>();
    const auto load = [&](std::int32_t scale) {
        std::int64_t N0 = 0;
        // The frequencies are accumulated below and load runs twice, so the first scale's counts
        // must be cleared; the cells of M are simply assigned.
        for (std::int32_t r = 0; r <= 3; ++r) d->ScoreFrequency[r][0] = 0;
        for (int a = 0; a <= 1; ++a)
            for (int b = 0; b <= 2; ++b) {
                (*M)[a][b] = base.M[a][b] * scale;
                d->ScoreFrequency[a + b][0] += base.M[a][b] * scale;
                N0 += base.M[a][b] * scale;
            }
        return N0;
    };
    // load runs while the arguments are evaluated, so both tables are filled before the term is
    // computed. The totals are 3, 9, 2 and 6; only the 9 pools two filled cells, hence 9 ln 9 - 5
    // ln 5 - 4 ln 4 = 6.18.
    const long double small = MartinLofScoreTerm(*d, *M, 1, 2, load(1));
    EXPECT_NEAR(static_cast<double>(small), static_cast<double>(ProductForm(base, 20)), 1e-15);
    EXPECT_GT(small, 0);
    // With every count a thousand times larger the products underflow to 0, while the term is
    // the thousandfold of the small one (the shares stay the same).
    const long double large = MartinLofScoreTerm(*d, *M, 1, 2, load(1000));
    EXPECT_NEAR(static_cast<double>(large / 1000), static_cast<double>(small), 1e-14);
    long double product = 1;
    for (int a = 0; a <= 1; ++a)
        for (int b = 0; b <= 2; ++b) product *= std::pow((*M)[a][b] / 20000.0L, (*M)[a][b]);
    // ln B is about -30.9 for the small table and -30900 here, beyond the extended range, which
    // ends near -11400.
    EXPECT_EQ(product, 0.0L);
}

TEST_F(ModelFit, ScoreTermWithoutObservationsIsMissing)
{
    auto M = std::make_unique<TScorePairTable>();
    // The table is not empty although N0 is 0: the count passed in decides, not the contents.
    d->ScoreFrequency[1][0] = 3;
    (*M)[1][0] = 3;
    EXPECT_EQ(MartinLofScoreTerm(*d, *M, 1, 1, 0), MissingValue);
}

// ---- Šidák levels ------------------------------------------------------------------------------

TEST(SidakLevel, KeepsTheOverallLevelOfIndependentTests)
{
    // Solving 1 - (1 - p)^n = alpha gives p = 1 - (1 - alpha)^(1/n). For alpha = 0.05 and n = 2
    // that is 0.025321, slightly above 0.05 / 2.
    EXPECT_EQ(FormatExt(SidakLevel(0.01L, 2), 9, 6), " 0.005013");
    EXPECT_EQ(FormatExt(SidakLevel(0.05L, 2), 9, 6), " 0.025321");
    EXPECT_EQ(FormatExt(SidakLevel(0.10L, 2), 9, 6), " 0.051317");
    for (std::int32_t n : {1, 3, 17, 120}) {
        const long double p = SidakLevel(0.05L, n);
        EXPECT_NEAR(static_cast<double>(1 - std::pow(1 - p, static_cast<long double>(n))), 0.05, 1e-15) << n;
    }
}

}  // namespace
