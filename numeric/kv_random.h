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

// The same deviate from a state of its own (as UniformFrom).
long double NormalFrom(std::uint32_t& Seed, long double mean, long double sd);

}  // namespace kv
