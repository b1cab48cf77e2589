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

long double PolarDeviate(std::uint32_t a, std::uint32_t b, long double mean, long double sd)
{
    const long double u1 = 2 * (static_cast<long double>(a) / 4294967296.0L) - 1;
    const long double u2 = 2 * (static_cast<long double>(b) / 4294967296.0L) - 1;
    const long double s = u1 * u1 + u2 * u2;
    return mean + sd * u1 * std::sqrt(-2 * std::log(s) / s);
}

// Pairs are drawn until the polar method accepts one (s = 0, both uniforms exactly 0.5, would take
// the logarithm of 0 and is drawn again, as s >= 1 is).
long double NormalFrom(std::uint32_t& Seed, long double mean, long double sd)
{
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    do {
        a = Seed = StepRandSeed(Seed);
        b = Seed = StepRandSeed(Seed);
    } while (!PolarAccepts(a, b));
    return PolarDeviate(a, b, mean, sd);
}

long double RandomNormal(long double mean, long double sd) { return NormalFrom(RandSeed, mean, sd); }

}  // namespace kv
