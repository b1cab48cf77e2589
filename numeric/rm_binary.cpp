#include "rm_binary.h"

#include <limits>

#include "rm_format.h"

namespace kv {

namespace {

// Prepares a digit vector for n digits of value; false (and the marker as the only element) when
// n digits cannot be held: a negative n or one beyond the largest length.
bool PrepareDigits(std::int32_t value, std::int32_t n, TInt& digits)
{
    digits.Resize(1);
    digits[0] = -1;
    if (n < 0 || n == std::numeric_limits<std::int32_t>::max()) {
        digits[0] = MissingInt;
        return false;
    }
    digits.Resize(static_cast<std::int64_t>(n) + 1);
    digits[0] = value;
    return true;
}

}  // namespace

void IntToBinaryDigits(std::int32_t value, std::int32_t n, TInt& digits)
{
    // The largest power, 2^(n-1), must fit in 32 bits.
    if (n >= 32) {
        digits.Resize(1);
        digits[0] = MissingInt;
        return;
    }
    if (!PrepareDigits(value, n, digits)) return;
    std::int32_t v = value;
    for (std::int32_t j = 0; j < n; ++j) {
        const std::int32_t p = std::int32_t{1} << (n - 1 - j);
        const std::int32_t digit = v / p;
        digits[j + 1] = digit;
        v -= digit * p;
    }
}

void IntToBits(std::int32_t value, std::int32_t n, TInt& digits)
{
    if (!PrepareDigits(value, n, digits)) return;
    std::int32_t v = value;
    for (std::int32_t j = 0; j < n; ++j) {
        digits[n - j] = v % 2;
        v /= 2;
    }
}

std::int64_t BinaryDigitsToInt(TIntVector digits)
{
    if (digits.Size() < 1) return MissingInt;
    const std::int32_t n = digits[0];
    if (n <= 0) return 0;
    if (n > digits.HighIndex()) return MissingInt;
    std::int64_t sum = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t d = digits[n - i + 1];
        if (d != 0 && d != 1) return MissingInt;
        if (d == 1) {
            if (i - 1 >= 63) return MissingInt;  // 2^63 and above leave the 64-bit range
            sum += std::int64_t{1} << (i - 1);
        }
    }
    return sum;
}

std::string FormatIntList(const TInt& v, std::int32_t width)
{
    std::string text;
    for (std::int64_t i = 1; i <= v.HighIndex(); ++i) text += FormatInt(width, v[i]);
    return text;
}

std::int32_t SumIntVector(const TInt& v)
{
    std::int32_t sum = 0;
    for (std::int64_t i = 1; i <= v.HighIndex(); ++i)
        if (__builtin_add_overflow(sum, v[i], &sum)) return MissingInt;
    return sum;
}

std::int64_t Factorial(std::int32_t n)
{
    if (n < 0 || n > 20) return MissingInt;
    std::int64_t f = 1;
    for (std::int32_t i = 2; i <= n; ++i) f *= i;
    return f;
}

std::int64_t Binomial(std::int32_t n, std::int32_t k)
{
    if (n < 0 || n > 20 || k < 0 || k > n) return MissingInt;
    if (k == n) return 1;
    return Factorial(n) / (Factorial(k) * Factorial(n - k));
}

}  // namespace kv
