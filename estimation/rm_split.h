// The two-group splits of the observations that every likelihood-ratio test compares: a group code
// (1, 2, or 0 for none) per row of the analysed matrix, in TRMData.GroupCode.
#pragma once

#include <cstdint>

#include "rm_record.h"

namespace kv {

// Selects the rule of SplitForLRT. A value from ItemCount + 1 to 70 is the column of an external
// criterion in the analysed matrix; 1..ItemCount and values below SplitByTrueAbility are refused.
using TSplitMode = std::int32_t;
inline constexpr TSplitMode SplitByScore = 0;
inline constexpr TSplitMode SplitNone = -1;
inline constexpr TSplitMode SplitRandom = -2;
inline constexpr TSplitMode SplitPreset = -3;
inline constexpr TSplitMode SplitPresetAlias = -4;
inline constexpr TSplitMode SplitByTrueAbility = -5;

// Writes the group codes of rows 1..N by Mode:
// - SplitByScore: rows counted by the marginals (InGroup) go to group 2 when their raw score in the
//   total sample exceeds Cut (Strict) or reaches it (not Strict), to group 1 otherwise; Count1 and
//   Count2 receive the group sizes;
// - SplitNone: code 0 everywhere; SplitPreset: nothing is written;
// - SplitRandom: one uniform draw per row, in row order (below 0.5 group 1, else group 2);
// - SplitByTrueAbility: group 2 when the simulated true ability is at least 0;
// - a criterion column c: group 1 holds the rows equal to Value1, the first present value of the
//   column, group 2 the rows equal to Value2, the first present value that differs from it; other
//   rows get code 0. A column with fewer than two present values gets Value2 = Value1 and a note
//   in the listing, so that no test compares a present value with the missing rows.
// Counters and values that a rule does not write keep what the caller passed.
void SplitForLRT(TRMData& Data, TSplitMode Mode, bool Strict, long double Cut, std::int32_t& Count1,
                 std::int32_t& Count2, long double& Value1, long double& Value2);

}  // namespace kv
