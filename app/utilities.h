// The plain computations behind the detail-page utilities and the window's time-stamp display.
#pragma once

#include <cstdint>
#include <string>

#include "rm_vector.h"

namespace kv {

// Over v[1..n] with n = v[0] rounded: the sum (0 for n below 1) and the product (1 for n below 1).
long double VectorSum(const TParamVector& v);
long double VectorProduct(const TParamVector& v);
// result = v with the mean of v[1..n] taken from each of v[1..n]; element 0 unchanged.
void CentreVector(const TParamVector& v, TParamVector& result);
// result = v with each of v[1..n] divided by the n-th root of their product. A product that is
// not positive has no such root: a run error.
void NormaliseVectorGeometric(const TParamVector& v, TParamVector& result);

// The processor's time-stamp counter on x86-64, elsewhere the ticks of the steady clock.
std::uint64_t ReadTimeStampCounter();

// An elapsed time of milliseconds as "hh:nn:ss,zzz" (hours within the day).
std::string ElapsedText(std::int64_t milliseconds);

}  // namespace kv
