/*
 * Computes likelihood-based fit figures from log-likelihoods and counts already in the record, and
 * formats two of the result blocks as listing lines. ComputeInfoCriteria and SaturatedModelTest
 * read MmlLogLik and have to run before InfoCriteriaLines and SaturatedModelLines can show their
 * results. An undefined figure travels as a missing marker from the computation to the output, so
 * a partly defined test can still be listed. The score-distribution term and the level correction
 * are independent helpers that leave the record unchanged.
 */
#include "rm_modelfit.h"

#include <cmath>

#include "rm_chi2.h"
#include "rm_format.h"

namespace kv {

namespace {

std::string Hyphens(std::int32_t indent, std::int32_t count) { return RepeatChar(' ', indent) + RepeatChar('-', count); }

}  // namespace

std::vector<std::string> InfoCriteriaLines(const TRMData& d)
{
    const std::string rule = Hyphens(6, 52);
    std::vector<std::string> lines = {"", "      > Likelihood-based Fit-Indices ", rule,
                                      "       Log.Lik (cML): " + TrimBlanks(FormatExt(d.CmlLogLikByGroup[0], 15, 8)),
                                      "       Log.Lik (mML): " + TrimBlanks(FormatExt(d.MmlLogLik, 15, 8)), rule};
    const char* const names[] = {"                 AIC:  ", "                 BIC:  ", "                CAIC:  ",
                                 "                AICc:  "};
    for (std::int32_t i = 0; i <= 3; ++i) lines.push_back(names[i] + TrimBlanks(FormatExt(d.InfoCriteria[i], 15, 2)));
    lines.push_back(rule);
    return lines;
}

std::vector<std::string> SaturatedModelLines(const TRMData& d, const TSaturatedTest& t, bool developer)
{
    const std::string rule = Hyphens(6, 54);
    // The chi-square routines are called only with a df that fits them; otherwise the marker
    // itself is formatted.
    const bool dfDefined = t.ChiDf != MissingInt;
    std::vector<std::string> lines = {
        "", "", "      Likelihood-ratio test against the saturated model", rule,
        "              log.Lik. Rasch M.: " + FormatExt(d.MmlLogLik, 15, 2) + " (npar=" + FormatInt(4, d.MmlParamCount) + ")",
        "              log.Lik. sat.Mod.: " + FormatExt(t.LogLik, 15, 2) + " (npar=" + FormatInt(4, t.ParamCount) + ")",
        rule,
        "                     Chi-Square: " + FormatExt(t.ChiSquare, 8, 2),
        "                             df: " + FormatInt(5, t.Df),
        "          crit. Chi-Square (5%): " + FormatExt(dfDefined ? CritChi2_95(t.ChiDf) : MissingValue, 8, 2),
        rule,
        "                              p: " + FormatExt(t.P, 8, 3),
        "                           Sign: " + std::string(1, t.Mark)};
    if (developer)
        lines.push_back("       Wilson-Hilferty z-approx: " +
                        FormatExt(dfDefined ? CritChi2Alpha(t.ChiDf, 3, t.ChiSquare) : MissingValue, 8, 3));
    lines.push_back(rule);
    lines.push_back("      Average response probability (geom.mean): " + FormatExt(t.AverageP, 5, 3));
    lines.push_back(rule);
    lines.push_back("");
    return lines;
}

void ComputeInfoCriteria(TRMData& Data)
{
    // Filling first means that the early return leaves no figures from a previous run.
    Data.InfoCriteria.Fill(MissingValue);
    const long double L = Data.MmlLogLik;
    if (IsMissing(L)) return;
    const std::int64_t p = 2 * static_cast<std::int64_t>(Data.ItemCount) - 1;
    const std::int64_t N = Data.ObservationCount;
    const long double lnN = std::log(static_cast<long double>(N));
    // For k = 5, N = 100 and L = -300, p is 9 and AIC is 600 + 18 = 618. The small-sample
    // correction further down is 2 * 9 * 10 / 90 = 2, so AICc is 620.
    const long double aic = -2 * L + 2 * static_cast<long double>(p);
    Data.InfoCriteria[0] = aic;
    Data.InfoCriteria[1] = -2 * L + static_cast<long double>(p) * lnN;
    Data.InfoCriteria[2] = -2 * L + static_cast<long double>(p) * (lnN + 1);
    const std::int64_t denominator = N - p - 1;
    if (denominator != 0)
        Data.InfoCriteria[3] = aic + 2 * static_cast<long double>(p) * static_cast<long double>(p + 1) /
                                         static_cast<long double>(denominator);
}

TSaturatedTest SaturatedModelTest(TRMData& Data)
{
    TSaturatedTest t;
    const std::int32_t k = Data.ItemCount;
    const long double N = Data.ObservationCount;
    const long double L = Data.MmlLogLik;
    long double sat = 0;
    for (std::int64_t p = 1; p <= Data.PatternCount; ++p) {
        // Patterns observed 30 and 10 times among N = 40 add 30 ln 0.75 + 10 ln 0.25, about
        // -22.49.
        const long double f = Data.Patterns[p][0];
        if (f > 0) sat += f * std::log(f / N);
    }
    t.LogLik = CheckFinite(sat);
    t.ParamCount = (std::int64_t{1} << k) - 1;
    t.Df = t.ParamCount - Data.MmlParamCount;
    // The range test comes before the narrowing cast. With 20 items ParamCount is 1048575 and Df
    // can fit; with 21 it is 2097151, which normally puts Df above the limit and leaves P missing.
    t.ChiDf = t.Df >= 1 && t.Df <= MaxChiSquareDf ? static_cast<std::int32_t>(t.Df) : MissingInt;
    t.Negative = MissingValue;
    t.ChiSquare = MissingValue;
    if (!IsMissing(L)) {
        // A negative statistic has no place in a chi-square test, so it is moved to Negative and
        // ChiSquare becomes missing, which also leaves P missing and Mark at '?'.
        t.ChiSquare = CheckFinite(-2 * (L - t.LogLik));
        if (t.ChiSquare < 0) {
            t.Negative = t.ChiSquare;
            t.ChiSquare = MissingValue;
        }
    }
    const bool defined = !IsMissing(t.ChiSquare) && t.ChiDf != MissingInt;
    t.P = defined ? Chi2UpperTailSeries(t.ChiDf, t.ChiSquare) : MissingValue;
    t.Mark = defined ? SignificanceMark(t.ChiDf, t.ChiSquare) : '?';
    // L = -300 with k = 5 and N = 100 gives exp(-0.6), about 0.549 per answer.
    t.AverageP = IsMissing(L) ? MissingValue : std::exp(L / (k * N));

    Data.SatLogLik = t.LogLik;
    Data.SatParamCount = t.ParamCount <= INT32_MAX ? static_cast<std::int32_t>(t.ParamCount) : MissingInt;
    Data.SatChiSquare = t.ChiSquare;
    return t;
}

long double MartinLofScoreTerm(const TRMData& Data, const TScorePairTable& M, std::int32_t k1, std::int32_t k2,
                               std::int64_t N0)
{
    const long double n0 = static_cast<long double>(N0);
    // An empty cell counts as 0, the limit of n ln n, rather than as the NaN of 0 times minus
    // infinity. With one item per part, N0 = 4, score counts 1, 2, 1 and all four M cells at 1, Q
    // is 2 ln 2, about 1.386.
    const auto term = [n0](long double n) { return n > 0 ? n * std::log(n / n0) : 0.0L; };
    long double Q = 0;
    for (std::int32_t r = 0; r <= k1 + k2; ++r) Q += term(Data.ScoreFrequency[r][0]);
    for (std::int32_t a = 0; a <= k1; ++a)
        for (std::int32_t b = 0; b <= k2; ++b) Q -= term(M[a][b]);
    return std::isfinite(Q) ? Q : MissingValue;
}

long double SidakLevel(long double alpha, std::int32_t n)
{
    // Five tests at an overall 0.05 give 1 - 0.95^(1/5), about 0.0102 each; n = 1 gives alpha
    // back.
    return 1 - std::pow(1 - alpha, 1.0L / static_cast<long double>(n));
}

}  // namespace kv
