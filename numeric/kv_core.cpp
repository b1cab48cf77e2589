#include "kv_core.h"

#include <limits>
#include <new>

namespace kv {

bool IsOutOfMemory(const std::exception& e)
{
    return dynamic_cast<const std::bad_alloc*>(&e) != nullptr || dynamic_cast<const std::length_error*>(&e) != nullptr;
}

std::string UserMessageOf(const std::exception& e)
{
    if (IsOutOfMemory(e)) return OutOfMemoryMessage;
    const std::string text = e.what();
    // The standard library's texts begin with the name of the exception or of a routine
    // ("std::bad_cast", "vector::_M_range_check: __n ..."): they say nothing to a user.
    const std::string firstWord = text.substr(0, text.find(' '));
    if (text.empty() || firstWord.find("::") != std::string::npos || firstWord.size() == text.size())
        return "The action was stopped by an internal error (" + (text.empty() ? std::string("no text") : text)
               + "). Please report it with the steps that led to it.";
    return text;
}

void RaiseRangeError() { throw ERunError(RunErrorKind::RangeCheck, "Range check error"); }
void RaiseIntOverflow() { throw ERunError(RunErrorKind::IntOverflow, "Integer overflow"); }
void RaiseInvalidOp() { throw ERunError(RunErrorKind::InvalidOp, "Invalid floating point operation"); }
void RaiseZeroDivide() { throw ERunError(RunErrorKind::ZeroDivide, "Floating point division by zero"); }
void RaiseFloatOverflow() { throw ERunError(RunErrorKind::FloatOverflow, "Floating point overflow"); }
void RaiseInternalError(const std::string& message) { throw ERunError(RunErrorKind::Internal, message); }

namespace {

template <class I>
I ToIntChecked(long double r)
{
    if (std::isnan(r)) RaiseInvalidOp();
    // Both bounds are exact in the 64-bit significand of long double.
    if (r < static_cast<long double>(std::numeric_limits<I>::min()) ||
        r > static_cast<long double>(std::numeric_limits<I>::max()))
        RaiseIntOverflow();
    return static_cast<I>(r);
}

}  // namespace

std::int32_t RoundToInt32(long double x)
{
    // Data cells are whole numbers nearly always, and nearbyint saves and restores the
    // floating-point environment on every call: a whole number in range converts directly.
    if (x >= INT32_MIN && x <= INT32_MAX) {
        const auto whole = static_cast<std::int32_t>(x);
        if (whole == x) return whole;
    }
    return ToIntChecked<std::int32_t>(std::nearbyint(x));
}
std::int32_t TruncToInt32(long double x) { return ToIntChecked<std::int32_t>(std::trunc(x)); }
std::int64_t RoundToInt64(long double x) { return ToIntChecked<std::int64_t>(std::nearbyint(x)); }
std::int64_t TruncToInt64(long double x) { return ToIntChecked<std::int64_t>(std::trunc(x)); }

long double CheckedDiv(long double a, long double b)
{
    if (b == 0) {
        if (a == 0 || std::isnan(a)) RaiseInvalidOp();
        RaiseZeroDivide();
    }
    return CheckFinite(a / b);
}

long double CheckedLn(long double x)
{
    if (std::isnan(x) || x < 0) RaiseInvalidOp();
    if (x == 0) RaiseZeroDivide();
    return CheckFinite(std::log(x));
}

long double CheckedSqrt(long double x)
{
    if (std::isnan(x) || x < 0) RaiseInvalidOp();
    return std::sqrt(x);
}

long double CheckedExp(long double x)
{
    if (std::isnan(x)) RaiseInvalidOp();
    return CheckFinite(std::exp(x));
}

void FloatFaultScope::Check() const
{
    if (std::fetestexcept(FE_INVALID)) RaiseInvalidOp();
    if (std::fetestexcept(FE_DIVBYZERO)) RaiseZeroDivide();
    if (std::fetestexcept(FE_OVERFLOW)) RaiseFloatOverflow();
}

}  // namespace kv
