// The one pseudo-random generator of the program: a 32-bit linear congruential sequence
// seed := seed * 134775813 + 1 (mod 2^32). Every draw of a run comes from it in the order the run
// reaches it, so a run repeats from the same seed.
#pragma once

#include <cstdint>

namespace kv {

// The generator's state; 0 when the program starts.
extern std::uint32_t RandSeed;

inline void SetRandSeed(std::uint32_t seed) { RandSeed = seed; }
inline std::uint32_t GetRandSeed() { return RandSeed; }

constexpr std::uint32_t RandMultiplier = 134775813u;
constexpr std::uint32_t RandIncrement = 1u;

// One step of the sequence from any state.
inline std::uint32_t StepRandSeed(std::uint32_t seed) { return seed * RandMultiplier + RandIncrement; }

// Advances the sequence and returns the new seed.
inline std::uint32_t NextRandSeed()
{
    RandSeed = StepRandSeed(RandSeed);
    return RandSeed;
}

// Uniform number in [0, 1) from a state of its own, stepped as the program's generator steps: for
// work off the main thread that must draw the numbers of the sequence.
inline long double UniformFrom(std::uint32_t& Seed)
{
    Seed = StepRandSeed(Seed);
    return static_cast<long double>(Seed) / 4294967296.0L;
}

// Uniform number in [0, 1): the new seed divided by 2^32.
long double RandomUniform();

// Integer in 0..n-1: the high 32 bits of the new seed times n (n > 0).
std::int32_t RandomBelow(std::int32_t n);

// Normal deviate by the polar method: mean + sd * u1 * sqrt(-2 ln s / s).
long double RandomNormal(long double mean, long double sd);

// Whether the polar method accepts the pair of uniforms of the seeds a and b (0 < s < 1), decided
// in integers without the floating-point work; the same answer as the method's own test. With
// u = m / 2^32, m = 2 seed - 2^32, u is exact in 80 bits and so is u^2 (at most 64 significant
// bits); the sum of two squares is below 1 exactly when m1^2 + m2^2 is below 2^64, since a sum of
// 2^64 or more cannot round below it.
inline bool PolarAccepts(std::uint32_t a, std::uint32_t b)
{
    auto magnitude = [](std::uint32_t seed) {
        const std::int64_t m = 2 * static_cast<std::int64_t>(seed) - 4294967296LL;
        return static_cast<std::uint64_t>(m < 0 ? -m : m);
    };
    const std::uint64_t m1 = magnitude(a);
    const std::uint64_t m2 = magnitude(b);
    constexpr std::uint64_t full = 4294967296ULL;  // squares to 2^64 itself
    if (m1 == full || m2 == full) return false;
    std::uint64_t sum = 0;
    return !__builtin_add_overflow(m1 * m1, m2 * m2, &sum) && sum != 0;
}

// The deviate of an accepted pair of seeds, formed as RandomNormal forms it.
long double PolarDeviate(std::uint32_t a, std::uint32_t b, long double mean, long double sd);

// The same deviate from a state of its own (as UniformFrom).
long double NormalFrom(std::uint32_t& Seed, long double mean, long double sd);

}  // namespace kv
