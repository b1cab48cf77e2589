// Elementary symmetric functions of the multiplicative item parameters: of all items, of all items
// but one and (second order) of all items but two, by four algorithms.
#pragma once

#include <cstdint>

#include "kv_core.h"
#include "kv_text.h"
#include "rm_vector.h"

namespace kv {

using TGammaMatrix = CheckedArray<CheckedArray<long double, 0, 50>, 0, 50>;
using TGammaCube = CheckedArray<TGammaMatrix, 0, 50>;

// Algorithm codes of ComputeGamma, in the order of the option lists.
inline constexpr std::int32_t GammaAuto = 0;
inline constexpr std::int32_t GammaDifferenceCode = 1;
inline constexpr std::int32_t GammaSummationCode = 2;
inline constexpr std::int32_t GammaRecursionCode = 3;
inline constexpr std::int32_t GammaSummation2Code = 4;

// The subset enumeration costs about (K+2)*2^K products; above this many items it is not run and
// summation computes the table instead (with a warning line when ComputeGamma has a listing).
inline constexpr std::int32_t GammaRecursionMaxItems = 20;

// About 2 MB: lives inside the analysis record or on the heap, never on the stack.
struct TGammaTable {
    std::int32_t K = 0;
    // GX[r][0]: gamma_r of all K items; GX[r][i]: gamma_r without item i.
    TGammaMatrix GX{};
    // GX2[r][i][j]: gamma_r without items i and j (index 0 leaves nothing out, i = j leaves one out).
    TGammaCube GX2{};
    // Side of the leading cube GX2[0..n][0..n][0..n] known to hold only MissingValue, or -1. It
    // spares clearing the second-order table on every call when only GammaSummation2 writes it;
    // code that writes GX2 by other means must set it to -1.
    std::int32_t Gx2MissingSide = -1;
};

// Sets table.K from eps[0] (cut), clears the table and fills it by the algorithm code:
// 0 difference, summation when the difference is not accurate to `precision`; 1 difference only
// (False when not accurate); 2 summation; 3 subset enumeration; 4 summation with the second-order
// table. An unknown code leaves the table cleared and gives False. A listing, when given, receives
// the warning when the enumeration is refused for too many items.
bool ComputeGamma(TGammaTable& table, const TParamVector& eps, std::int32_t code,
                  long double precision, ITextPane* listing = nullptr);

// GX[0..K][0..K] and GX2[0..K][0..K][0..K] := MissingValue; entries beyond K are not touched.
void ClearGammaTable(TGammaTable& table);

// Computes gamma from both ends and returns the relative disagreement of the two values that meet
// in the middle (1 when the result cannot be trusted). Fills GX[1..K][0] and GX[0..K-1][1..K];
// expects K set and the table cleared, and writes nothing when the computation faults.
long double GammaDifference(TGammaTable& table, const TParamVector& eps);

// Fills GX[0..K][0..K] by the triangular summation scheme, once per left-out item.
void GammaSummation(TGammaTable& table, const TParamVector& eps);

// GammaSummation, then GX2[0..K][0..K][0..K] for every pair of left-out items.
void GammaSummation2(TGammaTable& table, const TParamVector& eps);

// Fills GX[1..K][0] and GX[0..K-1][1..K] by enumerating every subset of the items.
void GammaRecursion(TGammaTable& table, const TParamVector& eps);

// sums[i] := the sum over r = 1..K of counts[r] * GX[r-1][i] / GX[r][0], for i = 1..K: the
// denominators of the conditional estimating equations. Each term is formed as written and the
// terms are added in the order of r, starting from 0.
void ScoreWeightedSums(const TGammaTable& table, const TParamVector& counts, TParamVector& sums);

// Appends the first- and second-order tables to the memo.
void ListGammaTable(const TGammaTable& table, ITextPane& memo);

}  // namespace kv
