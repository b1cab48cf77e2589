#include "rm_invert.h"

#include <cmath>
#include <utility>

namespace kv {

bool InvertMatrix(const TItemMatrix& A, TItemMatrix& B, std::int32_t n)
{
    if (n > 50) RaiseRangeError();
    // M is the working copy of A; E starts as the identity and ends as the inverse, so that B is
    // written only when the whole inverse exists (and A may be B).
    TItemMatrix M = A;
    TItemMatrix E{};
    for (std::int32_t r = 1; r <= n; ++r) E[r][r] = 1;

    for (std::int32_t k = 1; k <= n; ++k) {
        std::int32_t pivotRow = k;
        long double largest = std::fabs(M[k][k]);
        for (std::int32_t r = k + 1; r <= n; ++r) {
            const long double size = std::fabs(M[r][k]);
            if (size > largest) {
                largest = size;
                pivotRow = r;
            }
        }
        // Also true for a pivot that is not a number.
        if (!(largest >= 1e-10L)) return false;

        if (pivotRow != k) {
            for (std::int32_t q = k; q <= n; ++q) std::swap(M[k][q], M[pivotRow][q]);
            for (std::int32_t q = 1; q <= n; ++q) std::swap(E[k][q], E[pivotRow][q]);
        }

        const long double pivot = M[k][k];
        for (std::int32_t q = k + 1; q <= n; ++q) M[k][q] /= pivot;
        for (std::int32_t q = 1; q <= n; ++q) E[k][q] /= pivot;

        for (std::int32_t r = k + 1; r <= n; ++r) {
            const long double factor = M[r][k];
            for (std::int32_t q = k + 1; q <= n; ++q) M[r][q] -= M[k][q] * factor;
            for (std::int32_t q = 1; q <= n; ++q) E[r][q] -= E[k][q] * factor;
        }
    }

    // Back substitution in place: row r of column q needs only the finished rows below it.
    for (std::int32_t q = 1; q <= n; ++q) {
        for (std::int32_t r = n - 1; r >= 1; --r) {
            long double s = E[r][q];
            for (std::int32_t j = r + 1; j <= n; ++j) s -= M[r][j] * E[j][q];
            E[r][q] = s;
        }
    }

    // An element that overflowed (or a not-a-number input) leaves no usable inverse.
    for (std::int32_t r = 1; r <= n; ++r)
        for (std::int32_t q = 1; q <= n; ++q)
            if (!std::isfinite(E[r][q]) || (q >= r && !std::isfinite(M[r][q]))) return false;

    for (std::int32_t r = 1; r <= n; ++r)
        for (std::int32_t q = 1; q <= n; ++q) B[r][q] = E[r][q];
    return true;
}

}  // namespace kv
