// Count-first vectors and matrices: element 0 holds the number n of values, elements 1..n the
// values. The statistics over them skip missing values where they say so and answer every
// impossible case with the missing marker.
#pragma once

#include <cstdint>

#include "kv_core.h"

namespace kv {

using TParamVector = CheckedArray<long double, 0, 50>;    // one value per item
using TCaseVector = CheckedArray<long double, 0, 5000>;   // one value per observation
using TItemMatrix = CheckedArray<CheckedArray<long double, 0, 50>, 0, 50>;
using TExtVector = CheckedSpan<const long double>;        // the open form, any length
using TIntVector = CheckedSpan<const std::int32_t>;       // count-first integer vector

std::int32_t IntVectorMin(TIntVector v);
std::int32_t IntVectorMax(TIntVector v);
long double Covariance(TExtVector x, TExtVector y);
long double Correlation(TExtVector x, TExtVector y);
long double Difference(long double a, long double b);
std::int64_t IntPower(std::int32_t base, std::int32_t exponent);
void SwapExt(long double& a, long double& b);
std::int32_t MedianIndex(TExtVector p);
long double Mean(TExtVector x);
long double WeightedMean(TExtVector x, TIntVector w);
long double Variance(TExtVector x);
long double WeightedVariance(TExtVector x, TIntVector w);
long double StdDev(TExtVector x);

}  // namespace kv
