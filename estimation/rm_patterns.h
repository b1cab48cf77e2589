// The distinct response patterns of the analysed matrix with their frequencies, in order of first
// occurrence, and the pattern lists of the log.
#pragma once

#include <cstdint>

#include "rm_record.h"

namespace kv {

// The complete list of all 2^k patterns is refused above this many items: its length doubles with
// every item.
inline constexpr std::int32_t MaxItemsForCompletePatternList = 16;

// Fills TRMData.Patterns (row p = 1..PatternCount: [p][0] frequency, [p][1..k] responses; row 0:
// the number of patterns and the item totals), PatternCount, PossiblePatterns and PatternsValid
// from the rows 1..N of Matrix (the caller's analysed matrix). PrintSummary writes the number of
// observed patterns to the listing; PrintObserved and PrintAll write the observed and the complete
// pattern list to the log. False only when N is 0 or above 5000 (nothing changed).
bool AnalysePatterns(TRMData& Data, const TDataMatrix& Matrix, bool PrintSummary, bool PrintObserved,
                     bool PrintAll);

}  // namespace kv
