// Person fit by Guttman inversions: where an observation's answers stand between the Guttman
// pattern of its raw score (the easiest items solved) and the anti-Guttman pattern (the hardest
// items solved), judged by the whole-sample CML difficulties.
#pragma once

#include "rm_record.h"

namespace kv {

// Stores the index of every observation in PersonFit[1..N] (0 Guttman, 1 anti-Guttman; the
// missing marker where the two patterns weigh the same, as for the scores 0 and k) and N in
// PersonFit[0], and appends the mean and standard deviation of the defined indices to the listing;
// with PrintList one line per observation with an inner score, its answers sorted by difficulty.
// False only when a fault ended the routine (lines and indices already written stay).
bool PersonFitIndex(TRMData& Data, bool PrintList);

}  // namespace kv
