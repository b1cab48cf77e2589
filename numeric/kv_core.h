// Core mechanisms shared by every subsystem: the run error, checked arrays with any lower bound,
// checked integer conversions and sums, half-even rounding and floating-point fault checks.
#pragma once

#include <array>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv {

// The missing marker, as a 32-bit integer and as an extended float.
inline constexpr std::int32_t MissingInt = -2147483647;
inline constexpr long double MissingValue = -2147483647.0L;

enum class RunErrorKind {
    RangeCheck,
    IntOverflow,
    InvalidOp,
    ZeroDivide,
    FloatOverflow,
    Conversion,
    InOut,
    Internal
};

// A fault inside a run: a range violation, an integer overflow, a floating-point fault that would
// flow into a result, a conversion error or a failed internal check. It ends the current handler
// after its closing steps; the message is the one the user sees.
class ERunError : public std::runtime_error {
public:
    ERunError(RunErrorKind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    RunErrorKind Kind() const noexcept { return kind_; }

private:
    RunErrorKind kind_;
};

// The text a message box shows for an exception that ended a handler: its own message, but a
// plain sentence where the exception carries none, above all when memory ran out
// (std::bad_alloc, std::length_error), whose texts only name the exception or a routine.
std::string UserMessageOf(const std::exception& e);
// Whether the exception says that memory ran out (std::bad_alloc, std::length_error).
bool IsOutOfMemory(const std::exception& e);
inline constexpr const char* OutOfMemoryMessage =
    "There is not enough memory for this action, so it was stopped. Close other programs or use less "
    "data, and try again.";

[[noreturn]] void RaiseRangeError();
[[noreturn]] void RaiseIntOverflow();
[[noreturn]] void RaiseInvalidOp();
[[noreturn]] void RaiseZeroDivide();
[[noreturn]] void RaiseFloatOverflow();
[[noreturn]] void RaiseInternalError(const std::string& message);

// Fixed array indexed Lo..Hi; a bad index raises the run error.
template <class T, std::int64_t Lo, std::int64_t Hi>
struct CheckedArray {
    static_assert(Hi >= Lo);
    static constexpr std::int64_t Low = Lo;
    static constexpr std::int64_t High = Hi;
    static constexpr std::size_t Count = static_cast<std::size_t>(Hi - Lo + 1);
    using value_type = T;

    std::array<T, Count> items{};

    T& operator[](std::int64_t i)
    {
        if (i < Lo || i > Hi) RaiseRangeError();
        return items[static_cast<std::size_t>(i - Lo)];
    }
    const T& operator[](std::int64_t i) const
    {
        if (i < Lo || i > Hi) RaiseRangeError();
        return items[static_cast<std::size_t>(i - Lo)];
    }
    void Fill(const T& v) { items.fill(v); }
    T* data() { return items.data(); }
    const T* data() const { return items.data(); }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
};

// A view of a 0-based run of values with checked access: the open form of a count-first vector.
// Any CheckedArray with lower bound 0 and any std::vector convert to it.
template <class T>
class CheckedSpan {
public:
    CheckedSpan(T* data, std::int64_t count) : data_(data), count_(count) {}
    template <class U, std::int64_t Hi>
    CheckedSpan(CheckedArray<U, 0, Hi>& a) : data_(a.data()), count_(Hi + 1) {}
    template <class U, std::int64_t Hi>
    CheckedSpan(const CheckedArray<U, 0, Hi>& a) : data_(a.data()), count_(Hi + 1) {}
    template <class U>
    CheckedSpan(std::vector<U>& v) : data_(v.data()), count_(static_cast<std::int64_t>(v.size())) {}
    template <class U>
    CheckedSpan(const std::vector<U>& v) : data_(v.data()), count_(static_cast<std::int64_t>(v.size())) {}

    T& operator[](std::int64_t i) const
    {
        if (i < 0 || i >= count_) RaiseRangeError();
        return data_[i];
    }
    // Number of elements: the last index plus one.
    std::int64_t Size() const { return count_; }
    std::int64_t HighIndex() const { return count_ - 1; }

private:
    T* data_;
    std::int64_t count_;
};

// Dynamic array with checked 0-based access.
template <class T>
class CheckedVector {
public:
    CheckedVector() = default;
    explicit CheckedVector(std::size_t n, const T& v = T{}) : v_(n, v) {}
    CheckedVector(std::initializer_list<T> init) : v_(init) {}

