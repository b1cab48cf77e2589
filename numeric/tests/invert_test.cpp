/*
 * Checks InvertMatrix by its visible results: the returned flag, the cells of the result matrix
 * and the run error for a size that does not fit. The matrices are one-based, so the n by n block
 * starts at [1][1], and row 0, column 0 and whatever lies past n are surroundings that must not
 * change. The helpers fill a whole matrix first and then write the block. Results are compared
 * with known inverses, or multiplied by the input and measured against the identity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "kv_core.h"
#include "rm_invert.h"

using namespace kv;

namespace {

std::unique_ptr<TItemMatrix> Filled(long double value)
{
    auto m = std::make_unique<TItemMatrix>();
    for (int r = 0; r <= 50; ++r)
        for (int c = 0; c <= 50; ++c) (*m)[r][c] = value;
    return m;
}

// Writes from [1][1] onwards and leaves the other cells as they were, so a matrix that is set
// again keeps older entries outside the new block.
void Set(TItemMatrix& m, std::initializer_list<std::initializer_list<long double>> rows)
{
    int r = 1;
    for (const auto& row : rows) {
        int c = 1;
        for (long double v : row) m[r][c++] = v;
        ++r;
    }
}

// A well-conditioned test matrix with entries of both signs and no zero pivot in natural order.
std::unique_ptr<TItemMatrix> Dominant(int n)
{
    auto m = Filled(0);
    // The sine stays within -1 and 1 and only the diagonal gets n / 2 added, so for n = 50 the
    // diagonal entries lie between 24 and 26.
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) (*m)[r][c] = std::sin(7.0L * r + 3.0L * c) + (r == c ? n / 2.0L : 0);
    return m;
}

// Returns the largest absolute difference between an entry of A * B and the same entry of the
// identity, so one bad cell is enough to fail a test.
long double ResidualOfProduct(const TItemMatrix& A, const TItemMatrix& B, int n)
{
    long double worst = 0;
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            long double s = 0;
            for (int j = 1; j <= n; ++j) s += A[r][j] * B[j][c];
            worst = std::max(worst, std::fabs(s - (r == c ? 1 : 0)));
        }
    return worst;
}

}  // namespace

TEST(InvertMatrix, KnownInverses)
{
    auto A = Filled(0);
    auto B = Filled(0);
    (*A)[1][1] = 4;
    ASSERT_TRUE(InvertMatrix(*A, *B, 1));
    EXPECT_EQ((*B)[1][1], 0.25L);

    Set(*A, {{0, 1}, {1, 0}});  // needs the row exchange
    ASSERT_TRUE(InvertMatrix(*A, *B, 2));
    EXPECT_EQ((*B)[1][1], 0.0L);
    EXPECT_EQ((*B)[1][2], 1.0L);
    EXPECT_EQ((*B)[2][1], 1.0L);
    EXPECT_EQ((*B)[2][2], 0.0L);

    // The determinant is 2 * 1 - 1 * 1 = 1, so the inverse has whole entries and can be compared
    // exactly.
    Set(*A, {{2, 1}, {1, 1}});
    ASSERT_TRUE(InvertMatrix(*A, *B, 2));
    EXPECT_EQ((*B)[1][1], 1.0L);
    EXPECT_EQ((*B)[1][2], -1.0L);
    EXPECT_EQ((*B)[2][1], -1.0L);
    EXPECT_EQ((*B)[2][2], 2.0L);
}

TEST(InvertMatrix, HilbertMatrixAgainstItsExactInverse)
{
    // From numeric/tests/oracles/invert_hilbert.py.
    const long double exact[6][6] = {
        {36, -630, 3360, -7560, 7560, -2772},
        {-630, 14700, -88200, 211680, -220500, 83160},
        {3360, -88200, 564480, -1411200, 1512000, -582120},
        {-7560, 211680, -1411200, 3628800, -3969000, 1552320},
        {7560, -220500, 1512000, -3969000, 4410000, -1746360},
        {-2772, 83160, -582120, 1552320, -1746360, 698544},
    };
    auto A = Filled(0);
    auto B = Filled(0);
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 6; ++c) (*A)[r][c] = 1.0L / (r + c - 1);
    ASSERT_TRUE(InvertMatrix(*A, *B, 6));
    // The quotient is compared, not the difference, because the exact entries range from 36 to
    // 4410000 in size and one absolute tolerance would not suit them all. The table is zero-based,
    // hence r - 1 and c - 1.
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 6; ++c)
            EXPECT_NEAR(static_cast<double>((*B)[r][c] / exact[r - 1][c - 1]), 1.0, 1e-10) << r << "," << c;
}

TEST(InvertMatrix, ProductWithTheInverseIsTheIdentityUpToFiftyRows)
{
    for (int n : {3, 10, 25, 50}) {
        auto A = Dominant(n);
        auto B = Filled(0);
        ASSERT_TRUE(InvertMatrix(*A, *B, n)) << n;
        EXPECT_LT(ResidualOfProduct(*A, *B, n), 1e-16L) << n;
    }
}

TEST(InvertMatrix, LeavesTheInputAndEverythingOutsideTheMatrixAlone)
{
    const int n = 4;
    auto A = Dominant(n);
    (*A)[0][0] = 5;
    (*A)[n + 1][1] = 6;
    const TItemMatrix before = *A;
    // 99 marks each cell of the result, so a write outside the 4 by 4 block shows up below.
    auto B = Filled(99);
    ASSERT_TRUE(InvertMatrix(*A, *B, n));
    for (int r = 0; r <= 50; ++r)
        for (int c = 0; c <= 50; ++c) {
            ASSERT_EQ((*A)[r][c], before[r][c]);
            if (r == 0 || c == 0 || r > n || c > n) {
                ASSERT_EQ((*B)[r][c], 99.0L) << r << "," << c;
            }
        }

    // The matrix may be inverted into itself.
    auto C = Dominant(n);
    // Exact equality with B shows that writing over the input does not disturb values still to be
    // read. C lacks the 5 and 6 placed around A, so those cells have no influence either.
    ASSERT_TRUE(InvertMatrix(*C, *C, n));
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) EXPECT_EQ((*C)[r][c], (*B)[r][c]);
}

TEST(InvertMatrix, SingularMatricesLeaveTheResultUntouched)
{
    auto A = Filled(0);
    auto B = Filled(7);
    (*A)[1][1] = 1e-11L;
    EXPECT_FALSE(InvertMatrix(*A, *B, 1));
    EXPECT_EQ((*B)[1][1], 7.0L);

    (*A)[1][1] = 1e-10L;  // the threshold itself still counts as regular
    ASSERT_TRUE(InvertMatrix(*A, *B, 1));
    EXPECT_NEAR(static_cast<double>((*B)[1][1]), 1e10, 1e-3);

    // With rows 2 and 4 equal the rank is at most 4, although no single row or column is zero. C
    // must still hold 7 everywhere afterwards, so a failed inversion may not leave partial
    // results.
    auto twoEqualRows = Dominant(5);
    for (int c = 1; c <= 5; ++c) (*twoEqualRows)[4][c] = (*twoEqualRows)[2][c];
    auto C = Filled(7);
    EXPECT_FALSE(InvertMatrix(*twoEqualRows, *C, 5));
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 5; ++c) EXPECT_EQ((*C)[r][c], 7.0L);

    Set(*A, {{1, 2}, {2, 4}});
    EXPECT_FALSE(InvertMatrix(*A, *B, 2));
}

TEST(InvertMatrix, OverflowOrNotANumberGivesFalse)
{
    auto A = Filled(0);
    auto B = Filled(7);
    // Clearing the 0.5 below the pivot 1 gives -big - 0.5 * big, which is 1.5 / 1.2 = 1.25 times
    // the largest long double.
    const long double big = std::numeric_limits<long double>::max() / 1.2L;
    Set(*A, {{1, big}, {0.5L, -big}});  // the elimination step leaves the range
    EXPECT_FALSE(InvertMatrix(*A, *B, 2));
    EXPECT_EQ((*B)[1][1], 7.0L);

    Set(*A, {{1, 0}, {0, std::numeric_limits<long double>::quiet_NaN()}});
    EXPECT_FALSE(InvertMatrix(*A, *B, 2));
    Set(*A, {{2, std::numeric_limits<long double>::quiet_NaN()}, {1, 3}});
    EXPECT_FALSE(InvertMatrix(*A, *B, 2));
    EXPECT_EQ((*B)[2][2], 7.0L);
}

TEST(InvertMatrix, SizeBeyondTheMatrixIsARunError)
{
    auto A = Dominant(50);
    auto B = Filled(0);
    try {
        InvertMatrix(*A, *B, 51);
        // Reached only when the call returns normally; without it a missing run error would pass
        // unnoticed.
        ADD_FAILURE() << "no run error";
    } catch (const ERunError& e) {
        EXPECT_EQ(e.Kind(), RunErrorKind::RangeCheck);
    }
}
