/*
 * Checks the conversion of integers to binary digit vectors and back, the formatting and summing
 * of integer lists, and factorials and binomials. The digit vectors are count-first in shape, but
 * the two splitting routines leave the value itself in element 0, whereas the conversion back
 * expects the number of digits there. Expected results are fixed vectors where limits and faults
 * matter, and independent identities where a whole range is swept.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rm_binary.h"

using namespace kv;

namespace {

TInt Digits(std::initializer_list<std::int32_t> v) { return TInt(v); }

}  // namespace

// ---- Digits of a pattern number ----------------------------------------------------------------

TEST(BinaryDigits, DocumentedVectors)
{
    // The flag chooses the routine under test. In the expected vectors element 0 is the value, or
    // the missing marker alone when the request cannot be met.
    struct Case { std::int32_t value, n; bool byHalving; TInt expected; };
    const Case cases[] = {
        {5, 4, false, Digits({5, 0, 1, 0, 1})},
        {5, 4, true, Digits({5, 0, 1, 0, 1})},
        {-1, 2, true, Digits({-1, 0, -1})},
        {-5, 3, false, Digits({-5, -1, 0, -1})},
        {5, 2, false, Digits({5, 2, 1})},        // no check that value < 2^n
        {5, 2, true, Digits({5, 0, 1})},         // halving keeps the low digits only
        {7, 0, false, Digits({7})},
        {7, 0, true, Digits({7})},
        {1, 40, false, Digits({MissingInt})},    // 2^39 does not fit 32 bits
        {1, 32, false, Digits({MissingInt})},
        {3, -1, false, Digits({MissingInt})},
        {3, -1, true, Digits({MissingInt})},
        {INT32_MAX, 31, false, TInt(32, 1)},
        {INT32_MIN, 1, false, Digits({INT32_MIN, INT32_MIN})},
    };
    for (const Case& c : cases) {
        TInt d{9, 9, 9};  // whatever the vector held before
        if (c.byHalving)
            IntToBits(c.value, c.n, d);
        else
            IntToBinaryDigits(c.value, c.n, d);
        TInt expected = c.expected;
        // The table entry is 32 ones, which is right for the 31 digits of 2^31 - 1 but not for
        // element 0, so that one is replaced here.
        if (c.value == INT32_MAX) expected[0] = INT32_MAX;
        EXPECT_EQ(d.Std(), expected.Std()) << c.value << " in " << c.n << (c.byHalving ? " bits" : " digits");
    }
}

TEST(BinaryDigits, HalvingHasNoLimitOnTheLength)
{
    TInt d;
    IntToBits(6, 40, d);
    ASSERT_EQ(d.Size(), 41);
    EXPECT_EQ(d[0], 6);
    // 6 is 110 in binary, so just two of the forty digits are set: those at 38 and 39, with the
    // lowest digit at 40.
    EXPECT_EQ(SumIntVector(d), 2);
    EXPECT_EQ(d[39], 1);
    EXPECT_EQ(d[38], 1);
    EXPECT_EQ(d[40], 0);
}

TEST(BinaryDigits, BothRoutinesAgreeAndConvertBack)
{
    for (std::int32_t n = 1; n <= 12; ++n) {
        // The range stops below 2^n because the routines differ above it, as the vectors for 5 in
        // 2 digits show.
        for (std::int32_t value = 0; value < (1 << n); ++value) {
            TInt a, b;
            IntToBinaryDigits(value, n, a);
            IntToBits(value, n, b);
            ASSERT_EQ(a.Std(), b.Std()) << value << " in " << n;
            // Replaces the value by the number of digits; without this the conversion back would
            // take the value as its count.
            a[0] = n;
            ASSERT_EQ(BinaryDigitsToInt(a), value) << value << " in " << n;
            ASSERT_EQ(SumIntVector(a), __builtin_popcount(static_cast<unsigned>(value)));
        }
    }
}

TEST(BinaryDigitsToInt, ValuesAndFaults)
{
    EXPECT_EQ(BinaryDigitsToInt(Digits({4, 0, 1, 0, 1})), 5);
    EXPECT_EQ(BinaryDigitsToInt(Digits({2, 1, 2})), MissingInt);
    EXPECT_EQ(BinaryDigitsToInt(Digits({2, -1, 0})), MissingInt);
    EXPECT_EQ(BinaryDigitsToInt(Digits({0})), 0);
    EXPECT_EQ(BinaryDigitsToInt(Digits({-3, 1})), 0);
    EXPECT_EQ(BinaryDigitsToInt(Digits({3, 1, 1})), MissingInt);  // count beyond the vector
    EXPECT_EQ(BinaryDigitsToInt(TInt{}), MissingInt);
    EXPECT_EQ(BinaryDigitsToInt(Digits({2, 1, 0, 1})), 2);  // elements past the count ignored

    // Sixty-three ones make 2^63 - 1, the largest 64-bit value.
    TInt ones(64, 1);
    ones[0] = 63;
    EXPECT_EQ(BinaryDigitsToInt(ones), INT64_MAX);
    TInt high(65, 0);
    high[0] = 64;
    // With 64 digits the first one weighs 2^63, one more than a signed 64-bit integer holds.
    high[1] = 1;  // 2^63
    EXPECT_EQ(BinaryDigitsToInt(high), MissingInt);
    high[1] = 0;
    high[2] = 1;  // 2^62, beyond the powers the 2^n helper gives
    EXPECT_EQ(BinaryDigitsToInt(high), std::int64_t{1} << 62);
}

// ---- Lists and sums ----------------------------------------------------------------------------

TEST(IntLists, FormatAndSum)
{
    EXPECT_EQ(FormatIntList(Digits({3, 1, 0, 1}), 2), " 1 0 1");
    EXPECT_EQ(FormatIntList(Digits({3, 1, 0, 1}), 0), "101");
    // Width 0 means no padding and no limit. At width 6 the ten-digit number does not fit and is
    // shown as +inf. instead.
    EXPECT_EQ(FormatIntList(Digits({99, 12, MissingInt, 2147483647}), 0), "12(-)2147483647");
    EXPECT_EQ(FormatIntList(Digits({99, 12, MissingInt, 2147483647}), 6), "    12   (-) +inf.");
    EXPECT_EQ(FormatIntList(Digits({3}), 2), "");
    EXPECT_EQ(FormatIntList(TInt{}, 3), "");

    EXPECT_EQ(SumIntVector(Digits({99, 1, 2, 3})), 6);
    EXPECT_EQ(SumIntVector(Digits({99})), 0);
    EXPECT_EQ(SumIntVector(TInt{}), 0);
    EXPECT_EQ(SumIntVector(Digits({0, INT32_MAX, 1})), MissingInt);  // 32-bit overflow
    // The full sum would fit again, but the running sum has already left the range after the
    // second value.
    EXPECT_EQ(SumIntVector(Digits({0, INT32_MAX, 1, -1})), MissingInt);
}

// ---- Factorials and binomials ------------------------------------------------------------------

TEST(Factorial, ExactUpToTwentyThenTheMarker)
{
    EXPECT_EQ(Factorial(0), 1);
    EXPECT_EQ(Factorial(1), 1);
    EXPECT_EQ(Factorial(20), 2432902008176640000LL);
    // 20! is about 2.4e18 and fits 64 bits; 21! is about 5.1e19 and does not.
    EXPECT_EQ(Factorial(21), MissingInt);
    EXPECT_EQ(Factorial(-1), MissingInt);
    EXPECT_EQ(Factorial(INT32_MAX), MissingInt);
    for (std::int32_t n = 1; n <= 20; ++n) EXPECT_EQ(Factorial(n), n * Factorial(n - 1)) << n;
}

TEST(Binomial, PascalTriangleAndLimits)
{
    EXPECT_EQ(Binomial(20, 10), 184756);
    EXPECT_EQ(Binomial(5, 0), 1);
    EXPECT_EQ(Binomial(5, 5), 1);
    EXPECT_EQ(Binomial(0, 0), 1);
    EXPECT_EQ(Binomial(3, 4), MissingInt);
    // The answer would be just 21, yet the marker is expected: the limit applies to n, not to the
    // size of the result.
    EXPECT_EQ(Binomial(21, 1), MissingInt);
    EXPECT_EQ(Binomial(5, -1), MissingInt);
    EXPECT_EQ(Binomial(-1, -1), MissingInt);
    // Pascal's rule and symmetry, independent of the factorials
    for (std::int32_t n = 1; n <= 20; ++n) {
        std::int64_t rowSum = 0;
        for (std::int32_t k = 0; k <= n; ++k) {
            const std::int64_t c = Binomial(n, k);
            rowSum += c;
            EXPECT_EQ(c, Binomial(n, n - k)) << n << "," << k;
            // At the two edges one of the upper neighbours lies outside the triangle and would add
            // the marker to the sum.
            if (k > 0 && k < n) {
                EXPECT_EQ(c, Binomial(n - 1, k - 1) + Binomial(n - 1, k)) << n << "," << k;
            }
        }
        // The entries of row n count the subsets of n items, so they add up to 2^n.
        EXPECT_EQ(rowSum, std::int64_t{1} << n) << n;
    }
}
