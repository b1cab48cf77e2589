// Sufficient statistics of the Rasch model per group slot (item totals, raw scores, score
// distribution, score-by-item table) and the two descriptive listings of the analysed data.
#pragma once

#include <cstdint>

#include "kv_text.h"
#include "rm_record.h"

namespace kv {

// Counts the marginals of group slot Group (0 whole sample, 1 and 2 the groups of a split); the
// members are the rows v = 1..N with GroupCode[v] = Group. Slot 0 also fills the score-by-item
// table. False when N = 0 or k = 0 (nothing written) or when the group has no member (counts
// written, proportions not); true otherwise.
bool ComputeMarginals(TRMData& Data, std::int32_t Group);

// Lists the rows of group Group (every row when Group = -1) with their raw scores and criteria.
void ListDataMatrix(TRMData& Data, std::int32_t Group, ITextPane& Memo);

// Lists the counts and percentages of 1-answers per item within each raw-score group.
void ListScoreByItem(TRMData& Data);

}  // namespace kv
