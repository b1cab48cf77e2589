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

// Advances the sequence and returns the new seed.
inline std::uint32_t NextRandSeed()
{
    RandSeed = RandSeed * 134775813u + 1u;
    return RandSeed;
}

// Uniform number in [0, 1): the new seed divided by 2^32.
long double RandomUniform();

// Integer in 0..n-1: the high 32 bits of the new seed times n (n > 0).
std::int32_t RandomBelow(std::int32_t n);

// Normal deviate by the polar method: mean + sd * u1 * sqrt(-2 ln s / s).
long double RandomNormal(long double mean, long double sd);

}  // namespace kv