    T& operator[](std::int64_t i)
    {
        if (i < 0 || i >= static_cast<std::int64_t>(v_.size())) RaiseRangeError();
        return v_[static_cast<std::size_t>(i)];
    }
    const T& operator[](std::int64_t i) const
    {
        if (i < 0 || i >= static_cast<std::int64_t>(v_.size())) RaiseRangeError();
        return v_[static_cast<std::size_t>(i)];
    }
    std::int64_t Size() const { return static_cast<std::int64_t>(v_.size()); }
    std::int64_t HighIndex() const { return Size() - 1; }
    void Resize(std::int64_t n)
    {
        if (n < 0) RaiseRangeError();
        v_.resize(static_cast<std::size_t>(n));
    }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }
    operator CheckedSpan<T>() { return CheckedSpan<T>(v_.data(), Size()); }
    operator CheckedSpan<const T>() const { return CheckedSpan<const T>(v_.data(), Size()); }
    bool operator==(const CheckedVector&) const = default;
    const std::vector<T>& Std() const { return v_; }

private:
    std::vector<T> v_;
};

// ---- Integers ----------------------------------------------------------------------------------

inline std::int32_t ToInt32(std::int64_t v)
{
    if (v < INT32_MIN || v > INT32_MAX) RaiseIntOverflow();
    return static_cast<std::int32_t>(v);
}
inline std::int32_t AddInt32(std::int32_t a, std::int32_t b)
{
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r)) RaiseIntOverflow();
    return r;
}
inline std::int32_t SubInt32(std::int32_t a, std::int32_t b)
{
    std::int32_t r;
    if (__builtin_sub_overflow(a, b, &r)) RaiseIntOverflow();
    return r;
}
inline std::int32_t MulInt32(std::int32_t a, std::int32_t b)
{
    std::int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) RaiseIntOverflow();
    return r;
}
inline std::int64_t AddInt64(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r)) RaiseIntOverflow();
    return r;
}
inline std::int64_t MulInt64(std::int64_t a, std::int64_t b)
{
    std::int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) RaiseIntOverflow();
    return r;
}

// ---- Rounding ----------------------------------------------------------------------------------

// "Rounded": nearest integer, halves to even.
inline long double RoundHalfEven(long double x) { return std::nearbyint(x); }

// Rounded / cut to a 32- or 64-bit integer; a value outside the range (or not a number) is a run error.
std::int32_t RoundToInt32(long double x);
std::int32_t TruncToInt32(long double x);
std::int64_t RoundToInt64(long double x);
std::int64_t TruncToInt64(long double x);

// ---- Responses ---------------------------------------------------------------------------------

// What a stored response is, read from its bytes without loading it into the 80-bit unit: 1 for
// exactly 1.0, 0 for 0.0 (of either sign), -1 for any other value. The analysed matrix is read cell
// by cell in several places, and an 80-bit load costs several times as much as these two integer
// loads; every value that compares equal to 0 or 1 is stored in one of these encodings.
inline std::int32_t ZeroOneOf(const long double& x)
{
    std::uint64_t mantissa = 0;
    std::uint16_t top = 0;
    std::memcpy(&mantissa, &x, sizeof mantissa);
    std::memcpy(&top, reinterpret_cast<const unsigned char*>(&x) + sizeof mantissa, sizeof top);
    if (mantissa == 0x8000000000000000ULL && top == 0x3FFF) return 1;
    if (mantissa == 0 && (top & 0x7FFF) == 0) return 0;
    return -1;
}

// ---- Floating-point faults ---------------------------------------------------------------------

// A value that would carry a fault into a result: not a number raises the invalid-operation error,
// an infinity the overflow error.
inline long double CheckFinite(long double x)
{
    if (std::isnan(x)) RaiseInvalidOp();
    if (std::isinf(x)) RaiseFloatOverflow();
    return x;
}
long double CheckedDiv(long double a, long double b);  // b = 0 raises the division error
long double CheckedLn(long double x);                  // x = 0: division error, x < 0: invalid
// Minus the logarithm, the difficulty of an easiness value (0 - ln x, so that ln 1 gives +0).
inline long double NegLn(long double x) { return 0.0L - CheckedLn(x); }
long double CheckedSqrt(long double x);                // x < 0: invalid
long double CheckedExp(long double x);                 // overflow raises

// Clears the fault flags on construction; Check() raises the first fault raised since then.
// Faulted() lets a routine that reports its own result test without raising.
class FloatFaultScope {
public:
    FloatFaultScope() { std::feclearexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); }
    bool Faulted() const { return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0; }
    void Check() const;
};

}  // namespace kv
