#include "kv_random.h"

#include <cmath>

#include "kv_core.h"

namespace kv {

std::uint32_t RandSeed = 0;

long double RandomUniform() { return UniformFrom(RandSeed); }

std::int32_t RandomBelow(std::int32_t n)
{
    if (n <= 0) RaiseRangeError();
    const std::uint64_t product = static_cast<std::uint64_t>(NextRandSeed()) * static_cast<std::uint64_t>(n);
    return static_cast<std::int32_t>(product >> 32);
}

long double NormalFrom(std::uint32_t& Seed, long double mean, long double sd)
{
    long double u1 = 0;
    long double s = 0;
    // s = 0 (both uniforms exactly 0.5) would take the logarithm of 0: draw again, as for s >= 1.
    do {
        u1 = 2 * UniformFrom(Seed) - 1;
        const long double u2 = 2 * UniformFrom(Seed) - 1;
        s = u1 * u1 + u2 * u2;
    } while (s >= 1 || s == 0);
    return mean + sd * u1 * std::sqrt(-2 * std::log(s) / s);
}

long double RandomNormal(long double mean, long double sd) { return NormalFrom(RandSeed, mean, sd); }

}  // namespace kv
