/*
 * Tests statistics on count-first vectors, whose element 0 says how many of the following elements
 * belong to the data, and a few small numeric helpers. The tests keep two outcomes apart. Too
 * little data, no spread or differing counts give the missing marker as an ordinary return value,
 * while overflow, a NaN or a count larger than the array raises a run error whose kind is read
 * through KindOf. Results that are exact in binary are compared for equality, the others with a
 * tolerance close to long double rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "rm_vector.h"
#include "run_error_support.h"

using namespace kv;

namespace {

// Serves both as a missing entry in the input and as the expected result where a statistic has no
// value.
constexpr long double M = MissingValue;

// A count-first vector: element 0 the count, then the values.
std::vector<long double> Vec(std::initializer_list<long double> values)
{
    // The braces create one element that holds the count. Parentheses would create that many zeros
    // instead.
    std::vector<long double> v{static_cast<long double>(values.size())};
    v.insert(v.end(), values.begin(), values.end());
    return v;
}

std::vector<std::int32_t> IntVec(std::initializer_list<std::int32_t> values)
{
    std::vector<std::int32_t> v{static_cast<std::int32_t>(values.size())};
    v.insert(v.end(), values.begin(), values.end());
    return v;
}

}  // namespace

// ---- Integer extremes --------------------------------------------------------------------------

TEST(IntVectorMinMax, ExtremesAndEmptyVectors)
{
    EXPECT_EQ(IntVectorMax(IntVec({4, 9, 9})), 9);
    EXPECT_EQ(IntVectorMin(IntVec({4, 9, 9})), 4);
    EXPECT_EQ(IntVectorMin(IntVec({})), MissingInt);
    EXPECT_EQ(IntVectorMax(IntVec({})), MissingInt);
    EXPECT_EQ(IntVectorMin(IntVec({3, -8, 5})), -8);
    // a missing entry is an ordinary, very small integer here
    EXPECT_EQ(IntVectorMin(IntVec({3, MissingInt, 5})), MissingInt);
    EXPECT_EQ(IntVectorMax(IntVec({3, MissingInt, 5})), 5);
    // The same answer as for an empty vector, so the result alone does not tell the two cases
    // apart.
    EXPECT_EQ(IntVectorMax(IntVec({MissingInt, MissingInt})), MissingInt);
    // elements past the count are ignored
    std::vector<std::int32_t> v{2, 1, 2, 99};
    EXPECT_EQ(IntVectorMax(v), 2);
}

// ---- Mean, variance, standard deviation --------------------------------------------------------

TEST(Mean, SkipsTheMarkerOnly)
{
    EXPECT_EQ(Mean(Vec({1, M, 3})), 2.0L);
    EXPECT_EQ(Mean(Vec({M, M})), M);
    EXPECT_EQ(Mean(Vec({})), M);
    EXPECT_EQ(Mean(Vec({-3e9L, 1})), (-3e9L + 1) / 2);  // below the marker is not missing here
    std::vector<long double> v{2, 4, 8, 1000};  // element 3 lies past the count
    // The leading 2 is the count, so the mean is (4 + 8) / 2.
    EXPECT_EQ(Mean(v), 6.0L);
}

TEST(Variance, SampleVarianceWithNMinusOne)
{
    // The mean is 2.5 and the squared deviations add up to 2.25 + 0.25 + 0.25 + 2.25 = 5, divided
    // by 4 - 1.
    EXPECT_NEAR(Variance(Vec({1, 2, 3, 4})), 5.0L / 3.0L, 1e-18L);
    // One present value is left, so the divisor n - 1 would be zero.
    EXPECT_EQ(Variance(Vec({7, M})), M);
    EXPECT_EQ(Variance(Vec({})), M);
    EXPECT_EQ(Variance(Vec({2, 2, 2})), 0.0L);
    // Equal values have the variance 0, but their standard deviation is reported as missing, not
    // as 0.
    EXPECT_EQ(StdDev(Vec({2, 2, 2})), M);
    EXPECT_NEAR(StdDev(Vec({1, 2, 3, 4})), std::sqrt(5.0L / 3.0L), 1e-18L);
    EXPECT_EQ(StdDev(Vec({5})), M);
}

// Fixed values from oracles/vector_oracle.py.
TEST(Statistics, AgreeWithExactOracleOnDataWithMissingEntries)
{
    const auto x = Vec({0.5L, 1.25L, M, -2, 3.75L, 0.125L, 2});
    const auto y = Vec({1, M, 4, -1.5L, 2.5L, 0.25L, 3});
    // The third weight belongs to the missing value in x and drops out with it, so the total
    // weight is 16 and not 18. The covariance and correlation above all lose positions 2 and 3,
    // where one of the two vectors has a gap, and rest on five pairs.
    const auto w = IntVec({3, 1, 2, 5, 1, 4, 2});
    EXPECT_NEAR(Covariance(x, y), 229.0L / 80.0L, 1e-17L);
    EXPECT_NEAR(Correlation(x, y), 0.921137323153305449404100615737L, 1e-17L);
    EXPECT_NEAR(Mean(x), 15.0L / 16.0L, 1e-18L);
    EXPECT_NEAR(Variance(x), 2383.0L / 640.0L, 1e-17L);
    EXPECT_NEAR(StdDev(x), 1.92962107679202136144493017628L, 1e-17L);
    EXPECT_NEAR(WeightedMean(x, w), 1.0L / 16.0L, 1e-18L);
    EXPECT_NEAR(WeightedVariance(x, w), 71.0L / 24.0L, 1e-17L);
}

TEST(Statistics, HugeValuesThatOverflowAreARunError)
{
    // The values themselves fit into a long double, but the square of a deviation near 1e4000 does
    // not.
    EXPECT_EQ(KindOf([] { (void)Variance(Vec({1e4000L, -1e4000L})); }), RunErrorKind::FloatOverflow);
    EXPECT_EQ(KindOf([] { (void)Mean(Vec({std::numeric_limits<long double>::quiet_NaN()})); }),
              RunErrorKind::InvalidOp);
}

TEST(Statistics, CountBeyondTheArrayIsARunError)
{
    // The count promises five values and only two follow.
    std::vector<long double> v{5, 1, 2};
    EXPECT_EQ(KindOf([&] { (void)Mean(v); }), RunErrorKind::RangeCheck);
    EXPECT_EQ(KindOf([&] { (void)Variance(v); }), RunErrorKind::RangeCheck);
}

// ---- Weighted statistics -----------------------------------------------------------------------

TEST(Weighted, MeanAndVarianceOfFrequencies)
{
    EXPECT_EQ(WeightedMean(Vec({1, 3}), IntVec({1, 3})), 2.5L);
    // Around the mean 2.5 the weighted squares are 1 * 2.25 + 3 * 0.25 = 3, divided by the total
    // weight less one, 4 - 1.
    EXPECT_EQ(WeightedVariance(Vec({1, 3}), IntVec({1, 3})), 1.0L);
    EXPECT_EQ(WeightedVariance(Vec({1, 3}), IntVec({1, 0})), M);  // total weight 1
    EXPECT_EQ(WeightedMean(Vec({1, 3}), IntVec({0, 0})), M);
    EXPECT_EQ(WeightedMean(Vec({1, 3}), IntVec({1, 3, 5})), M);  // counts differ
    EXPECT_EQ(WeightedVariance(Vec({1, 3}), IntVec({1})), M);
    EXPECT_EQ(WeightedMean(Vec({}), IntVec({})), M);
    // negative weights: only the total decides
    EXPECT_EQ(WeightedMean(Vec({1, 3}), IntVec({-1, 3})), 4.0L);
}

TEST(Weighted, MissingValuesAndWeightsLeaveTheirEntryOut)
{
    EXPECT_EQ(WeightedMean(Vec({1, M, 3}), IntVec({1, 7, 3})), 2.5L);
    EXPECT_EQ(WeightedMean(Vec({1, 5, 3}), IntVec({1, MissingInt, 3})), 2.5L);
    EXPECT_EQ(WeightedVariance(Vec({1, M, 3}), IntVec({1, 7, 3})), 1.0L);
    // Only the values 1 and 3 with weights 1 and 3 remain, the same data as in the plain case with
    // variance 1.
    EXPECT_EQ(WeightedVariance(Vec({1, 5, 3, 9}), IntVec({1, MissingInt, 3, MissingInt})), 1.0L);
}

TEST(Weighted, FrequencyWeightsEqualRepeatedValues)
{
    const std::vector<long double> values{0.3L, -1.7L, 2.2L, 5.0L, 0.0L, -0.4L};
    const std::vector<std::int32_t> weights{2, 1, 4, 3, 1, 6};
    std::vector<long double> x{static_cast<long double>(values.size())};
    std::vector<std::int32_t> w{static_cast<std::int32_t>(weights.size())};
    // The 0 holds the place of the count, which is known only after the loop.
    std::vector<long double> expanded{0};
    for (std::size_t i = 0; i < values.size(); ++i) {
        x.push_back(values[i]);
        w.push_back(weights[i]);
        for (int k = 0; k < weights[i]; ++k) expanded.push_back(values[i]);
    }
    // Element 0 is no value, hence the size less one: the weights add up to 17.
    expanded[0] = static_cast<long double>(expanded.size() - 1);
    EXPECT_NEAR(WeightedMean(x, w), Mean(expanded), 1e-17L);
    EXPECT_NEAR(WeightedVariance(x, w), Variance(expanded), 1e-16L);
}

TEST(Weighted, WeightSumBeyond32BitsIsTheCallersFault)
{
    // The sum of the weights would be INT32_MAX + 1; it is reported as an error and not wrapped
    // round.
    EXPECT_EQ(KindOf([] { (void)WeightedMean(Vec({1, 2}), IntVec({INT32_MAX, 1})); }),
              RunErrorKind::IntOverflow);
}

// ---- Covariance and correlation ----------------------------------------------------------------

TEST(Covariance, DivisorIsTheNumberOfPresentPairs)
{
    // The products of the deviations are 2 + 0 + 2 = 4, divided by all 3 pairs and not by 2 as in
    // Variance.
    EXPECT_EQ(Covariance(Vec({1, 2, 3}), Vec({2, 4, 6})), 4.0L / 3.0L);
    EXPECT_EQ(Covariance(Vec({1, 2, 3}), Vec({2, 4, 6, 8})), M);
    // Each vector has present values, but at no position are both present.
    EXPECT_EQ(Covariance(Vec({1, M, 3}), Vec({M, 4, M})), M);
    EXPECT_EQ(Covariance(Vec({1}), Vec({2})), M);
    // a pair with one member missing (or below the marker) is left out as a whole
    EXPECT_EQ(Covariance(Vec({1, 2, 3, 100}), Vec({2, 4, 6, M})), 4.0L / 3.0L);
    EXPECT_EQ(Covariance(Vec({1, 2, 3, -5e9L}), Vec({2, 4, 6, 7})), 4.0L / 3.0L);
}

TEST(Covariance, OfAVectorWithItselfIsThePopulationVariance)
{
    const auto x = Vec({0.25L, 4, -3, 8.5L, 1});
    // Variance divides by 4 for these five values, so the factor 4 / 5 turns it into a division by
    // 5.
    EXPECT_NEAR(Covariance(x, x), Variance(x) * 4 / 5, 1e-17L);
}

TEST(Correlation, PerfectZeroSpreadAndInvariance)
{
    EXPECT_NEAR(Correlation(Vec({1, 2, 3}), Vec({3, 2, 1})), -1.0L, 1e-18L);
    // A constant vector has no spread to divide by, so the correlation is missing on either side.
    EXPECT_EQ(Correlation(Vec({1, 1, 1}), Vec({1, 2, 3})), M);
    EXPECT_EQ(Correlation(Vec({1, 2, 3}), Vec({4, 4, 4})), M);
    EXPECT_EQ(Correlation(Vec({M, M}), Vec({1, 2})), M);
    const auto x = Vec({0.5L, 1.25L, -2, 3.75L, 0.125L});
    const auto y = Vec({1, 2.5L, -1.5L, 2.5L, 0.25L});
    // Each entry is 7 - 3 * y. Shift and scale must not change the size of the correlation, and
    // the negative factor must only turn its sign.
    const auto ys = Vec({7 - 3 * 1.0L, 7 - 3 * 2.5L, 7 + 3 * 1.5L, 7 - 3 * 2.5L, 7 - 3 * 0.25L});
    EXPECT_NEAR(Correlation(x, ys), -Correlation(x, y), 1e-17L);
    EXPECT_NEAR(Correlation(x, y), Correlation(y, x), 1e-18L);
    const long double r = Correlation(x, y);
    EXPECT_LE(std::fabs(r), 1.0L);
}

// ---- Small helpers -----------------------------------------------------------------------------

TEST(Difference, MissingOperandsGiveTheMarker)
{
    EXPECT_EQ(Difference(5, M), M);
    EXPECT_EQ(Difference(M, 5), M);
    EXPECT_EQ(Difference(5, 2), 3.0L);
    EXPECT_EQ(Difference(-3e9L, 1), -3e9L - 1);  // only the marker itself is missing here
}

TEST(IntPower, PowersAndTheirLimits)
{
    struct Case { std::int32_t base, exponent; std::int64_t value; };
    // Base 2 ends at exponent 60, and 61 already gives the marker, while base -2 goes on to the
    // edge of the 64-bit range. A negative exponent gives 1, as does 0 to the power 0. Bases 1 and
    // -1 have a result even for the largest exponent.
    const Case cases[] = {
        {2, 0, 1},
        {2, 10, 1024},
        {2, 60, std::int64_t{1} << 60},
        {2, 61, MissingInt},
        {2, 1000, MissingInt},
        {3, -1, 1},
        {3, 39, 4052555153018976267LL},
        {3, 40, MissingInt},      // 3^40 leaves the 64-bit range
        {-2, 63, INT64_MIN},      // exactly the smallest 64-bit integer
        {-2, 64, MissingInt},
        {10, 18, 1000000000000000000LL},
        {10, 19, MissingInt},
        {1, INT32_MAX, 1},
        {-1, INT32_MAX, -1},
        {0, 5, 0},
        {0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntPower(c.base, c.exponent), c.value) << c.base << "^" << c.exponent;
}

TEST(SwapExt, ExchangesTheValues)
{
    long double a = 1.5L, b = -M;
    SwapExt(a, b);
    EXPECT_EQ(a, -M);
    EXPECT_EQ(b, 1.5L);
}

TEST(MedianIndex, FirstRunningSumStrictlyAboveOneHalf)
{
    // The sums run 0.25, 0.5, 1.0; reaching exactly one half is not enough, so the third entry is
    // the median.
    EXPECT_EQ(MedianIndex(Vec({0.25L, 0.25L, 0.5L})), 3);
    EXPECT_EQ(MedianIndex(Vec({0.6L, 0.4L})), 1);
    EXPECT_EQ(MedianIndex(Vec({0.1L, 0.1L})), MissingInt);
    EXPECT_EQ(MedianIndex(Vec({})), MissingInt);
    // The first two sums stay at exactly 0.5, and the tiny last entry lifts the sum above it. This
    // works because long double still resolves 1e-18 next to 0.5.
    EXPECT_EQ(MedianIndex(Vec({0.5L, 0.0L, 1e-18L})), 3);
    // entries are added as they are: the marker is a large negative number
    EXPECT_EQ(MedianIndex(Vec({M, 0.9L})), MissingInt);
}
