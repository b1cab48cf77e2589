/*
 * Compares the chi-square tail probabilities, the normal integral and the 95% critical values with
 * reference numbers computed in R. Two tail routines are held against the same tables but differ
 * at the edges: for a statistic of zero the series form answers 1 and the other the missing
 * marker. The probability tables are compiled in through an include, while the critical values are
 * read from a text file at run time, so the folder lookup must succeed for that test. Exact
 * comparisons are used where a result must match to the last bit, tolerances elsewhere.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "kv_core.h"
#include "rm_chi2.h"

using namespace kv;

namespace {

// One reference row: degrees of freedom, statistic and expected upper-tail probability. It has to
// be declared before the include below, whose tables are made of this type.
struct Chi2Case {
    std::int32_t df;
    long double x;
    long double p;
};
struct NormalCase {
    long double z;
    long double p;
};

#include "oracles/chi2_oracle.inc"

std::filesystem::path OracleFolder()
{
    // An empty variable counts as unset. The fallback takes the folder of this source file as the
    // compiler saw it, which holds only while the sources stay where they were built.
    if (const char* root = std::getenv("KV_SOURCE_DIR"); root != nullptr && root[0] != '\0')
        return std::filesystem::path(root) / "numeric" / "tests" / "oracles";
    return std::filesystem::path(__FILE__).parent_path() / "oracles";
}

long double ParseDecimal(const std::string& text)
{
    long double v = 0;
    // Unlike the stream and strtold routes, this parser ignores the locale, so a decimal comma
    // setting cannot change the result. The end pointer must reach the end of the text, which
    // makes trailing characters a failure too.
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) ADD_FAILURE() << "bad number " << text;
    return v;
}

}  // namespace

// ---- Upper-tail probabilities ------------------------------------------------------------------

TEST(Chi2UpperTailSeries, AgreesWithRAcrossTheDistribution)
{
    for (const Chi2Case& c : kChi2Cases) {
        if (c.x < 1e-9L) continue;  // answered by 1 outright (see EdgeCases)
        const long double p = Chi2UpperTailSeries(c.df, c.x);
        EXPECT_NEAR(static_cast<double>(p), static_cast<double>(c.p), 2e-8)
            << "df=" << c.df << " x=" << static_cast<double>(c.x);
        // The tolerance above would accept a value slightly below 0 or above 1, so the range is
        // checked by itself.
        EXPECT_GE(p, 0.0L);
        EXPECT_LE(p, 1.0L);
    }
}

TEST(Chi2UpperTailSeries, HugeStatisticsAndDegreesOfFreedom)
{
    for (const Chi2Case& c : kChi2LargeCases)
        EXPECT_NEAR(static_cast<double>(Chi2UpperTailSeries(c.df, c.x)), static_cast<double>(c.p), 2e-8)
            << "df=" << c.df << " x=" << static_cast<double>(c.x);
}

TEST(Chi2UpperTailSeries, EdgeCases)
{
    EXPECT_NEAR(static_cast<double>(Chi2UpperTailSeries(1, 3.841459L)), 0.05, 5e-5);
    // With two degrees of freedom the upper tail is exp(-x / 2), which gives an expected value
    // without a table.
    EXPECT_NEAR(static_cast<double>(Chi2UpperTailSeries(2, 1)), std::exp(-0.5), 1e-9);
    EXPECT_NEAR(static_cast<double>(Chi2UpperTailSeries(10, 18.30704L)), 0.05, 5e-5);
    // Zero, negative and tiny statistics must give exactly 1, and very large ones exactly 0, hence
    // the exact comparisons.
    EXPECT_EQ(Chi2UpperTailSeries(3, 0), 1.0L);
    EXPECT_EQ(Chi2UpperTailSeries(5, -2), 1.0L);
    EXPECT_EQ(Chi2UpperTailSeries(4, 1e-10L), 1.0L);
    EXPECT_EQ(Chi2UpperTailSeries(1, 50), 0.0L);  // below 1e-9
    EXPECT_EQ(Chi2UpperTailSeries(10, 100000), 0.0L);
    EXPECT_EQ(Chi2UpperTailSeries(10, std::numeric_limits<long double>::infinity()), 0.0L);
    EXPECT_EQ(Chi2UpperTailSeries(10, std::numeric_limits<long double>::quiet_NaN()), MissingValue);
}

TEST(Chi2UpperTailSeries, NoDegreesOfFreedomGiveTheMissingMarker)
{
    // A probability for zero or negative degrees of freedom does not exist; 0 or a negative number
    // would be printed as if it did.
    for (std::int32_t df : {0, -1, -2, -4, std::numeric_limits<std::int32_t>::min()})
        for (long double x : {0.0L, 1.0L, 5.0L, 1e6L}) EXPECT_EQ(Chi2UpperTailSeries(df, x), MissingValue) << df;
}

TEST(Chi2UpperTail, PublishedAlgorithmAgreesWithR)
{
    for (const Chi2Case& c : kChi2Cases) {
        // This routine answers the missing marker for a statistic of zero, so such rows have
        // nothing to compare.
        if (c.x <= 0) continue;
        EXPECT_NEAR(static_cast<double>(Chi2UpperTail(c.df, c.x)), static_cast<double>(c.p), 1e-8)
            << "df=" << c.df << " x=" << static_cast<double>(c.x);
    }
    // Around 30000 degrees of freedom the direct form overflows and the logarithmic form answers.
    for (const Chi2Case& c : kChi2LargeCases)
        EXPECT_NEAR(static_cast<double>(Chi2UpperTail(c.df, c.x)), static_cast<double>(c.p), 1e-8)
            << "df=" << c.df << " x=" << static_cast<double>(c.x);
}

TEST(Chi2UpperTail, EdgeCases)
{
    EXPECT_EQ(Chi2UpperTail(2, 1), std::exp(-0.5L));
    // One degree of freedom is the square of a normal deviate: a statistic of 4 means beyond 2 on
    // either side, twice the lower tail at -2.
    EXPECT_EQ(Chi2UpperTail(1, 4), 2 * NormalCdf(-2));
    EXPECT_EQ(Chi2UpperTail(0, 5), MissingValue);
    EXPECT_EQ(Chi2UpperTail(-3, 5), MissingValue);
    EXPECT_EQ(Chi2UpperTail(3, 0), MissingValue);
    EXPECT_EQ(Chi2UpperTail(3, -1), MissingValue);
    EXPECT_EQ(Chi2UpperTail(3, std::numeric_limits<long double>::quiet_NaN()), MissingValue);
}

// ---- Normal integral ---------------------------------------------------------------------------

TEST(NormalCdf, AgreesWithRAndIsExactAtTheEnds)
{
    for (const NormalCase& c : kNormalCases)
        EXPECT_NEAR(static_cast<double>(NormalCdf(c.z)), static_cast<double>(c.p), 1.5e-9) << static_cast<double>(c.z);
    EXPECT_EQ(NormalCdf(0), 0.5L);
    EXPECT_EQ(NormalCdf(6), 1.0L);
    EXPECT_EQ(NormalCdf(-6), 0.0L);
    EXPECT_EQ(NormalCdf(40), 1.0L);
    EXPECT_EQ(NormalCdf(-40), 0.0L);
    EXPECT_NEAR(static_cast<double>(NormalCdf(1.96L)), 0.975002, 5e-7);
    // Steps of 0.125 are exact in binary, so the loop meets 0 and both ends without drift. The two
    // tails must add to 1 with no rounding error left.
    for (long double z = -7; z <= 7; z += 0.125L) EXPECT_EQ(NormalCdf(z) + NormalCdf(-z), 1.0L) << static_cast<double>(z);
}

// ---- Critical values ---------------------------------------------------------------------------

TEST(CritChi2_95, EveryRowEqualsTheROracle)
{
    std::ifstream in(OracleFolder() / "chi2_95_qchisq.txt");
    ASSERT_TRUE(in) << "oracle file not found under " << OracleFolder();
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // A row holds three fields parted by blanks: degrees of freedom, the quantile in full and
        // the quantile to seven digits.
        const std::size_t a = line.find(' ');
        const std::size_t b = line.find(' ', a + 1);
        ASSERT_NE(b, std::string::npos) << line;
        int df = 0;
        std::from_chars(line.data(), line.data() + a, df);
        const long double quantile = ParseDecimal(line.substr(a + 1, b - a - 1));
        const std::string rounded = line.substr(b + 1);
        ++rows;
        // Rows must run 1, 2, 3 and so on without a gap; together with the final count of 5000
        // this covers the whole table.
        ASSERT_EQ(df, rows);
        // The stored constant is the extended float nearest to the 7-digit decimal ...
        EXPECT_EQ(CritChi2_95(df), ParseDecimal(rounded)) << "df=" << df;
        // ... and that decimal is the quantile rounded to 7 significant digits.
        const long double unit = std::pow(10.0L, std::floor(std::log10(quantile)) - 6);
        // Correct rounding is off by half a unit at most; the tiny factor allows for error in
        // computing the unit itself.
        EXPECT_LE(std::fabs(CritChi2_95(df) - quantile), unit / 2 * (1 + 1e-9L)) << "df=" << df;
    }
    EXPECT_EQ(rows, 5000);
}

TEST(CritChi2_95, TellingRowsAndRange)
{
    struct Row { std::int32_t df; long double value; };
    for (const Row& r : {Row{1, 3.841459L}, Row{2, 5.991465L}, Row{5, 11.07050L}, Row{10, 18.30704L},
                         Row{30, 43.77297L}, Row{49, 66.33865L}, Row{100, 124.3421L}, Row{352, 396.7500L},
                         Row{999, 1073.643L}, Row{1000, 1074.679L}, Row{2500, 2617.435L}, Row{5000, 5165.615L}})
        EXPECT_EQ(CritChi2_95(r.df), r.value) << r.df;
    // The table covers 1 to 5000, and a value on either side has no critical value to give.
    for (std::int32_t df : {0, -1, 5001, std::numeric_limits<std::int32_t>::max()})
        EXPECT_EQ(CritChi2_95(df), MissingValue) << df;
}

TEST(SignificanceMark, StrictlyAboveTheCriticalValue)
{
    // A statistic equal to the critical value is not yet significant. The question mark stands for
    // degrees of freedom outside the table.
    EXPECT_EQ(SignificanceMark(1, 3.841459L), '-');
    EXPECT_EQ(SignificanceMark(1, 3.85L), '*');
    EXPECT_EQ(SignificanceMark(0, 10), '?');
    EXPECT_EQ(SignificanceMark(5001, 1e9L), '?');
    EXPECT_EQ(SignificanceMark(5000, 5165.615L), '-');
    EXPECT_EQ(SignificanceMark(5000, 5165.616L), '*');
}

// ---- Wilson-Hilferty ---------------------------------------------------------------------------

TEST(CritChi2Alpha, WilsonHilfertyDeviate)
{
    // Here h = 2 / (9 * 10) = 1/45 and the cube root of 10/10 is 1, so z = (1 - 44/45) /
    // sqrt(1/45) = 0.149071.
    EXPECT_NEAR(static_cast<double>(CritChi2Alpha(10, 3, 10)), 0.149071, 5e-7);
    // The 95% quantile maps close to the normal 95% point (1.6449), as the approximation intends.
    EXPECT_NEAR(static_cast<double>(CritChi2Alpha(30, 3, CritChi2_95(30))), 1.6449, 2e-3);
    EXPECT_NEAR(static_cast<double>(CritChi2Alpha(1000, 3, CritChi2_95(1000))), 1.6449, 1e-4);
    // Square root instead of cube root: h = 2 / (4 * 8) = 1/16, z = (sqrt(2) - 15/16) * 4.
    EXPECT_NEAR(static_cast<double>(CritChi2Alpha(8, 2, 16)), (std::sqrt(2.0) - 15.0 / 16) * 4, 1e-15);
    EXPECT_EQ(CritChi2Alpha(10, 3, 0), MissingValue);
    EXPECT_EQ(CritChi2Alpha(10, 3, -1), MissingValue);
    EXPECT_EQ(CritChi2Alpha(0, 3, 5), MissingValue);
    EXPECT_EQ(CritChi2Alpha(10, 0, 5), MissingValue);
    EXPECT_EQ(CritChi2Alpha(10, 3, std::numeric_limits<long double>::quiet_NaN()), MissingValue);
}

TEST(IsEven, AlsoForNegativeNumbers)
{
    // In C++ the remainder of -3 by 2 is -1, so a parity test that looked for a remainder of 1
    // would call this even.
    EXPECT_FALSE(IsEven(-3));
    EXPECT_TRUE(IsEven(0));
    EXPECT_TRUE(IsEven(-2));
    EXPECT_FALSE(IsEven(7));
    EXPECT_TRUE(IsEven(std::numeric_limits<std::int32_t>::min()));
    EXPECT_FALSE(IsEven(std::numeric_limits<std::int32_t>::max()));
}
