// Response patterns as k-digit base-2 numbers; exact factorials and binomials for small arguments.
#pragma once

#include <cstdint>
#include <string>

#include "kv_core.h"
#include "rm_vector.h"

namespace kv {

using TInt = CheckedVector<std::int32_t>;

void IntToBinaryDigits(std::int32_t value, std::int32_t n, TInt& digits);
void IntToBits(std::int32_t value, std::int32_t n, TInt& digits);
std::int64_t BinaryDigitsToInt(TIntVector digits);
std::string FormatIntList(const TInt& v, std::int32_t width);
std::int32_t SumIntVector(const TInt& v);
std::int64_t Factorial(std::int32_t n);
std::int64_t Binomial(std::int32_t n, std::int32_t k);

}  // namespace kv
