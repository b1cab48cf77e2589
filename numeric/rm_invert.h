// Inverse of a small dense matrix (the summed information matrix of the Wald test).
#pragma once

#include <cstdint>

#include "rm_vector.h"

namespace kv {

// Inverts rows and columns 1..n of A into B by Gaussian elimination with partial pivoting.
// False when a pivot's magnitude falls below 1e-10 (singular) or an element overflows; B is then
// left untouched. A is not changed, and A and B may be the same matrix. Entries of B outside 1..n
// are never written.
bool InvertMatrix(const TItemMatrix& A, TItemMatrix& B, std::int32_t n);

}  // namespace kv
